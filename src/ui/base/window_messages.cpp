#include "ui/base/window_messages.h"

#include "ui/base/mens_atencao.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

namespace krd {

WindowMessages::WindowMessages(QWidget *parent) : m_parent(parent), m_previous(&messages())
{
    setMessageService(this);
}

WindowMessages::~WindowMessages()
{
    if (&messages() == this)
        setMessageService(m_previous);
}

int WindowMessages::mensagem(int kind, const QString &text)
{
    TFrm_MensAtencao janela(m_parent);
    janela.setTag(kind);
    janela.setPrefixoTitulo(m_prefixo);
    janela.Label_NomeUsu->setText(m_usuario);
    janela.setMensagem(text);
    janela.setInstalacao(m_instalacao);
    TFrm_MensAtencao *anterior = Frm_MensAtencao;
    Frm_MensAtencao = &janela;
    const int result = janela.exec();
    Frm_MensAtencao = anterior;
    return result;
}

void WindowMessages::plainMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

} // namespace krd
