// The message service: every message and modal question of the program goes through it.
//
// The program installs the window-backed service (ui/base); tests install ScriptedMessages, which records every
// message and answers from a queue prepared in advance, so that no test ever blocks on a modal window.
#pragma once

#include "platform/dataset/abort.h"

#include <QList>
#include <QString>

namespace krd {

// Kinds of the message routine: 1 yes/no question (6 yes, 7 no), 2 OK/cancel question (1 OK, 2 cancel),
// 3/7/10 information, 4 warning, 5 OK/cancel warning, 6 error, 8 information with the warning picture,
// 9 wait (no button), 11 yes/no question with No focused.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The silent abort of the data layer, under the name the program's routines use.
using SilentAbort = ds::Abort;

class MessageService {
public:
    virtual ~MessageService() = default;
    // The message window of the given kind; returns its modal result.
    virtual int mensagem(int kind, const QString &text) = 0;
    // A plain message box of the platform, with an OK button only.
    virtual void plainMessage(const QString &text) = 0;
};

// The service in use. Without one installed, messages go to standard error and questions get their default
// answer (kind 1 and 11: No; kind 2 and 5: Cancel; others: OK).
MessageService &messages();
// Installs a service (not owned); nullptr restores the standard-error fallback.
void setMessageService(MessageService *service);

// Shorthands for the service in use. The system's reasons for failed file operations that a message carries
// (strerror's English texts, as Qt and the engines pass them on) are put in the operator's words first.
int Mensagem(int kind, const QString &text);
void ShowMessage(const QString &text);
// That rewording alone: each known English reason inside the text replaced by its Portuguese form.
QString MotivosDoSistema(const QString &text);

// Records every message; answers questions from a queue, else with the default answer. Tests script the
// operator with it; a batch collects with it (as ColetaMensagens) what one item would have shown, for its
// end summary, so that no modal box stops the run.
class ScriptedMessages : public MessageService {
public:
    struct Entry {
        int kind; // 0 for a plain message box
        QString text;
        bool operator==(const Entry &) const = default;
    };

    ScriptedMessages();                 // installs itself
    ~ScriptedMessages() override;       // restores the previous service
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    void answer(int modalResult) { m_answers.append(modalResult); }
    const QList<Entry> &log() const { return m_log; }
    QStringList texts() const;
    void clear() { m_log.clear(); }

    int mensagem(int kind, const QString &text) override;
    void plainMessage(const QString &text) override;

private:
    QList<int> m_answers;
    QList<Entry> m_log;
    MessageService *m_previous;
};

using ColetaMensagens = ScriptedMessages;

int defaultAnswer(int kind);

} // namespace krd
