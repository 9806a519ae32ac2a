// Payslip formats 2 and 3, the 13th-salary payslip and the individual contributor's receipt: composed texts
// for the rows that tell them apart, and the kinds run on the demo month.
#include "reports/contracheque_variantes.h"

#include "common/numbertext.h"
#include "data/demo.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"
#include "reports/registro.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::reports;

namespace {

DadosContracheque dados()
{
    DadosContracheque d;
    d.rel.nomeEntidade = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    d.rel.nomeImpost = QStringLiteral("IPREV");
    d.nomeImpostNulo = false;
    d.percImpost = 11;
    d.ano = QStringLiteral("2010");
    d.faixasInss = {{0, 1000, 8}, {1000.01, 3000, 9}};
    d.eventos = {{"05", {QStringLiteral("EMPRESTIMO"), QStringLiteral("D"), QStringLiteral("N")}},
                 {"06", {QStringLiteral("GRATIFICACAO"), QStringLiteral("P"), QStringLiteral("S")}},
                 {"30", {QStringLiteral("ISS AUTONOMO"), QStringLiteral("P"), QStringLiteral("N")}}};
    return d;
}

} // namespace

TEST(ContrachequeFormatos, FormatTwoSplitsTheWordsAndPrintsSlotNine)
{
    const QVariantMap l{{"SALARIO", 1500.0},   {"DIAS", 30.0},   {"COD9", "06"},
                        {"VALOR9", 40.0},      {"LIQUIDO", 1234567.89},
                        {"CONTABANCO", "00112345000000012345"}};
    const ContrachequeFormato2 f = compoeFormato2(l, dados(), QStringLiteral("03"), QStringLiteral("TESTE"));
    EXPECT_EQ(f.mesAno, QStringLiteral("03/2010"));
    const QString palavras = krd::ValorPorExtenso(QStringLiteral("1.234.567,89"));
    ASSERT_GT(palavras.size(), 50);
    EXPECT_EQ(f.extenso1, palavras.left(50));
    EXPECT_EQ(f.extenso2, palavras.mid(50));
    ASSERT_EQ(f.linhas.size(), 2);
    EXPECT_EQ(f.linhas[0], QStringLiteral("PV ") + QString(25, ' ') + QStringLiteral("  1.500,00"));
    EXPECT_EQ(f.linhas[1], QStringLiteral("PV GRATIFICACAO             ") + QStringLiteral("     40,00"));
    EXPECT_EQ(f.bancoAgencia, QStringLiteral("001 Agência-12345"));
    EXPECT_EQ(f.vant.trimmed(), QStringLiteral("1.540,00"));
}

TEST(ContrachequeFormatos, FormatThreeAccountsAndTheNetIsTheStoredNet)
{
    const QHash<QString, Banco> bancos{{QStringLiteral("00112345"), {QStringLiteral("BANCO UM"), QStringLiteral("CENTRO")}}};
    struct Caso {
        const char *conta, *banco, *agencia, *textoConta;
    } casos[] = {
        {"00112345000000000000", "001 - BANCO UM", "12345 - CENTRO", "SEM CONTA"},
        {"00112345123456789012", "001 - BANCO UM", "12345 - CENTRO", "12345678901-2"},
        {"99912345123456789012", "", "", "12345678901-2"}, // unknown bank: names empty, account still printed
    };
    for (const Caso &c : casos) {
        const ContrachequeFormato3 f =
            compoeFormato3({{"CONTABANCO", QString::fromLatin1(c.conta)}, {"SALARIO", 100.0}}, dados(), bancos);
        EXPECT_EQ(f.banco, QString::fromLatin1(c.banco)) << c.conta;
        EXPECT_EQ(f.agencia, QString::fromLatin1(c.agencia)) << c.conta;
        EXPECT_EQ(f.conta, QString::fromLatin1(c.textoConta)) << c.conta;
    }
    // Slot 9 counts; the printed net is LIQUIDO in figures and words even when the totals differ.
    const ContrachequeFormato3 f = compoeFormato3(
        {{"SALARIO", 1000.0}, {"COD9", "05"}, {"VALOR9", 100.0}, {"LIQUIDO", 950.0}}, dados(), bancos);
    ASSERT_EQ(f.descontos.size(), 1);
    EXPECT_TRUE(f.descontos[0].startsWith(QStringLiteral(" 05 EMPRESTIMO")));
    EXPECT_EQ(f.totProv.trimmed(), QStringLiteral("1.000,00"));
    EXPECT_EQ(f.totDesc.trimmed(), QStringLiteral("100,00"));
    EXPECT_EQ(f.liquido.trimmed(), QStringLiteral("950,00"));
    EXPECT_EQ(f.extenso, krd::ValorPorExtenso(QStringLiteral("950,00")));
}

TEST(ContrachequeFormatos, ThirteenthSalaryInstalments)
{
    const DadosContracheque d = dados();
    {
        const ContrachequeDecimo r = compoeDecimoTerceiro(
            {{"SALARIO1", 2000.0}, {"AVOS1", 12.0}, {"ADIANTA13", 1000.0}}, d, 0, QStringLiteral("1a. PARCELA"));
        EXPECT_DOUBLE_EQ(r.calValoe13, 2000);
        EXPECT_EQ(r.calcPerc, QStringLiteral("50"));
        ASSERT_EQ(r.linhas.size(), 1);
        EXPECT_EQ(r.linhas[0].left(5), QStringLiteral("50%  "));
        EXPECT_EQ(r.linhas[0].mid(47, 5), QStringLiteral("12/12"));
        EXPECT_EQ(r.linhas[0].mid(58, 10), QStringLiteral("  1.000,00"));
        EXPECT_DOUBLE_EQ(r.calcLiquido13, 1000);
    }
    EXPECT_EQ(compoeDecimoTerceiro({{"SALARIO1", 0.0}}, d, 0, {}).calcPerc, QStringLiteral("00"));
    EXPECT_EQ(compoeDecimoTerceiro({{"SALARIO1", 100.0}, {"DESCADIANT", 0.0}}, d, 0, {}).linhas.size(), 1);
    EXPECT_EQ(compoeDecimoTerceiro({{"SALARIO1", 100.0}, {"DESCADIANT", 30.0}}, d, 0, {}).linhas.size(), 2);
    {
        const ContrachequeDecimo r = compoeDecimoTerceiro({{"SALARIO13", 1200.0}, {"AVOS2", 12.0}}, d, 1, {});
        ASSERT_EQ(r.linhas.size(), 1);
        EXPECT_EQ(r.linhas[0].mid(60, 10), QStringLiteral("  1.200,00"));
        EXPECT_DOUBLE_EQ(r.descontos, 0);
    }
    {
        const ContrachequeDecimo r =
            compoeDecimoTerceiro({{"SALARIO13", 1000.0}, {"INSS13", 80.0}, {"AVOS2", 12.0}}, d, 1, {});
        ASSERT_EQ(r.linhas.size(), 2);
        EXPECT_EQ(r.linhas[1].mid(47, 8), QStringLiteral("  8,00% "));
        EXPECT_EQ(r.linhas[1].mid(74, 10), QStringLiteral("     80,00"));
    }
    EXPECT_TRUE(compoeDecimoTerceiro({{"SALARIO13", 1000.0}}, d, 2, {}).linhas.isEmpty());
}

TEST(ContrachequeFormatos, ContributorReceiptTotalsAndDeclaration)
{
    const QVariantMap l{{"REMUNTOT", 1000.0}, {"INSS", 110.0}, {"IRRF", 0.0},   {"ISS", 20.0},
                        {"LIQUIDO", 820.0},   {"COD1", "30"},  {"VALOR1", 25.0}, {"COD2", "05"},
                        {"VALOR2", 25.0},     {"COD3", "06"},  {"VALOR3", 99.0}};
    const ReciboAutonomo r = compoeRecibo(l, dados(), QStringLiteral("30"), QString(), 1, QStringLiteral("MAR"),
                                          QStringLiteral("2010"));
    EXPECT_EQ(r.percPat, QStringLiteral("0%"));
    EXPECT_EQ(r.inssPat, QStringLiteral("0,00"));
    EXPECT_EQ(r.totIss, QStringLiteral("45,00"));      // ISS + the service-tax event, whatever its nature
    EXPECT_EQ(r.outDescontos, QStringLiteral("25,00")); // the "D" event only; the "P" event adds nothing
    EXPECT_EQ(r.totDesc, QStringLiteral("180,00"));
    EXPECT_EQ(r.competencia, QStringLiteral("COMPETÊNCIA MAR/2010"));
    EXPECT_EQ(r.declaracao, QStringLiteral("Recebí da empresa acima identificada, conforme descriminado, a importância de R$ 820,00(") +
                                krd::ValorPorExtenso(QStringLiteral("820,00")) + QStringLiteral(")"));
    EXPECT_EQ(compoeRecibo(l, dados(), {}, QStringLiteral("20"), 0, {}, {}).inssPat, QStringLiteral("200,00"));
    EXPECT_TRUE(compoeRecibo(l, dados(), {}, {}, 2, {}, {}).declaracao.isEmpty());
}

TEST(ContrachequeFormatosNaDemo, TheKindsPrintEveryServantsNet)
{
    if (!QGuiApplication::instance()) {
        static int argc = 1;
        static char arg0[] = "reports_tests";
        static char *argv[] = {arg0, nullptr};
        new QGuiApplication(argc, argv);
    }
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    for (const char *tipo : {kPayslip2Kind, kPayslip3Kind, kReceiptKind}) {
        const ReportKind *k = findKind(QString::fromLatin1(tipo));
        ASSERT_NE(k, nullptr) << tipo;
        EXPECT_TRUE(k->usaSelecao);
        Context c;
        c.connection = &conexao;
        c.folder = demo.databaseFolder;
        c.entityCode = demo.entidade;
        c.year = QString::number(demo.ano);
        c.selection.TipoRelatorio = QString::fromLatin1(tipo);
        c.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
        c.selection.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
        c.selection.periodo.NumeroMesSelecionado = QStringLiteral("01");
        c.selection.periodo.Ano = c.year;
        QList<QStringList> detalhes;
        setPreviewHandler([&](report::Report &r) {
            r.captureTexts = true;
            r.prepare();
            detalhes = r.capturedTextsOf(QStringLiteral("DetailBand1"));
        });
        k->run(c);
        setPreviewHandler({});
        // One document per servant (a long memo may continue its band on the next page).
        int documentos = 0;
        for (const QStringList &t : detalhes) {
            bool temMatricula = false, temLiquido = false;
            for (const QString &s : t) {
                temMatricula = temMatricula || s.startsWith(QStringLiteral("Matrícula: "));
                temLiquido = temLiquido || s.startsWith(QStringLiteral("LÍQUIDO A RECEBER: "));
            }
            documentos += temMatricula;
            EXPECT_EQ(temMatricula, temLiquido) << tipo << t.join('|').toStdString();
        }
        EXPECT_EQ(documentos, 40) << tipo;
    }
}
