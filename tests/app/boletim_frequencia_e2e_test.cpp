// The attendance list as the operator reaches it: "Boletim de Frequência" in the main window's menu opens the
// selection window with the list's order option; "Visualizar" selects the servants and previews the list.
#include "selecao_na_demo.h"

#include "platform/report/document.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class BoletimFrequenciaNaDemo : public apptest::SelecaoNaDemo {};

// Every text of the laid-out pages, page by page.
QList<QStringList> paginas(const report::Document &doc)
{
    QList<QStringList> out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        QStringList t;
        for (const QStringList &linha : doc.pageLines(p))
            t += linha;
        out << t;
    }
    return out;
}

} // namespace

TEST_F(BoletimFrequenciaNaDemo, TheListRunsFromTheMenuAndPreviews)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Boletim de Frequência"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TipoRelatorio, QStringLiteral("BOLETIMFREQ"));
    EXPECT_TRUE(w->PanelBoletimFreq->isVisible());
    ASSERT_EQ(w->RadioGroupordem_boletimfreq->count(), 3);

    QList<QStringList> mostradas;
    int previews = 0;
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        ASSERT_TRUE(p.QzQRPreview->document());
        mostradas = paginas(*p.QzQRPreview->document());
    });

    // General order: every servant of January on running pages headed "GERAL".
    w->RadioGroupordem_boletimfreq->setCurrentIndex(2);
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 1) << todas().toStdString();
    ASSERT_FALSE(mostradas.isEmpty());
    EXPECT_TRUE(mostradas[0].contains(QStringLiteral("BOLETIM DE FREQUÊNCIA")));
    EXPECT_TRUE(mostradas[0].contains(QStringLiteral("GERAL")));
    EXPECT_TRUE(mostradas[0].contains(QStringLiteral("01")));
    EXPECT_TRUE(mostradas.last().contains(QStringLiteral("TOTAL DE SERVIDORES: 40")))
        << mostradas.last().join('|').toStdString();

    // By department, restricted to bond 1: fewer servants, a page per department.
    w->RadioGroupordem_boletimfreq->setCurrentIndex(0);
    w->CKVinculo->setChecked(true);
    w->CKVinculoClick();
    w->EditVinculo->setText(QStringLiteral("1"));
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 2) << todas().toStdString();
    ASSERT_GE(mostradas.size(), 2);
    EXPECT_FALSE(mostradas.last().contains(QStringLiteral("TOTAL DE SERVIDORES: 40")));
    EXPECT_FALSE(mostradas[0].contains(QStringLiteral("GERAL")));
    for (const QStringList &p : mostradas)
        EXPECT_TRUE(p.contains(QStringLiteral("01"))) << p.join('|').toStdString();
}
