#include "ui/base/comportamento_janelas.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace krd {

namespace {

bool ehJanelaComum(const QWidget *w)
{
    if (!w->isWindow() || w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false; // popups, tool tips, splash screens place themselves
    }
}

// The file list's "Date Modified" column, written as the program's default language writes a date (the list
// itself uses the system's, e.g. "16 Dec 2026" under an English session).
class DatasNoIdioma : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == 3)
            if (const auto *arquivos = qobject_cast<const QFileSystemModel *>(sourceModel()))
                return QLocale().toString(arquivos->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

class ComportamentoJanelas : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        // The wheel over a combo or spin box the operator did not enter scrolls what holds it, never its value:
        // the wheel gives them no focus, and reaches them only once they have it.
        const bool comValor = qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
        if (comValor && event->type() == QEvent::Polish && w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        if (comValor && event->type() == QEvent::Wheel && !w->hasFocus()) {
            event->ignore(); // handed on to the parents, as an event the widget did not take
            return true;
        }
        if (event->type() == QEvent::Show)
            if (auto *dialogo = qobject_cast<QFileDialog *>(w);
                dialogo && !dialogo->proxyModel() && dialogo->findChild<QFileSystemModel *>()) // Qt's own list
                dialogo->setProxyModel(new DatasNoIdioma(dialogo));
        if (event->type() == QEvent::Show && ehJanelaComum(w)) {
            encaixaNaTela(w);
            // Windows that place themselves while being shown, or right after, are looked at again.
            QTimer::singleShot(0, w, [janela = QPointer<QWidget>(w)] {
                if (janela && janela->isVisible() && ehJanelaComum(janela))
                    encaixaNaTela(janela);
            });
        } else if (event->type() == QEvent::KeyPress) {
            const auto *tecla = static_cast<QKeyEvent *>(event);
            auto *botao = qobject_cast<QAbstractButton *>(w);
            if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && botao && botao->hasFocus() &&
                botao->isEnabled() && !qobject_cast<QCheckBox *>(botao) && !qobject_cast<QRadioButton *>(botao) &&
                !tecla->isAutoRepeat()) {
                botao->click();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void encaixaNaTela(QWidget *janela)
{
    QScreen *tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    // The frame is known once the window was mapped; before, a title bar's height is assumed above it.
    QMargins moldura;
    if (const QWindow *nativa = janela->windowHandle())
        moldura = nativa->frameMargins();
    if (moldura.isNull())
        moldura = QMargins(0, janela->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, janela), 0, 0);
    const QRect area = tela->availableGeometry().marginsRemoved(moldura);
    // Moved, never resized (a window keeps the size its layout needs); one larger than the area keeps its
    // title bar and left edge in sight.
    QRect g = janela->geometry();
    g.moveLeft(std::max(area.left(), std::min(g.left(), area.right() + 1 - g.width())));
    g.moveTop(std::max(area.top(), std::min(g.top(), area.bottom() + 1 - g.height())));
    if (g != janela->geometry())
        janela->setGeometry(g);
}

QObject *instalaComportamentoJanelas()
{
    static QPointer<ComportamentoJanelas> instalado;
    if (!instalado && qApp) {
        instalado = new ComportamentoJanelas(qApp);
        qApp->installEventFilter(instalado);
    }
    return instalado;
}

} // namespace krd
