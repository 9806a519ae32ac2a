// The payslip as the operator reaches it: "Contracheque" in the main window's menu opens the selection window;
// "Visualizar" selects the servants and previews two copies of each servant's payslip.
#include "selecao_na_demo.h"

#include "data/dm.h"
#include "platform/report/document.h"
#include "platform/sql/connection.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ContrachequeNaDemoE2E : public apptest::SelecaoNaDemo {};

using apptest::textosDasPaginas;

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
        mostrados = textosDasPaginas(*p.QzQRPreview->document());
    });
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 1) << todas().toStdString();
    // Two copies of each of the month's 40 servants, each with its net.
    EXPECT_EQ(mostrados.count(QStringLiteral("LÍQUIDO A RECEBER:")), 80);
    EXPECT_TRUE(mostrados.contains(QStringLiteral("JANEIRO-2007"))) << mostrados.mid(0, 20).join('|').toStdString();
    // The salary line is captioned as the catalogue names the salary column.
    EXPECT_EQ(mostrados.filter(QStringLiteral("     SALÁRIO BASE ")).size(), 80);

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
        mostrados = textosDasPaginas(*p.QzQRPreview->document());
    });
    for (const auto &[titulo, tipo] : tipos) {
        QAction *a = menu(QString::fromUtf8(titulo));
        ASSERT_NE(a, nullptr) << titulo;
        a->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->TipoRelatorio, QString::fromLatin1(tipo));
        // The payslip's options show only with an option of the kind in them.
        EXPECT_EQ(w->PanelContracheque->isVisibleTo(w), w->RadioGroupTipoPagto_CompPagtos->isVisibleTo(w)) << titulo;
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

TEST_F(ContrachequeNaDemoE2E, TheThirteenthSalaryPayslipAndTheReceiptOptions)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    // Three servants with a row of the year's 13th salary.
    esvaziaDecimo();
    const sql::Result mats = DM->DB_KRD.select(QStringLiteral("SELECT MATRICULA FROM \"KRDD0102.JAN\" F ORDER BY MATRICULA"));
    ASSERT_GE(mats.rows.size(), 3);
    for (int i = 0; i < 3; ++i)
        DM->DB_KRD.exec(QStringLiteral("INSERT INTO \"KRDD0114.D07\" (MATRICULA, SALARIO1, AVOS1, ADIANTA13) "
                                       "VALUES (:M, 2000, 12, 1000)"),
                        {{QStringLiteral("M"), mats.rows[i].value(0)}});
    QStringList mostrados;
    int previews = 0;
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        ASSERT_TRUE(p.QzQRPreview->document());
        mostrados = textosDasPaginas(*p.QzQRPreview->document());
    });
    QAction *a = menu(QStringLiteral("Contracheque - 13º Salário"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ComboBoxParc13_CompPagtos->isVisibleTo(w));
    EXPECT_FALSE(w->BitBtnModoTexto->isVisibleTo(w));
    w->ComboBoxParc13_CompPagtos->setCurrentIndex(0);
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 1) << todas().toStdString();
    // Two copies of each of the three payslips, each with the advance's line.
    const QString linha = mostrados.filter(QStringLiteral("1a. PARCELA 13o. SALARIO")).value(0);
    EXPECT_EQ(linha.left(5), QStringLiteral("50%  "));
    EXPECT_EQ(mostrados.filter(QStringLiteral("1a. PARCELA 13o. SALARIO")).size(), 6);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The receipt declares the total pay when the operator chooses it.
    DM->DB_KRD.exec(QStringLiteral("UPDATE \"KRDD0102.JAN\" SET REMUNTOT = 1234.5"));
    menu(QStringLiteral("Recibo de Contribuinte Individual"))->trigger();
    w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->RadioGroupTipoPagto_CompPagtos->isVisibleTo(w));
    w->RadioGroupTipoPagto_CompPagtos->setCurrentIndex(0);
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 2) << todas().toStdString();
    EXPECT_EQ(mostrados.filter(QStringLiteral("importância de R$ 1.234,50(")).size(), 40);
}
