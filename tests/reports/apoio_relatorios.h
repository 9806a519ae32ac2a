// What the report tests share: the Qt application they lay their pages out in (fonts and page metrics need
// one), made once for the whole test program, and python3 as the independent reader of the files written.
#pragma once

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

namespace reportstest {

inline void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "reports_tests";
    static char *argv[] = {arg0, nullptr};
    static QGuiApplication *app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

// What a python3 script writes, its errors after its output; its exit code in `rc`.
inline QString python(const QString &script, const QStringList &args, int *rc = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(120000);
    if (rc)
        *rc = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

} // namespace reportstest
