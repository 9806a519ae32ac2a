#include "platform/sql/query.h"

#include "platform/sql/dbf_vtab.h"
#include "platform/sql/stored_rows.h"
#include "platform/sql/translate.h"

#include <QRegularExpression>
#include <QSet>

namespace sql {

namespace {

// The name of the record-number column a live query reads in front of its own columns.
const QString RecnoColumn = QStringLiteral("KRD_RECNO_");

// "TEXT(40,0)" -> {"TEXT", 40, 0}
struct Declared {
    QString type;
    int length = 0;
    int decimals = 0;
};

Declared parseDeclared(const QString &decl)
{
    static const QRegularExpression re(QStringLiteral("^([A-Z]+)\\((\\d+),(\\d+)\\)$"));
    const auto m = re.match(decl);
    if (!m.hasMatch())
        return {decl, 0, 0};
    return {m.captured(1), m.captured(2).toInt(), m.captured(3).toInt()};
}

// `firstValue` gives the first value of the column that is not null (an invalid QVariant when none).
template <class FirstValue> ds::FieldDef fieldDefOf(const Column &c, FirstValue firstValue)
{
    const Declared d = parseDeclared(c.declType);
    ds::FieldDef f;
    f.name = c.name;
    if (d.type == QLatin1String(decltypes::Text)) {
        f.type = ds::FieldType::String;
        f.size = d.length;
    } else if (d.type == QLatin1String(decltypes::Memo)) {
        f.type = ds::FieldType::Memo;
    } else if (d.type == QLatin1String(decltypes::Number) || d.type == QLatin1String(decltypes::Real)) {
        f.type = ds::FieldType::Float;
        f.size = d.length;
        f.decimals = d.decimals;
    } else if (d.type == QLatin1String(decltypes::Integer)) {
        f.type = ds::FieldType::Integer;
    } else if (d.type == QLatin1String(decltypes::Date)) {
        f.type = ds::FieldType::Date;
    } else if (d.type == QLatin1String(decltypes::DateTime)) {
        f.type = ds::FieldType::DateTime;
    } else if (d.type == QLatin1String(decltypes::Logical)) {
        f.type = ds::FieldType::Boolean;
    } else {
        // An expression: the type of its first value (COUNT(*) is an integer, SUM a number, MAX of a text a
        // text).
        f.type = ds::FieldType::String;
        const QVariant v = firstValue();
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            f.type = ds::FieldType::Integer;
        else if (v.typeId() == QMetaType::Double)
            f.type = ds::FieldType::Float;
    }
    return f;
}

QString quoteIdentifier(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Whether a translated SELECT reads plain rows of its table: no grouping, DISTINCT or set operation.
bool plainSelect(const QString &translated)
{
    static const QRegularExpression re(QStringLiteral("\\b(DISTINCT|GROUP|UNION|INTERSECT|EXCEPT|HAVING)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString text = translated;
    static const QRegularExpression strings(QStringLiteral("'([^']|'')*'"));
    text.replace(strings, QStringLiteral("''"));
    return !re.match(text).hasMatch();
}

// The row the cursor stands on: where each of its values starts among the rows as read.
struct ReadRow : ds::DataSet::StoredRow {
    std::shared_ptr<const StoredRows> rows;
    std::vector<const char *> cells;
};

} // namespace

Query::Query(Connection *connection, const QString &name) : ds::DataSet(name), m_connection(connection) {}

Query::~Query()
{
    closeOnDestroy();
}

void Query::setConnection(Connection *connection)
{
    closeIfActive();
    m_connection = connection;
}

void Query::setSql(const QString &text)
{
    closeIfActive();
    m_sql = text;
    QList<Param> params;
    for (const QString &n : parameterNames(text)) {
        Param p(n);
        if (const Param *old = findParam(n))
            p.setValue(old->value());
        params.append(p);
    }
    m_params = params;
}

Param *Query::findParam(const QString &name)
{
    for (Param &p : m_params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw ds::Error(QStringLiteral("%1: Parameter '%2' not found").arg(this->name(), name));
}

Statement Query::prepared(const QString &text) const
{
    if (!m_connection)
        throw ds::Error(QStringLiteral("%1: no database connection").arg(name()));
    return m_connection->prepare(text);
}

void Query::bindParams(Statement &st) const
{
    for (const Param &p : m_params)
        if (st.params().contains(p.name()))
            st.bind(p.name(), p.value());
}

void Query::execSQL()
{
    Statement st = prepared(m_sql);
    bindParams(st);
    while (st.next()) {
    }
    m_rowsAffected = st.columns().isEmpty() ? st.changes() : 0;
}

void Query::setCachedUpdates(bool on)
{
    if (on != m_cached && updatesPending())
        throw ds::Error(QStringLiteral("%1: updates are pending").arg(name()));
    m_cached = on;
}

QList<ds::FieldDef> Query::openSource()
{
    m_rows.clear();
    m_pending.clear();
    m_live = false;
    m_table.clear();
    m_origins.clear();

    Statement st = prepared(m_sql);
    const QList<Column> columns = st.columns();
    if (columns.isEmpty()) // opening must never carry out a write
        throw ds::Error(QStringLiteral("%1: the statement returns no rows (use execSQL)").arg(name()));
    bool live = st.tables().size() == 1 && !columns.isEmpty() && plainSelect(st.translated());
    for (const Column &c : columns)
        live = live && c.table.compare(st.tables().first(), Qt::CaseInsensitive) == 0 && !c.origin.isEmpty();
    static const QRegularExpression select(QStringLiteral("^(\\s*SELECT\\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    live = live && select.match(m_sql).hasMatch();
    if (live) {
        // Read the record number in front of the statement's own columns.
        QString withRecno = m_sql;
        withRecno.replace(select, QStringLiteral("\\1 rowid AS ") + RecnoColumn + QStringLiteral(", "));
        st = prepared(withRecno);
        m_table = st.tables().first();
        for (const Column &c : columns)
            m_origins.append(c.origin);
    }
    bindParams(st);
    std::shared_ptr<const StoredRows> read = st.readStored();
    m_firstColumn = live ? 1 : 0;
    m_rows.reserve(read->size());
    for (qsizetype i = 0; i < read->size(); ++i) {
        Row row;
        row.read = qint32(i);
        if (live)
            row.recno = read->value(i, 0).toLongLong();
        m_rows.append(row);
    }
    m_read = std::move(read);
    m_live = live;

    QList<ds::FieldDef> defs;
    for (int i = 0; i < columns.size(); ++i) {
        const int column = i + m_firstColumn;
        defs.append(fieldDefOf(columns[i], [&] {
            for (qsizetype r = 0; r < m_read->size(); ++r) {
                QVariant v = m_read->value(r, column);
                if (v.isValid() && !v.isNull())
                    return v;
            }
            return QVariant();
        }));
    }
    return defs;
}

QList<ds::RowKey> Query::sourceRows()
{
    QList<ds::RowKey> keys;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].deleted)
            keys.append(i);
    return keys;
}

const QVariantList &Query::valuesOf(const Row &row) const
{
    if (!row.hasValues) {
        // Kept: the rows read whole are those scanned (searches, orders, filters), which are scanned again.
        row.values = m_read->row(row.read, m_firstColumn);
        row.hasValues = true;
    }
    return row.values;
}

QVariantList Query::originalOf(const Row &row) const
{
    if (row.hasOriginal || row.read < 0)
        return row.original;
    return m_read->row(row.read, m_firstColumn);
}

QVariantList Query::readRow(ds::RowKey key) const
{
    return valuesOf(m_rows.at(key));
}

std::shared_ptr<const ds::DataSet::StoredRow> Query::readStoredRow(ds::RowKey key) const
{
    const Row &row = m_rows.at(key);
    if (row.hasValues || row.read < 0)
        return nullptr;
    auto stored = std::make_shared<ReadRow>();
    stored->rows = m_read;
    m_read->cellsOf(row.read, stored->cells);
    return stored;
}

QVariant Query::readColumn(const StoredRow &stored, ds::RowKey key, int column) const
{
    const Row &row = m_rows.at(key);
    if (row.hasValues) // written since the cursor came to it
        return row.values.value(column);
    const auto &read = static_cast<const ReadRow &>(stored);
    const int at = column + m_firstColumn;
    if (column < 0 || at >= int(read.cells.size()))
        return QVariant();
    return read.rows->valueAt(read.cells[size_t(at)], at);
}

void Query::closeSource()
{
    m_rows.clear();
    m_read.reset();
    m_firstColumn = 0;
    m_pending.clear();
    m_live = false;
    m_table.clear();
    m_origins.clear();
}

bool Query::canModify() const
{
    return m_live || (m_cached && m_updateObject);
}

// Writes one row of a live result by record number and reads it back as the file now holds it.
void Query::writeLive(Op op, Row &row)
{
    const QString table = quoteIdentifier(m_table);
    const QVariantList values = valuesOf(row);
    QVariantMap params;
    QString text;
    QStringList names;
    QSet<QString> seen;
    for (int i = 0; i < m_origins.size(); ++i) {
        if (seen.contains(m_origins[i].toUpper()))
            continue;
        seen.insert(m_origins[i].toUpper());
        names.append(m_origins[i]);
        params.insert(QStringLiteral("P%1").arg(i), values.at(i));
    }
    switch (op) {
    case Op::Insert: {
        QStringList markers;
        for (const QString &key : params.keys())
            markers.append(u':' + key);
        // QVariantMap orders its keys as text; list the columns in the same order.
        QStringList ordered;
        for (const QString &key : params.keys())
            ordered.append(m_origins.at(key.mid(1).toInt()));
        text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, ordered.join(u','), markers.join(u','));
        break;
    }
    case Op::Modify: {
        QStringList sets;
        for (const QString &key : params.keys())
            sets.append(m_origins.at(key.mid(1).toInt()) + QStringLiteral(" = :") + key);
        text = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = :RECNO").arg(table, sets.join(u','));
        params.insert(QStringLiteral("RECNO"), row.recno);
        break;
    }
    case Op::Delete:
        text = QStringLiteral("DELETE FROM %1 WHERE rowid = :RECNO").arg(table);
        params = {{QStringLiteral("RECNO"), row.recno}};
        break;
    }
    QStringList quoted;
    for (const QString &o : m_origins)
        quoted.append(o);
    const QString releitura = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = :RECNO").arg(quoted.join(u','), table);
    if (op == Op::Modify && m_refusesChangedRows) {
        Statement agora = prepared(releitura);
        agora.bind(QStringLiteral("RECNO"), row.recno);
        if (agora.next() && agora.row() != originalOf(row))
            throw RowChanged(m_table, row.recno);
    }
    Statement st = prepared(text);
    st.bindAll(params);
    while (st.next()) {
    }
    if (op != Op::Insert && st.changes() == 0)
        throw ds::Error(
            QStringLiteral("%1: record %2 of %3 no longer exists").arg(name()).arg(row.recno).arg(m_table));
    if (op == Op::Insert)
        row.recno = st.lastInsertRowid();
    if (op == Op::Delete)
        return;
    Statement back = prepared(releitura);
    back.bind(QStringLiteral("RECNO"), row.recno);
    if (back.next()) {
        row.values = back.row();
        row.hasValues = true;
    }
}

// Runs the update object's statement for one row: :NAME is the field's new value, :OLD_NAME its value as
// read.
void Query::writeThroughObject(Op op, const Row &row)
{
    const QString &text = op == Op::Modify   ? m_updateObject->modifySql
                          : op == Op::Insert ? m_updateObject->insertSql
                                             : m_updateObject->deleteSql;
    if (text.trimmed().isEmpty())
        throw ds::Error(QStringLiteral("%1: no update statement for this kind of change").arg(name()));
    Statement st = prepared(text);
    const QVariantList values = valuesOf(row);
    const QVariantList original = originalOf(row);
    for (const QString &p : st.params()) {
        const bool old = p.startsWith(QLatin1String("OLD_"));
        const QString field = old ? p.mid(4) : p;
        int column = -1;
        for (int i = 0; i < sourceFieldDefs().size(); ++i)
            if (sourceFieldDefs()[i].name.compare(field, Qt::CaseInsensitive) == 0)
                column = i;
        if (column < 0)
            throw Error(QStringLiteral("parameter %1 matches no field of %2").arg(p, name()), text,
                        st.tables());
        st.bind(p, old ? original.value(column) : values.value(column));
    }
    while (st.next()) {
    }
}

ds::RowKey Query::insertRow(const QVariantList &values)
{
    Row row;
    row.values = values;
    row.hasValues = true;
    row.hasOriginal = true;
    if (m_cached) {
        row.inserted = true;
        m_rows.append(row);
        m_pending.append({Op::Insert, m_rows.size() - 1, {}});
        return m_rows.size() - 1;
    }
    writeLive(Op::Insert, row);
    row.original = row.values;
    m_rows.append(row);
    return m_rows.size() - 1;
}

void Query::updateRow(ds::RowKey key, const QVariantList &values)
{
    Row &row = m_rows[key];
    if (m_cached) {
        m_pending.append({Op::Modify, key, valuesOf(row)});
        row.values = values;
        row.hasValues = true;
        return;
    }
    Row changed = row;
    changed.values = values;
    changed.hasValues = true;
    writeLive(Op::Modify, changed);
    changed.original = changed.values;
    changed.hasOriginal = true;
    row = changed;
}

void Query::deleteRow(ds::RowKey key)
{
    Row &row = m_rows[key];
    if (m_cached) {
        m_pending.append({Op::Delete, key, valuesOf(row)});
        row.deleted = true;
        return;
    }
    writeLive(Op::Delete, row);
    row.deleted = true;
}

void Query::applyUpdates()
{
    if (!active() || m_pending.isEmpty())
        return;
    checkBrowseMode();
    if (!m_updateObject && !m_live)
        throw ds::Error(QStringLiteral("%1: no update object").arg(name()));
    // One write per row, in the order of its first edit: edits of the same row are merged.
    QList<ds::RowKey> order;
    for (const Pending &p : m_pending)
        if (!order.contains(p.key))
            order.append(p.key);
    for (const ds::RowKey key : order) {
        Row &row = m_rows[key];
        if (!(row.inserted && row.deleted)) {
            const Op op = row.inserted ? Op::Insert : row.deleted ? Op::Delete : Op::Modify;
            if (m_updateObject)
                writeThroughObject(op, row);
            else
                writeLive(op, row);
        }
        row.inserted = false;
        row.original = valuesOf(row);
        row.hasOriginal = true;
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                       [key](const Pending &p) { return p.key == key; }),
                        m_pending.end());
    }
    clearRowCache();
    resync();
}

void Query::cancelUpdates()
{
    if (!active())
        return;
    if (state() != ds::State::Browse)
        cancel();
    for (qsizetype i = m_pending.size() - 1; i >= 0; --i) {
        const Pending &p = m_pending[i];
        Row &row = m_rows[p.key];
        switch (p.op) {
        case Op::Insert:
            row.deleted = true;
            break;
        case Op::Modify:
            row.values = p.before;
            row.hasValues = true;
            break;
        case Op::Delete:
            row.deleted = false;
            row.values = p.before;
            row.hasValues = true;
            break;
        }
    }
    m_pending.clear();
    clearRowCache();
    resync();
}

} // namespace sql
