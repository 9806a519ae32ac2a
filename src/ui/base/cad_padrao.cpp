/*
 * Builds the common frame of the record-maintenance windows: a bar and popup menu of dataset
 * actions on one shared data source, with Enter-key movement, delete confirmation and a guard on
 * closing. The constructor creates the controls and then enters the window in an application-wide
 * focus hook, which recolours the inputs of the active window at each focus change and lengthens
 * tool tips. Showing the window centres it, joins the hook again if a close had left it, and keeps
 * the foot on the screen. Closing passes through done(), which lets the dialog end only when
 * FormClose returns without throwing.
 */
#include "ui/base/cad_padrao.h"

#include "common/messages.h"
#include "ui/base/frm_pai.h"
#include "ui/base/mens_atencao.h"
#include "ui/base/propriedades.h"
#include "ui/base/run_action.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <functional>

namespace krd {

// The single copy is built at the first call and handed out by reference, so the delays FormCreate
// writes are the ones the next tool tip reads.
HintPauses &applicationHints()
{
    static HintPauses hints;
    return hints;
}

namespace {

// The application's active-control-change hook. The last maintenance window created holds it; when it closes,
// the window opened before it (still open) takes it back, so the colouring goes on while any is open.
class FocusHook : public QObject {
public:
    static FocusHook &instance()
    {
        // The guarded pointer turns null when the application object deletes the hook, so a later
        // call makes a new one instead of returning a dangling reference.
        static QPointer<FocusHook> hook;
        if (!hook)
            hook = new FocusHook(qApp); // lives as long as the application object
        return *hook;
    }

    // Removing before appending keeps each window in the list once and makes it the newest: with
    // A, B listed, hooking A again gives B, A, and current() then returns A.
    void hook(TFrm_CadPadrao *window)
    {
        m_windows.removeAll(window);
        m_windows.append(window);
    }
    void unhook(TFrm_CadPadrao *window) { m_windows.removeAll(window); }

protected:
    // Installed on the application object, so it sees the events of its widgets in every window.
    // Returning true stops Qt from showing the same tip again with its own duration; widgets
    // without a tip keep the normal handling.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Tool tips stay up for the hide delay the maintenance windows set.
        if (event->type() == QEvent::ToolTip && current()) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && !w->toolTip().isEmpty()) {
                auto *help = static_cast<QHelpEvent *>(event);
                QToolTip::showText(help->globalPos(), w->toolTip(), w, QRect(), applicationHints().hidePause);
                return true;
            }
        }
        return false;
    }

private:
    explicit FocusHook(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *agora) {
            // Focus that goes nowhere comes from a widget being destroyed (a closed modal child, its controls
            // half gone): nothing is walked then; the next focus recolours.
            if (!agora)
                return;
            if (TFrm_CadPadrao *w = current())
                w->ColorControl();
        });
        qApp->installEventFilter(this);
    }

    // Null entries are windows destroyed meanwhile; they are dropped first so that the last entry
    // is a living window. With none left the result is null, and both callers then do nothing.
    TFrm_CadPadrao *current()
    {
        m_windows.removeAll(nullptr);
        return m_windows.isEmpty() ? nullptr : m_windows.last().data();
    }

    QList<QPointer<TFrm_CadPadrao>> m_windows;
};

// Edits, masked edits, data-aware edits and memos; not the text fields inside combos and spin boxes.
bool isEditKind(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w))
        return !qobject_cast<QComboBox *>(w->parentWidget()) &&
               !qobject_cast<QAbstractSpinBox *>(w->parentWidget());
    return qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
}

// Leaves out data-aware and masked edits; FocarComponente uses it to decide whether to set the
// font colour itself.
bool isPlainEdit(QWidget *w)
{
    auto *e = qobject_cast<QLineEdit *>(w);
    return e && !qobject_cast<DBEdit *>(w) && e->inputMask().isEmpty();
}

// Works on a copy of the widget's palette, so only the text colour changes and the other roles
// keep their values.
void setFontColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

} // namespace

} // namespace krd

// The order matters: FormCreate centres the window by the width that criaControles has just set.
TFrm_CadPadrao::TFrm_CadPadrao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_CadPadrao"));
    criaControles();
    FormCreate();
}

// Covers a window destroyed without being closed. The list's guarded pointers still hold this
// address here, since Qt clears them later, in the base destructors, so the entry is found.
TFrm_CadPadrao::~TFrm_CadPadrao()
{
    krd::FocusHook::instance().unhook(this);
}

void TFrm_CadPadrao::criaControles()
{
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    resize(640, 480);
    Panel4 = named(new QFrame(this), "Panel4");
    Panel4->setFrameShape(QFrame::Panel);
    Panel4->setGeometry(0, 0, 640, 40);
    Image4 = named(new QLabel(Panel4), "Image4");
    Image4->setGeometry(560, 2, 76, 36);
    Image4->setScaledContents(true);

    Ds_LocalCad = new ds::DataSource(nullptr, this);
    Ds_LocalCad->setObjectName(QStringLiteral("Ds_LocalCad"));
    ActionListCad = named(new QObject(this), "ActionListCad");

    // One row per command. The address of the member pointer lets the loop below fill the public
    // action fields, so a new command needs its member, its row and room on the bar.
    struct Def {
        krd::DataSetAction **member;
        krd::DataSetAction::Kind kind;
        const char *name;
        const char *text;
        QStyle::StandardPixmap icon;
    };
    const Def defs[] = {
        {&DataSetInsertCad, krd::DataSetAction::Insert, "DataSetInsertCad", "Incluir",
         QStyle::SP_FileDialogNewFolder},
        {&DataSetDeleteCad, krd::DataSetAction::Delete, "DataSetDeleteCad", "Excluir", QStyle::SP_TrashIcon},
        {&DataSetPostCad, krd::DataSetAction::Post, "DataSetPostCad", "Gravar", QStyle::SP_DialogSaveButton},
        {&DataSetCancelCad, krd::DataSetAction::Cancel, "DataSetCancelCad", "Cancelar",
         QStyle::SP_DialogCancelButton},
        {&DataSetFirstCad, krd::DataSetAction::First, "DataSetFirstCad", "Primeiro",
         QStyle::SP_MediaSkipBackward},
        {&DataSetPriorCad, krd::DataSetAction::Prior, "DataSetPriorCad", "Anterior",
         QStyle::SP_MediaSeekBackward},
        {&DataSetNextCad, krd::DataSetAction::Next, "DataSetNextCad", "Próximo", QStyle::SP_MediaSeekForward},
        {&DataSetLastCad, krd::DataSetAction::Last, "DataSetLastCad", "Último", QStyle::SP_MediaSkipForward},
    };
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    for (const Def &d : defs) {
        auto *action = new krd::DataSetAction(d.kind, QString::fromUtf8(d.text), ActionListCad);
        action->setObjectName(QLatin1String(d.name));
        action->setIcon(style()->standardIcon(d.icon));
        action->setDataSource(Ds_LocalCad);
        *d.member = action;
        auto *button = new QToolButton(Panel4);
        button->setDefaultAction(action);
        // The record commands show their names; the four moves only their pictures (the name is the tip), so
        // that the eight fit the bar without cut captions.
        const bool navegacao = d.kind == krd::DataSetAction::First || d.kind == krd::DataSetAction::Prior ||
                               d.kind == krd::DataSetAction::Next || d.kind == krd::DataSetAction::Last;
        button->setToolButtonStyle(navegacao ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        button->setToolTip(QString::fromUtf8(d.text));
        // A click on the bar leaves the focus in the input being edited, so the buttons cause no
        // recolouring and do not disturb the Enter order.
        button->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(button);
    }
    bar->addStretch();
    auto *barWidget = new QWidget(Panel4);
    barWidget->setLayout(bar);
    // The bar ends at 556 and the logo starts at 560, so the two do not overlap.
    barWidget->setGeometry(0, 0, 556, 40);
    // Sends the delete command through the confirmation, whichever control triggers the action.
    DataSetDeleteCad->OnExecute = [this] { DataSetDeleteCadExecute(); };

    PopupMenuCad = named(new QMenu(this), "PopupMenuCad");
    OpPrimeiroRegistro =
        named(PopupMenuCad->addAction(QStringLiteral("Primeiro Registro")), "OpPrimeiroRegistro");
    OpRegistroAnterior =
        named(PopupMenuCad->addAction(QStringLiteral("Registro Anterior")), "OpRegistroAnterior");
    OpRegistroSeguinte =
        named(PopupMenuCad->addAction(QStringLiteral("Registro Seguinte")), "OpRegistroSeguinte");
    ltimoRegistro1 = named(PopupMenuCad->addAction(QStringLiteral("Último Registro")), "ltimoRegistro1");
    PopupMenuCad->addSeparator();
    Ancorar1 = named(PopupMenuCad->addAction(QStringLiteral("Ancorar")), "Ancorar1");
    Desancorar1 = named(PopupMenuCad->addAction(QStringLiteral("Desancorar")), "Desancorar1");
    // The menu entries trigger the bar's own actions instead of moving the dataset themselves, so
    // both ways share one behaviour.
    connect(OpPrimeiroRegistro, &QAction::triggered, DataSetFirstCad, &QAction::trigger);
    connect(OpRegistroAnterior, &QAction::triggered, DataSetPriorCad, &QAction::trigger);
    connect(OpRegistroSeguinte, &QAction::triggered, DataSetNextCad, &QAction::trigger);
    connect(ltimoRegistro1, &QAction::triggered, DataSetLastCad, &QAction::trigger);
    connect(Ancorar1, &QAction::triggered, this, [this] { krd::runAction([this] { Ancorar1Click(); }); });
    connect(Desancorar1, &QAction::triggered, this,
            [this] { krd::runAction([this] { Desancorar1Click(); }); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenuCad->popup(mapToGlobal(p)); });

    new krd::KeyPreview(this, [this](QWidget *, QChar &key) { FormKeyPress(key); });
}

// Places the window at the top, centred across: 640 wide on a 1920-pixel screen gives 960 - 320 =
// 640 for x. The width is remembered so that showEvent can tell whether a descendant changed it.
void TFrm_CadPadrao::FormCreate()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.width() / 2 - width() / 2, 0);
    m_larguraCriacao = width();
    krd::applicationHints() = krd::HintPauses{500, 20000};
    krd::FocusHook::instance().hook(this);
    m_hooked = true;
}

void TFrm_CadPadrao::showEvent(QShowEvent *event)
{
    // Spontaneous events come from the window system, for example on restoring a minimised window;
    // they must not run the show steps again.
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The base is built before a descendant sizes its design: centre again across with the final width.
    if (m_larguraCriacao >= 0 && width() != m_larguraCriacao) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        move(screen.width() / 2 - width() / 2, y());
    }
    // A negative width marks the first show as done, so later shows leave the window where the
    // user moved it.
    m_larguraCriacao = -1;
    FormShow();
    // Once the descendant has placed and sized itself: a window whose foot would fall below the screen (the
    // work area's top + 50 on a 768-line screen) is raised so that its commands stay in sight.
    QTimer::singleShot(0, this, [this] { mantemNaTela(); });
}

void TFrm_CadPadrao::mantemNaTela()
{
    // The zero timer may fire after the window was hidden again, hence the visibility test.
    const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela || !isVisible())
        return;
    const QRect area = tela->availableGeometry();
    const QRect quadro = frameGeometry();
    // A 700-pixel frame at y 100 in a work area of rows 0 to 767 ends at row 799, so it moves to
    // 767 + 1 - 700 = 68 and ends at 767. A frame taller than the area stops at its top, which
    // keeps the title bar reachable.
    if (quadro.bottom() > area.bottom())
        move(x(), std::max(area.top(), area.bottom() + 1 - quadro.height()));
}

void TFrm_CadPadrao::FormShow()
{
    krd::copyMainLogo(Image4);
    krd::noAutoDefault(this);
    if (!m_hooked) { // shown again after a close
        krd::FocusHook::instance().hook(this);
        m_hooked = true;
    }
}

// The check comes before the unhooking, so a refused close leaves the window open and still
// colouring. Without a dataset there is nothing to guard and the close goes on.
void TFrm_CadPadrao::FormClose()
{
    ds::DataSet *d = Ds_LocalCad->dataSet();
    if (d && (d->state() == ds::State::Edit || d->state() == ds::State::Insert)) {
        krd::Mensagem(4, QStringLiteral("Existem Dados Não Gravados no") + windowTitle() +
                             QStringLiteral(" !!!"));
        throw krd::SilentAbort();
    }
    krd::FocusHook::instance().unhook(this);
    m_hooked = false;
}

void TFrm_CadPadrao::done(int result)
{
    // Every way of closing (close box, Esc, a button) passes the guard.
    bool allowed = false;
    krd::runAction([&] {
        FormClose();
        allowed = true;
    });
    if (allowed)
        QDialog::done(result);
}

void TFrm_CadPadrao::BtSairClick()
{
    // On a visible dialog close() leads through reject() to done(), so this button meets the same
    // guard.
    close();
}

void TFrm_CadPadrao::DataSetDeleteCadExecute()
{
    if (krd::Mensagem(
            5, QStringLiteral("Atenção! Solicitado Exclusão de Registro ! Confirma a sua Exclusão ?")) ==
        krd::mrCancel)
        return;
    ds::DataSet *d = Ds_LocalCad->dataSet();
    if (!d)
        return;
    d->remove();
    // Reached only when remove() returns normally; an exception there leaves the tag as it was.
    d->tag = 1;
}

void TFrm_CadPadrao::FormKeyPress(QChar &Key)
{
    if (Key != QLatin1Char('\r'))
        return;
    // Blanking the key through the reference tells the caller that Enter has been used up here.
    Key = QChar();
    if (m_ancoramentoAtivo)
        FocarComponente();
    else
        focusNextChild();
}

// Keeps the control's object name, not a pointer, so nothing dangles if the control is destroyed.
// FocarComponente looks the name up again at each Enter.
void TFrm_CadPadrao::Ancorar1Click()
{
    QWidget *active = focusWidget();
    m_componenteAncorado = active ? active->objectName() : QString();
    m_ancoramentoAtivo = true;
    krd::Mensagem(4, QStringLiteral("Ancoramento habilitado"));
}

void TFrm_CadPadrao::Desancorar1Click()
{
    // Only the flag is dropped; the name stays readable through ComponenteAncorado() until the
    // next anchoring.
    m_ancoramentoAtivo = false;
    krd::Mensagem(4, QStringLiteral("Ancoramento desabilitado"));
}

// Takes the first line edit or combo with the anchored name. When the anchor was another kind of
// control, such as a memo, none matches and Enter leaves the focus where it is.
void TFrm_CadPadrao::FocarComponente()
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->objectName() != m_componenteAncorado)
            continue;
        if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w))
            continue;
        w->setFocus();
        if (krd::isPlainEdit(w))
            krd::setFontColour(w, Qt::white);
        return;
    }
}

void TFrm_CadPadrao::ColorControl()
{
    // The active window may be another dialog opened over this one; its inputs are coloured too.
    // This window serves as the fallback.
    QWidget *form = QApplication::activeWindow();
    // A window on its way out (hidden after its modal run, its children being freed) is left alone.
    if (!form || !form->isVisible())
        form = this;
    // A message keeps its kind's colours: its memo is painted by the message window itself.
    if (qobject_cast<TFrm_MensAtencao *>(form))
        return;
    QWidget *focused = form->focusWidget();
    // The form's own controls only: a dialog owned by the form is another window, and one that is being freed
    // must not be walked.
    const std::function<void(QObject *)> percorre = [&](QObject *pai) {
        for (QObject *o : pai->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w->isWindow())
                continue;
            if (krd::isEditKind(w)) {
                const bool on = w == focused;
                // The colour travels as decimal text: kCorFoco becomes "13264128". Each pass also
                // resets every other input, so a background set elsewhere on an edit does not
                // survive the next focus change.
                AtribuiProp(w, QStringLiteral("Color"), QString::number(on ? krd::kCorFoco : krd::clWindow));
                // Memos get the background only; their text colour is left alone.
                if (qobject_cast<QLineEdit *>(w))
                    krd::setFontColour(w, on ? Qt::white : Qt::black);
            }
            percorre(w);
        }
    };
    percorre(form);
}

QObject *TFrm_CadPadrao::AchaComponente(const QString &name, const QObject *owner) const
{
    // The krd:: prefix is needed here and in the next two methods: without it the member would
    // call itself without end.
    return krd::AchaComponente(name, owner);
}

void TFrm_CadPadrao::AtribuiProp(QObject *object, const QString &property, const QString &value) const
{
    krd::AtribuiProp(object, property, value);
}

QString TFrm_CadPadrao::LeProp(const QObject *object, const QString &property) const
{
    return krd::LeProp(object, property);
}

// Null arguments are allowed, for bars with fewer than four controls. All are disabled first even
// when they end enabled, and Qt moves the focus off a control being disabled.
void TFrm_CadPadrao::SetBarra(QWidget *control1, QWidget *control2, QWidget *control3, QWidget *control4,
                              bool enabled)
{
    for (QWidget *w : {control1, control2, control3, control4})
        if (w)
            w->setEnabled(false);
    if (enabled)
        for (QWidget *w : {control1, control2, control3, control4})
            if (w)
                w->setEnabled(true);
}

void TFrm_CadPadrao::limpa_comboKeyDown(QWidget *Sender, int &Key)
{
    ds::DataSet *d = Ds_LocalCad->dataSet();
    if (!d)
        return;
    // Any key, not just Delete, puts a browsing dataset into edit, and this must come before the
    // field is cleared.
    if (d->state() != ds::State::Edit && d->state() != ds::State::Insert)
        d->edit();
    if (Key != Qt::Key_Delete)
        return;
    ds::Field *f = nullptr;
    if (auto *lookup = qobject_cast<krd::DBLookupComboBox *>(Sender))
        f = lookup->field();
    else if (auto *combo = qobject_cast<krd::DBComboBox *>(Sender))
        f = combo->field();
    if (f)
        f->clear();
}

// Stricter than limpa_comboKeyDown: a missing or closed dataset aborts the key handling silently,
// where the other merely returns on a missing one and does not test for a closed one.
void TFrm_CadPadrao::limpa_comboKeyDown1(QWidget *Sender, int &Key)
{
    ds::DataSet *d = Ds_LocalCad->dataSet();
    if (!d || !d->active())
        throw krd::SilentAbort();
    limpa_comboKeyDown(Sender, Key);
}

void TFrm_CadPadrao::limpa_combo(QWidget *Sender)
{
    if (auto *combo = qobject_cast<QComboBox *>(Sender)) {
        combo->setCurrentIndex(-1);
        // Text typed while the index was already -1 would outlast setCurrentIndex, so it is
        // cleared separately.
        if (combo->isEditable())
            combo->clearEditText();
    }
}

void TFrm_CadPadrao::limpa_edit(QWidget *Sender)
{
    if (auto *edit = qobject_cast<QLineEdit *>(Sender))
        edit->clear();
}
