// Small helpers the position and department windows share.
#pragma once

#include "ui/base/run_action.h"

#include <QFocusEvent>
#include <QObject>
#include <QWidget>

#include <functional>

namespace krd {

// Calls the handler (through runAction) when the control loses the focus to another control of its window;
// a message window taking the focus, or the window losing it, does not count.
class AoSair : public QObject {
public:
    AoSair(QWidget *controle, std::function<void()> acao) : QObject(controle), m_acao(std::move(acao))
    {
        controle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut && !m_rodando) {
            const auto razao = static_cast<QFocusEvent *>(event)->reason();
            if (razao == Qt::ActiveWindowFocusReason || razao == Qt::PopupFocusReason)
                return false;
            m_rodando = true;
            runAction(m_acao);
            m_rodando = false;
        }
        return false;
    }

private:
    std::function<void()> m_acao;
    bool m_rodando = false;
};

template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

inline void focaSePuder(QWidget *w)
{
    if (w->isEnabled())
        w->setFocus();
}

} // namespace krd
