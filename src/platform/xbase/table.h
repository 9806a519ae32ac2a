// xbase: dBase III/IV and FoxPro tables (.DBF and any other extension), their memo files (.DBT/.FPT),
// code pages, case-insensitive names, in-memory key indexes and cross-process locks.
//
// Values travel as QVariant: C and M -> QString (right-trimmed), N/F/B/Y -> double, I -> int, D -> QDate,
// T -> QDateTime, L -> bool. A blank field reads as a null (invalid) QVariant; so do a zero date ("00000000"),
// a logical "?" and a number of overflow stars ("****", written by other programs for a value too wide).
// A number or date field holding anything else that is not a number/date throws xbase::Error naming the
// file, the record and the field: a wrong value is never returned silently. Every failure throws xbase::Error.
//
// Writing is strict: a number that does not fit its field's width and decimals, a text longer than its field or
// with a character the table's code page cannot hold, and a date outside years 1-9999 are refused with
// xbase::Error, before anything is written. Numbers are rounded to the field's decimals half away from zero.
//
// Record count: the header's count, but never more than the complete records the file holds (a file cut short
// shows the records it still has); appending to such a damaged file is refused. Bytes after the last counted
// record (an append that failed half way) are ignored and overwritten by the next append.
//
// Sharing: every open holds an OFD lock on a region beyond the end of the DBF file: shared on shared and read-only
// opens, exclusive (refused at once when anyone else holds the table) on exclusive ones. A record write locks its
// record's region, an append or memo allocation the header's region, so writers of several processes/hosts (the
// file lives on a network share) never interleave. Reads of any record, the one read last included, may come
// from a read-ahead buffer at most kReadAheadMaxAgeMs old; refresh() drops it. On a local disk they come from a
// read-only map of the file instead, which shows every process's writes at once. Readers take no lock: a record is
// written in one write, and an append makes its record visible (header count) only after writing it.
// An edit holds its record with lockRecord() until it is written or abandoned (unlockRecord(), the close of the
// table, or the end of the process): another table object or process cannot lock that record meanwhile, and
// its writes to it wait at most kRecordWaitMs, then fail with RecordInUse. Writes of this object to a record
// it holds keep the hold.
//
// Visual FoxPro's hidden null-flags field is not listed among the fields; a nullable field reads by its bytes.
// A Table object belongs to one thread.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace xbase {

class Error : public std::runtime_error {
public:
    Error(const QString &file, const QString &message);
    const QString &file() const { return m_file; }
    const QString &message() const { return m_message; }

private:
    QString m_file;
    QString m_message;
};

// A record held by an edit of another table object or process.
class RecordInUse : public Error {
public:
    RecordInUse(const QString &file, int record);
    int record() const { return m_record; }

private:
    int m_record;
};

enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Date = 'D',
    Logical = 'L',
    Memo = 'M',
    Integer = 'I',  // read only
    Double = 'B',   // read only
    Currency = 'Y', // read only
    DateTime = 'T', // read only
};

struct FieldDef {
    QString name; // upper case, at most 10 characters
    FieldType type = FieldType::Character;
    int length = 0;
    int decimals = 0;
    bool operator==(const FieldDef &) const = default;
};

// One value for Table::writeFields(). A text is only looked at during the call.
struct FieldValue {
    enum Kind : char { Blank, Number, Text };
    int field = 0;
    Kind kind = Blank;
    double number = 0;
    QStringView text;
};

enum class Format {
    DBase3,  // version 0x03, memo 0x83 with .DBT
    FoxPro,  // version 0x30 (Visual FoxPro), memo in .FPT with binary block numbers
    FoxPro2, // version 0xF5 (FoxPro 2), memo in .FPT
};

// Reads of a shared table may be served from memory for this long (see "Sharing" above).
inline constexpr int kReadAheadMaxAgeMs = 250;
// How long a record write waits for a record another writer holds.
inline constexpr int kRecordWaitMs = 2000;

enum class OpenMode {
    Shared,    // several processes read and write; record writes are locked one by one
    Exclusive, // refused while any other process holds the table open (pack, zap, restructure)
    ReadOnly,
};

// Resolves `name` inside `folder` without regard to letter case; returns the existing file's full path, or
// folder/name as given when no file matches. An exact match wins; among names differing only in case the first
// in name order is taken, with a warning. `name` must be a plain file name (no separators, no ".."): else Error.
QString resolvePath(const QString &folder, const QString &name);

class TableImpl;
class DateReader;

class Table {
public:
    ~Table();
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    // Opens an existing table; `path` may differ in letter case from the stored file name.
    static std::unique_ptr<Table> open(const QString &path, OpenMode mode = OpenMode::Shared);
    // Creates a new empty table (fails when the file exists) and opens it.
    static std::unique_ptr<Table> create(const QString &path, const QList<FieldDef> &fields,
                                         Format format = Format::DBase3,
                                         OpenMode mode = OpenMode::Shared);
    static bool exists(const QString &path);
    // Deletes the table and its memo file. Fails while another process holds it open.
    static void remove(const QString &path);

    QString path() const;
    OpenMode mode() const;
    int codePage() const; // 1252, 850, 437 ...

    const QList<FieldDef> &fields() const;
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Physical records, deleted ones included; numbered from 1. Re-reads the header, so records appended by
    // other processes are seen.
    int recordCount() const;
    bool isDeleted(int recno) const;
    QVariant value(int recno, int field) const;
    QList<QVariant> record(int recno) const;

    // Typed reads, for readers that take many fields of many records (scans, the SQL layer): no QVariant and no
    // allocation per field. recordData() gives the stored bytes of a record (deletion mark first), read through
    // the same buffer as value(); they stay valid until the next read or write through this object.
    // recordBytes() copies them. The readers below decode one field of such bytes (or of a copy) into the
    // caller's storage and give what value() gives for the same bytes: false (Logical::Null) where value() is
    // null, and they throw xbase::Error where value() throws. Each takes only its own field types (else Error).
    //   text()      C: the right-trimmed text, into `out` (its buffer is reused when `out` is not shared)
    //   utf8()      C: the same as UTF-8 bytes
    //   textBytes() C: the right-trimmed stored bytes, in the table's code page: `data` and `length` point into
    //               `record` (length 0 when blank); false when blank
    //   plainText() C: textBytes(), but true only when the bytes are plain ASCII without zero bytes (they are
    //               then the text's UTF-8); a blank field is plain
    //   number()    N, F: the value
    //   date()      D: the date as yyyymmdd (20070131)
    //   isoDate()   D: the date as ISO text "yyyy-mm-dd"
    //   logical()   L: True, False or Null
    // decode() is value() of such bytes, for any field. Loops over many records read through the field readers
    // of readers.h instead, which these go through: made once per field, they decode without a call per field.
    enum class Logical : signed char { Null = -1, False = 0, True = 1 };
    const char *recordData(int recno) const;
    void recordBytes(int recno, std::string &out) const;
    bool text(const char *record, int field, QString &out) const;
    bool utf8(const char *record, int field, std::string &out) const;
    bool textBytes(const char *record, int field, const char *&data, int &length) const;
    bool plainText(const char *record, int field, const char *&data, int &length) const;
    bool number(const char *record, int recno, int field, double &out) const;
    bool date(const char *record, int recno, int field, int &yyyymmdd) const;
    bool isoDate(const char *record, int recno, int field, char (&iso)[10]) const;
    Logical logical(const char *record, int recno, int field) const;
    QVariant decode(const char *record, int recno, int field) const;
    QVariant decode(const std::string &record, int recno, int field) const // a copy made by recordBytes()
    {
        return decode(record.data(), recno, field);
    }

    // What the field readers of readers.h need of a field: where it lies in a record and the code page's
    // characters. Throws Error unless the field is of type `a` or `b`.
    struct FieldPlace {
        int offset = 0;
        int length = 0;
        int decimals = 0;
        const char16_t *unicode = nullptr; // the character of every byte
        quint64 latin1Above9F = 0;         // all ones when bytes 0xA0-0xFF are their own characters
    };
    FieldPlace fieldPlace(int field, FieldType a, FieldType b) const;
    // Throws the Error value() throws for a field whose bytes a reader does not take.
    [[noreturn]] void refuseField(const char *record, int recno, int field) const;

    // Appends a record; missing trailing values are blank. Returns the new record number.
    int append(const QList<QVariant> &values);
    // Appends the rows as append() would, all of them in one write under one hold of the header: either every row
    // is added or, on a failure, none. Returns the record number of the first one.
    int appendRows(const QList<QList<QVariant>> &rows);
    // For writers of many rows of a table without memo fields that lay out the records themselves (no QVariant
    // per field): blankRecord() is a record as append() of no values stores it; putText() stores a text in a
    // character field of such bytes as append() would (right-trimmed, blank-filled; Error for a text the field
    // cannot hold); appendRecords() appends whole records (recordLength bytes each, deletion mark first) as
    // appendRows() does. Returns the record number of the first one.
    std::string blankRecord() const;
    void putText(char *record, int field, QStringView text) const;
    int appendRecords(std::string records);
    // Replaces the values of one record (all fields).
    void update(int recno, const QList<QVariant> &values);
    void setValue(int recno, int field, const QVariant &value);
    // Writes several fields of one record in one write under the record's lock (field index, value); the other
    // fields keep their stored bytes, so another writer's change to them is kept. A value that cannot be
    // stored is refused before anything is written. Nothing is written for an empty list.
    void setValues(int recno, const QList<std::pair<int, QVariant>> &values);
    // setValues() of values already typed, without a QVariant each: a number of an 'N'/'F' field, a text of a
    // 'C' field (stored as setValues() stores a text), or a blank of either. The bytes written are those
    // setValues() writes for the same values; `written`, when given, gets the record as written (its storage
    // used again). On a refusal or a failed write, what `written` holds is of no use.
    void writeFields(int recno, const std::vector<FieldValue> &values, std::string *written = nullptr);
    // Values written alike into many records (what every save of a row starts from): their bytes worked out
    // once by prepareFields(), then copied into each record writeFields() writes with them, under its own
    // values.
    class PreparedFields {
    private:
        friend class Table;
        friend class TableImpl;
        std::string m_bytes;                     // a record with the values' bytes at their places
        std::vector<std::pair<int, int>> m_runs; // (offset, length) of each stretch of bytes they cover
        quint64 m_fields = 0;                    // fieldsId() they were worked out for
    };
    // Changes whenever the places of the fields in the record do (a new open, a field added); never the same
    // for two table objects.
    quint64 fieldsId() const;
    // Works out into `out` the bytes writeFields() writes for `values`; throws Error, leaving `out` of no
    // use, for a value writeFields() refuses.
    void prepareFields(const std::vector<FieldValue> &values, PreparedFields &out) const;
    // writeFields() of the values `first` was prepared from followed by `values`, in one write. `first` must
    // have been prepared for the fields the table has now (fieldsId()).
    void writeFields(int recno, const PreparedFields &first, const std::vector<FieldValue> &values,
                     std::string *written = nullptr);
    void setDeleted(int recno, bool deleted);
    // Writes back the stored bytes of a record as recordBytes() copied them (deletion mark included), to undo a
    // write. Memo blocks are not touched.
    void restoreRecord(int recno, const std::string &bytes);
    // setDeleted() of many records: each run of consecutive numbers under one lock and in one write, which marks
    // the whole run or, on a failure, none of it (runs written before stay marked).
    void setDeletedRows(const QList<int> &recnos, bool deleted);
    // Whether `value` can be stored in `field` as update() would store it: a text whose characters the code
    // page holds and that fits the width, a number that fits, a date... When not, `reason` says why.
    bool canStore(int field, const QVariant &value, QString *reason = nullptr) const;
    // Reads the record from the file under its lock, lets `change` alter the values and writes them back (when
    // something changed), so that no other writer's change made meanwhile is lost.
    void modify(int recno, const std::function<void(QList<QVariant> &values)> &change);

    // Holds a record for an edit (see "Sharing"). Throws RecordInUse at once when another table object or
    // process holds it. Nothing on tables opened exclusively. Holding a held record again is a no-op.
    void lockRecord(int recno);
    void unlockRecord(int recno);
    bool holdsRecord(int recno) const;
    // Holds the records first .. first + count - 1 as lockRecord() holds one, with a single lock (a run that
    // writes many records one after the other). False, nothing held, when another table object or process holds
    // any of them. Runs held at once must not overlap. lockRecord()/unlockRecord() of a record of a held run
    // keep it held; unlockRecords() lets the run go but a record also held by lockRecord() stays held.
    // On a shared table without memo fields, the first run held is read in one read and kept in memory while
    // held: this object's reads of its records come from there and its writes of them (updates, deletion marks)
    // stay there; unlockRecords() writes those back, one write per stretch of consecutive records, before the
    // lock goes. Until then other processes read the records as they were held, and a crash leaves them so.
    // Another table object of this process has them written back before it reads the file. When a write-back
    // fails, every record of the run is put back as it was held and unlockRecords() throws Error (after letting
    // the run go); closing the table writes them back as well, without a word on failure.
    bool lockRecords(int first, int count);
    void unlockRecords(int first);

    // Need OpenMode::Exclusive. Each writes a new file beside the table and renames it over the table, so a
    // failure leaves the table as it was. pack() keeps the memo file as it is (the kept records' blocks stay
    // valid); zap() replaces it by an empty one after the table.
    void pack();
    void zap();
    // Rewrites the table in one step: the records `keep` accepts (deleted ones never reach it) followed by
    // `rows` as append() would store them, in a new file renamed over the table, so that a failure or a crash
    // leaves the table as it was. Needs OpenMode::Exclusive and a table without memo fields.
    void rewrite(const std::function<bool(int recno)> &keep, const QList<QList<QVariant>> &rows);
    // Adds a column keeping the data (writes a new file, then renames it). Needs OpenMode::Exclusive.
    void addField(const FieldDef &field);
    // Adds several columns in one rewrite: the table gets all of them or, on a failure, none.
    void addFields(const QList<FieldDef> &fields);

    // Record numbers (ascending) whose fields equal the given values, from an in-memory index over those fields
    // built on first use and kept up to date by this object's writes; rebuilt when the record count changed
    // (another process appended). Text compares right-trimmed, exactly and case-sensitively; numbers at the
    // field's decimals; a null value finds the blank fields; a value the field cannot hold finds nothing.
    // Deleted records are left out. Edits of existing records by other processes are seen after refresh().
    // An index is read from the file once for every table object of this process: the next object that opens
    // the file takes it as it stands while the file is unchanged (its size, times and record count as they were,
    // no write of this process since, and last changed more than two seconds before the index was read).
    QList<int> find(const QList<int> &fields, const QList<QVariant> &key) const;
    // find() for a reader that has just looked for other processes' changes itself (the SQL layer does, once per
    // statement, and calls refresh() when the file changed): the header's record count is not read again while
    // an index exists.
    QList<int> findCounted(const QList<int> &fields, const QList<QVariant> &key) const;

    // The numbers of the records not deleted, ascending, as the file holds them now; kept for the next table
    // object of the file like the indexes of find().
    QList<int> liveRecords() const;

    // Forgets what was read from the files (read-ahead buffer, indexes), so that the next read sees every
    // change other processes made.
    void refresh();
    // Forgets the buffered records only (cheap): the next read of any record comes from the file. Used before
    // an edit, which must start from what another workstation may have written.
    void forgetBufferedRecords();
    // For a pass over many records in order: while on, records are read as on a network share, in large blocks
    // of one read each (at most kReadAheadMaxAgeMs old), not through the map, whose first pass over a file
    // costs a page fault every few pages.
    void readInBlocks(bool on) const;

private:
    friend class DateReader;
    explicit Table(std::unique_ptr<TableImpl> impl);
    QList<int> find(const QList<int> &fields, const QList<QVariant> &key, bool recount) const;
    std::unique_ptr<TableImpl> d;
};

// Reads, on threads of its own, what the look-ups about to come in some tables will need, so that the first of
// them does not read it: the key index find() builds over each list of fields given, and the list of records not
// deleted (liveRecords()). What is read is kept for the table objects of this process as find() keeps what it
// reads (see find()); one that needs it while it is being read waits for that read rather than reading the file
// again. A table or field that is not there is passed over, and so is any failure: the look-up then does the
// work itself. The destructor waits for the threads.
class IndexPreparation {
public:
    struct Indexes {
        QString path;
        QList<QStringList> fields; // one list of field names per index
        bool liveRecords = false;
    };
    explicit IndexPreparation(const QList<Indexes> &tables);
    ~IndexPreparation();
    IndexPreparation(const IndexPreparation &) = delete;
    IndexPreparation &operator=(const IndexPreparation &) = delete;

private:
    struct Threads;
    std::unique_ptr<Threads> m_threads;
};

// A lock of one table for a read-then-write step that must not interleave with the same step of another
// process or host: taking the next number after the largest one stored, then appending the row that holds it.
// Only other SequenceLocks of the same table wait for it; readers and writers of the table are not held up.
// Released by the destructor (and by the system when the holder dies).
class SequenceLock {
public:
    // Takes the lock of the table at `path` (letter case resolved), waiting up to `timeoutMs`. Throws Error
    // when the file cannot be opened, or "table in use by another process/workstation" when the wait ends.
    explicit SequenceLock(const QString &path, int timeoutMs = 10000);
    ~SequenceLock();
    SequenceLock(const SequenceLock &) = delete;
    SequenceLock &operator=(const SequenceLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace xbase
