// The full recalculation of a demo month (every servant computed and saved, as the menu's run does) against
// two floors measured in the same run (bench/engine_floor.h):
//   - the honest floor: the month's personnel and payroll tables decoded through the typed readers of the
//     table engine, and a plain write of the payroll's bytes (what the run rewrites);
//   - the old engine floor: the same tables read through xbase::Table::record() and every payroll record
//     written back through xbase::Table (printed beside it for comparison).
//
//   bench_recalc [servants [folder [percent]]]   (default 50000 servants; a second demo of a tenth of that
//                                                 shows how time and memory grow; with a folder, the demos
//                                                 are made and kept under it; with a percent, that share of
//                                                 the servants aggregates a second registration ("#MAT2#"))
//
// Each size runs in a process of its own (the program re-runs itself with --medir), so that each peak RSS
// (VmHWM) belongs to that size alone; the run's peak is taken apart from the floors' (the old one holds every
// payroll row as values), from the memory the process holds when the run starts. The run's time is also
// split: its setup before the first servant, and the time per servant of the first and of the last tenth.
// The floor is taken three times (twice before the run, the first also warming the file cache, once after) and
// its median is used. Ends with ratio=<recalculation time / honest floor> of the large size.
#include "payroll/recalculomes.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "engine_floor.h"
#include "memoria_processo.h"
#include "pares_medida.h"
#include "platform/dataset/dstable.h"
#include "platform/xbase/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Seconds of processor time of this process (on a shared machine, steadier than the wall clock).
double cpu()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Starts VmHWM again from the memory held now, so that the run's own peak is not the floors' (the old floor holds
// every payroll row as values; their freed heap is first given back); false where the system does not allow it.
bool reiniciaPico()
{
    ::malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

QString tabela(const krd::DemoInstallation &demo, const char *numero)
{
    return QStringLiteral("KRDD") + demo.entidade + QLatin1String(numero) + QLatin1Char('.') + demo.mes;
}

double passagem(const krd::DemoInstallation &demo)
{
    return bench::engineFloor(demo.databaseFolder + tabela(demo, "01"), demo.databaseFolder + tabela(demo, "02"));
}

double pisoHonesto(const krd::DemoInstallation &demo)
{
    const QString folha = demo.databaseFolder + tabela(demo, "02");
    return bench::honestFloor({demo.databaseFolder + tabela(demo, "01"), folha}, QFileInfo(folha).size(),
                              demo.databaseFolder + QStringLiteral("PISO.TMP"));
}

// Marks `percent` % of the servants as aggregating the registration next to theirs, which becomes a second
// registration (no deductions of its own, "R/INSS").
void marcaAgregadas(const krd::DemoInstallation &demo, double percent)
{
    if (percent <= 0)
        return;
    auto p = xbase::Table::open(demo.databaseFolder + tabela(demo, "01"), xbase::OpenMode::Exclusive);
    const int mat = p->fieldIndex(QStringLiteral("MATRICULA"));
    const int obs = p->fieldIndex(QStringLiteral("OBS"));
    const int n = p->recordCount();
    const int passo = std::max(2, int(100 / percent));
    for (int r = 1; r + 1 <= n; r += passo) {
        const QString segunda = p->value(r + 1, mat).toString().trimmed();
        p->setValue(r, obs, QStringLiteral("#MAT2#") + segunda);
        p->setValue(r + 1, obs, QStringLiteral("S/D S/IR R/INSS"));
    }
}

// One size in this process: prints key=value lines for the parent.
int medir(const QString &root, int servants)
{
    krd::DemoInstallation demo;
    demo.root = root;
    demo.databaseFolder = krd::demoDatabaseFolder(root);
    demo.entidade = QStringLiteral("01");
    demo.mes = QStringLiteral("JAN");
    krd::ScriptedMessages mensagens;
    TPrincipal sessao;
    Frm_Principal = &sessao;
    if (!sessao.abrePasta(demo.databaseFolder, demo.mes)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(demo.databaseFolder));
        return 1;
    }
    auto modulos = std::make_unique<krd::ModulosDados>();
    krd::ApontaModulos(demo.databaseFolder);
    // VmHWM, not getrusage: that also counts what the parent held when it started this process.
    const long rssInicio = bench::picoMemoriaKb();

    // Three floors, two before the run (the first also warms the file cache) and one after; the median.
    std::vector<double> pisos{passagem(demo), passagem(demo)};
    // The honest floor is short and the machine shared: five of it, three before and two after.
    std::vector<double> honestos{pisoHonesto(demo), pisoHonesto(demo), pisoHonesto(demo)};
    const long rssPassagem = bench::picoMemoriaKb();

    const bool picoProprio = reiniciaPico();
    const long rssAntes = bench::memoriaKb("VmRSS");
    QElapsedTimer t;
    t.start();
    krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
    // When the servants start (the run's setup before them) and when the first and the last tenth end: a time
    // per servant that grows along the run shows apart from one that grows with the month.
    qint64 inicio = 0, primeiroDecimo = 0, ultimoDecimo = 0, fim = 0;
    double cpuInicio = cpu(), cpuPreparo = 0;
    run.progresso = [&](int feitos, int total, const QString &) {
        const qint64 agora = t.nsecsElapsed();
        if (feitos == 0) {
            inicio = agora;
            cpuPreparo = cpu() - cpuInicio;
        }
        if (feitos == total / 10)
            primeiroDecimo = agora;
        if (feitos == total - total / 10)
            ultimoDecimo = agora;
        if (feitos == total)
            fim = agora;
    };
    const krd::ResultadoRecalculo r = run.executa();
    const double recalc = seconds(t);
    const double cpuRecalc = cpu() - cpuInicio;
    const long rssFim = bench::picoMemoriaKb();
    const double decimo = std::max(1, r.total / 10);
    pisos.push_back(passagem(demo));
    honestos.push_back(pisoHonesto(demo));
    honestos.push_back(pisoHonesto(demo));
    const double pass = bench::median(pisos);
    const double honesto = bench::median(honestos);

    std::printf("servants=%d recalculated=%d dismissed=%d failures=%d\n", servants, r.recalculados,
                r.demitidos, int(r.falhas.size()));
    std::printf("floor_runs_s=%.3f/%.3f/%.3f\n", pisos[0], pisos[1], pisos[2]);
    std::printf("honest_floor_runs_s=%.3f/%.3f/%.3f/%.3f/%.3f\n", honestos[0], honestos[1], honestos[2], honestos[3],
                honestos[4]);
    std::printf("pass_s=%.3f honest_s=%.3f recalc_s=%.3f\n", pass, honesto, recalc);
    std::printf("rss_start_kb=%ld rss_after_pass_kb=%ld run_start_kb=%ld rss_peak_kb=%ld%s\n", rssInicio, rssPassagem,
                rssAntes, rssFim, picoProprio ? "" : " (peak not reset: the floors' included)");
    std::printf("recalc_cpu_s=%.3f setup_cpu_s=%.3f\n", cpuRecalc, cpuPreparo);
    std::printf("setup_s=%.3f first_tenth_us=%.1f last_tenth_us=%.1f end_s=%.3f\n", double(inicio) / 1e9,
                double(primeiroDecimo - inicio) / 1e3 / decimo, double(fim - ultimoDecimo) / 1e3 / decimo,
                recalc - double(fim) / 1e9);
    std::printf("table01_bytes=%lld table02_bytes=%lld\n",
                static_cast<long long>(QFileInfo(demo.databaseFolder + tabela(demo, "01")).size()),
                static_cast<long long>(QFileInfo(demo.databaseFolder + tabela(demo, "02")).size()));
    modulos.reset();
    Frm_Principal = nullptr;
    return r.falhas.isEmpty() && r.recalculados + r.demitidos == r.total ? 0 : 1;
}

struct Medida {
    int servants = 0;
    double pass = 0, honesto = 0, recalc = 0;
    double preparo = 0, primeiroDecimo = 0, ultimoDecimo = 0;
    long rssInicio = 0, rssPassagem = 0, rssExecucao = 0, rssPico = 0;
    qint64 bytes01 = 0, bytes02 = 0;
    bool ok = false;
};

Medida rodar(const QString &programa, int servants, const QString &pasta, double percent)
{
    Medida m;
    m.servants = servants;
    QTemporaryDir temporaria;
    const QString raiz =
        pasta.isEmpty() ? temporaria.path() : pasta + QLatin1Char('/') + QString::number(servants);
    QElapsedTimer t;
    t.start();
    krd::createDemoInstallation(raiz, {servants, 1, 2007});
    {
        krd::DemoInstallation demo;
        demo.databaseFolder = krd::demoDatabaseFolder(raiz);
        demo.entidade = QStringLiteral("01");
        demo.mes = QStringLiteral("JAN");
        marcaAgregadas(demo, percent);
    }
    std::printf("demo %d servants: created in %.1f s\n", servants, seconds(t));
    std::fflush(stdout);

    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    filho.start(programa, {QStringLiteral("--medir"), raiz, QString::number(servants)});
    if (!filho.waitForFinished(-1))
        return m;
    const QString saida = QString::fromUtf8(filho.readAllStandardOutput());
    std::printf("%s", qPrintable(saida));
    const QHash<QString, QString> p = bench::paresMedida(saida);
    m.pass = p.value(QStringLiteral("pass_s")).toDouble();
    m.honesto = p.value(QStringLiteral("honest_s")).toDouble();
    m.recalc = p.value(QStringLiteral("recalc_s")).toDouble();
    m.rssInicio = p.value(QStringLiteral("rss_start_kb")).toLong();
    m.rssPassagem = p.value(QStringLiteral("rss_after_pass_kb")).toLong();
    m.rssExecucao = p.value(QStringLiteral("run_start_kb")).toLong();
    m.rssPico = p.value(QStringLiteral("rss_peak_kb")).toLong();
    m.preparo = p.value(QStringLiteral("setup_s")).toDouble();
    m.primeiroDecimo = p.value(QStringLiteral("first_tenth_us")).toDouble();
    m.ultimoDecimo = p.value(QStringLiteral("last_tenth_us")).toDouble();
    m.bytes01 = p.value(QStringLiteral("table01_bytes")).toLongLong();
    m.bytes02 = p.value(QStringLiteral("table02_bytes")).toLongLong();
    m.ok = filho.exitStatus() == QProcess::NormalExit && filho.exitCode() == 0;
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 3 && QLatin1String(argv[1]) == QLatin1String("--medir"))
        return medir(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    const int servants = argc > 1 ? std::atoi(argv[1]) : 50000;
    const QString pasta = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString programa = QCoreApplication::applicationFilePath();
    const double percent = argc > 3 ? std::atof(argv[3]) : 0;
    if (percent > 0)
        std::printf("servants aggregating a second registration: %.1f %%\n", percent);
    const Medida pequeno = rodar(programa, std::max(1, servants / 10), pasta, percent);
    const Medida grande = rodar(programa, servants, pasta, percent);

    for (const Medida &m : {pequeno, grande}) {
        std::printf("size=%d: recalc_s_per_1000=%.3f floor_s_per_1000=%.4f honest_floor_s_per_1000=%.4f "
                    "engine_floor_ratio=%.2f honest_ratio=%.2f setup_us_per_servant=%.1f "
                    "first_tenth_us_per_servant=%.1f last_tenth_us_per_servant=%.1f rss_peak_mb=%.1f "
                    "rss_growth_in_run_mb=%.1f floors_peak_mb=%.1f tables_mb=%.1f%s\n",
                    m.servants, m.recalc * 1000 / m.servants, m.pass * 1000 / m.servants,
                    m.honesto * 1000 / m.servants, m.pass > 0 ? m.recalc / m.pass : 0.0,
                    m.honesto > 0 ? m.recalc / m.honesto : 0.0, m.preparo * 1e6 / m.servants, m.primeiroDecimo,
                    m.ultimoDecimo, m.rssPico / 1024.0, (m.rssPico - m.rssExecucao) / 1024.0,
                    m.rssPassagem / 1024.0, (m.bytes01 + m.bytes02) / 1048576.0, m.ok ? "" : " FAILED");
    }
    std::printf("engine_floor_ratio=%.2f\n", grande.pass > 0 ? grande.recalc / grande.pass : 0.0);
    std::printf("ratio=%.2f\n", grande.honesto > 0 ? grande.recalc / grande.honesto : 0.0);
    return pequeno.ok && grande.ok ? 0 : 1;
}
