// Peak memory of the reports that read the selection, at about 1,000 and at more than 10,000 pages: the
// 13th-salary payslips (the selected servants joined with the year's 13th-salary table) and the 13th-salary
// payment list, as the Relatórios menu runs them. The demos and the runs are bench_payroll_sheet's (--demo, then
// --medir in a process of its own, so that each run's peak is its alone); here every payroll row of the demo gets
// its row in the year's 13th-salary table first.
//
//   bench_selection_reports                 2,600 and 26,000 servants
//   bench_selection_reports --servants N    N servants in the large demo, a tenth in the small one
//   bench_selection_reports --demo DIR N    such a demo kept in DIR (bench_payroll_sheet --medir DIR KIND runs on it)
//
// Per run: pages, seconds until the first page, seconds for the whole document and its PDF, peak memory. The
// last line is ratio=<the larger, over the kinds, of the peak at the large demo / the peak at the small one>.
#include "data/demo.h"
#include "pares_medida.h"
#include "platform/xbase/table.h"
#include "reports/contracheque_variantes.h"
#include "reports/lista_quitacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

QString programaDasFolhas()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bench_payroll_sheet");
}

// Runs bench_payroll_sheet with `args`; its standard output.
std::optional<QString> rodaFolhas(const QStringList &args)
{
    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    filho.start(programaDasFolhas(), args);
    if (!filho.waitForFinished(-1) || filho.exitStatus() != QProcess::NormalExit || filho.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(filho.readAllStandardOutput());
}

// A demo of `servants` whose every payroll row has its row of the year's 13th salary (both instalments paid).
bool criaDemo(const QString &raiz, int servants)
{
    if (!rodaFolhas({QStringLiteral("--demo"), raiz, QString::number(servants)}))
        return false;
    const QString pasta = krd::demoDatabaseFolder(raiz);
    const QString folha = xbase::resolvePath(pasta, QStringLiteral("KRDD0102.JAN"));
    const QString decimo = xbase::resolvePath(pasta, QStringLiteral("KRDD0114.D07"));
    if (!xbase::Table::exists(folha) || !xbase::Table::exists(decimo)) {
        std::fprintf(stderr, "demo tables not found under %s\n", qPrintable(pasta));
        return false;
    }
    auto f = xbase::Table::open(folha, xbase::OpenMode::ReadOnly);
    auto d = xbase::Table::open(decimo, xbase::OpenMode::Exclusive);
    const int matricula = f->fieldIndex(QStringLiteral("MATRICULA")), salario = f->fieldIndex(QStringLiteral("SALARIO"));
    QList<QVariant> linha(d->fields().size());
    auto poe = [&](const char *campo, const QVariant &v) { linha[d->fieldIndex(QLatin1String(campo))] = v; };
    for (int r = 1; r <= f->recordCount(); ++r) {
        const QList<QVariant> l = f->record(r);
        const double s = l[salario].toDouble();
        poe("MATRICULA", l[matricula]);
        poe("SALARIO1", s);
        poe("AVOS1", 12);
        poe("SALARIO13", s);
        poe("AVOS2", 12);
        poe("ADIANTA13", s / 2);
        poe("MESADIANT", 1 + r % 12);
        poe("INSS13", std::round(s * 8.0) / 100.0);
        poe("LIQUIDO13", s / 2 - std::round(s * 8.0) / 100.0);
        d->append(linha);
    }
    return true;
}

struct Medida {
    int pages = 0;
    double firstPage = 0, total = 0;
    long peakKb = 0;
    bool ok = false;
};

Medida mede(const QString &raiz, int servants, const char *tipo)
{
    Medida m;
    const std::optional<QString> saida = rodaFolhas({QStringLiteral("--medir"), raiz, QString::fromUtf8(tipo)});
    m.ok = saida.has_value();
    const QHash<QString, QString> p = bench::paresMedida(saida.value_or(QString()));
    m.pages = p.value(QStringLiteral("pages")).toInt();
    m.firstPage = p.value(QStringLiteral("first_page_s")).toDouble();
    m.total = p.value(QStringLiteral("total_s")).toDouble();
    m.peakKb = p.value(QStringLiteral("rss_peak_kb")).toLong();
    std::printf("%-16s servants=%-6d pages=%-6d first_page_s=%.3f total_s=%.3f peak_mb=%.1f%s\n", tipo, servants,
                m.pages, m.firstPage, m.total, m.peakKb / 1024.0, m.ok ? "" : " FAILED");
    std::fflush(stdout);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int servants = 26000; // the 13th-salary payslips print about two and a half servants a page
    if (const qsizetype i = args.indexOf(QStringLiteral("--servants")); i >= 0 && i + 1 < args.size())
        servants = args[i + 1].toInt();
    if (!QFileInfo::exists(programaDasFolhas())) {
        std::fprintf(stderr, "build bench_payroll_sheet first (%s)\n", qPrintable(programaDasFolhas()));
        return 1;
    }
    if (args.size() == 4 && args[1] == QLatin1String("--demo")) // kept, for bench_payroll_sheet --medir DIR KIND
        return criaDemo(args[2], args[3].toInt()) ? 0 : 1;
    QTemporaryDir dir;
    const int tamanhos[] = {std::max(1, servants / 10), servants};
    QString raizes[2];
    for (int i = 0; i < 2; ++i) {
        raizes[i] = dir.filePath(QString::number(tamanhos[i]));
        QElapsedTimer t;
        t.start();
        if (!criaDemo(raizes[i], tamanhos[i]))
            return 1;
        std::printf("demo of %d servants with their 13th-salary rows created in %.1f s\n", tamanhos[i],
                    double(t.nsecsElapsed()) / 1e9);
        std::fflush(stdout);
    }
    double pior = 0;
    bool ok = true;
    for (const char *tipo : {krd::reports::kPayslip13Kind, krd::reports::kListaQuitacao13Kind}) {
        const Medida pequeno = mede(raizes[0], tamanhos[0], tipo), grande = mede(raizes[1], tamanhos[1], tipo);
        ok = ok && pequeno.ok && grande.ok;
        const double razao = pequeno.peakKb > 0 ? double(grande.peakKb) / double(pequeno.peakKb) : 0;
        std::printf("%s: peak at %d pages / peak at %d pages = %.2f (goal <= 1.5)\n", tipo, grande.pages,
                    pequeno.pages, razao);
        pior = std::max(pior, razao);
    }
    if (!ok)
        std::printf("a run failed\n");
    std::printf("ratio=%.3f\n", pior);
    return ok ? 0 : 1;
}
