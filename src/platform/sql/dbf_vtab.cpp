// The `dbf` virtual table: one DBF file seen by SQLite as a table.
//
// Usage:
//     CREATE VIRTUAL TABLE temp."KRDD0102.MAR" USING dbf('/path/to/KRDD0102.MAR');
//
// Argument: the file's path, in single quotes (quotes inside doubled). The connection registers one table per
// file, named by its file name, when a statement first names it.
//
// Columns are the DBF fields in file order, declared with the types of dbf_vtab.h:
//   C, M        TEXT, MEMOTEXT, right-trimmed; a blank field is NULL (the program tests "empty" with IS NULL)
//   N (no dec.) NUMINT (INTEGER affinity), so MESADIANT = '3' matches 3 as the old engine did
//   N, F, B, Y  REAL
//   I           INTEGER
//   D           DATETEXT, ISO 'yyyy-mm-dd' (TEXT affinity: compares and sorts chronologically)
//   T           DATETIMETEXT, 'yyyy-mm-dd hh:mm:ss'
//   L           LOGICALINT, 1 or 0
// The rowid is the record number. Deleted records are invisible.
//
// Writes (INSERT/UPDATE/DELETE) go to the file at once: append, update of the changed fields, delete mark.
// Nothing here throws into SQLite: every engine failure becomes zErrMsg and an error code.
#include "platform/sql/dbf_vtab.h"

#include "platform/sql/values.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sql {

namespace {

// The three ways of reading a table. Written here once for both xBestIndex and xFilter:
//   idxNum 0  full scan in record order; no arguments
//   idxNum 1  one record by number: argv[0] is the rowid
//   idxNum 2  index lookup through xbase::Table::find: idxStr lists the field numbers ("3,7"), argv[i] is the
//             value the i-th of them must equal, or the whole list of an IN (...) constraint, which SQLite
//             also makes of an OR of equalities on one column; the records found come in record order
// Every plan's idxStr starts with how many bytes of each record the statement's columns lie in and ";"
// ("158;3,7"; 0: all of it): a scan copies no more of a record than that.
// Single values are re-checked by SQLite on every row (omit stays 0). A whole IN list can only be taken with
// omit set, so the keys are made exact: see keyFor().
enum Plan { FullScan = 0, ByRowid = 1, ByIndex = 2 };

// Relative costs: a lookup in the in-memory index against reading every record.
constexpr double RowidCost = 1.0;
constexpr double IndexCost = 10.0;
constexpr sqlite3_int64 IndexRows = 4;

// What tells that a file changed under an open table: another object or process wrote it (size, time), or a
// pack/zap/restructure replaced it (device, inode).
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    qint64 mtimeNs = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
    FileStamp s;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return s;
}

// A file we may not write (a read-only folder or share, an archived year) is opened read-only: it can be
// queried, and writes to it are refused.
xbase::OpenMode modeFor(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0 ? xbase::OpenMode::Shared
                                                                     : xbase::OpenMode::ReadOnly;
}

// How xColumn reads a field, worked out once per table.
enum class Read : unsigned char { Text, Number, Date, Logical, Other };

Read readOf(xbase::FieldType type)
{
    switch (type) {
    case xbase::FieldType::Character: return Read::Text;
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float: return Read::Number;
    case xbase::FieldType::Date: return Read::Date;
    case xbase::FieldType::Logical: return Read::Logical;
    default: return Read::Other;
    }
}

struct DbfVtab {
    sqlite3_vtab base; // first: SQLite casts between the two
    std::unique_ptr<xbase::Table> table;
    std::vector<Read> reads; // per column (the fields never change under a registered table)
    std::vector<int> ends;   // per column, the record bytes up to its end (deletion mark included)
    int recordEnd = 1;       // the largest of them known
    QString path;
    const quint64 *statements = nullptr; // the connection's statement counter
    quint64 checkedAt = 0;               // the statement at which the file was last checked
    FileStamp stamp;                     // the file as this table last saw or wrote it
};

// Where each column's bytes end in a record; a field whose place is not known counts as the whole record.
void columnEnds(DbfVtab &vt)
{
    const xbase::Table &t = *vt.table;
    const auto &fields = t.fields();
    vt.ends.clear();
    vt.recordEnd = 1;
    for (int i = 0; i < fields.size(); ++i) {
        try {
            const xbase::Table::FieldPlace p = t.fieldPlace(i, fields[i].type, fields[i].type);
            vt.ends.push_back(p.offset + p.length);
            vt.recordEnd = std::max(vt.recordEnd, p.offset + p.length);
        } catch (const std::exception &) {
            vt.ends.push_back(std::numeric_limits<int>::max());
        }
    }
}

// Once per statement: the in-memory indexes and read-ahead are dropped when someone else wrote the file, and
// the file is opened again when it was replaced (a pack renames a new file over the old one).
void checkFile(DbfVtab *vt)
{
    if (!vt->statements || vt->checkedAt == *vt->statements)
        return;
    vt->checkedAt = *vt->statements;
    const FileStamp now = stampOf(vt->path);
    if (now == vt->stamp)
        return;
    if (now.dev != vt->stamp.dev || now.ino != vt->stamp.ino) {
        auto reopened = xbase::Table::open(vt->path, modeFor(vt->path));
        if (reopened->fields() != vt->table->fields())
            throw xbase::Error(vt->path, QStringLiteral("the table's fields changed; register it again"));
        vt->table = std::move(reopened);
        columnEnds(*vt);
    } else {
        vt->table->refresh();
    }
    vt->stamp = now;
}

struct DbfCursor {
    sqlite3_vtab_cursor base;
    DbfVtab *vtab = nullptr;
    QList<int> candidates; // ByIndex/ByRowid: the record numbers to visit
    bool useCandidates = false;
    int index = 0;     // position in candidates
    int recno = 0;     // current record; 0 before the first
    int lastRecno = 0; // FullScan: records present when the scan began
    bool eof = true;
    std::string row;   // the current record's bytes, read once for all its columns (the first `span`)
    size_t span = 0;   // 0: the whole record
    std::optional<bool> plainRow; // whether they are all plain ASCII without zero bytes, once a text asks
    std::string text;  // a column's UTF-8 text, reused
    std::string plan; // ByIndex: the idxStr last read, and its field numbers
    QList<int> planFields;
};

void setError(sqlite3_vtab *vtab, const QString &message)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
}

void setError(char **pzErr, const QString &message)
{
    *pzErr = sqlite3_mprintf("%s", message.toUtf8().constData());
}

QString messageOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const xbase::Error *>(&e))
        return x->file() + QStringLiteral(": ") + x->message();
    return QString::fromUtf8(e.what());
}

const char *declaredType(const xbase::FieldDef &f)
{
    switch (f.type) {
    case xbase::FieldType::Character:
        return decltypes::Text;
    case xbase::FieldType::Memo:
        return decltypes::Memo;
    case xbase::FieldType::Numeric:
        return f.decimals > 0 ? decltypes::Real : decltypes::Number;
    case xbase::FieldType::Float:
    case xbase::FieldType::Double:
    case xbase::FieldType::Currency:
        return decltypes::Real;
    case xbase::FieldType::Integer:
        return decltypes::Integer;
    case xbase::FieldType::Date:
        return decltypes::Date;
    case xbase::FieldType::DateTime:
        return decltypes::DateTime;
    case xbase::FieldType::Logical:
        return decltypes::Logical;
    }
    return decltypes::Text;
}

QString unquoteArgument(const char *arg)
{
    QString s = QString::fromUtf8(arg).trimmed();
    if (s.size() >= 2 && (s.front() == u'\'' || s.front() == u'"') && s.back() == s.front()) {
        const QChar q = s.front();
        s = s.mid(1, s.size() - 2).replace(QString(2, q), QString(q));
    }
    return s;
}

QString textOf(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// A value SQLite compares with a column, as the engine's index key of that field; nullopt when no record can
// equal it as SQLite compares: NULL; an empty text or one ending in a blank (the column's texts are
// right-trimmed and blank ones are NULL, while the engine's compare would ignore the trailing blanks); text
// that a number, date or logical column cannot hold.
std::optional<QVariant> keyFor(const xbase::FieldDef &f, sqlite3_value *v)
{
    const int kind = sqlite3_value_type(v);
    if (kind == SQLITE_NULL)
        return std::nullopt;
    switch (f.type) {
    case xbase::FieldType::Character:
    case xbase::FieldType::Memo: {
        const QString t = textOf(v);
        if (t.isEmpty() || t.back().isSpace())
            return std::nullopt;
        return QVariant(t);
    }
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Double:
    case xbase::FieldType::Currency:
    case xbase::FieldType::Integer:
    case xbase::FieldType::Logical: {
        double d = 0;
        if (kind == SQLITE_TEXT) {
            bool ok = false;
            d = textOf(v).trimmed().toDouble(&ok);
            if (!ok)
                return std::nullopt;
        } else {
            d = sqlite3_value_double(v);
        }
        if (f.type == xbase::FieldType::Logical)
            return d == 0 || d == 1 ? std::optional<QVariant>(QVariant(d == 1)) : std::nullopt;
        if (f.type == xbase::FieldType::Integer)
            return d == double(int(d)) ? std::optional<QVariant>(QVariant(int(d))) : std::nullopt;
        return QVariant(d);
    }
    case xbase::FieldType::Date: {
        if (kind != SQLITE_TEXT)
            return std::nullopt;
        const QString t = textOf(v);
        const QDate d = QDate::fromString(t, Qt::ISODate);
        return d.isValid() && d.toString(Qt::ISODate) == t ? std::optional<QVariant>(QVariant(d))
                                                           : std::nullopt;
    }
    case xbase::FieldType::DateTime:
        return std::nullopt;
    }
    return std::nullopt;
}

// A value written into a field. Throws xbase::Error for a value the field cannot hold.
QVariant fieldValue(const DbfVtab *vt, const xbase::FieldDef &f, sqlite3_value *v)
{
    const int kind = sqlite3_value_type(v);
    if (kind == SQLITE_NULL)
        return QVariant();
    auto refuse = [&](const QString &what) {
        return xbase::Error(vt->path, QStringLiteral("%1 cannot hold %2").arg(f.name, what));
    };
    switch (f.type) {
    case xbase::FieldType::Character:
    case xbase::FieldType::Memo:
        return QVariant(textOf(v));
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Double:
    case xbase::FieldType::Currency:
    case xbase::FieldType::Integer: {
        if (kind != SQLITE_TEXT)
            return f.type == xbase::FieldType::Integer ? QVariant(int(sqlite3_value_int64(v)))
                                                       : QVariant(sqlite3_value_double(v));
        const QString t = textOf(v).trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            throw refuse(QStringLiteral("the text '%1'").arg(t));
        return f.type == xbase::FieldType::Integer ? QVariant(int(d)) : QVariant(d);
    }
    case xbase::FieldType::Date: {
        const QString t = textOf(v).trimmed();
        if (t.isEmpty())
            return QVariant();
        const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        if (!d.isValid())
            throw refuse(QStringLiteral("the date '%1'").arg(t));
        return QVariant(d);
    }
    case xbase::FieldType::DateTime: {
        const QString t = textOf(v).trimmed();
        QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDate::fromString(t, Qt::ISODate).startOfDay();
        if (!dt.isValid())
            throw refuse(QStringLiteral("the date and time '%1'").arg(t));
        return QVariant(dt);
    }
    case xbase::FieldType::Logical: {
        if (kind != SQLITE_TEXT)
            return QVariant(sqlite3_value_int64(v) != 0);
        const QString t = textOf(v).trimmed().toUpper();
        if (t == u"T" || t == u"Y" || t == u"S" || t == u"1" || t == u"TRUE")
            return QVariant(true);
        if (t == u"F" || t == u"N" || t == u"0" || t == u"FALSE")
            return QVariant(false);
        throw refuse(QStringLiteral("the text '%1'").arg(t));
    }
    }
    return QVariant();
}

// xCreate / xConnect: opens the file and declares its columns.
int dbfConnect(sqlite3 *db, void *clientData, int argc, const char *const *argv, sqlite3_vtab **ppVtab,
               char **pzErr)
{
    if (argc != 4) {
        setError(pzErr, QStringLiteral("dbf: one argument expected, the file's path"));
        return SQLITE_ERROR;
    }
    auto vt = std::make_unique<DbfVtab>();
    vt->base = {};
    vt->path = unquoteArgument(argv[3]);
    vt->statements = static_cast<const quint64 *>(clientData);
    QString schema = QStringLiteral("CREATE TABLE x(");
    try {
        vt->stamp = stampOf(vt->path);
        vt->table = xbase::Table::open(vt->path, modeFor(vt->path));
        vt->checkedAt = vt->statements ? *vt->statements : 0;
        const auto &fields = vt->table->fields();
        for (const xbase::FieldDef &f : fields)
            vt->reads.push_back(readOf(f.type));
        columnEnds(*vt);
        for (int i = 0; i < fields.size(); ++i) {
            if (i)
                schema += u',';
            // The width travels in the type ("TEXT(40)", "REAL(12,2)"): affinity is the same, and a dataset
            // over the result learns its field sizes.
            // A name is quoted with its own double quotes doubled (files of other programs hold any byte).
            schema += u'"' + QString(fields[i].name).replace(u'"', QStringLiteral("\"\"")) + QStringLiteral("\" ") +
                      QLatin1String(declaredType(fields[i])) +
                      QStringLiteral("(%1,%2)").arg(fields[i].length).arg(fields[i].decimals);
        }
    } catch (const std::exception &e) {
        setError(pzErr, messageOf(e));
        return SQLITE_ERROR;
    }
    schema += u')';
    const int rc = sqlite3_declare_vtab(db, schema.toUtf8().constData());
    if (rc != SQLITE_OK) {
        setError(pzErr, vt->path + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
        return rc;
    }
    *ppVtab = &vt.release()->base;
    return SQLITE_OK;
}

// xDisconnect / xDestroy: closes the file (the file itself is never removed).
int dbfDisconnect(sqlite3_vtab *pVtab)
{
    delete reinterpret_cast<DbfVtab *>(pVtab);
    return SQLITE_OK;
}

// xBestIndex: see the idxNum plan above.
// The bytes of a record the columns a scan uses lie in (deletion mark included); 0 when a column past the
// 63rd or one of unknown place is used.
int spanOf(const DbfVtab &vt, sqlite3_uint64 used)
{
    if (used >> 63)
        return 0;
    int span = 1;
    for (size_t i = 0; i < vt.ends.size() && i < 63; ++i)
        if (used >> i & 1)
            span = std::max(span, vt.ends[i]);
    return span == std::numeric_limits<int>::max() ? 0 : span;
}

int dbfBestIndex(sqlite3_vtab *pVtab, sqlite3_index_info *info)
{
    auto *vt = reinterpret_cast<DbfVtab *>(pVtab);
    const auto &fields = vt->table->fields();
    const int span = spanOf(*vt, info->colUsed);
    info->idxStr = sqlite3_mprintf("%d;", span);
    info->needToFreeIdxStr = 1;
    int rowidConstraint = -1;
    QList<int> chosen;      // constraint numbers
    QList<int> chosenField; // their fields, distinct
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (c.iColumn < 0) {
            rowidConstraint = i;
            continue;
        }
        const xbase::FieldDef &f = fields.at(c.iColumn);
        if (f.type == xbase::FieldType::Memo || f.type == xbase::FieldType::DateTime)
            continue;
        const char *coll = sqlite3_vtab_collation(info, i);
        if (coll && sqlite3_stricmp(coll, "BINARY") != 0)
            continue;
        if (chosenField.contains(c.iColumn))
            continue;
        chosen.append(i);
        chosenField.append(c.iColumn);
    }

    if (rowidConstraint >= 0) {
        info->idxNum = ByRowid;
        info->aConstraintUsage[rowidConstraint].argvIndex = 1;
        info->estimatedCost = RowidCost;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
        return SQLITE_OK;
    }
    if (!chosen.isEmpty()) {
        QStringList numbers;
        for (int k = 0; k < chosen.size(); ++k) {
            info->aConstraintUsage[chosen[k]].argvIndex = k + 1;
            // The whole IN list at once, so the records found keep record order.
            if (sqlite3_vtab_in(info, chosen[k], -1)) {
                sqlite3_vtab_in(info, chosen[k], 1);
                info->aConstraintUsage[chosen[k]].omit = 1;
            }
            numbers.append(QString::number(chosenField[k]));
        }
        info->idxNum = ByIndex;
        sqlite3_free(info->idxStr);
        info->idxStr = sqlite3_mprintf("%d;%s", span, numbers.join(u',').toUtf8().constData());
        info->needToFreeIdxStr = 1;
        info->estimatedCost = IndexCost;
        info->estimatedRows = IndexRows;
        return SQLITE_OK;
    }
    int records = 0;
    try {
        records = vt->table->recordCount();
    } catch (const std::exception &e) {
        setError(pVtab, messageOf(e));
        sqlite3_free(info->idxStr);
        info->idxStr = nullptr;
        info->needToFreeIdxStr = 0;
        return SQLITE_ERROR;
    }
    info->idxNum = FullScan;
    info->estimatedRows = records;
    info->estimatedCost = 100.0 + records;
    return SQLITE_OK;
}

int dbfOpen(sqlite3_vtab *pVtab, sqlite3_vtab_cursor **ppCursor)
{
    auto *cur = new DbfCursor;
    cur->base = {};
    cur->vtab = reinterpret_cast<DbfVtab *>(pVtab);
    *ppCursor = &cur->base;
    return SQLITE_OK;
}

int dbfClose(sqlite3_vtab_cursor *pCursor)
{
    delete reinterpret_cast<DbfCursor *>(pCursor);
    return SQLITE_OK;
}

// Whether bytes are all plain ASCII, without zero bytes (eight at a time).
bool isPlainAscii(const std::string &bytes)
{
    const char *p = bytes.data();
    const size_t n = bytes.size();
    size_t i = 0;
    constexpr quint64 ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    quint64 bad = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        bad |= (w & highs) | ((w - ones) & ~w & highs);
    }
    for (; i < n; ++i)
        bad |= static_cast<unsigned char>(p[i]) - 1u >= 0x7Fu;
    return bad == 0;
}

// The bytes of a record the cursor's columns need.
void readRow(DbfCursor *cur, const xbase::Table &t, int recno)
{
    if (cur->span == 0)
        t.recordBytes(recno, cur->row);
    else
        cur->row.assign(t.recordData(recno), cur->span);
    cur->plainRow.reset();
}

// Moves to the next record that is not deleted, from the current position.
void advance(DbfCursor *cur)
{
    xbase::Table &t = *cur->vtab->table;
    if (cur->useCandidates) {
        while (cur->index < cur->candidates.size()) {
            const int r = cur->candidates[cur->index++];
            if (r < 1 || r > cur->lastRecno)
                continue;
            readRow(cur, t, r);
            if (cur->row[0] != '*') {
                cur->recno = r;
                return;
            }
        }
    } else {
        while (cur->recno < cur->lastRecno) {
            ++cur->recno;
            readRow(cur, t, cur->recno);
            if (cur->row[0] != '*')
                return;
        }
    }
    cur->eof = true;
}

// The keys an argument of xFilter stands for: one value, or every value of an IN list (each value SQLite
// hands out is only valid until the next one is asked for).
QList<QVariant> argumentKeys(const xbase::FieldDef &field, sqlite3_value *arg)
{
    QList<QVariant> keys;
    sqlite3_value *v = nullptr;
    int rc = sqlite3_vtab_in_first(arg, &v);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        if (const auto k = keyFor(field, arg)) // not a list
            keys.append(*k);
        return keys;
    }
    for (; rc == SQLITE_OK && v; rc = sqlite3_vtab_in_next(arg, &v))
        if (const auto k = keyFor(field, v))
            keys.append(*k);
    return keys;
}

// The field numbers of an index plan's idxStr ("3,7").
QList<int> fieldNumbers(const char *idxStr)
{
    QList<int> out;
    int n = -1;
    for (const char *p = idxStr; p && *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            n = (n < 0 ? 0 : n * 10) + (*p - '0');
        } else if (*p == ',' && n >= 0) {
            out.append(n);
            n = -1;
        } else {
            return {};
        }
    }
    if (n >= 0)
        out.append(n);
    return out;
}

// Records whose fields equal the arguments, through the engine's index; ascending, without repeats.
QList<int> lookup(const xbase::Table &table, const QList<int> &numbers, int argc, sqlite3_value **argv)
{
    if (numbers.size() != argc)
        return {};
    QList<QList<QVariant>> choices; // per field, the keys it may equal
    for (int i = 0; i < argc; ++i) {
        const QList<QVariant> keys = argumentKeys(table.fields().at(numbers[i]), argv[i]);
        if (keys.isEmpty())
            return {};
        choices.append(keys);
    }
    if (argc == 1 && choices.first().size() == 1) // one field equal to one value: the inner side of a join
        return table.findCounted(numbers, choices.first());
    QList<int> out;
    QList<QVariant> key(argc);
    QList<int> pick(argc, 0);
    for (;;) {
        for (int i = 0; i < argc; ++i)
            key[i] = choices[i][pick[i]];
        out += table.findCounted(numbers, key);
        int i = argc - 1;
        while (i >= 0 && ++pick[i] == choices[i].size())
            pick[i--] = 0;
        if (i < 0)
            break;
    }
    if (choices.size() > 1 || choices.first().size() > 1) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
}

// xFilter: see the idxNum plan above xBestIndex.
int dbfFilter(sqlite3_vtab_cursor *pCursor, int idxNum, const char *idxStr, int argc, sqlite3_value **argv)
{
    auto *cur = reinterpret_cast<DbfCursor *>(pCursor);
    DbfVtab *vt = cur->vtab;
    cur->span = 0;
    if (idxStr)
        for (; *idxStr >= '0' && *idxStr <= '9'; ++idxStr)
            cur->span = cur->span * 10 + size_t(*idxStr - '0');
    if (idxStr && *idxStr == ';')
        ++idxStr;
    try {
        cur->eof = false;
        cur->recno = 0;
        cur->index = 0;
        cur->candidates.clear();
        checkFile(vt);
        // Never past a record (the file may have been opened again since the plan was made).
        if (cur->span > size_t(vt->recordEnd))
            cur->span = 0;
        // Index lookups give existing record numbers; only scans and rowids need the count.
        cur->lastRecno = idxNum == ByIndex ? std::numeric_limits<int>::max() : vt->table->recordCount();
        cur->useCandidates = idxNum != FullScan;
        if (idxNum == ByRowid && argc == 1) {
            if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
                cur->candidates.append(int(sqlite3_value_int64(argv[0])));
        } else if (idxNum == ByIndex) {
            // SQLite hands the same plan's idxStr to every xFilter of a join: read it once.
            if (!idxStr || cur->plan != idxStr) {
                cur->plan = idxStr ? idxStr : std::string();
                cur->planFields = fieldNumbers(idxStr);
            }
            cur->candidates = lookup(*vt->table, cur->planFields, argc, argv);
        }
        advance(cur);
    } catch (const std::exception &e) {
        setError(pCursor->pVtab, messageOf(e));
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int dbfNext(sqlite3_vtab_cursor *pCursor)
{
    auto *cur = reinterpret_cast<DbfCursor *>(pCursor);
    try {
        advance(cur);
    } catch (const std::exception &e) {
        setError(pCursor->pVtab, messageOf(e));
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int dbfEof(sqlite3_vtab_cursor *pCursor)
{
    return reinterpret_cast<DbfCursor *>(pCursor)->eof ? 1 : 0;
}

int dbfColumn(sqlite3_vtab_cursor *pCursor, sqlite3_context *ctx, int column)
{
    auto *cur = reinterpret_cast<DbfCursor *>(pCursor);
    // An UPDATE that leaves this column alone need not read it (memo fields are costly).
    if (sqlite3_vtab_nochange(ctx))
        return SQLITE_OK;
    try {
        const DbfVtab &vt = *cur->vtab;
        if (column < 0 || size_t(column) >= vt.reads.size())
            throw xbase::Error(vt.path, QStringLiteral("field %1 out of range").arg(column));
        const xbase::Table &t = *vt.table;
        // A column past the bytes read (SQLite asks for one it did not announce) takes the whole record.
        if (cur->span != 0 && size_t(vt.ends[size_t(column)]) > cur->row.size()) {
            cur->span = 0;
            readRow(cur, t, cur->recno);
        }
        // Nearly every column goes to SQLite through the table's typed reads, without a QVariant; the same
        // values as values::result() makes of Table::value().
        const char *row = cur->row.data();
        switch (vt.reads[size_t(column)]) {
        case Read::Text: {
            // The usual text goes straight from the record: its bytes are its UTF-8 when they are plain ASCII,
            // which one look at the whole record tells for all its texts at once.
            if (!cur->plainRow)
                cur->plainRow = isPlainAscii(cur->row);
            const char *plain = nullptr;
            int length = 0;
            bool isPlain = true;
            if (*cur->plainRow)
                t.textBytes(row, column, plain, length);
            else
                isPlain = t.plainText(row, column, plain, length);
            if (isPlain) {
                if (length > 0)
                    sqlite3_result_text(ctx, plain, length, SQLITE_TRANSIENT);
                else
                    sqlite3_result_null(ctx);
                break;
            }
            if (t.utf8(row, column, cur->text)) {
                // Without a length SQLite copies the closing zero too, and need not add one (a second
                // allocation) when the text is read; a text holding a zero byte keeps its length.
                const bool zeroInside = std::memchr(cur->text.data(), 0, cur->text.size()) != nullptr;
                sqlite3_result_text(ctx, cur->text.c_str(), zeroInside ? int(cur->text.size()) : -1,
                                    SQLITE_TRANSIENT);
            } else
                sqlite3_result_null(ctx);
            break;
        }
        case Read::Number: {
            double d = 0;
            if (t.number(row, cur->recno, column, d))
                values::resultNumber(ctx, d);
            else
                sqlite3_result_null(ctx);
            break;
        }
        case Read::Date: {
            // ISO text as values::result() writes it, straight from the stored digits.
            char iso[10];
            if (t.isoDate(row, cur->recno, column, iso))
                sqlite3_result_text(ctx, iso, 10, SQLITE_TRANSIENT);
            else
                sqlite3_result_null(ctx);
            break;
        }
        case Read::Logical: {
            const xbase::Table::Logical l = t.logical(row, cur->recno, column);
            if (l == xbase::Table::Logical::Null)
                sqlite3_result_null(ctx);
            else
                sqlite3_result_int(ctx, l == xbase::Table::Logical::True ? 1 : 0);
            break;
        }
        case Read::Other:
            values::result(ctx, t.decode(row, cur->recno, column));
        }
    } catch (const std::exception &e) {
        setError(pCursor->pVtab, messageOf(e));
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int dbfRowid(sqlite3_vtab_cursor *pCursor, sqlite_int64 *pRowid)
{
    *pRowid = reinterpret_cast<DbfCursor *>(pCursor)->recno;
    return SQLITE_OK;
}

// One write of xUpdate: argc == 1 deletes record argv[0]; argv[0] NULL appends; otherwise updates record
// argv[0] with the changed columns of argv[2..]. A record number cannot be chosen: the rowid is the record's
// position. Throws xbase::Error.
void writeRecord(DbfVtab *vt, int argc, sqlite3_value **argv, sqlite_int64 *pRowid)
{
    xbase::Table &t = *vt->table;
    const auto &fields = t.fields();
    if (t.mode() == xbase::OpenMode::ReadOnly)
        throw xbase::Error(vt->path, QStringLiteral("the file is read-only: it cannot be changed"));
    if (argc == 1) {
        t.setDeleted(int(sqlite3_value_int64(argv[0])), true);
        return;
    }
    if (argc != int(fields.size()) + 2)
        throw xbase::Error(vt->path, QStringLiteral("unexpected number of values"));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
            throw xbase::Error(vt->path, QStringLiteral("a record number cannot be chosen"));
        QList<QVariant> row;
        for (int i = 0; i < fields.size(); ++i)
            row.append(fieldValue(vt, fields[i], argv[2 + i]));
        *pRowid = t.append(row);
        return;
    }
    const sqlite3_int64 recno = sqlite3_value_int64(argv[0]);
    if (sqlite3_value_int64(argv[1]) != recno)
        throw xbase::Error(vt->path, QStringLiteral("a record number cannot be changed"));
    // The new values first (they may be refused), then the record as the file holds it under its lock: the
    // columns the statement leaves alone keep what another workstation may have written since the scan.
    QList<std::optional<QVariant>> set;
    for (int i = 0; i < fields.size(); ++i)
        set.append(sqlite3_value_nochange(argv[2 + i]) ? std::nullopt
                                                       : std::optional<QVariant>(fieldValue(vt, fields[i], argv[2 + i])));
    t.modify(int(recno), [&](QList<QVariant> &row) {
        for (int i = 0; i < fields.size(); ++i)
            if (set[i] && (*set[i] != row[i] || set[i]->isValid() != row[i].isValid()))
                row[i] = *set[i];
    });
}

// xUpdate: see writeRecord().
int dbfUpdate(sqlite3_vtab *pVtab, int argc, sqlite3_value **argv, sqlite_int64 *pRowid)
{
    auto *vt = reinterpret_cast<DbfVtab *>(pVtab);
    try {
        checkFile(vt);
        writeRecord(vt, argc, argv, pRowid);
        // This table's own writes keep its indexes up to date: they are no reason to drop them.
        vt->stamp = stampOf(vt->path);
    } catch (const std::exception &e) {
        setError(pVtab, messageOf(e));
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

sqlite3_module dbfModule = {
    /* iVersion    */ 0,
    /* xCreate     */ dbfConnect,
    /* xConnect    */ dbfConnect,
    /* xBestIndex  */ dbfBestIndex,
    /* xDisconnect */ dbfDisconnect,
    /* xDestroy    */ dbfDisconnect,
    /* xOpen       */ dbfOpen,
    /* xClose      */ dbfClose,
    /* xFilter     */ dbfFilter,
    /* xNext       */ dbfNext,
    /* xEof        */ dbfEof,
    /* xColumn     */ dbfColumn,
    /* xRowid      */ dbfRowid,
    /* xUpdate     */ dbfUpdate,
    /* xBegin      */ nullptr,
    /* xSync       */ nullptr,
    /* xCommit     */ nullptr,
    /* xRollback   */ nullptr,
    /* xFindMethod */ nullptr,
    /* xRename     */ nullptr,
    /* xSavepoint  */ nullptr,
    /* xRelease    */ nullptr,
    /* xRollbackTo */ nullptr,
    /* xShadowName */ nullptr,
};

} // namespace

int registerDbfModule(sqlite3 *db, const quint64 *statements)
{
    return sqlite3_create_module(db, "dbf", &dbfModule, const_cast<quint64 *>(statements));
}

} // namespace sql
