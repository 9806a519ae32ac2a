/*
 * Shows a report as it is being laid out and lets the operator page, zoom, print, save and open
 * saved reports. previewReport makes a window and runs Gerar, which has the report fill a document
 * that the page view already shares; the layout calls back for new pages and progress, and the
 * progress callback processes events, so the operator can cancel or close in the middle. For that
 * reason a close during the layout sets m_liberar instead of freeing the window, and Gerar frees
 * it at the end. The gauge's maximum stands for "idle" and the hidden lb_AVISO label is how other
 * methods test for it. The dialogs and two test hooks are replaceable through pointers shared by
 * all windows.
 */
#include "ui/report/qz_report_preview.h"

#include "reports/preview.h"

#include "common/arquivo_operador.h"
#include "common/messages.h"
#include "data/principal.h"
#include "platform/report/report.h"
#include "ui/base/run_action.h"
#include "ui/report/qz_tpl_rel_bas_lista.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPrinter>
#include <QProgressBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace krd {

// ------------------------------------------------------------------------------------------------ dialogs

QString pastaDocumentosOperador()
{
    // Falls back to the home folder when the platform names no documents folder or names one that
    // does not exist as a directory.
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documentos.isEmpty() && QFileInfo(documentos).isDir() ? documentos : QDir::homePath();
}

QString PreviewDialogs::saveFileName(QWidget *parent, const QString &title, const QString &filters)
{
    // No overwrite question here: the name is not final yet. btnSaveClick may still drop a dot or
    // add ".QRP", so the dialog could ask about a different file from the one written.
    return QFileDialog::getSaveFileName(parent, title, pastaDocumentosOperador(), filters, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString PreviewDialogs::openFileName(QWidget *parent, const QString &title, const QString &filters)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filters);
}

bool PreviewDialogs::printSetup(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    // An accepted dialog leaves its choices in `printer` itself, so callers need the result just
    // to tell acceptance from cancelling.
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// Not owned; null means the platform's dialogs. Whoever sets it has to clear it before destroying
// the object.
PreviewDialogs *g_dialogs = nullptr;
// While set, previews are created but not shown, and waitFor calls it instead of waiting for a
// close.
PreviewHook g_hook;
// Receives page numbers counted from 1, during the layout.
std::function<void(int)> g_pageHook;

PreviewDialogs &platformDialogs()
{
    static PreviewDialogs dialogs;
    return dialogs;
}

// Waits until the window is closed, or hands it to the test hook; then frees it. The window is freed here
// rather than left to its own deferred deletion, which a nested event loop would not carry out.
void waitFor(TQzFrmReportPreview *window)
{
    // The hook or the events run below may destroy the window; the QPointer then turns null and
    // the final delete does nothing.
    QPointer<TQzFrmReportPreview> w(window);
    if (g_hook) {
        if (w)
            g_hook(*w);
    } else if (w && !w->fechado()) {
        // A window closed during its own layout has already emitted Fechado, so the fechado() test
        // above is what keeps this loop from waiting for a signal that will not come again.
        QEventLoop loop;
        QObject::connect(w.data(), &TQzFrmReportPreview::Fechado, &loop, &QEventLoop::quit);
        // Covers a window destroyed without being closed, which emits no Fechado.
        QObject::connect(w.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    delete w.data();
}

} // namespace

PreviewDialogs &previewDialogs()
{
    return g_dialogs ? *g_dialogs : platformDialogs();
}

void setPreviewDialogs(PreviewDialogs *dialogs)
{
    g_dialogs = dialogs;
}

void setPreviewHook(PreviewHook hook)
{
    g_hook = std::move(hook);
}

void setPreviewPageHook(std::function<void(int page)> hook)
{
    g_pageHook = std::move(hook);
}

// Returns null when it waited for the close or when the window was destroyed during the layout.
// Otherwise the window frees itself after closing, so a caller that keeps the pointer needs a
// QPointer.
TQzFrmReportPreview *previewReport(report::Report &report, bool waitForClose)
{
    auto *window = new TQzFrmReportPreview();
    // The window keeps just the address: the report has to outlive the window's use of it, which
    // includes a new layout after a title change.
    window->RelatorioExibido = &report;
    // Set before show(), because Qt ignores a change of modality on a visible window until it is
    // hidden and shown again.
    if (waitForClose)
        window->setWindowModality(Qt::ApplicationModal);
    // Gerar processes events, so the window may be gone when it returns; hence the test of w
    // before it is used.
    QPointer<TQzFrmReportPreview> w(window);
    if (!g_hook)
        window->show();
    runAction([&] { window->Gerar(); });
    if (!w)
        return nullptr;
    reports::previaAberta();
    if (waitForClose) {
        waitFor(w);
        return nullptr;
    }
    return w;
}

// Prints the document's pages one to one on `printer`, and throws report::Error if the printer or
// the file cannot be started.
void printDocument(QPrinter &printer, const report::Document &doc)
{
    // Leaves before begin(), which would already start a print job with a blank page.
    if (doc.pages.empty())
        return;
    // The first page decides the orientation for the whole job; a square page counts as portrait.
    const QSizeF first = doc.pages.front().size;
    // Puts the origin at the corner of the paper instead of the printable area, so the margins
    // laid out in the document are not added to the printer's.
    printer.setFullPage(true);
    printer.setPageOrientation(first.width() > first.height() ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
    printer.setDocName(doc.title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        // Say what could not be reached: the file or the printer.
        if (printer.outputFormat() == QPrinter::PdfFormat)
            throw report::Error(QString::fromUtf8("Não foi possível iniciar a impressão: o arquivo \"%1\" não "
                                                  "pôde ser gravado.")
                                    .arg(printer.outputFileName()));
        throw report::Error(QString::fromUtf8("Não foi possível iniciar a impressão: a impressora \"%1\" não "
                                              "está disponível.")
                                .arg(printer.printerName()));
    }
    // Printer dots per document unit, so that paintPage can go on drawing in the document's own
    // units.
    const double scale = printer.resolution() / report::UnitsPerInch;
    for (int i = 0; i < doc.pageCount(); ++i) {
        // begin() has already opened the first sheet: three pages need two newPage() calls, and
        // one before the first page would leave a blank sheet.
        if (i > 0)
            printer.newPage();
        // scale() multiplies the current transform. Without save and restore a factor of 4 would
        // become 16 on the second page.
        painter.save();
        painter.scale(scale, scale);
        report::paintPage(painter, doc, i);
        painter.restore();
    }
    painter.end();
}

// --------------------------------------------------------------------------------------------- page view

class QRPreview::PageView : public QWidget {
public:
    // Runs inside QRPreview's initialiser list, so it may store the owner but not call it; the
    // constructor body calls updateSize() afterwards.
    explicit PageView(QRPreview *owner) : QWidget(owner), m_owner(owner) {}

    // Screen pixels per document unit. At zoom 90 on a 96 dpi screen an inch of paper takes 0.9 *
    // 96 = 86.4 pixels.
    double scale() const { return m_owner->zoom() / 100.0 * logicalDpiX() / report::UnitsPerInch; }
    // Has to run after each change of page, zoom or document: the scroll area takes its range from
    // this widget's size. With no page to show it uses the default paper size, so an empty preview
    // still has a page's extent.
    void updateSize()
    {
        QSizeF size(report::PageSetup().paperWidth, report::PageSetup().paperHeight);
        const auto &doc = m_owner->document();
        if (doc && m_owner->pageNumber() <= doc->pageCount() && doc->pageCount() > 0)
            size = doc->pages[size_t(m_owner->pageNumber() - 1)].size;
        // The 20 pixels are a border of 10 on each side, matching the translate(10, 10) in
        // paintEvent; change both together.
        resize(int(size.width() * scale()) + 20, int(size.height() * scale()) + 20);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        // A layout that has just begun has a document with 0 pages while the page number is
        // already 1; then the dark background is all that is painted.
        const auto &doc = m_owner->document();
        if (!doc || doc->pageCount() < m_owner->pageNumber() || m_owner->pageNumber() < 1)
            return;
        const int index = m_owner->pageNumber() - 1;
        const QSizeF size = doc->pages[size_t(index)].size;
        // Translating before scaling keeps the border at 10 pixels at every zoom; the other way
        // round it would grow and shrink with the page.
        p.translate(10, 10);
        p.scale(scale(), scale());
        p.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
        report::paintPage(p, *doc, index);
    }

private:
    QRPreview *m_owner;
};

QRPreview::QRPreview(QWidget *parent) : QScrollArea(parent), m_view(new PageView(this))
{
    setWidget(m_view);
    setAlignment(Qt::AlignHCenter);
    // Lets the view take the keyboard focus by click or Tab, so the window's event filter sees the
    // paging keys there.
    setFocusPolicy(Qt::StrongFocus);
    m_view->updateSize();
}

// Shares the document rather than copying it, so pages that Gerar adds later appear after a
// refresh(). Starts again at page 1.
void QRPreview::setDocument(std::shared_ptr<report::Document> doc)
{
    m_doc = std::move(doc);
    m_page = 1;
    refresh();
}

int QRPreview::pageCount() const
{
    return m_doc ? m_doc->pageCount() : 0;
}

void QRPreview::setPageNumber(int page)
{
    // Out-of-range requests land on the nearest page: with 3 pages, 0 gives 1 and 7 gives 3. The
    // inner max keeps the upper bound at 1 for an empty document, since std::clamp is undefined
    // when the upper bound is below the lower.
    m_page = std::clamp(page, 1, std::max(1, pageCount()));
    m_view->updateSize();
}

void QRPreview::setZoom(int percent)
{
    // A zoom of 0 would shrink the page to nothing; 5 becomes 10 and 700 becomes 500.
    m_zoom = std::clamp(percent, 10, 500);
    m_view->updateSize();
}

// To be called when the shared document has changed, because the document itself does not notify
// the view.
void QRPreview::refresh()
{
    m_page = std::clamp(m_page, 1, std::max(1, pageCount()));
    m_view->updateSize();
}

} // namespace krd

// --------------------------------------------------------------------------------------------- the window

TQzFrmReportPreview::TQzFrmReportPreview(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("QzFrmReportPreview"));
    // The widgets have to exist before FormCreate, which sets their values.
    montaTela();
    FormCreate();
}

TQzFrmReportPreview::~TQzFrmReportPreview()
{
    // A layout still running (the window destroyed from under it) stops at its next row.
    if (m_gerando && RelatorioExibido)
        RelatorioExibido->cancel();
}

void TQzFrmReportPreview::montaTela()
{
    setWindowTitle(QStringLiteral("Visualização do Relatório"));
    resize(900, 700);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    SpeedBar1 = new QToolBar(this);
    SpeedBar1->setObjectName(QStringLiteral("SpeedBar1"));
    layout->addWidget(SpeedBar1);
    // Adds each button to the bar as it is made, so the order of the calls below is the order on
    // screen.
    auto button = [this](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        SpeedBar1->addWidget(b);
        return b;
    };

    cbxZoom = new QComboBox(this);
    cbxZoom->setObjectName(QStringLiteral("cbxZoom"));
    cbxZoom->setEditable(true);
    // A typed zoom is applied without being added to the list of choices.
    cbxZoom->setInsertPolicy(QComboBox::NoInsert);
    cbxZoom->addItems({QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75"), QStringLiteral("90"),
                       QStringLiteral("100"), QStringLiteral("125"), QStringLiteral("150"),
                       QStringLiteral("200"), QStringLiteral("300")});
    SpeedBar1->addWidget(cbxZoom);
    btnFirst = button(QStringLiteral("btnFirst"), QStringLiteral("|<"), QStringLiteral("Primeira página"));
    btnPrior = button(QStringLiteral("btnPrior"), QStringLiteral("<"), QStringLiteral("Página anterior"));
    ePq_1 = new QLineEdit(this);
    ePq_1->setObjectName(QStringLiteral("ePq_1"));
    ePq_1->setMaximumWidth(50);
    SpeedBar1->addWidget(ePq_1);
    ePq_2 = new QLineEdit(this);
    ePq_2->setObjectName(QStringLiteral("ePq_2"));
    ePq_2->setReadOnly(true);
    ePq_2->setMaximumWidth(50);
    SpeedBar1->addWidget(ePq_2);
    btnNext = button(QStringLiteral("btnNext"), QStringLiteral(">"), QStringLiteral("Próxima página"));
    btnLast = button(QStringLiteral("btnLast"), QStringLiteral(">|"), QStringLiteral("Última página"));
    btnSave =
        button(QStringLiteral("btnSave"), QStringLiteral("Salvar"), QStringLiteral("Salvar o relatório"));
    btnOpen = button(QStringLiteral("btnOpen"), QStringLiteral("Abrir"),
                     QStringLiteral("Abrir um relatório salvo"));
    btnPrint = button(QStringLiteral("btnPrint"), QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    btnConfig = button(QStringLiteral("btnConfig"), QStringLiteral("Configurar"),
                       QStringLiteral("Configurar a impressora"));
    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("Fechar"), QStringLiteral("Fechar"));
    edtCabec = new QLineEdit(this);
    edtCabec->setObjectName(QStringLiteral("edtCabec"));
    SpeedBar1->addWidget(edtCabec);

    QzQRPreview = new krd::QRPreview(this);
    QzQRPreview->setObjectName(QStringLiteral("QzQRPreview"));
    layout->addWidget(QzQRPreview, 1);

    auto *status = new QWidget(this);
    auto *statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(4, 2, 4, 2);
    pn_pag = new QLabel(status);
    pn_pag->setObjectName(QStringLiteral("pn_pag"));
    lb_AVISO = new QLabel(QStringLiteral("Gerando o relatório... Aguarde"), status);
    lb_AVISO->setObjectName(QStringLiteral("lb_AVISO"));
    Gauge1 = new QProgressBar(status);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    // QzQRPreviewProgressUpdate reads the maximum as "layout finished", so the range must agree
    // with the percentages Gerar passes.
    Gauge1->setRange(0, 100);
    statusLayout->addWidget(pn_pag);
    statusLayout->addStretch(1);
    statusLayout->addWidget(lb_AVISO);
    statusLayout->addWidget(Gauge1);
    layout->addWidget(status);

    PopupMenu1 = new QMenu(this);
    SAIR = PopupMenu1->addAction(QStringLiteral("Sair"));
    SAIR->setObjectName(QStringLiteral("SAIR"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
    connect(SAIR, &QAction::triggered, this, [this] { close(); });

    // Binds a button to a method of the window through runAction. The outer lambda copies the
    // method pointer because it outlives this function; the inner one can use references since it
    // runs at once.
    auto click = [this](QToolButton *b, void (TQzFrmReportPreview::*handler)()) {
        connect(b, &QToolButton::clicked, this,
                [this, handler] { krd::runAction([&] { (this->*handler)(); }); });
    };
    click(btnFirst, &TQzFrmReportPreview::btnFirstClick);
    click(btnPrior, &TQzFrmReportPreview::btnPriorClick);
    click(btnNext, &TQzFrmReportPreview::btnNextClick);
    click(btnLast, &TQzFrmReportPreview::btnLastClick);
    click(btnPrint, &TQzFrmReportPreview::btnPrintClick);
    click(btnConfig, &TQzFrmReportPreview::btnConfigClick);
    click(btnSave, &TQzFrmReportPreview::btnSaveClick);
    click(btnOpen, &TQzFrmReportPreview::btnOpenClick);
    click(btnClose, &TQzFrmReportPreview::btnCloseClick);
    // activated comes from the operator's choice, not from text set by the program.
    connect(cbxZoom, &QComboBox::activated, this,
            [this](int index) { krd::runAction([&] { cbxZoomChange(index); }); });
    // These widgets receive keys before the window does, so a filter is needed to act on them
    // first. For the zoom it is the inner line edit that has the focus while typing, not the combo
    // box.
    for (QObject *o : {static_cast<QObject *>(ePq_1), static_cast<QObject *>(edtCabec),
                       static_cast<QObject *>(cbxZoom->lineEdit()), static_cast<QObject *>(QzQRPreview)})
        o->installEventFilter(this);
}

// Routes the keys of the watched widgets to the handlers. A handler sets the key to 0 when it has
// used it, and returning true then keeps the widget from handling it as well.
bool TQzFrmReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (watched == ePq_1 && enter) {
            int key = ke->key();
            krd::runAction([&] { ePq_1KeyDown(key); });
            return key == 0;
        }
        if (watched == cbxZoom->lineEdit() && enter) {
            QChar key = QLatin1Char('\r');
            krd::runAction([&] { cbxZoomKeyPress(key); });
            // Enter is consumed even if the text was no number, so the combo box does not react to
            // it a second time.
            return true;
        }
        if (watched == QzQRPreview) {
            int key = ke->key();
            krd::runAction([&] { FormKeyDown(key); });
            // A used arrow or page key must not also scroll the view; during a layout FormKeyDown
            // leaves the key alone and the view scrolls as usual.
            return key == 0;
        }
    } else if (event->type() == QEvent::KeyRelease && watched == edtCabec) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        krd::runAction([&] { edtCabecKeyUp(key); });
    }
    return QWidget::eventFilter(watched, event);
}

// Gets the keys that the focused child did not use, under the same "0 means used" rule.
void TQzFrmReportPreview::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    krd::runAction([&] { FormKeyDown(key); });
    if (key != 0)
        QWidget::keyPressEvent(event);
}

void TQzFrmReportPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; running FormShow then would overwrite a title being typed.
    if (!event->spontaneous())
        FormShow();
}

void TQzFrmReportPreview::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    // FormCloseQuery may ask the operator and clears canClose to refuse; FormClose must run just
    // for an accepted close, since it schedules the freeing.
    krd::runAction([&] { FormCloseQuery(canClose); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

void TQzFrmReportPreview::FormCreate()
{
    QzQRPreviewProgressUpdate(Gauge1->maximum());
    // Has to follow the progress update, which has just written the empty view's count, 0, into
    // this field.
    ePq_2->setText(QStringLiteral("1"));
    cbxZoom->setCurrentText(QStringLiteral("90"));
    // Setting the text does not apply the zoom, so both lines must carry the same number.
    QzQRPreview->setZoom(90);
}

void TQzFrmReportPreview::FormShow()
{
    if (fQZTPLRELBASLista)
        edtCabec->setText(fQZTPLRELBASLista->lblTitulo->caption);
}

void TQzFrmReportPreview::FormClose()
{
    // The window frees itself; while the layout runs it is freed when the layout has stopped.
    if (m_gerando)
        m_liberar = true;
    else
        deleteLater();
    // Fechado goes out once, however often the window is closed. It can still be emitted here
    // because deleteLater() merely queues the deletion.
    if (!m_fechado) {
        m_fechado = true;
        Q_EMIT Fechado();
    }
}

void TQzFrmReportPreview::FormCloseQuery(bool &CanClose)
{
    // isHidden() looks at the label's own flag, so this works even when the window itself is not
    // shown, as with the test hook; isVisible() would be false there in both states.
    if (lb_AVISO->isHidden())
        return;
    // Asked from within the layout's progress callback, so the layout stands still until the
    // answer. An answer other than mrNo cancels the report and lets the window close.
    if (krd::Mensagem(1, QStringLiteral("Atenção ! Solicitado o cancelamento do relatório. confirma ?")) ==
        krd::mrNo) {
        CanClose = false;
        return;
    }
    if (RelatorioExibido)
        RelatorioExibido->cancel();
}

void TQzFrmReportPreview::FormKeyDown(int &Key)
{
    // During a layout the keys do nothing here, Escape included; closing then goes through the
    // close button, the menu or the window frame.
    if (!lb_AVISO->isHidden())
        return;
    switch (Key) {
    case Qt::Key_Home:
        btnFirstClick();
        break;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        btnPriorClick();
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        btnNextClick();
        break;
    case Qt::Key_End:
        btnLastClick();
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        return;
    }
    // Tells the caller the key was used; keys that reach `default` return earlier and keep their
    // value.
    Key = 0;
}

// Changes `value` only on success. Surrounding blanks are accepted (" 12 " gives 12); empty text,
// "12a" or a number too large for int shows a message and returns false.
bool TQzFrmReportPreview::leInteiro(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        krd::ShowMessage(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
        return false;
    }
    value = v;
    return true;
}

void TQzFrmReportPreview::cbxZoomChange(int index)
{
    int zoom = 0;
    if (index < 0 || !leInteiro(cbxZoom->itemText(index), zoom))
        return;
    QzQRPreview->setZoom(zoom);
    // Takes the focus off the combo box, where further arrow keys would step through the zoom
    // values.
    ePq_1->setFocus();
}

void TQzFrmReportPreview::cbxZoomKeyPress(QChar &Key)
{
    if (Key != QLatin1Char('\r') || cbxZoom->currentText().isEmpty())
        return;
    int zoom = 0;
    if (leInteiro(cbxZoom->currentText(), zoom))
        QzQRPreview->setZoom(zoom);
}

void TQzFrmReportPreview::btnFirstClick()
{
    QzQRPreview->setPageNumber(1);
    AtualizarPaginacao();
}

void TQzFrmReportPreview::btnPriorClick()
{
    // On page 1 this asks for page 0, which setPageNumber brings back to 1.
    QzQRPreview->setPageNumber(QzQRPreview->pageNumber() - 1);
    AtualizarPaginacao();
}

void TQzFrmReportPreview::btnNextClick()
{
    QzQRPreview->setPageNumber(QzQRPreview->pageNumber() + 1);
    AtualizarPaginacao();
}

void TQzFrmReportPreview::btnLastClick()
{
    QzQRPreview->setPageNumber(QzQRPreview->pageCount());
    AtualizarPaginacao();
}

void TQzFrmReportPreview::ePq_1KeyDown(int &Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    // Cleared before the text is read, so Enter counts as used even when the number is refused.
    Key = 0;
    int page = 0;
    if (!leInteiro(ePq_1->text(), page))
        return;
    QzQRPreview->setPageNumber(page);
    // Writes the page really shown back into the field: 99 in a report of 5 pages becomes 5.
    AtualizarPaginacao();
}

// Created on first use and kept, so the choices made under "Configurar" apply to the next print. A
// failed print drops it, so the pointer must not be stored.
QPrinter *TQzFrmReportPreview::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

void TQzFrmReportPreview::btnPrintClick()
{
    // Where a print queue exists, the job goes straight to the current printer settings without a
    // dialog; the print window opens from here just when there is no destination.
    const auto &doc = QzQRPreview->document();
    if (!doc)
        return;
    QPrinter *p = printer();
    // Without any print queue the printer is a PDF file still unnamed, or a native printer that is none.
    const auto semFila = [p] {
        const bool semImpressoras = QPrinterInfo::availablePrinterNames().isEmpty();
        if (p->outputFormat() == QPrinter::NativeFormat)
            return semImpressoras || !p->isValid();
        // A PDF printer that already has a file name counts as a destination, so the operator is
        // not asked again.
        return semImpressoras && p->outputFileName().isEmpty();
    };
    if (semFila()) {
        // No print queue on this computer: the print window still prints into a PDF file.
        krd::Mensagem(3, QString::fromUtf8("Nenhuma impressora (fila de impressão) está instalada neste "
                                           "computador.\nNa janela seguinte, escolha a impressão em arquivo "
                                           "(PDF) e o nome do arquivo."));
        // Cancelling ends the print quietly, while accepting without choosing a destination is
        // reported as an error below.
        if (!krd::previewDialogs().printSetup(this, *p))
            return;
        if (semFila())
            throw report::Error(QString::fromUtf8("Nenhuma impressora disponível: nenhuma fila de impressão "
                                                  "está instalada e a impressão em arquivo não foi escolhida."));
    }
    // The print window asked already before replacing a file; the other checks of a file the operator names.
    if (p->outputFormat() == QPrinter::PdfFormat) {
        const QString pasta = Frm_Principal ? Frm_Principal->PastaDados() : QString();
        // A non-empty result is the reason for refusal, shown to the operator; nothing has been
        // written at that point.
        const QString recusa = krd::recusaArquivoDoOperador(p->outputFileName(), pasta, QDir::homePath());
        if (!recusa.isEmpty()) {
            krd::Mensagem(4, recusa);
            return;
        }
        p->setOutputFileName(krd::caminhoDoOperador(p->outputFileName(), QDir::homePath()));
    }
    try {
        krd::printDocument(*p, *doc);
    } catch (...) {
        // A printer that could not start stays busy and refuses every later setting ("Configurar" could not
        // send the next print elsewhere): the next setup and print start from a new one.
        m_printer.reset();
        // `p` points to the freed printer from here on, so nothing may use it after the reset.
        throw;
    }
}

void TQzFrmReportPreview::btnConfigClick()
{
    krd::previewDialogs().printSetup(this, *printer());
}

// The suffix of the name, not the filter picked in the dialog, chooses the format.
void TQzFrmReportPreview::btnSaveClick()
{
    const auto &doc = QzQRPreview->document();
    if (!doc)
        return;
    const QString titulo = QStringLiteral("Salvar ") + doc->title;
    QString name = krd::previewDialogs().saveFileName(
        this, titulo,
        QStringLiteral("Relatório (*.QRP);;Texto (*.TXT);;Planilha CSV (*.CSV);;Página HTML (*.HTM *.HTML);;"
                       "Documento PDF (*.PDF)"));
    if (name.isEmpty())
        return;
    // "lista." becomes "lista", which then has no suffix and is saved as "lista.QRP".
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    // Takes what follows the last dot, in capitals: "lista.v1.pdf" gives PDF, while "lista.v1"
    // gives V1 and is refused.
    QString ext = QFileInfo(name).suffix().toUpper();
    if (ext.isEmpty()) {
        name += QStringLiteral(".QRP");
        ext = QStringLiteral("QRP");
    }
    static const QStringList kTipos{QStringLiteral("QRP"), QStringLiteral("TXT"), QStringLiteral("CSV"),
                                    QStringLiteral("HTM"), QStringLiteral("HTML"), QStringLiteral("PDF")};
    if (!kTipos.contains(ext)) {
        krd::Mensagem(
            4, QStringLiteral("Tipo de arquivo não suportado: .%1\nUse QRP, TXT, CSV, HTM, HTML ou PDF.")
                   .arg(QFileInfo(name).suffix()));
        return;
    }
    // Called once the extension is settled, so it deals with the name that will be written. An
    // empty result ends the save.
    name = krd::arquivoDoOperador(name, Frm_Principal ? Frm_Principal->PastaDados() : QString(),
                                  krd::pastaDocumentosOperador());
    if (name.isEmpty())
        return;
    // The last branch takes whatever kTipos let through, which today is PDF; a type added to the
    // list needs its own branch here or it would be written as PDF.
    if (ext == QLatin1String("QRP"))
        report::saveDocument(*doc, name);
    else if (ext == QLatin1String("TXT"))
        report::exportText(*doc, name);
    else if (ext == QLatin1String("CSV"))
        report::exportCsv(*doc, name);
    else if (ext == QLatin1String("HTM") || ext == QLatin1String("HTML"))
        report::exportHtml(*doc, name);
    else
        report::writePdf(*doc, name);
}

void TQzFrmReportPreview::btnOpenClick()
{
    const QString name = krd::previewDialogs().openFileName(this, QStringLiteral("Abrir Relatório"),
                                                            QStringLiteral("Relatório (*.QRP *.qrp)"));
    if (name.isEmpty())
        return;
    // The file is loaded before a window is created, so a load that throws leaves nothing behind.
    // The report opens in a window of its own and this one keeps its document.
    MostrarPreview(std::make_shared<report::Document>(report::loadDocument(name)));
}

// Shows a finished document without running Gerar, and returns when that window has been closed
// and freed.
void TQzFrmReportPreview::MostrarPreview(std::shared_ptr<report::Document> doc)
{
    auto *window = new TQzFrmReportPreview();
    window->RelatorioExibido = RelatorioExibido;
    window->setWindowModality(Qt::ApplicationModal);
    window->setDocument(std::move(doc));
    if (!krd::g_hook)
        window->show();
    krd::waitFor(window);
}

void TQzFrmReportPreview::btnCloseClick()
{
    close();
}

void TQzFrmReportPreview::edtCabecKeyUp(int Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    // The title can be changed only for the list template's own report, recognised by address, and
    // not while a layout is running; otherwise Enter has no effect.
    if (!fQZTPLRELBASLista || !RelatorioExibido || RelatorioExibido != &fQZTPLRELBASLista->QzQRMain ||
        m_gerando)
        return;
    fQZTPLRELBASLista->lblTitulo->caption = edtCabec->text();
    fQZTPLRELBASLista->QzQRMain.title = edtCabec->text();
    // Pages already laid out keep the old title, so the whole report is laid out again.
    Gerar();
}

void TQzFrmReportPreview::QzQRPreviewPageAvailable(int PageNum)
{
    Q_UNUSED(PageNum);
    if (const auto &doc = QzQRPreview->document())
        edtCabec->setText(doc->title);
    // Redraws the view without moving it: the operator stays on the same page while the count
    // grows.
    QzQRPreview->refresh();
    AtualizarPaginacao();
}

void TQzFrmReportPreview::QzQRPreviewProgressUpdate(int Progress)
{
    // QProgressBar ignores values outside its range, so 130 is first brought to 100. Reaching the
    // maximum ends the "generating" state; 0 to 99 start or keep it.
    Gauge1->setValue(std::clamp(Progress, Gauge1->minimum(), Gauge1->maximum()));
    const bool generating = Gauge1->value() < Gauge1->maximum();
    // The close button is left out so that a layout can be cancelled, and so is the title field,
    // whose handler tests m_gerando itself.
    for (QWidget *w :
         {static_cast<QWidget *>(cbxZoom), static_cast<QWidget *>(btnFirst), static_cast<QWidget *>(btnPrior),
          static_cast<QWidget *>(btnNext), static_cast<QWidget *>(btnLast), static_cast<QWidget *>(ePq_1),
          static_cast<QWidget *>(ePq_2), static_cast<QWidget *>(btnSave), static_cast<QWidget *>(btnOpen),
          static_cast<QWidget *>(btnPrint), static_cast<QWidget *>(btnConfig)})
        w->setEnabled(!generating);
    // Must change before AtualizarPaginacao runs, as that method tests whether this label is
    // hidden. AtualizarPaginacao in turn has to follow the loop above, which enables the paging
    // buttons whatever the page.
    lb_AVISO->setVisible(generating);
    Gauge1->setVisible(generating);
    // Paging follows the pages once they are all there.
    if (!generating)
        AtualizarPaginacao();
    mostraPagina();
}

void TQzFrmReportPreview::mostraPagina()
{
    // Reads the two page fields, so they have to be up to date before the call.
    pn_pag->setText(QStringLiteral("pagina ") + ePq_1->text() + QStringLiteral(" de ") + ePq_2->text());
}

void TQzFrmReportPreview::AtualizarPaginacao()
{
    const int page = QzQRPreview->pageNumber();
    const int count = QzQRPreview->pageCount();
    ePq_1->setText(QString::number(page));
    ePq_2->setText(QString::number(count));
    // While the layout runs the buttons stay off whatever the page.
    const bool ready = lb_AVISO->isHidden();
    // On page 1 of 3 only the forward pair is enabled; with no pages the page is 1 and the count
    // 0, so all four are off.
    btnFirst->setEnabled(ready && page > 1);
    btnPrior->setEnabled(ready && page > 1);
    btnNext->setEnabled(ready && page < count);
    btnLast->setEnabled(ready && page < count);
    // The status line follows the page shown once the pages are all there.
    if (ready)
        mostraPagina();
}

void TQzFrmReportPreview::setDocument(std::shared_ptr<report::Document> doc)
{
    QzQRPreview->setDocument(std::move(doc));
    // The argument has been moved away, so the title is read from the view's copy of the pointer.
    if (const auto &d = QzQRPreview->document())
        edtCabec->setText(d->title);
    QzQRPreviewProgressUpdate(Gauge1->maximum());
}

// Lays the report out into a new document, showing pages as they arrive. Errors from the layout
// are passed on after the window is back in its idle state.
void TQzFrmReportPreview::Gerar()
{
    // Events processed during the layout can lead back here; a second layout of the same report
    // must not start inside the first.
    if (!RelatorioExibido || m_gerando)
        return;
    // The view gets the document while it is still empty. This local pointer also keeps it alive
    // for prepare() if the window is destroyed meanwhile.
    auto doc = std::make_shared<report::Document>();
    QzQRPreview->setDocument(doc);
    m_gerando = true;
    m_liberar = false;
    QzQRPreviewProgressUpdate(0);
    QPointer<TQzFrmReportPreview> self(this);
    report::PrepareHooks hooks;
    // Layout pages count from 0, the window's from 1. The hooks capture local variables by
    // reference, so they are valid only while prepare() runs.
    hooks.pageAvailable = [&](int page) {
        if (self)
            QzQRPreviewPageAvailable(page + 1);
        if (krd::g_pageHook)
            krd::g_pageHook(page + 1);
    };
    hooks.progress = [&](int percent) {
        if (!self)
            return;
        // Passing 100 on would enable the buttons while prepare() is still running.
        if (percent < 100) // the end is shown once the layout has returned
            QzQRPreviewProgressUpdate(percent);
        // Keeps the window responsive during the layout. The window may be closed or destroyed in
        // this call, which is why `self` is tested at every later use.
        QCoreApplication::processEvents();
    };
    report::Report *rel = RelatorioExibido;
    try {
        rel->prepare(*doc, hooks);
    } catch (...) {
        // A window that survived leaves the generating state before the error goes on; if it was
        // closed meanwhile, its postponed deletion is queued now.
        if (self) {
            m_gerando = false;
            QzQRPreviewProgressUpdate(Gauge1->maximum());
            if (m_liberar)
                deleteLater();
        }
        throw;
    }
    // The window was destroyed during the layout, so no member may be touched from here on.
    if (!self)
        return;
    m_gerando = false;
    QzQRPreview->refresh();
    QzQRPreviewProgressUpdate(Gauge1->maximum());
    // Carries out the deletion that FormClose put off while m_gerando was set.
    if (m_liberar)
        deleteLater();
}

void krd::installReportPreview()
{
    // The returned pointer can be dropped: either waitFor has freed the window or it frees itself
    // when closed.
    reports::setPreviewHandler([](report::Report &r) { previewReport(r); });
}
