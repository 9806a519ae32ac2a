#include "platform/dataset/dstable.h"

#include "platform/xbase/table.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <bit>
#include <utility>

namespace ds {

FieldType fieldTypeOf(xbase::FieldType type)
{
    switch (type) {
    case xbase::FieldType::Character:
        return FieldType::String;
    case xbase::FieldType::Memo:
        return FieldType::Memo;
    case xbase::FieldType::Integer:
        return FieldType::Integer;
    case xbase::FieldType::Date:
        return FieldType::Date;
    case xbase::FieldType::DateTime:
        return FieldType::DateTime;
    case xbase::FieldType::Logical:
        return FieldType::Boolean;
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Double:
    case xbase::FieldType::Currency:
        break;
    }
    return FieldType::Float;
}

FixedValues::FixedValues(std::vector<TypedValue> values) : m_values(std::move(values))
{
    static std::atomic<quint64> made{0};
    if (!m_values.empty())
        m_id = ++made;
}

FixedValues::FixedValues(FixedValues &&other) noexcept
    : m_values(std::exchange(other.m_values, {})), m_id(std::exchange(other.m_id, 0))
{
}

FixedValues &FixedValues::operator=(FixedValues &&other) noexcept
{
    if (this != &other) {
        m_values = std::exchange(other.m_values, {});
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

Table::Table(const QString &name) : DataSet(name) {}

Table::~Table()
{
    closeOnDestroy();
}

void Table::requireClosed(const char *what) const
{
    if (active())
        throw Error(QStringLiteral("%1: Cannot change %2 of an open table").arg(name(), QLatin1String(what)));
}

void Table::setDatabaseName(const QString &folder)
{
    requireClosed("the database");
    m_folder = folder;
}

void Table::setTableName(const QString &tableName)
{
    requireClosed("the table name");
    m_tableName = tableName;
}

void Table::setExclusive(bool on)
{
    requireClosed("the access mode");
    m_exclusive = on;
}

QString Table::path() const
{
    if (m_table)
        return m_table->path();
    if (m_tableName.isEmpty())
        return {};
    const QString folder = m_folder.isEmpty() ? QDir::currentPath() : m_folder;
    const QString asGiven = xbase::resolvePath(folder, m_tableName);
    // A bare name means a dBase file, unless a file of exactly that name exists.
    if (QFileInfo(m_tableName).suffix().isEmpty() && !QFileInfo::exists(asGiven))
        return xbase::resolvePath(folder, m_tableName + QStringLiteral(".DBF"));
    return asGiven;
}

bool Table::exists() const
{
    const QString p = path();
    return !p.isEmpty() && xbase::Table::exists(p);
}

QList<FieldDef> Table::openSource()
{
    if (m_tableName.isEmpty())
        throw Error(QStringLiteral("%1: Missing table name").arg(name()));
    const xbase::OpenMode mode = m_exclusive  ? xbase::OpenMode::Exclusive
                                 : readOnly() ? xbase::OpenMode::ReadOnly
                                              : xbase::OpenMode::Shared;
    m_table = xbase::Table::open(path(), mode);
    QList<FieldDef> defs;
    m_hasMemo = false;
    for (const xbase::FieldDef &f : m_table->fields()) {
        defs.append(FieldDef{f.name, fieldTypeOf(f.type), f.length, f.decimals});
        m_hasMemo = m_hasMemo || f.type == xbase::FieldType::Memo;
    }
    return defs;
}

QList<RowKey> Table::sourceRows()
{
    m_table->refresh();
    const QList<int> live = m_table->liveRecords();
    return QList<RowKey>(live.cbegin(), live.cend());
}

QVariantList Table::readRow(RowKey key) const
{
    return m_table->record(int(key));
}

std::shared_ptr<const DataSet::StoredRow> Table::readStoredRow(RowKey key) const
{
    if (m_hasMemo)
        return nullptr;
    auto row = std::make_shared<RecordBytes>();
    m_table->recordBytes(int(key), row->bytes);
    return row;
}

bool Table::rereadStoredRow(RowKey key, StoredRow &row) const
{
    if (m_hasMemo)
        return false;
    m_table->recordBytes(int(key), static_cast<RecordBytes &>(row).bytes);
    return true;
}

QVariant Table::readColumn(const StoredRow &row, RowKey key, int column) const
{
    return m_table->decode(static_cast<const RecordBytes &>(row).bytes, int(key), column);
}

int Table::engineField(const Field *field) const
{
    return field && field->dataSet() == this && field->kind() == FieldKind::Data ? sourceColumn(field) : -1;
}

RowKey Table::insertRow(const QVariantList &values)
{
    return m_table->append(values);
}

void Table::updateRow(RowKey key, const QVariantList &values)
{
    m_table->update(int(key), values);
}

void Table::updateColumns(RowKey key, const QList<std::pair<int, QVariant>> &columns)
{
    m_table->setValues(int(key), columns);
}

// What writeCurrent() keeps from one write to the next for its storage: the values as the engine takes them,
// the record as written once nothing else holds it any more, the fields the second list of a write writes
// (marked with the write's number, by field index), and the kinds of typed value each column takes (a bit for
// each TypedValue::Kind, by source column), worked out once for a set of fields.
struct Table::Writing {
    std::vector<xbase::FieldValue> values;
    std::shared_ptr<RecordBytes> row;
    std::vector<quint32> written;
    quint32 write = 0;
    std::vector<unsigned char> takes;
    quint64 takesVersion = 0;
    // The common values of the last write with them (`first`; for a fixed set, only its number
    // `commonId`) and, while neither they nor the fields change, their bytes as the engine writes them
    // (`commonTaken` false: the engine refuses one, or a field of theirs was not one to write straight then;
    // they go value by value).
    std::vector<TypedValue> common;
    quint64 commonId = 0;
    quint64 commonRules = 0; // writeRulesSet() when their fields were last found free of rules
    quint64 commonVersion = 0;
    quint64 commonFields = 0;
    bool commonTaken = false;
    xbase::Table::PreparedFields prepared;
};

namespace {

// A typed value as the engine takes it in `column`, which takes the kinds `takes`; false when it cannot take
// it.
inline bool toFieldValue(const TypedValue &v, int column, unsigned char takes, xbase::FieldValue &out)
{
    if (!(takes >> v.kind & 1))
        return false;
    out.field = column;
    out.number = v.number;
    if (v.kind == TypedValue::Text) {
        // As the field converts a text: cut to its size, nothing left a null.
        out.text = v.field->size() > 0 ? QStringView(v.text).left(v.field->size()) : QStringView(v.text);
        out.kind = out.text.isEmpty() ? xbase::FieldValue::Blank : xbase::FieldValue::Text;
    } else {
        out.kind = v.kind == TypedValue::Number ? xbase::FieldValue::Number : xbase::FieldValue::Blank;
        out.text = {};
    }
    return true;
}

const std::vector<TypedValue> kNoValues;

// The same values in the same order: the same fields, kinds, texts and numbers (bit for bit). Most common
// values are blanks and numbers: an empty text is told at once.
bool sameValues(const std::vector<TypedValue> &a, const std::vector<TypedValue> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const TypedValue &x = a[i], &y = b[i];
        if (x.field != y.field || x.kind != y.kind ||
            std::bit_cast<quint64>(x.number) != std::bit_cast<quint64>(y.number) ||
            x.text.size() != y.text.size() || (!x.text.isEmpty() && x.text != y.text))
            return false;
    }
    return true;
}

// What can make a field updatesFieldDirectly() was true of not so any more while the fields stay as they are.
inline bool takesHandlers(const Field *f)
{
    return f->readOnly || f->onValidate || f->onChange;
}

} // namespace

bool Table::writeCurrent(const std::vector<TypedValue> &values)
{
    return writeCurrent(kNoValues, values);
}

bool Table::writeCurrent(const std::vector<TypedValue> &first, const std::vector<TypedValue> &values)
{
    return writeCurrent(first, 0, values);
}

bool Table::writeCurrent(const FixedValues &first, const std::vector<TypedValue> &values)
{
    return writeCurrent(first.values(), first.id(), values);
}

bool Table::writeCurrent(const std::vector<TypedValue> &first, quint64 firstId,
                         const std::vector<TypedValue> &values)
{
    if (!active() || m_hasMemo || !modifiable() || !updatesCurrentDirectly())
        return false;
    if (!m_writing)
        m_writing = std::make_unique<Writing>();
    Writing &w = *m_writing;
    if (w.takesVersion != fieldsVersion()) {
        // A number of a numeric column, a text of a character column, a blank of either.
        const QList<xbase::FieldDef> &defs = m_table->fields();
        w.takes.assign(size_t(defs.size()), 0);
        for (qsizetype c = 0; c < defs.size(); ++c) {
            const xbase::FieldType type = defs.at(c).type;
            if (type == xbase::FieldType::Numeric || type == xbase::FieldType::Float)
                w.takes[size_t(c)] = 1 << TypedValue::Blank | 1 << TypedValue::Number;
            else if (type == xbase::FieldType::Character)
                w.takes[size_t(c)] = 1 << TypedValue::Blank | 1 << TypedValue::Text;
        }
        w.takesVersion = fieldsVersion();
    }
    const unsigned char *const takes = w.takes.data();
    std::vector<xbase::FieldValue> &columns = w.values;
    if (!first.empty() &&
        (w.commonVersion != fieldsVersion() || w.commonFields != m_table->fieldsId() ||
         (firstId != 0 ? w.commonId != firstId : w.commonId != 0 || !sameValues(w.common, first)))) {
        // The common values' bytes, worked out once for as long as they and the fields stay as they are.
        if (firstId != 0)
            w.common.clear();
        else
            w.common = first;
        w.commonId = firstId;
        w.commonVersion = fieldsVersion();
        w.commonFields = m_table->fieldsId();
        w.commonTaken = false;
        w.commonRules = writeRulesSet();
        columns.resize(first.size());
        auto column = columns.begin();
        bool direct = true;
        for (const TypedValue &v : first) {
            const int c = updatesFieldDirectly(v.field) ? sourceColumn(v.field) : -1;
            if (c < 0 || c >= int(w.takes.size()) || !toFieldValue(v, c, takes[c], *column)) {
                direct = false;
                break;
            }
            ++column;
        }
        if (direct) {
            try {
                m_table->prepareFields(columns, w.prepared);
                w.commonTaken = true;
            } catch (const xbase::Error &) {
                // one of them would be refused: each write leaves out those its own values cover, as before
            }
        }
    }
    const bool prepared = !first.empty() && w.commonTaken;
    if (prepared && w.commonRules != writeRulesSet()) {
        // Written whole under the row's own values, which cover the fields they share: the same bytes. Each
        // field was one to write straight when they were worked out; only a rule set since can change that.
        const quint64 rules = writeRulesSet();
        for (const TypedValue &v : first)
            if (takesHandlers(v.field))
                return false;
        w.commonRules = rules;
    }
    columns.resize((prepared ? 0 : first.size()) + values.size());
    auto column = columns.begin();
    if (!first.empty() && !prepared) {
        // The fields `values` writes are marked first: their values in `first` are left out.
        if (w.written.size() != size_t(fieldCount()) || ++w.write == 0) {
            w.written.assign(size_t(fieldCount()), 0);
            w.write = 1;
        }
        for (const TypedValue &v : values) {
            if (!updatesFieldDirectly(v.field))
                return false;
            w.written[size_t(v.field->index())] = w.write;
        }
        for (const TypedValue &v : first) {
            // A value left out is of a field `values` writes, checked with them.
            if (v.field && v.field->dataSet() == this && w.written[size_t(v.field->index())] == w.write)
                continue;
            if (!updatesFieldDirectly(v.field))
                return false;
            const int c = sourceColumn(v.field);
            if (!toFieldValue(v, c, takes[c], *column))
                return false;
            ++column;
        }
    }
    for (const TypedValue &v : values) {
        if ((first.empty() || prepared) && !updatesFieldDirectly(v.field))
            return false;
        const int c = sourceColumn(v.field);
        if (!toFieldValue(v, c, takes[c], *column))
            return false;
        ++column;
    }
    columns.erase(column, columns.end());
    const RowKey key = rowKey();
    // The record as last written is written again in place once the row no longer holds it.
    std::shared_ptr<RecordBytes> &written = w.row;
    if (!written || written.use_count() > 1)
        written = std::make_shared<RecordBytes>();
    // A row of the run held (holdRecords()) is held by the run through the write: it is not taken again.
    const bool ofTheRun = m_heldRun > 0 && key >= m_heldRun && key < RowKey(m_heldRun) + m_heldRunCount;
    if (!ofTheRun)
        holdRow(key);
    try {
        if (prepared)
            m_table->writeFields(int(key), w.prepared, columns, &written->bytes);
        else
            m_table->writeFields(int(key), columns, &written->bytes);
    } catch (...) {
        if (!ofTheRun)
            releaseRow(key);
        throw;
    }
    if (!ofTheRun)
        releaseRow(key);
    updatedDirectly(key, columns.empty() && !prepared ? nullptr : written);
    return true;
}

void updateCurrentTyped(DataSet &d, const std::vector<TypedValue> &values)
{
    updateCurrentTyped(d, kNoValues, values);
}

namespace {

// updateCurrent() of the QVariants the typed values stand for.
void updateByVariants(DataSet &d, const std::vector<TypedValue> &first, const std::vector<TypedValue> &values)
{
    QList<std::pair<Field *, QVariant>> variants;
    variants.reserve(qsizetype(first.size() + values.size()));
    auto add = [&](const TypedValue &v) {
        variants.append({v.field, v.kind == TypedValue::Number ? QVariant(v.number)
                                  : v.kind == TypedValue::Text ? QVariant(v.text)
                                                               : QVariant()});
    };
    for (const TypedValue &v : first)
        if (std::none_of(values.begin(), values.end(),
                         [&](const TypedValue &w) { return w.field == v.field; }))
            add(v);
    for (const TypedValue &v : values)
        add(v);
    d.updateCurrent(variants);
}

} // namespace

void updateCurrentTyped(DataSet &d, const std::vector<TypedValue> &first,
                        const std::vector<TypedValue> &values)
{
    if (auto *t = dynamic_cast<Table *>(&d); t && t->writeCurrent(first, values))
        return;
    updateByVariants(d, first, values);
}

void updateCurrentTyped(DataSet &d, const FixedValues &first, const std::vector<TypedValue> &values)
{
    if (auto *t = dynamic_cast<Table *>(&d); t && t->writeCurrent(first, values))
        return;
    updateByVariants(d, first.values(), values);
}

void Table::deleteRow(RowKey key)
{
    m_table->setDeleted(int(key), true);
}

void Table::closeSource()
{
    m_held = m_heldRun = m_heldRunCount = 0;
    m_table.reset();
}

std::optional<QList<RowKey>> Table::findRows(const QList<int> &columns, const QVariantList &key) const
{
    QList<RowKey> out;
    for (int r : m_table->find(columns, key))
        out.append(r);
    return out;
}

void Table::emptyTable()
{
    if (!active()) {
        auto t = xbase::Table::open(path(), xbase::OpenMode::Exclusive);
        t->zap();
        return;
    }
    if (!m_exclusive)
        throw Error(QStringLiteral("%1: The table must be opened exclusively to be emptied").arg(name()));
    checkBrowseMode();
    m_table->zap();
    resync();
}

void Table::pack()
{
    if (!active())
        throw Error(QStringLiteral("%1: The table must be open to be packed").arg(name()));
    if (!m_exclusive)
        throw Error(QStringLiteral("%1: The table must be opened exclusively to be packed").arg(name()));
    checkBrowseMode();
    m_table->pack();
    resync(false); // record numbers changed: the old key may name another record now
}

void Table::holdRow(RowKey key)
{
    if (m_table && key > 0)
        m_table->lockRecord(int(key));
}

void Table::releaseRow(RowKey key)
{
    if (m_table && key > 0 && key != m_held)
        m_table->unlockRecord(int(key));
}

int Table::holdRecord()
{
    if (!active())
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name()));
    const RowKey key = rowKey();
    if (key <= 0)
        return 0;
    if (key == m_held)
        return m_held;
    if (m_held > 0)
        releaseHeldRecord();
    m_table->lockRecord(int(key));
    m_held = int(key);
    return m_held;
}

void Table::releaseHeldRecord()
{
    const int held = std::exchange(m_held, 0);
    if (!m_table || held <= 0)
        return;
    // An edit of the record going on keeps it until its post or cancel.
    if ((state() == State::Edit) && rowKey() == held)
        return;
    m_table->unlockRecord(held);
}

bool Table::holdRecords(int first, int count)
{
    if (!active())
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name()));
    releaseHeldRecords();
    if (!m_table->lockRecords(first, count))
        return false;
    m_heldRun = first;
    m_heldRunCount = count;
    // What was read before the hold may be older than the file.
    m_table->forgetBufferedRecords();
    if (state() == State::Browse && rowKey() >= first && rowKey() < RowKey(first) + count)
        readCurrentAgain();
    return true;
}

void Table::releaseHeldRecords()
{
    const int first = std::exchange(m_heldRun, 0);
    m_heldRunCount = 0;
    if (!m_table || first <= 0)
        return;
    try {
        m_table->unlockRecords(first);
    } catch (const xbase::Error &) {
        // The held rows were put back as the file held them: the current row shows that again.
        if (state() == State::Browse)
            readCurrentAgain();
        throw;
    }
}

void Table::forgetRow(RowKey)
{
    if (m_table)
        m_table->forgetBufferedRecords();
}

} // namespace ds
