// Sharing between processes: exclusive opens refused while others hold the table, appenders and editors of
// several processes never lose or mix records.
#include "xbase_fixture.h"

#include "platform/xbase/io.h"

#include <QFileInfo>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace xbase;
using namespace xbase_test;

namespace {

class Locks : public TempDir {
protected:
    // Runs `body` in `n` child processes (argument: the child's number); returns how many exited with 0.
    static int inChildren(int n, const std::function<void(int)> &body)
    {
        std::vector<pid_t> pids;
        for (int k = 0; k < n; ++k) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                int rc = 0;
                try {
                    body(k);
                } catch (const std::exception &e) {
                    std::fprintf(stderr, "child %d: %s\n", k, e.what());
                    rc = 1;
                }
                ::_exit(rc);
            }
            pids.push_back(pid);
        }
        int ok = 0;
        for (pid_t pid : pids) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            ok += WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        return ok;
    }
};

TEST_F(Locks, ExclusiveOpenIsRefusedAtOnceWhileAnyoneHoldsTheTable)
{
    const QString path = file(QStringLiteral("L.DBF"));
    Table::create(path, {{QStringLiteral("A"), FieldType::Character, 1, 0}});
    const struct {
        OpenMode holder, second;
        bool allowed;
    } cases[] = {
        {OpenMode::Shared, OpenMode::Shared, true},
        {OpenMode::Shared, OpenMode::ReadOnly, true},
        {OpenMode::ReadOnly, OpenMode::Shared, true},
        {OpenMode::Shared, OpenMode::Exclusive, false},
        {OpenMode::ReadOnly, OpenMode::Exclusive, false},
        {OpenMode::Exclusive, OpenMode::Shared, false},
        {OpenMode::Exclusive, OpenMode::ReadOnly, false},
        {OpenMode::Exclusive, OpenMode::Exclusive, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.holder) * 10 + int(c.second));
        auto holder = Table::open(path, c.holder);
        if (c.allowed) {
            EXPECT_NO_THROW(Table::open(path, c.second));
            continue;
        }
        try {
            Table::open(path, c.second);
            ADD_FAILURE() << "opened";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("table in use by another process/workstation"));
        }
    }
    EXPECT_NO_THROW(Table::open(path, OpenMode::Exclusive)); // every holder is gone
}

TEST_F(Locks, AnotherProcessHoldingTheTableBlocksExclusiveUse)
{
    const QString path = file(QStringLiteral("L.DBF"));
    Table::create(path, {{QStringLiteral("A"), FieldType::Character, 1, 0}});
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto t = Table::open(path, OpenMode::Shared);
        char c = 'o';
        (void)!::write(toParent[1], &c, 1);
        (void)!::read(toChild[0], &c, 1);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    EXPECT_THROW(Table::open(path, OpenMode::Exclusive), Error);
    EXPECT_THROW(Table::remove(path), Error);
    (void)!::write(toChild[1], &c, 1);
    ::waitpid(pid, nullptr, 0);
    EXPECT_NO_THROW(Table::open(path, OpenMode::Exclusive)->pack());
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}

TEST_F(Locks, SequenceLockWaitsForItsHolderOnly)
{
    const QString path = file(QStringLiteral("SEQ.DBF"));
    Table::create(path, {{QStringLiteral("N"), FieldType::Numeric, 5, 0}});
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        char c = 'o';
        try {
            SequenceLock held(file(QStringLiteral("seq.dbf"))); // the name's letter case does not matter
            (void)!::write(toParent[1], &c, 1);
            (void)!::read(toChild[0], &c, 1);
        } catch (...) {
            c = 'x';
            (void)!::write(toParent[1], &c, 1);
        }
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'o') << "the child could not take the lock";
    // Readers and writers of the table go on while another process holds it.
    auto t = Table::open(path);
    EXPECT_NO_THROW(t->append({1}));
    try {
        SequenceLock second(path, 50);
        ADD_FAILURE() << "taken while held";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("table in use by another process/workstation"));
    }
    // Released by its holder while the next one waits.
    (void)!::write(toChild[1], &c, 1);
    EXPECT_NO_THROW(SequenceLock(path, 5000));
    ::waitpid(pid, nullptr, 0);
    {
        SequenceLock first(path);
        EXPECT_THROW(SequenceLock(path, 0), Error) << "two holders in one process exclude each other too";
    }
    EXPECT_NO_THROW(SequenceLock(path, 0));
    EXPECT_THROW(SequenceLock(file(QStringLiteral("NADA.DBF"))), Error);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}

TEST_F(Locks, ConcurrentAppendersNeverShareARecordNumber)
{
    const QString path = file(QStringLiteral("APP.DBF"));
    Table::create(path, {{QStringLiteral("WHO"), FieldType::Numeric, 2, 0},
                         {QStringLiteral("SEQ"), FieldType::Numeric, 5, 0},
                         {QStringLiteral("NOTE"), FieldType::Memo, 10, 0}});
    constexpr int kProcesses = 4, kEach = 150, kBatch = 25;
    EXPECT_EQ(inChildren(kProcesses, [&](int k) {
        auto t = Table::open(path);
        if (k % 2 == 0) {
            for (int i = 0; i < kEach; ++i)
                t->append({k, i, QStringLiteral("memo %1/%2").arg(k).arg(i)});
            return;
        }
        // The other half appends in batches, each one kept together.
        for (int i = 0; i < kEach; i += kBatch) {
            QList<QList<QVariant>> rows;
            for (int j = i; j < i + kBatch; ++j)
                rows.append({k, j, QStringLiteral("memo %1/%2").arg(k).arg(j)});
            const int first = t->appendRows(rows);
            for (int j = 0; j < kBatch; ++j)
                if (t->value(first + j, 0).toInt() != k || t->value(first + j, 1).toInt() != i + j)
                    ::_exit(3);
        }
    }), kProcesses);
    auto t = Table::open(path, OpenMode::ReadOnly);
    ASSERT_EQ(t->recordCount(), kProcesses * kEach);
    std::vector<int> next(kProcesses, 0);
    for (int r = 1; r <= t->recordCount(); ++r) {
        const int k = t->value(r, 0).toInt(), i = t->value(r, 1).toInt();
        ASSERT_TRUE(k >= 0 && k < kProcesses) << r;
        EXPECT_EQ(i, next[size_t(k)]++) << "record " << r; // each process's records in its own order
        EXPECT_EQ(t->value(r, 2).toString(), QStringLiteral("memo %1/%2").arg(k).arg(i));
    }
    EXPECT_EQ(QFileInfo(path).size(), 32 + 3 * 32 + 1 + kProcesses * kEach * (1 + 2 + 5 + 10) + 1);
}

TEST_F(Locks, EditsOfDifferentFieldsOfOneRecordAreNotLost)
{
    const QString path = file(QStringLiteral("ED.DBF"));
    constexpr int kProcesses = 3, kEach = 200;
    QList<FieldDef> defs;
    for (int k = 0; k < kProcesses; ++k)
        defs.append({QStringLiteral("C%1").arg(k), FieldType::Numeric, 6, 0});
    Table::create(path, defs)->append({0, 0, 0});
    EXPECT_EQ(inChildren(kProcesses, [&](int k) {
        auto t = Table::open(path);
        for (int i = 1; i <= kEach; ++i)
            t->setValue(1, k, i);
    }), kProcesses);
    EXPECT_EQ(Table::open(path)->record(1), (QList<QVariant>{double(kEach), double(kEach), double(kEach)}));
}

TEST_F(Locks, SeveralFieldsWrittenTogetherKeepAnotherProcessesChangeToOthers)
{
    const QString path = file(QStringLiteral("SV.DBF"));
    constexpr int kProcesses = 3, kEach = 200;
    QList<FieldDef> defs;
    for (int k = 0; k < 2 * kProcesses; ++k)
        defs.append({QStringLiteral("C%1").arg(k), FieldType::Numeric, 6, 0});
    Table::create(path, defs)->append({0, 0, 0, 0, 0, 0});
    // Each process writes its own two fields together, the table read before the others wrote.
    EXPECT_EQ(inChildren(kProcesses, [&](int k) {
        auto t = Table::open(path);
        t->record(1);
        for (int i = 1; i <= kEach; ++i)
            t->setValues(1, {{2 * k, i}, {2 * k + 1, -i}});
    }), kProcesses);
    EXPECT_EQ(Table::open(path)->record(1),
              (QList<QVariant>{double(kEach), double(-kEach), double(kEach), double(-kEach), double(kEach), double(-kEach)}));
}

TEST_F(Locks, AnEditHoldsItsRecordAgainstOtherWritersUntilReleased)
{
    const QString path = file(QStringLiteral("HOLD.DBF"));
    Table::create(path, {{QStringLiteral("TXT"), FieldType::Character, 10, 0},
                         {QStringLiteral("VAL"), FieldType::Numeric, 6, 0}})->append({QStringLiteral("a"), 1});
    Table::open(path)->append({QStringLiteral("b"), 2});
    auto editor = Table::open(path);
    editor->lockRecord(1);
    EXPECT_TRUE(editor->holdsRecord(1));
    // Another table object of this process and another process are both refused; other records stay free.
    auto other = Table::open(path);
    try {
        other->lockRecord(1);
        ADD_FAILURE() << "second hold taken";
    } catch (const RecordInUse &e) {
        EXPECT_EQ(e.record(), 1);
        EXPECT_EQ(e.file(), path);
    }
    EXPECT_EQ(inChildren(1, [&](int) {
        auto t = Table::open(path);
        bool refused = false;
        try {
            t->lockRecord(1);
        } catch (const RecordInUse &) {
            refused = true;
        }
        if (!refused)
            throw Error(path, QStringLiteral("hold taken"));
        refused = false;
        try {
            t->setValue(1, 1, 42); // waits, then gives up
        } catch (const RecordInUse &) {
            refused = true;
        }
        if (!refused)
            throw Error(path, QStringLiteral("write went through"));
        t->lockRecord(2);
        t->setValue(2, 1, 20);
    }), 1);
    // The holder's own writes keep the hold.
    editor->setValue(1, 0, QStringLiteral("A"));
    EXPECT_TRUE(editor->holdsRecord(1));
    editor->setDeletedRows({1, 2}, true);
    EXPECT_TRUE(editor->holdsRecord(1));
    EXPECT_TRUE(Table::open(path)->isDeleted(2));
    EXPECT_THROW(other->setDeletedRows({1, 2}, false), RecordInUse); // waits, then gives up: nothing written
    EXPECT_TRUE(Table::open(path)->isDeleted(2));
    editor->setDeletedRows({1, 2}, false);
    EXPECT_THROW(other->lockRecord(1), RecordInUse);
    editor->unlockRecord(1);
    EXPECT_NO_THROW(other->lockRecord(1));
    other.reset(); // closing releases
    EXPECT_NO_THROW(editor->lockRecord(1));
    EXPECT_EQ(Table::open(path)->record(1), (QList<QVariant>{QStringLiteral("A"), 1.0}));
    EXPECT_EQ(Table::open(path)->record(2), (QList<QVariant>{QStringLiteral("b"), 20.0}));
}

// A run of records held with one lock: every record of it refused to others, nested correctly with the holds of
// single records (an edit inside the run), let go around the records still held on their own.
TEST_F(Locks, ARunOfRecordsIsHeldWithOneLockAndNestsWithSingleHolds)
{
    const QString path = file(QStringLiteral("RUN.DBF"));
    {
        auto t = Table::create(path, {{QStringLiteral("VAL"), FieldType::Numeric, 6, 0}});
        for (int i = 1; i <= 8; ++i)
            t->append({i});
    }
    auto run = Table::open(path);
    auto other = Table::open(path);
    // Which records another table object can hold now (each let go again at once).
    const auto freeForOthers = [&] {
        QList<int> out;
        for (int r = 1; r <= 8; ++r)
            try {
                other->lockRecord(r);
                other->unlockRecord(r);
                out << r;
            } catch (const RecordInUse &) {
            }
        return out;
    };

    ASSERT_TRUE(run->lockRecords(2, 4));
    EXPECT_EQ(freeForOthers(), (QList<int>{1, 6, 7, 8}));
    EXPECT_TRUE(run->holdsRecord(2) && run->holdsRecord(5) && !run->holdsRecord(6));
    // The holder's own edits, writes and deletion marks inside the run keep it.
    run->lockRecord(3);
    run->setValue(3, 0, 30);
    run->unlockRecord(3);
    run->lockRecord(4);
    run->setDeletedRows({4, 5, 6}, true);
    run->setDeletedRows({4, 5, 6}, false);
    EXPECT_EQ(freeForOthers(), (QList<int>{1, 6, 7, 8}));
    EXPECT_THROW(run->lockRecords(5, 2), Error); // overlaps the run held
    // Letting the run go keeps the record still held on its own.
    run->unlockRecords(2);
    EXPECT_EQ(freeForOthers(), (QList<int>{1, 2, 3, 5, 6, 7, 8}));
    EXPECT_TRUE(run->holdsRecord(4) && !run->holdsRecord(3));
    run->unlockRecord(4);
    EXPECT_EQ(freeForOthers().size(), 8);

    // A run one of whose records someone else holds is not taken at all; another process is refused as well.
    other->lockRecord(7);
    EXPECT_FALSE(run->lockRecords(5, 3));
    EXPECT_FALSE(run->holdsRecord(5));
    other->unlockRecord(7);
    EXPECT_EQ(freeForOthers().size(), 8);
    ASSERT_TRUE(run->lockRecords(1, 8));
    EXPECT_EQ(inChildren(1, [&](int) {
        auto t = Table::open(path);
        for (int r : {1, 8}) {
            bool refused = false;
            try {
                t->lockRecord(r);
            } catch (const RecordInUse &) {
                refused = true;
            }
            if (!refused)
                throw Error(path, QStringLiteral("hold taken"));
        }
    }), 1);
    run.reset(); // closing lets it go
    EXPECT_EQ(freeForOthers().size(), 8);
    EXPECT_EQ(Table::open(path)->value(3, 0), QVariant(30.0));
}

// What the file holds (what other processes read): the deletion mark and the fields of a record of the tables
// below, VAL N(6,0) and TXT C(10), read straight from its bytes.
QList<QVariant> storedRecord(const QString &path, int recno)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(12);
    const auto le16 = [&head](int at) { return uchar(head[at]) | (uchar(head[at + 1]) << 8); };
    f.seek(le16(8) + qint64(recno - 1) * le16(10));
    const QByteArray r = f.read(le16(10));
    return {QString(QLatin1Char(r[0])), r.mid(1, 6).trimmed().toDouble(), QString::fromLatin1(r.mid(7, 10)).trimmed()};
}

class HeldRuns : public Locks {
protected:
    void SetUp() override
    {
        Locks::SetUp();
        path = file(QStringLiteral("HELD.DBF"));
        auto t = Table::create(path, {{QStringLiteral("VAL"), FieldType::Numeric, 6, 0},
                                      {QStringLiteral("TXT"), FieldType::Character, 10, 0}});
        for (int i = 1; i <= 10; ++i)
            t->append({i, QStringLiteral("r%1").arg(i)});
        // Counts the writes to the table; fails the one numbered `failAt` (from 1) with `fault`.
        io::setFaultHook([this](io::Op op, const QString &p) {
            if (op != io::Op::Write || QFileInfo(p).fileName() != QLatin1String("HELD.DBF"))
                return io::Fault::None;
            return ++writes == failAt ? fault : io::Fault::None;
        });
    }
    void TearDown() override { io::setFaultHook({}); }
    QList<QVariant> stored(int recno) const { return storedRecord(path, recno); }
    QList<QVariant> row(const char *mark, int val) const { return {QString::fromLatin1(mark), double(val), QStringLiteral("r%1").arg(val)}; }

    QString path;
    int writes = 0, failAt = 0;
    io::Fault fault = io::Fault::None;
};

// The holder of a run reads what it wrote; the file keeps the records as held until the run is let go, which
// writes each stretch of changed records in one write. Deletion marks inside the run wait with the run, appends
// and records outside it go to the file at once.
TEST_F(HeldRuns, TheRunsRecordsReachTheFileWhenLetGoOneWritePerStretch)
{
    auto run = Table::open(path);
    ASSERT_TRUE(run->lockRecords(3, 6)); // 3 .. 8
    run->setValue(4, 0, 40);
    run->update(5, {50, QStringLiteral("cinco")});
    run->modify(8, [](QList<QVariant> &v) { v[0] = 80; });
    run->setDeleted(7, true);
    run->setDeletedRows({2, 3}, true);
    EXPECT_EQ(run->append({11, QStringLiteral("r11")}), 11);

    EXPECT_EQ(run->record(5), (QList<QVariant>{50.0, QStringLiteral("cinco")}));
    EXPECT_EQ(run->value(4, 0), QVariant(40.0));
    EXPECT_EQ(run->value(8, 0), QVariant(80.0));
    EXPECT_TRUE(run->isDeleted(3) && run->isDeleted(7) && run->isDeleted(2));
    EXPECT_EQ(run->liveRecords(), (QList<int>{1, 4, 5, 6, 8, 9, 10, 11}));
    EXPECT_EQ(run->find({0}, {40}), QList<int>{4});
    EXPECT_EQ(run->find({0}, {4}), QList<int>());

    // The file: the run's records as held, the rest as written.
    for (int r : {3, 4, 5, 6, 7, 8})
        EXPECT_EQ(stored(r), row(" ", r)) << r;
    EXPECT_EQ(stored(2), row("*", 2));
    EXPECT_EQ(stored(11), row(" ", 11));

    writes = 0;
    run->unlockRecords(3);
    EXPECT_EQ(writes, 2); // 3 .. 5 and 7 .. 8
    EXPECT_EQ(stored(3), row("*", 3));
    EXPECT_EQ(stored(4), row(" ", 40).mid(0, 2) + QList<QVariant>{QStringLiteral("r4")});
    EXPECT_EQ(stored(5), (QList<QVariant>{QStringLiteral(" "), 50.0, QStringLiteral("cinco")}));
    EXPECT_EQ(stored(6), row(" ", 6));
    EXPECT_EQ(stored(7), row("*", 7));
    EXPECT_EQ(stored(8), row(" ", 80).mid(0, 2) + QList<QVariant>{QStringLiteral("r8")});
    auto other = Table::open(path);
    EXPECT_EQ(other->liveRecords(), (QList<int>{1, 4, 5, 6, 8, 9, 10, 11}));
    EXPECT_NO_THROW(other->lockRecord(5)); // let go

    // Closing the table writes a run still held.
    other->unlockRecord(5);
    ASSERT_TRUE(run->lockRecords(9, 2));
    run->setValue(10, 0, 100);
    EXPECT_EQ(stored(10), row(" ", 10));
    run.reset();
    EXPECT_EQ(stored(10).at(1), QVariant(100.0));
}

// A process that ends before letting its run go (a crash) leaves the run's records as they were held; the
// records it wrote outside the run stay written.
TEST_F(HeldRuns, ACrashBeforeTheReleaseLeavesTheRunAsHeld)
{
    EXPECT_EQ(inChildren(1, [&](int) {
        auto run = Table::open(path);
        if (!run->lockRecords(2, 3))
            throw Error(path, QStringLiteral("not held"));
        run->setValue(3, 0, 30);
        run->setValue(6, 0, 60);
        if (run->value(3, 0) != QVariant(30.0))
            throw Error(path, QStringLiteral("not read back"));
        ::_exit(0); // no release, no close
    }), 1);
    EXPECT_EQ(stored(3), row(" ", 3));
    EXPECT_EQ(stored(6).at(1), QVariant(60.0));
    auto other = Table::open(path);
    EXPECT_NO_THROW(other->lockRecord(3));
}

// No other table object of the process reads a record older than the holder wrote: the run's changed records go
// to the file before it reads the file. The run stays held.
TEST_F(HeldRuns, AnotherObjectOfTheProcessReadsWhatTheHolderWrote)
{
    auto run = Table::open(path);
    auto other = Table::open(path);
    ASSERT_EQ(other->value(2, 0), QVariant(2.0));
    ASSERT_TRUE(run->lockRecords(1, 4));
    run->setValue(2, 0, 20);
    EXPECT_EQ(stored(2).at(1), QVariant(2.0));
    EXPECT_EQ(other->value(2, 0), QVariant(20.0));
    EXPECT_EQ(stored(2).at(1), QVariant(20.0));
    run->setValue(3, 0, 30);
    EXPECT_EQ(other->find({0}, {30}), QList<int>{3});
    run->setDeleted(4, true);
    EXPECT_EQ(other->liveRecords(), (QList<int>{1, 2, 3, 5, 6, 7, 8, 9, 10}));
    EXPECT_THROW(other->lockRecord(2), RecordInUse);
    run->setValue(1, 0, 10);
    writes = 0;
    run->unlockRecords(1);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(other->value(1, 0), QVariant(10.0));
}

// A write-back that fails puts every record of the run back as it was held, the stretches already written
// included, and is reported by the release, which lets the run go all the same. So is one failed before another
// object's read: that object reads the records as held.
TEST_F(HeldRuns, AFailedWriteBackLeavesTheRunAsHeldAndIsReported)
{
    auto run = Table::open(path);
    auto other = Table::open(path);
    ASSERT_TRUE(run->lockRecords(2, 6)); // 2 .. 7
    run->setValue(2, 0, 20);
    run->setValue(3, 0, 30);
    run->setValue(6, 0, 60);
    writes = 0;
    failAt = 2; // the second stretch, cut short
    fault = io::Fault::Short;
    try {
        run->unlockRecords(2);
        ADD_FAILURE() << "no failure";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("write failed"))) << e.message().toStdString();
    }
    for (int r : {2, 3, 6})
        EXPECT_EQ(stored(r), row(" ", r)) << r;
    EXPECT_FALSE(run->holdsRecord(2));
    EXPECT_NO_THROW(other->lockRecord(2));
    other->unlockRecord(2);
    EXPECT_EQ(run->value(2, 0), QVariant(2.0));
    EXPECT_EQ(run->find({0}, {20}), QList<int>());

    ASSERT_TRUE(run->lockRecords(2, 6));
    run->setValue(2, 0, 20);
    writes = 0;
    failAt = 1;
    fault = io::Fault::Fail;
    EXPECT_EQ(other->value(2, 0), QVariant(2.0));
    EXPECT_EQ(run->value(2, 0), QVariant(2.0));
    run->setValue(3, 0, 30); // the run's records are not written any more
    EXPECT_THROW(run->unlockRecords(2), Error);
    EXPECT_EQ(stored(3), row(" ", 3));
    EXPECT_EQ(other->value(3, 0), QVariant(3.0));
}

TEST_F(Locks, ModifyReadsTheRecordUnderItsLock)
{
    const QString path = file(QStringLiteral("MOD.DBF"));
    Table::create(path, {{QStringLiteral("TXT"), FieldType::Character, 10, 0},
                         {QStringLiteral("VAL"), FieldType::Numeric, 6, 0}})->append({QStringLiteral("a"), 0});
    auto a = Table::open(path);
    ASSERT_EQ(a->value(1, 1), QVariant(0.0)); // buffered
    Table::open(path)->setValue(1, 1, 42);   // another workstation
    a->modify(1, [](QList<QVariant> &v) { v[0] = QStringLiteral("novo"); });
    EXPECT_EQ(Table::open(path)->record(1), (QList<QVariant>{QStringLiteral("novo"), 42.0}));
}

// A pass read in blocks gives the records as they are; once it ends, another object's write is seen at once again.
TEST_F(Locks, RecordsReadInBlocksAreTheFilesAndTheMapServesAgainAfterwards)
{
    const QString path = file(QStringLiteral("BLK.DBF"));
    {
        auto t = Table::create(path, {{QStringLiteral("VAL"), FieldType::Numeric, 6, 0},
                                      {QStringLiteral("TXT"), FieldType::Character, 250, 0}});
        for (int i = 1; i <= 3000; ++i) // several blocks
            t->append({i, QStringLiteral("x%1").arg(i)});
    }
    auto reader = Table::open(path);
    reader->readInBlocks(true);
    for (int r = 1; r <= 3000; r += 7)
        ASSERT_EQ(reader->record(r), (QList<QVariant>{double(r), QStringLiteral("x%1").arg(r)})) << r;
    reader->readInBlocks(false);
    ASSERT_EQ(reader->value(2, 0), QVariant(2.0));
    Table::open(path)->setValue(2, 0, 42);
    EXPECT_EQ(reader->value(2, 0), QVariant(42.0));
}

TEST_F(Locks, TheLastRecordReadIsReadAgainOnceTooOld)
{
    const QString path = file(QStringLiteral("AGE.DBF"));
    Table::create(path, {{QStringLiteral("VAL"), FieldType::Numeric, 6, 0}})->append({1});
    auto reader = Table::open(path);
    ASSERT_EQ(reader->value(1, 0), QVariant(1.0));
    Table::open(path)->setValue(1, 0, 2);
    ::usleep((kReadAheadMaxAgeMs + 50) * 1000);
    EXPECT_EQ(reader->value(1, 0), QVariant(2.0));
}

// A reader keeps seeing what other processes write while it has the table open: an update, appends far beyond
// what the file held when the reader first read it, and a file another program rewrote shorter in place (its
// records beyond the new end are refused, not read).
TEST_F(Locks, AReaderSeesOtherProcessesGrowAndShrinkTheFile)
{
    const QString path = file(QStringLiteral("GROW.DBF"));
    Table::create(path, {{QStringLiteral("TXT"), FieldType::Character, 100, 0},
                         {QStringLiteral("VAL"), FieldType::Numeric, 8, 0}})
        ->append({QStringLiteral("first"), 1});
    auto reader = Table::open(path);
    ASSERT_EQ(reader->value(1, 1), QVariant(1.0));
    constexpr int kAppended = 6000; // about 650 KB: well past the first read's view of the file
    ASSERT_EQ(inChildren(1, [&](int) {
        auto t = Table::open(path);
        t->setValue(1, 1, 2);
        for (int i = 2; i <= kAppended + 1; ++i)
            t->append({QStringLiteral("r%1").arg(i), i});
    }), 1);
    ::usleep((kReadAheadMaxAgeMs + 50) * 1000);
    EXPECT_EQ(reader->value(1, 1), QVariant(2.0));
    ASSERT_EQ(reader->recordCount(), kAppended + 1);
    for (int r : {2, 3000, kAppended + 1}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(reader->record(r), (QList<QVariant>{QStringLiteral("r%1").arg(r), double(r)}));
        EXPECT_EQ(QByteArray(reader->recordData(r) + 1, 5).trimmed(), QStringLiteral("r%1").arg(r).toLatin1());
    }

    // Another program keeps the first 10 records and cuts the file after them.
    const int header = 32 + 2 * 32 + 1, record = 1 + 100 + 8;
    ASSERT_EQ(inChildren(1, [&](int) {
        QByteArray count(4, '\0');
        count[0] = 10;
        patch(path, 4, count);
        if (::truncate(QFile::encodeName(path).constData(), header + 10 * record) != 0)
            throw Error(path, QStringLiteral("truncate failed"));
    }), 1);
    ASSERT_EQ(reader->recordCount(), 10);
    EXPECT_EQ(reader->value(10, 1), QVariant(10.0));
    EXPECT_THROW(reader->value(11, 1), Error);
    EXPECT_THROW(reader->value(3000, 1), Error);
    // And it grows again.
    Table::open(path)->append({QStringLiteral("again"), 11});
    EXPECT_EQ(reader->recordCount(), 11);
    EXPECT_EQ(reader->value(11, 0), QVariant(QStringLiteral("again")));
}

} // namespace
