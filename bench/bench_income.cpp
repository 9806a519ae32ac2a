// Income statements of a whole year: a demo installation of N servants (50,000 by default) whose month tables
// are copied to all twelve months, then
//   1. reading the twelve payroll tables once (SELECT * of each), the floor;
//   2. the income statements of every servant (the year's tables read once, each servant's statement and its
//      306-character line).
// Prints both times; the last line is ratio=<statements / floor> (aim: 3 or less).
//
//   bench_income [--servants N]
#include "data/demo.h"
#include "platform/sql/connection.h"
#include "reports/declaracao_rendimentos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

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
    const char *const meses[] = {"FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    for (const QString &f : QDir(pasta).entryList({QStringLiteral("*.JAN")}, QDir::Files))
        for (const char *m : meses)
            QFile::copy(pasta + f, pasta + f.chopped(3) + QLatin1String(m));
    std::printf("servants=%d folder=%s\n", servants, qPrintable(pasta));

    QElapsedTimer t;
    qint64 piso = 0, linhasPiso = 0;
    {
        sql::Connection db(pasta);
        t.start();
        for (const char *m : {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"})
            linhasPiso += db.select(QStringLiteral("SELECT * FROM \"KRDD") + demo.entidade + QStringLiteral("02.") +
                                    QLatin1String(m) + QLatin1Char('"'))
                              .rows.size();
        piso = t.elapsed();
    }
    std::printf("twelve payroll tables read once: %lld ms (%lld rows)\n", piso, linhasPiso);

    qint64 declaracoes = 0, linhas = 0;
    {
        sql::Connection db(pasta);
        t.start();
        const krd::reports::TabelasDoAno tab =
            krd::reports::TabelasDoAno::carrega(db, pasta, demo.entidade, QString::number(demo.ano));
        QByteArray arquivo;
        for (auto it = tab.folhas[0].constBegin(); it != tab.folhas[0].constEnd(); ++it) {
            const krd::reports::TotaisDeclaracao tot = krd::reports::declaracaoDoServidor(tab, it.key(), {});
            krd::reports::LinhaDeclaracao d;
            d.MATRICULA = it.key();
            d.TOTALREMUNTOT = tot.tributavel;
            d.TOTALINSS = tot.inss;
            d.TOTALIRRF = tot.irrf;
            d.TOTAL13 = tot.decimo;
            if (const auto l = krd::reports::linhaArquivoDeclaracao(d)) {
                arquivo += *l;
                ++linhas;
            }
        }
        declaracoes = t.elapsed();
    }
    std::printf("income statements of the year: %lld ms (%lld lines)\n", declaracoes, linhas);
    std::printf("ratio=%.2f\n", piso > 0 ? double(declaracoes) / double(piso) : 0.0);
    return 0;
}
