// Office workbooks: a workbook of N rows x 46 text columns (32,000 by default, about 3 MiB as a file) is made
// in a child process; this process then opens it, finds its first free row and saves it with ten rows more.
// Prints the file's size, the time of each step and the peak memory of this process; the last line is
// ratio=<peak memory / file size>.
//
//   bench_xlsx [--rows N]
#include "memoria_processo.h"
#include "platform/office/xlsx.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int linhas = 32000;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--rows")); i >= 0 && i + 1 < args.size())
        linhas = args[i + 1].toInt();
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("DOCUMENTOS.xlsx"));
    const long antes = bench::picoMemoriaKb();

    // Made by another process, so that its memory is not counted here.
    const pid_t filho = fork();
    if (filho == 0) {
        office::Workbook w = office::Workbook::create();
        for (int r = 1; r <= linhas; ++r)
            for (int c = 1; c <= 46; ++c)
                w.setText(r, c, QStringLiteral("SERVIDOR %1 COLUNA %2").arg(r * 7919 % 100003).arg(c));
        QString erro;
        _exit(w.save(caminho, &erro) ? 0 : 1);
    }
    int estado = 0;
    waitpid(filho, &estado, 0);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
        std::fprintf(stderr, "the workbook could not be made\n");
        return 1;
    }
    const qint64 tamanho = QFileInfo(caminho).size();
    std::printf("rows=%d size=%lld bytes\n", linhas, tamanho);

    QElapsedTimer t;
    t.start();
    office::Workbook w;
    QString erro;
    if (!w.open(caminho, &erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    std::printf("open: %lld ms\n", t.restart());
    const int livre = w.firstEmptyRow(1, 2);
    std::printf("first free row %d: %lld ms\n", livre, t.restart());
    for (int r = livre; r < livre + 10; ++r)
        w.setText(r, 1, QStringLiteral("NOVO"));
    if (!w.save(caminho, &erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    std::printf("save: %lld ms\n", t.restart());
    const double pico = double(bench::picoMemoriaKb() - antes) * 1024;
    std::printf("peak memory=%.0f bytes (%.1f MiB) for a file of %.1f MiB\n", pico, pico / 1048576.0,
                double(tamanho) / 1048576.0);
    std::printf("ratio=%.2f\n", pico / double(tamanho));
    return 0;
}
