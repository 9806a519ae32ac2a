#include "ui/base/frm_pai.h"

#include "common/messages.h"
#include "ui/base/janela_principal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TFrm_Pai::TFrm_Pai(QWidget *parent) : QDialog(parent) {}

namespace krd {

KeyPreview::KeyPreview(QWidget *form, Handler handler)
    : QObject(form), m_form(form), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // Only the first delivery, to the control with the focus, not the copies passed up to its parents.
    if (!w || w->window() != m_form || (m_form->focusWidget() ? w != m_form->focusWidget() : w != m_form))
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    QChar key;
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        if (qobject_cast<QAbstractButton *>(w))
            return false;
        key = QLatin1Char('\r');
    } else if (ke->key() == Qt::Key_Escape) {
        key = QChar(0x1b);
    } else if (!ke->text().isEmpty()) {
        key = ke->text().at(0);
    } else {
        return false;
    }
    // No exception may cross the event loop.
    try {
        m_handler(w, key);
    } catch (const SilentAbort &) {
        return true;
    } catch (const std::exception &e) {
        Mensagem(6, QString::fromUtf8(e.what()));
        return true;
    }
    return key.isNull();
}

void copyMainLogo(QLabel *target)
{
    QWidget *principal = janelaPrincipal();
    if (!principal || !target)
        return;
    if (auto *logo = principal->findChild<QLabel *>(QStringLiteral("ImageLogo")))
        target->setPixmap(logo->pixmap());
}

void noAutoDefault(QWidget *form)
{
    for (QPushButton *b : form->findChildren<QPushButton *>())
        b->setAutoDefault(false);
}

} // namespace krd
