// The general payroll closing of a demo month against two floors for the same work, in the same run:
//   - the honest floor (bench/engine_floor.h): the month's payroll and personnel tables decoded through the
//     typed readers of the table engine, and a plain write of as many bytes as the closing's tables
//     (servants in payroll and headers) hold;
//   - the old baseline (printed beside it): the same tables read through xbase::Table::record() plus the
//     closing's rows appended row by row through xbase::Table into new tables of the same structure.
//
//   bench_closing [servants]     (default 50000 servants)
//
// Floors and closings alternate (the machine is shared); prints the medians and ends with
// ratio=<median closing time / median honest floor>.
#include "engine_floor.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/principal.h"
#include "payroll/fechamento_folha.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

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

constexpr int Runs = 3;

// Reads every record of a table; returns how many.
int readAll(const QString &path)
{
    auto t = xbase::Table::open(path, xbase::OpenMode::ReadOnly);
    int n = 0;
    for (int r = 1, total = t->recordCount(); r <= total; ++r)
        if (!t->isDeleted(r) && !t->record(r).isEmpty())
            ++n;
    return n;
}

// Writes `rows` copies of the structure's rows into a new table.
void writeRows(const QString &folder, const QString &name, const QString &model, int rows)
{
    auto m = xbase::Table::open(model, xbase::OpenMode::ReadOnly);
    auto t = xbase::Table::create(QDir(folder).filePath(name), m->fields());
    const QList<QVariant> row = m->recordCount() > 0 ? m->record(1) : QList<QVariant>();
    for (int i = 0; i < rows; ++i)
        t->append(row);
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

    TPrincipal session;
    Frm_Principal = &session;
    if (!session.abrePasta(folder, demo.mes)) {
        std::fprintf(stderr, "the demo folder did not open\n");
        return 1;
    }
    session.PrefixoIntegracao = demo.prefixo;
    krd::ScriptedMessages messages;
    const QString pessoal =
        xbase::resolvePath(folder, QStringLiteral("KRDD") + demo.entidade + QStringLiteral("01.") + demo.mes);
    const QString folha =
        xbase::resolvePath(folder, QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.") + demo.mes);

    std::vector<double> baselines, closings, honest;
    int employees = 0, headers = 0;
    for (int run = 0; run < Runs; ++run) {
        sql::Connection db(folder);
        krd::FechamentoFolha closing(session, db);
        closing.VinculosAtivo = QStringLiteral("12");
        closing.VinculosPensionista = QStringLiteral("3");
        closing.VinculosInativo = QStringLiteral("4");
        closing.FormShow();
        messages.clear();
        t.restart();
        const bool ok = closing.SBFOLHA_GERALClick();
        closings.push_back(t.nsecsElapsed() / 1e9);
        if (!ok) {
            std::fprintf(stderr, "the closing failed: %s\n",
                         qPrintable(messages.texts().join(QLatin1String(" | "))));
            return 1;
        }
        db.releaseTables();
        employees = readAll(xbase::resolvePath(folder, QStringLiteral("KRDW9934.DBF")));
        headers = readAll(xbase::resolvePath(folder, QStringLiteral("KRDW9919.DBF")));

        const QString target = dir.filePath(QStringLiteral("base%1").arg(run));
        QDir().mkpath(target);
        t.restart();
        const int read = readAll(pessoal) + readAll(folha);
        writeRows(target, QStringLiteral("E.DBF"), xbase::resolvePath(folder, QStringLiteral("KRDW9934.DBF")),
                  employees);
        writeRows(target, QStringLiteral("H.DBF"), xbase::resolvePath(folder, QStringLiteral("KRDW9919.DBF")),
                  headers);
        baselines.push_back(t.nsecsElapsed() / 1e9);
        QDir(target).removeRecursively();
        const qint64 written = QFileInfo(xbase::resolvePath(folder, QStringLiteral("KRDW9934.DBF"))).size() +
                               QFileInfo(xbase::resolvePath(folder, QStringLiteral("KRDW9919.DBF"))).size();
        // The honest floor is short and the machine shared: three of it a run.
        for (int i = 0; i < 3; ++i)
            honest.push_back(bench::honestFloor({pessoal, folha}, written, dir.filePath(QStringLiteral("PISO.TMP"))));
        if (read != 2 * servants) {
            std::fprintf(stderr, "read %d rows\n", read);
            return 1;
        }
    }
    Frm_Principal = nullptr;
    const double base = bench::median(baselines);
    const double closing = bench::median(closings);
    const double floor = bench::median(honest);
    std::printf(
        "read of the month's payroll and personnel tables and write of %d + %d rows: %.3f s (median of %d)\n",
        employees, headers, base, Runs);
    std::printf("honest floor (typed read of the same tables, plain write of the closing's bytes): %.3f s "
                "(median of %d)\n",
                floor, int(honest.size()));
    std::printf("general closing of %d servants: %.3f s (median of %d)\n", servants, closing, Runs);
    std::printf("engine_floor_ratio=%.2f\n", closing / base);
    std::printf("ratio=%.2f\n", closing / floor);
    return 0;
}
