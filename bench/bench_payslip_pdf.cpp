// The payslips' PDF: the month's payslips of a demo of N servants (default 2,000) laid out by the real report,
// then the same pages written to PDF by our writer, by Qt's PDF writer through the page painter (what wrote
// them before), and, when python3-reportlab is installed, by reportlab drawing the same texts, rectangles and
// lines with the same TrueType fonts (its own subsets). Only the writing is timed; each writer in this run.
//
//   bench_payslip_pdf [--servants N]
//
// The last line is ratio=<seconds of our writer / seconds of reportlab>, or, without reportlab, over Qt's.
#include "data/demo.h"
#include "kinds/registro.h"
#include "platform/report/document.h"
#include "platform/report/pdf_fonts.h"
#include "platform/report/report.h"
#include "platform/sql/connection.h"
#include "reports/contracheque.h"
#include "reports/preview.h"
#include "reports/tipos_relatorios.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Qt's PDF writer drawing the pages with the page painter, as the pages were written before.
void writeWithQt(const report::Document &doc, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    constexpr int Resolution = 600;
    QPdfWriter writer(&file);
    writer.setResolution(Resolution);
    // The factor 0.75 turns report units into points, the same factor the reportlab script uses: a
    // page 800 units wide becomes 600 points. With zero margins the painter's origin is the corner
    // of the sheet.
    auto layoutFor = [&](const report::Page &page) {
        writer.setPageSize(QPageSize(page.size * 0.75, QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    };
    // The first page opens when the painter begins on the writer, so its size has to be set before
    // the painter exists.
    layoutFor(doc.pages.front());
    // Declared after the writer and the file, so it is destroyed first: ending the painter
    // completes the PDF while the file is still open, and that work falls within the caller's
    // timing.
    QPainter painter(&writer);
    for (int i = 0; i < doc.pageCount(); ++i) {
        // Page 0 is already open. For a later page the size is set before newPage(), because a
        // layout change applies from the next page on.
        if (i > 0) {
            layoutFor(doc.pages[size_t(i)]);
            writer.newPage();
        }
        // The saved state is restored after each page; otherwise the scale would multiply, and the
        // second page would be drawn with it applied twice.
        painter.save();
        painter.scale(Resolution / report::UnitsPerInch, Resolution / report::UnitsPerInch);
        report::paintPage(painter, doc, i);
        painter.restore();
    }
}

// The pages as lines of tab-separated fields, for the reportlab script.
void dumpPages(const report::Document &doc, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QTextStream out(&file);
    // Must match the encoding with which the script opens the file.
    out.setEncoding(QStringConverter::Utf8);
    for (int i = 0; i < doc.fonts.size(); ++i) {
        const report::FontSpec &f = doc.fonts.at(i);
        // The index is the key by which the T records name their font. Fonts come before all
        // pages, though the script looks them up only once it has read the whole file.
        out << "F\t" << i << '\t' << f.family << '\t' << int(f.bold) << '\t' << int(f.italic) << '\t' << f.pointSize
            << '\n';
    }
    for (const report::Page &page : doc.pages) {
        // Opens a page: the T, R and L records that follow belong to it until the next P, since
        // the script appends each to its latest page.
        out << "P\t" << page.size.width() << '\t' << page.size.height() << '\n';
        for (const report::PageItem &item : page.items) {
            const QRectF &r = item.rect;
            switch (item.kind) {
            case report::PageItem::Text:
                // The alignment goes out as the number of its Qt flags, whose bits the script
                // tests: 0x82 is right (0x2) plus vertically centred (0x80). The text is the last
                // field, and its tabs and line breaks become spaces, because either would split
                // the record.
                out << "T\t" << item.font << '\t' << item.alignment << '\t' << r.x() << '\t' << r.y() << '\t'
                    << r.width() << '\t' << r.height() << '\t'
                    << page.text(item).toString().replace(QLatin1Char('\t'), QLatin1Char(' '))
                           .replace(QLatin1Char('\n'), QLatin1Char(' '))
                    << '\n';
                break;
            case report::PageItem::Rect:
                // The fill is reduced to 1 or 0, painted or fully transparent; its colour is not
                // passed on. The script strokes the outline only when the pen width is above zero.
                out << "R\t" << r.x() << '\t' << r.y() << '\t' << r.width() << '\t' << r.height() << '\t'
                    << item.penWidth << '\t' << int(qAlpha(item.fill) != 0) << '\n';
                break;
            case report::PageItem::Line:
                // A line is kept as a rectangle whose top left and bottom right corners are its
                // two ends, so a horizontal line has height zero.
                out << "L\t" << r.left() << '\t' << r.top() << '\t' << r.right() << '\t' << r.bottom() << '\t'
                    << item.penWidth << '\n';
                break;
            case report::PageItem::Image:
                break;
            }
        }
    }
}

// Reads the pages, then times drawing and saving them with reportlab's canvas.
const char *kReportlab = R"(
import subprocess, sys, time
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
fonts, pages = {}, []
for line in open(sys.argv[1], encoding='utf-8'):
    f = line.rstrip('\n').split('\t')
    if f[0] == 'F':
        pattern = '%s:weight=%d:slant=%d' % (f[2], 200 if f[3] == '1' else 80, 100 if f[4] == '1' else 0)
        path = subprocess.run(['fc-match', '-f', '%{file}', pattern], capture_output=True, text=True).stdout
        if not path.lower().endswith('.ttf'):
            # reportlab embeds TrueType outlines only: a font of other outlines is drawn in DejaVu Sans Mono.
            path = subprocess.run(['fc-match', '-f', '%{file}', 'DejaVu Sans Mono'], capture_output=True, text=True).stdout
        name = 'F' + f[1]
        pdfmetrics.registerFont(TTFont(name, path))
        fonts[f[1]] = (name, float(f[5]))
    elif f[0] == 'P':
        pages.append((float(f[1]) * 0.75, float(f[2]) * 0.75, []))
    else:
        pages[-1][2].append(f)
start = time.perf_counter()
c = canvas.Canvas(sys.argv[2])
for width, height, items in pages:
    c.setPageSize((width, height))
    for f in items:
        if f[0] == 'T':
            name, size = fonts[f[1]]
            align = int(f[2])
            x, y, w, h = (float(v) * 0.75 for v in f[3:7])
            face = pdfmetrics.getFont(name).face
            ascent, descent = face.ascent * size / 1000.0, -face.descent * size / 1000.0
            top = height - y
            if align & 0x40:
                base = top - h + descent
            elif align & 0x80:
                base = top - (h - ascent - descent) / 2 - ascent
            else:
                base = top - ascent
            c.setFont(name, size)
            if align & 0x2:
                c.drawRightString(x + w, base, f[7])
            elif align & 0x4:
                c.drawCentredString(x + w / 2, base, f[7])
            else:
                c.drawString(x, base, f[7])
        elif f[0] == 'R':
            x, y, w, h, pen = (float(v) * 0.75 for v in f[1:6])
            c.setLineWidth(pen)
            c.rect(x, height - y - h, w, h, stroke=1 if pen > 0 else 0, fill=int(f[6]))
        elif f[0] == 'L':
            x1, y1, x2, y2, pen = (float(v) * 0.75 for v in f[1:6])
            c.setLineWidth(pen)
            c.line(x1, height - y1, x2, height - y2)
    c.showPage()
c.save()
print('%.3f' % (time.perf_counter() - start))
)";

} // namespace

// Lays out one document and hands that same document to each writer in turn. Returns 1 when there
// are no pages or the reportlab script fails, otherwise 0.
int main(int argc, char **argv)
{
    // Set before the application object is built, which is when Qt chooses its platform plugin. It
    // lets the program run without a display, and a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    int servants = 2000;
    // Any other number of arguments keeps the default without a message.
    if (args.size() == 3 && args[1] == QLatin1String("--servants"))
        servants = args[2].toInt();

    // Holds the demo and all the output files and removes them at the end. Declared before the
    // connection, so it outlives it.
    QTemporaryDir dir;
    QElapsedTimer t;
    // This first span covers creating the demo as well as the layout, and laid_out_s reports both
    // together.
    t.start();
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.filePath(QStringLiteral("demo")), {servants, 1, 2007});
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    krd::reports::registerStandardKinds();
    const krd::kinds::Kind *kind = krd::kinds::findKind(QString::fromLatin1(krd::reports::kPayslipKind));
    krd::kinds::Context c;
    c.connection = &conexao;
    c.folder = demo.databaseFolder;
    c.entityCode = demo.entidade;
    c.year = QString::number(demo.ano);
    c.selection.TipoRelatorio = QString::fromLatin1(krd::reports::kPayslipKind);
    c.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
    c.selection.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
    c.selection.periodo.Ano = c.year;
    report::Document doc;
    // The run hands its report to this handler, which keeps the prepared pages. It must be
    // installed before run(), and it is cleared afterwards because it refers to a local variable.
    krd::reports::setPreviewHandler([&](report::Report &r) { doc = r.prepare(); });
    kind->run(c);
    krd::reports::setPreviewHandler({});
    std::printf("servants=%d pages=%d laid_out_s=%.3f\n", servants, doc.pageCount(), seconds(t));
    std::fflush(stdout);
    // The document stays empty if the handler was not called or the report had no pages.
    if (doc.pageCount() == 0)
        return 1;

    const QString ours = dir.filePath(QStringLiteral("ours.pdf")), qt = dir.filePath(QStringLiteral("qt.pdf"));
    t.restart();
    report::writePdf(doc, ours);
    // This time, durable save included, is the numerator of both ratios; the unsynced time is only
    // printed.
    const double oursS = seconds(t);
    std::printf("ours_s=%.3f ours_bytes=%lld\n", oursS, static_cast<long long>(QFileInfo(ours).size()));
    // The same bytes made and written without the durable save (no sync), as the other writers write.
    t.restart();
    {
        // The inner block closes the file, and so flushes it, before the time is read.
        QFile plain(dir.filePath(QStringLiteral("plain.pdf")));
        if (plain.open(QIODevice::WriteOnly))
            plain.write(report::pdf::documentBytes(doc));
    }
    std::printf("ours_unsynced_s=%.3f\n", seconds(t));
    std::fflush(stdout);
    t.restart();
    writeWithQt(doc, qt);
    const double qtS = seconds(t);
    std::printf("qt_s=%.3f qt_bytes=%lld\n", qtS, static_cast<long long>(QFileInfo(qt).size()));
    std::fflush(stdout);

    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import reportlab")});
    // A missing interpreter, a failed import or a wait beyond 60 seconds all count as reportlab
    // being absent, and the exit values are read only once the process has finished.
    const bool reportlab = probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    if (!reportlab) {
        std::printf("reportlab: python3-reportlab is not installed; ratio over Qt's writer\n");
        // Below 1 our writer is the faster: 0.5 s against 2 s gives 0.250.
        std::printf("ratio=%.3f\n", oursS / qtS);
        return 0;
    }
    const QString pagesFile = dir.filePath(QStringLiteral("pages.txt")), rl = dir.filePath(QStringLiteral("rl.pdf"));
    dumpPages(doc, pagesFile);
    QProcess python;
    // After -c, the two paths reach the script as sys.argv[1] and sys.argv[2]. It starts its own
    // clock after loading the fonts and pages, so interpreter start and parsing are not counted.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kReportlab), pagesFile, rl});
    python.waitForFinished(-1);
    bool ok = false;
    // The script prints nothing but its seconds, so empty or other output fails the conversion and
    // the script's error text is shown instead.
    const double rlS = QString::fromUtf8(python.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (!ok || python.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", python.readAllStandardError().constData());
        return 1;
    }
    std::printf("reportlab_s=%.3f reportlab_bytes=%lld\n", rlS, static_cast<long long>(QFileInfo(rl).size()));
    std::printf("ratio=%.3f\n", oursS / rlS);
    return 0;
}
