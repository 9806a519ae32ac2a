// The court's personnel annex: the yearly total (earnings only, every slot read), the law heading, and the
// laid-out pages of two servants against their golden text, the grand total the sum of the yearly totals and
// the same when the report is laid out again.
#include "reports/anexo_tribunal.h"

#include "apoio_relatorios.h"

#include <QFile>

#include "krd_test_source_dir.h"
#include <gtest/gtest.h>

using namespace krd::reports;

namespace {

using Meses = std::array<std::optional<LinhaMes>, 12>;

QHash<QString, EventoDoCatalogo> catalogo()
{
    return {
        {QStringLiteral("05"),
         {QStringLiteral("GRATIFICACAO"), QStringLiteral("P"), QStringLiteral("S"), QString()}},
        {QStringLiteral("07"),
         {QStringLiteral("PENSAO"), QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("/PENSAO")}},
        {QStringLiteral("11"),
         {QStringLiteral("ABONO"), QStringLiteral("P"), QStringLiteral("N"), QString()}},
    };
}

AnoFicha ano(const Meses &meses)
{
    return reuneAno(meses, catalogo(), ParametrosFicha{}, RescisoesServidor{});
}

} // namespace

TEST(AnexoTribunal, TheYearlyTotalAddsThePayAndTheEarningEventsOnly)
{
    const struct Caso {
        const char *nome;
        QVariantMap folha;
        double total;
    } casos[] = {
        {"fixed pay", {{"SALARIO", 1000.0}, {"SALFAM", 50.0}, {"POGIZ", 20.0}, {"VALAULAS", 30.0}}, 1100},
        {"overtime is not in the total", {{"SALARIO", 1000.0}, {"VALEXTRAS", 200.0}}, 1000},
        {"an earning in slot 9", {{"SALARIO", 1000.0}, {"COD9", "05"}, {"VALOR9", 150.0}}, 1150},
        {"a deduction is not pay", {{"SALARIO", 1000.0}, {"COD3", "07"}, {"VALOR3", 300.0}}, 1000},
        {"an earning in slot 11", {{"SALARIO", 1000.0}, {"COD11", "11"}, {"VALOR11", 70.0}}, 1070},
        {"an unknown code", {{"SALARIO", 1000.0}, {"COD2", "99"}, {"VALOR2", 500.0}}, 1000},
    };
    for (const Caso &c : casos) {
        Meses meses;
        meses[2] = LinhaMes{c.folha, QString()};
        meses[7] = LinhaMes{c.folha, QString()};
        EXPECT_DOUBLE_EQ(totalAnualAnexo(ano(meses)), 2 * c.total) << c.nome;
    }
    EXPECT_EQ(totalAnualAnexo(ano(Meses{})), 0.0); // nobody's rows: a total of zero
}

TEST(AnexoTribunal, TwoServantsPrintTheirRecordsTotalsAndTheGrandTotal)
{
    reportstest::ensureApp();
    EXPECT_EQ(cabecalhoLei(QStringLiteral("123"), QStringLiteral("10"), QStringLiteral("MARÇO"),
                           QStringLiteral("2024")),
              QStringLiteral(
                  "     Anexo e Quadro de Pessoal da Prefeitura, aprovado conforme Lei nº 123 de 10      de "
                  "MARÇO de 2024"));
    TRel_TribMaran_AneoI rel(QStringLiteral("PREFEITURA MUNICIPAL DE TESTE"),
                             cabecalhoLei(QStringLiteral("123"), QStringLiteral("10"),
                                          QStringLiteral("MARÇO"), QStringLiteral("2024")));
    Meses ana, bruno;
    for (int m = 0; m < 12; ++m)
        ana[size_t(m)] =
            LinhaMes{{{"SALARIO", 1500.0}, {"INSS", 165.0}, {"COD1", "05"}, {"VALOR1", 100.0}}, QString()};
    for (int m = 0; m < 6; ++m)
        bruno[size_t(m)] = LinhaMes{{{"SALARIO", 2000.25}, {"COD2", "07"}, {"VALOR2", 400.0}}, QString()};
    for (const auto &[nome, cargo, meses] :
         {std::tuple{QStringLiteral("ANA LIMA"), QStringLiteral("001"), ana},
          std::tuple{QStringLiteral("BRUNO COSTA"), QStringLiteral("002"), bruno}}) {
        AnoFicha a = ano(meses);
        const double total = totalAnualAnexo(a);
        rel.adiciona(nome, cargo, linhasFicha(a, LegendasFicha{}), total);
    }

    rel.QRSysData1->enabled = false; // the footer's date of the day
    const QString nome = QStringLiteral(KRD_TEST_SOURCE_DIR "/reports/golden/anexo_tribunal.txt");
    const QString texto = reportstest::textosDasPaginas(rel.prepare()).join(u'\n') + u'\n';
    if (qEnvironmentVariableIsSet("KRD_GRAVA_GOLDEN")) {
        QFile g(nome);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(texto.toUtf8());
    }
    QFile g(nome);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(texto, QString::fromUtf8(g.readAll()));
    // Ana 12 x 1.600,00; Bruno 6 x 2.000,25 (his deduction is not pay); the grand total is their sum.
    EXPECT_TRUE(texto.contains(QStringLiteral("19.200,00")));
    EXPECT_TRUE(texto.contains(QStringLiteral("12.001,50")));
    EXPECT_TRUE(texto.contains(QStringLiteral("31.201,50")));
    EXPECT_EQ(texto.count(QStringLiteral("31.201,50")), 1);
    // Laid out again (a second printing), the same pages and the same grand total.
    EXPECT_EQ(reportstest::textosDasPaginas(rel.prepare()).join(u'\n') + u'\n', texto);
}
