#include "ui/base/operacao_longa.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace krd {

namespace {
OperacaoLonga *g_emCurso = nullptr;
} // namespace

OperacaoLonga::OperacaoLonga(std::function<void()> interrompe)
    : m_interrompe(std::move(interrompe)), m_anterior(g_emCurso)
{
    g_emCurso = this;
}

OperacaoLonga::~OperacaoLonga()
{
    g_emCurso = m_anterior;
    if (!m_fechar)
        return;
    // The window closes after the operation's own end (its summary, its windows) has run.
    QPointer<QWidget> janela = m_fechar;
    if (!janela)
        return;
    if (m_anterior)
        m_anterior->interrompeEFecha(janela);
    else
        QTimer::singleShot(0, janela, [janela] { janela->close(); });
}

OperacaoLonga *OperacaoLonga::emCurso() { return g_emCurso; }

void OperacaoLonga::interrompeEFecha(QWidget *janela)
{
    m_fechar = janela;
    if (m_interrompe)
        m_interrompe();
}

} // namespace krd
