// sql::Query as a dataset: parameters, live one-table results, cached updates through UpdateSql.
#include "platform/sql/query.h"

#include "sql_fixture.h"
#include "sql_printers.h"

#include <gtest/gtest.h>

using namespace sqltest;

namespace {

class SqlQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        makeTable(dir.path(), "KRDD0101.MAR",
                  "MATRICULA C 8; NOME C 20; OBS C 12; LOTACAO C 6; DTADMISSAO D; SALARIO N 12 2",
                  {{"0000011", "ANA", QVariant(), "001001", d("2008-03-10"), 1500.5},
                   {"0000022", "BRUNO", "DEMISSAO", "001002", d("2001-12-01"), 900.0},
                   {"0000033", "CARLA", QVariant(), "001001", QVariant(), 2500.0}});
        makeTable(dir.path(), "KRDD0102.MAR", "MATRICULA C 8; OBS C 12; LIQUIDO N 12 2",
                  {{"0000011", "F1", 1200.0}, {"0000022", QVariant(), 700.0}});
        db.open(dir.path());
    }

    // The file's records as another reader sees them: "recno:deleted:values".
    QStringList file(const QString &name)
    {
        auto t = xbase::Table::open(dir.filePath(name));
        QStringList out;
        for (int r = 1; r <= t->recordCount(); ++r)
            out.append(
                QStringLiteral("%1:%2:%3").arg(r).arg(t->isDeleted(r) ? "*" : "").arg(showRow(t->record(r))));
        return out;
    }

    QStringList shown(sql::Query &q)
    {
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QVariantList row;
            for (int f = 0; f < q.fieldCount(); ++f)
                row.append(q.valueAt(r, f));
            out.append(showRow(row));
        }
        return out;
    }

    QTemporaryDir dir;
    sql::Connection db;
};

TEST_F(SqlQuery, OpensWithParametersAndTypedFields)
{
    sql::Query q(&db, "Qry_Pessoal");
    q.setSql(
        R"(SELECT NOME, DTADMISSAO, SALARIO, OBS FROM "KRDD0101.MAR" PESSOAL WHERE LOTACAO = :lotacao ORDER BY NOME)");
    EXPECT_THROW(q.paramByName("NOPE"), ds::Error);
    q.paramByName("LOTACAO").setAsString("001001");
    q.open();
    EXPECT_EQ(shown(q), (QStringList{"ANA|2008-03-10|1500.5|NULL", "CARLA|NULL|2500|NULL"}));
    EXPECT_EQ(q.fieldByName("NOME")->type(), ds::FieldType::String);
    EXPECT_EQ(q.fieldByName("NOME")->size(), 20);
    EXPECT_EQ(q.fieldByName("DTADMISSAO")->type(), ds::FieldType::Date);
    EXPECT_EQ(q.fieldByName("SALARIO")->type(), ds::FieldType::Float);
    EXPECT_EQ(q.fieldByName("SALARIO")->decimals(), 2);
    EXPECT_TRUE(q.isLive());

    // A new text keeps the values of parameters of the same name.
    q.setSql(R"(SELECT COUNT(*) QTE FROM "KRDD0101.MAR" PESSOAL WHERE LOTACAO = :LOTACAO)");
    EXPECT_FALSE(q.active());
    q.open();
    EXPECT_EQ(q.fieldByName("QTE")->type(), ds::FieldType::Integer);
    EXPECT_EQ(q.fieldByName("QTE")->asInteger(), 2);
    EXPECT_FALSE(q.isLive());
}

TEST_F(SqlQuery, RepeatedNamesAreFieldsWithSuffixes)
{
    sql::Query q(&db);
    q.setSql(
        R"(SELECT * FROM "KRDD0101.MAR" PESSOAL INNER JOIN "KRDD0102.MAR" FOLHA ON (FOLHA.MATRICULA = PESSOAL.MATRICULA))");
    q.open();
    ASSERT_TRUE(q.locate("MATRICULA", "0000011"));
    EXPECT_EQ(q.fieldByName("OBS")->value(), QVariant());
    EXPECT_EQ(q.fieldByName("OBS_1")->asString(), QString("F1"));
    EXPECT_EQ(q.fieldByName("MATRICULA_1")->asString(), QString("0000011"));
    EXPECT_FALSE(q.isLive());
    EXPECT_THROW(q.edit(), ds::Error);
}

TEST_F(SqlQuery, LiveResultWritesEachPostToTheFileByRecordNumber)
{
    sql::Query q(&db);
    q.setSql(R"(SELECT NOME, SALARIO FROM "KRDD0101.MAR" PESSOAL WHERE LOTACAO = "001001")");
    q.open();
    ASSERT_TRUE(q.isLive());
    q.last(); // CARLA, record 3
    q.edit();
    q.fieldByName("SALARIO")->setValue(2600.25);
    q.post();
    q.append();
    q.fieldByName("NOME")->setValue("DIEGO  ");
    q.post();
    q.first(); // ANA, record 1
    q.remove();
    EXPECT_EQ(file("KRDD0101.MAR"), (QStringList{"1:*:0000011|ANA|NULL|001001|2008-03-10|1500.5",
                                                 "2::0000022|BRUNO|DEMISSAO|001002|2001-12-01|900",
                                                 "3::0000033|CARLA|NULL|001001|NULL|2600.25",
                                                 "4::NULL|DIEGO|NULL|NULL|NULL|NULL"}));
    // The query shows the rows as the file now holds them.
    EXPECT_EQ(shown(q), (QStringList{"CARLA|2600.25", "DIEGO|NULL"}));
}

TEST_F(SqlQuery, ALargeLiveResultKeepsEachRowWithItsRecord)
{
    // More rows than the engine reads in one block: the rows keep the file's order and each its record number.
    {
        auto t = xbase::Table::create(dir.filePath("GRANDE.DBF"), fieldsOf("CHAVE C 6; VALOR N 8 0"));
        for (int i = 1; i <= 10000; ++i)
            t->append({QStringLiteral("K%1").arg(i), i});
    }
    sql::Query q(&db);
    q.setSql(R"(SELECT CHAVE, VALOR FROM "GRANDE.DBF" G WHERE VALOR <> 5000)");
    q.open();
    ASSERT_TRUE(q.isLive());
    ASSERT_EQ(q.recordCount(), 9999);
    for (int r : {0, 4095, 4096, 4999, 8191, 8192, 9998}) {
        const int value = r < 4999 ? r + 1 : r + 2;
        ASSERT_EQ(q.valueAt(r, 0).toString(), QStringLiteral("K%1").arg(value)) << r;
        ASSERT_EQ(q.valueAt(r, 1).toDouble(), value) << r;
    }
    q.first();
    q.moveBy(8500); // K8502, record 8502
    q.edit();
    q.fieldByName("VALOR")->setValue(-1);
    q.post();
    EXPECT_EQ(xbase::Table::open(dir.filePath("GRANDE.DBF"))->value(8502, 1), QVariant(-1.0));
}

TEST_F(SqlQuery, LivePostOnARecordDeletedMeanwhileIsRefused)
{
    sql::Query q(&db);
    q.setSql(R"(SELECT NOME FROM "KRDD0101.MAR" PESSOAL)");
    q.open();
    db.exec(R"(DELETE FROM "KRDD0101.MAR" WHERE NOME = 'ANA')");
    q.edit();
    q.fieldByName("NOME")->setValue("X");
    EXPECT_THROW(q.post(), ds::Error);
    EXPECT_EQ(q.state(), ds::State::Edit);
}

// A row another writer changed after the query read it: a query that refuses changed rows writes nothing and
// says so (the edit stays), one that does not writes over it; a row nobody else touched is written either way.
TEST_F(SqlQuery, ALiveRowChangedElsewhereIsNotWrittenOverWhenTheQueryRefusesIt)
{
    struct Caso {
        bool recusa;
        bool alteradaFora;
        const char *salarioNoArquivo;
    } casos[] = {
        {true, true, "1111"},
        {true, false, "2600.25"},
        {false, true, "2600.25"},
    };
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << "refuses " << c.recusa << ", changed " << c.alteradaFora);
        const QString nome = QStringLiteral("CASO%1.DBF").arg(++n);
        makeTable(dir.path(), nome, "NOME C 20; SALARIO N 12 2", {{"ANA", 1500.5}, {"CARLA", 2500.0}});
        sql::Query q(&db);
        q.setRefusesChangedRows(c.recusa);
        q.setSql(QStringLiteral("SELECT NOME, SALARIO FROM \"%1\" P").arg(nome));
        q.open();
        ASSERT_TRUE(q.isLive());
        q.last(); // CARLA, record 2
        if (c.alteradaFora)
            xbase::Table::open(dir.filePath(nome))->setValue(2, 1, 1111.0);
        q.edit();
        q.fieldByName("SALARIO")->setValue(2600.25);
        if (c.recusa && c.alteradaFora) {
            EXPECT_THROW(q.post(), sql::RowChanged);
            EXPECT_EQ(q.state(), ds::State::Edit);
            q.cancel();
        } else {
            EXPECT_NO_THROW(q.post());
        }
        EXPECT_EQ(file(nome).value(1), QStringLiteral("2::CARLA|") + QLatin1String(c.salarioNoArquivo));
    }
}

TEST_F(SqlQuery, CachedUpdatesRunTheUpdateObjectAtApply)
{
    sql::UpdateSql upd;
    upd.modifySql =
        R"(UPDATE "KRDD0102.MAR" SET LIQUIDO = :LIQUIDO, OBS = :OBS WHERE MATRICULA = :OLD_MATRICULA)";
    upd.insertSql =
        R"(INSERT INTO "KRDD0102.MAR" (MATRICULA, LIQUIDO, OBS) VALUES (:MATRICULA, :LIQUIDO, :OBS))";
    upd.deleteSql = R"(DELETE FROM "KRDD0102.MAR" WHERE MATRICULA = :OLD_MATRICULA)";
    sql::Query q(&db);
    q.setSql(
        R"(SELECT PESSOAL.MATRICULA, PESSOAL.NOME, FOLHA.LIQUIDO, FOLHA.OBS, PESSOAL.OBS FROM "KRDD0102.MAR" FOLHA INNER JOIN "KRDD0101.MAR" PESSOAL ON (PESSOAL.MATRICULA = FOLHA.MATRICULA))");
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    q.open();
    ASSERT_FALSE(q.isLive());
    // Two edits of one row become one write.
    q.locate("MATRICULA", "0000011");
    q.edit();
    q.fieldByName("LIQUIDO")->setValue(1300.0);
    q.post();
    q.edit();
    q.fieldByName("OBS")->setValue("F1B");
    q.post();
    q.locate("MATRICULA", "0000022");
    q.remove();
    q.append();
    q.fieldByName("MATRICULA")->setValue("0000033");
    q.fieldByName("LIQUIDO")->setValue(10.0);
    q.post();
    EXPECT_TRUE(q.updatesPending());
    const QStringList before = {"1::0000011|F1|1200", "2::0000022|NULL|700"};
    EXPECT_EQ(file("KRDD0102.MAR"), before);

    q.applyUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(file("KRDD0102.MAR"),
              (QStringList{"1::0000011|F1B|1300", "2:*:0000022|NULL|700", "3::0000033|NULL|10"}));
}

TEST_F(SqlQuery, CancelUpdatesShowsTheRowsAsRead)
{
    sql::Query q(&db);
    q.setSql(R"(SELECT MATRICULA, LIQUIDO FROM "KRDD0102.MAR" FOLHA)");
    q.setCachedUpdates(true);
    q.open();
    ASSERT_TRUE(q.isLive());
    q.edit();
    q.fieldByName("LIQUIDO")->setValue(1.0);
    q.post();
    q.last();
    q.remove();
    q.append();
    q.fieldByName("MATRICULA")->setValue("0000099");
    q.post();
    EXPECT_EQ(shown(q), (QStringList{"0000011|1", "0000099|NULL"}));
    q.cancelUpdates();
    EXPECT_EQ(shown(q), (QStringList{"0000011|1200", "0000022|700"}));
    EXPECT_EQ(file("KRDD0102.MAR"), (QStringList{"1::0000011|F1|1200", "2::0000022|NULL|700"}));

    // Without an update object, a live result writes by record number at apply.
    q.first();
    q.edit();
    q.fieldByName("LIQUIDO")->setValue(5.5);
    q.post();
    q.applyUpdates();
    EXPECT_EQ(file("KRDD0102.MAR"), (QStringList{"1::0000011|F1|5.5", "2::0000022|NULL|700"}));
}

TEST_F(SqlQuery, ExecSqlCountsTheChangedRecords)
{
    sql::Query q(&db);
    q.setSql(R"(UPDATE "KRDD0101.MAR" SET OBS = :OBS WHERE LOTACAO = :LOT)");
    q.paramByName("OBS").setAsString("X'; DROP");
    q.paramByName("LOT").setAsString("001001");
    EXPECT_THROW(q.open(), ds::Error); // a write is never carried out by opening
    EXPECT_EQ(db.select(R"(SELECT COUNT(*) FROM "KRDD0101.MAR" P WHERE OBS IS NULL)").rows.first().first(),
              QVariant(qlonglong(2)));
    q.execSQL();
    EXPECT_EQ(q.rowsAffected(), 2);
    EXPECT_EQ(
        db.select(R"(SELECT COUNT(*) FROM "KRDD0101.MAR" P WHERE OBS = 'X''; DROP')").rows.first().first(),
        QVariant(qlonglong(2)));
}

} // namespace
