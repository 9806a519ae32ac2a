// The payroll sheet as the operator reaches it: "Folha de Pagamento" in the main window's menu opens the
// selection window; "Visualizar" selects the servants and previews the sheet, which prints to a PDF whose
// totals are the payroll file's.
#include "programa_na_demo.h"

#include "platform/report/document.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class FolhaPagamentoNaDemo : public apptest::ProgramaNaDemo {
protected:
    void TearDown() override
    {
        krd::setPreviewHook({});
        if (Frm_SelecaoRelatorios)
            Frm_SelecaoRelatorios->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramaNaDemo::TearDown();
    }
};

QString executa(const QString &programa, const QStringList &argumentos, int *codigo = nullptr)
{
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(60000));
    if (codigo)
        *codigo = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(FolhaPagamentoNaDemo, TheSheetRunsFromTheMenuPreviewsAndPrintsToPdf)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Folha de Pagamento"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TipoRelatorio, QStringLiteral("FOLHA"));

    int previews = 0;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("folha.pdf"));
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        ASSERT_TRUE(p.QzQRPreview->document());
        report::writePdf(*p.QzQRPreview->document(), pdf);
    });
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 1) << todas().toStdString();

    int codigo = -1;
    executa(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &codigo);
    EXPECT_EQ(codigo, 0);
    const QString texto = executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(QStringLiteral("FOLHA DE PAGAMENTO / JANEIRO-2007"))) << texto.left(2000).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("TOTAL DE DESCONTOS")));

    // The servants printed, summed over the group summaries, are the month's servants; the earnings of the
    // summaries add up to the salaries and earning events (01..05) of the month's payroll file as
    // python3-dbfread reads it.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    int servidores = 0;
    double proventos = 0;
    const QRegularExpression total(QStringLiteral("TOTAL DE PROVENTOS > > >\\s+([0-9.,]+)"));
    for (auto m = total.globalMatch(texto); m.hasNext();)
        proventos += br.toDouble(m.next().captured(1));
    const QRegularExpression qtd(QStringLiteral("TOTAL DE SERVIDORES: (\\d+)"));
    for (auto m = qtd.globalMatch(texto); m.hasNext();)
        servidores += m.next().captured(1).toInt();
    EXPECT_EQ(servidores, 40);
    const int paginasPorLotacao = executa(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf}).trimmed().toInt();

    // The general sheet: one summary for all, pages numbered through the sheet under "GERAL".
    ASSERT_TRUE(w->PanelFolha->isVisible());
    ASSERT_EQ(w->RG_TipoResumo_Folha->count(), 2);
    w->RG_TipoResumo_Folha->setCurrentIndex(1);
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 2) << todas().toStdString();
    const QString geral = executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(geral.contains(QStringLiteral("GERAL")));
    EXPECT_EQ(geral.count(QStringLiteral("TOTAL DE SERVIDORES: 40")), 1);
    EXPECT_LT(executa(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf}).trimmed().toInt(), paginasPorLotacao);

    double esperado = 0;
    for (const QString &v : apptest::colunaLida(folha("JAN"), QStringLiteral("SALARIO")))
        esperado += v.toDouble();
    for (int slot = 1; slot <= 9; ++slot) {
        const auto cods = apptest::colunaLida(folha("JAN"), QStringLiteral("COD%1").arg(slot));
        const auto vals = apptest::colunaLida(folha("JAN"), QStringLiteral("VALOR%1").arg(slot));
        for (auto it = cods.cbegin(); it != cods.cend(); ++it)
            if (it.value().startsWith(QLatin1Char('0')))
                esperado += vals.value(it.key()).toDouble();
    }
    EXPECT_GT(esperado, 0);
    EXPECT_NEAR(proventos, esperado, 0.005);
}
