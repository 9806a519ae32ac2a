// The dialect translation on its own: statements in, SQLite text out, with a table catalogue in memory.
#include "platform/sql/translate.h"

#include "sql_printers.h"

#include <QHash>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Payroll (02) and personnel (01) of a month share MATRICULA and OBS; the department tables share CODIGO.
sql::TableInfo catalogue(const QString &file)
{
    static const QHash<QString, QStringList> columns = {
        {"KRDD0102.MAR", {"MATRICULA", "OBS", "INSS", "LIQUIDO", "REMUNTOT"}},
        {"KRDD0101.MAR", {"MATRICULA", "NOME", "OBS", "LOTACAO", "DTADMISSAO"}},
        {"KRDD0106.MAR", {"CODIGO", "DESCRICAO", "OBS"}},
        {"KRDW9906.DBF", {"CODIGO", "CODORGAO", "STATUS"}},
        {"KRDW9910.DBF", {"CODIGO", "CODTCM", "DATDECEXT", "STATUS"}},
        {"KRDD9910.DBF", {"CODIGO", "DESCRICAO"}},
        {"KRDW9919.DBF", {"SEQUENCIAL", "ANOCOMP", "MESCOMP", "FLAGFOLHA"}},
        {"KRDD0128.DBF", {"MATRICULA", "ANORESC", "MESRESC"}},
        {"KRDW0001.DBF", {"USUARIO"}},
        {"KRDW9935.DBF", {"ID", "AM", "DT", "LI", "C1"}},
        {"PREFIX.240", {"CDLOTACAO"}},
    };
    QString key = file.toUpper();
    if (!key.contains(u'.'))
        key += ".DBF";
    if (!columns.contains(key))
        throw std::runtime_error("unknown table " + file.toStdString());
    return {key, columns.value(key)};
}

QString tr(const QString &text)
{
    return sql::translate(text, catalogue).text.simplified();
}

struct Case {
    const char *what;
    const char *in;
    const char *out;
};

const Case cases[] = {
    {"quoted file name with alias without AS", R"(SELECT * FROM "KRDW9919.DBF" KRDW9919)",
     R"(SELECT * FROM "KRDW9919.DBF" AS KRDW9919)"},
    {"table without alias gets its stem", R"(Select * from "krdd0106.mar")",
     R"(Select * from "KRDD0106.MAR" AS krdd0106)"},
    {"unquoted dotted name", "SELECT MATRICULA, ANORESC, MESRESC FROM KRDD0128.DBF",
     R"(SELECT MATRICULA, ANORESC, MESRESC FROM "KRDD0128.DBF" AS KRDD0128)"},
    {"unquoted name without extension", "SELECT * FROM KRDW0001",
     R"(SELECT * FROM "KRDW0001.DBF" AS KRDW0001)"},
    {"numeric extension", R"(SELECT * FROM "PREFIX.240" IREMUNER)",
     R"(SELECT * FROM "PREFIX.240" AS IREMUNER)"},
    {"explicit AS kept", R"(SELECT 'MAR' AS MES, A.* FROM "KRDD0106.MAR" AS A)",
     R"(SELECT 'MAR' AS MES, A.* FROM "KRDD0106.MAR" AS A)"},
    {"double-quoted values become literals",
     R"(SELECT * FROM "KRDW9906.DBF" L WHERE (STATUS = "1")AND(CODORGAO<>"")and(CODIGO LIKE "%000"))",
     R"(SELECT * FROM "KRDW9906.DBF" AS L WHERE (STATUS = '1')AND(CODORGAO<>'')and(CODIGO LIKE '%000'))"},
    {"a value that names a column stays a value", R"(SELECT * FROM "KRDW9906.DBF" L WHERE CODIGO = "CODIGO")",
     R"(SELECT * FROM "KRDW9906.DBF" AS L WHERE CODIGO = 'CODIGO')"},
    {"single quotes inside a double-quoted value are doubled",
     R"(SELECT * FROM "KRDD0101.MAR" P WHERE NOME = "D'AVILA")",
     R"(SELECT * FROM "KRDD0101.MAR" AS P WHERE NOME = 'D''AVILA')"},
    {"date literal mm/dd/yyyy becomes ISO",
     R"(SELECT CODIGO FROM "KRDW9910.DBF" K WHERE DATDECEXT BETWEEN "03/01/2008" AND "03/31/2008")",
     R"(SELECT CODIGO FROM "KRDW9910.DBF" AS K WHERE DATDECEXT BETWEEN '2008-03-01' AND '2008-03-31')"},
    {"text that only looks like a date is kept",
     R"(SELECT * FROM "KRDW9919.DBF" K WHERE MESCOMP = "13/45/2008")",
     R"(SELECT * FROM "KRDW9919.DBF" AS K WHERE MESCOMP = '13/45/2008')"},
    {"DELETE alias gets AS", R"(DELETE FROM "KRDW9919.DBF" Krdw9919 WHERE Krdw9919.ANOCOMP = "2008")",
     R"(DELETE FROM "KRDW9919.DBF" AS Krdw9919 WHERE Krdw9919.ANOCOMP = '2008')"},
    {"UPDATE unquoted name", R"(UPDATE KRDW9919 SET FLAGFOLHA = "001" WHERE SEQUENCIAL = "00012")",
     R"(UPDATE "KRDW9919.DBF" AS KRDW9919 SET FLAGFOLHA = '001' WHERE SEQUENCIAL = '00012')"},
    {"INSERT gets no alias; parameters upper-cased",
     R"(INSERT INTO "KRDW9935.DBF" (ID, AM, DT, LI, C1) values ( :id, :AM, "03/01/2008", "1", :c1 ))",
     R"(INSERT INTO "KRDW9935.DBF" (ID, AM, DT, LI, C1) values ( :ID, :AM, '2008-03-01', '1', :C1 ))"},
    {"ambiguous WHERE column takes the first table",
     R"(SELECT FOLHA.MATRICULA FROM "KRDD0102.MAR" FOLHA INNER JOIN "KRDD0101.MAR" PESSOAL ON (PESSOAL.MATRICULA = FOLHA.MATRICULA) WHERE ((OBS is null)or(OBS <> "DEMISSAO")) ORDER BY MATRICULA)",
     R"(SELECT FOLHA.MATRICULA FROM "KRDD0102.MAR" AS FOLHA INNER JOIN "KRDD0101.MAR" AS PESSOAL ON (PESSOAL.MATRICULA = FOLHA.MATRICULA) WHERE ((FOLHA.OBS is null)or(FOLHA.OBS <> 'DEMISSAO')) ORDER BY FOLHA.MATRICULA)"},
    {"column of one table only stays as written",
     R"(SELECT NOME FROM "KRDD0102.MAR" FOLHA, "KRDD0101.MAR" PESSOAL WHERE FOLHA.MATRICULA = PESSOAL.MATRICULA AND LIQUIDO <> 0)",
     R"(SELECT NOME FROM "KRDD0102.MAR" AS FOLHA, "KRDD0101.MAR" AS PESSOAL WHERE FOLHA.MATRICULA = PESSOAL.MATRICULA AND LIQUIDO <> 0)"},
    {"ORDER BY follows the select-list item of that name",
     R"(SELECT KRDW9910.CODIGO, KRDD9910.CODIGO CODEVENTO FROM "KRDD9910.DBF" Krdd9910 LEFT OUTER JOIN "KRDW9910.DBF" Krdw9910 ON (KRDW9910.CODIGO = Krdd9910.CODIGO) ORDER BY CODIGO)",
     R"(SELECT KRDW9910.CODIGO, KRDD9910.CODIGO CODEVENTO FROM "KRDD9910.DBF" AS Krdd9910 LEFT OUTER JOIN "KRDW9910.DBF" AS Krdw9910 ON (KRDW9910.CODIGO = Krdd9910.CODIGO) ORDER BY KRDW9910.CODIGO)"},
    {"select-list aliases are not qualified",
     R"(SELECT MAX(SEQUENCIAL) CODIGO, COUNT(*) TOTAL FROM "KRDW9919.DBF" K)",
     R"(SELECT MAX(SEQUENCIAL) CODIGO, COUNT(*) TOTAL FROM "KRDW9919.DBF" AS K)"},
    {"ambiguous names in the select list and in functions",
     R"(SELECT DISTINCT CODIGO, upper(DESCRICAO) D FROM "KRDD0106.MAR" Lotacao INNER JOIN "KRDW9906.DBF" Krdw9906 ON (Krdw9906.CODIGO = Lotacao.CODIGO) WHERE CODIGO LIKE "%000")",
     R"(SELECT DISTINCT Lotacao.CODIGO, upper(DESCRICAO) D FROM "KRDD0106.MAR" AS Lotacao INNER JOIN "KRDW9906.DBF" AS Krdw9906 ON (Krdw9906.CODIGO = Lotacao.CODIGO) WHERE Lotacao.CODIGO LIKE '%000')"},
    {"UNION: each select on its own, the final ORDER BY names result columns",
     R"(SELECT MATRICULA, OBS FROM "KRDD0102.MAR" A UNION SELECT F.MATRICULA, F.OBS FROM "KRDD0102.MAR" F, "KRDD0101.MAR" P WHERE F.MATRICULA = P.MATRICULA AND OBS IS NULL ORDER BY MATRICULA)",
     R"(SELECT MATRICULA, OBS FROM "KRDD0102.MAR" AS A UNION SELECT F.MATRICULA, F.OBS FROM "KRDD0102.MAR" AS F, "KRDD0101.MAR" AS P WHERE F.MATRICULA = P.MATRICULA AND F.OBS IS NULL ORDER BY MATRICULA)"},
    {"strings, comments and parameters are left alone",
     "SELECT * FROM \"KRDD0101.MAR\" P WHERE NOME = 'a \"b\" :c' -- \"x\"\n AND LOTACAO = :lot",
     "SELECT * FROM \"KRDD0101.MAR\" AS P WHERE NOME = 'a \"b\" :c' -- \"x\" AND LOTACAO = :LOT"},
    {"a quoted file name as qualifier stands for the table",
     R"(SELECT "KRDD0101.MAR".NOME FROM "krdd0101.mar" P WHERE "KRDD0101.MAR".LOTACAO = "1")",
     R"(SELECT P.NOME FROM "KRDD0101.MAR" AS P WHERE P.LOTACAO = '1')"},
    {"no blanks around parentheses and mixed case keywords",
     R"(select * from "KRDD0101.MAR" Pessoal where(((Pessoal.OBS is null)or(Pessoal.OBS<>"DEMISSAO"))and(NOME Like "%A%"))order by nome)",
     R"(select * from "KRDD0101.MAR" AS Pessoal where(((Pessoal.OBS is null)or(Pessoal.OBS<>'DEMISSAO'))and(NOME Like '%A%'))order by nome)"},
};

TEST(Translate, DialectStatementsBecomeSQLiteText)
{
    for (const Case &c : cases)
        EXPECT_EQ(tr(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.what;
}

TEST(Translate, ListsTablesOncePerFileAndParametersInOrder)
{
    const auto t = sql::translate(
        R"(SELECT * FROM "KRDD0101.MAR" A, "krdd0101.mar" B WHERE A.LOTACAO = :LOT AND B.NOME LIKE :nome AND :lot = '')",
        catalogue);
    EXPECT_EQ(t.tables, QStringList{"KRDD0101.MAR"});
    EXPECT_EQ(t.params, (QStringList{"LOT", "NOME"}));
}

TEST(Translate, LookupFailurePropagates)
{
    EXPECT_THROW(sql::translate(R"(SELECT * FROM "NOSUCH.DBF" X)", catalogue), std::runtime_error);
}

TEST(Translate, DialectDates)
{
    const struct {
        const char *in;
        const char *out;
    } dates[] = {{"03/01/2008", "2008-03-01"},
                 {"3/1/2008", "2008-03-01"},
                 {"02/30/2008", ""},
                 {"2008-03-01", ""},
                 {"03/2008", ""},
                 {"12/31/1999", "1999-12-31"}};
    for (const auto &d : dates)
        EXPECT_EQ(sql::isoFromDialectDate(d.in), QString(d.out)) << d.in;
}

} // namespace
