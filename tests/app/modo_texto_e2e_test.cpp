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
#include "krd_test_source_dir.h"

namespace {

// Drives the text-mode window, which both selection pages open, and sends its output to a file
// whose bytes the tests can compare.
class ModoTextoNaDemoE2E : public apptest::ProgramaNaDemo {
protected:
    // A test that stops early may leave windows open. They are closed, and their pending deletion
    // carried out, before the base class takes the program down.
    void TearDown() override
    {
        if (Frm_LocalImpress)
            Frm_LocalImpress->close();
        if (Frm_SelecaoRelatorios)
            Frm_SelecaoRelatorios->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramaNaDemo::TearDown();
    }
    // A file that cannot be opened gives a marker instead of an empty array, so a missing file is
    // not mistaken for an empty one.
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
        // The output name goes into the editable combo; a null window is returned as it is, and
        // the caller asserts on it.
        if (t)
            t->Comb_LocalImpres->setEditText(arquivo);
        return t;
    }
};

} // namespace

// Prints the same month twice, without and with the stub option, to the same output name. The
// second round therefore also goes through the replacement of an existing file.
TEST_F(ModoTextoNaDemoE2E, TheMonthsPayslipsPrintInTextModeFromTheSelectionWindow)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    for (const bool canhoto : {false, true}) {
        menu(QStringLiteral("Contracheque"))->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->BitBtnModoTexto->isVisibleTo(w));
        // Set in both rounds, so the result does not depend on the box's initial state.
        w->ck_contch_matcanhotodireito_comppagto->setChecked(canhoto);
        w->BitBtnModoTexto->click();
        const QString saida = dir.filePath(QStringLiteral("contracheques.prn"));
        TFrm_LocalImpress *t = janelaTexto(saida);
        ASSERT_NE(t, nullptr) << todas().toStdString();
        // The same window serves both jobs: Tag is 1 for the payslips here and 0 for the summary
        // in the next test.
        EXPECT_EQ(t->Tag, 1);
        EXPECT_EQ(t->Label2->text(), QStringLiteral("Mat. Inicial"));
        // The answer has to be queued beforehand, since the question comes up while the click is
        // still running.
        if (canhoto)
            mensagens->answer(6); // the file of the first run is replaced
        t->BitBtn2->click();
        // The first round compares with contracheques_texto_padrao.txt, the second with
        // contracheques_texto_canhoto.txt.
        QFile golden(QStringLiteral(KRD_TEST_SOURCE_DIR "/reports/golden/contracheques_texto_%1.txt")
                         .arg(canhoto ? QStringLiteral("canhoto") : QStringLiteral("padrao")));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        // Compared byte for byte, so control codes, blanks and line ends count as well as the
        // text.
        EXPECT_EQ(le(saida), golden.readAll()) << todas().toStdString();
        EXPECT_TRUE(mensagens->texts().contains(QStringLiteral("Impressão gravada no arquivo ") + saida +
                                                QStringLiteral(".")))
            << todas().toStdString();
        t->close();
        w->close();
        // Deferred deletions are carried out now, so the next round starts without the closed
        // windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Checks the summary file the sheet writes, prints two of its pages, then repeats the click with
// the contact line emptied.
TEST_F(ModoTextoNaDemoE2E, ThePayrollSummaryIsWrittenByTheSheetAndPrintsItsPages)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    menu(QStringLiteral("Folha de Pagamento"))->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->BitBtnResumoTexto->isVisibleTo(w));
    // Read from the installation's own settings, because this line is what marks the end of each
    // page in the checks below.
    const QString contato = krd::reports::ConfigModoTexto::le(
                                QDir(janela().PastaPrograma).filePath(QString::fromLatin1(krd::reports::kArquivoConfigModoTexto)))
                                .LinhaContato;
    ASSERT_FALSE(contato.isEmpty()) << "the demo's installation has its contact line";

    // The sheet writes the month's summary file: its pages behind three blanks of margin, each closed by the
    // contact line.
    const QString saida = dir.filePath(QStringLiteral("resumo.prn"));
    w->BitBtnResumoTexto->click();
    TFrm_LocalImpress *t = janelaTexto(saida);
    ASSERT_NE(t, nullptr) << todas().toStdString();
    EXPECT_EQ(t->Tag, 0);
    const QByteArray arquivo = le(pasta() + QStringLiteral("FOLJAN07.TXT"));
    ASSERT_NE(arquivo, QByteArray("<ausente>"));
    // The file ends with a line break, so the split leaves one empty element at the end:
    // "a\r\nb\r\n" gives "a", "b" and "". It is checked and dropped before the margin test.
    QStringList linhas = krd::fromCp1252(arquivo).split(QStringLiteral("\r\n"));
    ASSERT_TRUE(linhas.last().isEmpty());
    linhas.removeLast();
    for (const QString &l : std::as_const(linhas))
        EXPECT_TRUE(l.startsWith(QStringLiteral("   "))) << l.toStdString();
    // Each page closes with this exact line, so counting it counts the pages. More than two are
    // needed for pages 2 and 3 to exist.
    const qsizetype paginas = linhas.count(QStringLiteral("   ") + contato);
    EXPECT_GT(paginas, 2);
    EXPECT_EQ(linhas.last(), QStringLiteral("   ") + contato);
    EXPECT_FALSE(linhas.filter(QStringLiteral("FOLHA DE PAGAMENTO / JANEIRO-2007")).isEmpty());
    EXPECT_FALSE(linhas.filter(QStringLiteral("TOTAL DE PROVENTOS > > >")).isEmpty());

    // Pages 2 and 3 of it print.
    t->MaskEdit_INI->setText(QStringLiteral("2"));
    t->MaskEdit_FIM->setText(QStringLiteral("3"));
    t->BitBtn2->click();
    const QByteArray job = le(saida);
    // The expected job is built from the same lines, range and contact line, which shows that the
    // window passed them on correctly. The two checks after it look at the bytes without relying
    // on that function.
    EXPECT_EQ(job, krd::reports::imprimeResumo(linhas, 2, 3, contato));
    EXPECT_TRUE(job.startsWith("\x1B\x4D\r\n"));
    // One form feed for each of the two pages, the last one included.
    EXPECT_EQ(job.count("\x0C"), 2);
    t->close();
    // Carries out the closed window's deletion now, so the null check further down speaks only of
    // the next click.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without a contact line the pages could not be told apart: the operator is told, nothing is written.
    QFile::remove(pasta() + QStringLiteral("FOLJAN07.TXT"));
    // Opening with WriteOnly truncates the file, so the empty contact line becomes its only
    // setting.
    QFile ini(QDir(janela().PastaPrograma).filePath(QString::fromLatin1(krd::reports::kArquivoConfigModoTexto)));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ModoTexto]\nLinhaContato=\n");
    ini.close();
    // The selection window was not reopened, so the emptied setting has to take effect at the
    // click itself.
    w->BitBtnResumoTexto->click();
    EXPECT_EQ(Frm_LocalImpress, nullptr);
    EXPECT_TRUE(todas().contains(QStringLiteral("A linha de contato que encerra as páginas do resumo não está configurada")))
        << todas().toStdString();
    EXPECT_FALSE(QFileInfo::exists(pasta() + QStringLiteral("FOLJAN07.TXT")));
}
