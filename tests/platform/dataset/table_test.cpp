// ds::Table over real DBF files: every post and delete is in the file at once (read back by an independent
// reader while the table is still open), names resolve without regard to case, pack/empty need exclusive
// access, index searches, master-detail between tables, and a large table in the grid model.
#include "platform/dataset/columnreader.h"
#include "platform/dataset/datasetmodel.h"
#include "platform/dataset/dstable.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ds;

namespace {

// The file as python3-dbfread sees it: {"records": [[...], ...], "deleted": n}; values as text.
QJsonObject readWithDbfread(const QString &path)
{
    static const char *script = R"PY(
import json, sys
from dbfread import DBF
t = DBF(sys.argv[1], load=True, char_decode_errors='strict', encoding='cp1252')
def text(v):
    return None if v is None else str(v)
print(json.dumps({"records": [[text(v) for v in r.values()] for r in t.records],
                  "deleted": len(t.deleted)}))
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "dbfread failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QList<QStringList> records(const QJsonObject &o)
{
    QList<QStringList> out;
    for (const QJsonValue &r : o.value("records").toArray()) {
        QStringList row;
        for (const QJsonValue &v : r.toArray())
            row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << row;
    }
    return out;
}

class TableTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Banks: NUMBANCO C(3), NOMEBANCO C(20), TAXA N(6,2), DTCAD D; stored as "KRDD9911.DBF".
    QString makeBanks(const QList<QVariantList> &rows)
    {
        using xbase::FieldType;
        const QString path = dir.filePath(QStringLiteral("KRDD9911.DBF"));
        auto t = xbase::Table::create(path, {{"NUMBANCO", FieldType::Character, 3, 0},
                                             {"NOMEBANCO", FieldType::Character, 20, 0},
                                             {"TAXA", FieldType::Numeric, 6, 2},
                                             {"DTCAD", FieldType::Date, 8, 0}});
        for (const QVariantList &r : rows)
            t->append(r);
        return path;
    }

    std::unique_ptr<Table> openBanks(bool exclusive = false)
    {
        auto t = std::make_unique<Table>(QStringLiteral("Qry_Bancos"));
        t->setDatabaseName(dir.path());
        t->setTableName(QStringLiteral("krdd9911")); // other case, no extension
        t->setExclusive(exclusive);
        t->open();
        return t;
    }

    // Whether `t` can edit row `row` now, as another workstation would (the edit cancelled at once).
    static bool editableBy(Table &t, int row)
    {
        t.refresh();
        t.setRecNo(row);
        try {
            t.edit();
        } catch (const xbase::RecordInUse &) {
            return false;
        }
        t.cancel();
        return true;
    }
};

} // namespace

TEST_F(TableTest, EveryPostAndDeleteIsInTheFileAtOnce)
{
    const QString path = makeBanks({{"001", "BANCO DO BRASIL", 1.5, QDate(2020, 1, 2)}});
    auto t = openBanks();
    EXPECT_EQ(QFileInfo(t->path()).fileName(), "KRDD9911.DBF");
    ASSERT_EQ(t->fieldCount(), 4);
    EXPECT_EQ(t->fieldByName("TAXA")->type(), FieldType::Float);
    EXPECT_EQ(t->fieldByName("DTCAD")->type(), FieldType::Date);
    EXPECT_EQ(t->fieldByName("NOMEBANCO")->size(), 20);

    t->appendRecord({"104", "CAIXA ECONÔMICA", 2.25, QDate(2021, 5, 6)});
    EXPECT_EQ(records(readWithDbfread(path)),
              QList<QStringList>({{"001", "BANCO DO BRASIL", "1.5", "2020-01-02"},
                                  {"104", "CAIXA ECONÔMICA", "2.25", "2021-05-06"}}));

    t->first();
    t->edit();
    t->fieldByName("NOMEBANCO")->setValue("BB");
    t->fieldByName("DTCAD")->clear();
    t->post();
    EXPECT_EQ(records(readWithDbfread(path)).first(), QStringList({"001", "BB", "1.5", "<null>"}));

    t->remove();
    const QJsonObject afterDelete = readWithDbfread(path);
    EXPECT_EQ(afterDelete.value("deleted").toInt(), 1) << "a delete marks the record";
    EXPECT_EQ(records(afterDelete).size(), 1);
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->physicalRecNo(), 2);
}

TEST_F(TableTest, EngineRefusalKeepsTheEditAndTheFile)
{
    const QString path = makeBanks({{"001", "A", 1.0, QVariant()}});
    auto t = openBanks();
    t->edit();
    t->fieldByName("TAXA")->setValue(123456.0); // does not fit N(6,2)
    EXPECT_THROW(t->post(), xbase::Error);
    EXPECT_EQ(t->state(), State::Edit);
    t->cancel();
    EXPECT_EQ(records(readWithDbfread(path)).first().at(2), "1.0");
}

TEST_F(TableTest, DeletedRecordsAreHiddenAndOtherWritersAreSeenAfterRefresh)
{
    makeBanks({{"001", "A", 1.0, QVariant()}, {"002", "B", 2.0, QVariant()}, {"003", "C", 3.0, QVariant()}});
    {
        auto raw = xbase::Table::open(dir.filePath("KRDD9911.DBF"));
        raw->setDeleted(2, true);
    }
    auto t = openBanks();
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_FALSE(t->locate("NUMBANCO", "002"));

    auto other = openBanks();
    other->appendRecord({"004", "D", 4.0, QVariant()});
    EXPECT_EQ(t->recordCount(), 2);
    t->refresh();
    EXPECT_EQ(t->recordCount(), 3);
    EXPECT_TRUE(t->locate("NUMBANCO", "004"));
    EXPECT_EQ(t->physicalRecNo(), 4);
}

TEST_F(TableTest, PackAndEmptyNeedExclusiveAccess)
{
    const QString path = makeBanks(
        {{"001", "A", 1.0, QVariant()}, {"002", "B", 2.0, QVariant()}, {"003", "C", 3.0, QVariant()}});
    {
        auto shared = openBanks();
        shared->locate("NUMBANCO", "002");
        shared->remove();
        EXPECT_THROW(shared->pack(), Error);
        EXPECT_THROW(shared->emptyTable(), Error);
        EXPECT_THROW(openBanks(true), xbase::Error) << "another holder refuses the exclusive open";
    }
    Table closed;
    closed.setDatabaseName(dir.path());
    closed.setTableName("krdd9911.dbf");
    EXPECT_THROW(closed.pack(), Error);

    auto t = openBanks(true);
    t->last();
    t->pack();
    EXPECT_EQ(t->recNo(), 1);
    EXPECT_EQ(t->physicalRecNo(), 1);
    EXPECT_EQ(t->recordCount(), 2);
    const QJsonObject packed = readWithDbfread(path);
    EXPECT_EQ(packed.value("deleted").toInt(), 0);
    EXPECT_EQ(records(packed).size(), 2);
    t->close();

    closed.emptyTable();
    EXPECT_EQ(records(readWithDbfread(path)).size(), 0);
    EXPECT_FALSE(closed.active());
}

TEST_F(TableTest, MissingTableAndNamesAreReported)
{
    Table t;
    t.setDatabaseName(dir.path());
    EXPECT_THROW(t.open(), Error) << "no table name";
    t.setTableName("NAOEXISTE");
    EXPECT_FALSE(t.exists());
    EXPECT_THROW(t.open(), xbase::Error);
    EXPECT_FALSE(t.active());
    makeBanks({});
    t.setTableName("KRDD9911");
    t.open();
    EXPECT_THROW(t.setTableName("X"), Error) << "open";
}

TEST_F(TableTest, IndexSearchesAndMasterDetailBetweenTables)
{
    using xbase::FieldType;
    makeBanks({{"104", "CAIXA", 1.0, QVariant()}, {"001", "BB", 2.0, QVariant()}});
    {
        auto c =
            xbase::Table::create(dir.filePath("KRDW9940.DBF"), {{"CODBANCO", FieldType::Character, 3, 0},
                                                                {"NUMCONTA", FieldType::Character, 10, 0}});
        c->append({"001", "111"});
        c->append({"104", "222"});
        c->append({"001", "333"});
        c->setDeleted(3, true);
        c->append({"001", "444"});
    }
    auto bancos = openBanks();
    bancos->setIndexFieldNames("NUMBANCO");
    bancos->first();
    EXPECT_EQ(bancos->fieldByName("NUMBANCO")->asString(), "001");
    EXPECT_TRUE(bancos->findKey({"104"}));
    EXPECT_EQ(bancos->physicalRecNo(), 1);
    EXPECT_FALSE(bancos->locate("NUMBANCO", "0011")) << "a key longer than the field is not cut to fit";
    EXPECT_FALSE(bancos->findKey({"1044"}));
    EXPECT_EQ(bancos->physicalRecNo(), 1);

    Table convenios("Qry_Convenios");
    convenios.setDatabaseName(dir.path());
    convenios.setTableName("krdw9940.DBF");
    convenios.open();
    convenios.setMaster(bancos.get(), "NUMBANCO", "CODBANCO");
    EXPECT_EQ(convenios.recordCount(), 1);
    bancos->first();
    QStringList contas;
    for (convenios.first(); !convenios.eof(); convenios.next())
        contas << convenios["NUMCONTA"]->asString();
    EXPECT_EQ(contas, QStringList({"111", "444"})) << "the deleted agreement stays hidden";
}

TEST_F(TableTest, ARangeShowsTheRowsOfItsKeyWithTheFilterAndTheMaster)
{
    makeBanks({{"001", "BB", 1.0, QVariant()},
               {"104", "CAIXA", 2.0, QVariant()},
               {"001", "BB VAREJO", 3.0, QVariant()},
               {"237", "BRADESCO", 4.0, QVariant()},
               {"001", "BB ATACADO", 5.0, QVariant()}});
    {
        auto t = xbase::Table::open(dir.filePath("KRDD9911.DBF"));
        t->setDeleted(5, true);
    }
    const auto nomes = [](Table &t) {
        QStringList l;
        for (t.first(); !t.eof(); t.next())
            l << t["NOMEBANCO"]->asString();
        return l;
    };
    Table bancos("Qry_Bancos");
    bancos.setDatabaseName(dir.path());
    bancos.setTableName("KRDD9911.DBF");
    bancos.setRange("NUMBANCO", {"001"}); // set while closed, kept by the open
    bancos.open();
    EXPECT_EQ(nomes(bancos), QStringList({"BB", "BB VAREJO"})) << "the deleted row stays hidden";
    bancos.onFilterRecord = [](DataSet &d) { return d["TAXA"]->asFloat() > 2; };
    bancos.setFiltered(true);
    EXPECT_EQ(nomes(bancos), QStringList({"BB VAREJO"}));
    bancos.setFiltered(false);
    bancos.setRange("NUMBANCO;TAXA", {"001", 1.0});
    EXPECT_EQ(nomes(bancos), QStringList({"BB"}));
    bancos.setRange("NUMBANCO", {"999"});
    EXPECT_TRUE(bancos.isEmpty());
    bancos.close();
    bancos.open();
    EXPECT_TRUE(bancos.isEmpty());
    bancos.clearRange();
    EXPECT_EQ(bancos.recordCount(), 4);

    // With a master: the rows both choose.
    Table mestre("Mestre");
    mestre.setDatabaseName(dir.path());
    mestre.setTableName("KRDD9911.DBF");
    mestre.open();
    mestre.locate("NUMBANCO", "001");
    bancos.setMaster(&mestre, "NUMBANCO", "NUMBANCO");
    bancos.setRange("TAXA", {3.0});
    EXPECT_EQ(nomes(bancos), QStringList({"BB VAREJO"}));
    mestre.locate("NUMBANCO", "104");
    EXPECT_TRUE(bancos.isEmpty());
}

TEST_F(TableTest, LargeTableInTheGridIsReadOnDemand)
{
    using xbase::FieldType;
    constexpr int kRows = 50000;
    {
        auto t = xbase::Table::create(dir.filePath("KRDD0101.JAN"),
                                      {{"MATRICULA", FieldType::Character, 6, 0},
                                       {"NOME", FieldType::Character, 40, 0},
                                       {"SALARIO", FieldType::Numeric, 12, 2}},
                                      xbase::Format::DBase3, xbase::OpenMode::Exclusive);
        for (int i = 1; i <= kRows; ++i)
            t->append({QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                       QStringLiteral("SERVIDOR %1").arg(i), i * 1.5});
    }
    Table t;
    t.setDatabaseName(dir.path());
    t.setTableName("krdd0101.jan");
    QElapsedTimer timer;
    timer.start();
    t.open();
    DataSetModel model(&t);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(model.data(model.index(kRows - 1, 1)).toString(), "SERVIDOR 50000");
    EXPECT_TRUE(t.locate("MATRICULA", "049999"));
    EXPECT_EQ(t.recNo(), 49999);
    EXPECT_LT(timer.elapsed(), 10000) << "open, grid and indexed locate of 50,000 rows";

    EXPECT_TRUE(model.setData(model.index(0, 1), "NOVO NOME"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "NOVO NOME");
    auto raw = xbase::Table::open(dir.filePath("KRDD0101.JAN"), xbase::OpenMode::ReadOnly);
    EXPECT_EQ(raw->value(1, 1).toString(), "NOVO NOME");
}

// A post writes the whole row: the dataset then holds what the file holds, another handle's write is seen at
// the next edit, and columns without a field keep their stored values.
TEST(TablePost, PostedRowsAreWhatTheFileHoldsAndOtherWritesAreSeen)
{
    QTemporaryDir dir;
    {
        auto t = xbase::Table::create(dir.filePath("T.DBF"), {{"A", xbase::FieldType::Numeric, 8, 2},
                                                              {"B", xbase::FieldType::Character, 4, 0},
                                                              {"C", xbase::FieldType::Character, 5, 0}});
        t->append({1.0, "ab", "keep"});
        t->append({2.0, "cd", "kept"});
    }
    Table all("all");
    all.setDatabaseName(dir.path());
    all.setTableName("T");
    all.open();
    all.edit();
    all.fieldByName("A")->setValue(3.14159);
    all.fieldByName("B")->setValue("xyzzy ");
    all.post();
    EXPECT_DOUBLE_EQ(all.fieldByName("A")->asFloat(), 3.14);
    EXPECT_EQ(all.fieldByName("B")->asString(), "xyzz");
    EXPECT_EQ(all.fieldByName("C")->asString(), "keep");
    {
        auto t = xbase::Table::open(dir.filePath("T.DBF"), xbase::OpenMode::Shared);
        t->update(1, {9.0, "zz", "new"});
    }
    all.edit();
    EXPECT_DOUBLE_EQ(all.fieldByName("A")->asFloat(), 9.0);
    all.cancel();
    all.close();

    Table some("some");
    some.setDatabaseName(dir.path());
    some.setTableName("T");
    some.addField("A", FieldType::Float);
    some.open();
    some.edit();
    some.fieldByName("A")->setValue(5);
    some.post();
    some.close();
    auto t = xbase::Table::open(dir.filePath("T.DBF"), xbase::OpenMode::Shared);
    const auto r = t->record(1);
    EXPECT_EQ(r.at(0).toDouble(), 5.0);
    EXPECT_EQ(r.at(1).toString(), "zz");
    EXPECT_EQ(r.at(2).toString(), "new");
}

TEST_F(TableTest, ASecondWorkstationEditingTheSameRecordIsRefusedAndNothingIsLost)
{
    const QString path = makeBanks({{"001", "BANCO", 1.0, QVariant()}, {"002", "OUTRO", 2.0, QVariant()}});
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    // Workstation A (this process) starts editing the name of record 1.
    auto a = openBanks();
    a->edit();
    a->fieldByName("NOMEBANCO")->setValue("BANCO A");
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Workstation B: the edit of record 1 is refused and B stays in browse mode; record 2 is free. Once A
        // posted, B's edit of the rate starts from A's name and keeps it.
        int rc = 0;
        char c = 0;
        try {
            auto b = openBanks();
            try {
                b->edit();
                rc |= 1;
            } catch (const xbase::RecordInUse &e) {
                rc |= e.record() == 1 ? 0 : 2;
            }
            rc |= b->state() == State::Browse ? 0 : 4;
            b->next();
            b->edit();
            b->fieldByName("TAXA")->setValue(22.0);
            b->post();
            b->first();
            (void)!::write(toParent[1], &c, 1);
            (void)!::read(toChild[0], &c, 1); // A posted
            b->edit();
            b->fieldByName("TAXA")->setValue(42.0);
            b->post();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "B: %s\n", e.what());
            rc |= 8;
        }
        ::_exit(rc);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    a->post();
    (void)!::write(toChild[1], &c, 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
    EXPECT_EQ(records(readWithDbfread(path)),
              QList<QStringList>({{"001", "BANCO A", "42.0", "<null>"}, {"002", "OUTRO", "22.0", "<null>"}}));
}

TEST_F(TableTest, CancelDeleteAndCloseReleaseTheRecord)
{
    makeBanks({{"001", "A", 1.0, QVariant()}, {"002", "B", 2.0, QVariant()}});
    auto a = openBanks();
    auto b = openBanks();
    const std::vector<std::function<void()>> ends = {[&] { a->cancel(); }, [&] { a->remove(); },
                                                      [&] { a->close(); }};
    for (size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE(i);
        if (!a->active())
            a->open();
        a->first();
        a->edit();
        b->refresh();
        b->first();
        EXPECT_THROW(b->edit(), xbase::RecordInUse);
        EXPECT_EQ(b->state(), State::Browse);
        ends[i]();
        b->refresh();
        b->first();
        EXPECT_NO_THROW(b->edit());
        b->cancel();
    }
}

namespace {

// A table of every stored kind the program writes, with blanks, signs and accents.
QString makeMixed(const QString &path)
{
    using xbase::FieldType;
    auto t = xbase::Table::create(path, {{"NOME", FieldType::Character, 12, 0},
                                         {"VALOR", FieldType::Numeric, 12, 2},
                                         {"QTD", FieldType::Numeric, 5, 0},
                                         {"TAXA", FieldType::Float, 10, 3},
                                         {"DATA", FieldType::Date, 8, 0},
                                         {"ATIVO", FieldType::Logical, 1, 0},
                                         {"OBS", FieldType::Character, 20, 0}});
    t->append({"JOSÉ AÇÃO", 1234.56, 7, 0.125, QDate(2007, 1, 31), true, "S/D R/INSS"});
    t->append({QVariant(), -0.5, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    t->append({"  MEIO ", 0.0, -3, -2.5, QDate(1999, 12, 1), false, "#MAT2#000123"});
    return path;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The row under the cursor is decoded one column at a time, when a column is read: whatever the order of
// the reads and however they come (a field, the grid's valueAt, an edit), each column is what the whole
// record's decoding gives, and it stays what the record held when the cursor came to it.
TEST_F(TableTest, ColumnsReadOneByOneAreWhatTheWholeRecordGives)
{
    const QString path = makeMixed(dir.filePath("MISTO.DBF"));
    auto raw = xbase::Table::open(path, xbase::OpenMode::Shared);
    Table t("misto");
    t.setDatabaseName(dir.path());
    t.setTableName("MISTO");
    t.open();
    ASSERT_EQ(t.fieldCount(), 7);
    for (int r = 1; r <= 3; ++r) {
        t.setRecNo(r);
        const QVariantList whole = raw->record(r);
        for (int i = t.fieldCount() - 1; i >= 0; --i) { // last column first
            const QVariant v = r == 2 && i % 2 ? t.valueAt(r - 1, i) : t.field(i)->value();
            EXPECT_EQ(v.typeId(), whole.at(i).typeId()) << "record " << r << " column " << i;
            EXPECT_EQ(v, whole.at(i)) << "record " << r << " column " << i;
        }
    }

    // Another writer changes the record after the cursor came to it: the cursor's columns are those it read.
    t.setRecNo(1);
    EXPECT_EQ(t.fieldByName("QTD")->asInteger(), 7);
    raw->update(1, {"OUTRO", 1.0, 8, 1.0, QVariant(), false, "MUDOU"});
    EXPECT_EQ(t.fieldByName("NOME")->asString(), "JOSÉ AÇÃO");
    EXPECT_EQ(t.fieldByName("OBS")->asString(), "S/D R/INSS");
    t.edit(); // an edit starts from what the file holds now
    EXPECT_EQ(t.fieldByName("NOME")->asString(), "OUTRO");
    t.cancel();
}

// Rows passed over with only some columns read (the rest still to decode from the record's bytes, which the
// next row's bytes then replace in place): every column read later, by field or from the bytes, is its own
// record's.
TEST_F(TableTest, RowsPassedOverPartlyReadGiveTheirOwnColumns)
{
    const QString path = makeBanks({{"001", "BANCO UM", 1.5, QDate(2007, 1, 2)},
                                    {"002", "BANCO DOIS", 2.25, QDate(2007, 2, 3)},
                                    {"003", "BANCO TRES", QVariant(), QDate(2007, 3, 4)}});
    auto raw = xbase::Table::open(path, xbase::OpenMode::Shared);
    auto t = openBanks();
    const ColumnReader nome(t->fieldByName("NOMEBANCO")), taxa(t->fieldByName("TAXA"));
    auto confere = [&](int r) {
        const QVariantList whole = raw->record(r);
        EXPECT_EQ(nome.asString(), whole.at(1).toString()) << "record " << r;
        EXPECT_EQ(taxa.asFloat(), whole.at(2).toDouble()) << "record " << r;
        for (int i = 0; i < t->fieldCount(); ++i)
            EXPECT_EQ(t->field(i)->value(), whole.at(i)) << "record " << r << " column " << i;
    };
    for (int volta = 0; volta < 2; ++volta)
        for (int r : {1, 2, 3, 2, 1, 3}) {
            t->setRecNo(r);
            // One column by its field (decoded), one from the bytes; the rest left for later.
            EXPECT_EQ(t->field((r + volta) % 4)->value(), raw->record(r).at((r + volta) % 4))
                << "record " << r;
            EXPECT_EQ(nome.asString(), raw->record(r).at(1).toString()) << "record " << r;
        }
    for (int r : {3, 1, 2}) {
        t->setRecNo(r);
        confere(r);
    }
    // A row written and moved off, then read again.
    t->setRecNo(2);
    t->edit();
    t->fieldByName("TAXA")->setValue(9.5);
    t->post();
    t->setRecNo(1);
    t->setRecNo(2);
    confere(2);
    EXPECT_EQ(taxa.asFloat(), 9.5);
}

// A post writes the row whole: the columns nobody read or wrote go back as they were stored, byte for byte,
// and only the written column's bytes change (read back by an independent reader too).
TEST_F(TableTest, APostLeavesTheColumnsNobodyTouchedAsTheyWereStored)
{
    const QString path = makeMixed(dir.filePath("MISTO.DBF"));
    const QByteArray before = fileBytes(path);
    const QList<QStringList> readBefore = records(readWithDbfread(path));
    const int header = uchar(before[8]) | uchar(before[9]) << 8;
    const int length = uchar(before[10]) | uchar(before[11]) << 8;
    const int valorAt = 1 + 12; // the deletion mark, then NOME
    struct Case {
        int record;
        bool readFirst; // some columns read before the write
    };
    for (const Case c : {Case{1, false}, Case{3, true}}) {
        {
            Table t("misto");
            t.setDatabaseName(dir.path());
            t.setTableName("MISTO");
            t.open();
            t.setRecNo(c.record);
            if (c.readFirst) {
                EXPECT_EQ(t.fieldByName("OBS")->asString(), "#MAT2#000123");
            }
            t.edit();
            t.fieldByName("VALOR")->setValue(99.5);
            t.post();
        }
        const QByteArray after = fileBytes(path);
        ASSERT_EQ(after.size(), before.size());
        const int start = header + (c.record - 1) * length;
        for (int i = header; i < before.size(); ++i) {
            const bool inValor = i >= start + valorAt && i < start + valorAt + 12;
            if (!inValor) {
                ASSERT_EQ(after[i], before[i]) << "record " << c.record << ", byte " << i - start;
            }
        }
        QList<QStringList> expected = readBefore;
        expected[c.record - 1][1] = QStringLiteral("99.5");
        EXPECT_EQ(records(readWithDbfread(path)), expected) << "record " << c.record;
        QFile out(path); // the next case starts from the same file
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(before);
    }
}

// A post writes the columns the edit set and no other: a column read (even as a null it could not write back
// the same way, like another program's overflow stars or zero date) keeps its bytes, with every column a field
// or only some of them.
TEST_F(TableTest, APostWritesOnlyTheColumnsTheEditSet)
{
    const QString path = makeMixed(dir.filePath("MISTO.DBF"));
    QByteArray before = fileBytes(path);
    const int header = uchar(before[8]) | uchar(before[9]) << 8;
    const int qtdAt = header + 1 + 12 + 12, dataAt = qtdAt + 5 + 10;
    before.replace(qtdAt, 5, "*****");
    before.replace(dataAt, 8, "00000000");
    for (const bool someFields : {false, true}) {
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(before);
        }
        {
            Table t("misto");
            t.setDatabaseName(dir.path());
            t.setTableName("MISTO");
            if (someFields) {
                t.addField("QTD", FieldType::Float);
                t.addField("VALOR", FieldType::Float);
                t.addField("DATA", FieldType::Date);
            }
            t.open();
            t.first();
            t.edit();
            for (int i = 0; i < t.fieldCount(); ++i)
                t.field(i)->value();
            EXPECT_TRUE(t.fieldByName("QTD")->isNull());
            EXPECT_TRUE(t.fieldByName("DATA")->isNull());
            t.fieldByName("VALOR")->setValue(7.25);
            t.post();
        }
        QByteArray expected = before;
        expected.replace(header + 1 + 12, 12, "        7.25");
        EXPECT_EQ(fileBytes(path), expected) << (someFields ? "some fields" : "every column a field");
    }
}

// updateCurrent writes what edit(), setValue() of each and post() write, whether it writes the columns at once
// (nothing hears the edit) or goes through the edit (a field handler, a post event): the same file, the row
// read back, the record released; a value that does not convert refuses the whole write.
TEST_F(TableTest, UpdateCurrentWritesWhatAnEditAndPostWrite)
{
    const QString path = makeMixed(dir.filePath("MISTO.DBF"));
    QByteArray before = fileBytes(path);
    const int header = uchar(before[8]) | uchar(before[9]) << 8;
    before.replace(header + 1 + 12 + 12, 5, "*****"); // QTD of record 1: overflow stars, kept
    const auto escreve = [&](const std::function<void(Table &)> &prepara,
                             const std::function<void(Table &, const QList<std::pair<Field *, QVariant>> &)> &grava,
                             const QVariant &valor) {
        {
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(before);
        }
        Table t("misto");
        t.setDatabaseName(dir.path());
        t.setTableName("MISTO");
        t.open();
        prepara(t);
        t.first();
        grava(t, {{t.fieldByName("VALOR"), valor}, {t.fieldByName("OBS"), "NOVO"}, {t.fieldByName("NOME"), {}}});
        EXPECT_EQ(t.state(), State::Browse);
        EXPECT_FALSE(t.engine()->holdsRecord(1));
        EXPECT_EQ(t.fieldByName("OBS")->asString(), t.engine()->value(1, 6).toString());
        return fileBytes(path);
    };
    const auto editEPost = [](Table &t, const QList<std::pair<Field *, QVariant>> &valores) {
        t.edit();
        for (const auto &[f, v] : valores)
            f->setValue(v);
        t.post();
    };
    const auto nada = [](Table &) {};
    const QByteArray esperado = escreve(nada, editEPost, 7.25);
    ASSERT_NE(esperado, before);
    EXPECT_EQ(esperado.mid(header + 1 + 12 + 12, 5), "*****");

    int ouvidos = 0;
    const struct {
        const char *nome;
        std::function<void(Table &)> prepara;
    } casos[] = {
        {"direct", nada},
        {"field handler", [&](Table &t) { t.fieldByName("OBS")->onChange = [&](Field &) { ++ouvidos; }; }},
        {"post event", [&](Table &t) { t.afterPost = [&](DataSet &) { ++ouvidos; }; }},
    };
    const auto atualiza = [](Table &t, const QList<std::pair<Field *, QVariant>> &v) { t.updateCurrent(v); };
    for (const auto &c : casos)
        EXPECT_EQ(escreve(c.prepara, atualiza, 7.25), esperado) << c.nome;
    EXPECT_EQ(ouvidos, 2);

    for (const auto &c : casos) {
        EXPECT_THROW(escreve(c.prepara, atualiza, QStringLiteral("sete")), ds::Error) << c.nome;
        EXPECT_EQ(fileBytes(path), before) << c.nome;
    }
}

// A required field is checked by every write of its row, the direct ones included: while one is required,
// updateCurrent() and the typed write go through the edit, whose post refuses a row without it and writes
// nothing; once none is (set back, or the fields made again by a new open) they write straight again.
TEST_F(TableTest, ARequiredFieldIsCheckedByEveryWriteOfItsRow)
{
    using K = TypedValue::Kind;
    const QString path = makeMixed(dir.filePath("MISTO.DBF"));
    Table t("misto");
    t.setDatabaseName(dir.path());
    t.setTableName("MISTO");
    t.open();
    const auto esvaziaNome = [&](const char *como) {
        t.first();
        const std::string c = como;
        if (c == "updateCurrent")
            t.updateCurrent({{t.fieldByName("NOME"), {}}});
        else if (c == "typed")
            updateCurrentTyped(t, {{t.fieldByName("NOME"), K::Blank, 0, {}}});
        else
            return t.writeCurrent({{t.fieldByName("NOME"), K::Blank, 0, {}}});
        return true;
    };
    for (const char *como : {"updateCurrent", "typed", "writeCurrent"}) {
        SCOPED_TRACE(como);
        const QByteArray before = fileBytes(path);
        t.fieldByName("NOME")->setRequired(true);
        t.fieldByName("NOME")->setRequired(true); // set twice, counted once
        t.fieldByName("QTD")->setRequired(true);
        if (std::string(como) == "writeCurrent")
            EXPECT_FALSE(esvaziaNome(como));
        else
            EXPECT_THROW(esvaziaNome(como), ds::Error);
        EXPECT_EQ(t.state(), State::Browse);
        EXPECT_FALSE(t.engine()->holdsRecord(1));
        EXPECT_EQ(fileBytes(path), before);
        t.fieldByName("NOME")->setRequired(false);
        EXPECT_FALSE(t.writeCurrent({{t.fieldByName("NOME"), K::Blank, 0, {}}})) << "QTD is still required";
        t.fieldByName("QTD")->setRequired(false);
        EXPECT_TRUE(t.writeCurrent({{t.fieldByName("NOME"), K::Text, 0, QStringLiteral("NOVO")}}));
        EXPECT_EQ(t.fieldByName("NOME")->asString(), QStringLiteral("NOVO"));
        EXPECT_FALSE(t.fieldByName("NOME")->required());
    }

    // Fields made by the open are dropped by the close with what they required.
    t.fieldByName("NOME")->setRequired(true);
    t.close();
    t.open();
    EXPECT_FALSE(t.fieldByName("NOME")->required());
    t.first();
    EXPECT_TRUE(t.writeCurrent({{t.fieldByName("NOME"), K::Blank, 0, {}}}));
    EXPECT_TRUE(t.fieldByName("NOME")->isNull());
}

namespace {

// One value of a row's write, for the tests that write the same row by QVariants and typed.
struct Escrita {
    const char *campo;
    TypedValue::Kind kind;
    double number;
    QString text;
};

QVariant variante(const Escrita &e)
{
    return e.kind == TypedValue::Kind::Number ? QVariant(e.number)
           : e.kind == TypedValue::Kind::Text ? QVariant(e.text)
                                              : QVariant();
}

// Writes one table's current row by updateCurrent() and another's by `escritaTipada`, and gives the message
// each write was refused with (empty where it wrote).
std::pair<QString, QString> escreveDosDoisModos(Table &porVariantes,
                                                const QList<std::pair<Field *, QVariant>> &variantes,
                                                const std::function<void()> &escritaTipada)
{
    std::pair<QString, QString> erros;
    try {
        porVariantes.updateCurrent(variantes);
    } catch (const xbase::Error &e) {
        erros.first = e.message();
    } catch (const ds::Error &e) {
        erros.first = e.message();
    }
    try {
        escritaTipada();
    } catch (const xbase::Error &e) {
        erros.second = e.message();
    } catch (const ds::Error &e) {
        erros.second = e.message();
    }
    return erros;
}

} // namespace

// A row written with common values first and its own after (updateCurrentTyped of two lists) is the row
// updateCurrent() writes from the common values its own list leaves alone followed by its own, whether
// written straight or through the edit (a field handler): the same file, each field heard once, and a value
// of either list the row cannot take refuses the whole write.
TEST_F(TableTest, CommonValuesWrittenFirstGiveWayToTheRowsOwn)
{
    using K = TypedValue::Kind;
    const QString path = makeMixed(dir.filePath("MISTO.DBF"));
    const QByteArray before = fileBytes(path);
    const QList<Escrita> comuns = {{"NOME", K::Text, 0, QStringLiteral("COMUM")},
                                   {"VALOR", K::Number, 0, {}},
                                   {"QTD", K::Blank, 0, {}},
                                   {"TAXA", K::Number, 1.5, {}},
                                   {"OBS", K::Text, 0, QStringLiteral("0")}};
    const struct {
        const char *nome;
        QList<Escrita> proprias;
        bool recusa;
    } casos[] = {
        {"own values over common ones", {{"VALOR", K::Number, 5.25, {}}, {"NOME", K::Blank, 0, {}}}, false},
        {"own values elsewhere", {{"QTD", K::Number, 7, {}}}, false},
        {"no own values", {}, false},
        {"common value left alone would not fit", {{"TAXA", K::Number, 2, {}}}, false},
        {"own value does not fit", {{"VALOR", K::Number, 1e12, {}}}, true},
    };
    for (const auto &caso : casos) {
        for (const bool ouvindo : {false, true}) {
            SCOPED_TRACE(std::string(caso.nome) + (ouvindo ? ", heard" : ", straight"));
            auto abre = [&](const char *nome) {
                QFile::remove(dir.filePath(QLatin1String(nome)));
                QFile::copy(path, dir.filePath(QLatin1String(nome)));
                auto t = std::make_unique<Table>(QLatin1String(nome));
                t->setDatabaseName(dir.path());
                t->setTableName(QLatin1String(nome));
                t->open();
                t->first();
                return t;
            };
            auto porVariantes = abre("A.DBF");
            auto tipados = abre("B.DBF");
            QList<std::pair<Field *, QVariant>> variantes;
            std::vector<TypedValue> primeiros, proprios;
            for (const Escrita &e : comuns) {
                const bool dePropria =
                    std::any_of(caso.proprias.begin(), caso.proprias.end(),
                                [&](const Escrita &p) { return std::string(p.campo) == e.campo; });
                // What a common value no own value covers would do: TAXA 12345678.9 does not fit.
                const double numero = std::string(caso.nome) == "common value left alone would not fit" &&
                                              std::string(e.campo) == "TAXA"
                                          ? 12345678.9
                                          : e.number;
                if (!dePropria)
                    variantes.append({porVariantes->fieldByName(QLatin1String(e.campo)),
                                      e.kind == K::Number ? QVariant(numero) : variante(e)});
                primeiros.push_back({tipados->fieldByName(QLatin1String(e.campo)), e.kind, numero, e.text});
            }
            for (const Escrita &e : caso.proprias) {
                variantes.append({porVariantes->fieldByName(QLatin1String(e.campo)), variante(e)});
                proprios.push_back({tipados->fieldByName(QLatin1String(e.campo)), e.kind, e.number, e.text});
            }
            QMap<QString, int> ouvidos;
            if (ouvindo)
                for (const auto &f : tipados->fields())
                    f->onChange = [&](Field &campo) { ++ouvidos[campo.name()]; };
            const auto [erroA, erroB] = escreveDosDoisModos(
                *porVariantes, variantes, [&] { updateCurrentTyped(*tipados, primeiros, proprios); });
            EXPECT_EQ(erroA, erroB);
            EXPECT_EQ(caso.recusa, !erroB.isEmpty());
            EXPECT_EQ(fileBytes(dir.filePath("A.DBF")), fileBytes(dir.filePath("B.DBF")));
            if (caso.recusa) {
                EXPECT_EQ(fileBytes(dir.filePath("B.DBF")), before);
            }
            EXPECT_EQ(tipados->state(), State::Browse);
            EXPECT_FALSE(tipados->engine()->holdsRecord(1));
            for (const auto &f : tipados->fields())
                EXPECT_EQ(f->asString(), porVariantes->fieldByName(f->name())->asString())
                    << f->name().toStdString();
            for (auto o = ouvidos.cbegin(); o != ouvidos.cend(); ++o)
                EXPECT_EQ(o.value(), 1) << o.key().toStdString();
            if (ouvindo && !caso.recusa) {
                EXPECT_EQ(ouvidos.size(), qsizetype(variantes.size()));
            }
        }
    }
}

// The common values of a row's write are taken as they stand at each write, though the same list comes back
// write after write: changed in place, longer or shorter, with a value the row cannot take, with a handler
// set on one of their fields meanwhile or one of them made read-only, or made again for the fields of a new
// open. Each write gives the file and the row updateCurrent() gives, or its refusal. The same goes for fixed
// sets of common values (a new set for each change of the values): the same set again, a copy of it, another
// set between two writes of the same one, and a set moved from, which writes no common values.
TEST_F(TableTest, CommonValuesAreTakenAsTheyStandAtEachWrite)
{
    using K = TypedValue::Kind;
    const QString path = makeMixed(dir.filePath("MISTO.DBF"));
    for (const bool fixos : {false, true}) {
        SCOPED_TRACE(fixos ? "fixed sets" : "one list changed in place");
        QFile::remove(dir.filePath("A.DBF"));
        QFile::remove(dir.filePath("B.DBF"));
        ASSERT_TRUE(QFile::copy(path, dir.filePath("A.DBF")));
        ASSERT_TRUE(QFile::copy(path, dir.filePath("B.DBF")));
        auto abre = [&](const char *nome) {
            auto t = std::make_unique<Table>(QLatin1String(nome));
            t->setDatabaseName(dir.path());
            t->setTableName(QLatin1String(nome));
            t->open();
            return t;
        };
        std::unique_ptr<Table> porVariantes = abre("A"), tipados = abre("B");
        QList<Escrita> comuns = {{"NOME", K::Text, 0, QStringLiteral("COMUM")},
                                 {"VALOR", K::Number, 0, {}},
                                 {"QTD", K::Blank, 0, {}},
                                 {"TAXA", K::Number, 1.5, {}}};
        int ouvidos = 0;
        // How a fixed set is taken for the write: the one kept while the values stay the same (a new one when
        // they change), a copy of it, a set of its own kept aside, or a set moved from.
        enum Conjunto { Mantido, Copia, Aparte, Movido };
        Conjunto conjunto = Mantido;
        const struct {
            const char *nome;
            std::function<void()> muda;
            QList<Escrita> proprias;
            bool recusa;
        } passos[] = {
            {"first write", [] {}, {{"VALOR", K::Number, 5.25, {}}}, false},
            {"the same values again", [] {}, {{"QTD", K::Number, 6, {}}}, false},
            {"a copy of the set", [&] { conjunto = Copia; }, {{"VALOR", K::Number, 6.5, {}}}, false},
            {"another set between",
             [&] {
                 comuns[3].number = 7;
                 conjunto = Aparte;
             },
             {{"QTD", K::Number, 2, {}}},
             false},
            {"the first set again", [&] { comuns[3].number = 1.5; }, {}, false},
            {"a set moved from", [&] { conjunto = Movido; }, {{"VALOR", K::Number, 3, {}}}, false},
            {"a number changed", [&] { comuns[3].number = 2.5; }, {{"QTD", K::Number, 7, {}}}, false},
            {"a text changed", [&] { comuns[0].text = QStringLiteral("OUTRO"); }, {}, false},
            {"a kind changed",
             [&] {
                 comuns[2] = {"QTD", K::Number, 3, {}};
             },
             {{"VALOR", K::Number, 1, {}}},
             false},
            {"a value added",
             [&] {
                 comuns.append({"OBS", K::Text, 0, QStringLiteral("FIM")});
             },
             {{"NOME", K::Blank, 0, {}}},
             false},
            {"a value dropped", [&] { comuns.removeLast(); }, {}, false},
            {"a value that does not fit, covered",
             [&] { comuns[3].number = 12345678.9; },
             {{"TAXA", K::Number, 2, {}}},
             false},
            {"a value that does not fit, left alone", [] {}, {{"QTD", K::Number, 1, {}}}, true},
            {"back to one that fits", [&] { comuns[3].number = 0; }, {}, false},
            {"a handler on a common field",
             [&] { tipados->fieldByName("TAXA")->onChange = [&](Field &) { ++ouvidos; }; },
             {{"VALOR", K::Number, 8, {}}},
             false},
            {"common values changed while it is there", [&] { comuns[3].number = 4; }, {}, false},
            {"the handler gone", [&] { tipados->fieldByName("TAXA")->onChange = nullptr; }, {}, false},
            {"a number changed again", [&] { comuns[3].number = 5; }, {}, false},
            {"a common field made read-only",
             [&] {
                 porVariantes->fieldByName("TAXA")->readOnly = true;
                 tipados->fieldByName("TAXA")->readOnly = true;
             },
             {{"VALOR", K::Number, 4, {}}},
             true},
            {"writable again",
             [&] {
                 porVariantes->fieldByName("TAXA")->readOnly = false;
                 tipados->fieldByName("TAXA")->readOnly = false;
             },
             {},
             false},
            {"fields made again by a new open",
             [&] {
                 porVariantes->close();
                 tipados->close();
                 porVariantes->open();
                 tipados->open();
             },
             {{"QTD", K::Number, 9, {}}},
             false},
        };
        std::vector<TypedValue> primeiros; // one list for every write, changed in place
        FixedValues mantido;               // the set of the writes while the values stay the same
        int linha = 0;
        for (const auto &passo : passos) {
            SCOPED_TRACE(passo.nome);
            conjunto = Mantido;
            passo.muda();
            primeiros.resize(size_t(comuns.size()));
            QList<std::pair<Field *, QVariant>> variantes;
            std::vector<TypedValue> proprios;
            for (qsizetype i = 0; i < comuns.size(); ++i) {
                const Escrita &e = comuns.at(i);
                primeiros[size_t(i)] = {tipados->fieldByName(QLatin1String(e.campo)), e.kind, e.number,
                                        e.text};
                if ((!fixos || conjunto != Movido) &&
                    std::none_of(passo.proprias.begin(), passo.proprias.end(),
                                 [&](const Escrita &p) { return std::string(p.campo) == e.campo; }))
                    variantes.append({porVariantes->fieldByName(QLatin1String(e.campo)), variante(e)});
            }
            FixedValues proprio, movido;
            const FixedValues *daEscrita = &mantido;
            if (fixos && conjunto == Aparte) {
                proprio = FixedValues(primeiros);
                daEscrita = &proprio;
            } else if (fixos) {
                const std::vector<TypedValue> &antes = mantido.values();
                if (!std::equal(antes.begin(), antes.end(), primeiros.begin(), primeiros.end(),
                                [](const TypedValue &x, const TypedValue &y) {
                                    return x.field == y.field && x.kind == y.kind && x.number == y.number &&
                                           x.text == y.text;
                                }))
                    mantido = FixedValues(primeiros);
                if (conjunto == Copia) {
                    proprio = mantido;
                    EXPECT_EQ(proprio.id(), mantido.id());
                    daEscrita = &proprio;
                } else if (conjunto == Movido) {
                    proprio = mantido;
                    movido = std::move(proprio);
                    EXPECT_TRUE(proprio.empty());
                    EXPECT_EQ(proprio.id(), 0u);
                    EXPECT_EQ(movido.id(), mantido.id());
                    daEscrita = &proprio;
                }
            }
            for (const Escrita &e : passo.proprias) {
                variantes.append({porVariantes->fieldByName(QLatin1String(e.campo)), variante(e)});
                proprios.push_back({tipados->fieldByName(QLatin1String(e.campo)), e.kind, e.number, e.text});
            }
            linha = linha % 3 + 1;
            porVariantes->setRecNo(linha);
            tipados->setRecNo(linha);
            const QByteArray antes = fileBytes(dir.filePath("B.DBF"));
            const int ouvidosAntes = ouvidos;
            const auto [erroA, erroB] = escreveDosDoisModos(*porVariantes, variantes, [&] {
                if (fixos)
                    updateCurrentTyped(*tipados, *daEscrita, proprios);
                else
                    updateCurrentTyped(*tipados, primeiros, proprios);
            });
            EXPECT_EQ(erroA, erroB);
            EXPECT_EQ(passo.recusa, !erroB.isEmpty());
            EXPECT_EQ(fileBytes(dir.filePath("A.DBF")).mid(32), fileBytes(dir.filePath("B.DBF")).mid(32));
            if (passo.recusa) {
                EXPECT_EQ(fileBytes(dir.filePath("B.DBF")), antes);
            }
            EXPECT_EQ(tipados->state(), State::Browse);
            EXPECT_FALSE(tipados->engine()->holdsRecord(linha));
            for (const auto &f : tipados->fields())
                EXPECT_EQ(f->asString(), porVariantes->fieldByName(f->name())->asString())
                    << f->name().toStdString();
            EXPECT_EQ(ouvidos, ouvidosAntes + (tipados->fieldByName("TAXA")->onChange ? 1 : 0));
        }
        EXPECT_EQ(ouvidos, 2);
    }
}

// One table edits its records one after another, posting some edits and cancelling others, reading some
// columns before, during or after an edit and none at other times: each edit starts from its own record as
// the file holds it, a cancel leaves the record as it was, and only the posted columns change in the file.
TEST_F(TableTest, EditsOneAfterAnotherStartFromTheirOwnRecord)
{
    const QString path = makeMixed(dir.filePath("MISTO.DBF"));
    const QList<QStringList> readBefore = records(readWithDbfread(path));
    auto raw = xbase::Table::open(path, xbase::OpenMode::Shared);
    Table t("misto");
    t.setDatabaseName(dir.path());
    t.setTableName("MISTO");
    t.open();
    QList<QStringList> expected = readBefore;
    const QList<int> order = {1, 3, 2, 3, 1, 2, 2, 1, 3};
    for (int passo = 0; passo < order.size(); ++passo) {
        const int r = order.at(passo);
        const QVariantList whole = raw->record(r);
        t.setRecNo(r);
        if (passo % 3 == 1) {
            EXPECT_EQ(t.fieldByName("OBS")->value(), whole.at(6)) << "step " << passo;
        }
        t.edit();
        for (int i = passo % 2 ? 0 : 4; i < t.fieldCount(); ++i)
            EXPECT_EQ(t.field(i)->value(), whole.at(i)) << "step " << passo << " column " << i;
        const double valor = 100.0 + passo;
        t.fieldByName("VALOR")->setValue(valor);
        if (passo % 4 == 3) {
            t.cancel();
            for (int i = 0; i < t.fieldCount(); ++i)
                EXPECT_EQ(t.field(i)->value(), whole.at(i)) << "cancelled step " << passo << " column " << i;
        } else {
            t.post();
            expected[r - 1][1] = QString::number(valor, 'f', 1);
            EXPECT_DOUBLE_EQ(t.fieldByName("VALOR")->asFloat(), valor) << "step " << passo;
            EXPECT_EQ(t.fieldByName("NOME")->value(), whole.at(0)) << "step " << passo;
        }
    }
    EXPECT_EQ(records(readWithDbfread(path)), expected);
}

// The posts of rows held together reach the file when they are let go. A release whose write fails leaves every
// held row as the file held it, the row under the cursor included, and says so.
TEST_F(TableTest, AReleaseWhoseWriteFailsLeavesTheHeldRowsAsTheyWere)
{
    makeBanks({{"001", "A", 1.0, QVariant()}, {"002", "B", 2.0, QVariant()}});
    auto run = openBanks();
    run->first();
    ASSERT_TRUE(run->holdRecords(1, 2));
    run->updateCurrent({{run->fieldByName("NOMEBANCO"), "A1"}});
    EXPECT_EQ(run->fieldByName("NOMEBANCO")->asString(), "A1");
    const QList<QStringList> before{{"001", "A", "1.0", "<null>"}, {"002", "B", "2.0", "<null>"}};
    EXPECT_EQ(records(readWithDbfread(run->path())), before);

    xbase::io::setFaultHook([](xbase::io::Op op, const QString &) {
        return op == xbase::io::Op::Write ? xbase::io::Fault::Fail : xbase::io::Fault::None;
    });
    EXPECT_THROW(run->releaseHeldRecords(), xbase::Error);
    xbase::io::setFaultHook({});
    EXPECT_EQ(run->fieldByName("NOMEBANCO")->asString(), "A");
    EXPECT_EQ(records(readWithDbfread(run->path())), before);

    ASSERT_TRUE(run->holdRecords(1, 2));
    run->updateCurrent({{run->fieldByName("NOMEBANCO"), "A1"}});
    run->releaseHeldRecords();
    EXPECT_EQ(records(readWithDbfread(run->path())).at(0).at(1), "A1");
}

// Records held together for a run that writes them one by one: the table's own edits and direct writes of them
// neither take nor drop the hold, another table object is refused until the run lets go, and the row under the
// cursor is read again at the hold, so a change written before it is what the run starts from.
TEST_F(TableTest, RecordsHeldTogetherStayHeldThroughTheEditsOfEachOne)
{
    makeBanks({{"001", "A", 1.0, QVariant()}, {"002", "B", 2.0, QVariant()}, {"003", "C", 3.0, QVariant()}});
    auto run = openBanks();
    auto other = openBanks();
    const auto otherEdits = [&](int row) { return editableBy(*other, row); };

    run->first();
    ASSERT_EQ(run->fieldByName("TAXA")->asFloat(), 1.0);
    xbase::Table::open(run->path())->setValue(1, 2, 11.0); // another workstation, before the hold
    ASSERT_TRUE(run->holdRecords(1, 2));
    EXPECT_EQ(run->fieldByName("TAXA")->asFloat(), 11.0);

    run->edit();
    run->fieldByName("NOMEBANCO")->setValue("A1");
    run->post();
    run->next();
    run->updateCurrent({{run->fieldByName("NOMEBANCO"), "B1"}});
    run->edit();
    run->cancel();
    EXPECT_FALSE(otherEdits(1));
    EXPECT_FALSE(otherEdits(2));
    EXPECT_TRUE(otherEdits(3));

    run->releaseHeldRecords();
    EXPECT_TRUE(otherEdits(1));
    EXPECT_TRUE(otherEdits(2));

    // Taken elsewhere: nothing is held, and each edit holds its own record as before.
    other->setRecNo(2);
    other->edit();
    EXPECT_FALSE(run->holdRecords(1, 3));
    run->first();
    run->updateCurrent({{run->fieldByName("NOMEBANCO"), "A2"}});
    run->setRecNo(2);
    EXPECT_THROW(run->updateCurrent({{run->fieldByName("NOMEBANCO"), "B2"}}), xbase::RecordInUse);
    other->cancel();
    EXPECT_TRUE(otherEdits(1));
    EXPECT_EQ(records(readWithDbfread(run->path())),
              QList<QStringList>({{"001", "A2", "11.0", "<null>"}, {"002", "B1", "2.0", "<null>"},
                                  {"003", "C", "3.0", "<null>"}}));
}

// Rows written straight (writeCurrent) while a run of records is held together: a row of the run stays held
// by the run after its write; a row outside it is taken for its write alone, refused while another table
// object edits it, and let go after it. Every write that was not refused is in the file after the run's
// release.
TEST_F(TableTest, TypedWritesInsideAndOutsideAHeldRun)
{
    makeBanks({{"001", "A", 1.0, QVariant()},
               {"002", "B", 2.0, QVariant()},
               {"003", "C", 3.0, QVariant()},
               {"004", "D", 4.0, QVariant()}});
    auto run = openBanks();
    auto other = openBanks();
    const auto otherEdits = [&](int row) { return editableBy(*other, row); };
    run->first();
    ASSERT_TRUE(run->holdRecords(2, 2));
    const struct {
        int row;
        bool editedElsewhere;
        bool refused;
        bool heldAfter;
    } cases[] = {
        {2, false, false, true}, {3, false, false, true},  {1, false, false, false},
        {4, true, true, false},  {4, false, false, false}, {1, true, true, false},
    };
    QList<QStringList> expected = {{"001", "A", "1.0", "<null>"},
                                   {"002", "B", "2.0", "<null>"},
                                   {"003", "C", "3.0", "<null>"},
                                   {"004", "D", "4.0", "<null>"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        if (c.editedElsewhere) {
            other->refresh();
            other->setRecNo(c.row);
            other->edit();
        }
        run->setRecNo(c.row);
        const double taxa = 10.0 + double(i);
        const std::vector<TypedValue> values = {{run->fieldByName("TAXA"), TypedValue::Number, taxa, {}}};
        if (c.refused) {
            EXPECT_THROW(updateCurrentTyped(*run, values), xbase::RecordInUse);
        } else {
            EXPECT_NO_THROW(updateCurrentTyped(*run, values));
            EXPECT_DOUBLE_EQ(run->fieldByName("TAXA")->asFloat(), taxa);
            expected[c.row - 1][2] = QString::number(taxa, 'f', 1);
        }
        if (c.editedElsewhere)
            other->cancel();
        EXPECT_EQ(run->engine()->holdsRecord(c.row), c.heldAfter);
        EXPECT_EQ(otherEdits(c.row), !c.heldAfter);
    }
    run->releaseHeldRecords();
    EXPECT_TRUE(otherEdits(2));
    EXPECT_EQ(records(readWithDbfread(run->path())), expected);
}

// Typed values written straight into the record (writeCurrent) give the same bytes, the same current row and
// the same refusals as updateCurrent() of the QVariants they stand for; read back by python3-dbfread.
TEST_F(TableTest, TypedValuesAreWrittenAsTheirQVariantsWouldBe)
{
    using xbase::FieldType;
    using K = TypedValue::Kind;
    const QList<QList<Escrita>> cases = {
        {{"VALOR", K::Number, 0.125, {}}, {"QTD", K::Number, 2.5, {}}, {"TAXA", K::Number, -0.0005, {}}},
        {{"VALOR", K::Number, 2.675, {}}, {"QTD", K::Number, -2.5, {}}, {"TAXA", K::Number, 123456.7894, {}}},
        {{"VALOR", K::Number, -0.001, {}}, {"QTD", K::Number, 0, {}}, {"TAXA", K::Blank, 0, {}}},
        {{"NOME", K::Text, 0, QStringLiteral("Ação Ç")}, {"VALOR", K::Blank, 0, {}}},
        {{"NOME", K::Text, 0, QStringLiteral("ABCDEFGHIJKLMN")}},     // cut to the width
        {{"NOME", K::Text, 0, QStringLiteral("  ab  ")}},             // leading blanks kept
        {{"NOME", K::Text, 0, QStringLiteral("   ")}, {"QTD", K::Blank, 0, {}}},
        {{"NOME", K::Text, 0, QString()}, {"VALOR", K::Number, 99999.99, {}}},
        {{"NOME", K::Blank, 0, {}}, {"VALOR", K::Number, 100000, {}}}, // does not fit: nothing written
        {{"VALOR", K::Number, 1, {}}, {"NOME", K::Text, 0, QStringLiteral("日本")}}, // not in Windows-1252
        {},
    };
    auto make = [&](const QString &name) {
        auto t = xbase::Table::create(dir.filePath(name), {{"NOME", FieldType::Character, 10, 0},
                                                          {"VALOR", FieldType::Numeric, 8, 2},
                                                          {"QTD", FieldType::Numeric, 5, 0},
                                                          {"TAXA", FieldType::Float, 10, 3},
                                                          {"DATA", FieldType::Date, 8, 0}});
        for (qsizetype i = 0; i < cases.size(); ++i)
            t->append({QStringLiteral("XXXXXXXXXX"), 99.99, 9, 1.5, QDate(2024, 5, 6)});
        auto d = std::make_unique<Table>(name);
        d->setDatabaseName(dir.path());
        d->setTableName(name);
        d->open();
        return d;
    };
    auto porVariantes = make(QStringLiteral("A.DBF"));
    auto tipados = make(QStringLiteral("B.DBF"));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        QList<std::pair<Field *, QVariant>> variantes;
        std::vector<TypedValue> valores;
        for (const Escrita &e : cases[i]) {
            Field *fa = porVariantes->fieldByName(QLatin1String(e.campo));
            variantes.append({fa, variante(e)});
            valores.push_back({tipados->fieldByName(QLatin1String(e.campo)), e.kind, e.number, e.text});
        }
        porVariantes->setRecNo(int(i) + 1);
        tipados->setRecNo(int(i) + 1);
        const auto [erroA, erroB] = escreveDosDoisModos(*porVariantes, variantes,
                                                        [&] { EXPECT_TRUE(tipados->writeCurrent(valores)); });
        EXPECT_EQ(erroA, erroB);
        EXPECT_EQ(i == 8 || i == 9, !erroB.isEmpty());
        std::string a, b;
        porVariantes->engine()->recordBytes(int(i) + 1, a);
        tipados->engine()->recordBytes(int(i) + 1, b);
        EXPECT_EQ(a, b);
        for (const auto &f : tipados->fields())
            EXPECT_EQ(tipados->fieldByName(f->name())->asString(),
                      porVariantes->fieldByName(f->name())->asString())
                << f->name().toStdString();
    }
    auto bytes = [&](const char *name) {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes("A.DBF"), bytes("B.DBF"));

    // What the row cannot take so is left to updateCurrent(), which gives the same result.
    Field *valor = tipados->fieldByName(QStringLiteral("VALOR")), *nome = tipados->fieldByName(QStringLiteral("NOME"));
    tipados->first();
    EXPECT_FALSE(tipados->writeCurrent({{valor, K::Text, 0, QStringLiteral("1")}}));
    EXPECT_FALSE(tipados->writeCurrent({{nome, K::Number, 1, {}}}));
    EXPECT_FALSE(tipados->writeCurrent({{tipados->fieldByName(QStringLiteral("DATA")), K::Blank, 0, {}}}));
    updateCurrentTyped(*tipados, {{valor, K::Text, 0, QStringLiteral("12,5")}, {nome, K::Number, 7, {}}});
    EXPECT_EQ(valor->asFloat(), 12.5);
    EXPECT_EQ(nome->asString(), QStringLiteral("7"));
    tipados->edit();
    EXPECT_FALSE(tipados->writeCurrent({{valor, K::Number, 3, {}}}));
    tipados->cancel();

    const QList<QStringList> lidos = records(readWithDbfread(dir.filePath(QStringLiteral("B.DBF"))));
    ASSERT_EQ(lidos.size(), cases.size());
    EXPECT_EQ(lidos[0], (QStringList{"7", "12.5", "3", "-0.001", "2024-05-06"})); // the QVariants' write above
    EXPECT_EQ(lidos[1], (QStringList{"XXXXXXXXXX", "2.68", "-3", "123456.789", "2024-05-06"}));
    EXPECT_EQ(lidos[2], (QStringList{"XXXXXXXXXX", "0.0", "0", "<null>", "2024-05-06"}));
    EXPECT_EQ(lidos[3], (QStringList{QStringLiteral("Ação Ç"), "<null>", "9", "1.5", "2024-05-06"}));
    EXPECT_EQ(lidos[4].first(), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(lidos[5].first(), QStringLiteral("  ab"));
    EXPECT_EQ(lidos[6].mid(0, 3), (QStringList{"", "99.99", "<null>"}));
    EXPECT_EQ(lidos[7].mid(0, 2), (QStringList{"", "99999.99"}));
    EXPECT_EQ(lidos[8].mid(0, 2), (QStringList{"XXXXXXXXXX", "99.99"}));
}
