#include "platform/shell/processo.h"

#include <QProcess>

namespace shell {

namespace {

class QtStarter : public ProcessStarter {
public:
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override
    {
        return QProcess::startDetached(program, arguments, workingDirectory);
    }
};

ProcessStarter *g_starter = nullptr;

} // namespace

ProcessStarter &processStarter()
{
    static QtStarter padrao;
    return g_starter ? *g_starter : padrao;
}

void setProcessStarter(ProcessStarter *starter)
{
    g_starter = starter;
}

} // namespace shell
