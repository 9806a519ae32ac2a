// ds::Table: a dataset over one dBase/FoxPro table file of a database folder.
//
// The file is found in the folder without regard to letter case; a name without extension means ".DBF". Each
// post and delete reaches the file at once (a delete marks the record deleted; deleted records are not
// shown), those of rows held by holdRecords() at their release. Row keys are physical record numbers. Engine
// failures arrive as xbase::Error. An edit holds its record until it is posted or cancelled: an edit of the same
// record by another workstation (or another table object) is refused with xbase::RecordInUse.
#pragma once

#include "platform/dataset/dataset.h"

#include <memory>
#include <string>
#include <vector>

namespace xbase {
class Table;
enum class FieldType : char;
}

namespace ds {

// The field type a column of the table engine reads as (numbers of every kind are Float).
FieldType fieldTypeOf(xbase::FieldType type);

// One value of a row written by updateCurrentTyped(): a number, a text or a blank (a null value).
struct TypedValue {
    enum Kind : char { Blank, Number, Text };
    Field *field = nullptr;
    Kind kind = Blank;
    double number = 0;
    QString text;
};

// Values that open the writes of many rows (writeCurrent(), updateCurrentTyped()), fixed once made: a table
// works out their bytes once for each set, told apart by a number no other set made in the program has (a
// copy keeps it, as it keeps the values; a set moved from is left empty).
class FixedValues {
public:
    FixedValues() = default;
    explicit FixedValues(std::vector<TypedValue> values);
    FixedValues(const FixedValues &) = default;
    FixedValues &operator=(const FixedValues &) = default;
    FixedValues(FixedValues &&other) noexcept;
    FixedValues &operator=(FixedValues &&other) noexcept;

    const std::vector<TypedValue> &values() const { return m_values; }
    bool empty() const { return m_values.empty(); }
    quint64 id() const { return m_id; } // 0: empty

private:
    std::vector<TypedValue> m_values;
    quint64 m_id = 0;
};

class Table : public DataSet {
public:
    explicit Table(const QString &name = QString());
    ~Table() override;

    QString databaseName() const { return m_folder; }
    void setDatabaseName(const QString &folder);
    QString tableName() const { return m_tableName; }
    void setTableName(const QString &tableName);
    // Exclusive opens are refused while any other process has the file open (needed by pack and emptyTable).
    bool exclusive() const { return m_exclusive; }
    void setExclusive(bool on);

    // Full path of the file the names resolve to (the existing file's own spelling when there is one).
    QString path() const;
    bool exists() const;

    // Removes every record. Needs the table closed (it is opened exclusively for the operation) or open
    // exclusively.
    void emptyTable();
    // Removes the deleted records from the file for good; needs the table open exclusively. Goes to the first
    // record afterwards (record numbers change).
    void pack();
    // Physical record number of the current record; 0 when none.
    int physicalRecNo() const { return int(std::max<RowKey>(rowKey(), 0)); }
    // The open engine table (nullptr while closed), for structure work.
    xbase::Table *engine() const { return m_table.get(); }
    // The record the current row was read from, for the typed readers of engine() (platform/xbase/readers.h),
    // which read a data field's column engineField(field) as the field reads it. Null unless the dataset
    // browses a row whose columns it still decodes from that record; the fields give the values then. Valid
    // until the cursor moves or the row is read again (ds::ColumnReader chooses between the two).
    const char *currentRecord() const
    {
        const StoredRow *row = currentStoredRow();
        return row ? static_cast<const RecordBytes *>(row)->bytes.data() : nullptr;
    }
    // The engine's field a data field of this table reads; -1 for any other field.
    int engineField(const Field *field) const;

    // Holds the current record beyond one edit (a change the operator makes over a while): this object's
    // edits and posts of it keep it held, other table objects and workstations are refused as for an edit.
    // Throws xbase::RecordInUse when someone else holds it. One record at a time; released by
    // releaseHeldRecord() or the close. Returns the record number (0: no current record, nothing held).
    int holdRecord();
    void releaseHeldRecord();
    int heldRecord() const { return m_held; }
    // Holds the records first .. first + count - 1 with one lock, for a run that writes them one after the
    // other: edits and posts of them then neither take nor drop a lock of their own, other table objects and
    // workstations are refused as for an edit. False, nothing held, when someone else holds any of them (the
    // edits then hold their records one by one). Rows read from now on (the current one included, read
    // again) are what the file holds. One run at a time; released by releaseHeldRecords() or the close.
    // The posts of held rows reach the file when the run is released (xbase::Table::lockRecords()): a release
    // whose writes fail throws xbase::Error, every held row keeps what it held, and the current row is read
    // again.
    bool holdRecords(int first, int count);
    void releaseHeldRecords();

    // updateCurrent() of values already typed (TypedValue), written straight into the
    // record without a QVariant each, the row as written becoming the current row without reading it again.
    // False, nothing done, when the row or a value cannot be written so (updateCurrent() would edit and post,
    // or a value is not a number of a numeric column, a text of a character column or a blank of either).
    bool writeCurrent(const std::vector<TypedValue> &values);
    // writeCurrent() of `first` followed by `values` in one write of the row, leaving out the values of
    // `first` whose field `values` also writes (a row written first with common values, then with its own).
    // While `first` comes back with the same values write after write, their bytes are worked out once.
    bool writeCurrent(const std::vector<TypedValue> &first, const std::vector<TypedValue> &values);
    // The same with fixed values first: their bytes are worked out once for each set, not compared.
    bool writeCurrent(const FixedValues &first, const std::vector<TypedValue> &values);

protected:
    QList<FieldDef> openSource() override;
    QList<RowKey> sourceRows() override;
    QVariantList readRow(RowKey key) const override;
    std::shared_ptr<const StoredRow> readStoredRow(RowKey key) const override;
    bool rereadStoredRow(RowKey key, StoredRow &row) const override;
    QVariant readColumn(const StoredRow &row, RowKey key, int column) const override;
    RowKey insertRow(const QVariantList &values) override;
    void updateRow(RowKey key, const QVariantList &values) override;
    void updateColumns(RowKey key, const QList<std::pair<int, QVariant>> &columns) override;
    bool updatesColumns() const override { return true; }
    void deleteRow(RowKey key) override;
    void closeSource() override;
    std::optional<QList<RowKey>> findRows(const QList<int> &columns, const QVariantList &key) const override;
    bool findsRows() const override { return true; }
    void forgetRow(RowKey key) override;
    void holdRow(RowKey key) override;
    void releaseRow(RowKey key) override;

private:
    // A record's stored bytes, copied at the read: its columns decode from them later exactly as they stood.
    // Every stored row of the table is one (readStoredRow(), writeCurrent()).
    struct RecordBytes : StoredRow {
        std::string bytes;
    };
    void requireClosed(const char *what) const;
    struct Writing;
    // `firstId`: the number of the fixed set `first` is, 0 when it is a list that may have changed.
    bool writeCurrent(const std::vector<TypedValue> &first, quint64 firstId,
                      const std::vector<TypedValue> &values);

    QString m_folder;
    QString m_tableName;
    bool m_exclusive = false;
    std::unique_ptr<xbase::Table> m_table;
    bool m_hasMemo = false; // memo texts live in another file: such rows are read whole
    int m_held = 0;
    int m_heldRun = 0; // first record of the run held (0: none)
    int m_heldRunCount = 0;
    std::unique_ptr<Writing> m_writing; // writeCurrent()'s storage
};

// DataSet::updateCurrent() of the typed values: through Table::writeCurrent() when `d` is a table that takes
// them so, else as the QVariants they stand for (a double, a QString, a null), with the same result.
void updateCurrentTyped(DataSet &d, const std::vector<TypedValue> &values);
// updateCurrentTyped() of `first` followed by `values`, leaving out the values of `first` whose field
// `values` also writes.
void updateCurrentTyped(DataSet &d, const std::vector<TypedValue> &first,
                        const std::vector<TypedValue> &values);
void updateCurrentTyped(DataSet &d, const FixedValues &first, const std::vector<TypedValue> &values);

} // namespace ds
