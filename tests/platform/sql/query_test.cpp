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

// The rows as SQLite itself gives them, stepped one by one (ordered by SQLite's own sorter).
QList<QVariantList> rowsStepped(sql::Connection &db, const QString &text, const QVariantMap &params = {})
{
    sql::Statement st = db.prepare(text);
    st.bindAll(params);
    QList<QVariantList> rows;
    while (st.next())
        rows.append(st.row());
    return rows;
}

// Whether two values are the same to every reader: type, nullness (of the text or bytes too) and value.
QString sameValue(const QVariant &a, const QVariant &b)
{
    auto describe = [](const QVariant &v) {
        QString s;
        QDebug(&s).nospace() << v;
        if (v.typeId() == QMetaType::QString)
            s += v.toString().isNull() ? QStringLiteral(" (null text)") : QString();
        if (v.typeId() == QMetaType::QByteArray)
            s += v.toByteArray().isNull() ? QStringLiteral(" (null bytes)") : QString();
        return s.left(80);
    };
    const QString da = describe(a), db = describe(b);
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull() || a != b || da != db)
        return da + QStringLiteral(" <> ") + db;
    return QString();
}

// The rows a query keeps are read as the statement gives them, whichever way they are read: a column at a
// time as the cursor comes to a row (columns read in any order), or whole (a grid, a search). Every kind of
// value: texts short and long (the length's one-byte form ends at 254 bytes), a memo larger than the rows'
// blocks, empty texts and blobs, dates, logicals, numbers, expressions, sorted and grouped results, rows
// enough for several blocks.
TEST_F(SqlQuery, EveryValueReadsAsTheStatementGivesIt)
{
    QList<QVariantList> data;
    for (int i = 0; i < 3000; ++i)
        data.append({i % 9 ? QVariant(QStringLiteral("Ação %1").arg(i % 13)) : QVariant(),
                     i % 5 ? QVariant(i / 4.0) : QVariant(), i % 7, i % 3 ? QVariant(-i / 8.0) : QVariant(),
                     i % 4 ? QVariant(QDate(2000 + i % 20, 1 + i % 12, 1 + i % 28)) : QVariant(),
                     i % 6 ? QVariant(i % 2 == 0) : QVariant(),
                     i % 10 == 1   ? QVariant(QString(250 + i % 10, QChar(u'é')))
                     : i % 10 == 2 ? QVariant(QStringLiteral("memória %1").arg(i))
                                   : QVariant()});
    data[7][6] = QString(2 << 20, u'x'); // one value larger than a block of rows
    data[8][6] = QString(254, u'a');
    data[9][6] = QString(255, u'b');
    makeTable(dir.path(), "TODOS.DBF", "NOME C 14; VALOR N 10 2; QTD N 3; TAXA F 8 3; DATA D; ATIVO L; OBS M",
              data);

    const char *const statements[] = {
        R"(SELECT * FROM "TODOS.DBF" T)",
        R"(SELECT OBS, NOME, DATA, ATIVO FROM "TODOS.DBF" T ORDER BY NOME, DATA DESC)",
        R"(SELECT NOME, COUNT(*) QTE, SUM(VALOR) SOMA, MAX(DATA) ULTIMA, MIN(OBS) MENOR FROM "TODOS.DBF" T GROUP BY NOME)",
        R"(SELECT x'00ff' B, x'' VAZIO, '' TEXTO, NULL NADA, 1.5 F, 7 I, DATA || '' DT, CAST(NOME AS BLOB) NB, printf('%254s', 'x') L254, printf('%255s', 'x') L255, printf('%256s', NOME) L256, P.MATRICULA FROM "TODOS.DBF" T LEFT JOIN "KRDD0101.MAR" P ON P.LOTACAO = T.NOME WHERE T.rowid < 40)",
    };
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        const sql::Result expected{{}, rowsStepped(db, QString::fromUtf8(statement))};
        sql::Query q(&db);
        q.setSql(QString::fromUtf8(statement));
        q.open();
        ASSERT_EQ(q.recordCount(), expected.rows.size());
        ASSERT_EQ(q.fieldCount(), expected.rows.value(0).size());
        // Column by column as the cursor goes, last column first.
        int r = 0;
        for (q.first(); !q.eof(); q.next(), ++r)
            for (int f = q.fieldCount() - 1; f >= 0; --f) {
                const QString d = sameValue(q.field(f)->value(), expected.rows[r][f]);
                ASSERT_TRUE(d.isEmpty()) << "row " << r << " column " << f << ": " << d.toStdString();
            }
        // Whole rows, backwards.
        for (r = q.recordCount() - 1; r >= 0; --r)
            for (int f = 0; f < q.fieldCount(); ++f) {
                const QString d = sameValue(q.valueAt(r, f), expected.rows[r][f]);
                ASSERT_TRUE(d.isEmpty()) << "row " << r << " column " << f << ": " << d.toStdString();
            }
    }
}

// An ordered result, opened by a query or read whole, holds the rows in the order SQLite's own sorter gives
// them (stepping the statement row by row), rows of equal keys included, for rows enough for SQLite to sort
// them in several runs: ascending and descending keys, several keys, keys of whole and fractional numbers
// together, missing texts and dates, a full join's missing side, parameters, names the select list gives
// (which SQLite orders by the named item) and positions.
TEST_F(SqlQuery, OrderedResultsKeepSQLitesOrderOfEqualKeys)
{
    QList<QVariantList> pessoas, folhas;
    for (int i = 0; i < 20000; ++i) {
        const QString matricula = QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
        pessoas.append({matricula, i % 17 ? QVariant(QStringLiteral("NOME %1").arg(i * 7 % 23)) : QVariant(),
                        i % 3 == 0 ? QVariant(i % 5 * 0.5) : QVariant(i % 4),
                        QString(200, QChar(u'a' + i % 26)),
                        i % 29 ? QVariant(QDate(2000 + i % 3, 1, 1)) : QVariant()});
        if (i % 4)
            folhas.append({matricula, QStringLiteral("F%1").arg(i % 3), i % 7 * 1.25});
    }
    folhas.append({QStringLiteral("9999999"), QStringLiteral("SEM PESSOA"), 1.0});
    makeTable(dir.path(), "PESSOAS.DBF", "MATRICULA C 8; NOME C 12; NIVEL N 6 2; TEXTO C 200; DATA D",
              pessoas);
    makeTable(dir.path(), "FOLHAS.DBF", "MATRICULA C 8; OBS C 12; LIQUIDO N 12 2", folhas);

    const char *const statements[] = {
        R"(SELECT * FROM "PESSOAS.DBF" P ORDER BY NOME)",
        R"(SELECT TEXTO, MATRICULA FROM "PESSOAS.DBF" P ORDER BY NOME DESC, NIVEL)",
        R"(SELECT MATRICULA, NIVEL, TEXTO FROM "PESSOAS.DBF" P ORDER BY NIVEL DESC, DATA ASC)",
        R"(SELECT MATRICULA, TEXTO FROM "PESSOAS.DBF" P WHERE NIVEL >= :NIVEL ORDER BY P.DATA, NOME)",
        R"(SELECT PESSOA.NOME, FOLHA.OBS, FOLHA.LIQUIDO, PESSOA.TEXTO FROM "FOLHAS.DBF" FOLHA FULL JOIN "PESSOAS.DBF" PESSOA ON PESSOA.MATRICULA = FOLHA.MATRICULA ORDER BY NOME)",
        R"(SELECT MATRICULA, NOME AS TEXTO, TEXTO NOME FROM "PESSOAS.DBF" P ORDER BY NOME)",
        R"(SELECT PESSOA.NOME, FOLHA.OBS FROM "FOLHAS.DBF" FOLHA JOIN "PESSOAS.DBF" PESSOA ON PESSOA.MATRICULA = FOLHA.MATRICULA ORDER BY 1)",
    };
    const QVariantMap params{{QStringLiteral("NIVEL"), 1.5}};
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        const QString text = QString::fromUtf8(statement);
        const QVariantMap bound = text.contains(u':') ? params : QVariantMap();
        const QList<QVariantList> expected = rowsStepped(db, text, bound);
        // Read by a query, and read whole by the connection.
        sql::Query q(&db);
        q.setSql(text);
        if (text.contains(u':'))
            q.paramByName("NIVEL").setAsFloat(1.5);
        q.open();
        const sql::Result all = db.select(text, bound);
        ASSERT_EQ(q.recordCount(), expected.size());
        ASSERT_EQ(all.rows.size(), expected.size());
        for (int r = 0; r < q.recordCount(); ++r)
            for (int f = 0; f < q.fieldCount(); ++f) {
                QString d = sameValue(q.valueAt(r, f), expected[r][f]);
                ASSERT_TRUE(d.isEmpty()) << "query, row " << r << " column " << f << ": " << d.toStdString();
                d = sameValue(all.rows[r][f], expected[r][f]);
                ASSERT_TRUE(d.isEmpty()) << "select, row " << r << " column " << f << ": " << d.toStdString();
            }
    }
}

// Searches (a repeated one through an index), orders, filters and edits of a result read a column at a time
// see the rows as they stand: an edited row is found by its new value and no longer by the old one, and
// cancelled edits show the rows as read.
TEST_F(SqlQuery, SearchesOrdersAndFiltersSeeTheRowsAsTheyStand)
{
    QList<QVariantList> data;
    for (int i = 1; i <= 500; ++i)
        data.append({QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')),
                     QStringLiteral("NOME %1").arg(i % 50), i});
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "live");
        const QString table = cached ? QStringLiteral("CHAVES2.DBF") : QStringLiteral("CHAVES1.DBF");
        makeTable(dir.path(), table, "CHAVE C 6; NOME C 10; VALOR N 6 0", data);
        sql::Query q(&db);
        q.setCachedUpdates(cached);
        q.setSql(QStringLiteral("SELECT CHAVE, NOME, VALOR FROM \"%1\" C").arg(table));
        q.open();
        ASSERT_TRUE(q.isLive());
        for (int pass = 0; pass < 3; ++pass) { // the second search of the same rows builds the index
            ASSERT_TRUE(q.locate("CHAVE", "K0300"));
            EXPECT_EQ(q.fieldByName("VALOR")->asInteger(), 300);
        }
        q.edit();
        q.fieldByName("CHAVE")->setValue("Z0300");
        q.post();
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_FALSE(q.locate("CHAVE", "K0300"));
            ASSERT_TRUE(q.locate("CHAVE", "Z0300"));
            EXPECT_EQ(q.recNo(), 300);
        }
        q.setIndexFieldNames("CHAVE");
        q.last();
        EXPECT_EQ(q.fieldByName("CHAVE")->asString(), "Z0300");
        q.first();
        EXPECT_EQ(q.fieldByName("CHAVE")->asString(), "K0001");
        q.setIndexFieldNames("");
        q.onFilterRecord = [](ds::DataSet &d) { return d.fieldByName("NOME")->asString() == "NOME 0"; };
        q.setFiltered(true);
        EXPECT_EQ(q.recordCount(), 10);
        EXPECT_EQ(q.fieldByName("VALOR")->asInteger(), 50);
        q.setFiltered(false);
        EXPECT_EQ(q.lookup("CHAVE", "Z0300", "VALOR"), QVariant(300.0));
        if (cached) {
            q.cancelUpdates();
            EXPECT_TRUE(q.locate("CHAVE", "K0300"));
            EXPECT_FALSE(q.locate("CHAVE", "Z0300"));
            EXPECT_EQ(file(table).value(299), "300::K0300|NOME 0|300");
        } else {
            EXPECT_EQ(file(table).value(299), "300::Z0300|NOME 0|300");
        }
    }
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
