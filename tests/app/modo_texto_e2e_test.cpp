// Text-mode printing as the operator reaches it: the payslip's selection window prints the month's payslips
// for pre-printed forms, the payroll sheet's prints pages of the summary file, through the text-mode window.
#include "programa_na_demo.h"

#include "common/cp1252.h"
#include "reports/modo_texto.h"
#include "ui/report/frm_local_impress.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ModoTextoNaDemoE2E : public apptest::ProgramaNaDemo {
protected:
    void TearDown() override
    {
        if (Frm_LocalImpress)
            Frm_LocalImpress->close();
        if (Frm_SelecaoRelatorios)
            Frm_SelecaoRelatorios->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramaNaDemo::TearDown();
    }
    QByteArray le(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
    // The text-mode window the selection window opened, printing to a file.
    TFrm_LocalImpress *janelaTexto(const QString &arquivo)
    {
        TFrm_LocalImpress *t = Frm_LocalImpress;
        EXPECT_NE(t, nullptr);
        if (t)
            t->Comb_LocalImpres->setEditText(arquivo);
        return t;
    }
};

} // namespace

TEST_F(ModoTextoNaDemoE2E, TheMonthsPayslipsPrintInTextModeFromTheSelectionWindow)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    for (const bool canhoto : {false, true}) {
        menu(QStringLiteral("Contracheque"))->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->BitBtnModoTexto->isVisibleTo(w));
        w->ck_contch_matcanhotodireito_comppagto->setChecked(canhoto);
        w->BitBtnModoTexto->click();
        const QString saida = dir.filePath(QStringLiteral("contracheques.prn"));
        TFrm_LocalImpress *t = janelaTexto(saida);
        ASSERT_NE(t, nullptr) << todas().toStdString();
        EXPECT_EQ(t->Tag, 1);
        EXPECT_EQ(t->Label2->text(), QStringLiteral("Mat. Inicial"));
        if (canhoto)
            mensagens->answer(6); // the file of the first run is replaced
        t->BitBtn2->click();
        QFile golden(QStringLiteral(KRD_TEST_SOURCE_DIR "/reports/golden/contracheques_texto_%1.txt")
                         .arg(canhoto ? QStringLiteral("canhoto") : QStringLiteral("padrao")));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        EXPECT_EQ(le(saida), golden.readAll()) << todas().toStdString();
        EXPECT_TRUE(mensagens->texts().contains(QStringLiteral("Impressão gravada no arquivo ") + saida +
                                                QStringLiteral(".")))
            << todas().toStdString();
        t->close();
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ModoTextoNaDemoE2E, ThePayrollSummaryPrintsItsPagesFromThePayrollSheetsWindow)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    menu(QStringLiteral("Folha de Pagamento"))->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->BitBtnResumoTexto->isVisibleTo(w));
    const QString saida = dir.filePath(QStringLiteral("resumo.prn"));
    w->BitBtnResumoTexto->click();
    TFrm_LocalImpress *t = janelaTexto(saida);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Tag, 0);
    t->BitBtn2->click();
    EXPECT_TRUE(todas().contains(QStringLiteral("Arquivo para impressão não encontrado")));
    EXPECT_FALSE(QFileInfo::exists(saida));
    t->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The installation's contact line and the month's summary file.
    QFile ini(QDir(janela().PastaPrograma).filePath(QString::fromLatin1(krd::reports::kArquivoConfigModoTexto)));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ModoTexto]\nLinhaContato=SUPORTE KRDWIN\n");
    ini.close();
    QStringList linhas;
    QByteArray arquivo;
    for (int p = 1; p <= 5; ++p)
        for (const QString &l : {QStringLiteral("   FOLHA DE PAGAMENTO - PÁGINA %1").arg(p), QStringLiteral("   linha"),
                                 QStringLiteral("   SUPORTE KRDWIN")}) {
            linhas << l;
            arquivo += krd::toCp1252(l) + "\r\n";
        }
    QFile fol(pasta() + QStringLiteral("FOLJAN07.TXT"));
    ASSERT_TRUE(fol.open(QIODevice::WriteOnly));
    fol.write(arquivo);
    fol.close();
    w->BitBtnResumoTexto->click();
    t = janelaTexto(saida);
    ASSERT_NE(t, nullptr);
    t->MaskEdit_INI->setText(QStringLiteral("2"));
    t->MaskEdit_FIM->setText(QStringLiteral("3"));
    t->BitBtn2->click();
    const QByteArray job = le(saida);
    EXPECT_EQ(job, krd::reports::imprimeResumo(linhas, 2, 3, QStringLiteral("SUPORTE KRDWIN")));
    EXPECT_TRUE(job.startsWith("\x1B\x4D\r\n"));
    EXPECT_TRUE(job.contains("FOLHA DE PAGAMENTO - PAGINA 2"));
    EXPECT_FALSE(job.contains("PAGINA 4"));
}
