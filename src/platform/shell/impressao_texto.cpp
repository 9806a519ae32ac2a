#include "platform/shell/impressao_texto.h"

#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace shell {

namespace {

// Why a file or device could not be written, in the operator's words.
QString motivoGravacao(const QString &caminho, bool aberto)
{
    const QFileInfo info(caminho);
    if (!info.absoluteDir().exists())
        return QStringLiteral("a pasta ") + info.absolutePath() + QStringLiteral(" não existe");
    if (!aberto) {
        if (info.isDir())
            return QStringLiteral("o local é uma pasta, não um arquivo");
        return QStringLiteral("sem permissão para gravar");
    }
    return QStringLiteral("a gravação falhou (disco cheio ou sem acesso)");
}

} // namespace

ComandoFila ComandoFila::padrao()
{
    return {QStringLiteral("lp"),
            {QStringLiteral("-d"), QStringLiteral("%FILA%"), QStringLiteral("-o"), QStringLiteral("raw")}};
}

ComandoFila ComandoFila::deTexto(const QString &texto)
{
    QStringList palavras = texto.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (palavras.isEmpty())
        return padrao();
    ComandoFila c;
    c.programa = palavras.takeFirst();
    c.argumentos = palavras;
    return c;
}

bool enviaTexto(const DestinoTexto &destino, const QByteArray &dados, const ComandoFila &comando,
                QString *erro, int esperaMs)
{
    auto falha = [&](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    switch (destino.tipo) {
    case DestinoTexto::Arquivo: {
        try {
            xbase::io::AtomicFile f(destino.alvo);
            try {
                f.write(dados);
                f.commit();
            } catch (const xbase::Error &) {
                return falha(motivoGravacao(destino.alvo, true));
            }
        } catch (const xbase::Error &) {
            return falha(motivoGravacao(destino.alvo, false));
        }
        return true;
    }
    case DestinoTexto::Dispositivo: {
        QFile f(destino.alvo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return falha(QFileInfo::exists(destino.alvo)
                             ? QStringLiteral("sem permissão para gravar no dispositivo")
                             : QStringLiteral("o dispositivo não existe"));
        if (f.write(dados) != dados.size())
            return falha(QStringLiteral("a gravação no dispositivo falhou"));
        return true;
    }
    case DestinoTexto::Fila: {
        const QString programa = QStandardPaths::findExecutable(comando.programa);
        if (comando.programa.isEmpty() || programa.isEmpty())
            return falha(QStringLiteral("comando de impressão não encontrado: ") + comando.programa);
        QStringList args;
        for (const QString &a : comando.argumentos)
            args << (a == QLatin1String("%FILA%") ? destino.alvo : a);
        QProcess p;
        p.start(programa, args);
        if (!p.waitForStarted(esperaMs))
            return falha(QStringLiteral("o comando de impressão não pôde ser iniciado: ") + comando.programa);
        p.write(dados);
        p.closeWriteChannel();
        if (!p.waitForFinished(esperaMs)) {
            p.kill();
            p.waitForFinished(1000);
            return falha(QStringLiteral("o comando de impressão não terminou"));
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return falha(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return true;
    }
    }
    return falha(QStringLiteral("destino desconhecido"));
}

QStringList filasDoSistema()
{
    const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    if (lpstat.isEmpty())
        return {};
    QProcess p;
    p.start(lpstat, {QStringLiteral("-e")});
    if (!p.waitForFinished(5000) || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    QStringList filas;
    for (const QByteArray &l : p.readAllStandardOutput().split('\n'))
        if (!l.trimmed().isEmpty())
            filas << QString::fromLocal8Bit(l.trimmed());
    return filas;
}

} // namespace shell
