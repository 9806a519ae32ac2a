// The month opening of a demo database (working month March, opening April) against floors measured in the
// same run (bench/engine_floor.h):
//   - the honest floor: plain copies of the month's files (what the opening copies) and the month's payroll
//     table decoded through the typed readers of the table engine (the rows it prepares; the personnel table
//     is only looked up by registration, for the progress text and the terminations);
//   - the old engine floor (printed beside it): the same tables read through xbase::Table::record() and a new
//     payroll table written through xbase::Table;
//   - a plain copy of the month's files alone (printed for comparison).
//
//   bench_month_opening [servants]     (default 50000 servants)
//
// The floors and openings alternate (the opening is undone by hand between runs); prints the times and ends
// with ratio=<median opening time / median honest floor>.
#include "engine_floor.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/principal.h"
#include "payroll/abertura_mes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

constexpr int Runs = 5;

// The files the opening copies: those of the database folder whose extension is the working month's code.
QFileInfoList monthFiles(const QString &folder, const QString &code)
{
    QFileInfoList out;
    const QFileInfoList all =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &fi : all) {
        const QString name = fi.fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && name.mid(dot + 1).compare(code, Qt::CaseInsensitive) == 0)
            out.append(fi);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int servants = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    QElapsedTimer t;
    t.start();
    krd::DemoInstallation demo;
    try {
        demo = krd::createDemoInstallation(dir.filePath(QStringLiteral("root")), {servants, 3, 2007});
    } catch (const std::exception &e) {
        std::fprintf(stderr, "demo: %s\n", e.what());
        return 1;
    }
    const QString folder = demo.databaseFolder;
    std::printf("demo: %d servants, month %s, created in %.2f s\n", servants, qPrintable(demo.mes),
                t.nsecsElapsed() / 1e9);

    // Baseline: every file the opening copies, copied once into a folder of its own. The machine is shared,
    // so copies and openings alternate and the medians are compared.
    const QFileInfoList files = monthFiles(folder, demo.mes);
    qint64 bytes = 0;
    for (const QFileInfo &fi : files)
        bytes += fi.size();

    TPrincipal session;
    Frm_Principal = &session;
    if (!session.abrePasta(folder, demo.mes)) {
        std::fprintf(stderr, "the demo folder did not open\n");
        return 1;
    }
    krd::ScriptedMessages messages;
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    std::vector<double> copies, openings, floors, honest;
    QStringList copied;
    for (const QFileInfo &fi : files)
        copied.append(fi.filePath());
    const QString personnel = QDir(folder).filePath(QStringLiteral("KRDD") + demo.entidade + QStringLiteral("01.") + demo.mes);
    const QString payroll = QDir(folder).filePath(QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.") + demo.mes);
    for (int run = 0; run < Runs; ++run) {
        floors.push_back(bench::engineFloor(personnel, payroll, dir.filePath(QStringLiteral("FLOOR%1.DBF").arg(run))));

        const QString target = dir.filePath(QStringLiteral("copy%1").arg(run));
        QDir().mkpath(target);
        t.restart();
        for (const QFileInfo &fi : files) {
            if (!QFile::copy(fi.filePath(), QDir(target).filePath(fi.fileName()))) {
                std::fprintf(stderr, "copy of %s failed\n", qPrintable(fi.fileName()));
                return 1;
            }
        }
        copies.push_back(t.nsecsElapsed() / 1e9);
        for (int i = 0; i < 2; ++i) // short, on a shared machine: two a run
            honest.push_back(bench::honestFloor({payroll}, 0, {}, copied, target));
        QDir(target).removeRecursively();

        // The opening of April; the recalculation seam is empty and its question is answered No.
        messages.clear();
        t.restart();
        const bool opened = krd::IniciaMes(session, {});
        openings.push_back(t.nsecsElapsed() / 1e9);
        if (!opened || !QFile::exists(QDir(folder).filePath(QStringLiteral("KRDD0101.ABR")))) {
            std::fprintf(stderr, "the opening failed: %s\n",
                         qPrintable(messages.texts().join(QLatin1String(" | "))));
            return 1;
        }
        // Undone by hand for the next run: the files it added go.
        const QStringList after =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &name : after)
            if (!before.contains(name))
                QFile::remove(QDir(folder).filePath(name));
        // The opening moves the session to the month it opened: back to the working month for the next run.
        session.setMes(demo.mes);
    }
    Frm_Principal = nullptr;
    const double copy = bench::median(copies);
    const double opening = bench::median(openings);
    const double floor = bench::median(floors);
    const double honestFloor = bench::median(honest);
    auto list = [](const std::vector<double> &v) {
        QStringList out;
        for (double x : v)
            out.append(QString::number(x, 'f', 3));
        return out.join(QLatin1Char(' '));
    };
    std::printf("runs (s): honest floor %s | engine floor %s | copy %s | opening %s\n", qPrintable(list(honest)),
                qPrintable(list(floors)), qPrintable(list(copies)), qPrintable(list(openings)));
    std::printf("copy of the month's files: %lld files, %.1f MB, %.3f s (median of %d; opening/copy %.2f, not "
                "the ratio)\n",
                static_cast<long long>(files.size()), bytes / 1e6, copy, Runs, opening / copy);
    std::printf("engine floor (read of tables 01 and 02, write of a new 02): %.3f s (median of %d)\n", floor, Runs);
    std::printf("honest floor (plain copy of the month's files, typed read of table 02): %.3f s (median "
                "of %d)\n",
                honestFloor, int(honest.size()));
    std::printf("month opening of %d servants: %.3f s (median of %d)\n", servants, opening, Runs);
    std::printf("engine_floor_ratio=%.2f\n", opening / floor);
    std::printf("ratio=%.2f\n", opening / honestFloor);
    return 0;
}
