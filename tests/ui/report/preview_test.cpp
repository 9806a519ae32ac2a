/*
 * Drives the report preview window through its handlers and widgets and compares what it shows
 * with known reports. Most tests build a Fixture, pass its report to open(), which shows the
 * window and lays out the pages, and then read the paging controls, the zoom, the files written or
 * the messages recorded. Dialog answers come from ScriptedDialogs and message boxes from
 * ScriptedMessages, so an answer has to be set before the click or close that asks for it. A
 * window that closes itself is freed by a deferred delete, which is why flushDeletes() comes
 * before a check that the QPointer is null.
 */
#include "ui_report_support.h"

#include "ui/base/run_action.h"
#include "ui/report/qz_tpl_rel_bas_lista.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace report;

namespace {

// A report of `rows` lines of 20 units on pages of 200 units (8 rows per page with the margins).
struct Fixture {
    // The usable height is 200 - 20 - 20 = 160 units, so 20 rows give pages of 8, 8 and 4, and 200
    // rows give 25 pages. The handlers capture this, so a Fixture must stay where it was built and
    // not be copied.
    explicit Fixture(int rows)
    {
        rel.title = "Relatório de Teste";
        rel.page.paperWidth = 300;
        rel.page.paperHeight = 200;
        rel.page.topMargin = rel.page.bottomMargin = 20;
        detail = rel.addBand(BandType::Detail, 20, "DetailBand1");
        auto *l = detail->add<Label>("linha", 0, 0, 200, 20);
        // The row is counted before the test: with 3 rows the calls return true for 1, 2 and 3,
        // and the fourth returns false with row left at 4.
        rel.onNeedData = [this, rows, l](Report &) {
            l->caption = QStringLiteral("LINHA %1").arg(++row);
            return row <= rows;
        };
        // Lets the same report be laid out again; without the reset a second layout would start
        // past the last row and print no lines.
        rel.beforePrint = [this](Report &) { row = 0; };
    }
    Report rel;
    // Kept so that a test can hook the band's beforePrint and act in the middle of a layout.
    Band *detail;
    // The row last offered, counted from 1; hooks compare it with a number to pick their moment.
    int row = 0;
};

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override { uirtest::ensureApp(); }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so this also serves tests whose window has already
        // freed itself. The flush then removes objects still waiting for a deferred delete.
        delete window.data();
        uirtest::flushDeletes();
    }
    // Returns with the layout finished, so callers can read page counts at once. The report has to
    // be assigned before show() and Gerar(), which both use it.
    TQzFrmReportPreview *open(Report &rel)
    {
        // Assigning to the QPointer does not delete a window it already points to; a test that
        // opens a second one deletes the first itself.
        window = new TQzFrmReportPreview();
        window->RelatorioExibido = &rel;
        window->show();
        window->Gerar();
        return window;
    }

public:
    // A snapshot of the paging controls, compared as a whole so that one failure shows all of
    // them. It is public because PrintTo(), a free function, has to name it.
    struct Paging {
        QString page, count;
        bool first, prior, next, last;
        bool operator==(const Paging &) const = default;
    };
    Paging paging() const
    {
        // The values follow the order of the fields in Paging. The last four are all bool, so a
        // swapped pair would still compile.
        return {window->ePq_1->text(),         window->ePq_2->text(),        window->btnFirst->isEnabled(),
                window->btnPrior->isEnabled(), window->btnNext->isEnabled(), window->btnLast->isEnabled()};
    }

protected:
    // Turns null by itself when the window is destroyed, which is how the tests see that a closed
    // window was freed.
    QPointer<TQzFrmReportPreview> window;
    krd::ScriptedMessages messages;
};

// GoogleTest finds this by the argument's namespace and uses it in failure texts: page 1 of 3 with
// the two forward buttons on prints as 1/3 0011.
void PrintTo(const PreviewTest::Paging &p, std::ostream *os)
{
    *os << p.page.toStdString() << "/" << p.count.toStdString() << " " << p.first << p.prior << p.next
        << p.last;
}

// No report is assigned and nothing is laid out here, so these are the values the constructor
// leaves.
TEST_F(PreviewTest, CreationSetsZoomAndPageCount)
{
    window = new TQzFrmReportPreview();
    EXPECT_EQ(window->cbxZoom->currentText(), "90");
    EXPECT_EQ(window->ePq_2->text(), "1");
    EXPECT_EQ(window->QzQRPreview->zoom(), 90);
}

// Three rows fit on one page of eight, which is first and last at once, so no direction is left to
// go.
TEST_F(PreviewTest, OnePageReportHasEveryPagingButtonOff)
{
    Fixture f(3);
    open(f.rel);
    EXPECT_EQ(paging(), (Paging{"1", "1", false, false, false, false}));
    EXPECT_EQ(window->pn_pag->text(), "pagina 1 de 1");
    // isHidden() tells whether the label itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(window->lb_AVISO->isHidden());
    EXPECT_TRUE(window->btnSave->isEnabled());
    EXPECT_TRUE(window->btnPrint->isEnabled());
    EXPECT_EQ(window->edtCabec->text(), "Relatório de Teste");
}

// All steps run in one window and each starts on the page the step before it left, so the order of
// the table matters: "prior" reaches page 2 because "last" went to page 3.
TEST_F(PreviewTest, PagingButtonsKeysAndTypedPage)
{
    Fixture f(20); // 3 pages
    open(f.rel);
    using Step = std::function<void()>;
    // FormKeyDown() takes the key by reference and sets it to 0 once it has used it. The inner
    // copy gives each run a fresh variable to overwrite.
    auto key = [this](int k) {
        return Step([this, k] {
            int key = k;
            window->FormKeyDown(key);
            EXPECT_EQ(key, 0);
        });
    };
    auto typed = [this](const QString &text) {
        return Step([this, text] {
            window->ePq_1->setText(text);
            int key = Qt::Key_Return;
            window->ePq_1KeyDown(key);
            EXPECT_EQ(key, 0);
        });
    };
    struct Case {
        const char *what;
        Step step;
        Paging after;
    };
    // The edges are in here too: Up on page 1 stays there, blanks around a typed 2 are ignored,
    // and 99 is brought back to the last page, 3.
    const Case cases[] = {
        {"start", [] {}, {"1", "3", false, false, true, true}},
        {"next", [this] { window->btnNextClick(); }, {"2", "3", true, true, true, true}},
        {"last", [this] { window->btnLastClick(); }, {"3", "3", true, true, false, false}},
        {"prior", [this] { window->btnPriorClick(); }, {"2", "3", true, true, true, true}},
        {"first", [this] { window->btnFirstClick(); }, {"1", "3", false, false, true, true}},
        {"End", key(Qt::Key_End), {"3", "3", true, true, false, false}},
        {"PgUp", key(Qt::Key_PageUp), {"2", "3", true, true, true, true}},
        {"Up", key(Qt::Key_Up), {"1", "3", false, false, true, true}},
        {"Up on the first page", key(Qt::Key_Up), {"1", "3", false, false, true, true}},
        {"Down", key(Qt::Key_Down), {"2", "3", true, true, true, true}},
        {"PgDn", key(Qt::Key_PageDown), {"3", "3", true, true, false, false}},
        {"Home", key(Qt::Key_Home), {"1", "3", false, false, true, true}},
        {"typed 3", typed("3"), {"3", "3", true, true, false, false}},
        {"typed 2", typed(" 2 "), {"2", "3", true, true, true, true}},
        {"typed past the end", typed("99"), {"3", "3", true, true, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.step();
        EXPECT_EQ(paging(), c.after);
        // The page box, the preview widget and the status line are separate places that must agree
        // on the page.
        EXPECT_EQ(window->QzQRPreview->pageNumber(), c.after.page.toInt());
        // The status line names the page shown.
        EXPECT_EQ(window->pn_pag->text(), "pagina " + c.after.page + " de 3");
    }
    // A typed text that is no number changes nothing and says why.
    window->ePq_1->setText("dois");
    int k = Qt::Key_Return;
    window->ePq_1KeyDown(k);
    // Page 3 is where the last table step, the typed 99, left the window.
    EXPECT_EQ(window->QzQRPreview->pageNumber(), 3);
    EXPECT_EQ(messages.log().last(),
              (krd::ScriptedMessages::Entry{0, "'dois' não é um valor inteiro válido"}));
}

// The keys reach the handlers from the controls that have the focus.
TEST_F(PreviewTest, KeysTypedInTheControlsReachTheHandlers)
{
    Fixture f(20);
    open(f.rel);
    // keyClick() sends a real key event to the widget, so this also fails if a control is not
    // connected to its handler, which direct calls to FormKeyDown() cannot show.
    QTest::keyClick(window->QzQRPreview, Qt::Key_PageDown);
    EXPECT_EQ(window->ePq_1->text(), "2");
    QTest::keyClick(window->QzQRPreview, Qt::Key_End);
    EXPECT_EQ(window->ePq_1->text(), "3");
    window->ePq_1->setText("1");
    QTest::keyClick(window->ePq_1, Qt::Key_Return);
    EXPECT_EQ(window->QzQRPreview->pageNumber(), 1);
    EXPECT_EQ(window->btnFirst->isEnabled(), false);
    window->cbxZoom->setCurrentText("120");
    // In an editable combo box the typing happens in its inner line edit, so the key is sent
    // there.
    QTest::keyClick(window->cbxZoom->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->QzQRPreview->zoom(), 120);
    // By default an editable QComboBox inserts the typed text when Return is pressed; the
    // unchanged count shows that this is turned off or prevented.
    EXPECT_EQ(window->cbxZoom->count(), 9); // a typed zoom is not added to the list
    window->edtCabec->setText("qualquer");
    QTest::keyClick(window->edtCabec, Qt::Key_Return);
    // Return in the title box must not close the window, or the Escape below would have nothing to
    // act on.
    EXPECT_TRUE(window);
    QTest::keyClick(window->QzQRPreview, Qt::Key_Escape);
    // Escape closes the window at once but its deletion is only posted; without this flush the
    // QPointer would still be set.
    uirtest::flushDeletes();
    EXPECT_FALSE(window);
    EXPECT_TRUE(messages.log().isEmpty());
}

TEST_F(PreviewTest, ZoomFromTheListAndFromTypedText)
{
    Fixture f(3);
    open(f.rel);
    // The handler takes the position in the list, not the percentage, hence the lookup.
    window->cbxZoomChange(window->cbxZoom->findText("150"));
    EXPECT_EQ(window->QzQRPreview->zoom(), 150);
    struct Case {
        QString text;
        int zoom;
        int messages;
    };
    // The cases share the window, so "abc" and the empty text expect the 200 set by the first
    // case. Bad text leaves the zoom alone with one message, empty text does so silently.
    for (const Case &c : {Case{"200", 200, 0}, Case{"abc", 200, 1}, Case{"", 200, 0}, Case{"75", 75, 0}}) {
        SCOPED_TRACE(c.text.toStdString());
        messages.clear();
        window->cbxZoom->setCurrentText(c.text);
        QChar enter('\r');
        window->cbxZoomKeyPress(enter);
        EXPECT_EQ(window->QzQRPreview->zoom(), c.zoom);
        EXPECT_EQ(messages.log().size(), c.messages);
    }
}

// While the pages are being laid out: navigation is off, keys (Esc too) are ignored, and closing asks
// whether to cancel; No goes on, Yes stops the layout and frees the window.
TEST_F(PreviewTest, GeneratingIgnoresKeysAndClosingAsksBeforeCancelling)
{
    for (const int answer : {krd::mrNo, krd::mrYes}) {
        SCOPED_TRACE(answer);
        messages.clear();
        Fixture f(200);
        bool checked = false;
        // Gerar() does not return until the layout ends, so the window's busy state can be watched
        // only from a hook that runs inside it. Row 100 is the fourth line of page 13, with 96
        // rows on the 12 pages before it.
        f.detail->beforePrint = [&](Band &, bool &) {
            if (f.row != 100)
                return;
            // Records that the hook got this far; otherwise its expectations could be skipped
            // without a failure.
            checked = true;
            EXPECT_FALSE(window->lb_AVISO->isHidden());
            EXPECT_FALSE(window->Gauge1->isHidden());
            for (QWidget *w :
                 {(QWidget *)window->btnFirst, (QWidget *)window->btnNext, (QWidget *)window->btnSave,
                  (QWidget *)window->btnPrint, (QWidget *)window->cbxZoom, (QWidget *)window->ePq_1})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            int esc = Qt::Key_Escape;
            window->FormKeyDown(esc);
            // A key that is used comes back as 0, so an unchanged value shows that Escape was
            // ignored.
            EXPECT_EQ(esc, Qt::Key_Escape);
            EXPECT_TRUE(window->isVisible());
            // The question is asked inside close(), so the answer has to be waiting before the
            // call.
            messages.answer(answer);
            window->close();
        };
        window = new TQzFrmReportPreview();
        window->RelatorioExibido = &f.rel;
        window->show();
        window->Gerar();
        // After Yes this destroys the closed window; after No the window is still open and must
        // survive it.
        uirtest::flushDeletes();
        ASSERT_TRUE(checked);
        // Comparing the whole log also shows that the question was asked once and that nothing
        // else was reported.
        EXPECT_EQ(messages.log(), (QList<krd::ScriptedMessages::Entry>{
                                      {1, "Atenção ! Solicitado o cancelamento do relatório. confirma ?"}}));
        if (answer == krd::mrNo) {
            ASSERT_TRUE(window);
            EXPECT_TRUE(window->isVisible());
            // 200 rows at 8 a page make 25 pages, so the refused cancel lost none of them.
            EXPECT_EQ(window->QzQRPreview->pageCount(), 25);
            EXPECT_FALSE(window->QzQRPreview->document()->cancelled);
            EXPECT_TRUE(window->lb_AVISO->isHidden());
            // Once ready, Esc closes without a question.
            int esc = Qt::Key_Escape;
            window->FormKeyDown(esc);
            uirtest::flushDeletes();
            EXPECT_FALSE(window);
            // The single entry is still the question from the layout.
            EXPECT_EQ(messages.log().size(), 1);
        } else {
            EXPECT_FALSE(window); // freed once the layout stopped
        }
    }
}

TEST_F(PreviewTest, SaveWritesByExtensionAndRefusesOthers)
{
    QTemporaryDir dir;
    uirtest::ScriptedDialogs dialogs;
    Fixture f(20);
    open(f.rel);
    struct Case {
        QString chosen;
        QString written; // empty: nothing written
        int warnings;
    };
    // A name without extension gets .QRP, the case of a typed extension is kept, and unknown ones
    // are refused with a warning. The written names all differ, so each accepted case must add one
    // file to the directory.
    const Case cases[] = {
        {"semext", "semext.QRP", 0}, {"rel.qrp", "rel.qrp", 0}, {"rel.TXT", "rel.TXT", 0},
        {"rel.csv", "rel.csv", 0},   {"rel.htm", "rel.htm", 0}, {"rel.Html", "rel.Html", 0},
        {"rel.pdf", "rel.pdf", 0},   {"rel.doc", "", 1},        {"rel.xlsx", "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        messages.clear();
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        dialogs.saveName = dir.filePath(c.chosen);
        window->btnSaveClick();
        EXPECT_EQ(dialogs.asked.last(), "Salvar Relatório de Teste");
        const QStringList after = QDir(dir.path()).entryList(QDir::Files);
        if (c.written.isEmpty()) {
            EXPECT_EQ(after, before);
        } else {
            // Counting the files as well as looking for the name catches a stray file written
            // beside the expected one.
            EXPECT_EQ(after.size(), before.size() + 1);
            EXPECT_TRUE(QFile::exists(dir.filePath(c.written)));
        }
        EXPECT_EQ(messages.log().size(), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(messages.log().first().kind, 4);
        }
    }
    // Reading the file back shows that the saved pages are complete: 20 rows, 3 pages.
    EXPECT_EQ(loadDocument(dir.filePath("semext.QRP")).pageCount(), 3);
    // run() returns -1 when the program cannot start, so a machine without qpdf fails here instead
    // of skipping the check.
    EXPECT_EQ(uirtest::run("qpdf", {"--check", dir.filePath("rel.pdf")}), 0);
    // Cancelling the dialog writes nothing.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    // An empty name is what the scripted dialog returns for a cancel.
    dialogs.saveName.clear();
    window->btnSaveClick();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), files);
}

TEST_F(PreviewTest, OpenShowsSavedPagesInASecondWindow)
{
    QTemporaryDir dir;
    uirtest::ScriptedDialogs dialogs;
    Fixture f(20);
    open(f.rel);
    dialogs.saveName = dir.filePath("guardado");
    window->btnSaveClick();

    dialogs.openName = dir.filePath("guardado.QRP");
    int shown = 0;
    {
        // The hook receives the second window while btnOpenClick() is still running, so all checks
        // on that window have to be made in here.
        uirtest::HookGuard hook([&](TQzFrmReportPreview &second) {
            ++shown;
            EXPECT_NE(&second, window.data());
            // The second window keeps the first one's report although its pages were read from the
            // file.
            EXPECT_EQ(second.RelatorioExibido, &f.rel);
            EXPECT_EQ(second.QzQRPreview->pageCount(), 3);
            EXPECT_EQ(second.pn_pag->text(), "pagina 1 de 3");
            EXPECT_TRUE(second.btnNext->isEnabled());
            second.btnLastClick();
            EXPECT_EQ(second.ePq_1->text(), "3");
            // The text of the saved pages must match the pages laid out in the first window, line
            // by line.
            EXPECT_EQ(uirtest::docLines(*second.QzQRPreview->document()),
                      uirtest::docLines(*window->QzQRPreview->document()));
        });
        window->btnOpenClick();
    }
    EXPECT_EQ(shown, 1);

    // A file that is not a saved report is refused with a message; no window opens.
    QFile bad(dir.filePath("ruim.QRP"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("isto não é um relatório");
    bad.close();
    dialogs.openName = bad.fileName();
    {
        uirtest::HookGuard hook([&](TQzFrmReportPreview &) { ++shown; });
        // The refusal makes runAction() return false and leaves an entry of kind 6 in the log.
        EXPECT_FALSE(krd::runAction([&] { window->btnOpenClick(); }));
    }
    EXPECT_EQ(shown, 1);
    // The log was not cleared earlier, so one entry also means that the save and the successful
    // open reported nothing.
    ASSERT_EQ(messages.log().size(), 1);
    EXPECT_EQ(messages.log().first().kind, 6);
    EXPECT_TRUE(messages.log().first().text.contains("não é um relatório salvo válido"));
}

TEST_F(PreviewTest, PrintAndSetupUseTheWindowsPrinter)
{
    QTemporaryDir dir;
    uirtest::ScriptedDialogs dialogs;
    Fixture f(20);
    open(f.rel);
    window->btnConfigClick();
    // The addresses are compared because the setup dialog must change the window's own printer;
    // settings made on a copy would not reach btnPrintClick().
    EXPECT_EQ(dialogs.setupPrinter, window->printer());
    // Printing to PDF puts the pages in a file whose count and text can be checked without a real
    // printer.
    window->printer()->setOutputFormat(QPrinter::PdfFormat);
    window->printer()->setOutputFileName(dir.filePath("impresso.pdf"));
    window->btnPrintClick();
    EXPECT_EQ(uirtest::run("qpdf", {"--check", dir.filePath("impresso.pdf")}), 0);
    QString pages;
    uirtest::run("qpdf", {"--show-npages", dir.filePath("impresso.pdf")}, &pages);
    EXPECT_EQ(pages.trimmed(), "3");
    QString text;
    // The dash makes pdftotext write to standard output, where run() collects it. The last row is
    // looked for, as it shows that the last page was printed.
    uirtest::run("pdftotext", {dir.filePath("impresso.pdf"), "-"}, &text);
    EXPECT_TRUE(text.contains("LINHA 20"));
}

TEST_F(PreviewTest, AfterAPrintThatCouldNotStartTheNextOneGoesWhereTheSetupSays)
{
    // On a machine without printers, "Imprimir" could not start and said so; but the window's printer then
    // refused every setting, so printing to the PDF file chosen in "Configurar" failed again and again.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed: the first print would reach it";
    QTemporaryDir dir;
    uirtest::ScriptedDialogs dialogs;
    Fixture f(20);
    open(f.rel);
    EXPECT_FALSE(krd::runAction([&] { window->btnPrintClick(); }));
    // The first message is the notice about the missing print queue. The scripted setup then
    // accepts without choosing anything, so the print cannot start and the refusal of kind 6
    // follows.
    ASSERT_EQ(messages.log().size(), 2) << messages.texts().join('|').toStdString();
    EXPECT_EQ(messages.log().last().kind, 6);

    window->btnConfigClick();
    EXPECT_EQ(dialogs.setupPrinter, window->printer());
    window->printer()->setOutputFormat(QPrinter::PdfFormat);
    window->printer()->setOutputFileName(dir.filePath("impresso.pdf"));
    messages.clear();
    EXPECT_TRUE(krd::runAction([&] { window->btnPrintClick(); }));
    // With a PDF file already chosen, not even the notice about the print queue may appear.
    EXPECT_TRUE(messages.log().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(uirtest::run("qpdf", {"--check", dir.filePath("impresso.pdf")}), 0);
}

TEST_F(PreviewTest, WithoutAPrintQueueThePrintWindowOffersAPdfFile)
{
    // "Imprimir" on a computer without any print queue only said it could not start.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    QTemporaryDir dir;
    uirtest::ScriptedDialogs dialogs;
    Fixture f(20);
    open(f.rel);

    // The operator closes the print window: nothing printed, nothing refused.
    dialogs.setupAnswer = false;
    // Giving up in the print window counts as a normal end, so runAction() returns true.
    EXPECT_TRUE(krd::runAction([&] { window->btnPrintClick(); }));
    ASSERT_EQ(messages.log().size(), 1);
    EXPECT_EQ(messages.log().first().kind, 3);
    EXPECT_TRUE(messages.texts().first().contains(QString::fromUtf8("fila de impressão")));
    EXPECT_EQ(dialogs.setupPrinter, window->printer());

    // He chooses the PDF file there: the pages are printed into it.
    messages.clear();
    dialogs.setupAnswer = true;
    const QString pdf = dir.filePath("impresso.pdf");
    // Runs inside the scripted printSetup(), on the printer passed to it, before the dialog's
    // answer is returned.
    dialogs.setupChoice = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    };
    EXPECT_TRUE(krd::runAction([&] { window->btnPrintClick(); }));
    // The one message is the notice again: no file was chosen yet when the button was clicked.
    EXPECT_EQ(messages.log().size(), 1) << messages.texts().join('|').toStdString();
    QString text;
    uirtest::run("pdftotext", {pdf, "-"}, &text);
    EXPECT_TRUE(text.contains("LINHA 20")) << text.toStdString();

    // A file that cannot be written is named in the refusal.
    messages.clear();
    const QString semPasta = dir.filePath("nao/existe/impresso.pdf");
    // The printer still has the PDF format from the dialog above, so changing the name is enough
    // to aim it at a folder that does not exist.
    window->printer()->setOutputFileName(semPasta);
    krd::runAction([&] { window->btnPrintClick(); });
    ASSERT_FALSE(messages.log().isEmpty());
    EXPECT_TRUE(messages.texts().last().contains(semPasta)) << messages.texts().join('|').toStdString();
}

TEST_F(PreviewTest, PreviewReportWaitsThroughTheHookAndFreesTheWindow)
{
    Fixture f(20);
    QPointer<TQzFrmReportPreview> seen;
    {
        uirtest::HookGuard hook([&](TQzFrmReportPreview &w) {
            // A QPointer outlives the hook and shows later whether the window was freed.
            seen = &w;
            EXPECT_EQ(w.RelatorioExibido, &f.rel);
            EXPECT_EQ(w.QzQRPreview->pageCount(), 3);
            EXPECT_TRUE(w.lb_AVISO->isHidden());
        });
        krd::previewReport(f.rel);
    }
    uirtest::flushDeletes();
    EXPECT_TRUE(seen.isNull());

    // A layout error is shown, and the window is freed all the same.
    f.detail->beforePrint = [](Band &, bool &) { throw report::Error("falha no relatório"); };
    {
        // The pointer is null from the first part; if the hook runs it is set again, and the check
        // below then needs the window to be freed.
        uirtest::HookGuard hook([&](TQzFrmReportPreview &w) { seen = &w; });
        krd::previewReport(f.rel);
    }
    uirtest::flushDeletes();
    EXPECT_TRUE(seen.isNull());
    // The exception must stop inside previewReport() and its text reach the operator unchanged.
    EXPECT_EQ(messages.log().last(), (krd::ScriptedMessages::Entry{6, "falha no relatório"}));
}

// previewReport() does not hand out its window, so it is searched for among the top-level widgets.
// Windows already closed but not yet freed are skipped; null means that none is open.
TQzFrmReportPreview *openPreview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TQzFrmReportPreview *>(w); p && !p->fechado())
            return p;
    return nullptr;
}

// A preview that waits for the operator returns once its window is closed, also when the window was closed
// during the layout, and also when it was started from inside the program's event loop.
TEST_F(PreviewTest, WaitingPreviewReturnsWhenItsWindowCloses)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // A wait that never ends cannot be failed from outside, so the whole process is ended. The
    // timer also fires inside a nested event loop.
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        std::fprintf(stderr, "the preview never returned\n");
        std::_Exit(1);
    });
    watchdog.start(120000); // a guard against a hang only: a loaded machine may take long to show the window

    Fixture after(20);
    QEventLoop outer;
    // The zero timer starts previewReport() from within outer.exec(), so its own wait is nested in
    // a running loop. No hook is installed, so it really waits.
    QTimer::singleShot(0, [&] {
        // The operator closes the window once it is there and laid out (however long a loaded machine takes).
        auto *fecha = new QTimer(&outer);
        QObject::connect(fecha, &QTimer::timeout, [fecha] {
            // Closing while the pages are still being laid out would bring up the cancel question,
            // so the timer tries again until the layout is over.
            if (auto *w = openPreview(); w && !w->gerando()) {
                fecha->stop();
                w->close();
            }
        });
        // Has to start before previewReport(), which blocks until the window is closed.
        fecha->start(100);
        krd::previewReport(after.rel);
        outer.quit();
    });
    outer.exec();

    Fixture during(200);
    during.detail->beforePrint = [&](Band &, bool &) {
        // Row 50 is in the middle of the layout, the second line of page 7 of 25. The answer is
        // set first because close() asks at once.
        if (during.row == 50) {
            messages.answer(krd::mrYes);
            openPreview()->close();
        }
    };
    QTimer::singleShot(0, [&] {
        krd::previewReport(during.rel);
        outer.quit();
    });
    outer.exec();
    watchdog.stop();
    uirtest::flushDeletes();
    EXPECT_EQ(openPreview(), nullptr);
    // openPreview() passes over closed windows, so this loop looks for one that was closed but
    // never freed.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TQzFrmReportPreview *>(w), nullptr);
    // The one message is the cancel question of the second preview; closing the finished one asked
    // nothing.
    EXPECT_EQ(messages.log().size(), 1);
}

// The title box re-lays the list report out under the typed title; other reports only show it.
TEST_F(PreviewTest, EditedTitleRelaysTheListReport)
{
    TfQZTPLRELBASLista lista;
    lista.TituloRelatorio = "COMPETÊNCIA  03 / 2006";
    lista.GerarListaDaGrade(nullptr, {});
    window = new TQzFrmReportPreview();
    window->RelatorioExibido = &lista.QzQRMain;
    window->show();
    // Checked before Gerar(): showing the window is enough to fill the box from the report's
    // title.
    EXPECT_EQ(window->edtCabec->text(), "COMPETÊNCIA  03 / 2006");
    window->Gerar();
    window->edtCabec->setText("NOVO TÍTULO");
    // Keys other than Return leave the report alone, so it is not laid out again at each letter
    // typed.
    window->edtCabecKeyUp(Qt::Key_A);
    EXPECT_EQ(lista.lblTitulo->caption, "COMPETÊNCIA  03 / 2006");
    window->edtCabecKeyUp(Qt::Key_Return);
    EXPECT_EQ(lista.lblTitulo->caption, "NOVO TÍTULO");
    EXPECT_TRUE(uirtest::docLines(*window->QzQRPreview->document()).contains("NOVO TÍTULO"));

    // open() would only overwrite the pointer and leave this window alive.
    delete window.data();
    Fixture f(3);
    open(f.rel);
    window->edtCabec->setText("OUTRO");
    window->edtCabecKeyUp(Qt::Key_Return);
    EXPECT_EQ(lista.lblTitulo->caption, "NOVO TÍTULO");
    EXPECT_EQ(f.rel.title, "Relatório de Teste");
}

} // namespace
