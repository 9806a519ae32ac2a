// The message service the program installs: Mensagem shows TFrm_MensAtencao, plainMessage a plain message
// box.
#pragma once

#include "common/messages.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace krd {

class WindowMessages : public MessageService {
public:
    // Installs itself; the destructor restores the service that was in use.
    explicit WindowMessages(QWidget *parent = nullptr);
    ~WindowMessages() override;
    WindowMessages(const WindowMessages &) = delete;
    WindowMessages &operator=(const WindowMessages &) = delete;

    // The window the messages are centred on.
    void setParent(QWidget *parent) { m_parent = parent; }
    // The caption's first part and the texts of the user and installation labels of every message window.
    void setPrefixoTitulo(const QString &text) { m_prefixo = text; }
    void setUsuario(const QString &text) { m_usuario = text; }
    void setInstalacao(const QString &text) { m_instalacao = text; }

    int mensagem(int kind, const QString &text) override;
    void plainMessage(const QString &text) override;

private:
    QPointer<QWidget> m_parent;
    QString m_prefixo;
    QString m_usuario;
    QString m_instalacao;
    MessageService *m_previous;
};

} // namespace krd
