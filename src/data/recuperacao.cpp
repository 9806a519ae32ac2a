#include "data/recuperacao.h"

#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace krd {

namespace {

QStringList leLista(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw xbase::Error(caminho, QStringLiteral("não foi possível ler a lista: %1").arg(f.errorString()));
    QStringList linhas;
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (!linha.isEmpty())
            linhas.append(QString::fromUtf8(linha));
    return linhas;
}

bool existeNaPasta(const QString &pasta, const QString &nome)
{
    return QFileInfo::exists(xbase::resolvePath(pasta, nome));
}

// The names of a list must be plain file names: a damaged list moves nothing outside the folders.
QString nomeSimples(const QString &lista, const QString &nome)
{
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String("..") ||
        nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) || nome.contains(QChar(0)))
        throw xbase::Error(lista, QStringLiteral("nome inválido na lista: \"%1\"").arg(nome));
    return nome;
}

QStringList recuperaAbertura(const QString &pasta)
{
    const QString aparte = QDir(pasta).filePath(QLatin1String(kPastaAbertura));
    if (!QFileInfo(aparte).isDir())
        return {};
    const QString publicar = QDir(aparte).filePath(QLatin1String(kListaPublicar));
    const QString desfazer = QDir(aparte).filePath(QLatin1String(kListaDesfazer));
    if (QFileInfo::exists(publicar)) {
        // Every file was on the disk before the list was written: the move is completed.
        const QStringList nomes = leLista(publicar);
        for (const QString &n : nomes) {
            const QString nome = nomeSimples(publicar, n);
            const QString origem = QDir(aparte).filePath(nome);
            if (QFileInfo::exists(origem)) {
                if (existeNaPasta(pasta, nome))
                    throw xbase::Error(QDir(pasta).filePath(nome), QStringLiteral("o arquivo já existe"));
                xbase::io::rename(origem, QDir(pasta).filePath(nome));
            } else if (!existeNaPasta(pasta, nome)) {
                throw xbase::Error(QDir(pasta).filePath(nome),
                                   QStringLiteral("arquivo da abertura interrompida não encontrado"));
            }
        }
        xbase::io::remove(publicar);
        QDir(aparte).removeRecursively();
        return {QStringLiteral("A abertura de mês interrompida foi concluída.")};
    }
    if (QFileInfo::exists(desfazer)) {
        // The names no longer aside were moved in by the undone run: they go again.
        const QStringList nomes = leLista(desfazer);
        for (const QString &n : nomes) {
            const QString nome = nomeSimples(desfazer, n);
            if (!QFileInfo::exists(QDir(aparte).filePath(nome)) && existeNaPasta(pasta, nome))
                xbase::io::remove(xbase::resolvePath(pasta, nome));
        }
        xbase::io::remove(desfazer);
        QDir(aparte).removeRecursively();
        return {QStringLiteral("A abertura de mês interrompida foi desfeita.")};
    }
    // Only copies: the working month's files were never touched.
    QDir(aparte).removeRecursively();
    return {};
}

QStringList recuperaReconstrucao(const QString &pasta)
{
    const QString aparte = QDir(pasta).filePath(QLatin1String(kPastaReconstrucao));
    if (!QFileInfo(aparte).isDir())
        return {};
    const QString lista = QDir(aparte).filePath(QLatin1String(kListaCopias));
    if (!QFileInfo::exists(lista)) {
        QDir(aparte).removeRecursively(); // the tables were never changed
        return {};
    }
    QStringList nomes;
    for (const QString &linha : leLista(lista)) {
        const QStringList par = linha.split(QLatin1Char('\t'));
        if (par.size() != 2)
            throw xbase::Error(lista, QStringLiteral("linha inválida na lista: \"%1\"").arg(linha));
        const QString copia = QDir(aparte).filePath(nomeSimples(lista, par[0]));
        const QString original = QDir(pasta).filePath(nomeSimples(lista, par[1]));
        if (QFileInfo::exists(copia))
            xbase::io::rename(copia, original);
        nomes.append(par[1]);
    }
    xbase::io::remove(lista);
    QDir(aparte).removeRecursively();
    return {
        QStringLiteral("A reconstrução da folha interrompida foi desfeita: %1 voltaram ao estado anterior.")
            .arg(nomes.join(QStringLiteral(", ")))};
}

} // namespace

QStringList recoverInterruptedClosing(const QString &pasta)
{
    const QString aparte = QDir(pasta).filePath(QLatin1String(kClosingFolder));
    if (!QFileInfo(aparte).isDir())
        return {};
    QStringList feitos;
    if (QFileInfo::exists(QDir(aparte).filePath(QLatin1String(kClosingMarker)))) {
        // The run died while moving its copies in: the old files come back.
        const QString prefixo = QLatin1String(kClosingOldPrefix);
        const QStringList antigos = QDir(aparte).entryList({prefixo + QLatin1Char('*')}, QDir::Files);
        QStringList nomes;
        for (const QString &a : antigos) {
            const QString nome = a.mid(prefixo.size());
            xbase::io::rename(QDir(aparte).filePath(a), xbase::resolvePath(pasta, nome));
            nomes.append(nome);
        }
        if (!nomes.isEmpty())
            feitos.append(QStringLiteral("A gravação interrompida do fechamento da folha foi desfeita; "
                                         "arquivos restaurados: %1.")
                              .arg(nomes.join(QStringLiteral(", "))));
    }
    QDir(aparte).removeRecursively();
    return feitos;
}

bool HaOperacaoInterrompida(const QString &pasta)
{
    return QFileInfo(QDir(pasta).filePath(QLatin1String(kPastaAbertura))).isDir() ||
           QFileInfo(QDir(pasta).filePath(QLatin1String(kPastaReconstrucao))).isDir() ||
           QFileInfo(QDir(pasta).filePath(QLatin1String(kClosingFolder))).isDir();
}

QStringList RecuperaOperacaoInterrompida(const QString &pasta)
{
    // The rebuild first: an opening never runs while its copies are aside.
    QStringList feitos = recuperaReconstrucao(pasta);
    feitos += recuperaAbertura(pasta);
    feitos += recoverInterruptedClosing(pasta);
    return feitos;
}

void GravaLista(const QString &caminho, const QStringList &linhas)
{
    const int fd =
        ::open(QFile::encodeName(caminho).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw xbase::Error(caminho, QString::fromLocal8Bit(std::strerror(errno)));
    try {
        QByteArray dados;
        for (const QString &l : linhas)
            dados += l.toUtf8() + '\n';
        xbase::io::writeAt(fd, caminho, dados.constData(), dados.size(), 0);
        xbase::io::sync(fd, caminho);
    } catch (...) {
        ::close(fd);
        ::unlink(QFile::encodeName(caminho).constData());
        throw;
    }
    ::close(fd);
}

} // namespace krd
