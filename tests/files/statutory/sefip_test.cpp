// The SEFIP file on a month made by code: the worker list's cases as a table, the monthly file and the
// 13th-salary competence byte for byte against their golden files (file and critique log) and read back by
// the reader written from the record tables (tests/files/statutory/sefip_reader.py), and the inputs refused
// before any file exists.
#include "files/statutory/sefip.h"

#include "files/criticas.h"
#include "selection/config_impressao.h"
#include "files/bank/banco_teste.h"

#include <QDir>
#include <functional>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "krd_test_source_dir.h"

using namespace krd::files;
using namespace krd::files::statutory;
namespace selection = krd::selection;

namespace {

const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/statutory/sefip_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/statutory/golden/");

// What one run of the reader gives back: the decoded file from its standard output, and its
// complaints, empty when it found the file good.
struct Leitura {
    QJsonObject resumo;
    QString falhas;
};
// Runs the Python reader on one file and waits up to a minute. Output that is not valid JSON gives
// an empty object, so callers look at falhas before they trust the values.
Leitura le(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {kReader, arquivo});
    // EXPECT and not ASSERT, because an ASSERT returns without a value and this function has one
    // to return.
    EXPECT_TRUE(p.waitForFinished(60000));
    Leitura l;
    l.resumo = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    l.falhas = QString::fromUtf8(p.readAllStandardError());
    // A script that fails silently must not pass for a clean reading, so a non-zero exit code
    // becomes the message when standard error is empty.
    if (p.exitCode() != 0 && l.falhas.isEmpty())
        l.falhas = QStringLiteral("exit %1").arg(p.exitCode());
    return l;
}

// One bond code for each list: 1 gives category 01, 2 gives 21, 3 gives 20, 4 gives 12 and 8 gives
// 15. Code 9 is left out on purpose of the rows that need a bond of no category.
krd::PrintSettings configuracao()
{
    krd::PrintSettings c;
    c.Ed_Celetista = QStringLiteral("1");
    c.Ed_Efetivo = QStringLiteral("2");
    c.Ed_Comissionado = QStringLiteral("3");
    c.Ed_DemaisAg = QStringLiteral("4");
    c.Ed_TranspAutonomo = QStringLiteral("8");
    return c;
}

// A row of the month: bond, PIS, admission, INSS, REMUNTOT and the notes; the rest plausible.
LinhaSEFIP linha(const char *matricula, const char *nome, const char *vinculo, const char *pis, QDate admissao,
                 double inss, double remuntot, const char *obs1 = "", const char *obs = "")
{
    // Fills the remaining fields with values that raise no complaint, so a test states just what
    // its case is about. The payroll notes come before the registry notes in the arguments; a call
    // with a registry note passes an empty string first.
    LinhaSEFIP l;
    l.MATRICULA = QLatin1String(matricula);
    l.NOME = QString::fromUtf8(nome);
    l.SISTEMA = QLatin1String(vinculo);
    l.pispasep = QLatin1String(pis);
    l.DTADMISSAO = admissao;
    l.DTNASC = QDate(1970, 5, 17);
    // An option date on each row by default, which leaves the modality empty. Tests of modality 1
    // have to clear it.
    l.DTOPCAO = admissao;
    l.INSS = inss;
    l.REMUNTOT = remuntot;
    l.obs_1 = QLatin1String(obs1);
    l.obs = QLatin1String(obs);
    // Split into number 1234567 and series 0123; the state at the end goes to neither.
    l.CARTPROF = QStringLiteral("12345670123CE");
    // The first four digits are kept, 4110, and the file shows them as 04110.
    l.LOOKCBO = QStringLiteral("411010");
    l.DIAS = 30;
    return l;
}

// kAdm1 is the earlier date. Workers of one PIS are sorted by admission, so the expected lists
// depend on this order.
const QDate kAdm1(2001, 3, 1), kAdm2(2005, 8, 15);

// The month of the golden files: March 2007.
QList<LinhaSEFIP> mes()
{
    // Ten rows make six workers: 000011-0 is merged into 000010-1, and Fabio, Gil and Helena are
    // left out. The rows ascend by PIS, so the workers come out in this order. The first two rows
    // must stay the mergeable pair, because a later test takes them with mid(0, 2).
    QList<LinhaSEFIP> l = {
        // Two registrations of one celetista, same admission: one worker, summed. Maternity pay.
        linha("000010-1", "ANA  MARIA. DE SOUZA", "1", "10000000016", kAdm1, 80, 1000, "GESTANTE"),
        linha("000011-0", "ANA MARIA DE SOUZA", "1", "10000000016", kAdm1, 40, 500),
        // Two bonds of one commissioned servant, different admissions: two workers with occurrence 05.
        linha("000020-4", "BRUNO LIMA", "3", "11000000022", kAdm1, 110, 1000),
        linha("000021-2", "BRUNO LIMA", "3", "11000000022", kAdm2, 55, 500),
        // Left in the month without pay: "1" as remuneration and a movement at February's end.
        linha("000030-1", "CARLA DIAS", "1", "12000000039", kAdm2, 0, 0, "RESCISAO"),
        // A self-employed carrier: one fifth of the remuneration; no admission, birth nor registration.
        linha("000040-9", "DAVI ROCHA", "8", "13000000045", kAdm2, 20, 1000),
        // Commissioned, left in the month with pay: "1" in the 13th base and a movement at March's end.
        linha("000050-6", "ÉLZA PIRES, JR.", "3", "14000000051", kAdm2, 50, 700.555, "RESCISAO"),
        // A PIS/PASEP with a wrong check digit, a bond of no category: both logged and left out.
        linha("000060-3", "FABIO NUNES", "1", "15000000069", kAdm1, 10, 100),
        linha("000070-0", "GIL SOUTO", "9", "16000000010", kAdm1, 10, 100),
        // No INSS and no note: not declared.
        linha("000080-8", "HELENA MOTA", "1", "17000000014", kAdm1, 0, 300),
    };
    // The two family allowances add up to 23.08 + 16.26 = 39.34, the total expected in the company
    // record and in the completion message.
    l[0].SALFAM = 23.08;
    l[2].SALFAM = 16.26;
    // A work card without digits does not keep Élza out: she is still the sixth worker of the
    // monthly file.
    l[6].CARTPROF = QStringLiteral("ABC");
    return l;
}

EmpresaSEFIP empresa()
{
    // Values go in by position. Some are written as a user may have them, and the file must carry
    // them cleaned: the CNPJ without punctuation, the city as SAO JOAO D OESTE, the name cut at 30
    // columns.
    return {QStringLiteral("07.654.321/0001-59"), QStringLiteral("PREFEITURA MUNICIPAL DE SÃO JOÃO"),
            QStringLiteral("RUA CORONEL JOAQUIM BEZERRA").leftJustified(35) + QStringLiteral("00120"),
            QStringLiteral("CENTRO"), QStringLiteral("63500000"), QStringLiteral("SÃO JOÃO D'OESTE"),
            QStringLiteral("CE"), QStringLiteral("8835210100")};
}

// Carries the valid March 2007 run: context, log, 13th-salary table and folder. A test changes the
// options or the table first and then generates, since both are read at that moment. Each test
// gets its own object.
class Sefip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        c.year = QStringLiteral("2007");
        c.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
        c.config = configuracao();
        // The clock is fixed because the golden files hold the bytes of a single moment.
        c.relogio = [] { return QDateTime(QDate(2007, 4, 2), QTime(9, 30)); };
        // The context keeps just a pointer. The log is declared before the context and so is
        // destroyed after it, which keeps the pointer valid for the context's whole life. A copy
        // of the context still points to this same log.
        c.criticas = &log;
        log.abreEmMemoria();
        selection::OpcoesSEFIP &o = c.selection.sefip;
        o.MaskEditNomeRespSEFIP = QStringLiteral("José da Conceição");
        // The first entry of the list is the one that gives collection code 115 in the header.
        o.CBCodRecSEFIP = codigosRecolhimentoSEFIP().first();
        o.MaskEditCOD_CNAE_SEFIP = QStringLiteral("8411600");
        o.MaskEditAliqRAT = QStringLiteral("10");
        o.MaskEditCOD_FPASGPS_SEFIP = QStringLiteral("582");
        o.MaskEditCOD_GPS_SEFIP = QStringLiteral("2402");
        // Advance, whole 13th salary and its INSS. The final instalment is the difference, 1500 -
        // 600 = 900.
        decimo.insert(QStringLiteral("000010-1"), {600, 1500, 120});
        // An advance with no total for the year. It gives Bruno no 13th salary in the file: 0 in
        // the monthly file, not -400, and no record in competence 13.
        decimo.insert(QStringLiteral("000020-4"), {400, 0, 0});
    }

    QString arquivo() const { return dir.filePath(QStringLiteral("SEFIP.RE")); }

    // Runs the month, compares file and log with their golden files and has the reader check the file.
    QJsonObject gera(const QString &nome, ResultadoSEFIP *res = nullptr)
    {
        // Two steps: the rows become a sorted list of workers with their categories and merges,
        // then the file is written from that list, the 13th-salary table and the company.
        const TrabalhadoresSEFIP t = PrepararTrabalhadoresSEFIP(mes(), c.config, c);
        const ResultadoSEFIP r = GerarArquivoSEFIP(c, t, decimo, empresa(), arquivo());
        // The counts are optional; a caller that does not need them passes nothing.
        if (res)
            *res = r;
        QFile f(arquivo());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray gerado = f.readAll();
        // The log names the file: the golden one names it without the test's folder.
        QByteArray criticas = log.conteudo();
        criticas.replace(QDir::toNativeSeparators(arquivo()).toUtf8(), "SEFIP.RE");
        // The two golden files share a base name and differ by suffix, so a new case needs both in
        // the golden folder.
        for (const auto &[sufixo, bytes] : {std::pair{QStringLiteral(".re"), gerado},
                                            std::pair{QStringLiteral("_criticas.txt"), criticas}}) {
            krd::testes::confereGolden(kGolden + nome + sufixo, bytes);
        }
        // The reader checks the golden file, which the comparison above has just matched with the
        // generated bytes. A golden file replaced by one that breaks the layout therefore fails
        // here.
        const Leitura l = le(kGolden + nome + QStringLiteral(".re"));
        EXPECT_TRUE(l.falhas.isEmpty()) << l.falhas.toStdString();
        return l.resumo;
    }

    QTemporaryDir dir;
    ArquivoCriticas log;
    Context c;
    DecimoSEFIP decimo;
};

} // namespace

TEST(SefipCategoria, TheFirstListHoldingTheBondDecides)
{
    krd::PrintSettings c;
    // Code 5 is in this list and in the next. The expected 01, and not 13, shows that this one is
    // searched first. Lists are separated by blanks, and a bond in none of them gives 00.
    c.Ed_Celetista = QStringLiteral("1 5");
    c.Ed_Prestador = QStringLiteral("5 6");
    c.Ed_Agente = QStringLiteral("7");
    c.Ed_Comissionado = QStringLiteral("3");
    c.Ed_Efetivo = QStringLiteral("2");
    c.Ed_DemaisAg = QStringLiteral("4");
    c.Ed_TranspAutonomo = QStringLiteral("8");
    const std::pair<const char *, const char *> casos[] = {
        {"1", "01"}, {"5", "01"}, {"6", "13"}, {"7", "19"}, {"3", "20"},
        {"2", "21"}, {"4", "12"}, {"8", "15"}, {"9", "00"}, {"", "00"},
    };
    for (const auto &[vinculo, categoria] : casos)
        EXPECT_EQ(CategoriaSEFIP(c, QLatin1String(vinculo)), QLatin1String(categoria)) << vinculo;
}

TEST(SefipTrabalhadores, RegistrationsOfOnePisAreMergedOrMarkedAsTheRulesSay)
{
    const krd::PrintSettings config = configuracao();
    // A default context with no log attached is enough here: this step needs no file, folder or
    // options.
    const Context c;
    struct Esperado {
        const char *matricula, *categoria, *ocorrencia;
        double remun, valdesc;
        // True for a registration whose amounts were added to another. It stays in the list with
        // its own amounts, so the list is longer than the number of workers to declare.
        bool fundido;
    };
    // Rows go in, and workers come out in the order of PIS, admission and category. Two rows of
    // one PIS and admission would collide when their category is equal, so those are summed; when
    // it differs the first becomes category 12. With 1000 and 500 of pay and 80 and 40 of INSS,
    // the kept row has 1500 and 120.
    struct Caso {
        const char *nome;
        QList<LinhaSEFIP> linhas;
        QList<Esperado> esperado;
    } casos[] = {
        {"same PIS, admission and category 01: summed into the first",
         {linha("1", "A", "1", "10000000016", kAdm1, 80, 1000), linha("2", "A", "1", "10000000016", kAdm1, 40, 500)},
         {{"1", "01", "05", 1500, 120, false}, {"2", "01", "05", 500, 40, true}}},
        {"three such registrations: all in the first",
         {linha("1", "A", "1", "10000000016", kAdm1, 80, 1000), linha("2", "A", "1", "10000000016", kAdm1, 40, 500),
          linha("3", "A", "1", "10000000016", kAdm1, 10, 100)},
         {{"1", "01", "05", 1600, 130, false}, {"2", "01", "05", 500, 40, true}, {"3", "01", "05", 100, 10, true}}},
        {"different admissions: two workers, each with his INSS",
         {linha("1", "B", "3", "11000000022", kAdm1, 110, 1000), linha("2", "B", "3", "11000000022", kAdm2, 55, 500)},
         {{"1", "20", "05", 1000, 110, false}, {"2", "20", "05", 500, 55, false}}},
        {"same admission and a category other than 01: the first becomes 12",
         {linha("1", "B", "3", "11000000022", kAdm1, 110, 1000), linha("2", "B", "3", "11000000022", kAdm1, 55, 500)},
         {{"1", "12", "05", 1000, 110, false}, {"2", "20", "05", 500, 55, false}}},
        {"same admission, both of category 12: one worker, summed (never two records of one key)",
         {linha("1", "B", "4", "11000000022", kAdm1, 110, 1000), linha("2", "B", "4", "11000000022", kAdm1, 55, 500)},
         {{"1", "12", "05", 1500, 165, false}, {"2", "12", "05", 500, 55, true}}},
        {"a merged pair does not take the next PIS's last registration with it",
         {linha("1", "A", "1", "10000000016", kAdm1, 80, 1000), linha("2", "A", "1", "10000000016", kAdm1, 40, 500),
          linha("3", "B", "3", "11000000022", kAdm1, 110, 1000), linha("4", "B", "3", "11000000022", kAdm2, 55, 500)},
         {{"1", "01", "05", 1500, 120, false},
          {"2", "01", "05", 500, 40, true},
          {"3", "20", "05", 1000, 110, false},
          {"4", "20", "05", 500, 55, false}}},
        {"a single worker: no occurrence",
         {linha("1", "C", "1", "12000000039", kAdm1, 80, 1000)},
         {{"1", "01", "", 1000, 0, false}}},
        {"no INSS: listed only for R/INSS with pay or a termination",
         {linha("1", "C", "1", "12000000039", kAdm1, 0, 300), linha("2", "D", "1", "13000000045", kAdm1, 0, 300, "", "R/INSS"),
          linha("3", "E", "1", "14000000051", kAdm1, 0, 0, "", "R/INSS"),
          linha("4", "F", "1", "15000000068", kAdm1, 0, 0, "RESCISAO")},
         {{"2", "01", "05", 300, 0, false}, {"4", "01", "", 0, 0, false}}},
        {"/1 in the payroll notes: occurrence 05 with the INSS",
         {linha("1", "C", "1", "12000000039", kAdm1, 80, 1000, "/1")},
         {{"1", "01", "05", 1000, 80, false}}},
        {"sorted by PIS, admission and category",
         {linha("2", "A", "1", "10000000016", kAdm1, 80, 1000), linha("1", "B", "3", "11000000022", kAdm2, 55, 500),
          linha("3", "B", "4", "11000000022", kAdm1, 20, 200)},
         {{"2", "01", "", 1000, 0, false}, {"3", "12", "05", 200, 20, false}, {"1", "20", "05", 500, 55, false}}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        const TrabalhadoresSEFIP t = PrepararTrabalhadoresSEFIP(k.linhas, config, c);
        // Must stop the test on a mismatch, because the loop below indexes the list by the
        // expected size.
        ASSERT_EQ(t.CDS_Pessoal.size(), k.esperado.size());
        for (qsizetype i = 0; i < k.esperado.size(); ++i) {
            const TrabalhadorSEFIP &w = t.CDS_Pessoal[i];
            const Esperado &e = k.esperado[i];
            EXPECT_EQ(w.MATRICULA, QLatin1String(e.matricula)) << i;
            EXPECT_EQ(w.CATEGORIA, QLatin1String(e.categoria)) << i;
            EXPECT_EQ(w.OCORRENCIA, QLatin1String(e.ocorrencia)) << i;
            EXPECT_DOUBLE_EQ(w.REMUN, e.remun) << i;
            // The INSS appears as discount only together with occurrence 05. A single worker with
            // 80 of INSS and no note expects 0.
            EXPECT_DOUBLE_EQ(w.VALDESC, e.valdesc) << i;
            EXPECT_EQ(w.fundido, e.fundido) << i;
        }
    }
}

TEST(SefipTrabalhadores, TotalsModalityAndCopiedFields)
{
    const Context c;
    // The three rows tell the totals apart: just Ana has both a PIS and INSS, so just her
    // allowances may count.
    QList<LinhaSEFIP> l = {linha("1", "ANA  MARIA., SOUZA", "1", "10000000016", kAdm1, 80, 1000, "GESTANTE"),
                           linha("2", "B", "3", "", kAdm1, 80, 1000, "GESTANTE"),
                           linha("3", "C", "3", "12000000039", kAdm1, 0, 0, "RESCISAO")};
    l[0].SALFAM = 23.08;
    l[1].SALFAM = 50; // no PIS: out of the totals
    l[2].SALFAM = 7;  // no INSS: out of the totals
    // Clears the option dates that linha() set, so the one given to Ana below is the only one. The
    // order of these steps matters.
    for (LinhaSEFIP &x : l)
        x.DTOPCAO = QDate();
    l[0].DTOPCAO = QDate(1960, 1, 1);
    TrabalhadoresSEFIP t = PrepararTrabalhadoresSEFIP(l, configuracao(), c);
    EXPECT_DOUBLE_EQ(t.TotalSalarioFamiliaSEFIP, 23.08);
    // Ana's pay of 1000. B carries the same note and the same pay, but has no PIS.
    EXPECT_DOUBLE_EQ(t.TotalSalarioMaternidadeSEFIP, 1000);
    EXPECT_EQ(t.ModalidadeSEFIP, QString()); // a worker with an option date
    ASSERT_EQ(t.CDS_Pessoal.size(), 3);
    // Index 1, not 0: the row without PIS stays in the list and sorts first.
    const TrabalhadorSEFIP &ana = t.CDS_Pessoal[1];
    // Punctuation goes and the double blank shrinks to one.
    EXPECT_EQ(ana.NOME, QStringLiteral("ANA MARIA SOUZA"));
    EXPECT_EQ(ana.GESTANTE, QStringLiteral("S"));
    // An option date before 1 January 1967 is raised to that day, here from 1960.
    EXPECT_EQ(ana.DTOPCAO, QDate(1967, 1, 1));
    EXPECT_EQ(ana.NUMCTPS, QStringLiteral("1234567"));
    EXPECT_EQ(ana.SERIECTPS, QStringLiteral("0123"));
    EXPECT_EQ(ana.CBO, QStringLiteral("4110"));
    EXPECT_EQ(t.CDS_Pessoal[2].RESCISAO, QStringLiteral("S"));

    // The last row's option date counts too; none leaves modality 1; a later option date is the admission.
    l = {linha("1", "A", "1", "10000000016", kAdm1, 80, 1000), linha("2", "B", "1", "11000000022", kAdm2, 80, 1000)};
    l[0].DTOPCAO = QDate();
    l[1].DTOPCAO = QDate(2010, 1, 1);
    t = PrepararTrabalhadoresSEFIP(l, configuracao(), c);
    EXPECT_EQ(t.ModalidadeSEFIP, QString());
    // The option is dated 2010 and the admission 15/08/2005; the earlier of the two is kept.
    EXPECT_EQ(t.CDS_Pessoal[1].DTOPCAO, kAdm2);
    l[1].DTOPCAO = QDate();
    // With no option date on any row the modality changes from empty to "1".
    EXPECT_EQ(PrepararTrabalhadoresSEFIP(l, configuracao(), c).ModalidadeSEFIP, QStringLiteral("1"));
}

TEST_F(Sefip, TheMonthlyFileMatchesItsGoldenFilesAndTheLayout)
{
    c.selection.sefip.RGIndRec13oSEFIP = 1; // the final 13th-salary instalment declared in column 183
    c.selection.sefip.CBTIPO13SEFIP = 2;
    ResultadoSEFIP r;
    const QJsonObject f = gera(QStringLiteral("sefip_mensal"), &r);
    // Two bonds of Bruno count as two workers, the merged pair of Ana as one.
    EXPECT_EQ(r.registros30, 6);
    // One movement for each RESCISAO note: Carla and Élza.
    EXPECT_EQ(r.registros32, 2);

    const QJsonObject h = f.value(QStringLiteral("header")).toObject();
    EXPECT_EQ(h.value(QStringLiteral("competence")).toString(), QStringLiteral("200703"));
    EXPECT_EQ(h.value(QStringLiteral("collection_code")).toString(), QStringLiteral("115"));
    EXPECT_EQ(h.value(QStringLiteral("cnpj")).toString(), QStringLiteral("07654321000159"));
    EXPECT_EQ(h.value(QStringLiteral("name")).toString(), QStringLiteral("PREFEITURA MUNICIPAL DE SAO JO")); // 30 columns
    EXPECT_EQ(h.value(QStringLiteral("contact")).toString(), QStringLiteral("JOSE DA CONCEICAO"));
    EXPECT_EQ(h.value(QStringLiteral("address")).toString(), QStringLiteral("RUA CORONEL JOAQUIM BEZERRA 00120"));
    EXPECT_EQ(h.value(QStringLiteral("city")).toString(), QStringLiteral("SAO JOAO D OESTE"));
    // Empty because the rows have option dates.
    EXPECT_EQ(h.value(QStringLiteral("modality")).toString(), QString());
    EXPECT_EQ(h.value(QStringLiteral("fgts_indicator")).toString(), QStringLiteral("1"));

    const QJsonObject e = f.value(QStringLiteral("company")).toObject();
    EXPECT_EQ(e.value(QStringLiteral("cnae")).toInt(), 8411600);
    EXPECT_EQ(e.value(QStringLiteral("fpas")).toInt(), 582);
    EXPECT_EQ(e.value(QStringLiteral("gps")).toInt(), 2402);
    EXPECT_EQ(e.value(QStringLiteral("rat")).toString(), QStringLiteral("10"));
    EXPECT_EQ(e.value(QStringLiteral("family_allowance")).toInt(), 2308 + 1626);
    // The maternity pay is the 1000.00 of the row with the note, not the 1500.00 of the merged
    // worker.
    EXPECT_EQ(e.value(QStringLiteral("maternity")).toInt(), 100000);

    // Each worker as the reader decodes it: PIS, category, remuneration, 13th, occurrence, discount, 13th base.
    struct W {
        // Amounts are in cents. Ana has 1000 + 500 of pay and 900 of final instalment; Davi, the
        // carrier, one fifth of 1000, so 20000. Carla's remuneration and Élza's 13th base are the
        // bare 1 that marks a leaver. Élza's 700.555 must round up to 70056, not be cut to 70055.
        const char *pis, *categoria;
        int remuneracao, decimo;
        const char *ocorrencia;
        int desconto, base13;
    } esperado[] = {
        {"10000000016", "01", 150000, 90000, "05", 12000, 0}, {"11000000022", "20", 100000, 0, "05", 11000, 0},
        {"11000000022", "20", 50000, 0, "05", 5500, 0},       {"12000000039", "01", 1, 0, "", 0, 0},
        {"13000000045", "15", 20000, 0, "", 0, 0},             {"14000000051", "20", 70056, 0, "", 0, 1},
    };
    const QJsonArray ws = f.value(QStringLiteral("workers")).toArray();
    // The workers and movements are looked up by position below, so a wrong count has to end the
    // test here.
    ASSERT_EQ(ws.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const QJsonObject w = ws[i].toObject();
        const W &x = esperado[i];
        EXPECT_EQ(w.value(QStringLiteral("pis")).toString(), QLatin1String(x.pis)) << i;
        EXPECT_EQ(w.value(QStringLiteral("category")).toString(), QLatin1String(x.categoria)) << i;
        EXPECT_EQ(w.value(QStringLiteral("remuneration")).toInt(), x.remuneracao) << i;
        EXPECT_EQ(w.value(QStringLiteral("remuneration_13")).toInt(), x.decimo) << i;
        EXPECT_EQ(w.value(QStringLiteral("occurrence")).toString(), QLatin1String(x.ocorrencia)) << i;
        EXPECT_EQ(w.value(QStringLiteral("discount")).toInt(), x.desconto) << i;
        EXPECT_EQ(w.value(QStringLiteral("base_13")).toInt(), x.base13) << i;
    }
    // The carrier is the fifth worker. The reader gives null for the fields his category must
    // leave blank.
    const QJsonObject davi = ws[4].toObject();
    EXPECT_TRUE(davi.value(QStringLiteral("admission")).isNull());
    EXPECT_TRUE(davi.value(QStringLiteral("registration")).isNull());
    EXPECT_EQ(ws[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("ANA MARIA DE SOUZA"));
    // The hyphen is dropped and the check digit kept: 000010-1 becomes 101.
    EXPECT_EQ(ws[0].toObject().value(QStringLiteral("registration")).toInt(), 101);
    EXPECT_EQ(ws[0].toObject().value(QStringLiteral("cbo")).toString(), QStringLiteral("04110"));

    const QJsonArray ms = f.value(QStringLiteral("movements")).toArray();
    ASSERT_EQ(ms.size(), 2);
    // Carla had no pay in March, so her leaving is dated on the last day of February. Élza was
    // paid, and hers falls on 30 March.
    EXPECT_EQ(ms[0].toObject().value(QStringLiteral("date")).toString(), QStringLiteral("28022007"));
    EXPECT_EQ(ms[1].toObject().value(QStringLiteral("date")).toString(), QStringLiteral("30032007"));
    EXPECT_EQ(ms[1].toObject().value(QStringLiteral("code")).toString(), QStringLiteral("I1"));
}

TEST_F(Sefip, TheThirteenthCompetenceDeclaresOnlyTheYearsThirteenthSalary)
{
    selection::OpcoesSEFIP &o = c.selection.sefip;
    o.RGIndRec13oSEFIP = 1;
    // Together with the indicator above, type 4 switches from the month to competence 13: the
    // header shows 200713, though the month chosen is still March.
    o.CBTIPO13SEFIP = 4;
    o.RGIndRecSEFIP = 1; // a late FGTS collection still carries no date in the 13th competence
    o.MaskEditDTRecSEFIP = QStringLiteral("10042007");
    ResultadoSEFIP r;
    const QJsonObject f = gera(QStringLiteral("sefip_competencia13"), &r);
    const QJsonObject h = f.value(QStringLiteral("header")).toObject();
    EXPECT_EQ(h.value(QStringLiteral("competence")).toString(), QStringLiteral("200713"));
    // The rows have option dates, which leave the modality empty in the monthly file; competence
    // 13 sets "1" regardless.
    EXPECT_EQ(h.value(QStringLiteral("modality")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(h.value(QStringLiteral("fgts_date")).isNull());
    const QJsonObject e = f.value(QStringLiteral("company")).toObject();
    // Both allowances belong to the month's payroll and would be declared twice if they were
    // repeated here.
    EXPECT_EQ(e.value(QStringLiteral("family_allowance")).toInt(), 0);
    EXPECT_EQ(e.value(QStringLiteral("maternity")).toInt(), 0);
    // Only Ana has a 13th salary: her record alone, no movements.
    const QJsonArray ws = f.value(QStringLiteral("workers")).toArray();
    // Bruno's row in the table has an advance but no total, so it earns him no record.
    ASSERT_EQ(ws.size(), 1);
    const QJsonObject ana = ws[0].toObject();
    // The month's pay stays out. Discount and base come from the 13th-salary row: 120 of INSS and
    // 1500 in total, in cents.
    EXPECT_EQ(ana.value(QStringLiteral("remuneration")).toInt(), 0);
    EXPECT_EQ(ana.value(QStringLiteral("discount")).toInt(), 12000);
    EXPECT_EQ(ana.value(QStringLiteral("base_13")).toInt(), 150000);
    EXPECT_TRUE(f.value(QStringLiteral("movements")).toArray().isEmpty());
    EXPECT_EQ(r.registros30, 1);
    EXPECT_EQ(r.registros32, 0);
}

// A merged pair declares the 13th salary of both registrations, as it sums their month's pay: the instalment
// of column 183 in a month, the INSS (202) and the 13th salary (232) in competence 13.
TEST_F(Sefip, AMergedPairDeclaresTheThirteenthOfBothRegistrations)
{
    // Gives the registration merged away a 13th salary of its own: advance 200, total 500, INSS
    // 40.
    decimo.insert(QStringLiteral("000011-0"), {200, 500, 40});
    struct Caso {
        const char *nome;
        int tipo13;
        // The names are columns of record 30, counted from 1, each 15 digits of cents. Whole: 1500
        // + 500 = 2000. Final instalment: (1500 - 600) + (500 - 200) = 1200. INSS: 80 + 40 = 120
        // for the month, and 120 + 40 = 160 in competence 13.
        const char *col183, *col202, *col232;
    } casos[] = {
        {"month, whole 13th salary", 3, "000000000200000", "000000000012000", "000000000000000"},
        {"month, final instalment", 2, "000000000120000", "000000000012000", "000000000000000"},
        {"competence 13", 4, "000000000000000", "000000000016000", "000000000200000"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        c.selection.sefip.RGIndRec13oSEFIP = 1;
        c.selection.sefip.CBTIPO13SEFIP = k.tipo13;
        // The first two rows of the month are Ana's mergeable pair, so nothing else can add to the
        // sums.
        const TrabalhadoresSEFIP t = PrepararTrabalhadoresSEFIP(mes().mid(0, 2), c.config, c);
        GerarArquivoSEFIP(c, t, decimo, empresa(), arquivo());
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QByteArray> r30;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (l.startsWith("30"))
                r30 << l;
        // One record for two registrations. The merged one must not also appear by itself, or its
        // amounts would count twice.
        ASSERT_EQ(r30.size(), 1);
        // mid() counts from 0, so column 183 starts at 182.
        EXPECT_EQ(r30[0].mid(182, 15), k.col183);
        EXPECT_EQ(r30[0].mid(201, 15), k.col202);
        EXPECT_EQ(r30[0].mid(231, 15), k.col232);
    }
}

// Names and the contact hold letters and single blanks: a removed character leaves a blank, digits are dropped.
TEST_F(Sefip, NamesAndContactHoldLettersAndSingleBlanks)
{
    // Accents are stripped and letters made capital. In the second case the digit and the ordinal
    // sign disappear and the blanks left around them become one.
    struct Caso {
        const char *nome, *contato, *nomeEsperado, *contatoEsperado;
    } casos[] = {
        {"JOÃO D'ÁVILA-SÃO", "José da Conceição", "JOAO D AVILA SAO", "JOSE DA CONCEICAO"},
        {"Maria  2ª  Souza", "Ana-Lúcia 85 3521", "MARIA SOUZA", "ANA LUCIA"},
        {"Zé (Filho) / Neto", " Maria--do  Céu ", "ZE FILHO NETO", "MARIA DO CEU"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        c.selection.sefip.MaskEditNomeRespSEFIP = QString::fromUtf8(k.contato);
        // A leaver, so that record 32 carries the name too.
        QList<LinhaSEFIP> l = {linha("000050-6", k.nome, "3", "14000000051", kAdm2, 50, 700, "RESCISAO")};
        // Runs the whole path from row to file, because it does not matter to the file which of
        // the two steps cleans the name.
        const TrabalhadoresSEFIP t = PrepararTrabalhadoresSEFIP(l, c.config, c);
        GerarArquivoSEFIP(c, t, decimo, empresa(), arquivo());
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> linhas = f.readAll().split('\n');
        // One worker who left: the contact is on the first line, his record 30 on the third and
        // his record 32 on the fourth. The size is checked before these lines are indexed.
        ASSERT_GE(linhas.size(), 5);
        // The fields have a fixed width and are padded with blanks, which trimmed() removes.
        EXPECT_EQ(linhas[0].mid(99, 20).trimmed(), k.contatoEsperado);
        EXPECT_EQ(linhas[2].mid(53, 70).trimmed(), k.nomeEsperado);
        ASSERT_TRUE(linhas[3].startsWith("32"));
        EXPECT_EQ(linhas[3].mid(53, 70).trimmed(), k.nomeEsperado);
    }
}

// Competence 13 keeps its own log, and the completion message shows the totals the file carries (none of
// family or maternity allowance in competence 13).
TEST_F(Sefip, TheLogAndTheMessageOfEachCompetence)
{
    // Must end in a slash, since the path of the log is this text with the rest appended.
    c.folder = dir.path() + u'/';
    const TrabalhadoresSEFIP t = PrepararTrabalhadoresSEFIP(mes(), c.config, c);
    // The counts are filled by hand: the message is made from the values passed in, so this test
    // needs no file.
    ResultadoSEFIP r;
    r.registros30 = 6;
    r.registros32 = 2;
    // The middle row has a 13th salary declared inside the month, and it keeps the month's log and
    // totals. Type 4 alone moves to 200713 and to zero allowances, although t still holds 39.34
    // and 1000.
    const struct {
        int indicador13, tipo13;
        const char *log, *totais;
    } casos[] = {
        {0, 0, "CRITICAS/SEFIP_200703.TXT", "Salário-família: 39,34     Salário-maternidade: 1.000,00"},
        {1, 2, "CRITICAS/SEFIP_200703.TXT", "Salário-família: 39,34     Salário-maternidade: 1.000,00"},
        {1, 4, "CRITICAS/SEFIP_200713.TXT", "Salário-família: 0,00     Salário-maternidade: 0,00"},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.log);
        c.selection.sefip.RGIndRec13oSEFIP = k.indicador13;
        c.selection.sefip.CBTIPO13SEFIP = k.tipo13;
        const QString log = caminhoCriticasSEFIP(c);
        EXPECT_EQ(log, c.folder + QLatin1String(k.log));
        const QString m = mensagemSEFIP(c, t, r, arquivo(), log);
        EXPECT_TRUE(m.contains(QString::fromUtf8(k.totais))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("Trabalhadores (registro 30): 6     Movimentações (registro 32): 2")))
            << m.toStdString();
    }
}

// A run that would declare nobody (competence 13 with an empty 13th-salary table, or no worker the month can
// declare) writes no file, no temporary, and says why; a former file of the name stays as it was.
TEST_F(Sefip, NoWorkerToDeclareWritesNoFile)
{
    struct Caso {
        const char *nome;
        int indicador13;
        QList<LinhaSEFIP> linhas;
        const char *motivo;
    } casos[] = {
        {"competence 13 without 13th rows", 1, mes(), "a competência 13 não tem linhas na tabela do 13º salário do ano"},
        {"an empty selection", 0, {}, "a seleção não tem trabalhadores na folha do mês"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // Type 4 goes with the indicator to make competence 13; both at 0 make an ordinary month.
        c.selection.sefip.RGIndRec13oSEFIP = k.indicador13;
        c.selection.sefip.CBTIPO13SEFIP = k.indicador13 ? 4 : 0;
        // In competence 13 the workers come from this table, so emptying it leaves nobody to
        // declare although mes() is full. In the second case the list of workers is empty already.
        decimo.clear();
        const TrabalhadoresSEFIP t = PrepararTrabalhadoresSEFIP(k.linhas, c.config, c);
        try {
            GerarArquivoSEFIP(c, t, decimo, empresa(), arquivo());
            ADD_FAILURE() << "a file of no worker was written";
        } catch (const Recusa &r) {
            EXPECT_EQ(r.mensagem(), QStringLiteral("Nenhum trabalhador a declarar: %1. O arquivo SEFIP não foi gerado.")
                                        .arg(QString::fromUtf8(k.motivo)));
        }
        // Looks for any name starting with SEFIP, hidden ones included, so a leftover temporary
        // would be found as well as the file.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("SEFIP*")}, QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(Sefip, AFinalInstalmentBelowTheAdvanceIsAnErrorOfTheWorker)
{
    c.selection.sefip.RGIndRec13oSEFIP = 1;
    c.selection.sefip.CBTIPO13SEFIP = 2;
    // A total of 800 against an advance of 900 makes the final instalment 800 - 900 = -100, which
    // the file cannot carry.
    decimo[QStringLiteral("000010-1")] = {900, 800, 70};
    const TrabalhadoresSEFIP t = PrepararTrabalhadoresSEFIP(mes(), c.config, c);
    const ResultadoSEFIP r = GerarArquivoSEFIP(c, t, decimo, empresa(), arquivo());
    // One fewer than the six of the monthly file: the error drops that worker and the run goes on
    // with the others.
    EXPECT_EQ(r.registros30, 5);
    const QString criticas = QString::fromLatin1(log.conteudo());
    EXPECT_TRUE(criticas.contains(QStringLiteral("REG.30: 000010-1 ANA MARIA DE SOUZA\r\n* ERRO! *  PARCELA FINAL NEGATIVA.")))
        << criticas.toStdString();
}

TEST_F(Sefip, BadCompanyDataRefusesTheRunBeforeTheFileExists)
{
    struct Caso {
        const char *nome;
        // Receives both the company and the options because the required data is split between
        // them; each case changes one item.
        std::function<void(EmpresaSEFIP &, selection::OpcoesSEFIP &)> muda;
        const char *erro;
    } casos[] = {
        {"no CNPJ", [](EmpresaSEFIP &e, selection::OpcoesSEFIP &) { e.CGC.clear(); }, "CNPJ INVÁLIDO."},
        {"a CNPJ with a wrong check digit",
         [](EmpresaSEFIP &e, selection::OpcoesSEFIP &) { e.CGC = "07.654.321/0001-20"; }, "CNPJ INVÁLIDO."},
        {"no contact", [](EmpresaSEFIP &, selection::OpcoesSEFIP &o) { o.MaskEditNomeRespSEFIP = "  "; },
         "CONTATO NÃO INFORMADO."},
        {"no district", [](EmpresaSEFIP &e, selection::OpcoesSEFIP &) { e.BAIRRO.clear(); }, "BAIRRO NÃO INFORMADO."},
        {"a phone with punctuation", [](EmpresaSEFIP &e, selection::OpcoesSEFIP &) { e.FONE = "(88) 3521-0100"; },
         "FONE INVÁLIDO."},
        {"no CNAE", [](EmpresaSEFIP &, selection::OpcoesSEFIP &o) { o.MaskEditCOD_CNAE_SEFIP.clear(); },
         "CNAE NÃO INFORMADO."},
        {"no GPS code", [](EmpresaSEFIP &, selection::OpcoesSEFIP &o) { o.MaskEditCOD_GPS_SEFIP.clear(); },
         "COD. GPS NÃO INFORMADO."},
        {"a CEP too long", [](EmpresaSEFIP &e, selection::OpcoesSEFIP &) { e.CEP = "635000001"; }, "635000001"},
    };
    // Prepared once for the whole table: the cases change the company and the options, not the
    // rows or the bond lists.
    const TrabalhadoresSEFIP t = PrepararTrabalhadoresSEFIP(mes(), c.config, c);
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // A copy, so that what one case spoils does not reach the next.
        Context x = c;
        // The copied context still points to the fixture's log. A log for each case keeps the
        // closing count checked below from being one left by an earlier case.
        ArquivoCriticas l;
        l.abreEmMemoria();
        x.criticas = &l;
        EmpresaSEFIP e = empresa();
        k.muda(e, x.selection.sefip);
        try {
            GerarArquivoSEFIP(x, t, decimo, e, arquivo());
            ADD_FAILURE() << "not refused";
        } catch (const Recusa &r) {
            EXPECT_TRUE(r.mensagem().contains(QString::fromUtf8(k.erro))) << r.mensagem().toStdString();
        }
        EXPECT_FALSE(QFile::exists(arquivo()));
        // The folder as a whole must be empty, which covers a temporary file under another name
        // too.
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
        // A refused run still closes its log with the totals, and the count shows that no record
        // was written.
        EXPECT_TRUE(QString::fromLatin1(l.conteudo()).contains(QStringLiteral("Registros Gravados: 0000")));
    }
}

TEST(SefipPagina, TypedValuesAFileCannotBeMadeWithAreRefused)
{
    struct Caso {
        const char *nome;
        // Changes one value of options that are accepted as they stand; the first row changes
        // nothing and proves that.
        std::function<void(selection::OpcoesSEFIP &)> muda;
        const char *mensagem; // empty: accepted
    } casos[] = {
        {"as filled", [](selection::OpcoesSEFIP &) {}, ""},
        {"no collection code", [](selection::OpcoesSEFIP &o) { o.CBCodRecSEFIP.clear(); },
         "Escolha o código de recolhimento."},
        {"a date that does not exist", [](selection::OpcoesSEFIP &o) { o.MaskEditDTRecSEFIP = "30022007"; },
         "A data de recolhimento do FGTS não é uma data válida (DDMMAAAA): \"30022007\"."},
        {"a late social-security collection without its date",
         [](selection::OpcoesSEFIP &o) { o.RGIndRecINSSSEFIP = 1; },
         "Informe a data de recolhimento da Previdência (recolhimento em atraso)."},
        {"a CNAE with a letter", [](selection::OpcoesSEFIP &o) { o.MaskEditCOD_CNAE_SEFIP = "84116A0"; },
         "O CNAE deve ter somente dígitos, no máximo 7: \"84116A0\"."},
        {"an FPAS too long", [](selection::OpcoesSEFIP &o) { o.MaskEditCOD_FPASGPS_SEFIP = "5820"; },
         "O código FPAS deve ter somente dígitos, no máximo 3: \"5820\"."},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // The collection code and the CNAE are set; the other options keep their defaults.
        selection::OpcoesSEFIP o;
        o.CBCodRecSEFIP = codigosRecolhimentoSEFIP().first();
        o.MaskEditCOD_CNAE_SEFIP = QStringLiteral("8411600");
        k.muda(o);
        // Stays empty when nothing is thrown, so the one comparison below serves the accepted case
        // and the refused ones.
        QString mensagem;
        try {
            confereOpcoesSEFIP(o);
        } catch (const Recusa &r) {
            mensagem = r.mensagem();
        }
        // The full text is compared, including the typed value that the message quotes back to the
        // user.
        EXPECT_EQ(mensagem, QString::fromUtf8(k.mensagem));
    }
}
