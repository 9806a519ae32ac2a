// A demo servant terminated as the operator does it and his statement printed: the program started as main()
// does, the launcher's login, Cadastros › Funcionários, the termination page's "Valores da Rescisão" with its
// calculation and save, then Relatórios › Termo de Rescisão previewed and printed from the preview into a PDF
// file (there is no print queue here), read back by pdftotext.
#include "selecao_na_demo.h"

#include "registry/frm_cadpessoal.h"
#include "registry/frm_cadrescisao.h"
#include "ui/base/run_action.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QPrinter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class RescisaoImpressa : public apptest::SelecaoNaDemo {};

// The print window: the operator chooses printing into a PDF file.
class ImpressaoEmPdf : public krd::PreviewDialogs {
public:
    explicit ImpressaoEmPdf(QString arquivo) : m_arquivo(std::move(arquivo)) { krd::setPreviewDialogs(this); }
    ~ImpressaoEmPdf() override { krd::setPreviewDialogs(nullptr); }
    bool printSetup(QWidget *, QPrinter &printer) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_arquivo);
        return true;
    }

private:
    QString m_arquivo;
};

TEST_F(RescisaoImpressa, ADemoServantIsTerminatedFromHisRecordAndHisStatementPrinted)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    // The first servant of the month by registration who is paid and not dismissed.
    const QHash<QString, QString> salarios = apptest::colunaLida(folha("JAN"), QStringLiteral("SALARIO"));
    const QHash<QString, QString> obs = apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), "OBS");
    QString matricula;
    for (auto it = salarios.cbegin(); it != salarios.cend(); ++it)
        if (it.value().toDouble() > 0 && !obs.value(it.key()).contains(QLatin1String("DEMISSAO")) &&
            (matricula.isEmpty() || it.key() < matricula))
            matricula = it.key();
    ASSERT_FALSE(matricula.isEmpty());

    bool gravou = false;
    QTimer::singleShot(0, [&] {
        auto *cad = qobject_cast<TFrm_CadPessoal *>(QApplication::activeModalWidget());
        if (!cad) {
            ADD_FAILURE() << "the employee window is not the modal window";
            return;
        }
        cad->ed_MATRICULA->setFocus();
        QTest::keyClicks(cad->ed_MATRICULA, matricula.left(6));
        QTest::keyClick(cad->ed_MATRICULA, Qt::Key_Return);
        cad->pc_CadPessoal->setCurrentWidget(cad->ts_Rescisao);
        auto *valores = cad->findChild<QPushButton *>("Bt_ValoresRescisao");
        if (!valores || !valores->isVisible()) {
            ADD_FAILURE() << "no visible \"Valores da Rescisão\" button";
            cad->BitBtn1->click();
            return;
        }
        QTimer::singleShot(0, [&] {
            auto *r = qobject_cast<TFrm_CadRescissao *>(QApplication::activeModalWidget());
            if (!r) {
                ADD_FAILURE() << "the termination window did not open: " << todas().toStdString();
                return;
            }
            // The leaving date typed as "ddmmaaaa", as every date edit takes it.
            for (auto [e, t] : {std::pair{r->DtAfast, "20012007"}, std::pair{r->RemunBase, "1200,00"},
                                std::pair{r->Avos13, "6"}, std::pair{r->AvosFerias, "6"}}) {
                e->setFocus();
                e->selectAll();
                QTest::keyClicks(e, QString::fromLatin1(t));
            }
            r->Bt_Calcular->click();
            mensagens->answer(krd::mrYes); // "Deseja gravar os valores da RESCISÃO?"
            r->Bt_Sair->click();
            gravou = true;
        });
        valores->click();
        cad->BitBtn1->click();
    });
    menu(QString::fromUtf8("Funcionários"))->trigger();
    ASSERT_TRUE(gravou) << todas().toStdString();
    EXPECT_FALSE(todas().contains(QStringLiteral("não esta criado"))) << todas().toStdString();
    EXPECT_TRUE(apptest::colunaLida(folha("JAN"), "OBS").value(matricula).contains("RESCISAO"));

    // Relatórios › Termo de Rescisão: the preview opens with the selection window idle, and is printed.
    QAction *termo = menu(QString::fromUtf8("Termo de Rescisão"));
    ASSERT_NE(termo, nullptr);
    termo->trigger();
    ASSERT_NE(Frm_SelecaoRelatorios, nullptr);
    QTemporaryDir saida;
    const QString pdf = saida.filePath(QStringLiteral("termo.pdf"));
    ImpressaoEmPdf impressao(pdf);
    int previas = 0;
    bool ociosa = false;
    QString estado;
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previas;
        TFrm_SelecaoRelatorios *s = Frm_SelecaoRelatorios;
        ociosa = s && s->Gauge1->isHidden() && s->PanelMensagem->text().isEmpty();
        if (s)
            estado = s->PanelMensagem->text() + QLatin1Char('/') + QString::number(s->Gauge1->value());
        krd::runAction([&] { p.btnPrintClick(); });
    });
    mensagens->clear();
    Frm_SelecaoRelatorios->BitBtnVisualizar->click();
    krd::setPreviewHook({});
    ASSERT_EQ(previas, 1) << todas().toStdString();
    EXPECT_TRUE(ociosa) << "the selection window still shows its progress under the preview: " << estado.toStdString();

    const QString texto = apptest::textoDoPdf(pdf);
    ASSERT_FALSE(texto.isEmpty()) << todas().toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("MATRICULA : ") + matricula)) << texto.toStdString();
    const auto tem = [&](const char *padrao) {
        return QRegularExpression(QString::fromUtf8(padrao)).match(texto).hasMatch();
    };
    // Six twelfths of 1,200.00.
    EXPECT_TRUE(tem("13º SALÁRIO\\s+6/12\\s+600,00")) << texto.toStdString();
    EXPECT_TRUE(tem("LÍQUIDO A RECEBER\\s+[0-9.,]+")) << texto.toStdString();
}

} // namespace
