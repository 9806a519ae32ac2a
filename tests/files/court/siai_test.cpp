// The SIAI export on a half year made by code: the file and its critique log byte for byte against their golden
// files, read back by the reader written from the record tables (tests/files/court/siai_reader.py), which
// also recomputes every pay record from the period's payroll tables; the period of each bimester; the page's
// values refused before any file exists.
#include "files/court/siai.h"

#include "files/bank/banco_teste.h"
#include "files/court/consultas_tribunal.h"
#include "files/criticas.h"
#include "platform/sql/connection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "krd_test_source_dir.h"
#include <gtest/gtest.h>

using namespace krd::files;
using namespace krd::files::court;
using krd::testes::Leitura;
using krd::testes::linhas;

namespace {

// The reader and golden files come from the source tree by a path compiled in, so the tests don't
// depend on the working directory.
const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/court/siai_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/court/golden/");
// The position in this array is the zero-based month, and the name becomes the table's extension:
// m = 1 gives KRDD0101.FEV. Conditions on m in SetUp, and the amounts the tests expect, depend on
// this order.
const char *const kMeses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN"};

// Builds a personnel row that differs from the others only in its arguments and in what extra
// replaces. The CPF is never replaced, so the whole staff shares one number and a repeated CPF is
// not what leaves a servant out here.
QVariantMap servidor(const char *matricula, const char *nome, const char *funcao, const char *sistema,
                     const QVariantMap &extra = {})
{
    QVariantMap r{{"MATRICULA", matricula},
                  {"NOME", nome},
                  {"CPF", "11144477735"},
                  {"IDENTIDADE", "1234567"},
                  {"TITELEITOR", "012345670191  045123"},
                  {"DTNASC", QDate(1980, 5, 17)},
                  {"SEXO", "2"},
                  {"GRINSTR", "7"},
                  {"SISTEMA", sistema},
                  {"FUNCAO", funcao},
                  {"LOTACAO", "001001"},
                  {"DTADMISSAO", QDate(2005, 3, 1)}};
    // QVariantMap::insert replaces the value of an existing key, so extra must be applied after
    // the defaults. Bruno's SEXO "1" overwrites "2" this way.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// Builds one month's pay row. INSS follows the salary at 11% while IRRF stays at 15.5, so a salary
// of 1000 carries 110 of INSS, and Ana's -100 in February carries -11.
QVariantMap folha(const char *matricula, double salario, const QVariantMap &extra = {})
{
    QVariantMap r{{"MATRICULA", matricula}, {"SALARIO", salario}, {"INSS", salario * 0.11}, {"IRRF", 15.5}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// GoogleTest makes a new fixture object for each test, so the folder, tables, options and log
// start afresh. Within one test ctx keeps its changes, which matters when several exports run in a
// loop.
class Siai : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and the test body is not run, so nothing is written to a
        // folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        // The final slash is needed because file names are appended to pasta directly, and caso
        // replaces the folder in the log with the slash included.
        pasta = dir.path() + QLatin1Char('/');
        // Ana: every month; a negative salary in February stays out, a negative earning event is added, an
        // extended slot counts. Bruno: a position whose type is a digit. Carla: left in March (type B).
        // Daniel: no complementary row. Eduarda: paid only in May. Fábio: an identity with a dot. Gil: a
        // deduction event makes his other deductions negative, two complementary rows. Helena: a retired bond.
        const QList<QVariantMap> pessoal = {
            servidor("000010-1", "ANA MARIA DE SOUZA", "001", "1"),
            servidor("000020-2", "BRUNO LIMA", "002", "1", {{"SEXO", "1"}}),
            servidor("000030-3", "CARLA DIAS", "001", "3", {{"LOTACAO", "001002"}}),
            servidor("000040-4", "DANIEL ROCHA", "001", "1"),
            servidor("000050-5", "EDUARDA PIRES", "001", "1"),
            servidor("000060-6", "FÁBIO NUNES", "001", "1", {{"IDENTIDADE", "12.345"}, {"SEXO", "1"}}),
            servidor("000070-7", "GIL SOUTO", "001", "1", {{"SEXO", "1"}}),
            servidor("000080-8", "HELENA MOTA", "001", "2"),
        };
        for (int m = 0; m < 6; ++m) {
            const QString mes = QLatin1String(kMeses[m]);
            // The same eight people are in all six months, even those not paid. Whether someone
            // has pay in a period therefore depends on the KRDD0102 rows alone, as with Carla
            // after March.
            linhas(pasta, QStringLiteral("KRDD0101.") + mes, pessoal);
            linhas(pasta, QStringLiteral("KRDD0105.") + mes,
                   {{{"CODIGO", "001"}, {"CARGO", "PROFESSOR"}},
                    {{"CODIGO", "002"}, {"CARGO", "VIGIA"}},
                    {{"CODIGO", "003"}, {"CARGO", "MOTORISTA"}}});
            // Department 009001 has no servant. The second bimester expects two type 3 records,
            // for 001001 and 001002, so adding a servant to 009001 would change that count and the
            // golden file.
            linhas(pasta, QStringLiteral("KRDD0106.") + mes,
                   {{{"CODIGO", "001001"}, {"DESCRICAO", "SETOR DE PESSOAL"}},
                    {{"CODIGO", "001002"}, {"DESCRICAO", "ESCOLA MUNICIPAL"}},
                    {{"CODIGO", "009001"}, {"DESCRICAO", "SEM SERVIDORES"}}});
            // Event codes and amounts go in pairs by slot number, COD9 with VALOR9 and COD11 with
            // VALOR11. Helena's third decimal makes the order of rounding visible: 4 × 1800.555 is
            // 7202.22, but four months rounded up to 1800.56 make 7202.24.
            QList<QVariantMap> pagamento = {
                folha("000010-1", m == 1 ? -100.0 : 2000.0,
                      {{"VALEXTRAS", 150.0},
                       {"SALFAM", 30.25},
                       {"ADIANTA", 200.0},
                       {"COD9", "11"},
                       {"VALOR9", -40.0},
                       {"COD1", "21"},
                       {"VALOR1", 12.34},
                       {"COD11", "11"},
                       {"VALOR11", 100.0}}),
                folha("000020-2", 1000),
                folha("000040-4", 1000),
                folha("000060-6", 1000),
                folha("000070-7", 1000, {{"COD2", "21"}, {"VALOR2", -500.0}}),
                folha("000080-8", 1800.555),
            };
            // Carla is paid for m = 0, 1 and 2, January to March, which agrees with her
            // termination in month 03 below.
            if (m <= 2)
                pagamento.append(folha("000030-3", 1500));
            // m = 4 is May, outside the second bimester's January to April and inside the third's
            // January to June. Eduarda's pay record thus shows where a period ends.
            if (m == 4)
                pagamento.append(folha("000050-5", 1300));
            linhas(pasta, QStringLiteral("KRDD0102.") + mes, pagamento);
        }
        // Position 001 has the letter C, which the export must turn into 3. Position 002 has the
        // digit that leaves out both the position and Bruno.
        linhas(pasta, QStringLiteral("KRDW9905.DBF"),
               {{{"CODIGO", "001"}, {"TIPOCARGO", "C"}}, {{"CODIGO", "002"}, {"TIPOCARGO", "1"}}});
        // Daniel, 000040-4, must stay absent and Gil, 000070-7, must stay twice: the missing row
        // and the repeated row are the cases under test, not slips in the list.
        linhas(pasta, QStringLiteral("KRDW9915.DBF"),
               {{{"MATRICULA", "000010-1"}, {"PARAMTCM", "AA"}},
                {{"MATRICULA", "000020-2"}, {"PARAMTCM", "AB"}},
                {{"MATRICULA", "000030-3"}, {"PARAMTCM", "AM"}},
                {{"MATRICULA", "000050-5"}, {"PARAMTCM", "AJ"}},
                {{"MATRICULA", "000060-6"}, {"PARAMTCM", "AA"}},
                {{"MATRICULA", "000070-7"}, {"PARAMTCM", "AA"}},
                {{"MATRICULA", "000070-7"}, {"PARAMTCM", "AA"}},
                {{"MATRICULA", "000080-8"}, {"PARAMTCM", "AL"}}});
        // Both terminations are in month 03, so only the year tells them apart. An export that
        // matched the month alone would give Ana a termination in 2024.
        linhas(pasta, QStringLiteral("KRDW9928.DBF"),
               {{{"MATRICULA", "000030-3"},
                 {"ANORESC", "2024"},
                 {"MESRESC", "03"},
                 {"TIPDESLIG", "B"},
                 {"DATDESLIG", QDate(2024, 3, 20)}},
                {{"MATRICULA", "000010-1"},
                 {"ANORESC", "2023"},
                 {"MESRESC", "03"},
                 {"TIPDESLIG", "A"},
                 {"DATDESLIG", QDate(2023, 3, 1)}}});
        // NATUREZA decides which total an event goes to: code 11, a P, counts in other earnings,
        // and code 21, a D, in other deductions. The sign of the amount does not move it, so Ana's
        // -40 lowers her earnings.
        linhas(pasta, QStringLiteral("KRDD9910.DBF"),
               {{{"CODIGO", "11"}, {"DESCRICAO", "GRATIFICACAO"}, {"NATUREZA", "P"}},
                {{"CODIGO", "21"}, {"DESCRICAO", "EMPRESTIMO"}, {"NATUREZA", "D"}}});

        db = std::make_unique<sql::Connection>(pasta);
        // ctx holds plain pointers to db and log and owns neither, so both must outlive its use.
        // Copies of ctx point to the same two objects.
        ctx.connection = db.get();
        ctx.folder = pasta;
        ctx.entityCode = QStringLiteral("01");
        ctx.year = QStringLiteral("2024");
        // This month matches the personnel table read by selecao. It does not set the months
        // exported: the third bimester still takes in May with ABR chosen here.
        ctx.selection.periodo.ComboBoxMes = QStringLiteral("ABR");
        // A fixed clock keeps the output the same on any day, as the golden comparison needs. The
        // header's expected date, 05/07/2024, comes from here.
        ctx.relogio = [] { return QDateTime(QDate(2024, 7, 5), QTime(14, 3, 9)); };
        // The three situation options below hold the SISTEMA codes of each group. With "3" for
        // pensioners, Carla's SISTEMA "3" becomes situation 3.
        ctx.config.Edit_CODORGAO_SIAI = QStringLiteral("0123");
        ctx.config.Edit_NOMEORGAO_SIAI = QStringLiteral("PREFEITURA MUNICIPAL DE SÃO JOÃO");
        ctx.config.EditATIVO_SIAI = QStringLiteral("1");
        ctx.config.EditINATIVO_SIAI = QStringLiteral("2");
        ctx.config.EditPensionista_SIAI = QStringLiteral("3");
        ctx.criticas = &log;
        log.abreEmMemoria();
    }

    QList<QVariantMap> selecao() const
    {
        // The table name has a dot and so needs the quotes. Sorting by name puts Ana first and
        // Carla second among the pay records, which the tests rely on when they take records by
        // position.
        return consulta(ctx, QStringLiteral("SELECT * FROM \"KRDD0101.ABR\" Pessoal ORDER BY NOME"));
    }

    // Writes the bimester's file, compares it and its log with the golden files and has the reader check it
    // and recompute its pay records.
    Leitura caso(int bimestre, const QString &nome, ResultadoSIAI *res = nullptr)
    {
        // The option is a zero-based list index, so bimester 2 is stored as 1. The reader further
        // down gets the bimester itself.
        ctx.selection.siai.COMB_COMP_SIAI = bimestre - 1;
        const QString arquivo = pasta + nome + QStringLiteral(".txt");
        const ResultadoSIAI r = GerarArquivoSIAI(ctx, selecao(), arquivo);
        if (res)
            *res = r;
        QFile f(arquivo);
        // The check is EXPECT because GoogleTest's ASSERT macros can only be used in functions
        // returning void, and caso returns the reading. After a failure here the later steps still
        // run.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        krd::testes::confereGolden(kGolden + nome + QStringLiteral(".txt"), f.readAll());
        // The log names the file written (centred), in a folder of its own each run.
        QList<QByteArray> linhasLog = log.conteudo().split('\n');
        // Centring depends on the length of the temporary path, so the blanks vary as well as the
        // name. Trimming removes them but also the carriage return left by the split at line
        // feeds, so it is put back: the line ends up as PASTA/siai_bimestre2.txt with its original
        // ending.
        for (QByteArray &linha : linhasLog)
            if (linha.contains(pasta.toUtf8()))
                linha = linha.trimmed().replace(pasta.toUtf8(), "PASTA/") + '\r';
        const QByteArray criticas = linhasLog.join('\n');
        krd::testes::confereGolden(kGolden + nome + QStringLiteral("_criticas.txt"), criticas);
        const Leitura l = krd::testes::le(kReader, {arquivo, QStringLiteral("--fixture"), pasta,
                                                    QStringLiteral("--bimester"), QString::number(bimestre)});
        EXPECT_EQ(l.falhas, QString()) << nome.toStdString();
        return l;
    }

    // Picks the records of one type from the reader's summary, in the order the summary lists
    // them. Callers use value(0), which gives an empty object when there is none, so a missing
    // record fails the comparisons instead of stopping the program.
    static QList<QJsonObject> registros(const Leitura &l, const char *tipo)
    {
        QList<QJsonObject> out;
        for (const QJsonValue &v : l.resumo.value(QStringLiteral("records")).toArray())
            if (v.toObject().value(QStringLiteral("type")).toString() == QLatin1String(tipo))
                out << v.toObject();
        return out;
    }

    // Members are destroyed in reverse order, so db goes before dir deletes the folder with its
    // tables. Keep dir declared ahead of db.
    QTemporaryDir dir;
    QString pasta;
    std::unique_ptr<sql::Connection> db;
    Context ctx;
    ArquivoCriticas log;
};

} // namespace

TEST_F(Siai, TheSecondBimesterHoldsJanuaryToAprilAndLeavesOutWhatFailsItsChecks)
{
    ResultadoSIAI r;
    const Leitura l = caso(2, QStringLiteral("siai_bimestre2"), &r);
    // The three recomputed records are those of Ana, Carla and Helena. Without this count, a
    // reader that recomputed nothing would also report no failures.
    EXPECT_EQ(l.resumo.value(QStringLiteral("recomputed")).toInt(), 3);

    const QJsonObject h = registros(l, "0").value(0);
    EXPECT_EQ(h.value(QStringLiteral("bimester")).toInt(), 2);
    EXPECT_EQ(h.value(QStringLiteral("kind")).toString(), QStringLiteral("O"));
    EXPECT_EQ(h.value(QStringLiteral("date")).toString(), QStringLiteral("05/07/2024"));
    EXPECT_EQ(h.value(QStringLiteral("seq")).toInt(), 1);

    // Only the used positions; the one typed with a digit is left out, and its servant with it.
    const QList<QJsonObject> cargos = registros(l, "2");
    // ASSERT stops the test here, since cargos[0] on an empty list would be out of range.
    ASSERT_EQ(cargos.size(), 1);
    EXPECT_EQ(cargos[0].value(QStringLiteral("code")).toString(), QStringLiteral("001"));
    EXPECT_EQ(cargos[0].value(QStringLiteral("position_type")).toInt(), 3);
    EXPECT_EQ(registros(l, "3").size(), 2);

    // Ana, Carla, Eduarda, Gil and Helena pass the servant checks; Eduarda has no pay in the period, Gil's
    // deductions are negative and he has two complementary rows: three pay records.
    QStringList servidores, folhas;
    for (const QJsonObject &s : registros(l, "7"))
        servidores << s.value(QStringLiteral("name")).toString();
    EXPECT_EQ(servidores, (QStringList{QStringLiteral("ANA MARIA DE SOUZA"), QStringLiteral("CARLA DIAS"),
                                       QStringLiteral("EDUARDA PIRES"), QStringLiteral("GIL SOUTO"),
                                       QStringLiteral("HELENA MOTA")}));
    for (const QJsonObject &s : registros(l, "8"))
        folhas << s.value(QStringLiteral("registration")).toString();
    EXPECT_EQ(folhas, (QStringList{QStringLiteral("000010-1"), QStringLiteral("000030-3"),
                                   QStringLiteral("000080-8")}));

    // Ana over four months: February's negative salary left out; the negative earning event added.
    const QJsonObject ana = registros(l, "8").value(0);
    // Amounts are in cents: January, March and April give 3 × 200000. Only February's salary is
    // dropped, not its whole row, so the other earnings still count four months: 4 × 24025 =
    // 96100.
    EXPECT_EQ(ana.value(QStringLiteral("base")).toInt(), 600000);
    EXPECT_EQ(ana.value(QStringLiteral("other_earnings")).toInt(), 4 * (15000 + 3025 - 4000 + 10000));
    EXPECT_EQ(ana.value(QStringLiteral("other_deductions")).toInt(), 4 * (20000 + 1234));
    EXPECT_EQ(ana.value(QStringLiteral("entry")).toInt(), 1);
    // isNull is true for a JSON null but not for a missing key, so the reader has to write the
    // field even when there is no termination.
    EXPECT_TRUE(ana.value(QStringLiteral("termination_type")).isNull()); // last year's termination
    // Carla left in March with type B; a pensioner's situation.
    const QJsonObject carla = registros(l, "8").value(1);
    // The letter B is expected as 2, as C is 3 for the position type: the letter's place in the
    // alphabet.
    EXPECT_EQ(carla.value(QStringLiteral("termination_type")).toInt(), 2);
    EXPECT_EQ(carla.value(QStringLiteral("termination_date")).toString(), QStringLiteral("20/03/2024"));
    EXPECT_EQ(carla.value(QStringLiteral("situation")).toString(), QStringLiteral("3"));
    EXPECT_EQ(carla.value(QStringLiteral("entry")).toInt(), 12);

    // 0, five 7, three 8 and the trailer.
    const QJsonObject t = registros(l, "9").value(0);
    // The last number is 1 + 5 + 3 + 1 = 10. The one type 2 and two type 3 records are not part of
    // this count.
    EXPECT_EQ(t.value(QStringLiteral("seq")).toInt(), 10);
    EXPECT_EQ(r.sequencia, 10);
    EXPECT_EQ(r.servidores, 5);
    EXPECT_EQ(r.folhas, 3);
}

TEST_F(Siai, EachBimesterTakesTheMonthsFromJanuary)
{
    // Bimester 1 has only January's 200000, since February is negative. Bimester 3 has five good
    // months, 5 × 200000. Bimester 6 expects the same total because the fixture's payroll tables
    // end in June.
    struct Caso {
        int bimestre;
        int anaBase;        // Ana's base pay: every month but February
        bool eduardaPaga;   // Eduarda is paid in May only
    } casos[] = {{1, 200000, false}, {3, 1000000, true}, {6, 1000000, true}};
    for (const Caso &k : casos) {
        // The log is opened again for each export, as SetUp opens it only once per test.
        log.abreEmMemoria();
        // The regeneration option is set for bimester 6 alone and must change the header's kind
        // from O to R.
        ctx.selection.siai.CheckBox_REGERA = k.bimestre == 6;
        ctx.selection.siai.COMB_COMP_SIAI = k.bimestre - 1;
        const QString arquivo = pasta + QStringLiteral("siai%1.txt").arg(k.bimestre);
        // The export is called directly because caso would compare with golden files. Here the
        // reader's recomputation and the checks below judge the result.
        GerarArquivoSIAI(ctx, selecao(), arquivo);
        const Leitura l = krd::testes::le(kReader, {arquivo, QStringLiteral("--fixture"), pasta,
                                                    QStringLiteral("--bimester"), QString::number(k.bimestre)});
        EXPECT_EQ(l.falhas, QString()) << k.bimestre;
        const QJsonObject h = registros(l, "0").value(0);
        EXPECT_EQ(h.value(QStringLiteral("bimester")).toInt(), k.bimestre);
        EXPECT_EQ(h.value(QStringLiteral("kind")).toString(), k.bimestre == 6 ? QStringLiteral("R") : QStringLiteral("O"));
        EXPECT_EQ(registros(l, "8").value(0).value(QStringLiteral("base")).toInt(), k.anaBase) << k.bimestre;
        bool eduarda = false;
        for (const QJsonObject &f : registros(l, "8"))
            eduarda |= f.value(QStringLiteral("registration")).toString() == QLatin1String("000050-5");
        EXPECT_EQ(eduarda, k.eduardaPaga) << k.bimestre;
    }
}

// These two functions need no tables, so the test does without the fixture. Entry codes run from A
// = 1 to J = 10 and then skip K, which makes AL 11 and AM 12. Case and length count: "Aa" and "A "
// give no code.
TEST(SiaiCodigos, FormaDeIngressoAndSituacao)
{
    struct {
        const char *param, *forma;
    } formas[] = {{"AA", "01"}, {"AJ", "10"}, {"AL", "11"}, {"AM", "12"}, {"AK", ""}, {"", ""}, {"A ", ""}, {"Aa", ""}};
    for (const auto &f : formas)
        EXPECT_EQ(FormaIngressoSIAI(QLatin1String(f.param)), QLatin1String(f.forma)) << f.param;
    krd::PrintSettings cfg;
    // An option can list several SISTEMA codes, one per character: "14" covers 1 and 4. Code 4 is
    // also in the retired option, and the expected "1" shows that the active one is tried first.
    cfg.EditATIVO_SIAI = QStringLiteral("14");
    cfg.EditINATIVO_SIAI = QStringLiteral("4");
    cfg.EditPensionista_SIAI = QStringLiteral("5");
    struct {
        const char *sistema, *situacao;
    } situacoes[] = {{"1", "1"}, {"4", "1"}, {"5", "3"}, {"9", ""}, {"", ""}, {" ", ""}};
    for (const auto &s : situacoes)
        EXPECT_EQ(SituacaoSIAI(cfg, QLatin1String(s.sistema)), QLatin1String(s.situacao)) << s.sistema;
}

TEST_F(Siai, ThePageIsRefusedBeforeAnyFileExists)
{
    // Changes are made on a copy, so ctx stays valid for the last check. No export is called, and
    // the refusals come from the option check alone.
    Context c = ctx;
    c.config.Edit_CODORGAO_SIAI.clear();
    EXPECT_THROW(confereOpcoesSIAI(c), Recusa);
    // Restoring the valid options first leaves the month as the only cause of the second refusal.
    // The fixture has no tables for JUL.
    c = ctx;
    c.selection.periodo.ComboBoxMes = QStringLiteral("JUL");
    EXPECT_THROW(confereOpcoesSIAI(c), Recusa);
    // The untouched options must pass, which ties the two refusals above to the values changed.
    EXPECT_NO_THROW(confereOpcoesSIAI(ctx));
}
