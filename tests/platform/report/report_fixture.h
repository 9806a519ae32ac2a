// What the report tests share: the GUI application (fonts need one), a temporary folder, readable Qt values,
// and a small run of outside tools that read our files independently.
#pragma once

#include "platform/dataset/memdataset.h"
#include "common/numberformat.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(" | ").toStdString() << ']';
}

namespace rtest {

// The program's number masks, as the report windows install them.
inline const bool kMasksInstalled = [] {
    report::setNumberFormatter([](const QString &mask, double v) { return krd::formatFloat(mask, v); });
    return true;
}();


inline void ensureApp()
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "report_tests";
    static char *argv[] = {arg0, nullptr};
    new QGuiApplication(argc, argv);
}

struct Tool {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program with its arguments (never a shell); exit code -1 when it could not start.
inline Tool run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    Tool t;
    if (!p.waitForStarted(10000))
        return t;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    t.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    t.out = QString::fromUtf8(p.readAllStandardOutput());
    t.err = QString::fromUtf8(p.readAllStandardError());
    return t;
}

// The lines of the whole document, each line's texts joined by one blank.
inline QStringList flatLines(const report::Document &doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const QStringList &line : doc.pageLines(p))
            out.append(line.join(QLatin1Char(' ')));
    return out;
}

inline QStringList pageFlat(const report::Document &doc, int page)
{
    QStringList out;
    for (const QStringList &line : doc.pageLines(page))
        out.append(line.join(QLatin1Char(' ')));
    return out;
}

// Rows of (code, department, amount).
inline std::unique_ptr<ds::MemDataSet> makeRows(const QList<std::tuple<QString, QString, double>> &rows)
{
    auto d = std::make_unique<ds::MemDataSet>(QStringLiteral("Qry_Teste"));
    d->addFieldDef(QStringLiteral("CODIGO"), ds::FieldType::String, 6);
    d->addFieldDef(QStringLiteral("LOTACAO"), ds::FieldType::String, 6);
    d->addFieldDef(QStringLiteral("VALOR"), ds::FieldType::Float, 12, 2);
    d->createDataSet();
    for (const auto &[code, dept, value] : rows)
        d->appendRecord({code, dept, value});
    d->first();
    return d;
}

} // namespace rtest
