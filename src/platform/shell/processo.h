// Starting outside programs: always a program and an argument list, never a command interpreter, so no text of
// a map, table or edit can become a command. Callers go through the program's starter, which tests replace
// with a recorder.
//
//   if (!shell::processStarter().startDetached("/usr/bin/xdg-open", {arquivo}))
//       Mensagem(6, ...);
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace shell {

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Starts `program` with `arguments` (not awaited); false when it could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory = QString()) = 0;
};

// The program's starter (QProcess::startDetached unless another is set).
ProcessStarter &processStarter();
// Replaces the starter (nullptr restores the default); the caller keeps ownership.
void setProcessStarter(ProcessStarter *starter);

// A starter that records every request and starts nothing; it answers `result`.
class RecordingStarter : public ProcessStarter {
public:
    struct Request {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    RecordingStarter() { setProcessStarter(this); }
    ~RecordingStarter() override { setProcessStarter(nullptr); }
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override
    {
        requests.append({program, arguments, workingDirectory});
        return result;
    }
    QList<Request> requests;
    bool result = true;
};

} // namespace shell
