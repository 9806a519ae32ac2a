// Report layout and PDF: lays out a detail report of 50 rows of 8 texts per page (page header and footer on
// every page) and writes it to PDF, at 1,000 and at 10,000 pages, each size in a process of its own so that
// each peak memory (VmHWM) is that size's alone.
//
//   bench_report            runs both sizes and compares them
//   bench_report --pages N  one size; prints its figures
//
// The last line is ratio=<real peak memory at 10,000 pages / real peak memory at 1,000 pages>: everything
// the process held counts, the laid-out pages included. The part of each peak that the page list added
// (resident memory measured around the layout) is printed too.
#include "common/numberformat.h"
#include "memoria_processo.h"
#include "platform/report/report.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int RowsPerPage = 50;

int runOne(int pages)
{
    using namespace report;
    Report rel;
    rel.title = QStringLiteral("Folha de Pagamento");
    auto *header = rel.addBand(BandType::PageHeader, 40, QStringLiteral("cab"));
    header->add<Label>(QStringLiteral("ent"), 0, 0, 500, 18)->caption =
        QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    auto *pageNo = header->add<SysData>(QStringLiteral("pag"), 600, 0, 110, 16);
    pageNo->text = QStringLiteral("Página ");
    header->add<SysData>(QStringLiteral("data"), 600, 18, 110, 16)->data = SysDataKind::Date;
    auto *footer = rel.addBand(BandType::PageFooter, 20, QStringLiteral("rod"));
    footer->add<Label>(QStringLiteral("r"), 0, 2, 300, 16)->caption = QStringLiteral("KRDWin");
    auto *detail = rel.addBand(BandType::Detail, 16, QStringLiteral("det"));
    const double lefts[8] = {0, 50, 260, 320, 390, 470, 550, 630};
    const double widths[8] = {46, 206, 56, 66, 76, 76, 76, 86};
    Label *cells[8];
    for (int i = 0; i < 8; ++i) {
        cells[i] = detail->add<Label>(QStringLiteral("c%1").arg(i), lefts[i], 1, widths[i], 14);
        cells[i]->font.pointSize = 7;
        if (i >= 4)
            cells[i]->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    const int rows = pages * RowsPerPage;
    int row = 0;
    detail->beforePrint = [&](Band &band, bool &) {
        band.forceNewPage = row > 1 && (row - 1) % RowsPerPage == 0;
    };
    rel.onNeedData = [&](Report &) {
        if (row >= rows)
            return false;
        ++row;
        cells[0]->caption = QStringLiteral("%1").arg(row % 1000000, 6, 10, QLatin1Char('0'));
        cells[1]->caption = QStringLiteral("SERVIDOR NÚMERO %1").arg(row);
        cells[2]->caption = QStringLiteral("%1").arg(1000 + row % 97, 6, 10, QLatin1Char('0'));
        cells[3]->caption = QStringLiteral("03/2006");
        for (int i = 4; i < 8; ++i)
            cells[i]->caption = krd::formatFloat(u"#,##0.00", 1000.0 + row * 1.25 * i);
        return true;
    };

    QTemporaryDir dir;
    // What the page list occupies: the resident memory it added, measured around the layout.
    const long before = bench::memoriaKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    Document doc = rel.prepare();
    const double layout = double(timer.nsecsElapsed()) / 1e9;
    const long pageList = bench::memoriaKb("VmRSS") - before;
    timer.restart();
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    writePdf(doc, pdf);
    const double write = double(timer.nsecsElapsed()) / 1e9;
    if (doc.pageCount() != pages) {
        std::fprintf(stderr, "expected %d pages, laid out %d\n", pages, doc.pageCount());
        return 1;
    }
    std::printf(
        "pages=%d layout_s=%.3f pdf_s=%.3f pages_per_s=%.0f pdf_bytes=%lld page_list_kb=%lld peak_kb=%ld\n",
        pages, layout, write, pages / (layout + write), static_cast<long long>(QFileInfo(pdf).size()),
        static_cast<long long>(pageList), bench::picoMemoriaKb());
    return 0;
}

struct Figures {
    double pagesPerSecond = 0;
    double pageListKb = 0;
    double peakKb = 0;
};

Figures runChild(const QString &self, int pages)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, {QStringLiteral("--pages"), QString::number(pages)});
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    std::printf("%s\n", qPrintable(out));
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "bench_report: the run of %d pages failed\n", pages);
        std::exit(1);
    }
    auto value = [&](const char *name) {
        const auto m = QRegularExpression(QStringLiteral("%1=([0-9.]+)").arg(QLatin1String(name))).match(out);
        return m.captured(1).toDouble();
    };
    return {value("pages_per_s"), value("page_list_kb"), value("peak_kb")};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--pages"))
        return runOne(args[2].toInt());

    const QString self = QCoreApplication::applicationFilePath();
    const Figures small = runChild(self, 1000);
    const Figures large = runChild(self, 10000);
    std::printf("page list per page: %.1f KB at 1000 pages, %.1f KB at 10000 pages\n", small.pageListKb / 1000,
                large.pageListKb / 10000);
    std::printf("without the page lists: %.3f (not the ratio)\n",
                (large.peakKb - large.pageListKb) / (small.peakKb - small.pageListKb));
    std::printf("ratio=%.3f\n", large.peakKb / small.peakKb);
    return 0;
}
