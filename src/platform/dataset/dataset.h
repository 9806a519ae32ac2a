// DataSet: the record cursor every window, routine and report works through.
//
// The base class carries the behaviour: states (Inactive, Browse, Edit, Insert) and their events, the fields,
// the cursor over the visible rows, locate/lookup/findKey, filters, index order, master-detail links,
// calculated and lookup fields, bookmarks and the notices to bound controls (DataSource).
//
// How a subclass plugs in (Table, MemDataSet, sql::Query): it supplies rows, the base does the rest.
//   openSource()  make the source ready; return its columns. Called by open() after beforeOpen.
//   sourceRows()  the keys of the source's rows in natural order. Called after openSource() and by refresh().
//   readRow(key)  the values of one row, in openSource() column order. Called often (the base keeps a small
//                 cache, cleared by every write and refresh); must not move anything.
//   insertRow(values) / updateRow(key, values) / deleteRow(key)
//                 write one posted row through; insertRow returns the new row's key. Throw to refuse: the
//                 dataset keeps its edit/insert state (a post) or its row (a delete) and the throw
//                 propagates. The defaults throw ds::Error "read-only".
//   updatesColumns() / updateColumns(key, columns)
//                 optional: a post of an edit then writes only the columns the edit set, not the whole row.
//   readStoredRow(key) / readColumn(row, key, column)
//                 optional, for sources whose rows cost more to decode whole than column by column: the row as
//                 stored, and one column decoded from it. The row the cursor stands on is then decoded one
//                 column at a time, when the column is first read; a post decodes the columns still left.
//   closeSource() release the source. Called by close(), and by closeOnDestroy(), which every subclass calls
//                 in its own destructor (the base destructor can no longer reach the subclass).
//   canModify()   false makes edit/insert/delete refuse (a read-only query).
//   findRows(columns, key)  optional fast exact search (an index): the keys, among sourceRows() and in their
//                 order, of the rows whose source columns equal the key; std::nullopt = let the base scan.
//                 Asked only when findsRows() says the source has such a search.
//   rowInMemory(key)  optional: the row as the source keeps it in memory, so that searches and sorts read it
//                 without a copy; nullptr (the default) = read it with readRow().
//   masterChanged()  optional: a detail's reaction to its master moving; the default re-filters the rows on
//                 the master-detail fields. A query linked with empty detailFields is not filtered by the
//                 base: it re-runs with the master's values as parameters and calls resync(false).
// A RowKey is the subclass's own handle of a row (a record number, an index into a result); the base only
// stores and compares it. After changing its rows by other means a subclass calls resync().
//
// Errors: misuse throws ds::Error; a source's failure arrives as the source's own exception (xbase::Error
// ...) and leaves the dataset as it was; a before-event or field handler that refuses throws ds::Abort (or
// any exception), which leaves the dataset in its previous state and reaches the caller.
#pragma once

#include "platform/dataset/abort.h"
#include "platform/dataset/field.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ds {

class DataSource;

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

enum class State { Inactive, Browse, Edit, Insert };

enum LocateOption {
    CaseInsensitive = 0x1, // letters compare without regard to case
    PartialKey = 0x2,      // a text key matches a value that begins with it
};
using LocateOptions = int;

using RowKey = qint64;

struct Bookmark {
    RowKey key = -1;
    bool isValid() const { return key >= 0; }
    bool operator==(const Bookmark &) const = default;
};

// What a DataSource hears; `row` is a 0-based position in the visible rows where it matters.
enum class DataEvent {
    StateChange,          // state() changed
    Scroll,               // the cursor moved to another row
    RecordChange,         // the current record's values changed (field given for one field)
    DataSetChange,        // the rows were rebuilt (open, close, refresh, filter, order, enableControls)
    RowAboutToBeInserted, // a row is about to appear at `row` (grids must see the rows as they were)
    RowInserted,          // a row appeared at `row`
    RowAboutToBeRemoved,  // the row at `row` is about to leave
    RowRemoved,           // the row at `row` left
    RowChanged,           // the row at `row` was written
    UpdateData,           // a post begins: bound editors write their pending texts
    FocusControl,         // the controls of `field` should take the focus (Field::focusControl)
};

class DataSet {
public:
    explicit DataSet(const QString &name = QString());
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    // A row as its source stores it (see readStoredRow), made by the source.
    struct StoredRow {
        virtual ~StoredRow() = default;
    };

    const QString &name() const { return m_name; } // e.g. "Qry_Pessoal"; used in messages
    void setName(const QString &name) { m_name = name; }
    int tag = 0;

    // ---- events (a before-event refuses by throwing) ----
    using Event = std::function<void(DataSet &)>;
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, onNewRecord, afterInsert;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    Event onCalcFields; // sets the calculated fields of the current record
    std::function<bool(DataSet &)>
        onFilterRecord; // used while filtered(); reads the candidate through fields

    // ---- open / close ----
    void open();
    void close();
    void closeIfActive()
    {
        if (active())
            close();
    }
    bool active() const { return m_state != State::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    State state() const { return m_state; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // Whether edit/insert/delete are allowed (not read-only, and the source accepts writes).
    bool modifiable() const { return !m_readOnly && canModify(); }
    // Re-reads the rows from the source and stays on the same row when it still exists. Posts pending edits
    // first.
    void refresh();

    // ---- fields ----
    // Persistent fields are defined before open and kept across close. When a dataset has persistent data
    // fields, only they are bound to source columns of the same name (a missing column fails the open);
    // otherwise a data field is made for every source column at open and dropped at close. Calculated and
    // lookup fields are always persistent. Names compare without regard to case.
    Field *addField(const QString &name, FieldType type, int size = 0, int decimals = 0);
    Field *addCalcField(const QString &name, FieldType type, int size = 0, int decimals = 0);
    Field *addLookupField(const QString &name, FieldType type, int size, DataSet *lookupDataSet,
                          const QString &keyFields, const QString &lookupKeyFields,
                          const QString &lookupResultField);
    const std::vector<std::unique_ptr<Field>> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const { return m_fields.at(size_t(index)).get(); }
    Field *findField(const QString &name) const;   // nullptr when absent
    Field *findField(QLatin1String name) const;    // the same, for names written in the code
    Field *fieldByName(const QString &name) const; // throws ds::Error "<dataset>: Field 'X' not found"
    Field *fieldByName(QLatin1String name) const;
    Field *operator[](const QString &name) const { return fieldByName(name); }
    QList<FieldDef> sourceFieldDefs() const { return m_sourceDefs; } // columns of the open source
    // Changes whenever fields are made, dropped or renumbered (open, close, addField), and is never the same
    // for two datasets: Field pointers a caller keeps for this dataset are valid while it stays the same.
    quint64 fieldsVersion() const { return m_fieldsVersion; }
    // For a caller that keeps values read from the rows: while this compares equal and `kept` is true, the
    // rows are as they were (nothing was posted, deleted, opened, refreshed, ordered or filtered). `kept` is
    // false for a source whose rows may also change by other means.
    struct RowsState {
        bool kept = false;
        quint64 stamp = 0, version = 0;
        bool operator==(const RowsState &) const = default;
    };
    RowsState rowsState() const { return {rowsChangeOnlyThroughDataSet(), m_rowsStamp, rowsVersion()}; }

    // ---- cursor ----
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance); // returns the distance moved
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_view.isEmpty(); }
    int recordCount() const { return int(m_view.size()); }
    int recNo() const { return m_pos + 1; } // 1-based position among the visible rows; 0 when empty
    void setRecNo(int recNo);               // moves (with scroll events) when different
    RowKey rowKey() const                   // source key of the current row; -1 when none
    {
        return m_pos >= 0 && m_pos < m_view.size() ? m_view.at(m_pos) : -1;
    }
    // Source key of the visible row at `recNo` (1-based, as recNo()), without moving; -1 when there is none.
    RowKey rowKeyAt(int recNo) const { return recNo >= 1 && recNo <= m_view.size() ? m_view.at(recNo - 1) : -1; }

    Bookmark bookmark() const { return Bookmark{rowKey()}; }
    bool bookmarkValid(const Bookmark &b) const;
    void gotoBookmark(const Bookmark &b); // throws ds::Error when the row is no longer visible

    // ---- editing ----
    void append(); // new record at the end
    void insert(); // new record at the current position
    void edit();   // on an empty dataset, the same as append()
    void post();
    void cancel();
    void remove(); // deletes the current row
    bool modified() const { return m_modified; }
    // Posts pending edits when something was changed, cancels them otherwise (before a move or a close).
    void checkBrowseMode();
    // append(); set the values of the first fields in order; post().
    void appendRecord(const QVariantList &values);
    // The same as edit(), setValue() of each field in order and post() (cancel() when one throws), written
    // without the edit's copies of the row when the source writes columns (updatesColumns) and nothing hears
    // the edit (browse state, no edit or post events, no handlers or read-only among the fields, no required
    // field): the row is held, only these columns are written and the row is read back.
    void updateCurrent(const QList<std::pair<Field *, QVariant>> &values);

    // ---- searching (a failed search leaves the cursor where it was; on success the scroll events fire) ----
    // `fields` is one name or several separated by ';'; for several, `values` is a QVariantList.
    bool locate(const QString &fields, const QVariant &values, LocateOptions options = 0);
    // The result field(s) of the first matching row, without moving; null when none matches.
    QVariant lookup(const QString &fields, const QVariant &values, const QString &resultFields);
    // Exact search on the index fields (indexFieldNames()); moves to the first match.
    bool findKey(const QVariantList &values);

    // ---- order, filter, master-detail ----
    // Orders the visible rows by these fields (';'-separated; empty = natural order). Texts compare by code.
    void setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const { return m_indexFields; }
    // Named orders (descending: whole key reversed). setIndexName("") returns to natural order.
    void addIndex(const QString &name, const QString &fields, bool descending = false);
    void setIndexName(const QString &name);
    QString indexName() const { return m_indexName; }

    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    // Re-applies onFilterRecord (after the condition it reads changed).
    void refilter();

    // Shows only the rows whose fields (';'-separated) equal the values exactly, compared as a detail's link
    // compares and found through the index when the subclass has one; with a filter or a master, the rows that
    // pass all. Empty fields: every row. Kept across close and open. A new record is not given the values.
    void setRange(const QString &fields, const QVariantList &values);
    void clearRange() { setRange({}, {}); }

    // This dataset shows only the rows whose detailFields equal the master's current masterFields; a new
    // record takes those values. Followed on every move of the master, and when the master closes the detail
    // is empty. With empty detailFields the subclass filters by itself (masterChanged()).
    void setMaster(DataSet *master, const QString &masterFields, const QString &detailFields);
    void clearMaster() { setMaster(nullptr, {}, {}); }
    DataSet *master() const { return m_master; }
    const QString &masterFields() const { return m_masterFields; }
    const QString &detailFields() const { return m_detailFields; }

    // ---- bound controls ----
    void disableControls();
    void enableControls(); // the last one sends DataSetChange when anything happened meanwhile
    bool controlsDisabled() const { return m_disableCount > 0; }

    // ---- reading any visible row without moving (grids, look-ahead cursors) ----
    // Row is 0-based among the visible rows. Calculated fields are computed for that row.
    QVariant valueAt(int row, int field) const;
    QString displayTextAt(int row, int field) const;
    QString textAt(int row, int field) const;

protected:
    virtual QList<FieldDef> openSource() = 0;
    virtual QList<RowKey> sourceRows() = 0;
    virtual QVariantList readRow(RowKey key) const = 0;
    virtual RowKey insertRow(const QVariantList &values);
    virtual void updateRow(RowKey key, const QVariantList &values);
    // Optional, for sources whose updatesColumns() is true: writes only the columns an edit set (source column,
    // value), the others keeping what is stored. Other sources have the row written whole by updateRow().
    virtual void updateColumns(RowKey key, const QList<std::pair<int, QVariant>> &columns);
    virtual bool updatesColumns() const { return false; }
    virtual void deleteRow(RowKey key);
    virtual void closeSource() = 0;
    // The row as the source stores it, for readColumn(). The default (null) has readRow() decode rows whole.
    virtual std::shared_ptr<const StoredRow> readStoredRow(RowKey key) const;
    // readStoredRow(key) into `row`, a row the source made before that no one holds any more; false (nothing
    // done) where the source makes a new one each time (the default).
    virtual bool rereadStoredRow(RowKey key, StoredRow &row) const;
    // Column `column` of `row` (the row of `key`), as readRow() would give it.
    virtual QVariant readColumn(const StoredRow &row, RowKey key, int column) const;
    virtual bool canModify() const { return true; }
    // Whether a row read back right after a post is exactly what was posted (rows kept in memory), so that
    // the post need not read it again. Such a source is given the whole record as the row to keep, the
    // calculated values after the columns included (they are worked out again whenever the row is read), and
    // an edit starts from the row the cursor holds when no row changed since it was read (rowsVersion()).
    virtual bool readsBackAsWritten() const { return false; }
    virtual std::optional<QList<RowKey>> findRows(const QList<int> &columns, const QVariantList &key) const;
    virtual bool findsRows() const { return false; }
    // The row of `key` as kept in memory, valid until the rows change; nullptr when the source keeps none.
    // The row may hold more values after its columns (the source's own); they are not part of the row.
    virtual const QVariantList *rowInMemory(RowKey) const { return nullptr; }
    virtual void masterChanged();
    // Whether the rows change only through this dataset (its posts and deletes, open, refresh, resync()) or,
    // for rows shared with other datasets, also through what rowsVersion() counts: exact searches of one text
    // column may then keep an index of the visible rows between them. False (the default) scans every time.
    virtual bool rowsChangeOnlyThroughDataSet() const { return false; }
    // A number that changes whenever the shared rows change through any dataset.
    virtual quint64 rowsVersion() const { return 0; }
    // Called by edit() before the current row is read again: a source that buffers rows drops what it holds
    // of that row, so the edit starts from what another workstation may have written.
    virtual void forgetRow(RowKey) {}
    // Called by edit() before the row is read: a shared source holds the row for this edit, or throws (the
    // row is being edited elsewhere) and the dataset stays in browse mode. releaseRow() is called when the
    // edit ends (post, cancel, delete, close).
    virtual void holdRow(RowKey) {}
    virtual void releaseRow(RowKey) {}

    // Re-reads sourceRows() and rebuilds the visible rows, staying on the current key when it is still there
    // (keepPosition) or else going to the first row.
    void resync(bool keepPosition = true);
    // Reads the current row again from the source (browse state), for a source that knows its rows may have
    // changed under it.
    void readCurrentAgain();
    // For a source's own typed form of updateCurrent(): whether the current row and a field of it can be written
    // straight to the source (no edit, no handlers), as updateCurrent() writes them; and, after such a write of
    // the row of `key` (held meanwhile by holdRow()), the dataset brought up to date as updateCurrent() does,
    // `written` (the row as written, when given) being taken as the current row instead of reading it again.
    bool updatesCurrentDirectly() const;
    bool updatesFieldDirectly(const Field *f) const
    {
        return f && f->m_dataSet == this && f->kind() == FieldKind::Data && !f->readOnly && !f->onValidate &&
               !f->onChange && f->m_sourceColumn >= 0 && f->m_sourceColumn < m_sourceDefs.size();
    }
    void updatedDirectly(RowKey key, std::shared_ptr<const StoredRow> written = nullptr);
    void clearRowCache() const;
    // The stored row (readStoredRow) the current row's columns are still decoded from: null unless the dataset
    // browses a row read so with columns left to decode.
    const StoredRow *currentStoredRow() const
    {
        return m_state == State::Browse && m_active == &m_current ? m_current.stored.get() : nullptr;
    }
    // Closes without events or notices (their handlers may belong to objects already gone).
    void closeOnDestroy();
    int sourceColumn(const Field *f) const { return f->m_sourceColumn; }

private:
    friend class Field;
    friend class DataSource;
    struct Buffer {
        RowKey key = -1;
        // One per field. Columns of `stored` not decoded yet are null here, marked in `undecoded` (by field
        // index) and counted in `undecodedCount`; they are decoded when read (decodeField).
        mutable QVariantList values;
        mutable std::vector<char> undecoded;
        mutable int undecodedCount = 0;
        std::shared_ptr<const StoredRow> stored;
        // The data fields set since the edit began (by field index; empty: none).
        std::vector<char> changed;
        // A data value changed since the calculated and lookup values were last worked out: they are worked
        // out again when one of them is read.
        bool calculationPending = false;
    };
    struct IndexDef {
        QString name;
        QString fields;
        bool descending = false;
    };

    Field *makeField(const QString &name, FieldKind kind, FieldType type, int size, int decimals);
    void renumberFields();
    void bindFields();
    template <class Name> Field *findFieldNamed(Name name) const;
    template <class Name> Field *findFieldUncached(Name name) const;
    // `calculateNow` false leaves the calculated values to be worked out when one of them is read.
    Buffer loadBuffer(RowKey key, bool calculateNow = true) const;
    bool hasCalculated() const;
    // Loads `buffer` with a row whose columns are decoded when first read (the current row, when the source
    // allows), using the buffer's storage again when it is its own.
    // `stored`: the row as just written, taken instead of reading it.
    void loadLazyBuffer(Buffer &buffer, RowKey key, std::shared_ptr<const StoredRow> stored = nullptr) const;
    // The source row of `key`: the one kept in memory, or else read into `storage`.
    const QVariantList &sourceRow(RowKey key, QVariantList &storage) const
    {
        if (const QVariantList *row = rowInMemory(key))
            return *row;
        storage = readRow(key);
        return storage;
    }
    // Whether the current buffer is the stored row as it stands (rows kept in memory, unchanged since read).
    bool currentIsStored(RowKey key) const;
    void decodeField(const Buffer &buffer, int index) const
    {
        if (buffer.undecodedCount > 0 && buffer.undecoded[size_t(index)])
            decodeOne(buffer, index);
    }
    void decodeOne(const Buffer &buffer, int index) const;
    void decodeAll(const Buffer &buffer) const;
    const Buffer &cachedBuffer(RowKey key) const;
    void calculate(Buffer &buffer) const;
    // Works out the calculated values of the active row when a data value changed since (see Buffer).
    void calculatePending() const;
    void loadCurrent();
    void loadPosted(RowKey key);
    void rebuildView(RowKey stayOn);
    // The source rows whose fields equal the key (a detail's link, a range).
    QList<RowKey> rowsEqualTo(const QList<Field *> &fields, const QVariantList &key) const;
    bool acceptsRow(RowKey key) const;
    void sortView();
    QList<Field *> fieldList(const QString &names) const;
    // The field of a list of one name (blanks around ignored); nullptr for several names or none. Throws
    // ds::Error for an unknown name, as fieldList() does.
    Field *singleField(const QString &names) const;
    int findInView(const QList<Field *> &fields, const QVariantList &values, LocateOptions options) const;
    int findInView(Field *const *fields, const QVariant *values, qsizetype count, LocateOptions options) const;
    // The first visible position whose text in `field` equals `key` (both right-trimmed, case counts), through
    // the search index; -2 when the index does not answer and the rows must be scanned.
    int findIndexed(const Field *field, const QVariant &key) const;
    void moveTo(int pos, bool events);
    void requireActive() const;
    void requireBrowse();
    void requireModifiable() const;
    void beginNew(bool appendAtEnd);
    void notify(DataEvent event, int row = -1, Field *field = nullptr);
    void requestFocus(Field *field);
    void notifyDetails();
    void fieldChanged(Field *field);
    Buffer &activeBuffer() const { return *m_active; }

    QString m_name;
    State m_state = State::Inactive;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_calculating = false;
    std::vector<std::unique_ptr<Field>> m_fields;
    // Field look-up by name, which calculations do for every value they touch: an open-addressed table of
    // field index + 1 (0: free slot) placed by the hash of the ASCII name folded to upper case, each field's
    // hash, and the fields whose names go beyond ASCII, compared one by one. Rebuilt on the first look-up
    // after the fields change (renumberFields).
    mutable std::vector<int> m_nameSlots;
    mutable std::vector<size_t> m_nameHashes;
    mutable std::vector<int> m_otherNames;
    // The last names found, by where the caller's text lies in memory (names written in the code always lie in
    // the same place). A hit still compares the text with a copy of what it said when it was found, so a text
    // changed in place, or another text now at the same place, is looked up afresh.
    static constexpr int kNameHitBytes = 40;
    struct alignas(64) NameHit {
        const void *text = nullptr;
        Field *field = nullptr;
        int bytes = -1; // size of `copy` in use; -1: nothing found here yet
        bool wide = false; // UTF-16 text, else Latin-1
        char copy[kNameHitBytes] = {};
    };
    mutable std::vector<NameHit> m_nameHits;
    mutable bool m_nameIndexValid = false;
    quint64 m_fieldsVersion = 0;
    // The data fields are the source's columns in their order, followed only by calculated and lookup fields:
    // a row read from the source is the record as it stands, and a posted record is the row to write.
    bool m_columnsInOrder = false;
    // Whether any field is calculated or a lookup (-1: not known since the fields last changed); a row of a
    // table without such fields has nothing to calculate on every change of a value.
    mutable signed char m_hasCalculated = -1;
    // How many data fields are required (Field::setRequired()), for the checks of every write.
    int m_requiredCount = 0;
    QList<FieldDef> m_sourceDefs;
    QList<RowKey> m_sourceRows;
    QList<RowKey> m_view;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    Buffer m_current;
    // rowsVersion() when m_current was read or posted (0: not known).
    quint64 m_currentVersion = 0;
    Buffer m_edit;
    // Which fields of a row decoded column by column start undecoded (the data fields bound to a column),
    // worked out once per set of fields.
    mutable std::vector<char> m_lazyFields;
    mutable int m_lazyCount = 0;
    mutable quint64 m_lazyFieldsVersion = 0;
    int m_insertPos = -1;
    mutable Buffer *m_active = &m_current;
    mutable QHash<RowKey, Buffer> m_cache;
    // Counts every change of the visible rows or of their values (each one clears the row cache).
    mutable quint64 m_rowsStamp = 0;
    // Exact searches of one text column: the first visible position of each right-trimmed text. Built when the
    // same column of the same rows is searched a second time, so that rows changed between every search (a
    // short list being filled) are only scanned.
    struct SearchIndex {
        int column = -1;
        quint64 stamp = 0;
        quint64 version = 0;
        bool built = false;
        QHash<QString, int> first;
    };
    mutable SearchIndex m_search;

    QString m_indexFields;
    QString m_indexName;
    QList<IndexDef> m_indexes;
    bool m_filtered = false;

    DataSet *m_master = nullptr;
    QString m_masterFields;
    QString m_detailFields;
    QString m_rangeFields;
    QVariantList m_rangeValues;
    QList<DataSet *> m_details;

    QList<DataSource *> m_sources;
    int m_disableCount = 0;
    bool m_pendingChange = false;
};

// A second cursor over a dataset's visible rows that does not move the dataset (a report reading one row
// ahead). Valid while the dataset stays open and its rows are not rebuilt.
class Cursor {
public:
    explicit Cursor(const DataSet &dataSet) : m_dataSet(&dataSet) {}
    void first() { m_pos = 0; }
    void next()
    {
        if (m_pos < m_dataSet->recordCount())
            ++m_pos;
    }
    void prior()
    {
        if (m_pos > 0)
            --m_pos;
    }
    void setRecNo(int recNo) { m_pos = recNo - 1; }
    int recNo() const { return m_pos + 1; }
    bool eof() const { return m_pos >= m_dataSet->recordCount(); }
    QVariant value(const QString &field) const;
    QString displayText(const QString &field) const;

private:
    const DataSet *m_dataSet;
    int m_pos = 0;
};

} // namespace ds
