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
int Mensagem(int kind, const QString &text) { return messages().mensagem(kind, MotivosDoSistema(text)); }
void ShowMessage(const QString &text) { messages().plainMessage(MotivosDoSistema(text)); }

QString MotivosDoSistema(const QString &text)
{
    // The reasons file operations meet in practice.
    static const struct {
        const char *sistema, *operador;
    } kMotivos[] = {
        {"No such file or directory", "arquivo ou pasta inexistente"},
        {"Permission denied", "sem permissão de acesso"},
        {"Operation not permitted", "operação não permitida"},
        {"No space left on device", "não há espaço livre no disco"},
        {"Disk quota exceeded", "a cota de disco foi excedida"},
        {"Read-only file system", "o disco só permite leitura"},
        {"Is a directory", "o caminho é uma pasta, não um arquivo"},
        {"Not a directory", "uma parte do caminho não é uma pasta"},
        {"File exists", "o arquivo já existe"},
        {"File name too long", "o nome do arquivo é longo demais"},
        {"Input/output error", "erro de leitura ou gravação no disco"},
        {"Device or resource busy", "o dispositivo está ocupado"},
        {"Too many open files", "arquivos abertos demais"},
        {"Text file busy", "o arquivo está em uso"},
        {"Resource temporarily unavailable", "recurso temporariamente indisponível"},
    };
    QString out = text;
    for (const auto &m : kMotivos)
        out.replace(QLatin1String(m.sistema), QString::fromUtf8(m.operador), Qt::CaseInsensitive);
    return out;
}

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
