// How soon the operator sees page 1 of the payroll sheet and of the payslips, through the window's own path:
// the selection window of the kind (as the Relatórios menu opens it on the session), "Visualizar" pressed, its
// selection, the kind's run and the preview window's layout, until the preview has its first page. Each
// report runs in a process of its own on a demo month as a recalculation leaves it (50,000 servants by
// default), so that its peak memory (VmHWM) is the whole process's while the preview holds every page.
//
//   bench_first_page [--servants N]          both reports
//   bench_first_page --medir DIR KIND        one run of the kind on the demo at DIR (what the parent reads)
//   bench_first_page --medir DIR KIND --ate-a-primeira   ... ending at the first page (to profile what comes
//                                                          before it)
//
// Prints first_page_sheet_s=, first_page_payslips_s=, the seconds until the layout ended, peak_mb= (the larger
// process peak) and, last, ratio=<the largest of first page / 1 s and peak / 150 MB> (the goals: 1 or less).
#include "common/messages.h"
#include "common/settings_imp.h"
#include "data/demo.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "folha_calculada.h"
#include "kinds/registro.h"
#include "memoria_processo.h"
#include "pares_medida.h"
#include "reports/contracheque.h"
#include "reports/folha_pagamento.h"
#include "reports/tipos_relatorios.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// A demo month as a recalculation leaves it.
void criaDemo(const QString &raiz, int servants)
{
    const krd::DemoInstallation demo = krd::createDemoInstallation(raiz, {servants, 1, 2007});
    bench::preencheFolhaCalculada(demo);
}

// One report through the window in this process: prints key=value pairs for the parent.
int medir(const QString &raiz, const QString &tipo, bool ateAPrimeira)
{
    krd::ScriptedMessages mensagens;
    krd::ModulosDados modulos;
    TPrincipal sessao;
    const QString pasta = krd::demoDatabaseFolder(raiz);
    if (!sessao.abrePasta(pasta, QStringLiteral("JAN"))) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(pasta));
        return 1;
    }
    Frm_Principal = &sessao;
    krd::ApontaModulos(sessao.PastaDados());
    sessao.printSettings = krd::PrintSettings::read(krd::imp::leArquivo(krd::imp::caminhoArquivo(pasta)));
    krd::reports::registerStandardKinds();
    krd::installReportPreview();
    sessao.TipoRelatorio = tipo;

    double primeira = -1, total = -1;
    int paginas = 0;
    QElapsedTimer t;
    krd::setPreviewPageHook([&](int pagina) {
        if (pagina == 1) {
            primeira = seconds(t);
            if (ateAPrimeira) {
                std::printf("kind=%s first_page_s=%.3f rss_peak_kb=%ld\n", qPrintable(tipo), primeira,
                            bench::picoMemoriaKb());
                std::fflush(stdout);
                std::_Exit(0);
            }
        }
    });
    krd::setPreviewHook([&](TQzFrmReportPreview &janela) {
        total = seconds(t);
        if (const auto &doc = janela.QzQRPreview->document())
            paginas = doc->pageCount();
    });
    const long antes = bench::picoMemoriaKb();
    {
        auto *janela = new TFrm_SelecaoRelatorios();
        janela->show();
        QCoreApplication::processEvents();
        t.start();
        janela->BitBtnVisualizar->click();
        janela->close();
    }
    krd::setPreviewHook({});
    krd::setPreviewPageHook({});
    Frm_Principal = nullptr;
    std::printf("kind=%s pages=%d first_page_s=%.3f layout_s=%.3f rss_start_kb=%ld rss_peak_kb=%ld\n",
                qPrintable(tipo), paginas, primeira, total, antes, bench::picoMemoriaKb());
    if (paginas == 0)
        std::fprintf(stderr, "%s: no preview: %s\n", qPrintable(tipo),
                     qPrintable(mensagens.texts().join(QLatin1Char('|'))));
    return paginas > 0 ? 0 : 1;
}

struct Medida {
    double primeira = 0, total = 0;
    long picoKb = 0;
    int paginas = 0;
    bool ok = false;
};

Medida rodar(const QString &raiz, const char *tipo)
{
    Medida m;
    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--medir"), raiz, QLatin1String(tipo)});
    if (!filho.waitForFinished(-1))
        return m;
    const QHash<QString, QString> p = bench::paresMedida(QString::fromUtf8(filho.readAllStandardOutput()));
    m.primeira = p.value(QStringLiteral("first_page_s")).toDouble();
    m.total = p.value(QStringLiteral("layout_s")).toDouble();
    m.picoKb = p.value(QStringLiteral("rss_peak_kb")).toLong();
    m.paginas = p.value(QStringLiteral("pages")).toInt();
    m.ok = filho.exitStatus() == QProcess::NormalExit && filho.exitCode() == 0 && m.primeira > 0;
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--medir"))
        return medir(args[2], args[3], args.contains(QStringLiteral("--ate-a-primeira")));
    int servants = 50000;
    if (const qsizetype i = args.indexOf(QStringLiteral("--servants")); i >= 0 && i + 1 < args.size())
        servants = args[i + 1].toInt();

    QTemporaryDir dir;
    const QString raiz = dir.filePath(QStringLiteral("demo"));
    QElapsedTimer t;
    t.start();
    criaDemo(raiz, servants);
    std::printf("servants=%d demo_s=%.1f\n", servants, seconds(t));
    std::fflush(stdout);

    const Medida folha = rodar(raiz, krd::reports::kPayrollSheetKind);
    const Medida contracheques = rodar(raiz, krd::reports::kPayslipKind);
    double carga[1] = {0};
    getloadavg(carga, 1);
    std::printf("sheet: pages=%d layout_s=%.3f peak_mb=%.1f\n", folha.paginas, folha.total, folha.picoKb / 1024.0);
    std::printf("payslips: pages=%d layout_s=%.3f peak_mb=%.1f\n", contracheques.paginas, contracheques.total,
                contracheques.picoKb / 1024.0);
    std::printf("load=%.1f\n", carga[0]);
    std::printf("first_page_sheet_s=%.3f\n", folha.primeira);
    std::printf("first_page_payslips_s=%.3f\n", contracheques.primeira);
    const double pico = std::max(folha.picoKb, contracheques.picoKb) / 1024.0;
    std::printf("peak_mb=%.1f\n", pico);
    const bool ok = folha.ok && contracheques.ok;
    if (!ok)
        std::printf("a run failed\n");
    std::printf("ratio=%.3f\n", std::max({folha.primeira / 1.0, contracheques.primeira / 1.0, pico / 150.0}));
    return ok ? 0 : 1;
}
