#include "platform/shell/impressao_texto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A file is written whole; a place that cannot take it is told in Portuguese, naming what is wrong.
TEST(ImpressaoTexto, AFileIsWrittenAndAFailureToldInPortuguese)
{
    QTemporaryDir dir;
    const QByteArray dados("\x1b@LINHA\r\n\x0c");
    QString erro;
    const QString arquivo = dir.filePath(QStringLiteral("folha.txt"));
    ASSERT_TRUE(shell::enviaTexto({shell::DestinoTexto::Arquivo, arquivo}, dados, shell::ComandoFila::padrao(), &erro))
        << erro.toStdString();
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), dados);

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    const struct {
        shell::DestinoTexto destino;
        const char *motivo;
    } casos[] = {
        {{shell::DestinoTexto::Arquivo, dir.filePath(QStringLiteral("nao/existe.txt"))}, "não existe"},
        {{shell::DestinoTexto::Arquivo, dir.filePath(QStringLiteral("pasta"))}, "é uma pasta"},
        {{shell::DestinoTexto::Dispositivo, dir.filePath(QStringLiteral("nao/lp9"))}, "o dispositivo não existe"},
        {{shell::DestinoTexto::Fila, QStringLiteral("MATRICIAL")}, "comando de impressão não encontrado"},
    };
    for (const auto &c : casos) {
        erro.clear();
        const shell::ComandoFila comando{QStringLiteral("comando-que-nao-existe"), {}};
        EXPECT_FALSE(shell::enviaTexto(c.destino, dados, comando, &erro)) << c.motivo;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.motivo))) << erro.toStdString();
    }
}
