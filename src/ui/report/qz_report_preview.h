// TQzFrmReportPreview: the window that shows a report's pages while they are laid out and afterwards, with
// paging, zoom, printing, print setup, saving and reopening saved pages.
//
//   krd::previewReport(rel);   // shows the window, lays the report out, returns when the window is closed
//
// The window lays the report out on the window thread and lets events run between rows, so closing it
// during the layout asks whether to cancel. It frees itself when closed. It never owns the report
// (RelatorioExibido), which must outlive it.
#pragma once

#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QProgressBar;
class QToolBar;
class QToolButton;

namespace report {
class Report;
struct Document;
} // namespace report

class TQzFrmReportPreview;

namespace krd {

// The dialogs of the preview window: the platform's in the program, scripted answers in tests.
// The operator's documents folder (his home when there is none): where the preview's "Salvar" starts.
QString pastaDocumentosOperador();

class PreviewDialogs {
public:
    virtual ~PreviewDialogs() = default;
    // The chosen file name; empty when the operator cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &filters);
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &filters);
    // The print setup dialog; true when confirmed.
    virtual bool printSetup(QWidget *parent, QPrinter &printer);
};
PreviewDialogs &previewDialogs();
// Installs dialogs (not owned); nullptr restores the platform's.
void setPreviewDialogs(PreviewDialogs *dialogs);

// Tests: when set, a preview that would wait for the operator calls this with the window instead (after the
// layout), and the window is freed when it returns.
using PreviewHook = std::function<void(TQzFrmReportPreview &window)>;
void setPreviewHook(PreviewHook hook);
// Benchmarks: when set, told each page's number (from 1) as the layout hands it to a preview window.
void setPreviewPageHook(std::function<void(int page)> hook);

// Shows the report in a new preview window and lays it out; returns when the window was closed (waitForClose)
// or at once, leaving the window to the operator. A layout error is shown as an error message.
TQzFrmReportPreview *previewReport(report::Report &report, bool waitForClose = true);

// Makes the preview window the way reports of src/reports are shown (krd::relatorios::Preview).
void installReportPreview();

// Prints every page of the document on the printer, each page scaled from design units to its resolution.
// Throws report::Error when the printer cannot be started.
void printDocument(QPrinter &printer, const report::Document &doc);

// The paging view of a document: one page at a time at a zoom in percent.
class QRPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit QRPreview(QWidget *parent = nullptr);
    void setDocument(std::shared_ptr<report::Document> doc);
    const std::shared_ptr<report::Document> &document() const { return m_doc; }
    int pageCount() const;
    int pageNumber() const { return m_page; }
    // Clamped to the pages there are (1 when there are none).
    void setPageNumber(int page);
    int zoom() const { return m_zoom; }
    // Clamped to 10 .. 500 percent.
    void setZoom(int percent);
    // The pages changed (more were laid out).
    void refresh();

private:
    class PageView;
    PageView *m_view;
    std::shared_ptr<report::Document> m_doc;
    int m_page = 1;
    int m_zoom = 100;
};

} // namespace krd

class TQzFrmReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit TQzFrmReportPreview(QWidget *parent = nullptr);
    ~TQzFrmReportPreview() override;

    // The report shown; set by whoever creates the window, never owned.
    report::Report *RelatorioExibido = nullptr;

    // Lays RelatorioExibido out into the window's pages, showing them as they come (throws what the layout
    // throws, after leaving the generating state).
    void Gerar();
    // Shows pages already laid out (a reopened file).
    void setDocument(std::shared_ptr<report::Document> doc);
    bool gerando() const { return m_gerando; }
    // The printer the window prints on and sets up (created on first use).
    QPrinter *printer();

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormCloseQuery(bool &CanClose);
    void FormKeyDown(int &Key);
    void cbxZoomChange(int index);
    void cbxZoomKeyPress(QChar &Key);
    void btnFirstClick();
    void btnPriorClick();
    void btnNextClick();
    void btnLastClick();
    void ePq_1KeyDown(int &Key);
    void btnPrintClick();
    void btnConfigClick();
    void btnSaveClick();
    void btnOpenClick();
    void btnCloseClick();
    void edtCabecKeyUp(int Key);
    void QzQRPreviewPageAvailable(int PageNum);
    void QzQRPreviewProgressUpdate(int Progress);
    void AtualizarPaginacao();
    // Shows reopened pages in a second preview window and waits for it to close.
    void MostrarPreview(std::shared_ptr<report::Document> doc);
    // The window was closed (it frees itself soon after).
    bool fechado() const { return m_fechado; }

    krd::QRPreview *QzQRPreview;
    QToolBar *SpeedBar1;
    QComboBox *cbxZoom;
    QToolButton *btnFirst;
    QToolButton *btnPrior;
    QLineEdit *ePq_1;
    QLineEdit *ePq_2;
    QToolButton *btnNext;
    QToolButton *btnLast;
    QToolButton *btnSave;
    QToolButton *btnOpen;
    QToolButton *btnPrint;
    QToolButton *btnConfig;
    QToolButton *btnClose;
    QLineEdit *edtCabec;
    QLabel *pn_pag;
    QLabel *lb_AVISO;
    QProgressBar *Gauge1;
    QMenu *PopupMenu1;
    QAction *SAIR;

Q_SIGNALS:
    // Closed by the operator or by code; sent once.
    void Fechado();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montaTela();
    bool leInteiro(const QString &text, int &value);
    void mostraPagina(); // "pagina N de M" in the status line

    std::unique_ptr<QPrinter> m_printer;
    bool m_gerando = false;
    bool m_liberar = false; // closed during the layout: freed when it ends
    bool m_fechado = false;
};
