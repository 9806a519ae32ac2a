// The engine: the dbf virtual table under SQLite, through sql::Connection.
#include "platform/sql/connection.h"

#include "sql_fixture.h"
#include "sql_printers.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sqltest;

namespace {

class SqlEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        makeTable(
            dir.path(), "KRDD0101.MAR",
            "MATRICULA C 8; NOME C 30; OBS C 20; LOTACAO C 6; DTADMISSAO D; SALARIO N 12 2; MESADIANT N 2",
            {
                {"0000011", "JOSE DA SILVA", QVariant(), "001002", d("2008-03-10"), 1500.5, 3},
                {"0000022", "João Araújo", "DEMISSAO", "001002", d("2001-12-01"), 900.0, 12},
                {"0000033", "MARIA SOUZA", "", "002000", QVariant(), 2500.0, QVariant()},
                {"0000044", "APAGADO", QVariant(), "001002", d("2008-05-05"), 100.0, 3},
            });
        // The payroll file is stored in lower case; statements name it in upper case.
        makeTable(
            dir.path(), "krdd0102.mar", "MATRICULA C 8; OBS C 20; LIQUIDO N 12 2",
            {{"0000011", "FOLHA A", 1200.0}, {"0000022", QVariant(), 700.0}, {"0000033", "FOLHA C", 0.0}});
        auto t = xbase::Table::open(dir.filePath("KRDD0101.MAR"));
        t->setDeleted(4, true);
        db.open(dir.path());
    }

    QStringList rows(const QString &text, const QVariantMap &params = {})
    {
        const sql::Result r = db.select(text, params);
        QStringList out;
        for (const QVariantList &row : r.rows)
            out.append(showRow(row));
        return out;
    }

    QTemporaryDir dir;
    sql::Connection db;
};

struct ReadCase {
    const char *what;
    const char *statement;
    QStringList expected;
};

TEST_F(SqlEngine, ReadsTablesAsTheProgramExpects)
{
    const ReadCase cases[] = {
        {"text right-trimmed, blank text is NULL, deleted records invisible",
         R"(SELECT MATRICULA, OBS FROM "KRDD0101.MAR" P)",
         {"0000011|NULL", "0000022|DEMISSAO", "0000033|NULL"}},
        {"IS NULL finds blank fields",
         R"(SELECT MATRICULA FROM "KRDD0101.MAR" P WHERE OBS IS NULL)",
         {"0000011", "0000033"}},
        {"the rowid is the record number",
         R"(SELECT rowid, MATRICULA FROM "KRDD0101.MAR" P WHERE rowid >= 2)",
         {"2|0000022", "3|0000033"}},
        {"a number compared with quoted text",
         R"(SELECT MATRICULA FROM "KRDD0101.MAR" P WHERE MESADIANT = "3")",
         {"0000011"}},
        {"quoted text with a leading zero",
         R"(SELECT MATRICULA FROM "KRDD0101.MAR" P WHERE MESADIANT = '03')",
         {"0000011"}},
        {"decimals compare as numbers",
         R"(SELECT MATRICULA FROM "KRDD0101.MAR" P WHERE SALARIO > "1000.25")",
         {"0000011", "0000033"}},
        {"dates compare chronologically",
         R"(SELECT MATRICULA FROM "KRDD0101.MAR" P WHERE DTADMISSAO BETWEEN "01/01/2008" AND "12/31/2008")",
         {"0000011"}},
        {"dates sort chronologically, NULL first",
         R"(SELECT MATRICULA, DTADMISSAO FROM "KRDD0101.MAR" P ORDER BY DTADMISSAO)",
         {"0000033|NULL", "0000022|2001-12-01", "0000011|2008-03-10"}},
        {"LIKE tells letter case apart",
         R"(SELECT MATRICULA FROM "KRDD0101.MAR" P WHERE NOME LIKE "%silva%")",
         {}},
        {"LIKE with the right case",
         R"(SELECT MATRICULA FROM "KRDD0101.MAR" P WHERE NOME LIKE "%SILVA")",
         {"0000011"}},
        {"UPPER knows accented letters",
         R"(SELECT UPPER(NOME), LOWER(NOME) FROM "KRDD0101.MAR" P WHERE UPPER(NOME) LIKE "%JOÃO ARAÚJO%")",
         {"JOÃO ARAÚJO|joão araújo"}},
        {"file names found without regard to letter case",
         R"(SELECT COUNT(*) FROM "KRDD0102.MAR" FOLHA)",
         {"3"}},
        {"the same file in another spelling is the same table",
         R"(SELECT COUNT(*) FROM "krdd0101.MAR" A, KRDD0101.mar B WHERE A.MATRICULA = B.MATRICULA)",
         {"3"}},
        {"inner join with an unqualified shared column",
         R"(SELECT FOLHA.MATRICULA, NOME FROM "KRDD0102.MAR" FOLHA INNER JOIN "KRDD0101.MAR" PESSOAL ON (PESSOAL.MATRICULA = FOLHA.MATRICULA) WHERE (OBS IS NULL) ORDER BY MATRICULA)",
         {"0000022|João Araújo"}},
        {"an OR of equalities on one column keeps record order and compares exactly",
         R"(SELECT MATRICULA FROM "KRDD0101.MAR" P WHERE (MATRICULA = '0000033') OR (MATRICULA = '0000011 ') OR (MATRICULA = "0000022"))",
         {"0000022", "0000033"}},
        {"IN list on a number column",
         R"(SELECT MATRICULA FROM "KRDD0101.MAR" P WHERE MESADIANT IN ('12', 3.0, 'x', NULL))",
         {"0000011", "0000022"}},
        {"aggregates",
         R"(SELECT MAX(SALARIO) VRL, SUM(SALARIO), COUNT(*) QTE FROM "KRDD0101.MAR" P)",
         {"2500|4900.5|3"}},
    };
    for (const ReadCase &c : cases)
        EXPECT_EQ(rows(QString::fromUtf8(c.statement)), c.expected) << c.what;
}

TEST_F(SqlEngine, EveryColumnReadsAsTheTableDecodesIt)
{
    // Every field type; texts with two- and three-byte UTF-8 characters, inner and trailing blanks; blank
    // fields; a deleted record. The same file read as Windows-1252 and as code page 850 (its language byte).
    for (const char language : {char(0x03), char(0x02)}) {
        const QString file = QStringLiteral("TIPOS%1.DBF").arg(int(language));
        makeTable(dir.path(), file, "NOME C 14; VALOR N 10 2; QTD N 3; TAXA F 8 3; DATA D; ATIVO L; OBS M",
                  {
                      {"Ação € Œ ü", 1234.5, 7, 0.125, d("2007-01-31"), true, "memória"},
                      {"  A  B ", -0.01, 0, -3.0, QVariant(), false, QVariant()},
                      {QVariant(), QVariant(), QVariant(), QVariant(), d("1999-12-31"), QVariant(), "x"},
                      {"APAGADO", 1.0, 1, 1.0, QVariant(), true, QVariant()},
                  });
        {
            QFile f(QDir(dir.path()).filePath(file));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(29));
            ASSERT_EQ(f.write(&language, 1), 1);
        }
        auto t = xbase::Table::open(QDir(dir.path()).filePath(file));
        t->setDeleted(4, true);
        QStringList expected;
        for (int r = 1; r <= 3; ++r) {
            QVariantList row;
            for (int i = 0; i < t->fields().size(); ++i)
                row.append(t->value(r, i));
            expected.append(showRow(row));
        }
        EXPECT_EQ(rows(QStringLiteral(R"(SELECT * FROM "%1")").arg(file)), expected) << int(language);
        EXPECT_EQ(rows(QStringLiteral(R"(SELECT OBS, NOME FROM "%1" WHERE rowid = 1)").arg(file)),
                  QStringList{show(t->value(1, 6)) + u'|' + show(t->value(1, 0))})
            << int(language);
    }
    EXPECT_EQ(rows(R"(SELECT NOME, LENGTH(NOME), VALOR, QTD, TAXA FROM "TIPOS3.DBF" WHERE rowid < 3)"),
              (QStringList{"Ação € Œ ü|10|1234.5|7|0.125", "  A  B|6|-0.01|0|-3"}));

    // A zero byte inside a text stays in it.
    {
        QFile f(dir.filePath("TIPOS3.DBF"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qsizetype at = f.readAll().indexOf("  A  B ");
        ASSERT_GT(at, 0);
        ASSERT_TRUE(f.seek(at + 2));
        f.write("\0", 1);
    }
    db.releaseTables();
    const QString withZero = xbase::Table::open(dir.filePath("TIPOS3.DBF"))->value(2, 0).toString();
    ASSERT_EQ(withZero, QStringLiteral("  ") + QChar(0) + QStringLiteral("  B"));
    EXPECT_EQ(rows(R"(SELECT NOME FROM "TIPOS3.DBF" WHERE rowid = 2)"), QStringList{withZero});

    // A number field holding no number is an error naming the file, not a zero.
    {
        QFile f(dir.filePath("krdd0102.mar"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        const qsizetype at = bytes.indexOf("1200.00");
        ASSERT_GT(at, 0);
        ASSERT_TRUE(f.seek(at));
        f.write("12x0.00");
    }
    try {
        db.select(R"(SELECT LIQUIDO FROM "KRDD0102.MAR" F)");
        ADD_FAILURE() << "no error";
    } catch (const sql::Error &e) {
        EXPECT_TRUE(e.message().contains("is not a number")) << e.what();
        EXPECT_TRUE(e.message().contains("krdd0102.mar", Qt::CaseInsensitive)) << e.what();
    }
}

TEST_F(SqlEngine, ManyRowsReadAsTheTableDecodesThem)
{
    // Enough rows for every column's repeated texts to be shared: a few codes, texts that never repeat, texts
    // too long to share, accented texts, blanks; dates and numbers alongside. Each row must read as the table
    // decodes it, and a row changed afterwards must leave the others alone.
    QList<QVariantList> data;
    for (int i = 0; i < 9000; ++i) { // rows of more than one block (see Statement::readAll)
        data.append({QStringLiteral("C%1").arg(i % 3), QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')),
                     i % 5 ? QVariant(QStringLiteral("Conceição %1 da Silva Araújo").arg(i % 7)) : QVariant(),
                     i % 2 ? QVariant(QStringLiteral("É")) : QVariant(QStringLiteral("ção")),
                     i % 11 ? QVariant(QDate(1 + i % 9999, 1 + i % 12, 1 + i % 28)) : QVariant(),
                     i % 4 ? QVariant(i / 100.0) : QVariant()});
    }
    makeTable(dir.path(), "MUITOS.DBF", "COD C 2; CHAVE C 7; NOME C 40; CURTO C 3; DATA D; VALOR N 12 2", data);
    const sql::Result r = db.select(R"(SELECT * FROM "MUITOS.DBF")");
    auto t = xbase::Table::open(dir.filePath("MUITOS.DBF"));
    ASSERT_EQ(r.rows.size(), t->recordCount());
    for (int i = 0; i < int(r.rows.size()); ++i) {
        QVariantList expected;
        for (int f = 0; f < t->fields().size(); ++f)
            expected.append(t->value(i + 1, f));
        ASSERT_EQ(showRow(r.rows[i]), showRow(expected)) << i;
        ASSERT_EQ(r.rows[i][0].typeId(), QMetaType::QString);
    }
    sql::Result copy = r;
    copy.rows[0][0] = QVariant(copy.rows[0][0].toString().append(u'X'));
    EXPECT_EQ(r.rows[3][0].toString(), QStringLiteral("C0"));
    EXPECT_EQ(copy.rows[3][0].toString(), QStringLiteral("C0"));
    EXPECT_EQ(copy.rows[0][0].toString(), QStringLiteral("C0X"));

    // A zero byte well inside a long plain text stays in it.
    {
        QFile f(dir.filePath("MUITOS.DBF"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qsizetype at = f.readAll().indexOf("0000006");
        ASSERT_GT(at, 0);
        ASSERT_TRUE(f.seek(at + 7));
        f.write(QByteArray("ABCDEFGHIJ\0KLMNOPQRST", 21).leftJustified(40, ' '));
    }
    db.releaseTables();
    const QString withZero = xbase::Table::open(dir.filePath("MUITOS.DBF"))->value(7, 2).toString();
    ASSERT_TRUE(withZero.contains(QChar(0)));
    EXPECT_EQ(db.select(R"(SELECT NOME FROM "MUITOS.DBF" WHERE rowid = 7)").rows.value(0).value(0).toString(), withZero);

    // A stored date that is no date is an error naming the file, as the table's own read is.
    {
        QFile f(dir.filePath("MUITOS.DBF"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qsizetype at = f.readAll().indexOf("0000001");
        ASSERT_GT(at, 0);
        ASSERT_TRUE(f.seek(at + 7 + 40 + 3));
        f.write("20070231");
    }
    db.releaseTables();
    try {
        db.select(R"(SELECT DATA FROM "MUITOS.DBF")");
        ADD_FAILURE() << "no error";
    } catch (const sql::Error &e) {
        EXPECT_TRUE(e.message().contains("is not a date")) << e.what();
        EXPECT_TRUE(e.message().contains("MUITOS.DBF")) << e.what();
    }
}

TEST_F(SqlEngine, LongOrChainsOfAListRun)
{
    // One term per servant of a selection: thousands of ORs, beyond SQLite's nesting limit when left flat.
    for (const int terms : {3, 1500, 5000}) {
        QStringList chain;
        for (int i = 0; i < terms; ++i)
            chain.append(
                QStringLiteral("(PESSOAL.matricula = \"%1\")").arg((i + 1) * 11, 7, 10, QChar(u'0')));
        const QString text = R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE (LOTACAO <> "") AND ()" +
                             chain.join(QStringLiteral(" or\n")) + ") ORDER BY MATRICULA";
        EXPECT_EQ(rows(text), (QStringList{"0000011", "0000022", "0000033"})) << terms;
        EXPECT_EQ(rows(R"(SELECT COUNT(*) FROM "KRDD0101.MAR" PESSOAL WHERE )" + chain.join(" OR ")),
                  QStringList{"3"})
            << terms;
    }
}

TEST_F(SqlEngine, ResultValuesHaveTheFieldTypes)
{
    const sql::Result r =
        db.select(R"(SELECT NOME, DTADMISSAO, SALARIO, MESADIANT, COUNT(*) N FROM "KRDD0101.MAR" P
                                        WHERE MATRICULA = '0000011')");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].typeId(), QMetaType::QString);
    EXPECT_EQ(r.rows[0][1], QVariant(QDate(2008, 3, 10)));
    EXPECT_EQ(r.rows[0][2].typeId(), QMetaType::Double);
    EXPECT_EQ(r.rows[0][3].typeId(), QMetaType::Double);
    EXPECT_EQ(r.rows[0][4], QVariant(qlonglong(1)));
    EXPECT_EQ(r.columns[1].table, QString("KRDD0101.MAR"));
    EXPECT_EQ(r.columns[1].origin, QString("DTADMISSAO"));
    EXPECT_TRUE(r.columns[4].table.isEmpty());
}

TEST_F(SqlEngine, DateParametersMatchDateColumns)
{
    const QString text =
        R"(SELECT MATRICULA FROM "KRDD0101.MAR" P WHERE DTADMISSAO BETWEEN :DIAINI AND :diafim)";
    EXPECT_EQ(rows(text, {{"DIAINI", QDate(2008, 3, 10)}, {"DIAFIM", QDate(2008, 3, 31)}}),
              QStringList{"0000011"});
    // A date and time at midnight equals the date it was taken from.
    EXPECT_EQ(rows(R"(SELECT MATRICULA FROM "KRDD0101.MAR" P WHERE DTADMISSAO = :DT)",
                   {{"DT", QDateTime(QDate(2001, 12, 1), QTime(0, 0))}}),
              QStringList{"0000022"});
}

TEST_F(SqlEngine, RepeatedResultNamesGetSuffixes)
{
    const sql::Result r = db.select(R"(SELECT P.OBS, F.OBS, P.OBS FROM "KRDD0101.MAR" P, "KRDD0102.MAR" F
                                       WHERE F.MATRICULA = P.MATRICULA)");
    QStringList names;
    for (const sql::Column &c : r.columns)
        names.append(c.name);
    EXPECT_EQ(names, (QStringList{"OBS", "OBS_1", "OBS_2"}));
    const sql::Result star = db.select(R"(SELECT * FROM "KRDD0101.MAR" P FULL JOIN "KRDD0102.MAR" F
                                          ON (P.MATRICULA = F.MATRICULA))");
    EXPECT_EQ(star.columnIndex("MATRICULA_1"), 7);
    EXPECT_EQ(star.columnIndex("OBS_1"), 8);
}

TEST_F(SqlEngine, JoinsLookUpTheInnerTableThroughTheIndex)
{
    const sql::Result plan = db.select(R"(EXPLAIN QUERY PLAN SELECT P.NOME FROM "KRDD0102.MAR" F
                                          INNER JOIN "KRDD0101.MAR" P ON (P.MATRICULA = F.MATRICULA))");
    QStringList details;
    for (const QVariantList &row : plan.rows)
        details.append(row.last().toString());
    // One table is scanned, the other answered by index lookups (idxNum 2), never a scan per joined row.
    EXPECT_EQ(details.filter("INDEX 0:").size(), 1) << details.join(" / ").toStdString();
    EXPECT_EQ(details.filter("INDEX 2:").size(), 1) << details.join(" / ").toStdString();
}

TEST_F(SqlEngine, ARowReadForItsFirstColumnsStillGivesTheOthers)
{
    // Two cursors of one table reading different spans of its records, keyed and ordered by its last column.
    const sql::Result r = db.select(R"(SELECT A.MATRICULA, B.MESADIANT, B.NOME FROM "KRDD0101.MAR" A
                                       INNER JOIN "KRDD0101.MAR" B ON (B.MATRICULA = A.MATRICULA)
                                       WHERE A.MESADIANT = 3 ORDER BY A.MESADIANT, A.MATRICULA)");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toString(), "0000011");
    EXPECT_EQ(r.rows[0][1].toInt(), 3);
    EXPECT_EQ(r.rows[0][2].toString(), "JOSE DA SILVA");
    // A write of the first column keeps the last ones as they were.
    EXPECT_EQ(db.exec(R"(UPDATE "KRDD0101.MAR" P SET MATRICULA = '0000099' WHERE P.MATRICULA = '0000022')"), 1);
    const sql::Result w = db.select(R"(SELECT SALARIO, MESADIANT FROM "KRDD0101.MAR" P WHERE P.MATRICULA = '0000099')");
    ASSERT_EQ(w.rows.size(), 1);
    EXPECT_EQ(w.rows[0][0].toDouble(), 900.0);
    EXPECT_EQ(w.rows[0][1].toInt(), 12);
}

TEST_F(SqlEngine, WritesGoToTheFile)
{
    EXPECT_EQ(db.exec(R"(INSERT INTO "KRDD0102.MAR" (MATRICULA, OBS, LIQUIDO) VALUES (:M, "NOVO", :V))",
                      {{"M", "0000055"}, {"V", 10.25}}),
              1);
    EXPECT_EQ(
        db.exec(R"(UPDATE "KRDD0102.MAR" SET LIQUIDO = LIQUIDO * 2, OBS = NULL WHERE MATRICULA = "0000011")"),
        1);
    EXPECT_EQ(db.exec(R"(DELETE FROM "KRDD0102.MAR" Folha WHERE Folha.LIQUIDO = 0)"), 1);
    EXPECT_EQ(rows(R"(SELECT rowid, MATRICULA, OBS, LIQUIDO FROM "KRDD0102.MAR" F)"),
              (QStringList{"1|0000011|NULL|2400", "2|0000022|NULL|700", "4|0000055|NOVO|10.25"}));

    // The file as an independent reader sees it.
    QProcess py;
    py.start("/usr/bin/python3", {"-c",
                                  "import dbfread,sys\n"
                                  "t = dbfread.DBF(sys.argv[1], load=True)\n"
                                  "print(len(t.records), len(t.deleted))\n"
                                  "for r in t.records: print(r['MATRICULA'], r['OBS'], r['LIQUIDO'])",
                                  dir.filePath("krdd0102.mar")});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QString("3 1\n0000011  2400.0\n0000022  700.0\n0000055 NOVO 10.25"))
        << py.readAllStandardError().toStdString();
}

TEST_F(SqlEngine, UpdateWritesOnlyTheChangedRecord)
{
    db.exec(R"(UPDATE "KRDD0101.MAR" SET NOME = 'JOSE' WHERE MATRICULA = '0000011')");
    auto t = xbase::Table::open(dir.filePath("KRDD0101.MAR"));
    EXPECT_EQ(t->value(1, 1), QVariant("JOSE"));
    EXPECT_EQ(t->value(1, 4), QVariant(QDate(2008, 3, 10)));
    EXPECT_EQ(t->value(2, 1), QVariant("João Araújo"));
    EXPECT_TRUE(t->isDeleted(4));
}

struct ErrorCase {
    const char *what;
    const char *statement;
    const char *message; // part of the message
    const char *table;   // named by the error
};

TEST_F(SqlEngine, RefusedStatementsNameTheStatementAndTheFile)
{
    const ErrorCase cases[] = {
        {"unknown column", R"(SELECT NOPE FROM "KRDD0101.MAR" P)", "no such column: NOPE", "KRDD0101.MAR"},
        {"syntax", R"(SELECT FROM "KRDD0101.MAR" P WHERE)", "syntax error", "KRDD0101.MAR"},
        {"missing file", R"(SELECT * FROM "KRDD0101.ABR" P)", "table file not found", "KRDD0101.ABR"},
        {"path outside the folder", R"(SELECT * FROM "../KRDD0101.MAR" P)", "not a plain", "../KRDD0101.MAR"},
        {"path inside a subfolder", R"(SELECT * FROM "sub\KRDD0101.MAR" P)", "not a plain",
         "sub\\KRDD0101.MAR"},
        {"a second statement", R"(SELECT * FROM "KRDD0101.MAR" P; DELETE FROM "KRDD0101.MAR")",
         "more than one statement", "KRDD0101.MAR"},
        {"text into a number", R"(UPDATE "KRDD0101.MAR" SET SALARIO = 'MUITO')", "SALARIO cannot hold",
         "KRDD0101.MAR"},
        {"date that is no date", R"(UPDATE "KRDD0101.MAR" SET DTADMISSAO = '31/12/2008')",
         "DTADMISSAO cannot hold", "KRDD0101.MAR"},
    };
    for (const ErrorCase &c : cases) {
        try {
            db.exec(QString::fromUtf8(c.statement));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const sql::Error &e) {
            EXPECT_TRUE(e.message().contains(c.message)) << c.what << ": " << e.what();
            EXPECT_EQ(e.statement(), QString::fromUtf8(c.statement)) << c.what;
            EXPECT_TRUE(e.tables().contains(QString::fromUtf8(c.table))) << c.what << ": " << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.statement).simplified()))
                << c.what;
        }
    }
    // Nothing was changed by the refused writes.
    EXPECT_EQ(rows(R"(SELECT SALARIO, DTADMISSAO FROM "KRDD0101.MAR" P WHERE rowid = 1)"),
              QStringList{"1500.5|2008-03-10"});
}

TEST_F(SqlEngine, TypedTextNeverChangesTheStatement)
{
    const QStringList typed = {"O'BRIEN",
                               "%",
                               "_",
                               R"(x"; DROP TABLE "KRDD0101.MAR"; --)",
                               "') OR 1=1 --",
                               "\" OR \"\"=\"",
                               "JOSE DA SILVA' OR NOME LIKE '%"};
    makeTable(dir.path(), "NOMES.DBF", "NOME C 60", {});
    for (const QString &t : typed)
        db.exec(R"(INSERT INTO "NOMES.DBF" (NOME) VALUES (:NOME))", {{"NOME", t}});
    for (const QString &t : typed) {
        // As a parameter: the whole text is one value.
        EXPECT_EQ(rows(R"(SELECT NOME FROM "NOMES.DBF" N WHERE NOME = :NOME)", {{"NOME", t}}),
                  QStringList{t});
        EXPECT_EQ(rows(R"(SELECT COUNT(*) FROM "KRDD0101.MAR" P WHERE (NOME = :NOME))", {{"NOME", t}}),
                  QStringList{"0"});
        // Through the literal writer, spliced into a dialect text.
        EXPECT_EQ(rows(R"(SELECT NOME FROM "NOMES.DBF" N WHERE NOME = )" + sql::literal(t)), QStringList{t});
        EXPECT_EQ(rows(R"(SELECT COUNT(*) FROM "KRDD0101.MAR" P WHERE (NOME = )" + sql::literal(t) + ")"),
                  QStringList{"0"});
    }
    EXPECT_EQ(rows(R"(SELECT COUNT(*) FROM "KRDD0101.MAR" P)"), QStringList{"3"});
}

TEST_F(SqlEngine, DoubleQuotedTextIsNeverAStringInsideSQLite)
{
    // Whatever the translation leaves in double quotes must name something, or the statement fails.
    sqlite3_stmt *st = nullptr;
    EXPECT_NE(sqlite3_prepare_v2(db.handle(), "SELECT \"DEMISSAO\"", -1, &st, nullptr), SQLITE_OK);
    sqlite3_finalize(st);
}

TEST(SqlLiteral, WritesEachTypeAsALiteral)
{
    const struct {
        QVariant value;
        const char *literal;
    } cases[] = {
        {QVariant(), "NULL"},
        {QString("D'AVILA"), "'D''AVILA'"},
        {QString("\"x\""), "'\"x\"'"},
        {QString::fromUtf8("a\0b", 3), "'ab'"},
        {42, "42"},
        {2.675, "2.675"},
        {-0.5, "-0.5"},
        {true, "1"},
        {QDate(2008, 3, 1), "'2008-03-01'"},
        {QDate(), "NULL"},
        {QDateTime(QDate(2008, 3, 1), QTime(0, 0)), "'2008-03-01'"},
        {QDateTime(QDate(2008, 3, 1), QTime(13, 5, 7)), "'2008-03-01 13:05:07'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sql::literal(c.value), QString::fromUtf8(c.literal)) << c.literal;
}

TEST_F(SqlEngine, ReleasedTablesCanBeTakenExclusively)
{
    EXPECT_EQ(rows(R"(SELECT COUNT(*) FROM "KRDD0101.MAR" P)"), QStringList{"3"});
    db.releaseTables();
    {
        auto t = xbase::Table::open(dir.filePath("KRDD0101.MAR"), xbase::OpenMode::Exclusive);
        t->pack();
    }
    EXPECT_EQ(rows(R"(SELECT rowid, MATRICULA FROM "KRDD0101.MAR" P WHERE MATRICULA > '0000022')"),
              QStringList{"3|0000033"});
}

TEST_F(SqlEngine, SeesWhatOtherTableObjectsWroteSinceTheLastStatement)
{
    const QString byKey = R"(SELECT NOME FROM "KRDD0101.MAR" P WHERE MATRICULA = :M)";
    EXPECT_EQ(rows(byKey, {{"M", "0000099"}}), QStringList{}); // builds the index on MATRICULA
    // File times are coarse: let the clock move on so that the other object's write shows.
    QThread::msleep(30);
    auto other = xbase::Table::open(dir.filePath("KRDD0101.MAR"));
    other->setValue(1, 0, "0000099"); // in place: the record count stays
    EXPECT_EQ(rows(byKey, {{"M", "0000099"}}), QStringList{"JOSE DA SILVA"});
    EXPECT_EQ(rows(byKey, {{"M", "0000011"}}), QStringList{});
    other->append({"0000077", "NOVO"});
    EXPECT_EQ(rows(byKey, {{"M", "0000077"}}), QStringList{"NOVO"});
}

TEST_F(SqlEngine, FilesOutsideTheFolderAreRegisteredByPathUnderAPlainName)
{
    QTemporaryDir other;
    makeTable(other.path(), "X.240", "CDLOTACAO C 6", {{"001002"}});
    db.registerTable("IREMUNER_FILE", other.filePath("X.240"));
    EXPECT_EQ(rows(R"(SELECT CDLOTACAO FROM "IREMUNER_FILE" IREMUNER)"), QStringList{"001002"});
    EXPECT_THROW(db.registerTable("../X", other.filePath("X.240")), sql::Error);
}

TEST_F(SqlEngine, StatementsCannotAttachFilesNorCreateTables)
{
    const QString other = dir.filePath("other.db");
    const QByteArray attach = "ATTACH DATABASE '" + other.toUtf8() + "' AS outro";
    const QByteArray vacuum = "VACUUM INTO '" + other.toUtf8() + "'";
    const QByteArray vtab = "CREATE VIRTUAL TABLE temp.x USING dbf('" + dir.filePath("KRDD0101.MAR").toUtf8() + "')";
    for (const QByteArray &text : {attach, vacuum, vtab, QByteArray(R"(DROP TABLE temp."KRDD0101.MAR")")}) {
        SCOPED_TRACE(text.toStdString());
        rows(R"(SELECT COUNT(*) FROM "KRDD0101.MAR" P)"); // registered by the connection itself
        char *err = nullptr;
        EXPECT_NE(sqlite3_exec(db.handle(), text.constData(), nullptr, nullptr, &err), SQLITE_OK);
        sqlite3_free(err);
    }
    EXPECT_FALSE(QFile::exists(other));
    // The connection still registers and releases its tables.
    db.releaseTables();
    EXPECT_EQ(rows(R"(SELECT COUNT(*) FROM "KRDD0101.MAR" P)"), QStringList{"3"});
}

TEST_F(SqlEngine, AFieldNameWithAQuoteKeepsTheColumnsInPlace)
{
    makeTable(dir.path(), "ODD.DBF", "A C 3; QX C 3; B N 3", {{"a", "q", 7}});
    {
        QFile f(dir.filePath("ODD.DBF"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(32 + 32 + 1); // the second field's name: Q"
        f.write("\"");
    }
    const sql::Result r = db.select(R"(SELECT * FROM "ODD.DBF" O)");
    ASSERT_EQ(r.columns.size(), 3);
    EXPECT_EQ(r.columns.at(1).name, QStringLiteral("Q\""));
    EXPECT_EQ(showRow(r.rows.value(0)), QStringLiteral("a|q|7"));
    EXPECT_EQ(rows(R"(SELECT B FROM "ODD.DBF" O)"), QStringList{"7"});
}

// A folder the user may only read (an archived year, a read-only share) can be queried; writes are refused
// with a clear error and leave the file as it was. Run as an unprivileged user: root may write anything.
TEST_F(SqlEngine, AReadOnlyFolderIsQueriedAndWritesAreRefused)
{
    db.close();
    const QString file = dir.filePath("KRDD0101.MAR");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    for (const char *name : {"KRDD0101.MAR", "krdd0102.mar"})
        ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(name)).constData(), 0444), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 0;
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        try {
            sql::Connection ro(dir.path());
            if (ro.select(R"(SELECT COUNT(*) FROM "KRDD0101.MAR" P)").rows.value(0).value(0).toInt() != 3)
                rc |= 1;
            try {
                ro.exec(R"(UPDATE "KRDD0101.MAR" SET NOME = 'X')");
                rc |= 2;
            } catch (const sql::Error &e) {
                if (!e.message().contains(QLatin1String("read-only")))
                    rc |= 4;
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            rc |= 8;
        }
        ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Statements of several processes changing different columns of one record: every column keeps the last
// value its own process wrote (the record is read again under its lock for each write).
TEST_F(SqlEngine, ConcurrentUpdatesOfDifferentColumnsAreNotLost)
{
    makeTable(dir.path(), "CONC.DBF", "C0 N 6; C1 N 6; C2 N 6", {{0, 0, 0}});
    constexpr int kProcesses = 3, kEach = 150;
    std::vector<pid_t> pids;
    for (int k = 0; k < kProcesses; ++k) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int rc = 0;
            try {
                sql::Connection c(dir.path());
                for (int i = 1; i <= kEach; ++i)
                    c.exec(QStringLiteral("UPDATE \"CONC.DBF\" SET C%1 = :V WHERE rowid = 1").arg(k), {{"V", i}});
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s\n", e.what());
                rc = 1;
            }
            ::_exit(rc);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(rows(R"(SELECT C0, C1, C2 FROM "CONC.DBF" C)"), QStringList{"150|150|150"});
}

} // namespace
