// The court's personnel annex as the operator reaches it: Relatórios › Anexo e Quadro de Pessoal, the law
// typed, the preview printed to PDF: the heading names the law and the grand total is the sum of the
// servants' yearly totals.
#include "selecao_na_demo.h"

#include "ui/selection/frm_selecao_relatorios.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class AnexoTribunalNaDemo : public apptest::SelecaoNaDemo {};

// An amount "1.234,56" in cents.
qint64 centavos(QString texto)
{
    texto.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    return texto.toLongLong();
}

} // namespace

TEST_F(AnexoTribunalNaDemo, TheAnnexNamesTheLawAndTotalsTheYearlyTotals)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Anexo e Quadro de Pessoal"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->PanelTribMaran->isVisibleTo(w));
    w->MaskEdit_TRIBMARANH_LEI->setText(QStringLiteral("1.234"));
    w->MaskEdit_TRIBMARANH_LEI_1->setText(QStringLiteral("15"));
    w->MaskEdit_TRIBMARANH_LEI_2->setText(QStringLiteral("MARÇO"));
    w->MaskEdit_TRIBMARANH_LEI_3->setText(QStringLiteral("2006"));
    QTemporaryDir saida;
    ASSERT_TRUE(saida.isValid());
    const QString texto = visualizaEmPdf(*w, saida.path() + QStringLiteral("/anexo.pdf"));
    EXPECT_TRUE(texto.contains(
        QStringLiteral("Anexo e Quadro de Pessoal da Prefeitura, aprovado conforme Lei nº 1.234 de 15")))
        << texto.toStdString();
    static const QRegularExpression anual(QStringLiteral("Total anual:\\s+([\\d.]+,\\d\\d)"));
    static const QRegularExpression geral(QStringLiteral("Total geral:\\s+([\\d.]+,\\d\\d)"));
    qint64 soma = 0;
    int servidores = 0;
    for (auto it = anual.globalMatch(texto); it.hasNext(); ++servidores)
        soma += centavos(it.next().captured(1));
    EXPECT_GT(servidores, 1);
    const QRegularExpressionMatch g = geral.match(texto);
    ASSERT_TRUE(g.hasMatch()) << texto.toStdString();
    EXPECT_EQ(centavos(g.captured(1)), soma);
}
