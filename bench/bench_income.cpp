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
//   bench_income --demo DIR N          keeps such a demo in DIR
//   bench_income --declaracoes DIR [K] K passes of the statements on it (peak memory, profiling)
//
// The statements' peak memory is measured in a process of its own (--declaracoes on the bench's demo).
#include "engine_floor.h"
#include "memoria_processo.h"

#include "data/demo.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"
#include "reports/declaracao_rendimentos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 3;
const char *const kMeses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// A demo of N servants whose month tables are copied to all twelve months.
krd::DemoInstallation criaDemo(const QString &raiz, int servants)
{
    krd::DemoOptions o;
    o.servants = servants;
    const krd::DemoInstallation demo = krd::createDemoInstallation(raiz, o);
    const QString pasta = demo.databaseFolder;
    for (const QString &f : QDir(pasta).entryList({QStringLiteral("*.JAN")}, QDir::Files))
        for (const char *m : kMeses)
            if (QLatin1String(m) != QLatin1String("JAN"))
                QFile::copy(pasta + f, pasta + f.chopped(3) + QLatin1String(m));
    return demo;
}

struct Passada {
    double carga = 0, total = 0; // seconds loading the year's tables, seconds in all
    qint64 linhas = 0, bytes = 0;
};

// The income statements of every servant: the year's tables read once, each servant's statement and its line.
Passada declaracoes(const QString &pasta, const QString &entidade, int ano)
{
    Passada p;
    sql::Connection db(pasta);
    QElapsedTimer t;
    t.start();
    const krd::reports::TabelasDoAno tab = krd::reports::TabelasDoAno::carrega(db, pasta, entidade, QString::number(ano));
    p.carga = double(t.nsecsElapsed()) / 1e9;
    QByteArray arquivo;
    arquivo.reserve(tab.folhas[0].matriculas().size() * 308); // as the statement file is gathered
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
            ++p.linhas;
        }
    }
    p.total = double(t.nsecsElapsed()) / 1e9;
    p.bytes = arquivo.size();
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--demo")) { // a demo kept for runs of --declaracoes
        criaDemo(args[2], args[3].toInt());
        return 0;
    }
    if (args.size() >= 3 && args[1] == QLatin1String("--declaracoes")) { // FOLDER [passes]: in a process of its own
        const int passadas = args.size() > 3 ? args[3].toInt() : 1;
        for (int i = 0; i < passadas; ++i) {
            const Passada p = declaracoes(krd::demoDatabaseFolder(args[2]), QStringLiteral("01"), 2007);
            std::printf("statements_s=%.3f tables_s=%.3f lines=%lld\n", p.total, p.carga, static_cast<long long>(p.linhas));
        }
        std::printf("rss_peak_kb=%ld\n", bench::picoMemoriaKb());
        return 0;
    }
    int servants = 50000;
    if (const qsizetype i = args.indexOf(QStringLiteral("--servants")); i >= 0 && i + 1 < args.size())
        servants = args[i + 1].toInt();
    QTemporaryDir dir;
    const QString raiz = dir.filePath(QStringLiteral("demo"));
    const krd::DemoInstallation demo = criaDemo(raiz, servants);
    const QString pasta = demo.databaseFolder;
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
            const Passada p = declaracoes(pasta, demo.entidade, demo.ano);
            cargas.push_back(p.carga);
            tempos.push_back(p.total);
            linhas = p.linhas;
            bytes = p.bytes;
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
    // The statements' peak memory, in a process of their own (this one held the SQL floor's rows).
    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--declaracoes"), raiz});
    long pico = 0;
    if (filho.waitForFinished(-1))
        for (const QString &l : QString::fromUtf8(filho.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1String("rss_peak_kb=")))
                pico = l.mid(12).toLong();
    std::printf("income statements' peak memory (a process of their own): %.1f MB\n", pico / 1024.0);
    std::printf("sql_floor_ratio=%.2f\n", piso > 0 ? declaracoes / piso : 0.0);
    std::printf("ratio=%.2f\n", honesto > 0 ? declaracoes / honesto : 0.0);
    return 0;
}
