// Peak memory of the reports that read the selection, at about 1,000 and at more than 10,000 pages: the
// 13th-salary payslips (the selected servants joined with the year's 13th-salary table) and the 13th-salary
// payment list, as the Relatórios menu runs them. The demos and the runs are bench_payroll_sheet's (--demo, then
// --medir in a process of its own, so that each run's peak is its alone); here every payroll row of the demo gets
// its rows in the year's 13th-salary table first: one for the payslips, two for the list (the list prints a line
// per 13th-salary row and about 34 a page, so that 10,000 pages fit in the demo's 200,000 servants).
//
//   bench_selection_reports                             payslips 3,500 and 35,000 servants, list 17,000 and 170,000
//   bench_selection_reports --payslips N --list M       the large demos (the small ones a tenth)
//   bench_selection_reports --demo DIR N [ROWS]         such a demo kept in DIR, ROWS 13th-salary rows a servant
//                                                       (bench_payroll_sheet --medir DIR KIND runs on it)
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
#include <cstdlib>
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

// A demo of `servants` whose every payroll row has `linhas` rows of the year's 13th salary (both instalments
// paid).
bool criaDemo(const QString &raiz, int servants, int linhas)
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
        for (int i = 0; i < linhas; ++i)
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
    double carga[1] = {0};
    getloadavg(carga, 1);
    std::printf("%-16s servants=%-6d pages=%-6d first_page_s=%.3f total_s=%.3f read_peak_mb=%.1f laid_out_peak_mb=%.1f "
                "peak_mb=%.1f load=%.2f%s\n",
                tipo, servants, m.pages, m.firstPage, m.total, p.value(QStringLiteral("rss_read_kb")).toDouble() / 1024.0,
                p.value(QStringLiteral("rss_laid_out_kb")).toDouble() / 1024.0, m.peakKb / 1024.0, carga[0],
                m.ok ? "" : " FAILED");
    std::fflush(stdout);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto opcao = [&](const char *nome, int padrao) {
        const qsizetype i = args.indexOf(QLatin1String(nome));
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : padrao;
    };
    if (!QFileInfo::exists(programaDasFolhas())) {
        std::fprintf(stderr, "build bench_payroll_sheet first (%s)\n", qPrintable(programaDasFolhas()));
        return 1;
    }
    if (args.size() >= 4 && args[1] == QLatin1String("--demo")) // kept, for bench_payroll_sheet --medir DIR KIND
        return criaDemo(args[2], args[3].toInt(), args.size() > 4 ? args[4].toInt() : 1) ? 0 : 1;
    struct Tipo {
        const char *kind;
        int servants, linhas;
    };
    // The payslips print about three and a half servants a page, the list about 34 lines.
    const Tipo tipos[] = {{krd::reports::kPayslip13Kind, opcao("--payslips", 35000), 1},
                          {krd::reports::kListaQuitacao13Kind, opcao("--list", 170000), 2}};
    QTemporaryDir dir;
    double pior = 0;
    bool ok = true;
    for (const Tipo &tipo : tipos) {
        Medida medidas[2];
        const int tamanhos[] = {std::max(1, tipo.servants / 10), tipo.servants};
        for (int i = 0; i < 2; ++i) {
            const QString raiz = dir.filePath(QString::fromUtf8(tipo.kind) + QString::number(tamanhos[i]));
            QElapsedTimer t;
            t.start();
            if (!criaDemo(raiz, tamanhos[i], tipo.linhas))
                return 1;
            std::printf("demo of %d servants with %d 13th-salary row(s) each created in %.1f s\n", tamanhos[i],
                        tipo.linhas, double(t.nsecsElapsed()) / 1e9);
            std::fflush(stdout);
            medidas[i] = mede(raiz, tamanhos[i], tipo.kind);
            QDir(raiz).removeRecursively(); // the large demos take hundreds of megabytes
        }
        ok = ok && medidas[0].ok && medidas[1].ok;
        const double razao = medidas[0].peakKb > 0 ? double(medidas[1].peakKb) / double(medidas[0].peakKb) : 0;
        std::printf("%s: peak at %d pages / peak at %d pages = %.2f (goal <= 1.5)\n", tipo.kind, medidas[1].pages,
                    medidas[0].pages, razao);
        pior = std::max(pior, razao);
    }
    if (!ok)
        std::printf("a run failed\n");
    std::printf("ratio=%.3f\n", pior);
    return ok ? 0 : 1;
}
