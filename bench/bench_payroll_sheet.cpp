// The payroll sheet and the payslips as the Relatórios menu runs them on a demo month: the registered kind
// reads the selection (the personnel and payroll tables), builds the report and hands it to the preview, which
// here lays it out page by page and writes the PDF. Each report runs at about 1,000 and at more than 10,000
// pages, each run in a process of its own so that its peak memory (VmHWM) is that run's alone.
// Then the plain detail report of bench_report (50 rows of 8 texts per page) at as many pages as the large
// sheet, in the same run.
//
//   bench_payroll_sheet                        both reports at both sizes
//   bench_payroll_sheet --sheet N --payslips M the servants of the large demos (the small ones a tenth)
//   bench_payroll_sheet --demo DIR N           makes a demo of N servants in DIR, for
//   bench_payroll_sheet --medir DIR KIND       one run of the kind ("FOLHA", "CONTRACHEQUE") on it
//
// Per run: pages, seconds until the first page was laid out (what the preview shows first), seconds for the
// whole document and its PDF, peak memory once the pages were laid out (what the preview holds) and at the end
// (the PDF written too), the load average then; --medir adds where the memory is at those two points (the heap in
// use and kept free by malloc, the anonymous and the file-backed resident sizes). The last line is ratio=<the
// larger of the two reports' peak memory at 10,000+ pages / their peak at 1,000 pages>.
#include "common/messages.h"
#include "common/numberformat.h"
#include "data/demo.h"
#include "data/principal.h"
#include "folha_calculada.h"
#include "kinds/registro.h"
#include "memoria_processo.h"
#include "pares_medida.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/sql/connection.h"
#include "reports/contracheque.h"
#include "reports/folha_pagamento.h"
#include "reports/preview.h"
#include "reports/tipos_relatorios.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// bench_report's layout: 50 rows of 8 texts per page, page header and footer.
double plainReport(int pages, const QString &pdf)
{
    using namespace report;
    Report rel;
    auto *header = rel.addBand(BandType::PageHeader, 40, QStringLiteral("cab"));
    header->add<Label>(QStringLiteral("ent"), 0, 0, 500, 18)->caption = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    header->add<SysData>(QStringLiteral("pag"), 600, 0, 110, 16)->text = QStringLiteral("Página ");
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
    }
    const int rows = pages * 50;
    int row = 0;
    detail->beforePrint = [&](Band &band, bool &) { band.forceNewPage = row > 1 && (row - 1) % 50 == 0; };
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
    QElapsedTimer t;
    t.start();
    Document doc = rel.prepare();
    writePdf(doc, pdf);
    return seconds(t);
}

krd::DemoInstallation demoEm(const QString &raiz)
{
    krd::DemoInstallation demo;
    demo.root = raiz;
    demo.databaseFolder = krd::demoDatabaseFolder(raiz);
    demo.entidade = QStringLiteral("01");
    demo.mes = QStringLiteral("JAN");
    demo.ano = 2007;
    return demo;
}

// A demo month as a recalculation leaves it.
void criaDemo(const QString &raiz, int servants)
{
    krd::createDemoInstallation(raiz, {servants, 1, 2007});
    const krd::DemoInstallation demo = demoEm(raiz);
    bench::preencheFolhaCalculada(demo);
}

// Where the memory is now: the heap's bytes in use and free but kept by malloc, the anonymous and the file-backed
// resident sizes (the mapped table files), in kB, as key=value pairs named after `quando`.
QString memoria(const char *quando)
{
    const struct mallinfo2 m = mallinfo2();
    const long anon = bench::memoriaKb("RssAnon"), arquivo = bench::memoriaKb("RssFile");
    return QStringLiteral("%1_heap_used_kb=%2 %1_heap_free_kb=%3 %1_rss_anon_kb=%4 %1_rss_file_kb=%5")
        .arg(QLatin1String(quando))
        .arg(qlonglong((m.uordblks + m.hblkhd) / 1024))
        .arg(qlonglong(m.fordblks / 1024))
        .arg(anon)
        .arg(arquivo);
}

// One report in this process: prints key=value lines for the parent.
int medir(const QString &raiz, const QString &tipo, bool plano)
{
    const krd::DemoInstallation demo = demoEm(raiz);
    krd::ScriptedMessages mensagens;
    TPrincipal sessao;
    Frm_Principal = &sessao;
    if (!sessao.abrePasta(demo.databaseFolder, demo.mes)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(demo.databaseFolder));
        return 1;
    }
    sql::Connection conexao(demo.databaseFolder);
    krd::reports::registerStandardKinds();
    const krd::kinds::Kind *k = krd::kinds::findKind(tipo);
    if (!k)
        return 1;
    krd::kinds::Context c;
    c.connection = &conexao;
    c.folder = demo.databaseFolder;
    c.entityCode = demo.entidade;
    c.year = QString::number(demo.ano);
    c.selection.TipoRelatorio = tipo;
    c.selection.periodo.ComboBoxMes = demo.mes;
    c.selection.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
    c.selection.periodo.NumeroMesSelecionado = QStringLiteral("01");
    c.selection.periodo.Ano = c.year;

    QTemporaryDir dir;
    QElapsedTimer t;
    double primeira = -1;
    int paginas = 0;
    long lidas = 0, dispostas = 0; // the peak once the rows were read, once the pages were laid out
    QString onde; // where the memory is once the rows were read and once the pages were laid out
    krd::reports::setPreviewHandler([&](report::Report &r) {
        lidas = bench::picoMemoriaKb();
        onde = memoria("read");
        report::Document doc;
        report::PrepareHooks hooks;
        hooks.pageAvailable = [&](int pagina) {
            if (pagina == 0)
                primeira = seconds(t);
        };
        r.prepare(doc, hooks);
        dispostas = bench::picoMemoriaKb();
        onde += QLatin1Char(' ') + memoria("laid_out");
        report::writePdf(doc, dir.filePath(QStringLiteral("relatorio.pdf")));
        paginas = doc.pageCount();
    });
    const long antes = bench::picoMemoriaKb();
    t.start();
    k->run(c);
    const double total = seconds(t);
    krd::reports::setPreviewHandler({});
    std::printf("kind=%s pages=%d first_page_s=%.3f total_s=%.3f rss_start_kb=%ld rss_read_kb=%ld "
                "rss_laid_out_kb=%ld rss_peak_kb=%ld\n",
                qPrintable(tipo), paginas, primeira, total, antes, lidas, dispostas, bench::picoMemoriaKb());
    std::printf("%s\n", qPrintable(onde));
    if (plano)
        std::printf("plain_s=%.3f\n", plainReport(paginas, dir.filePath(QStringLiteral("plain.pdf"))));
    Frm_Principal = nullptr;
    return paginas > 0 ? 0 : 1;
}

struct Medida {
    int servants = 0, pages = 0;
    double firstPage = 0, total = 0, plain = 0;
    long peakKb = 0, laidOutKb = 0;
    bool ok = false;
};

Medida rodar(const QString &programa, const QString &raiz, int servants, const char *tipo, bool plano)
{
    Medida m;
    m.servants = servants;
    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--medir"), raiz, QLatin1String(tipo)};
    if (plano)
        args << QStringLiteral("--plano");
    filho.start(programa, args);
    if (!filho.waitForFinished(-1))
        return m;
    const QString saida = QString::fromUtf8(filho.readAllStandardOutput());
    const QHash<QString, QString> p = bench::paresMedida(saida);
    m.pages = p.value(QStringLiteral("pages")).toInt();
    m.firstPage = p.value(QStringLiteral("first_page_s")).toDouble();
    m.total = p.value(QStringLiteral("total_s")).toDouble();
    m.peakKb = p.value(QStringLiteral("rss_peak_kb")).toLong();
    m.laidOutKb = p.value(QStringLiteral("rss_laid_out_kb")).toLong();
    m.plain = p.value(QStringLiteral("plain_s")).toDouble();
    m.ok = filho.exitStatus() == QProcess::NormalExit && filho.exitCode() == 0;
    double carga[1] = {0};
    getloadavg(carga, 1);
    std::printf("%-12s servants=%-6d pages=%-6d first_page_s=%.3f total_s=%.3f laid_out_peak_mb=%.1f peak_mb=%.1f%s "
                "load=%.2f\n",
                tipo, servants, m.pages, m.firstPage, m.total, m.laidOutKb / 1024.0, m.peakKb / 1024.0,
                plano ? qPrintable(QStringLiteral(" plain_s=%1").arg(m.plain, 0, 'f', 3)) : "", carga[0]);
    std::fflush(stdout);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--medir"))
        return medir(args[2], args[3], args.contains(QStringLiteral("--plano")));
    if (args.size() == 4 && args[1] == QLatin1String("--demo")) { // a demo kept for runs of --medir
        criaDemo(args[2], args[3].toInt());
        return 0;
    }

    // The sheet prints about ten servants a page, the payslips two and a half.
    int folha = 105000, contracheque = 26000;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--sheet"))
            folha = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--payslips"))
            contracheque = args[i + 1].toInt();
    }
    const QString programa = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    std::map<int, QString> demos; // by servants
    auto demo = [&](int servants) {
        QString &raiz = demos[servants];
        if (raiz.isEmpty()) {
            raiz = dir.filePath(QString::number(servants));
            QElapsedTimer t;
            t.start();
            criaDemo(raiz, servants);
            std::printf("demo of %d servants created in %.1f s\n", servants, seconds(t));
            std::fflush(stdout);
        }
        return raiz;
    };
    struct Relatorio {
        const char *tipo;
        int servants;
    };
    double pior = 0;
    bool ok = true;
    for (const Relatorio &r : {Relatorio{krd::reports::kPayrollSheetKind, folha},
                               Relatorio{krd::reports::kPayslipKind, contracheque}}) {
        const bool folhaDePagamento = r.tipo == krd::reports::kPayrollSheetKind;
        const Medida pequeno = rodar(programa, demo(std::max(1, r.servants / 10)), std::max(1, r.servants / 10), r.tipo, false);
        const Medida grande = rodar(programa, demo(r.servants), r.servants, r.tipo, folhaDePagamento);
        ok = ok && pequeno.ok && grande.ok;
        const double razao = pequeno.peakKb > 0 ? double(grande.peakKb) / double(pequeno.peakKb) : 0;
        std::printf("%s: peak at %d pages / peak at %d pages = %.2f (goal <= 1.5)\n", r.tipo, grande.pages,
                    pequeno.pages, razao);
        if (folhaDePagamento && grande.plain > 0)
            std::printf("%s: time / plain report of as many pages = %.3f\n", r.tipo, grande.total / grande.plain);
        pior = std::max(pior, razao);
    }
    if (!ok)
        std::printf("a run failed\n");
    std::printf("ratio=%.3f\n", pior);
    return ok ? 0 : 1;
}
