// sql::Query: a dataset over the result of a statement of the program's dialect, and sql::UpdateSql, the
// statements that write a query's cached edits.
//
//     sql::Query q(&db, "Qry_Pessoal");
//     q.setSql("SELECT * FROM \"KRDD0101.MAR\" PESSOAL WHERE LOTACAO = :LOTACAO");
//     q.paramByName("LOTACAO").setAsString(code);
//     q.open();
//
// The rows are read at open. A SELECT of one table whose columns are all plain columns of it (no join, union,
// DISTINCT, GROUP BY or expression) is live: each posted edit, insert or delete goes to the file at once, by
// record number. Any other result is read-only, unless cached updates are on with an update object: then the
// edits stay in the query until applyUpdates() runs the object's statements, where :NAME is a field's new
// value and :OLD_NAME its value when read. A live query with cached updates writes by record number at
// applyUpdates().
//
// execSQL() runs a statement that returns no rows. Errors are sql::Error (statement, tables) or ds::Error.
#pragma once

#include "platform/dataset/dataset.h"
#include "platform/sql/connection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace sql {

class StoredRows;

// A named parameter of a query. Its value travels bound, never as text of the statement.
class Param {
public:
    explicit Param(const QString &name = QString()) : m_name(name) {}
    const QString &name() const { return m_name; }
    const QVariant &value() const { return m_value; }
    void setValue(const QVariant &value) { m_value = value; }
    void setAsString(const QString &v) { m_value = v; }
    void setAsInteger(int v) { m_value = v; }
    void setAsFloat(double v) { m_value = v; }
    void setAsBoolean(bool v) { m_value = v; }
    void setAsDate(const QDate &v) { m_value = v.isValid() ? QVariant(v) : QVariant(); }
    void setAsDateTime(const QDateTime &v) { m_value = v.isValid() ? QVariant(v) : QVariant(); }
    void clear() { m_value = QVariant(); }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    QString asString() const { return m_value.toString(); }

private:
    QString m_name;
    QVariant m_value;
};

// The statements that write a query's cached edits (modify, insert, delete), in the dialect.
struct UpdateSql {
    QString modifySql;
    QString insertSql;
    QString deleteSql;
};

class Query : public ds::DataSet {
public:
    explicit Query(Connection *connection = nullptr, const QString &name = QString());
    ~Query() override;

    Connection *connection() const { return m_connection; }
    void setConnection(Connection *connection);

    // The statement. Changing it closes the query; parameters of the same name keep their values.
    const QString &sql() const { return m_sql; }
    void setSql(const QString &text);
    void setSql(const QStringList &lines) { setSql(lines.join(u'\n')); }

    // Parameters, found in the statement's text (names without regard to case).
    QList<Param> &params() { return m_params; }
    Param &paramByName(const QString &name); // throws ds::Error when the statement has no such parameter
    Param *findParam(const QString &name);

    // Runs a statement that returns no rows; the query stays closed.
    void execSQL();
    int rowsAffected() const { return m_rowsAffected; }

    // True while open on a live result (see above).
    bool isLive() const { return m_live; }
    // When on, a change of a live row first checks that the file still holds the row as it was read; a row
    // changed elsewhere meanwhile is not written and RowChanged is thrown (the edit stays pending).
    void setRefusesChangedRows(bool on) { m_refusesChangedRows = on; }
    bool refusesChangedRows() const { return m_refusesChangedRows; }

    // ---- cached updates ----
    bool cachedUpdates() const { return m_cached; }
    void setCachedUpdates(bool on); // refused while edits are pending
    UpdateSql *updateObject() const { return m_updateObject; }
    void setUpdateObject(UpdateSql *updateObject) { m_updateObject = updateObject; }
    bool updatesPending() const { return !m_pending.isEmpty(); }
    // Writes the pending edits in the order they were posted. On a failure the edits already written are no
    // longer pending; the failing one and those after it stay, and the error propagates.
    void applyUpdates();
    // Forgets the pending edits and shows the rows as they were read.
    void cancelUpdates();

protected:
    QList<ds::FieldDef> openSource() override;
    QList<ds::RowKey> sourceRows() override;
    QVariantList readRow(ds::RowKey key) const override;
    // The row the cursor comes to is made into values one column at a time, as its columns are read.
    std::shared_ptr<const StoredRow> readStoredRow(ds::RowKey key) const override;
    QVariant readColumn(const StoredRow &row, ds::RowKey key, int column) const override;
    ds::RowKey insertRow(const QVariantList &values) override;
    void updateRow(ds::RowKey key, const QVariantList &values) override;
    void deleteRow(ds::RowKey key) override;
    void closeSource() override;
    bool canModify() const override;
    // The result rows are held here and change only through the dataset's writes and re-runs.
    bool rowsChangeOnlyThroughDataSet() const override { return true; }

private:
    // A row's values are those read (row `read` of m_read) until the row is edited, written or read whole;
    // from then on `values` holds them. Likewise its original values (cached updates: the OLD_ values; a
    // live row: as last read from the file) until `original` holds them.
    struct Row {
        mutable QVariantList values;
        QVariantList original;
        qint64 recno = 0; // live results: the record number; 0 for a row not yet in the file
        qint32 read = -1; // -1 for a row the query added
        mutable bool hasValues = false;
        bool hasOriginal = false;
        bool deleted = false;
        bool inserted = false; // cached: not yet in the file
    };
    enum class Op { Modify, Insert, Delete };
    struct Pending {
        Op op;
        ds::RowKey key;
        QVariantList before; // the row before this edit (to cancel)
    };

    Statement prepared(const QString &text) const;
    void bindParams(Statement &st) const;
    const QVariantList &valuesOf(const Row &row) const;
    QVariantList originalOf(const Row &row) const;
    void writeLive(Op op, Row &row);
    void writeThroughObject(Op op, const Row &row);

    Connection *m_connection = nullptr;
    QString m_sql;
    QList<Param> m_params;
    int m_rowsAffected = 0;
    bool m_cached = false;
    UpdateSql *m_updateObject = nullptr;

    // Open state.
    bool m_live = false;
    bool m_refusesChangedRows = false;
    QString m_table;       // live: the registered table
    QStringList m_origins; // live: the table's column of each result column
    QList<Row> m_rows;     // RowKey = index
    std::shared_ptr<const StoredRows> m_read; // the rows as the statement gave them
    int m_firstColumn = 0;                    // of m_read: 1 when the record number leads
    QList<Pending> m_pending;
};

} // namespace sql
