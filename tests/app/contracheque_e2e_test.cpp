// The payslip as the operator reaches it: "Contracheque" in the main window's menu opens the selection window;
// "Visualizar" selects the servants and previews two copies of each servant's payslip.
#include "programa_na_demo.h"

#include "platform/report/document.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ContrachequeNaDemoE2E : public apptest::ProgramaNaDemo {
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

QStringList textos(const report::Document &doc)
{
    QStringList t;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const QStringList &linha : doc.pageLines(p))
            t += linha;
    return t;
}

} // namespace

TEST_F(ContrachequeNaDemoE2E, ThePayslipsRunFromTheMenuAndPreview)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Contracheque"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TipoRelatorio, QStringLiteral("CONTRACHEQUE"));

    QStringList mostrados;
    int previews = 0;
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        ASSERT_TRUE(p.QzQRPreview->document());
        mostrados = textos(*p.QzQRPreview->document());
    });
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 1) << todas().toStdString();
    // Two copies of each of the month's 40 servants, each with its net.
    EXPECT_EQ(mostrados.count(QStringLiteral("LÍQUIDO A RECEBER:")), 80);
    EXPECT_TRUE(mostrados.contains(QStringLiteral("JANEIRO-2007"))) << mostrados.mid(0, 20).join('|').toStdString();

    // Restricted to bond 1: fewer payslips.
    w->CKVinculo->setChecked(true);
    w->CKVinculoClick();
    w->EditVinculo->setText(QStringLiteral("1"));
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 2) << todas().toStdString();
    const qsizetype n = mostrados.count(QStringLiteral("LÍQUIDO A RECEBER:"));
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 80);
}

TEST_F(ContrachequeNaDemoE2E, TheOtherFormatsAndTheReceiptRunFromTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    const std::pair<const char *, const char *> tipos[] = {{"Contracheque - Formato 2", "CONTRACHEQUE2"},
                                                           {"Contracheque - Formato 3", "CONTRACHEQUE3"},
                                                           {"Recibo de Contribuinte Individual", "RPCI"}};
    int previews = 0;
    QStringList mostrados;
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        ASSERT_TRUE(p.QzQRPreview->document());
        mostrados = textos(*p.QzQRPreview->document());
    });
    for (const auto &[titulo, tipo] : tipos) {
        QAction *a = menu(QString::fromUtf8(titulo));
        ASSERT_NE(a, nullptr) << titulo;
        a->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->TipoRelatorio, QString::fromLatin1(tipo));
        const int antes = previews;
        w->BitBtnVisualizar->click();
        ASSERT_EQ(previews, antes + 1) << titulo << todas().toStdString();
        qsizetype liquidos = 0;
        for (const QString &t : mostrados)
            liquidos += t.startsWith(QStringLiteral("LÍQUIDO A RECEBER: "));
        EXPECT_EQ(liquidos, 40) << titulo;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
