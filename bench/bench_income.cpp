// Income statements of a whole year: a demo installation of N servants (50,000 by default) whose month tables
// are copied to all twelve months, then, three times over, alternating:
//   1. the honest floor (bench/engine_floor.h): every table the statements read (the twelve months' payroll
//      and personnel tables, the event catalogue) decoded through the typed readers of the table engine, and
//      a plain write of the statement file's bytes;
//   2. the old floor (printed beside it): the twelve payroll tables read once through SQL (SELECT * of each);
//   3. the income statements of every servant (the year's tables read once, each servant's statement and its
//      306-character line).
// Prints the medians; the last line is ratio=<statements / honest floor> (aim: 3 or less).
//
//   bench_income [--servants N]
#include "engine_floor.h"

#include "data/demo.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"
#include "reports/declaracao_rendimentos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 3;
const char *const kMeses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int servants = 50000;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--servants")); i >= 0 && i + 1 < args.size())
        servants = args[i + 1].toInt();
    QTemporaryDir dir;
    krd::DemoOptions o;
    o.servants = servants;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path(), o);
    const QString pasta = demo.databaseFolder;
    for (const QString &f : QDir(pasta).entryList({QStringLiteral("*.JAN")}, QDir::Files))
        for (const char *m : kMeses)
            if (QLatin1String(m) != QLatin1String("JAN"))
                QFile::copy(pasta + f, pasta + f.chopped(3) + QLatin1String(m));
    std::printf("servants=%d folder=%s\n", servants, qPrintable(pasta));

    // The tables the statements read, each decoded in full by the honest floor.
    QStringList lidas;
    for (const char *m : kMeses)
        for (const char *numero : {"01.", "02."}) {
            const QString nome = QStringLiteral("KRDD") + demo.entidade + QLatin1String(numero) + QLatin1String(m);
            lidas << xbase::resolvePath(pasta, nome);
        }
    for (const QString &nome : {QStringLiteral("KRDD9910.DBF"), QStringLiteral("KRDD") + demo.entidade + QStringLiteral("28.DBF"),
                                QStringLiteral("KRDD") + demo.entidade + QStringLiteral("14.D") +
                                    QString::number(demo.ano).right(2)})
        if (xbase::Table::exists(xbase::resolvePath(pasta, nome)))
            lidas << xbase::resolvePath(pasta, nome);

    QElapsedTimer t;
    std::vector<double> honestos, pisos, tempos, cargas;
    qint64 linhasPiso = 0, linhas = 0, bytes = 0;
    for (int run = 0; run < Runs; ++run) {
        if (run > 0)
            for (int i = 0; i < 2; ++i) // short, on a shared machine: two a run
                honestos.push_back(bench::honestFloor(lidas, bytes, dir.filePath(QStringLiteral("PISO.TMP"))));
        {
            sql::Connection db(pasta);
            linhasPiso = 0;
            t.start();
            for (const char *m : kMeses)
                linhasPiso += db.select(QStringLiteral("SELECT * FROM \"KRDD") + demo.entidade + QStringLiteral("02.") +
                                        QLatin1String(m) + QLatin1Char('"'))
                                  .rows.size();
            pisos.push_back(double(t.nsecsElapsed()) / 1e9);
        }
        {
            sql::Connection db(pasta);
            t.start();
            const krd::reports::TabelasDoAno tab =
                krd::reports::TabelasDoAno::carrega(db, pasta, demo.entidade, QString::number(demo.ano));
            cargas.push_back(double(t.nsecsElapsed()) / 1e9);
            QByteArray arquivo;
            linhas = 0;
            for (const QString &matricula : tab.folhas[0].matriculas()) {
                const krd::reports::TotaisDeclaracao tot = krd::reports::declaracaoDoServidor(tab, matricula, {});
                krd::reports::LinhaDeclaracao d;
                d.MATRICULA = matricula;
                d.TOTALREMUNTOT = tot.tributavel;
                d.TOTALINSS = tot.inss;
                d.TOTALIRRF = tot.irrf;
                d.TOTAL13 = tot.decimo;
                if (const auto l = krd::reports::linhaArquivoDeclaracao(d)) {
                    arquivo += *l;
                    ++linhas;
                }
            }
            tempos.push_back(double(t.nsecsElapsed()) / 1e9);
            bytes = arquivo.size();
        }
        if (run == 0) // the file's size is known from here on; the first floors also warm the file cache
            for (int i = 0; i < 2; ++i)
                honestos.push_back(bench::honestFloor(lidas, bytes, dir.filePath(QStringLiteral("PISO.TMP"))));
    }
    const double honesto = bench::median(honestos), piso = bench::median(pisos), declaracoes = bench::median(tempos);
    std::printf("honest floor (%lld tables decoded by the typed readers, %lld bytes written): %.3f s (median of %d)\n",
                static_cast<long long>(lidas.size()), static_cast<long long>(bytes), honesto, int(honestos.size()));
    std::printf("twelve payroll tables read once through SQL: %.3f s (%lld rows, median of %d)\n", piso,
                static_cast<long long>(linhasPiso), Runs);
    std::printf("income statements of the year: %.3f s (%lld lines, median of %d), of which the year's tables "
                "loaded in %.3f s\n",
                declaracoes, static_cast<long long>(linhas), Runs, bench::median(cargas));
    std::printf("sql_floor_ratio=%.2f\n", piso > 0 ? declaracoes / piso : 0.0);
    std::printf("ratio=%.2f\n", honesto > 0 ? declaracoes / honesto : 0.0);
    return 0;
}
