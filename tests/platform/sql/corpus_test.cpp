// Every form of statement the program writes, run against a small month of DBF tables.
//
// The statements are written as the program composes them (file names and values in double quotes, aliases
// without AS, unqualified shared columns, dates "mm/dd/yyyy"), with table-name templates already expanded for
// entity 01, March 2008.
#include "platform/sql/connection.h"

#include "sql_fixture.h"
#include "sql_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sqltest;

namespace {

// Entity 01, March 2008. `withRows` false gives the same tables empty.
void buildMonth(const QString &dir, bool withRows)
{
    auto table = [&](const char *file, const char *layout, const QList<QVariantList> &rows) {
        makeTable(dir, file, layout, withRows ? rows : QList<QVariantList>{});
    };
    const char *personnel =
        "MATRICULA C 8; NOME C 40; OBS C 30; LOTACAO C 6; SISTEMA C 2; CPF C 11; PISPASEP C 11;"
        "DTADMISSAO D; DTAFAST D; CODESC C 3; CONTABANCO C 20; NUMDEPIR N 2; NUMDEPSF N 2;"
        "CARGO C 3; CLASSE C 2";
    table("KRDD0101.MAR", personnel,
          {
              {"0000011", "ANA LIMA", QVariant(), "001001", "01", "11111111111", "30000000003",
               d("2008-03-10"), QVariant(), "010", "123", 1, 0, "001", "A"},
              {"0000022", "BRUNO COSTA", "DEMISSAO", "001002", "02", "00000000000", "10000000001",
               d("2001-12-01"), d("2008-03-15"), "011", "00000000000000000000", 0, 2, "002", "B"},
              {"0000033", "CARLA DIAS", "FERIAS A", "002000", "01", QVariant(), "20000000002",
               d("2008-03-31"), QVariant(), "010", QVariant(), 0, 0, "001", "A"},
              {"0000044", "DÉBORA ÉVORA", "#N/TCM#", "002001", "03", "44444444444", "10000000001",
               d("1999-01-15"), d("2008-04-01"), "020", "555", 2, 1, "003", QVariant()},
          });
    const char *payroll =
        "MATRICULA C 8; OBS C 30; INSS N 12 2; IMPOSTO N 12 2; REMUNTOT N 12 2; LIQUIDO N 12 2;"
        "NUMDEPIR N 2; NUMDEPSF N 2; TIPOFOLHA C 1; COD1 C 3; PERC1 N 6 2; VALOR1 N 12 2;"
        "QUANT1 N 6 2; TEMPO1 N 6 2";
    const QList<QVariantList> payrollRows = {
        {"0000011", QVariant(), 110.0, 0.0, 1500.0, 1390.0, 1, 0, "A", "001", 0.0, 1500.0, 30.0, 0.0},
        {"0000022", "RESCISAO", 90.0, 10.0, 1000.0, 900.0, 0, 2, "B", "001", 0.0, 1000.0, 30.0, 0.0},
        {"0000033", "RESCISAO PARCIAL", 0.0, 0.0, 0.0, 0.0, 0, 0, "E", "002", 10.0, 0.0, 0.0, 0.0},
        {"0000055", QVariant(), 5.0, 0.0, 50.0, 45.0, 0, 0, "H", "003", 0.0, 50.0, 1.0, 0.0},
    };
    table("KRDD0102.MAR", payroll, payrollRows);
    table("KRDD0102.ABR", payroll, payrollRows.mid(0, 2));
    table("KRDD0102.C03", payroll, {payrollRows[1]});
    table("KRDD0105.MAR", "CODIGO C 3; DESCRICAO C 40; OBS C 20",
          {{"001", "AUXILIAR", "EFETIVO"}, {"002", "PROFESSOR", "EFETIVO"}, {"003", "VIGIA", QVariant()}});
    table("KRDD0106.MAR", "CODIGO C 6; DESCRICAO C 40; OBS C 20",
          {{"001000", "SECRETARIA DE ADMINISTRACAO", QVariant()},
           {"001001", "SETOR DE PESSOAL", QVariant()},
           {"001002", "SETOR DE COMPRAS", "EXTINTO"},
           {"002000", "SECRETARIA DE SAUDE", QVariant()},
           {"002001", "POSTO CENTRAL", QVariant()}});
    table("KRDD0125.MAR", "MATRICULA C 8; CARGO C 3", {{"0000022", "003"}});
    table(
        "KRDD0114.D08", "MATRICULA C 8; ADIANTA13 N 12 2; SALARIO13 N 12 2; MESADIANT N 2; DESCADIANT N 12 2",
        {{"0000011", 500.0, 0.0, 3, 0.0}, {"0000022", 0.0, 800.0, 0, 0.0}, {"0000033", 300.0, 0.0, 11, 0.0}});
    table("KRDD0116.DBF", "MATRICULA C 8; DTINI D; DIAS N 3",
          {{"0000011", d("2008-01-02"), 30}, {"0000022", d("2008-02-01"), 15}});
    table("KRDD0128.DBF", "MATRICULA C 8; ANORESC C 4; MESRESC C 2; VALOR N 12 2",
          {{"0000022", "2008", "03", 2500.0}, {"0000044", "2007", "12", 100.0}});
    table("KRDD9903.DBF", "CODIGO C 2; NOME C 40", {{"01", "PREFEITURA MUNICIPAL"}});
    table("KRDD9910.DBF", "CODIGO C 3; DESCRICAO C 30",
          {{"001", "SALARIO"}, {"002", "GRATIFICACAO"}, {"003", "ABONO"}, {"004", "DIARIAS"}});
    table("KRDD9912.DBF", "MATRICULA C 8; NOMEDEP C 40; OBS C 20",
          {{"0000011", "PEDRO LIMA", "IR"},
           {"0000022", "JULIA COSTA", QVariant()},
           {"0000022", "LUCAS COSTA", "IR/SF"}});
    table("KRDW0001.DBF", "ANO C 4; MES C 2; STATUS C 1", {{"2008", "03", "A"}});
    table("KRDW0520.DBF", "LOTACAO C 6; TPFPTCMCE C 1; DTCOMPFPAG C 7; VALOR N 12 2",
          {{"001001", "1", "03/2008", 10.0},
           {"001002", QVariant(), "02/2008", 20.0},
           {"002000", QVariant(), "03/2008", 30.0}});
    table("KRDW0540.DBF", "ITEM C 3; VALOR N 12 2", {{"001", 1.0}, {"002", 2.0}});
    table("KRDW9905.DBF", "CODIGO C 3; CODTCM C 5", {{"001", "AUX01"}, {"002", "PRO02"}});
    table("KRDW9906.DBF", "CODIGO C 6; CODORGAO C 5; STATUS C 1; PARAMETROS C 20",
          {{"001000", "00001", "1", "0000100002"},
           {"001001", "00002", "1", QVariant()},
           {"002000", "XX", "1", QVariant()},
           {"002001", "00003", "0", QVariant()}});
    table("KRDW9910.DBF", "CODIGO C 3; CODTCM C 5; DESCTOTAL C 30; DATDECEXT D; NUMDECEXT C 10; STATUS C 1",
          {{"001", "10001", "SALARIO BASE", QVariant(), QVariant(), "1"},
           {"002", "10002", "GRATIFICACAO", d("2008-03-20"), "12/2008", "1"},
           {"003", "10003", "ABONO", QVariant(), QVariant(), "0"}});
    table("KRDW9915.DBF", "MATRICULA C 8; BRASILEIRO C 1; CALCINSS C 1",
          {{"0000011", "S", "S"}, {"0000033", "N", QVariant()}});
    table("KRDW9917.DBF", "MATRICULA C 8; DTAFAST D; DTREINGRES D",
          {{"0000022", d("2008-01-10"), d("2008-03-01")},
           {"0000011", d("2008-02-10"), d("2008-03-31")},
           {"0000033", d("2008-02-10"), d("2008-04-01")}});
    table("KRDW9919.DBF", "SEQUENCIAL C 5; ANOCOMP C 4; MESCOMP C 2; FLAGFOLHA C 10; TIPOFOLHA C 1",
          {{"00001", "2008", "02", "0000000000", "A"},
           {"00002", "2008", "03", "1000000000", "A"},
           {"00003", "2008", "03", "0000000000", "B"}});
    table("KRDW9927.DBF", "MATRICULA C 8; DATEMPENHO D; DTPAGAMEN D; VALOR N 12 2",
          {{"0000011", d("2008-03-05"), d("2008-03-06"), 80.0},
           {"0000011", d("2008-02-05"), d("2008-03-20"), 40.0},
           {"0000022", d("2008-03-05"), d("2008-04-02"), 60.0}});
    table("KRDW9934.DBF", "SEQUENCIAL C 5; MATRICULA C 8; ANOCOMP C 4; MESCOMP C 2; STATUS C 1",
          {{"00002", "0000011", "2008", "03", "0"}, {"00003", "0000022", "2008", "03", "1"}});
    table("KRDW9935.DBF", "ID C 3; AM C 6; DT C 8; LI N 6; C1 C 250; C2 C 250; C3 C 250; C4 C 250",
          {{"951", "200803", "20080331", 1, "A1", QVariant(), QVariant(), QVariant()},
           {"951", "200802", "20080229", 1, "B1", QVariant(), QVariant(), QVariant()},
           {"952", "200803", "20080331", 1, "C1", QVariant(), QVariant(), QVariant()},
           {"951", "200712", "20071231", 1, "D1", QVariant(), QVariant(), QVariant()}});
    table("KRDW9937.DBF", "CARGO C 3; CLASSE C 2; NIVEL C 5; VALOR N 12 2",
          {{"001", "A", "N1", 1000.0}, {"001", "B", "N2", 1200.0}, {"002", "A", "N1", 2000.0}});
    table("KRD.INT", "CODIGO C 2; PASTA C 60", {{"01", "INTEGRA"}});
    table("PREFIX.240", "CDLOTACAO C 6; CDVINCULO C 2; CDITEMREMU C 5; VLITEMREMU N 12 2",
          {{"001001", "01", "10001", 100.0},
           {"001001", "02", "10001", 200.0},
           {"002000", "01", "10002", 50.0}});
    table("PREFIX.120", "CDPROJATIV C 4; DSPROJATIV C 30", {{"2001", "MANUTENCAO"}});
    table("PREFIX.180", "CDVINCULO C 2; DSVINCULO C 30", {{"01", "EFETIVO"}, {"02", "CONTRATADO"}});
    table("AP.DBF", "AM C 6; CPF C 11; NOME C 40",
          {{"200803", "11111111111", "ANA LIMA"}, {"200802", "11111111111", "ANA LIMA"}});
    table("AF.DBF", "AM C 6; MATRICULA C 8; VLITEMREMU N 12 2; CLASSIITEM C 1",
          {{"200803", "0000011", 100.0, "O"},
           {"200803", "0000011", 25.5, "E"},
           {"200803", "0000022", 7.0, QVariant()},
           {"200803", "0000022", 3.0, "O"}});
}

enum class Fixture { Month, EmptyMonth };

struct CorpusCase {
    const char *what;
    const char *statement;
    QStringList expected; // rows of the statement, or of `check` after a write
    QVariantMap params = {};
    const char *check = nullptr; // the SELECT that shows what a write did
    QStringList columns = {};    // result names, where the case is about them
    bool anyOrder = false;       // rows compared without regard to order
    Fixture fixture = Fixture::Month;
};

const QVariant D20080301 = QDate(2008, 3, 1);
const QVariant D20080331 = QDate(2008, 3, 31);

const QList<CorpusCase> &corpus()
{
    static const QList<CorpusCase>
        cases =
            {
                // ---- table naming ----
                {"quoted file name with an alias without AS",
                 R"(SELECT KRDW9919.SEQUENCIAL FROM "KRDW9919.DBF" KRDW9919 WHERE KRDW9919.MESCOMP = "03")",
                 {"00002", "00003"}},
                {"two blanks before the alias", R"(SELECT COUNT(*) FROM "KRDD0102.MAR"  FOLHA)", {"4"}},
                {"month extension, alias equal to the stem, qualified columns",
                 R"(SELECT KRDD0102.MATRICULA, KRDD0102.LIQUIDO FROM "KRDD0102.MAR" KRDD0102 ORDER BY KRDD0102.MATRICULA)",
                 {"0000011|1390", "0000022|900", "0000033|0", "0000055|45"}},
                {"complementary payroll extension",
                 R"(SELECT MATRICULA FROM "KRDD0102.C03" KRDD0102)",
                 {"0000022"}},
                {"13th-salary extension, mixed case everywhere",
                 R"(Select Decimo.salario13 from "krdd0114.d08" DECIMO where Decimo.MESADIANT = "0")",
                 {"800"}},
                {"numeric extension of another system's file",
                 R"(SELECT * FROM "PREFIX.240" IREMUNER WHERE (IREMUNER.CDLOTACAO="001001")AND(IREMUNER.CDVINCULO="01")AND(IREMUNER.CDITEMREMU="10001"))",
                 {"001001|01|10001|100"}},
                {"another system's files, the same alias in separate statements",
                 R"(SELECT * FROM "PREFIX.120" PROJATIV)",
                 {"2001|MANUTENCAO"}},
                {"SELECT * with a lower-case alias",
                 R"(SELECT * FROM "PREFIX.180" vinculos ORDER BY CDVINCULO)",
                 {"01|EFETIVO", "02|CONTRATADO"}},
                {"a table file with an extension of its own",
                 R"(SELECT PASTA FROM "KRD.INT" INTEGRA)",
                 {"INTEGRA"}},
                {"unquoted name without extension", "SELECT * FROM KRDW0001", {"2008|03|A"}},
                {"unquoted name with extension, lines of a list",
                 "SELECT MATRICULA, ANORESC, MESRESC\nFROM KRDD0128.DBF\nORDER BY ANORESC, MESRESC",
                 {"0000044|2007|12", "0000022|2008|03"}},
                {"unquoted name without extension, lines of a list",
                 "SELECT DESCRICAO\nFROM KRDD9910\nWHERE CODIGO = \"002\"",
                 {"GRATIFICACAO"}},
                {"lower-case file name", R"(select count(*) from "krdd0102.mar" FOLHA)", {"4"}},
                {"quoted file name without alias",
                 R"(Select * from "KRDD0105.MAR" where KRDD0105.CODIGO = "003")",
                 {"003|VIGIA|NULL"}},
                {"alias in other letter case than its qualifiers",
                 R"(SELECT KRDW9910.CODIGO FROM "KRDW9910.DBF" Krdw9910 WHERE (Krdw9910.STATUS = "1"))",
                 {"001", "002"}},
                {"entity register",
                 R"(SELECT NOME FROM "KRDD9903.DBF" Krdd9903 WHERE CODIGO = "01")",
                 {"PREFEITURA MUNICIPAL"}},
                {"folder tables of another kind",
                 R"(Select * from "AP.DBF" AGENTES WHERE AM = "200803")",
                 {"200803|11111111111|ANA LIMA"}},

                // ---- literals and parameters ----
                {"double-quoted value",
                 R"(SELECT MATRICULA FROM "KRDD0102.MAR" FOLHA WHERE (OBS <> "RESCISAO"))",
                 {"0000033"}},
                {"single-quoted value",
                 R"(SELECT MATRICULA FROM "KRDD0102.MAR" FOLHA WHERE ((FOLHA.OBS is null)or(FOLHA.OBS <> 'RESCISAO')))",
                 {"0000011", "0000033", "0000055"}},
                {"single and double quotes in one statement",
                 R"(SELECT NOMEDEP FROM KRDD9912 WHERE MATRICULA = "0000022" AND OBS LIKE '%SF%')",
                 {"LUCAS COSTA"}},
                {"the quote of the settings around values",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE (LOTACAO <> "") AND(SISTEMA="01"))",
                 {"0000011", "0000033"}},
                {"empty and zero-filled texts",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE (SISTEMA <> "09") and ((CONTABANCO<>"")and(CONTABANCO<>"00000000000000000000")))",
                 {"0000011", "0000044"}},
                {"a number column against a quoted month without leading zero",
                 R"(SELECT MATRICULA FROM "KRDD0114.D08" Decimo WHERE (Decimo.MESADIANT = "3"))",
                 {"0000011"}},
                {"numbers against literals",
                 R"(SELECT MATRICULA FROM "KRDD0114.D08" Decimo WHERE (Decimo.ADIANTA13 > 0))",
                 {"0000011", "0000033"}},
                {"a FROM line holding its WHERE, conditions added as lines",
                 "SELECT Decimo.MATRICULA FROM \"KRDD0114.D08\" Decimo where (Decimo.MESADIANT=3)\n AND "
                 "(Decimo.ADIANTA13 > 0)",
                 {"0000011"}},
                {"texts holding a year and a month",
                 R"(SELECT MATRICULA FROM "KRDD0128.DBF" KRDD0128 WHERE (MESRESC = "03") AND (ANORESC ="2008"))",
                 {"0000022"}},
                {"a literal followed by a blank",
                 "SELECT SEQUENCIAL FROM \"KRDW9919.DBF\" KRDW9919 WHERE ANOCOMP = \"2008\" \nAND MESCOMP = "
                 "\"03\" ",
                 {"00002", "00003"}},
                {"equalities joined by AND, one per line",
                 "SELECT SEQUENCIAL FROM \"KRDW9934.DBF\" KRDW9934\nWHERE MATRICULA = \"0000011\"\nAND "
                 "ANOCOMP = \"2008\"\nAND MESCOMP = \"03\"\nAND STATUS = \"0\"",
                 {"00002"}},
                {"date literals mm/dd/yyyy",
                 R"(SELECT CODIGO FROM "KRDW9910.DBF" Krdw9910 WHERE DATDECEXT BETWEEN "03/01/2008" AND "03/31/2008")",
                 {"002"}},
                {"distinct rows of a month by date literals",
                 R"(SELECT DISTINCT MATRICULA FROM "KRDW9927.DBF" KRDW9927 WHERE DTPAGAMEN BETWEEN "03/01/2008" AND "03/31/2008")",
                 {"0000011"}},
                {"text parameter and a quoted value",
                 R"(SELECT CODTCM FROM "KRDW9910.DBF" KRDW9910 WHERE CODIGO = :CODIGO and STATUS = "1")",
                 {"10002"},
                 {{"CODIGO", "002"}}},
                {"date-time parameter against a date field",
                 R"(SELECT VALOR FROM "KRDW9927.DBF" KRDW9927 WHERE (MATRICULA = :NUMMATRICULA) AND (DATEMPENHO = :DTPAGTO))",
                 {"80"},
                 {{"NUMMATRICULA", "0000011"}, {"DTPAGTO", QDateTime(QDate(2008, 3, 5), QTime(0, 0))}}},
                {"parameters of a position's levels",
                 R"(SELECT NIVEL, VALOR FROM "KRDW9937.DBF" NIVEIS WHERE (CLASSE = :CLASSE) AND (CARGO = :cargo))",
                 {"N2|1200"},
                 {{"CLASSE", "B"}, {"CARGO", "001"}}},
                {"date parameters with BETWEEN",
                 R"(SELECT MATRICULA FROM "KRDW9917.DBF" KRDW9917 WHERE DTREINGRES BETWEEN :DATAINI AND :DATAFIM ORDER BY MATRICULA)",
                 {"0000011", "0000022"},
                 {{"DATAINI", D20080301}, {"DATAFIM", D20080331}}},
                {"two pairs of date parameters",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL where (DTAFAST BETWEEN :DIAINI1 and :DIAFIM1)and(DTADMISSAO BETWEEN :DIAINI and :DIAFIM) and (SISTEMA = "02"))",
                 {"0000022"},
                 {{"DIAINI1", D20080301},
                  {"DIAFIM1", D20080331},
                  {"DIAINI", QDate(2001, 1, 1)},
                  {"DIAFIM", D20080331}}},
                {"lower-case between appended with ORDER BY",
                 R"(SELECT NOME FROM "KRDD0101.MAR" PESSOAL WHERE (SISTEMA = "01") AND (DTADMISSAO between :DTINI and :DTFIM) ORDER BY NOME)",
                 {"ANA LIMA", "CARLA DIAS"},
                 {{"DTINI", D20080301}, {"DTFIM", D20080331}}},
                {"integer parameter",
                 R"(SELECT MATRICULA FROM "KRDD0114.D08" Decimo where (ADIANTA13 > 0)and(MESADIANT = :ADIANTAMENTO))",
                 {"0000011"},
                 {{"ADIANTAMENTO", 3}}},
                {"LIKE against a text parameter",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE LOTACAO LIKE :SECRETARIA ORDER BY MATRICULA)",
                 {"0000011", "0000022"},
                 {{"SECRETARIA", "001%"}}},
                {"typed name as a LIKE parameter",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL where NOME LIKE  :NOME )",
                 {"0000022"},
                 {{"NOME", "%COSTA%"}}},
                {"string parameters",
                 R"(SELECT DIAS FROM "KRDD0116.DBF" FERIAS WHERE MATRICULA = :MAT)",
                 {"15"},
                 {{"MAT", "0000022"}}},
                {"a whole department as parameter",
                 R"(SELECT NOME FROM "KRDD0101.MAR" PESSOAL WHERE LOTACAO = :SETOR)",
                 {"CARLA DIAS"},
                 {{"SETOR", "002000"}}},
                {"one servant by registration",
                 R"(SELECT MATRICULA, OBS FROM "KRDD0101.MAR" PESSOAL WHERE MATRICULA = :MATRICULA)",
                 {"0000022|DEMISSAO"},
                 {{"MATRICULA", "0000022"}}},

                // ---- select lists ----
                {"same column from two tables",
                 R"(SELECT FOLHA.MATRICULA, FOLHA.INSS, FOLHA.IMPOSTO, FOLHA.REMUNTOT, PESSOAL.MATRICULA, PESSOAL.OBS FROM "KRDD0102.MAR" FOLHA, "KRDD0101.MAR" PESSOAL WHERE FOLHA.MATRICULA = PESSOAL.MATRICULA ORDER BY FOLHA.MATRICULA)",
                 {"0000011|110|0|1500|0000011|NULL", "0000022|90|10|1000|0000022|DEMISSAO",
                  "0000033|0|0|0|0000033|FERIAS A"},
                 {},
                 nullptr,
                 {"MATRICULA", "INSS", "IMPOSTO", "REMUNTOT", "MATRICULA_1", "OBS"}},
                {"notes of three tables",
                 R"(SELECT PESSOAL.OBS, FOLHA.OBS, KRDD9912.OBS, PESSOAL.NUMDEPIR, FOLHA.NUMDEPIR, FOLHA.NUMDEPSF, PESSOAL.NUMDEPSF FROM "KRDD0101.MAR" PESSOAL INNER JOIN "KRDD0102.MAR" FOLHA ON (FOLHA.MATRICULA = PESSOAL.MATRICULA) INNER JOIN "KRDD9912.DBF" KRDD9912 ON (KRDD9912.MATRICULA = PESSOAL.MATRICULA) WHERE KRDD9912.NOMEDEP = "PEDRO LIMA")",
                 {"NULL|NULL|IR|1|1|0|0"},
                 {},
                 nullptr,
                 {"OBS", "OBS_1", "OBS_2", "NUMDEPIR", "NUMDEPIR_1", "NUMDEPSF", "NUMDEPSF_1"}},
                {"MAX with an alias without AS",
                 R"(SELECT MAX(SEQUENCIAL) CODIGO FROM "KRDW9919.DBF" KRDW9919)",
                 {"00003"},
                 {},
                 nullptr,
                 {"CODIGO"}},
                {"MAX over no rows is NULL",
                 R"(SELECT MAX(SEQUENCIAL) CODIGO FROM "KRDW9919.DBF" KRDW9919)",
                 {"NULL"},
                 {},
                 nullptr,
                 {},
                 false,
                 Fixture::EmptyMonth},
                {"MAX of a value under a name",
                 R"(SELECT MAX(LIQUIDO) VRL FROM "KRDD0102.MAR" FOLHA)",
                 {"1390"},
                 {},
                 nullptr,
                 {"VRL"}},
                {"COUNT(*) under a name",
                 R"(SELECT COUNT(*) QTE FROM "KRDD0102.MAR" FOLHA WHERE TIPOFOLHA = :TIPO)",
                 {"1"},
                 {{"TIPO", "A"}},
                 nullptr,
                 {"QTE"}},
                {"COUNT(*) of an empty table",
                 R"(SELECT COUNT(*) TOTAL FROM "KRDW9935.DBF" KRDW9935)",
                 {"0"},
                 {},
                 nullptr,
                 {"TOTAL"},
                 false,
                 Fixture::EmptyMonth},
                {"count of a year's rows by the start of a text",
                 R"(SELECT COUNT(*) FROM "KRDW9935.DBF" KRDW9935 WHERE AM LIKE "2008%")",
                 {"3"}},
                {"sums by class, NULL over no rows",
                 R"(SELECT SUM(VLITEMREMU) FROM "AF.DBF" AF WHERE (AM = "200803") AND (CLASSIITEM = "O"))",
                 {"103"}},
                {"sum over rows with a blank class",
                 R"(SELECT SUM(VLITEMREMU) FROM "AF.DBF" AF WHERE CLASSIITEM IS NULL)",
                 {"7"}},
                {"sum over no rows",
                 R"(SELECT SUM(VLITEMREMU) FROM "AF.DBF" AF WHERE CLASSIITEM = "X")",
                 {"NULL"}},
                {"constant column and a qualified star",
                 R"(SELECT  'MAR' AS MES,  A.*  FROM "KRDD0128.DBF"  AS A WHERE A.ANORESC = "2008")",
                 {"MAR|0000022|2008|03|2500"},
                 {},
                 nullptr,
                 {"MES", "MATRICULA", "ANORESC", "MESRESC", "VALOR"}},
                {"column alias without AS after a qualified column",
                 R"(SELECT KRDD9910.CODIGO CODEVENTO, KRDD9910.DESCRICAO FROM "KRDD9910.DBF" Krdd9910 WHERE CODIGO = "003")",
                 {"003|ABONO"},
                 {},
                 nullptr,
                 {"CODEVENTO", "DESCRICAO"}},
                {"long column list over lines with trailing blanks",
                 "SELECT FOLHA.MATRICULA, \n FOLHA.INSS, \n FOLHA.LIQUIDO, \n FOLHA.COD1 \n FROM "
                 "\"KRDD0102.MAR\" FOLHA "
                 "\n WHERE FOLHA.TIPOFOLHA = \"H\"",
                 {"0000055|5|45|003"}},
                {"DISTINCT",
                 R"(SELECT DISTINCT OBS FROM "KRDD0105.MAR" KRDD0105 ORDER BY OBS)",
                 {"NULL", "EFETIVO"}},
                {"the columns of an empty result",
                 R"(SELECT * FROM "KRDW9937.DBF" NIVEIS)",
                 {},
                 {},
                 nullptr,
                 {"CARGO", "CLASSE", "NIVEL", "VALOR"},
                 false,
                 Fixture::EmptyMonth},
                {"UPPER on both sides of LIKE, accented letters",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE ( Upper(NOME) Like '%ÉVORA%' ))",
                 {"0000044"}},

                // ---- joins ----
                {"inner join",
                 R"(SELECT FOLHA.MATRICULA, PESSOAL.NOME FROM "KRDD0102.MAR" FOLHA INNER JOIN "KRDD0101.MAR" PESSOAL ON (PESSOAL.MATRICULA = FOLHA.MATRICULA) ORDER BY FOLHA.MATRICULA)",
                 {"0000011|ANA LIMA", "0000022|BRUNO COSTA", "0000033|CARLA DIAS"}},
                {"inner join of departments, ON in parentheses",
                 " SELECT Lotacao.CODIGO, Krdw9906.CODORGAO FROM \"KRDD0106.MAR\" Lotacao  INNER JOIN "
                 "\"KRDW9906.DBF\" "
                 "Krdw9906  ON  (Krdw9906.CODIGO = Lotacao.CODIGO)  ORDER BY Lotacao.CODIGO",
                 {"001000|00001", "001001|00002", "002000|XX", "002001|00003"}},
                {"left outer join keeps rows without a match",
                 R"(SELECT Krdd9910.CODIGO, KRDW9910.CODTCM FROM "KRDD9910.DBF" Krdd9910 LEFT OUTER JOIN "KRDW9910.DBF" KRDW9910 ON (KRDW9910.CODIGO = Krdd9910.CODIGO) ORDER BY Krdd9910.CODIGO)",
                 {"001|10001", "002|10002", "003|10003", "004|NULL"}},
                {"conditions on the outer side of a left join",
                 "SELECT Krdd9910.CODIGO CODEVENTO\nFROM \"KRDD9910.DBF\" Krdd9910\nLEFT OUTER JOIN "
                 "\"KRDW9910.DBF\" Krdw9910"
                 "\n ON (KRDW9910.CODIGO = Krdd9910.CODIGO) \nWHERE KRDW9910.DATDECEXT IS NULL\nAND "
                 "KRDW9910.NUMDECEXT IS NULL"
                 "\nAND (Krdw9910.STATUS = \"1\")",
                 {"001"}},
                {"left join of a template table with column prefixes",
                 R"(SELECT KRDD0102.MATRICULA, KRDD0102.LIQUIDO FROM "KRDD0102.MAR" KRDD0102 LEFT OUTER JOIN "KRDW9915.DBF" KRDW9915 ON (KRDW9915.MATRICULA = KRDD0102.MATRICULA) WHERE KRDW9915.CALCINSS = "S")",
                 {"0000011|1390"}},
                {"full join without OUTER, ON( in parentheses",
                 R"(SELECT FOLHA.MATRICULA, PESSOAL.MATRICULA FROM "KRDD0102.MAR"  FOLHA FULL JOIN  "KRDD0101.MAR" PESSOAL ON( PESSOAL.MATRICULA = FOLHA.MATRICULA))",
                 {"0000011|0000011", "0000022|0000022", "0000033|0000033", "0000055|NULL", "NULL|0000044"},
                 {},
                 nullptr,
                 {},
                 true},
                {"left outer join then inner join",
                 R"(SELECT PESSOAL.MATRICULA, KRDW9915.BRASILEIRO, KRDD9912.NOMEDEP FROM "KRDD0101.MAR" PESSOAL LEFT OUTER JOIN "KRDW9915.DBF" KRDW9915 ON KRDW9915.MATRICULA = PESSOAL.MATRICULA INNER JOIN "KRDD9912.DBF" KRDD9912 ON KRDD9912.MATRICULA = PESSOAL.MATRICULA ORDER BY KRDD9912.NOMEDEP)",
                 {"0000022|NULL|JULIA COSTA", "0000022|NULL|LUCAS COSTA", "0000011|S|PEDRO LIMA"}},
                {"a chain of inner joins",
                 R"(SELECT FOLHA.MATRICULA, KRDD0128.VALOR FROM "KRDD0102.MAR" FOLHA INNER JOIN "KRDD0101.MAR" PESSOAL ON PESSOAL.MATRICULA = FOLHA.MATRICULA INNER JOIN "KRDD0128.DBF" KRDD0128 ON KRDD0128.MATRICULA = PESSOAL.MATRICULA)",
                 {"0000022|2500"}},
                {"personnel with department, position and optional second position",
                 R"(SELECT PESSOAL.MATRICULA, LOTACAO.DESCRICAO, FUNCAO.DESCRICAO, FUNCAO2.CARGO FROM "KRDD0101.MAR" PESSOAL INNER JOIN "KRDD0106.MAR" LOTACAO ON (LOTACAO.CODIGO = PESSOAL.LOTACAO) INNER JOIN "KRDD0105.MAR" FUNCAO ON (FUNCAO.CODIGO = PESSOAL.CARGO) LEFT OUTER JOIN "KRDD0125.MAR" FUNCAO2 ON (FUNCAO2.MATRICULA = PESSOAL.MATRICULA) ORDER BY PESSOAL.MATRICULA)",
                 {"0000011|SETOR DE PESSOAL|AUXILIAR|NULL", "0000022|SETOR DE COMPRAS|PROFESSOR|003",
                  "0000033|SECRETARIA DE SAUDE|AUXILIAR|NULL", "0000044|POSTO CENTRAL|VIGIA|NULL"}},
                {"several left joins",
                 R"(SELECT PESSOAL.MATRICULA, KRDD0105.DESCRICAO, KRDW9905.CODTCM, KRDW9915.BRASILEIRO FROM "KRDD0101.MAR" PESSOAL LEFT OUTER JOIN "KRDD0105.MAR" KRDD0105 ON (KRDD0105.CODIGO = PESSOAL.CARGO) LEFT OUTER JOIN "KRDW9905.DBF" KRDW9905 ON (KRDW9905.CODIGO = PESSOAL.CARGO) LEFT OUTER JOIN "KRDW9915.DBF" KRDW9915 ON (KRDW9915.MATRICULA = PESSOAL.MATRICULA) ORDER BY PESSOAL.MATRICULA)",
                 {"0000011|AUXILIAR|AUX01|S", "0000022|PROFESSOR|PRO02|NULL", "0000033|AUXILIAR|AUX01|N",
                  "0000044|VIGIA|NULL|NULL"}},

                // ---- unqualified shared columns: the first table of the FROM list ----
                {"unqualified OBS and ORDER BY over payroll and personnel",
                 R"(SELECT FOLHA.MATRICULA FROM "KRDD0102.MAR" FOLHA INNER JOIN "KRDD0101.MAR" PESSOAL ON (PESSOAL.MATRICULA = FOLHA.MATRICULA) WHERE ((OBS is null)or(OBS <> "DEMISSAO")) ORDER BY MATRICULA)",
                 {"0000011", "0000022", "0000033"}},
                {"the same with personnel first",
                 R"(SELECT PESSOAL.MATRICULA FROM "KRDD0101.MAR" PESSOAL INNER JOIN "KRDD0102.MAR" FOLHA ON (PESSOAL.MATRICULA = FOLHA.MATRICULA) WHERE ((OBS is null)or(OBS <> "DEMISSAO")) ORDER BY MATRICULA)",
                 {"0000011", "0000033"}},
                {"unqualified CODIGO in WHERE and ORDER BY over two department tables",
                 R"(SELECT Lotacao.CODIGO, Krdw9906.CODORGAO FROM "KRDD0106.MAR" Lotacao INNER JOIN "KRDW9906.DBF" Krdw9906 ON (Krdw9906.CODIGO = Lotacao.CODIGO) WHERE CODIGO LIKE "%000" ORDER BY CODIGO )",
                 {"001000|00001", "002000|XX"}},
                {"ORDER BY a name that is a result column and a column of two tables",
                 R"(SELECT KRDW9910.CODIGO, KRDW9910.CODTCM, Krdd9910.CODIGO CODEVENTO FROM "KRDD9910.DBF" Krdd9910 LEFT OUTER JOIN "KRDW9910.DBF" Krdw9910 ON (KRDW9910.CODIGO = Krdd9910.CODIGO) ORDER BY CODIGO )",
                 {"NULL|NULL|004", "001|10001|001", "002|10002|002", "003|10003|003"}},
                {"unqualified registration in a dependants join",
                 R"(SELECT PESSOAL.NOME, KRDD9912.NOMEDEP FROM "KRDD0101.MAR" PESSOAL INNER JOIN "KRDD9912.DBF" KRDD9912 ON KRDD9912.MATRICULA = PESSOAL.MATRICULA WHERE (matricula = "0000022") ORDER BY KRDD9912.NOMEDEP)",
                 {"BRUNO COSTA|JULIA COSTA", "BRUNO COSTA|LUCAS COSTA"}},

                // ---- predicates ----
                {"IS NULL on blank fields",
                 R"(SELECT LOTACAO FROM "KRDW0520.DBF" KRDW0520 WHERE TPFPTCMCE IS NULL)",
                 {"001002", "002000"}},
                {"blank date and number of an act",
                 R"(SELECT CODIGO FROM "KRDW9910.DBF" KRDW9910 WHERE DATDECEXT IS NULL AND NUMDECEXT IS NULL)",
                 {"001", "003"}},
                {"IS NOT NULL and a zero-filled text",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE (SISTEMA <> "") and (CPF IS NOT NULL)AND(CPF <>"00000000000"))",
                 {"0000011", "0000044"}},
                {"OR list in nested parentheses",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE (LOTACAO LIKE "00%") AND((SISTEMA="01") OR (SISTEMA="02")))",
                 {"0000011", "0000022", "0000033"}},
                {"composed conditions without blanks, lower-case or",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE ( (SISTEMA = "01") or (SISTEMA = "03"))AND( (LOTACAO = "001001") or (lotacao = "002001")) )",
                 {"0000011", "0000044"}},
                {"OR chain of registrations",
                 "SELECT PESSOAL.NOME FROM \"KRDD0101.MAR\" PESSOAL WHERE ( (PESSOAL.matricula = "
                 "\"0000011\") or\n "
                 "(PESSOAL.matricula = \"0000033\"))",
                 {"ANA LIMA", "CARLA DIAS"}},
                {"OR chain of departments on a named personnel table",
                 R"(SELECT Pessoal.MATRICULA FROM "KRDD0101.MAR" Pessoal WHERE ((Pessoal.LOTACAO="001001") OR (Pessoal.LOTACAO="002000")))",
                 {"0000011", "0000033"}},
                {"LIKE ending in a mark",
                 R"(Select MATRICULA from "KRDD0101.MAR" PESSOAL where OBS LIKE "% A")",
                 {"0000033"}},
                {"LIKE with a prefix",
                 R"(SELECT CODIGO FROM "KRDD0106.MAR" Lotacao where CODIGO LIKE "002%" order by codigo)",
                 {"002000", "002001"}},
                {"LIKE contains",
                 R"(SELECT CODIGO FROM "KRDW9906.DBF" KRDW9906 WHERE PARAMETROS LIKE "%0000100002%")",
                 {"001000"}},
                {"NOT LIKE and LIKE",
                 R"(SELECT CODIGO FROM "KRDD0106.MAR" KRDD0106 WHERE CODIGO not LIKE "%000" and CODIGO LIKE "001%")",
                 {"001001", "001002"}},
                {"NOT LIKE or IS NULL",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE (OBS NOT LIKE "%#N/TCM#%") OR (OBS IS NULL ))",
                 {"0000011", "0000022", "0000033"}},
                {"appended fragment in parentheses",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE (SISTEMA = "01") AND ((OBS NOT LIKE "%#N/TCM#%") OR (OBS IS NULL )))",
                 {"0000011", "0000033"}},
                {"LIKE on a payroll note and a non-zero amount",
                 R"(SELECT FOLHA.MATRICULA FROM "KRDD0102.MAR" FOLHA WHERE (FOLHA.TIPOFOLHA <> "X") AND (FOLHA.OBS LIKE "%RESCISAO%")AND(FOLHA.LIQUIDO <> 0 ))",
                 {"0000022"}},
                {"equality on a payroll note",
                 R"(SELECT FOLHA.MATRICULA FROM "KRDD0102.MAR" FOLHA WHERE (FOLHA.LIQUIDO >= 0) AND(FOLHA.OBS = "RESCISAO"))",
                 {"0000022"}},
                {"amounts different from zero",
                 R"(SELECT MATRICULA FROM "KRDD0102.MAR" FOLHA WHERE (LIQUIDO<>0)OR(REMUNTOT<>0))",
                 {"0000011", "0000022", "0000055"}},
                {"school code by prefix",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE (SISTEMA <> "") and (CODESC like "01%"))",
                 {"0000011", "0000022", "0000033"}},
                {"organ not informed and secretarias",
                 R"(SELECT * FROM "KRDW9906.DBF" LOTACAO WHERE (CODORGAO <> "XX") AND (CODIGO LIKE "%000"))",
                 {"001000|00001|1|0000100002"}},
                {"none of three payroll kinds",
                 R"(SELECT MATRICULA FROM "KRDD0102.MAR" FOLHA WHERE (LIQUIDO >= 0) AND (TIPOFOLHA <> "B") AND (TIPOFOLHA <> "E") AND (TIPOFOLHA <> "H"))",
                 {"0000011"}},
                {"one of three payroll kinds",
                 R"(SELECT MATRICULA FROM "KRDD0102.MAR" FOLHA WHERE (LIQUIDO >= 0) AND ((TIPOFOLHA = "B") OR (TIPOFOLHA = "E") OR (TIPOFOLHA = "H")))",
                 {"0000022", "0000033", "0000055"}},
                {"WHERE with no blanks and NOME LIKE with two blanks",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE(((OBS is null)or(OBS<>"DEMISSAO"))and(NOME LIKE  "%A%")) order by nome)",
                 {"0000011", "0000033", "0000044"}},
                {"CPF with ORDER BY",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL where CPF = "11111111111" ORDER BY MATRICULA)",
                 {"0000011"}},

                // ---- ordering ----
                {"ORDER BY several qualified columns",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL ORDER BY PESSOAL.PISPASEP, PESSOAL.DTADMISSAO,  PESSOAL.SISTEMA )",
                 {"0000044", "0000022", "0000033", "0000011"}},
                {"ORDER BY lower-case column",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE CPF IS NOT NULL ORDER BY cpf)",
                 {"0000022", "0000011", "0000044"}},
                {"ORDER BY two columns without blank",
                 R"(SELECT NOME FROM "KRDD0101.MAR" PESSOAL ORDER BY LOTACAO,NOME)",
                 {"ANA LIMA", "BRUNO COSTA", "CARLA DIAS", "DÉBORA ÉVORA"}},
                {"ORDER BY a date",
                 R"(SELECT MATRICULA FROM "KRDD0101.MAR" PESSOAL WHERE DTAFAST IS NOT NULL order by DTAFAST)",
                 {"0000022", "0000044"}},
                {"no ORDER BY: record order",
                 R"(SELECT NOMEDEP FROM "KRDD9912.DBF" KRDD9912)",
                 {"PEDRO LIMA", "JULIA COSTA", "LUCAS COSTA"}},
                {"UNION of months ordered by registration",
                 "SELECT  'MAR' AS MES, A.MATRICULA, A.LIQUIDO FROM \"KRDD0102.MAR\" AS A WHERE A.LIQUIDO > "
                 "100 UNION  "
                 "SELECT  'ABR' AS MES, A.MATRICULA, A.LIQUIDO FROM \"KRDD0102.ABR\" AS A ORDER BY "
                 "MATRICULA ",
                 {"ABR|0000011|1390", "MAR|0000011|1390", "ABR|0000022|900", "MAR|0000022|900"}},

                // ---- writes ----
                {"UPDATE of a header by an unquoted name",
                 R"(UPDATE KRDW9919 SET FLAGFOLHA = "101" WHERE SEQUENCIAL = "00002")",
                 {"00002|101"},
                 {},
                 R"(SELECT SEQUENCIAL, FLAGFOLHA FROM "KRDW9919.DBF" K WHERE FLAGFOLHA LIKE "1%")"},
                {"UPDATE of many columns for all rows",
                 R"(UPDATE "KRDD0102.ABR" SET COD1 = "", PERC1 = 0, VALOR1 = 0, QUANT1 = 0, TEMPO1 = 0)",
                 {"0000011|NULL|0|0|0|0", "0000022|NULL|0|0|0|0"},
                 {},
                 R"(SELECT MATRICULA, COD1, PERC1, VALOR1, QUANT1, TEMPO1 FROM "KRDD0102.ABR" FOLHA)"},
                {"UPDATE with parameters",
                 R"(UPDATE "KRDD0102.ABR" SET INSS = :INSS, OBS = :OBS WHERE MATRICULA = :MATRICULA)",
                 {"0000011|99.5|FERIAS", "0000022|90|RESCISAO"},
                 {{"INSS", 99.5}, {"OBS", "FERIAS"}, {"MATRICULA", "0000011"}},
                 R"(SELECT MATRICULA, INSS, OBS FROM "KRDD0102.ABR" FOLHA)"},
                {"UPDATE composed from a table, a condition and assignments",
                 R"(UPDATE "KRDD0101.MAR" SET OBS = "DEMISSAO", DTAFAST = "03/31/2008" WHERE (MATRICULA = "0000011"))",
                 {"0000011|DEMISSAO|2008-03-31"},
                 {},
                 R"(SELECT MATRICULA, OBS, DTAFAST FROM "KRDD0101.MAR" P WHERE rowid = 1)"},
                {"DELETE with an alias",
                 R"(DELETE FROM "KRDW9919.DBF" Krdw9919 WHERE (ANOCOMP = "2008") AND (MESCOMP = "03"))",
                 {"00001"},
                 {},
                 R"(SELECT SEQUENCIAL FROM "KRDW9919.DBF" K)"},
                {"DELETE without WHERE",
                 R"(DELETE FROM "KRDW0540.DBF")",
                 {"0"},
                 {},
                 R"(SELECT COUNT(*) FROM "KRDW0540.DBF" K)"},
                {"DELETE of rows of another month",
                 R"(DELETE FROM "KRDW0520.DBF" KRDW0520 WHERE DTCOMPFPAG <> "03/2008")",
                 {"001001", "002000"},
                 {},
                 R"(SELECT LOTACAO FROM "KRDW0520.DBF" K)"},
                {"DELETE of a kind's rows of a month",
                 R"(DELETE FROM "KRDW9935.DBF" WHERE (AM = "200803") AND (ID = "951"))",
                 {"951|200802", "952|200803", "951|200712"},
                 {},
                 R"(SELECT ID, AM FROM "KRDW9935.DBF" K)"},
                {"DELETE of a year's rows by the start of a text",
                 R"(DELETE FROM "KRDW9935.DBF" WHERE AM LIKE "2008%")",
                 {"951|200712"},
                 {},
                 R"(SELECT ID, AM FROM "KRDW9935.DBF" K)"},
                {"DELETE of a registration's rows",
                 R"(DELETE FROM "KRDD0128.DBF" WHERE MATRICULA = :MATRICULA)",
                 {"0000044"},
                 {{"MATRICULA", "0000022"}},
                 R"(SELECT MATRICULA FROM "KRDD0128.DBF" K)"},
                {"INSERT with a column list and parameters, over lines",
                 "INSERT INTO \"KRDW9935.DBF\"\n(ID, AM, DT, LI, C1, C2, C3, C4)\nvalues\n ( :ID, :AM, :DT, "
                 ":LI, \n  :C1, :C2, "
                 ":C3, :C4 ) ",
                 {"959|200803|20080331|7|X'1|NULL|NULL|FIM"},
                 {{"ID", "959"},
                  {"AM", "200803"},
                  {"DT", "20080331"},
                  {"LI", 7},
                  {"C1", "X'1"},
                  {"C4", "FIM"}},
                 R"(SELECT ID, AM, DT, LI, C1, C2, C3, C4 FROM "KRDW9935.DBF" K WHERE ID = "959")"},
                {"INSERT with quoted literals and parameters",
                 R"(INSERT INTO "KRDW9935.DBF" (ID, AM, DT, LI, C1, C2, C3, C4) VALUES ("959", "200803", "20080331", "7", :C1, :C2, :C3, :C4))",
                 {"5|959|7|A|B|C|D"},
                 {{"C1", "A"}, {"C2", "B"}, {"C3", "C"}, {"C4", "D"}},
                 R"(SELECT rowid, ID, LI, C1, C2, C3, C4 FROM "KRDW9935.DBF" K WHERE ID = "959")"},
            };
    return cases;
}

QStringList run(sql::Connection &db, const QString &text, const QVariantMap &params, QStringList *columns)
{
    const sql::Result r = db.select(text, params);
    QStringList out;
    for (const QVariantList &row : r.rows)
        out.append(showRow(row));
    if (columns) {
        columns->clear();
        for (const sql::Column &c : r.columns)
            columns->append(c.name);
    }
    return out;
}

TEST(SqlCorpus, EveryStatementFormGivesTheExpectedRows)
{
    QTemporaryDir month, empty;
    buildMonth(month.path(), true);
    buildMonth(empty.path(), false);
    sql::Connection onMonth(month.path());
    sql::Connection onEmpty(empty.path());
    for (const CorpusCase &c : corpus()) {
        if (c.check)
            continue; // writes: below, each on a fresh folder
        sql::Connection &db = c.fixture == Fixture::Month ? onMonth : onEmpty;
        try {
            QStringList columns;
            QStringList got = run(db, QString::fromUtf8(c.statement), c.params, &columns);
            QStringList expected = c.expected;
            if (c.anyOrder) {
                got.sort();
                expected.sort();
            }
            EXPECT_EQ(got, expected) << c.what;
            if (!c.columns.isEmpty()) {
                EXPECT_EQ(columns, c.columns) << c.what;
            }
        } catch (const sql::Error &e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
}

TEST(SqlCorpus, EveryWriteFormChangesTheFiles)
{
    for (const CorpusCase &c : corpus()) {
        if (!c.check)
            continue;
        QTemporaryDir dir;
        buildMonth(dir.path(), true);
        sql::Connection db(dir.path());
        try {
            db.exec(QString::fromUtf8(c.statement), c.params);
            // A second connection reads the files afresh.
            sql::Connection reader(dir.path());
            EXPECT_EQ(run(reader, QString::fromUtf8(c.check), {}, nullptr), c.expected) << c.what;
        } catch (const sql::Error &e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
}

} // namespace
