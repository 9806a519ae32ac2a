// What the report window tests share: the application, scripted preview dialogs, readable Qt values.
#pragma once

#include "common/messages.h"
#include "platform/dataset/memdataset.h"
#include "platform/report/report.h"
#include "ui/report/qz_report_preview.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(" | ").toStdString() << ']';
}

namespace uirtest {

inline void ensureApp()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "uireport_tests";
    static char *argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
}

// Answers the preview's dialogs from a script and records what they were asked.
class ScriptedDialogs : public krd::PreviewDialogs {
public:
    ScriptedDialogs() { krd::setPreviewDialogs(this); }
    ~ScriptedDialogs() override { krd::setPreviewDialogs(nullptr); }
    QString saveName, openName;
    bool setupAnswer = true;
    QStringList asked;
    QPrinter *setupPrinter = nullptr;
    QString saveFileName(QWidget *, const QString &title, const QString &) override
    {
        asked.append(title);
        return saveName;
    }
    QString openFileName(QWidget *, const QString &title, const QString &) override
    {
        asked.append(title);
        return openName;
    }
    std::function<void(QPrinter &)> setupChoice; // what the operator chooses in the print window
    bool printSetup(QWidget *, QPrinter &printer) override
    {
        setupPrinter = &printer;
        if (setupChoice)
            setupChoice(printer);
        return setupAnswer;
    }
};

// Installs a preview hook for the life of the object.
struct HookGuard {
    explicit HookGuard(krd::PreviewHook hook) { krd::setPreviewHook(std::move(hook)); }
    ~HookGuard() { krd::setPreviewHook(nullptr); }
};

inline int run(const QString &program, const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

inline QStringList docLines(const report::Document &doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const QStringList &line : doc.pageLines(p))
            out.append(line.join(QLatin1Char(' ')));
    return out;
}

// Frees windows that closed themselves.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace uirtest
