// The items' check of every servant (Cadastros › Itens Remuneratórios › Checar Itens) on a demo month that was
// computed (the month's recalculation) and closed (the general closing), as an operator runs it before the
// month's court files: the check window opened with its list of the month's servants, then its button pressed.
// Measured against the honest floor (bench/engine_floor.h) in the same run: every table the check reads decoded
// by the typed readers of the table engine, and a plain write of the bytes it adds to the items' table.
//
//   bench_itens [servants [runs]]     (default 50000 servants, 3 runs)
//
// Each run starts from the items as they were before the first check. Prints the medians of the checks and of
// three floors a run, then the time of a second check over items already granted, and ends with
// ratio=<check / honest floor>.
#include "demo_com_sessao.h"
#include "engine_floor.h"

#include "common/messages.h"
#include "data/tablenames.h"
#include "payroll/fechamento_folha.h"
#include "payroll/recalculomes.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"
#include "registry/frm_itemremuneratorio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The tables the check reads that exist: the month control table, the year's payrolls (normal and
// complementary), the termination and 13th-salary tables, the event catalogue, the items and last year's items.
QStringList tablesRead(const krd::DemoInstallation &demo)
{
    const QString e = QStringLiteral("KRDD") + demo.entidade;
    QStringList names{QStringLiteral("KRDW0001.DBF"), QStringLiteral("KRDD9910.DBF"), QStringLiteral("KRDW9933.DBF"),
                      e + QStringLiteral("28.DBF"), e + QStringLiteral("14.D") + QString::number(demo.ano).right(2)};
    for (int m = 1; m <= 12; ++m) {
        names << e + QStringLiteral("02.") + krd::ExtensaoMes(m);
        names << e + QStringLiteral("02.C%1").arg(m, 2, 10, QLatin1Char('0'));
    }
    QStringList paths;
    for (const QString &n : std::as_const(names))
        if (const QString p = xbase::resolvePath(demo.databaseFolder, n); xbase::Table::exists(p))
            paths << p;
    const QString previous = krd::PastaAnoAnterior(demo.databaseFolder, demo.ano);
    if (const QString p = xbase::resolvePath(previous, QStringLiteral("KRDW9933.DBF")); xbase::Table::exists(p))
        paths << p;
    return paths;
}

void copy(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
        std::exit(1);
    }
}

struct Check {
    double opening = 0; // the window with its list of servants
    double check = 0;   // the button
    int servants = 0;
    QStringList messages;
};

Check runCheck(DemoComSessao &d)
{
    Check c;
    d.mensagens.clear();
    QElapsedTimer t;
    t.start();
    TFrm_ChecarItemRemuneratorio w(nullptr);
    c.opening = seconds(t);
    c.servants = int(w.Combo_ChecarItem_Matricula.size());
    w.show();
    QApplication::processEvents();
    t.restart();
    w.bt_todosClick();
    c.check = seconds(t);
    c.messages = d.mensagens.texts();
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int servants = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int Runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QElapsedTimer t;
    t.start();
    DemoComSessao d;
    if (!d.abre(servants))
        return 1;
    const krd::DemoInstallation &demo = d.demo;
    const QString folder = demo.databaseFolder;
    d.sessao.PrefixoIntegracao = demo.prefixo;
    std::printf("demo: %d servants, month %s, created in %.1f s\n", servants, qPrintable(demo.mes), seconds(t));

    // The month computed and closed, as the operator leaves it before the check.
    t.restart();
    {
        krd::RecalculoMes recalc(krd::fontesRecalculoDosModulos());
        const krd::ResultadoRecalculo r = recalc.executa();
        if (!r.falhas.isEmpty()) {
            std::fprintf(stderr, "the recalculation failed for %d servants\n", int(r.falhas.size()));
            return 1;
        }
    }
    {
        sql::Connection db(folder);
        krd::FechamentoFolha closing(d.sessao, db);
        closing.VinculosAtivo = QStringLiteral("12");
        closing.VinculosPensionista = QStringLiteral("3");
        closing.VinculosInativo = QStringLiteral("4");
        closing.FormShow();
        if (!closing.SBFOLHA_GERALClick()) {
            std::fprintf(stderr, "the closing failed: %s\n", qPrintable(d.mensagens.texts().join(u'|')));
            return 1;
        }
    }
    std::printf("month computed and closed in %.1f s\n", seconds(t));

    // The items and the control table as they are before the check, put back before every run.
    const QString items = xbase::resolvePath(folder, QStringLiteral("KRDW9933.DBF"));
    const QString control = xbase::resolvePath(folder, QStringLiteral("KRDW0001.DBF"));
    const QString savedItems = folder + QStringLiteral("ITENS.SAV"), savedControl = folder + QStringLiteral("CONTROLE.SAV");
    copy(items, savedItems);
    copy(control, savedControl);
    const qint64 itemsBefore = QFileInfo(items).size();
    const QStringList read = tablesRead(demo);

    std::vector<double> checks, openings, floors;
    Check last;
    for (int run = 0; run < Runs; ++run) {
        copy(savedItems, items);
        copy(savedControl, control);
        last = runCheck(d);
        checks.push_back(last.check);
        openings.push_back(last.opening);
        if (last.messages.isEmpty() || !last.messages.first().startsWith(QStringLiteral("Final do Processo"))) {
            std::fprintf(stderr, "the check did not finish: %s\n", qPrintable(last.messages.join(u'|')));
            return 1;
        }
        const qint64 written = QFileInfo(items).size() - itemsBefore;
        // The honest floor is short and the machine shared: three of it a run.
        for (int i = 0; i < 3; ++i)
            floors.push_back(bench::honestFloor(read, written, folder + QStringLiteral("PISO.TMP")));
    }
    const qint64 written = QFileInfo(items).size() - itemsBefore;
    const Check again = runCheck(d);

    const double check = bench::median(checks), floor = bench::median(floors);
    std::printf("check window opened with its %d servants: %.3f s (median of %d)\n", last.servants,
                bench::median(openings), Runs);
    std::printf("honest floor (%d tables read by the typed readers, %lld bytes written): %.3f s (median of %d)\n",
                int(read.size()), written, floor, int(floors.size()));
    QStringList each;
    for (double c : checks)
        each << QString::number(c, 'f', 3);
    std::printf("check of %d servants: %s; %.3f s (median of %d: %s)\n", last.servants,
                qPrintable(last.messages.first()), check, Runs, qPrintable(each.join(u'/')));
    std::printf("second check over the items granted: %s; %.3f s\n", qPrintable(again.messages.value(0)),
                again.check);
    std::printf("ratio=%.2f\n", floor > 0 ? check / floor : 0.0);
    Frm_Principal = nullptr;
    return 0;
}
