/*
 * Runs GerarTabelasSIM against a temporary folder of xBase tables and checks what it writes, what
 * it returns and what it logs. The fixture fills the input tables and points the shared context at
 * them; a test then changes a row or an option, calls gera() and reads the month back through an
 * external Python script, so the output is not judged by the code that wrote it.
 * DemonstrarDiferencasSIM comes second in that chain, since it reads the generated tables and
 * updates the difference flag of the result. The last two tests need no folder and check the small
 * coding rules directly, with tables of input and expected value.
 */
#include "files/sim/tabelas_sim.h"

#include "common/cp1252.h"
#include "data/catalog.h"
#include "files/criticas.h"
#include "files/sim/classificacao_item.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "krd_test_source_dir.h"
#include "linhas_teste.h"

#include <gtest/gtest.h>

using namespace krd;
using namespace krd::files;

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace where QString lives. Inside the unnamed namespace below it would not be found, and
// failures would print a QString as a sequence of characters rather than text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using testes::Row;
using testes::acrescentaLinhas;

// Gives one object whose keys are table names and whose values are arrays of rows, restricted to
// the month `am` ("202403"). The checks inside are non-fatal: if the script fails, the JSON does
// not parse, the object is empty and the caller's own expectations fail in turn.
QJsonObject leTabelas(const QString &pasta, const QString &am)
{
    // The process is started without a shell, so the folder and the month reach the script as
    // separate arguments and need no quoting.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(KRD_TEST_SOURCE_DIR "/files/sim/tabelas_sim_reader.py"), pasta, am});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The rows of a table whose column `coluna` is `valor`.
QList<QJsonObject> onde(const QJsonObject &t, const char *tabela, const char *coluna, const QString &valor)
{
    // The comparison is on strings: a column that the reader delivers as a number or boolean
    // becomes "" here and cannot be searched this way. An unknown table gives an empty list, and
    // callers take `.value(0)`, which then yields an empty object instead of an out-of-range
    // access.
    QList<QJsonObject> r;
    for (const QJsonValue &v : t.value(QLatin1String(tabela)).toArray())
        if (v.toObject().value(QLatin1String(coluna)).toString() == valor)
            r << v.toObject();
    return r;
}

// Issue date of the payroll, shared by the servants' payroll rows and the headers; it comes back
// as "20240328" in FP and AF.
const QDate kEmissao(2024, 3, 28);

// March 2024 of entity 01: five servants of one organ (02) and unit (01) and one of a department the court
// does not know ("XX"); one without court data; pay items, concessions, terminations and two headers.
class TabelasSIM : public ::testing::Test {
protected:
    // Every test gets its own folder and its own copy of this data, so a test may delete rows or
    // tables freely. The expected values further down are worked out from these rows; changing one
    // amount or code here usually changes several tests.
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a folder
        // that could not be created.
        ASSERT_TRUE(dir.isValid());
        // Both paths keep their trailing slash because file names are simply appended to them.
        pasta = dir.path() + QLatin1Char('/');
        tabelas = pasta + QStringLiteral("TABELAS/");
        createSimTables(tabelas);
        // The organ comes from the department's row ending in 0000 and the unit from the full
        // code: 010001 gives organ 02 (row 010000) and unit 01. Department 020001 falls under
        // 020000, whose organ is "XX", which keeps servant 000044-4 out of the tables.
        acrescentaLinhas(pasta, "KRDW9906.DBF",
               {{{"CODIGO", "010000"}, {"CODORGAO", "02"}, {"STATUS", "1"}},
                {{"CODIGO", "010001"}, {"CODORGAO", "01"}, {"STATUS", "1"}},
                {{"CODIGO", "020000"}, {"CODORGAO", "XX"}, {"STATUS", "1"}},
                {{"CODIGO", "020001"}, {"CODORGAO", "01"}, {"STATUS", "1"}}});
        acrescentaLinhas(pasta, "KRDD0106.MAR", {{{"CODIGO", "010001"}, {"DESCRICAO", "SETOR"}}});
        acrescentaLinhas(pasta, "KRDD0105.MAR", {{{"CODIGO", "001"}, {"CARGO", "VIGIA"}, {"CBO", "517420"}},
                                       {{"CODIGO", "002"}, {"CARGO", "GARI"}, {"CBO", "514215"}}});
        // Only position 001 has court data. Servant 000066-5 holds position 002 and so shows what
        // happens when nothing is declared.
        acrescentaLinhas(pasta, "KRDW9905.DBF", {{{"CODIGO", "001"}, {"TCMDADOS", "AB C"}, {"STATUS", "1"}}});
        auto servidor = [](const char *m, const char *lot, const char *funcao, const char *sistema, const char *cpf,
                           const char *horas) {
            return Row{{"MATRICULA", m}, {"LOTACAO", lot},  {"FUNCAO", funcao},   {"SISTEMA", sistema},
                       {"CPF", cpf},     {"HORTRAB", horas}, {"NOME", QStringLiteral("SERVIDOR ") + m}};
        };
        Row ana = servidor("000011-8", "010001", "001", "2", "11111111111", "6");
        ana.insert("ENDERECO", "RUA A");
        ana.insert("BAIRRO", "CENTRO");
        ana.insert("CIDADE", "FORTALEZA");
        ana.insert("UF", "CE");
        ana.insert("CEP", "60000000");
        acrescentaLinhas(pasta, "KRDD0101.MAR",
               {ana, servidor("000022-3", "010001", "001", "2", "22222222222", "44"),
                servidor("000033-9", "010001", "001", "2", "33333333333", "20"),
                servidor("000044-4", "020001", "001", "2", "44444444444", ""),
                servidor("000055-0", "010001", "001", "2", "55555555555", ""),
                servidor("000066-5", "010001", "002", "9", "66666666666", "")});
        // 000055-0 has no row here on purpose: he is the servant without court data and must not
        // appear in AP. The re-admission of 000033-9 lies within the month, which is what produces
        // the RA row.
        acrescentaLinhas(pasta, "KRDW9915.DBF",
               {{{"MATRICULA", "000011-8"}, {"NUMDECRETO", "12 345"}},
                {{"MATRICULA", "000022-3"}},
                {{"MATRICULA", "000033-9"},
                 {"DTREINGRES", QDate(2024, 3, 10)},
                 {"NUREINGRES", "R-1"},
                 {"TPREINGRES", "B"}},
                {{"MATRICULA", "000044-4"}},
                {{"MATRICULA", "000066-5"}}});
        auto evento = [](const char *codigo, const char *natureza) {
            return Row{{"CODIGO", codigo}, {"DESCRICAO", QStringLiteral("EVENTO ") + codigo}, {"NATUREZA", natureza}};
        };
        acrescentaLinhas(pasta, "KRDD9910.DBF",
               {evento("B3", "P"), evento("05", "P"), evento("K8", "D"), evento("07", "P"), evento("C1", "P"),
                evento("K1", "P"), evento("X9", "P")});
        // The first character of FLAGS gives the kind of item and the second its class: "1A" ends
        // as R/A, and "2" as D with no class. A CODTCM replaces the code derived from the item, so
        // 07 and C1, both with "7", meet in 1007.
        auto corte = [](const char *codigo, const char *flags, const char *codtcm = "") {
            return Row{{"CODIGO", codigo}, {"FLAGS", flags}, {"CODTCM", codtcm}, {"STATUS", "1"}};
        };
        // The extinction date falls in the month processed, so X9 goes to ER and drops out of IR
        // and CR, although a concession for it exists below.
        Row extinto = corte("X9", "1O");
        extinto.insert("NUMDECEXT", "3/2024");
        extinto.insert("DATDECEXT", QDate(2024, 3, 5));
        acrescentaLinhas(pasta, "KRDW9910.DBF",
               {corte("B3", "1A"), corte("05", "1"), corte("K8", "2"), corte("07", "1E", "7"), corte("C1", "1O", "7"),
                corte("K1", "1O"), extinto});
        // Neither 07 nor K3 is conceded to anybody, yet the payroll below pays both; that is the
        // source of the two entries expected in naoConcedidos.
        auto concede = [](const char *m, const char *item) { return Row{{"MATRICULA", m}, {"CODITEM", item}}; };
        acrescentaLinhas(pasta, "KRDW9933.DBF",
               {concede("000011-8", "K1"), concede("000011-8", "B3"), concede("000011-8", "05"),
                concede("000011-8", "K8"), concede("000011-8", "X9"), concede("000066-5", "K1"),
                concede("000066-5", "K8"), concede("000033-9", "K1"), concede("000022-3", "K1"),
                concede("000044-4", "K1")});
        // Fixed columns and numbered event pairs are both used. SALARIO becomes item K1 and INSS
        // item K8; VALEXTRAS and VALEXTRA1 add up to K3 (10 + 5 = 15); B3 stands in two pairs and
        // must come out once as 100 + 50 = 150.
        acrescentaLinhas(pasta, "KRDD0102.MAR",
               {{{"MATRICULA", "000011-8"},
                 {"SALARIO", 1500.0},
                 {"INSS", 165.0},
                 {"VALEXTRAS", 10.0},
                 {"VALEXTRA1", 5.0},
                 {"COD1", "B3"},
                 {"VALOR1", 100.0},
                 {"COD2", "B3"},
                 {"VALOR2", 50.0},
                 {"COD3", "07"},
                 {"VALOR3", 30.0},
                 {"COD4", "05"},
                 {"VALOR4", 20.0}},
                {{"MATRICULA", "000066-5"}, {"SALARIO", 1000.0}, {"INSS", 80.0}},
                {{"MATRICULA", "000022-3"}, {"SALARIO", 800.0}},
                {{"MATRICULA", "000033-9"}, {"SALARIO", 700.0}},
                {{"MATRICULA", "000044-4"}, {"SALARIO", 900.0}}});
        QList<Row> lista;
        for (const char *m : {"000011-8", "000066-5", "000022-3", "000033-9", "000044-4"})
            lista << Row{{"MATRICULA", m},        {"SEQUENCIAL", "00001"}, {"TIPOFOLHA", "A"},
                         {"ANOCOMP", "2024"},     {"MESCOMP", "03"},       {"DTEMISSAO", kEmissao},
                         {"STATUS", "0"}};
        acrescentaLinhas(pasta, "KRDW9934.DBF", lista);
        // Apart from sequence, flag and totals, the headers are identical, so the first two fall
        // on one FP key. The third has a flag starting with "1" and is left out, which is why its
        // 500 and 5 appear in no expected total.
        auto cabecalho = [](const char *seq, const char *flag, double vantagens, double descontos) {
            return Row{{"SEQUENCIAL", seq},  {"TIPOFOLHA", "A"},   {"ANOCOMP", "2024"},
                       {"MESCOMP", "03"},    {"ANOREF", "2024"},   {"MESREF", "03"},
                       {"DTEMISSAO", kEmissao}, {"FLAGFOLHA", flag}, {"TOTVANTAG", vantagens},
                       {"TOTDESCON", descontos}, {"TOTEXTRA", 0.0}, {"PARAMETROS", "00002000010####"}};
        };
        acrescentaLinhas(pasta, "KRDW9919.DBF",
               {cabecalho("00001", "0000000000", 3000, 200), cabecalho("00002", "0", 1000, 45),
                cabecalho("00003", "1000000000", 500, 5)});
        // One termination in the month, for DS, and one of November 2023, which is reported only
        // through the re-admission of the same servant.
        acrescentaLinhas(pasta, "KRDW9928.DBF",
               {{{"MATRICULA", "000022-3"},
                 {"ANORESC", "2024"},
                 {"MESRESC", "03"},
                 {"TIPDESLIG", "B"},
                 {"EXPDESLIG", "A"},
                 {"NUMDESLIG", "5/2024"},
                 {"DATDESLIG", QDate(2024, 3, 15)}},
                {{"MATRICULA", "000033-9"},
                 {"ANORESC", "2023"},
                 {"MESRESC", "11"},
                 {"NUMDESLIG", "7/2023"},
                 {"DATDESLIG", QDate(2023, 11, 20)}}});
        // A dependant with a note: a termination without a pensioner's CPF must not take him.
        acrescentaLinhas(pasta, "KRDD9912.DBF", {{{"MATRICULA", "000022-3"}, {"NOMEDEP", "FILHO"}, {"OBS", "QUALQUER"}}});

        // The context keeps plain pointers to `db` and `log`, which the fixture owns, so both must
        // outlive each call that uses the context.
        db.open(pasta);
        contexto.connection = &db;
        contexto.folder = pasta;
        contexto.entityCode = QStringLiteral("01");
        contexto.year = QStringLiteral("2024");
        // The month name matches the extension of the monthly tables written above (KRDD0101.MAR
        // and so on).
        contexto.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
        contexto.selection.sim.EditCodMunicipio = QStringLiteral("123");
        contexto.selection.sim.EditVERSAOORCAMENTO = QStringLiteral("202400");
        log.abreEmMemoria();
        contexto.criticas = &log;
        opcoes.pasta = tabelas;
        // Describes bond 2 only. Servant 000066-5 has SISTEMA "9" and therefore finds no entry.
        opcoes.memoVinculos = {QStringLiteral("[VINC2]=ABBBB")};
    }

    // Throws Recusa when the run is refused; tests that expect a refusal have to catch it.
    ResultadoTabelasSIM gera() { return GerarTabelasSIM(contexto, opcoes); }
    // The log holds CP1252 bytes; they are decoded so that accented messages can be compared with
    // QString literals.
    QString textoLog() const { return fromCp1252(log.conteudo()); }

    // Declared first and so destroyed last: the connection and the log are gone before the folder
    // is deleted.
    QTemporaryDir dir;
    QString pasta, tabelas;
    sql::Connection db;
    Context contexto;
    ArquivoCriticas log;
    OpcoesTabelasSIM opcoes;
};

TEST_F(TabelasSIM, MonthRunFillsTheTablesAsTheRulesSay)
{
    const ResultadoTabelasSIM r = gera();
    const QJsonObject t = leTabelas(tabelas, QStringLiteral("202403"));

    // Agents: the selected servants with court data outside "XX" departments.
    QStringList ap;
    for (const QJsonValue &v : t.value("AP").toArray())
        ap << v.toObject().value("MATRMUNICI").toString();
    // Sorted so that the check does not depend on the order in which the rows were written.
    ap.sort();
    EXPECT_EQ(ap, (QStringList{"000011-8", "000022-3", "000033-9", "000066-5"}));
    const QJsonObject ana = onde(t, "AP", "MATRMUNICI", "000011-8").value(0);
    EXPECT_EQ(ana.value("CDORGAO").toString(), "02");
    EXPECT_EQ(ana.value("CDUNIDADE").toString(), "01");
    EXPECT_EQ(ana.value("FRMINGRESS").toString(), "C"); // A from the position's court data
    EXPECT_EQ(ana.value("TIPOVINCUL").toString(), "M"); // B from the position's court data
    // The digits of "12 345" are kept without the blank and filled with zeros to ten places.
    EXPECT_EQ(ana.value("NUEXPENOME").toString(), "0000012345");
    EXPECT_EQ(ana.value("CDCARGAGEN").toString(), "02");
    EXPECT_EQ(ana.value("CODCBO").toString(), "517420");
    EXPECT_EQ(ana.value("FONEAGENTE").toString(), "0");
    EXPECT_EQ(ana.value("ENDEREAGEN").toString(), "RUA A,CENTRO,FORTALEZA/CE,60000000");
    EXPECT_EQ(ana.value("DTENVIO").toString(), "2024-03-31");
    // The default is true so that a missing column fails the check instead of passing as false.
    EXPECT_EQ(ana.value("REGIMPOR").toBool(true), false);
    const QHash<QString, QString> horas{{"000011-8", "30"}, {"000022-3", "40"}, {"000033-9", "20"}, {"000066-5", "40"}};
    for (auto it = horas.cbegin(); it != horas.cend(); ++it)
        EXPECT_EQ(onde(t, "AP", "MATRMUNICI", it.key()).value(0).value("CARHORSEMA").toString(), it.value())
            << it.key().toStdString();
    // Neither the servant's own data nor his bond give a forma de ingresso or relação: both are taken as A.
    const QJsonObject semParametros = onde(t, "AP", "MATRMUNICI", "000066-5").value(0);
    EXPECT_EQ(semParametros.value("FRMINGRESS").toString(), "C");
    EXPECT_EQ(semParametros.value("TIPOVINCUL").toString(), "J");

    // Terminations of the month; a re-admission finds its termination of an earlier month.
    ASSERT_EQ(t.value("DS").toArray().size(), 1);
    const QJsonObject ds = t.value("DS").toArray().at(0).toObject();
    EXPECT_EQ(ds.value("CDCPFAGENT").toString(), "22222222222");
    // The number before the slash is filled to five digits: "5/2024" becomes "00005/2024".
    EXPECT_EQ(ds.value("NUEXPEDESL").toString(), "00005/2024");
    EXPECT_EQ(ds.value("TPDESLIGA").toString(), "O");
    EXPECT_EQ(ds.value("DTEXPEDESL").toString(), "20240315");
    EXPECT_EQ(ds.value("NOMEPENSIO").toString(), "");
    ASSERT_EQ(t.value("RA").toArray().size(), 1);
    const QJsonObject ra = t.value("RA").toArray().at(0).toObject();
    EXPECT_EQ(ra.value("CDCPFAGENT").toString(), "33333333333");
    EXPECT_EQ(ra.value("NUEXPEDESL").toString(), "00007/2023");
    EXPECT_EQ(ra.value("NUEXPEREIN").toString(), "R-1");
    EXPECT_EQ(ra.value("TPREINGRES").toString(), "C");

    // Items in force: one row per court code (07 and C1 share 007); the extinguished one only in ER.
    QHash<QString, QString> ir;
    // Kind and class are joined into one value per code. For the shared code 1007 the expected
    // class is E, that of item 07, and not the O of C1.
    for (const QJsonValue &v : t.value("IR").toArray())
        ir.insert(v.toObject().value("CDITEMREMU").toString(),
                  v.toObject().value("TPITEMREMU").toString() + u'/' + v.toObject().value("CLASSIITEM").toString());
    EXPECT_EQ(ir, (QHash<QString, QString>{
                      {"1113", "R/A"}, {"1005", "R/O"}, {"1908", "D/"}, {"1007", "R/E"}, {"1901", "R/O"}}));
    EXPECT_EQ(t.value("ER").toArray().size(), 1);

    // Concessions of items in force only (X9 is extinguished).
    EXPECT_EQ(t.value("CR").toArray().size(), 8);
    EXPECT_TRUE(onde(t, "CR", "CDITEMREMU", "1330").isEmpty());

    // One payroll header row for the two headers of one key, their totals summed.
    ASSERT_EQ(t.value("FP").toArray().size(), 1);
    const QJsonObject fp = t.value("FP").toArray().at(0).toObject();
    EXPECT_DOUBLE_EQ(fp.value("TTPROVORCA").toDouble(), 4000.0);
    EXPECT_DOUBLE_EQ(fp.value("TTDEDUCOES").toDouble(), 245.0);
    EXPECT_EQ(fp.value("TPFOPAGAME").toString(), "AN");
    EXPECT_EQ(fp.value("DTEMISFPAG").toString(), "20240328");
    EXPECT_EQ(fp.value("CDORGAO").toString() + fp.value("CDUNIDADE").toString(), "0201");
    const sql::Result flags =
        db.select(QStringLiteral("SELECT SEQUENCIAL, FLAGFOLHA FROM \"KRDW9919.DBF\" H ORDER BY SEQUENCIAL"));
    // Fatal on purpose, because the rows are indexed directly afterwards.
    ASSERT_EQ(flags.rows.size(), 3);
    // The sent mark goes into the third character, and a shorter flag just gets it appended ("0"
    // becomes "01"). The leading "0" survives, so the header is picked up again by a later run;
    // the third header was not taken and stays unmarked.
    EXPECT_EQ(flags.rows[0][1].toString(), "0010000000");
    EXPECT_EQ(flags.rows[1][1].toString(), "01");
    EXPECT_EQ(flags.rows[2][1].toString(), "1000000000");

    // Pay items per agent and item: the payroll's amounts of the conceded items (B3 twice summed).
    QMap<QString, double> af;
    for (const QJsonValue &v : t.value("AF").toArray()) {
        const QJsonObject o = v.toObject();
        EXPECT_EQ(o.value("TPFOPAGAME").toString() + o.value("DTEMISFPAG").toString(), "AN20240328");
        // Adds up instead of assigning, so the check holds for the total of an agent and item even
        // if it is spread over several AF rows.
        af[o.value("CDCPFAGENT").toString() + u' ' + o.value("CDITEMREMU").toString()] += o.value("VLITEMREMU").toDouble();
    }
    const QMap<QString, double> esperado{
        {"11111111111 1901", 1500}, {"11111111111 1113", 150}, {"11111111111 1005", 20}, {"11111111111 1908", 165},
        {"66666666666 1901", 1000}, {"66666666666 1908", 80},  {"22222222222 1901", 800}, {"33333333333 1901", 700}};
    EXPECT_EQ(af, esperado);
    EXPECT_EQ(onde(t, "AF", "CDITEMREMU", "1113").value(0).value("CLASSIITEM").toString(), "A");
    EXPECT_EQ(onde(t, "AF", "CDITEMREMU", "1908").value(0).value("CLASSIITEM").toString(), "");

    // What was paid without a concession is listed, not written: K3 (10 + 5) and the event 07.
    QStringList naoConcedidos;
    for (const ItemNaoConcedido &i : r.naoConcedidos)
        naoConcedidos << i.CPF + u' ' + i.CODTCM + u' ' + QString::number(i.valor);
    EXPECT_EQ(naoConcedidos, (QStringList{"11111111111 1903 15", "11111111111 1007 30"}));
    EXPECT_EQ(r.linhas.value("AP"), 4);
    // Items paid without a concession do not raise this flag by themselves: two were listed just
    // above and it is still false.
    EXPECT_FALSE(r.DiferencasEncontradas);
}

TEST_F(TabelasSIM, RepeatedRunReplacesTheMonthAndKeepsOtherMonths)
{
    // This row has the same key as the one March will write and differs only in AM, so a deletion
    // or update that ignored AM would destroy it.
    acrescentaLinhas(tabelas, "FP.DBF",
           {{{"AM", "202402"}, {"TPDOCUMENT", "958"}, {"CDTCMCE", "123"}, {"DTVERORCA", "202400"}, {"CDORGAO", "02"},
             {"CDUNIDADE", "01"}, {"DTCOMPFPAG", "202403"}, {"TPFOPAGAME", "AN"}, {"DTEMISFPAG", "20240328"},
             {"TTPROVORCA", 7.0}}});
    gera();
    // The headers sent stay "0..." and are taken again.
    gera();
    const QJsonObject t = leTabelas(tabelas, QStringLiteral("202403"));
    EXPECT_EQ(t.value("AP").toArray().size(), 4);
    EXPECT_EQ(t.value("CR").toArray().size(), 8);
    ASSERT_EQ(t.value("FP").toArray().size(), 1);
    EXPECT_DOUBLE_EQ(t.value("FP").toArray().at(0).toObject().value("TTPROVORCA").toDouble(), 4000.0);
    double salario = 0;
    for (const QJsonObject &o : onde(t, "AF", "CDITEMREMU", "1901"))
        salario += o.value("VLITEMREMU").toDouble();
    // The four salaries, 1500 + 1000 + 800 + 700. Rows left over from the first run would make it
    // 8000.
    EXPECT_DOUBLE_EQ(salario, 4000.0);
    // A row of another month with the same key stays as it was.
    const QJsonArray fevereiro = leTabelas(tabelas, QStringLiteral("202402")).value("FP").toArray();
    ASSERT_EQ(fevereiro.size(), 1);
    EXPECT_DOUBLE_EQ(fevereiro.at(0).toObject().value("TTPROVORCA").toDouble(), 7.0);
}

TEST_F(TabelasSIM, FixedItemWithoutPayrollHeaderIsLoggedAndAgentReported)
{
    // Removes all headers while the servants' payroll rows remain.
    db.exec(QStringLiteral("DELETE FROM \"KRDW9919.DBF\""));
    const ResultadoTabelasSIM r = gera();
    const QJsonObject t = leTabelas(tabelas, QStringLiteral("202403"));
    // Event items need no header; fixed columns do.
    QStringList itens;
    for (const QJsonValue &v : t.value("AF").toArray())
        itens << v.toObject().value("CDITEMREMU").toString();
    itens.sort();
    EXPECT_EQ(itens, (QStringList{"1005", "1113"}));
    // Two fixed items each for 000011-8 and 000066-5 (salary and INSS) and one salary each for
    // 000022-3 and 000033-9. The surviving codes 1005 and 1113 are event items of 000011-8.
    EXPECT_EQ(r.itensDescartados, 6);
    EXPECT_TRUE(r.DiferencasEncontradas);
    const QString texto = textoLog();
    EXPECT_TRUE(texto.contains(QStringLiteral("* ERRO! *  Item <K1> de 1.500,00 sem Folha de Pagamento (FP) do tipo AN "
                                              "no órgão 02 unidade 01: não incluído no AF.\r\n")))
        << texto.toStdString();
    // The agent is reported even though his two event items were written.
    EXPECT_TRUE(texto.contains(QStringLiteral("* ERRO! *  Linha do Fuincionário <000011-8 SERVIDOR 000011-8> não "
                                              "informada\r\n")));
}

TEST_F(TabelasSIM, RefusesBeforeWritingWhenTablesOrCodeAreMissing)
{
    // Turns the outcome into text: the refusal's message, or "(gerou)" if the run went through, so
    // a missing refusal shows up as a readable mismatch.
    auto recusa = [this]() -> QString {
        try {
            gera();
        } catch (const Recusa &r) {
            return r.mensagem();
        }
        return QStringLiteral("(gerou)");
    };
    // Each setting is restored before the next one is broken, so that every refusal has exactly
    // one cause.
    contexto.selection.sim.EditCodMunicipio.clear();
    EXPECT_EQ(recusa(), QStringLiteral("Informe o código do município (TCM)."));
    contexto.selection.sim.EditCodMunicipio = QStringLiteral("123");
    opcoes.pasta.clear();
    EXPECT_EQ(recusa(), QStringLiteral("Informe a pasta das tabelas do SIM."));
    opcoes.pasta = tabelas;
    xbase::Table::remove(tabelas + QStringLiteral("AF.DBF"));
    EXPECT_EQ(recusa(), QStringLiteral("Tabelas do SIM não encontradas na pasta ") + tabelas + QStringLiteral(": AF.DBF"));
    // Nothing was written: no header marked, no row in the tables.
    EXPECT_TRUE(db.select(QStringLiteral("SELECT * FROM \"KRDW9919.DBF\" H WHERE FLAGFOLHA = \"0010000000\""))
                    .rows.isEmpty());
    // AP.DBF was present throughout, so an empty table shows that the check for missing tables
    // comes before any writing.
    EXPECT_EQ(xbase::Table::open(tabelas + QStringLiteral("AP.DBF"))->recordCount(), 0);
}

TEST_F(TabelasSIM, DifferencesStatementByteExact)
{
    // Not const, because the call below receives the flag and changes it: it is false after gera()
    // with this data and true once the statement finds the difference.
    ResultadoTabelasSIM r = gera();
    ArquivoCriticas demonstracao;
    demonstracao.abreEmMemoria();
    // A separate log keeps messages from the generation out of the byte comparison. From here the
    // context points at a local object, so it must not be used after this test ends.
    contexto.criticas = &demonstracao;
    DemonstrarDiferencasSIM(contexto, QStringLiteral("202403"), tabelas, r.DiferencasEncontradas);
    // The header says 4000,00 of budget earnings; the items classed O make 4020,00 (1005 is one of them).
    const QString regua(50, u'-');
    // Deductions agree because 165 + 80 = 245. Item 1113 has class A, so its 150 enters neither
    // earnings total. The first and fourth lines are empty while the separators between the blocks
    // are 50 spaces; the two are not interchangeable here.
    const QStringList esperado{
        QString(),
        regua,
        QStringLiteral("    * DEMONSTRAÇÃO DE DIFERÊNÇAS ENCONTRADAS *    "),
        QString(),
        regua,
        QStringLiteral("      ORGÃO = 02 UNIDADE = 01 TIPO FOLHA = AN     "),
        regua,
        QStringLiteral("TOT. ORÇAMENTÁRIO NA FOLHA DE PAGAMENTO (FP) =            4.000,00"),
        QStringLiteral("TOT. ORÇAMENTÁRIO NA DETALHA DA FOLHA   (AF) =            4.020,00"),
        QStringLiteral("                                   DIFERENÇA =              -20,00"),
        QString(50, u' '),
        QStringLiteral("TOT. EXTRA-ORÇAM. NA FOLHA DE PAGAMENTO (FP) =                0,00"),
        QStringLiteral("TOT. EXTRA-ORÇAM. NA DETALHA DA FOLHA   (AF) =                0,00"),
        QStringLiteral("                                   DIFERENÇA =                0,00"),
        QString(50, u' '),
        QStringLiteral("TOTAL DESCONTOS NA FOLHA DE PAGAMENTO   (FP) =              245,00"),
        QStringLiteral("TOTAL DESCONTOS NA DETALHA DA FOLHA     (AF) =              245,00"),
        QStringLiteral("                                    DIFERENÇA=                0,00"),
    };
    // Each line ends in CR LF, the last one included, hence the extra pair after the join.
    EXPECT_EQ(fromCp1252(demonstracao.conteudo()), esperado.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_TRUE(r.DiferencasEncontradas);
}

TEST_F(TabelasSIM, ConsistentMonthWritesNoStatement)
{
    // Raises the joint header total to 3000 + 1020 = 4020, exactly what the items of class O add
    // up to.
    db.exec(QStringLiteral("UPDATE \"KRDW9919.DBF\" SET TOTVANTAG = 1020 WHERE SEQUENCIAL = \"00002\""));
    ResultadoTabelasSIM r = gera();
    ArquivoCriticas demonstracao;
    demonstracao.abreEmMemoria();
    contexto.criticas = &demonstracao;
    DemonstrarDiferencasSIM(contexto, QStringLiteral("202403"), tabelas, r.DiferencasEncontradas);
    // A few opening lines are written even when nothing differs: three line ends, against eighteen
    // in the full statement above.
    EXPECT_EQ(fromCp1252(demonstracao.conteudo()).count(QStringLiteral("\r\n")), 3);
    EXPECT_FALSE(r.DiferencasEncontradas);
}

TEST_F(TabelasSIM, WithAccountingTheAgentsItPaysAndItsClassesCount)
{
    // Only the first row should count. The second was paid in February, the third belongs to the
    // servant of the "XX" department, and the last CPF is no servant's at all.
    acrescentaLinhas(pasta, "01230107.080",
           {{{"CDCPFAGENT", "11111111111"}, {"CDORGAO", "05"}, {"CDUNIDADE", "03"}, {"DTPAGAMEN", QDate(2024, 3, 10)}},
            {{"CDCPFAGENT", "11111111111"}, {"CDORGAO", "06"}, {"CDUNIDADE", "03"}, {"DTPAGAMEN", QDate(2024, 2, 10)}},
            {{"CDCPFAGENT", "44444444444"}, {"CDORGAO", "05"}, {"CDUNIDADE", "03"}, {"DTPAGAMEN", QDate(2024, 3, 10)}},
            {{"CDCPFAGENT", "99999999999"}, {"CDORGAO", "05"}, {"CDUNIDADE", "03"}, {"DTPAGAMEN", QDate(2024, 3, 10)}}});
    acrescentaLinhas(pasta, "01230107.100",
           {{{"CDCPFGEST", "66666666666"}, {"CDORGAO", "07"}, {"CDUNIDADE", "01"}, {"DTINIGEST", QDate(2024, 3, 1)}}});
    // Matches 000011-8 by department 010001 (filled with zeros to nine places), bond 2 and salary
    // item 0901. Servant 000066-5 is in the same department but has bond 9, so he finds no class
    // and gets "X".
    acrescentaLinhas(pasta, "01230107.240",
           {{{"CDLOTACAO", "010001000"}, {"CDVINCULO", "02"}, {"CDITEMREMU", "0901"}, {"CLASSIITEM", "E"}}});
    opcoes.integracaoAtiva = true;
    // The accounting tables are found by adding their extensions to this prefix, which is why the
    // three files above share the same base name.
    opcoes.prefixoContabil = pasta + QStringLiteral("01230107");
    gera();
    const QJsonObject t = leTabelas(tabelas, QStringLiteral("202403"));
    // Besides the selection's rows: the agent paid by the accounting system in the month under its organ and
    // unit, and the manager; nobody of an "XX" department, nobody outside the month's servants.
    QStringList ap;
    for (const QJsonValue &v : t.value("AP").toArray())
        ap << v.toObject().value("MATRMUNICI").toString() + u' ' + v.toObject().value("CDORGAO").toString() +
                  v.toObject().value("CDUNIDADE").toString();
    ap.sort();
    EXPECT_EQ(ap, (QStringList{"000011-8 0201", "000011-8 0503", "000022-3 0201", "000033-9 0201", "000066-5 0201",
                               "000066-5 0701"}));
    // The accounting class of the salary where the file has one; "X" where it has none.
    QHash<QString, QString> classes;
    for (const QJsonObject &o : onde(t, "AF", "CDITEMREMU", "1901"))
        classes.insert(o.value("CDCPFAGENT").toString(), o.value("CLASSIITEM").toString());
    EXPECT_EQ(classes.value("11111111111"), "E");
    EXPECT_EQ(classes.value("66666666666"), "X");
}

TEST(TabelasSIMRegras, WeeklyHoursGroupsAndSentMark)
{
    // Small values are taken as daily hours and multiplied by five (6 gives 30, 8 gives 40), while
    // 9 already counts as weekly. Blank and zero mean 40, 44 is cut to 40, and the result has two
    // digits.
    const std::pair<const char *, const char *> horas[] = {
        {"6", "30"}, {"44", "40"}, {"20", "20"}, {"", "40"}, {"0", "40"}, {"8", "40"}, {"9", "09"}, {"1", "05"}};
    for (const auto &[h, esperado] : horas)
        EXPECT_EQ(HorasSemanais(QLatin1String(h)), QLatin1String(esperado)) << h;
    // Only the fourth character decides. A blank, a digit, a text that is too short or a letter
    // without a group of its own, such as Y, all give 90.
    const std::pair<const char *, const char *> grupos[] = {
        {"AB C", "02"}, {"ABCZ", "58"}, {"ABC ", "90"}, {"AB", "90"}, {"ABC0", "90"}, {"ABCY", "90"}};
    for (const auto &[d, esperado] : grupos)
        EXPECT_EQ(GrupoCargo(QLatin1String(d)), QLatin1String(esperado)) << d;
    // The third character is overwritten whatever it holds, and the rest is kept: "0ABCDE" becomes
    // "0A1CDE".
    const std::pair<const char *, const char *> marcas[] = {
        {"0000000000", "0010000000"}, {"0AB", "0A1"}, {"0", "01"}, {"0ABCDE", "0A1CDE"}};
    for (const auto &[f, esperado] : marcas)
        EXPECT_EQ(MarcaFolhaEnviada(QLatin1String(f)), QLatin1String(esperado)) << f;
}

TEST(ClassificacaoItem, KindClassAndAccountingOverrides)
{
    // The flag wins over the NATUREZA of the event: "1A" with "D" is still R. Only a blank flag
    // falls back on it, and an unknown letter then gives no kind.
    EXPECT_EQ(TipoItemRemuneratorio("1A", "D"), "R");
    EXPECT_EQ(TipoItemRemuneratorio("2", "P"), "D");
    EXPECT_EQ(TipoItemRemuneratorio("", "P"), "R");
    EXPECT_EQ(TipoItemRemuneratorio(" ", "X"), "");
    EXPECT_EQ(ClasseDeclarada("1A"), "A");
    EXPECT_EQ(ClasseDeclarada("1 "), "");
    // Results are joined to check several at once: YA, YB and YC map to K8, K9 and W1, while Y0
    // passes through unchanged.
    EXPECT_EQ(DobraItemDecimo("YA") + DobraItemDecimo("YB") + DobraItemDecimo("YC") + DobraItemDecimo("Y0"),
              "K8K9W1Y0");
    // K1, W5 and Y0 give 901, 915 and 920. The first two, with a leading zero, are the item codes
    // used in the cases below.
    EXPECT_EQ(CodigoBaseItemFixo("K1") + CodigoBaseItemFixo("W5") + CodigoBaseItemFixo("Y0"), "901915920");
    EXPECT_EQ(CodigoBaseItemFixo("KA"), "");

    struct Caso {
        const char *nome;
        // Filled by position: the INSS amount, the amount for the servant's own pension scheme,
        // then three texts, the last being that of the sector.
        ServidorClassificacao s;
        const char *item;
        const char *esperado;
    } casos[] = {
        {"salário-família com INSS", {165, 0, "", "", ""}, "0915", "E"},
        {"salário-família com INSS, setor #SF=O#", {165, 0, "", "", "X #SF=O#"}, "0915", "O"},
        {"salário-família com previdência própria", {0, 50, "", "", ""}, "0915", "O"},
        {"salário-família R/PREV, setor #SF=E#", {0, 0, "R/PREV", "", "#SF=E#"}, "0915", "E"},
        {"gestante no INSS", {10, 0, "", "GESTANTE", ""}, "0901", "E"},
        {"gestante na previdência própria", {0, 10, "", "GESTANTE", ""}, "0901", "O"},
        {"outro item fica com a classe do arquivo", {10, 0, "", "", ""}, "0901", "X"},
    };
    // The file's class "X" is passed in every case, so any other result proves that a rule
    // replaced it. For 0915 a #SF=...# mark found anywhere in the sector text beats the class
    // implied by the contributions.
    for (const Caso &c : casos)
        EXPECT_EQ(ClasseContabilServidor(QStringLiteral("X"), QLatin1String(c.item), c.s), QLatin1String(c.esperado))
            << c.nome;
}

} // namespace
