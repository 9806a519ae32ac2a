#include "common/messages.h"

#include <QStringList>
#include <cstdio>

namespace krd {
namespace {

class StderrMessages : public MessageService {
public:
    int mensagem(int kind, const QString &text) override
    {
        std::fprintf(stderr, "[%d] %s\n", kind, qPrintable(text));
        return defaultAnswer(kind);
    }
    void plainMessage(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

StderrMessages g_stderr;
MessageService *g_service = nullptr;

} // namespace

int defaultAnswer(int kind)
{
    switch (kind) {
    case 1:
    case 11: return mrNo;
    case 2:
    case 5: return mrCancel;
    case 9: return mrNone;
    default: return mrOk;
    }
}

MessageService &messages() { return g_service ? *g_service : g_stderr; }
void setMessageService(MessageService *service) { g_service = service; }
int Mensagem(int kind, const QString &text) { return messages().mensagem(kind, text); }
void ShowMessage(const QString &text) { messages().plainMessage(text); }

ScriptedMessages::ScriptedMessages() : m_previous(g_service) { g_service = this; }
ScriptedMessages::~ScriptedMessages() { g_service = m_previous; }

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const Entry &e : m_log)
        out << e.text;
    return out;
}

int ScriptedMessages::mensagem(int kind, const QString &text)
{
    m_log.append({kind, text});
    return m_answers.isEmpty() ? defaultAnswer(kind) : m_answers.takeFirst();
}

void ScriptedMessages::plainMessage(const QString &text) { m_log.append({0, text}); }

} // namespace krd
