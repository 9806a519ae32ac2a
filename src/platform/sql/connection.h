// sql::Connection: the local-SQL engine over one database folder.
//
// Statements are written in the program's dialect (see translate.h); every table file a statement names is
// found in the folder without regard to letter case and registered on first use as a temporary `dbf` virtual
// table named by its file name. Only plain file names are accepted: a name with a separator or ".." is
// refused.
//
//     sql::Connection db(folder);
//     auto r = db.select("SELECT MATRICULA, NOME FROM \"KRDD0101.MAR\" PESSOAL WHERE LOTACAO = :LOT",
//                        {{"LOT", "001002"}});
//     db.exec("DELETE FROM \"KRDW9919.DBF\" Krdw9919 WHERE ANOCOMP = :ANO", {{"ANO", "2008"}});
//
// Values typed by the operator go in as parameters. Where a condition must travel as text, literal() writes
// the value; nothing else builds SQL from values.
//
// Every failure throws sql::Error with the driver's text, the statement as written and the tables it names.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

class Error : public std::runtime_error {
public:
    Error(const QString &message, const QString &statement = QString(),
          const QStringList &tables = QStringList());
    const QString &message() const { return m_message; }     // the driver's or our own text
    const QString &statement() const { return m_statement; } // as the caller wrote it
    const QStringList &tables() const { return m_tables; }   // table files of the statement

private:
    QString m_message;
    QString m_statement;
    QStringList m_tables;
};

// A row of a live result that another workstation or window changed in the file after it was read; the
// write that found it wrote nothing.
class RowChanged : public Error {
public:
    RowChanged(const QString &table, qint64 recno);
    const QString &table() const { return m_table; }
    qint64 recno() const { return m_recno; }

private:
    QString m_table;
    qint64 m_recno;
};

// The value as an SQL literal: text in single quotes with quotes doubled, numbers in C form, dates as
// 'yyyy-mm-dd', booleans 1/0, null as NULL.
QString literal(const QVariant &value);

// A result column.
struct Column {
    QString name;     // result name; the n-th repeat of a name is NAME_n (OBS, OBS_1, OBS_2)
    QString table;    // the registered table it comes from unchanged; empty for an expression
    QString origin;   // the table's column name
    QString declType; // the declared type (see dbf_vtab.h); empty for an expression
};

class Connection;
class StoredRows;

// A prepared statement. Valid while its connection is open.
class Statement {
public:
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;

    const QString &text() const { return m_text; }             // as written
    const QString &translated() const { return m_translated; } // as SQLite runs it
    const QStringList &tables() const { return m_tables; }
    const QStringList &params() const { return m_params; } // upper case

    // Binds by name, without regard to case; an unknown name throws. Unbound parameters are NULL.
    void bind(const QString &name, const QVariant &value);
    void bindAll(const QVariantMap &params);
    // Steps to the next row; false when done (a write has then been carried out).
    bool next();
    // Back to before the first row; bindings stay.
    void reset();

    const QList<Column> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const; // -1 when absent; case ignored
    QVariant value(int column) const;
    QVariantList row() const;
    // Steps to the end; the rows read, as row() gives them. Large results are made into Qt values on a few
    // threads while the statement runs.
    QList<QVariantList> readAll();
    // Steps to the end; the rows read, kept as SQLite gives them and made into values when read.
    std::shared_ptr<StoredRows> readStored();
    // Records changed by the last write.
    int changes() const;
    // The record number of the last INSERT.
    qint64 lastInsertRowid() const;

private:
    friend class Connection;
    Statement() = default;
    [[noreturn]] void fail(const QString &message) const;
    // readStored(): the statement without its ORDER BY (see sortPlan in connection.cpp), prepared and bound,
    // or null when it would not make the same rows in the same order.
    sqlite3_stmt *preparedUnsorted(const QByteArray &text, int keys) const;
    // readAll() of rows kept: made into values as row() makes them.
    QList<QVariantList> valuesOf(const StoredRows &rows) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    quint64 *m_statements = nullptr; // the connection's counter of started statements
    bool m_started = false;
    QString m_text;
    QString m_translated;
    QStringList m_tables;
    QStringList m_params;
    QList<Column> m_columns;
    QByteArray m_kinds; // per column, its values::Kind
    QVariantMap m_bound; // the values bound, by parameter name (upper case)
    struct SharedTexts;
    mutable std::unique_ptr<SharedTexts> m_texts; // row(): short texts that repeat in a column, read once
};

struct Result {
    QList<Column> columns;
    QList<QVariantList> rows;
    int columnIndex(const QString &name) const; // -1 when absent; case ignored
};

class Connection {
public:
    Connection() = default;
    explicit Connection(const QString &folder);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open(const QString &folder);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString &folder() const { return m_folder; }

    Statement prepare(const QString &text);
    // Runs a statement; returns the number of records it changed.
    int exec(const QString &text, const QVariantMap &params = QVariantMap());
    Result select(const QString &text, const QVariantMap &params = QVariantMap());

    // Registers a file outside the folder (another system's data) under a plain table name.
    void registerTable(const QString &name, const QString &path);
    // Closes every table file; they are registered again when next named. Call before another part of the
    // program needs a file exclusively (pack, zap, restructure) or replaces it.
    void releaseTables();

    sqlite3 *handle() const { return m_db; }

private:
    struct Registered {
        QString name;
        QString path;
        QStringList columns;
        bool live = false; // the virtual table exists
    };
    Registered &lookup(const QString &fileName);
    // Registers the file and creates its virtual table; nothing stays registered when that fails.
    Registered &addTable(const QString &name, const QString &path);
    void createVirtualTable(Registered &r);
    void dropVirtualTable(const Registered &r);
    void run(const char *sql);

    sqlite3 *m_db = nullptr;
    QString m_folder;
    QList<Registered> m_tables;
    std::unique_ptr<quint64> m_statements = std::make_unique<quint64>(0); // see registerDbfModule()
};

} // namespace sql
