// The program on a fresh demo installation, started as main() starts it and logged in through the launcher:
// the month computed and closed from the menus, then its generated payrolls from the menu — the totals
// report previewed, printed to PDF and exported to CSV, and the month's closing removed.
#include "programa_na_demo.h"

#include "ui/report/ui_report_support.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "ui/payroll/frm_edicao_folha.h"
#include "ui/payroll/frm_folha.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// Adds two helpers to the demo fixture: one drives a modal window from inside its own event loop,
// the other reads the database folder with python3, so that expected values do not come from the
// program under test.
class FolhasGeradasNaDemo : public apptest::ProgramaNaDemo {
public:
    // Runs `passos` on the modal window the menu entry opens.
    template <class Janela>
    void pelaJanela(const QString &entrada, const std::function<void(Janela &)> &passos)
    {
        QAction *a = menu(entrada);
        ASSERT_NE(a, nullptr) << entrada.toStdString();
        ASSERT_TRUE(a->isEnabled());
        bool vista = false;
        // Queued before the trigger because trigger() does not return while the modal window runs;
        // the zero timer fires inside that window's event loop. The steps must therefore end by
        // closing the window, or the test hangs.
        QTimer::singleShot(0, [&] {
            auto *janela = qobject_cast<Janela *>(QApplication::activeModalWidget());
            ASSERT_NE(janela, nullptr);
            // A failed ASSERT in the lambda leaves only the lambda, so this flag tells the outer
            // method that a window of the expected type was reached.
            vista = true;
            passos(*janela);
        });
        a->trigger();
        ASSERT_TRUE(vista);
    }

    // A python3 snippet over the database folder (argv[1]); its standard output.
    QString python(const QString &codigo)
    {
        QString saida;
        // EXPECT, not ASSERT: a fatal assertion needs a void function, and this one returns the
        // output.
        EXPECT_EQ(
            uirtest::run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), codigo, pasta()}, &saida),
            0);
        return saida.trimmed();
    }
};

// Maps upper-cased file names to their paths, so the snippets find a table whatever the case of
// its name on disk.
const QString kLeitura = QStringLiteral("import sys, os, dbfread\n"
                                        "d = sys.argv[1]\n"
                                        "f = {n.upper(): os.path.join(d, n) for n in os.listdir(d)}\n");

} // namespace

// The steps depend on their order: the net pay is summed after the closing writes the headers and
// before the exclusion empties them.
TEST_F(FolhasGeradasNaDemo, TheClosedMonthsTotalsPrintToPdfAndCsvAndTheMonthsClosingIsRemoved)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    ASSERT_EQ(lancador(), nullptr) << todas().toStdString();
    menu(QStringLiteral("Cálculo da Folha"))->trigger();
    ASSERT_NO_FATAL_FAILURE(pelaJanela<TFrm_Folha>(QStringLiteral("Fechamento da Folha"), [](TFrm_Folha &j) {
        j.ed_ATIVO->setText(QStringLiteral("12"));
        j.ed_PENSIONISTA->setText(QStringLiteral("3"));
        j.ed_INATIVO->setText(QStringLiteral("4"));
        j.SBFOLHA_GERAL->click();
        j.SpeedButtonFechar->click();
    }));
    ASSERT_TRUE(todas().contains(QStringLiteral("Geração do Arquivo Concluída"))) << todas().toStdString();
    // The month's net pay as an independent reader sums it from the headers.
    const QString liquido = python(kLeitura + QStringLiteral("print('%.2f' % sum(r['TOTLIQUIDO'] for r in "
                                                             "dbfread.DBF(f['KRDW9919.DBF'])))"));
    ASSERT_GT(liquido.toDouble(), 0);
    // The same formatted text is later searched for in the preview, the PDF and the CSV.
    const QString totalTexto = krd::formatFloat(u"#,##0.00", liquido.toDouble());
    // Drops the messages of the calculation and the closing, since the whole log is compared
    // below.
    mensagens->clear();

    // Folha > Folhas Geradas: the totals report is previewed, printed on a PDF printer and saved as CSV.
    const QString pdf = dir.filePath(QStringLiteral("totais.pdf"));
    const QString csv = dir.filePath(QStringLiteral("totais.csv"));
    uirtest::ScriptedDialogs dialogos;
    dialogos.saveName = csv;
    int registros = 0;
    QStringList previstas;
    uirtest::HookGuard hook([&](TQzFrmReportPreview &w) {
        previstas = uirtest::docLines(*w.QzQRPreview->document());
        // Format and file name are set before the print click, so the output goes to the PDF that
        // pdftotext reads later.
        w.printer()->setOutputFormat(QPrinter::PdfFormat);
        w.printer()->setOutputFileName(pdf);
        w.btnPrintClick();
        w.btnSaveClick();
    });
    ASSERT_NO_FATAL_FAILURE(
        pelaJanela<TFrm_EdicaoFolha>(QStringLiteral("Folhas Geradas"), [&](TFrm_EdicaoFolha &j) {
            registros = j.Qry_Folha.recordCount();
            j.SpeedButton1->click();
            // One payroll alone cannot go in 2007.
            j.SBFOLHA->click();
            j.SpeedButtonFechar->click();
        }));
    ASSERT_GT(registros, 0);
    // Comparing the whole log also proves that previewing, printing and saving raised no message
    // of their own.
    EXPECT_EQ(mensagens->log(),
              (QList<krd::ScriptedMessages::Entry>{
                  {6, QStringLiteral("Após o ano de 2006 não será permitido exclusão individual, "
                                     "se necessário exclua todos")}}));
    EXPECT_TRUE(previstas.join('\n').contains(QStringLiteral("COMPETÊNCIA  01 / 2007")));
    EXPECT_TRUE(previstas.join('\n').contains(totalTexto));

    QString texto;
    ASSERT_EQ(uirtest::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")},
                           &texto),
              0);
    EXPECT_TRUE(texto.contains(totalTexto)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("COMPETÊNCIA")));
    // The record count is expected padded to three digits: 7 is searched for as "007".
    EXPECT_TRUE(texto.contains(QStringLiteral("%1").arg(registros, 3, 10, QLatin1Char('0'))));
    QString linhasCsv;
    ASSERT_EQ(uirtest::run(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral("-c"),
                            QStringLiteral(
                                "import csv, sys\n"
                                "for linha in csv.reader(open(sys.argv[1], encoding='cp1252', newline='')):\n"
                                "    print('|'.join(c.strip() for c in linha))\n"),
                            csv},
                           &linhasCsv),
              0);
    // Exactly one CSV row may hold the total; a repeated total row fails as a missing one does.
    EXPECT_TRUE(linhasCsv.split('\n').filter(totalTexto).size() == 1) << linhasCsv.toStdString();

    // The month's closing goes, all of it, after the operator confirms.
    mensagens->clear();
    // Queued before the window opens, because the question is asked while the exclusion button's
    // click is still running.
    mensagens->answer(krd::mrYes);
    int depois = -1;
    ASSERT_NO_FATAL_FAILURE(
        pelaJanela<TFrm_EdicaoFolha>(QStringLiteral("Folhas Geradas"), [&](TFrm_EdicaoFolha &j) {
            j.SpeedButton3->click();
            // Read before the window closes; the initial -1 keeps a step that never ran from
            // passing as an empty list.
            depois = j.Qry_Folha.recordCount();
            j.SpeedButtonFechar->click();
        }));
    EXPECT_EQ(depois, 0);
    EXPECT_EQ(mensagens->texts(),
              (QStringList{QStringLiteral("Confirma a exclusão de todos os registros da folha?"),
                           QStringLiteral("Exclusão Realizada com Sucesso")}));
    // Both closing tables end empty, but the month's own row stays, once, with its three closing
    // fields blank, which dbfread returns as None. Without that row m[0] raises, and the exit code
    // check in python() fails too.
    EXPECT_EQ(
        python(kLeitura +
               QStringLiteral("c = list(dbfread.DBF(f['KRDW9919.DBF']))\n"
                              "e = list(dbfread.DBF(f['KRDW9934.DBF']))\n"
                              "m = [r for r in dbfread.DBF(f['KRDW0001.DBF']) if r['ANO_MES'] == '200701']\n"
                              "print(len(c), len(e), len(m), m[0]['FPFECHAMEN'], m[0]['FPGERSIM'], "
                              "m[0]['DTCRITFP'])")),
        QStringLiteral("0 0 1 None None None"));
}
