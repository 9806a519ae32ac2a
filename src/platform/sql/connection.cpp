#include "platform/sql/connection.h"

#include "platform/sql/capture.h"
#include "platform/sql/dbf_vtab.h"
#include "platform/sql/stored_rows.h"
#include "platform/sql/translate.h"
#include "platform/sql/values.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <deque>
#include <future>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace sql {

namespace {

QString describe(const QString &message, const QString &statement, const QStringList &tables)
{
    QString s = message;
    if (!tables.isEmpty())
        s += QStringLiteral(" [") + tables.join(QStringLiteral(", ")) + u']';
    if (!statement.isEmpty())
        s += QStringLiteral(" in: ") + statement.simplified();
    return s;
}

QString quoteIdentifier(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

bool isPlainFileName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." &&
           !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}

// UPPER/LOWER that know accented letters (the built-in ones change ASCII only).
void caseFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool upper)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0]));
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}
void upperFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    caseFunction(ctx, argc, argv, true);
}
void lowerFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    caseFunction(ctx, argc, argv, false);
}

// Set while the connection itself registers or drops a table: the only time a virtual table may come or go.
thread_local int tTabelasDaConexao = 0;

class TabelasDaConexao {
public:
    TabelasDaConexao() { ++tTabelasDaConexao; }
    ~TabelasDaConexao() { --tTabelasDaConexao; }
    TabelasDaConexao(const TabelasDaConexao &) = delete;
    TabelasDaConexao &operator=(const TabelasDaConexao &) = delete;
};

// Defence in depth: whatever a statement's text holds, it cannot attach a database file (nor write one with
// VACUUM INTO, which attaches it) or create and drop virtual tables (the dbf module would open any file).
int authorizer(void *, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return tTabelasDaConexao > 0 ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// ---- results ordered by the program instead of SQLite's sorter ----
//
// SQLite orders a result by writing every row whole (all its columns) into its sorter and reading it back. A
// plain SELECT ordered by columns is run instead without its ORDER BY, with the ordering columns added to the
// row as keys, and the rows kept are put in order here: the same rows in the same order (SQLite's sorter
// keeps rows of equal keys in the order they came, and the loops that make the rows are checked to be the
// same).

struct SortPlan {
    QByteArray unsorted;          // the statement without ORDER BY, its keys after the columns
    std::vector<bool> descending; // per key
};

struct SqlToken {
    enum Kind { Word, Identifier, Other } kind = Other;
    QString text; // a quoted identifier without its quotes
    qsizetype from = 0, to = 0;
    int depth = 0; // of parentheses
};

// The tokens of an SQLite text (spaces and comments left out); false when the text cannot be read plainly.
bool sqlTokens(const QString &s, QList<SqlToken> &out)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    int depth = 0;
    while (i < n) {
        const QChar c = s[i];
        const qsizetype from = i;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 2;
            continue;
        }
        SqlToken t;
        t.depth = depth;
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString text;
            ++i;
            for (;;) {
                if (i >= n)
                    return false;
                if (s[i] == close) {
                    if (close != u']' && i + 1 < n && s[i + 1] == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            t.kind = c == u'\'' ? SqlToken::Other : SqlToken::Identifier;
            t.text = text;
        } else if (c.isLetter() || c == u'_') {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'_' || s[i] == u'$'))
                ++i;
            t.kind = SqlToken::Word;
            t.text = s.mid(from, i - from);
        } else {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                t.depth = --depth;
            ++i;
            t.text = c;
        }
        t.from = from;
        t.to = i;
        out.append(t);
    }
    return depth == 0;
}

// How a statement is run ordered here, or nothing when SQLite orders it: a plain SELECT (no DISTINCT,
// grouping, compound, limit, window or collation) of plain items (no parentheses) ordered by column names,
// none of them a name the select list gives (an alias names a column of the result, not of a table).
std::optional<SortPlan> sortPlan(const QString &text)
{
    QList<SqlToken> t;
    if (!sqlTokens(text, t) || t.size() < 4)
        return std::nullopt;
    auto word = [&](qsizetype i, const char *w) {
        return i < t.size() && t[i].kind == SqlToken::Word &&
               t[i].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    auto punct = [&](qsizetype i, char c) {
        return i < t.size() && t[i].kind == SqlToken::Other && t[i].text == QChar(c);
    };
    if (!word(0, "SELECT"))
        return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i)
        for (const char *w : {"DISTINCT", "GROUP", "HAVING", "UNION", "INTERSECT", "EXCEPT", "LIMIT",
                              "OFFSET", "WINDOW", "OVER", "COLLATE", "NULLS", "VALUES", "WITH"})
            if (word(i, w))
                return std::nullopt;
    qsizetype from = -1, order = -1;
    for (qsizetype i = 1; i < t.size(); ++i) {
        if (t[i].depth != 0)
            continue;
        if (from < 0 && word(i, "FROM"))
            from = i;
        if (word(i, "ORDER") && word(i + 1, "BY"))
            order = i;
    }
    if (from < 0 || order < from)
        return std::nullopt;
    // The names the select list gives its items ("expr AS name", "expr name").
    QStringList aliases;
    qsizetype itemStart = 1;
    for (qsizetype i = 1; i <= from; ++i) {
        if (punct(i, '('))
            return std::nullopt;
        if (i == from || punct(i, ',')) {
            const qsizetype last = i - 1;
            if (last > itemStart && t[last].kind != SqlToken::Other && !punct(last - 1, '.'))
                aliases.append(t[last].text);
            itemStart = i + 1;
        }
    }
    SortPlan plan;
    QStringList keys;
    qsizetype i = order + 2;
    while (i < t.size()) {
        auto name = [&](qsizetype k) { return k < t.size() && t[k].kind != SqlToken::Other; };
        if (!name(i))
            return std::nullopt;
        const qsizetype start = i;
        if (punct(i + 1, '.')) {
            if (!name(i + 2))
                return std::nullopt;
            i += 3;
        } else {
            for (const QString &a : std::as_const(aliases))
                if (a.compare(t[i].text, Qt::CaseInsensitive) == 0)
                    return std::nullopt;
            ++i;
        }
        keys.append(text.mid(t[start].from, t[i - 1].to - t[start].from));
        bool descending = false;
        if (word(i, "ASC")) {
            ++i;
        } else if (word(i, "DESC")) {
            descending = true;
            ++i;
        }
        plan.descending.push_back(descending);
        if (i == t.size())
            break;
        if (!punct(i, ','))
            return std::nullopt;
        ++i;
    }
    if (keys.isEmpty())
        return std::nullopt;
    plan.unsorted = (text.left(t[from].from) + QStringLiteral(", ") + keys.join(QStringLiteral(", ")) + u' ' +
                     text.mid(t[from].from, t[order].from - t[from].from))
                        .toUtf8();
    return plan;
}

// What EXPLAIN QUERY PLAN says of a text: its loops, in order.
QStringList queryPlan(sqlite3 *db, const QByteArray &text)
{
    QStringList out;
    sqlite3_stmt *st = nullptr;
    const QByteArray explain = "EXPLAIN QUERY PLAN " + text;
    if (sqlite3_prepare_v2(db, explain.constData(), int(explain.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return {QStringLiteral("?")};
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        out.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3))));
    sqlite3_finalize(st);
    return out;
}

} // namespace

Error::Error(const QString &message, const QString &statement, const QStringList &tables)
    : std::runtime_error(describe(message, statement, tables).toStdString()), m_message(message),
      m_statement(statement), m_tables(tables)
{
}

RowChanged::RowChanged(const QString &table, qint64 recno)
    : Error(QStringLiteral("record %1 of %2 was changed by another writer since it was read").arg(recno).arg(table),
            QString(), {table}),
      m_table(table), m_recno(recno)
{
}

QString literal(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return value.toDate().isValid() ? u'\'' + values::isoDate(value.toDate()) + u'\''
                                        : QStringLiteral("NULL");
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? u'\'' + values::isoDateTime(value.toDateTime()) + u'\''
                                            : QStringLiteral("NULL");
    default: {
        QString s = value.toString();
        s.remove(QChar(0)); // SQLite would end the statement there
        return u'\'' + s.replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    }
}

int Result::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---- Statement ----

// A result usually holds the same few short texts many times over in a column (codes, flags, a town, a state).
// Each column keeps the last texts it read in a small table of slots, by their bytes; a text found there is handed
// out as the QString made before (shared, no allocation). A column whose texts rarely repeat stops looking.
struct Statement::SharedTexts {
    static constexpr int kSlots = 64;
    static constexpr int kMaxBytes = 15; // std::string keeps these without an allocation
    static constexpr int kTrial = 512;   // look-ups before a column is judged
    struct Slot {
        std::string bytes;
        QString text;
        bool used = false;
    };
    struct PerColumn {
        std::vector<Slot> slots;
        int lookups = 0;
        int hits = 0;
        bool off = false;
    };
    std::vector<PerColumn> columns;

    explicit SharedTexts(int n) : columns(size_t(n)) {}

    // values::convert(), with the texts of plain text columns (dbf character fields) shared.
    QVariant value(int column, const values::Cell &cell, const std::string &bytes, values::Kind kind)
    {
        if (kind == values::Kind::Storage && cell.tag == values::Cell::Text)
            return QVariant(text(column, bytes.data() + cell.text.offset, int(cell.text.length)));
        return values::convert(cell, bytes, kind);
    }

    QString text(int column, const char *z, int n)
    {
        if (n > kMaxBytes)
            return QString::fromUtf8(z, n);
        PerColumn &c = columns[size_t(column)];
        if (c.off)
            return QString::fromUtf8(z, n);
        if (c.slots.empty())
            c.slots.resize(kSlots);
        unsigned h = 2166136261u;
        for (int i = 0; i < n; ++i)
            h = (h ^ static_cast<unsigned char>(z[i])) * 16777619u;
        Slot &s = c.slots[h % kSlots];
        ++c.lookups;
        if (s.used && s.bytes.size() == size_t(n) && std::memcmp(s.bytes.data(), z, size_t(n)) == 0) {
            ++c.hits;
            return s.text;
        }
        if (c.lookups == kTrial && c.hits * 4 < kTrial) {
            c.off = true;
            c.slots = {};
            return QString::fromUtf8(z, n);
        }
        s.bytes.assign(z, size_t(n));
        s.text = QString::fromUtf8(z, n);
        s.used = true;
        return s.text;
    }
};

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
{
    *this = std::move(other);
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_statements = other.m_statements;
        m_started = other.m_started;
        m_text = std::move(other.m_text);
        m_translated = std::move(other.m_translated);
        m_tables = std::move(other.m_tables);
        m_params = std::move(other.m_params);
        m_columns = std::move(other.m_columns);
        m_kinds = std::move(other.m_kinds);
        m_bound = std::move(other.m_bound);
        m_texts = std::move(other.m_texts);
    }
    return *this;
}

void Statement::fail(const QString &message) const
{
    throw Error(message, m_text, m_tables);
}

void Statement::bind(const QString &name, const QVariant &value)
{
    const QByteArray key = (u':' + name.toUpper()).toUtf8();
    const int index = sqlite3_bind_parameter_index(m_stmt, key.constData());
    if (index == 0)
        fail(QStringLiteral("unknown parameter %1").arg(name));
    if (values::bind(m_stmt, index, value) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    m_bound.insert(name.toUpper(), value);
}

void Statement::bindAll(const QVariantMap &params)
{
    for (auto it = params.begin(); it != params.end(); ++it)
        bind(it.key(), it.value());
}

bool Statement::next()
{
    if (!m_started) {
        ++*m_statements;
        m_started = true;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_started = false;
    if (rc == SQLITE_DONE)
        return false;
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    fail(message);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    m_started = false;
}

int Statement::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Statement::value(int column) const
{
    if (column >= 0 && column < m_kinds.size())
        return values::column(m_stmt, column, values::Kind(m_kinds[column]));
    return values::column(m_stmt, column);
}

QVariantList Statement::row() const
{
    if (!m_texts)
        m_texts = std::make_unique<SharedTexts>(int(m_columns.size()));
    QVariantList r(m_columns.size());
    QVariant *out = r.data();
    values::Cell cell;
    std::string bytes;
    for (int i = 0; i < m_columns.size(); ++i) {
        bytes.clear();
        values::capture(sqlite3_column_value(m_stmt, i), values::Kind(m_kinds[i]), cell, bytes);
        out[i] = m_texts->value(i, cell, bytes, values::Kind(m_kinds[i]));
    }
    return r;
}

QList<QVariantList> Statement::valuesOf(const StoredRows &rows) const
{
    // A large result is made in parts, one on this thread and the others on threads of their own, joined in
    // order.
    const StoredRows *stored = &rows;
    const qsizetype count = stored->size();
    const int n = int(m_columns.size());
    const QByteArray kinds = m_kinds;
    auto make = [stored, &kinds, n](qsizetype from, qsizetype to) {
        SharedTexts texts(n);
        QList<QVariantList> rows;
        rows.reserve(to - from);
        std::vector<const char *> cells;
        for (qsizetype r = from; r < to; ++r) {
            stored->cellsOf(r, cells);
            QVariantList row(n);
            QVariant *out = row.data();
            for (int i = 0; i < n; ++i) {
                const char *z = nullptr;
                int length = 0;
                if (values::Kind(kinds[i]) == values::Kind::Storage &&
                    stored->textAt(cells[size_t(i)], z, length))
                    out[i] = texts.text(i, z, length);
                else
                    out[i] = stored->valueAt(cells[size_t(i)], i);
            }
            rows.append(std::move(row));
        }
        return rows;
    };
    constexpr qsizetype kPartRows = 1024;
    const unsigned cores = std::thread::hardware_concurrency();
    const qsizetype threads = cores > 2 ? std::min(3u, cores - 1) : 0;
    const qsizetype parts = std::min(threads + 1, (count + kPartRows - 1) / kPartRows);
    if (parts <= 1)
        return make(0, count);
    const qsizetype size = (count + parts - 1) / parts;
    std::vector<std::future<QList<QVariantList>>> others;
    qsizetype launched = 1; // parts 1 .. launched - 1 have threads
    for (; launched < parts; ++launched) {
        const qsizetype from = launched * size;
        try {
            others.push_back(std::async(std::launch::async, make, from, std::min(count, from + size)));
        } catch (const std::system_error &) { // no thread to be had: the parts left are made here
            break;
        }
    }
    QList<QVariantList> all = make(0, std::min(count, size));
    all.reserve(count);
    for (auto &f : others)
        all.append(f.get());
    if (launched < parts)
        all.append(make(launched * size, count));
    return all;
}

QList<QVariantList> Statement::readAll()
{
    // An ordered result is put in order without SQLite's sorter (see readStored()), and made into values
    // then.
    if (sortPlan(m_translated))
        return valuesOf(*readStored());
    // The values are taken out of SQLite here, in blocks of rows; a full block is made into QVariants on a
    // thread of its own while the statement goes on (at most kThreads blocks at a time), and the blocks are
    // joined in order at the end. A result of less than one block is made here, without threads.
    constexpr int kBlockRows = 1024;
    const unsigned cores = std::thread::hardware_concurrency();
    const size_t kThreads = cores > 2 ? std::min(3u, cores - 1) : 1;
    const int n = int(m_columns.size());
    struct Block {
        std::vector<values::Cell> cells;
        std::string bytes;
        int rows = 0;
    };
    const QByteArray kinds = m_kinds;
    const char *kindOf = kinds.constData();
    auto make = [kinds, n](const Block &b) {
        SharedTexts texts(n);
        QList<QVariantList> rows;
        rows.reserve(b.rows);
        for (int r = 0; r < b.rows; ++r) {
            QVariantList row(n);
            QVariant *out = row.data();
            for (int i = 0; i < n; ++i)
                out[i] = texts.value(i, b.cells[size_t(r) * size_t(n) + size_t(i)], b.bytes, values::Kind(kinds[i]));
            rows.append(std::move(row));
        }
        return rows;
    };
    QList<QVariantList> all;
    // Blocks being made, oldest first; a block is used again once made.
    std::deque<std::pair<std::unique_ptr<Block>, std::future<QList<QVariantList>>>> pending;
    std::vector<std::unique_ptr<Block>> spare;
    auto collect = [&] {
        all.append(pending.front().second.get());
        spare.push_back(std::move(pending.front().first));
        pending.pop_front();
    };
    auto block = std::make_unique<Block>();
    block->cells.resize(size_t(kBlockRows) * size_t(n));
    try {
        while (next()) {
            values::Cell *cells = block->cells.data() + size_t(block->rows) * size_t(n);
            const values::RowValues row(m_stmt, n);
            for (int i = 0; i < n; ++i)
                values::capture(row[i], values::Kind(kindOf[i]), cells[i], block->bytes);
            if (++block->rows == kBlockRows) {
                std::future<QList<QVariantList>> made;
                try {
                    made = std::async(std::launch::async, make, std::cref(*block));
                } catch (const std::system_error &) { // no thread to be had: made here, after the earlier blocks
                    while (!pending.empty())
                        collect();
                    all.append(make(*block));
                    block->bytes.clear();
                    block->rows = 0;
                    continue;
                }
                pending.emplace_back(std::move(block), std::move(made));
                while (pending.size() > kThreads)
                    collect();
                if (spare.empty()) {
                    block = std::make_unique<Block>();
                    block->cells.resize(size_t(kBlockRows) * size_t(n));
                } else {
                    block = std::move(spare.back());
                    spare.pop_back();
                    block->bytes.clear();
                    block->rows = 0;
                }
            }
        }
    } catch (...) {
        for (auto &p : pending)
            if (p.second.valid())
                p.second.wait();
        throw;
    }
    // The last block is made beside the ones still being made, unless it is the only one.
    if (!pending.empty() && block->rows > 0) {
        try {
            auto made = std::async(std::launch::async, make, std::cref(*block));
            pending.emplace_back(std::move(block), std::move(made));
        } catch (const std::system_error &) { // no thread to be had: made here below
        }
    }
    while (!pending.empty())
        collect();
    if (block)
        all.append(make(*block));
    return all;
}

sqlite3_stmt *Statement::preparedUnsorted(const QByteArray &text, int keys) const
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK || !st ||
        sqlite3_column_count(st) != m_columns.size() + keys) {
        sqlite3_finalize(st);
        return nullptr;
    }
    // The same loops in the same order make the same rows in the same order.
    QStringList sorted = queryPlan(m_db, m_translated.toUtf8());
    sorted.removeAll(QStringLiteral("USE TEMP B-TREE FOR ORDER BY"));
    if (sorted != queryPlan(m_db, text)) {
        sqlite3_finalize(st);
        return nullptr;
    }
    for (auto it = m_bound.begin(); it != m_bound.end(); ++it) {
        const QByteArray key = (u':' + it.key()).toUtf8();
        const int index = sqlite3_bind_parameter_index(st, key.constData());
        if (index == 0 || values::bind(st, index, it.value()) != SQLITE_OK) {
            sqlite3_finalize(st);
            return nullptr;
        }
    }
    return st;
}

std::shared_ptr<StoredRows> Statement::readStored()
{
    auto rows = std::make_shared<StoredRows>(m_kinds);
    if (const std::optional<SortPlan> plan = sortPlan(m_translated)) {
        const int keys = int(plan->descending.size());
        if (sqlite3_stmt *st = preparedUnsorted(plan->unsorted, keys)) {
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owner(st, sqlite3_finalize);
            ++*m_statements;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                rows->append(st, keys);
            if (rc != SQLITE_DONE)
                fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
            rows->sortByKeys(plan->descending);
            return rows;
        }
    }
    while (next())
        rows->append(m_stmt);
    return rows;
}

int Statement::changes() const
{
    return sqlite3_changes(m_db);
}

qint64 Statement::lastInsertRowid() const
{
    return sqlite3_last_insert_rowid(m_db);
}

// ---- Connection ----

Connection::Connection(const QString &folder)
{
    open(folder);
}

Connection::~Connection()
{
    close();
}

void Connection::run(const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw Error(message, QString::fromUtf8(sql));
    }
}

void Connection::open(const QString &folder)
{
    close();
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("database folder not found: %1").arg(folder));
    // A connection serves one thread at a time (its tables' read buffers are no more shared than that), so
    // SQLite's lock around every call, one per column value read, is left out.
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) !=
        SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        close();
        throw Error(message);
    }
    m_folder = folder;
    // A double-quoted text is never a string: a missed literal must fail, not turn into a column.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_set_authorizer(m_db, authorizer, nullptr);
    if (registerDbfModule(m_db, m_statements.get()) != SQLITE_OK ||
        sqlite3_create_function(m_db, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, upperFunction,
                                nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function(m_db, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, lowerFunction,
                                nullptr, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        close();
        throw Error(message);
    }
    // LIKE tells letter case apart, as the program's conditions expect ("%RESCISAO%" is not "%rescisao%").
    run("PRAGMA case_sensitive_like = ON");
}

void Connection::close()
{
    if (m_db) {
        // Statements still prepared keep the tables alive; closing anyway frees what it can.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_tables.clear();
    m_folder.clear();
}

void Connection::createVirtualTable(Registered &r)
{
    const QString ddl = QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING dbf(%2)")
                            .arg(quoteIdentifier(r.name), literal(r.path));
    char *err = nullptr;
    const TabelasDaConexao propria;
    if (sqlite3_exec(m_db, ddl.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw Error(message, QString(), {r.name});
    }
    r.columns.clear();
    sqlite3_stmt *info = nullptr;
    const QByteArray pragma =
        QStringLiteral("PRAGMA temp.table_info(%1)").arg(quoteIdentifier(r.name)).toUtf8();
    if (sqlite3_prepare_v2(m_db, pragma.constData(), -1, &info, nullptr) == SQLITE_OK) {
        while (sqlite3_step(info) == SQLITE_ROW)
            r.columns.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1))));
    }
    sqlite3_finalize(info);
    r.live = true;
}

Connection::Registered &Connection::lookup(const QString &fileName)
{
    if (!m_db)
        throw Error(QStringLiteral("the database is not open"));
    auto registered = [this](const QString &name) -> Registered * {
        for (Registered &r : m_tables) {
            if (r.name.compare(name, Qt::CaseInsensitive) == 0) {
                if (!r.live)
                    createVirtualTable(r);
                return &r;
            }
        }
        return nullptr;
    };
    if (Registered *r = registered(fileName))
        return *r;
    if (!isPlainFileName(fileName))
        throw Error(QStringLiteral("not a plain table file name: %1").arg(fileName), QString(), {fileName});
    QString path = xbase::resolvePath(m_folder, fileName);
    if (!xbase::Table::exists(path) && !fileName.contains(u'.'))
        path = xbase::resolvePath(m_folder, fileName + QStringLiteral(".DBF"));
    if (!xbase::Table::exists(path))
        throw Error(QStringLiteral("table file not found: %1").arg(fileName), QString(), {fileName});
    const QString name = QFileInfo(path).fileName();
    if (Registered *r = registered(name))
        return *r;
    return addTable(name, path);
}

Connection::Registered &Connection::addTable(const QString &name, const QString &path)
{
    m_tables.append({name, path, {}, false});
    try {
        createVirtualTable(m_tables.last());
    } catch (...) {
        m_tables.removeLast();
        throw;
    }
    return m_tables.last();
}

void Connection::dropVirtualTable(const Registered &r)
{
    const TabelasDaConexao propria;
    run(QStringLiteral("DROP TABLE temp.%1").arg(quoteIdentifier(r.name)).toUtf8().constData());
}

void Connection::registerTable(const QString &name, const QString &path)
{
    if (!m_db)
        throw Error(QStringLiteral("the database is not open"));
    if (!isPlainFileName(name))
        throw Error(QStringLiteral("not a plain table name: %1").arg(name), QString(), {name});
    if (!xbase::Table::exists(path))
        throw Error(QStringLiteral("table file not found: %1").arg(path), QString(), {name});
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        if (m_tables[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            if (m_tables[i].live)
                dropVirtualTable(m_tables[i]);
            m_tables.removeAt(i);
            break;
        }
    }
    addTable(name, path);
}

void Connection::releaseTables()
{
    for (Registered &r : m_tables) {
        if (r.live) {
            dropVirtualTable(r);
            r.live = false;
        }
    }
}

Statement Connection::prepare(const QString &text)
{
    if (!m_db)
        throw Error(QStringLiteral("the database is not open"), text);
    Statement st;
    st.m_db = m_db;
    st.m_statements = m_statements.get();
    st.m_text = text;
    QStringList named; // file names as written, for messages before registration succeeds
    Translation tr;
    try {
        tr = translate(text, [&](const QString &file) {
            named.append(file);
            const Registered &r = lookup(file);
            return TableInfo{r.name, r.columns};
        });
    } catch (const Error &e) {
        throw Error(e.message(), text, named);
    } catch (const std::exception &e) {
        throw Error(QString::fromUtf8(e.what()), text, named);
    }
    st.m_translated = tr.text;
    st.m_tables = tr.tables;
    st.m_params = tr.params;

    const QByteArray utf8 = tr.text.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st.m_stmt, &tail) != SQLITE_OK)
        st.fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    if (!st.m_stmt)
        st.fail(QStringLiteral("empty statement"));
    // One statement per text: whatever follows a ';' is refused, never run.
    if (tail && !QString::fromUtf8(tail).trimmed().isEmpty())
        st.fail(QStringLiteral("more than one statement"));

    const int n = sqlite3_column_count(st.m_stmt);
    QHash<QString, int> seen;
    for (int i = 0; i < n; ++i) {
        Column c;
        const QString raw = QString::fromUtf8(sqlite3_column_name(st.m_stmt, i));
        const int repeat = seen.value(raw.toUpper(), 0);
        seen[raw.toUpper()] = repeat + 1;
        c.name = repeat ? raw + u'_' + QString::number(repeat) : raw;
        if (const char *t = sqlite3_column_table_name(st.m_stmt, i))
            c.table = QString::fromUtf8(t);
        if (const char *o = sqlite3_column_origin_name(st.m_stmt, i))
            c.origin = QString::fromUtf8(o);
        const char *d = sqlite3_column_decltype(st.m_stmt, i);
        if (d)
            c.declType = QString::fromUtf8(d);
        st.m_kinds.append(char(values::kindOf(d)));
        st.m_columns.append(c);
    }
    return st;
}

int Connection::exec(const QString &text, const QVariantMap &params)
{
    Statement st = prepare(text);
    st.bindAll(params);
    while (st.next()) {
    }
    return st.changes();
}

Result Connection::select(const QString &text, const QVariantMap &params)
{
    Statement st = prepare(text);
    st.bindAll(params);
    Result r;
    r.columns = st.columns();
    r.rows = st.readAll();
    return r;
}

} // namespace sql
