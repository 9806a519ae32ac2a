/*
 * Brings a payroll database folder back to a consistent state after a run that moved files died
 * half way, and holds the commit step of the closing. Each recovery looks for a working folder
 * and, inside it or in the database folder, a list file; whether that list exists decides between
 * finishing or undoing the moves and just discarding leftovers. Work is judged by where each file
 * is now, so a recovery that stops can be run again. A list is deleted only after its moves are
 * done, and the working folder only after the list. Failures travel as xbase::Error and leave the
 * list for the next attempt.
 */
#include "data/recuperacao.h"

#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace krd {

namespace {

// Reads a list written as UTF-8 lines each ended by a newline. Splitting "A\nB\n" gives "A", "B"
// and an empty piece, so empty lines are dropped and two names come back. An unreadable list
// throws instead of returning an empty one, which the callers would take for nothing left to move.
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
    // QDir::filePath returns an absolute name unchanged and ".." climbs a level, so either would
    // leave the folder it is joined to. A NUL would cut the path short once it becomes a C string.
    // A bad name stops the recovery; it is not repaired or skipped.
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String("..") ||
        nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) || nome.contains(QChar(0)))
        throw xbase::Error(lista, QStringLiteral("nome inválido na lista: \"%1\"").arg(nome));
    return nome;
}

// Returns one text when a month opening was completed or undone, and nothing when there was no
// working folder or only copies in it. The publish list is tested first, and its branch returns
// before the undo list is looked at.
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
        // New files go in first and the names to retire wait for the second loop, so an error here
        // leaves the files to be replaced still in the folder.
        for (const QString &n : nomes) {
            if (n.startsWith(QLatin1String(kPrefixoRetirar)))
                continue;
            const QString nome = nomeSimples(publicar, n);
            const QString origem = QDir(aparte).filePath(nome);
            // A name still aside has not been moved yet; one that is gone from there must already
            // be in the database folder from before the interruption. Found in both places, it
            // throws and nothing is overwritten; found in neither, a file is lost and the list is
            // kept.
            if (QFileInfo::exists(origem)) {
                if (existeNaPasta(pasta, nome))
                    throw xbase::Error(QDir(pasta).filePath(nome), QStringLiteral("o arquivo já existe"));
                xbase::io::rename(origem, QDir(pasta).filePath(nome));
            } else if (!existeNaPasta(pasta, nome)) {
                throw xbase::Error(QDir(pasta).filePath(nome),
                                   QStringLiteral("arquivo da abertura interrompida não encontrado"));
            }
        }
        for (const QString &n : nomes)
            if (n.startsWith(QLatin1String(kPrefixoRetirar))) {
                // Drops the prefix, so "-X.DBF" becomes "X.DBF", and the check applies to the real
                // name. A file already absent was retired by an earlier attempt.
                const QString nome = nomeSimples(publicar, n.mid(int(qstrlen(kPrefixoRetirar))));
                if (existeNaPasta(pasta, nome))
                    xbase::io::remove(xbase::resolvePath(pasta, nome));
            }
        // The list goes before the folder: from here on, an interruption leaves a folder without a
        // list, which the next run simply discards.
        xbase::io::remove(publicar);
        QDir(aparte).removeRecursively();
        return {QStringLiteral("A abertura de mês interrompida foi concluída.")};
    }
    if (QFileInfo::exists(desfazer)) {
        // The names no longer aside were moved in by the undone run: they go again.
        const QStringList nomes = leLista(desfazer);
        for (const QString &n : nomes) {
            if (n.startsWith(QLatin1String(kPrefixoRetirar))) {
                // A file the run had moved aside comes back.
                const QString nome = nomeSimples(desfazer, n.mid(int(qstrlen(kPrefixoRetirar))));
                // Put back only when the name is free in the database folder, so the returning
                // file never replaces another.
                if (QFileInfo::exists(QDir(aparte).filePath(nome)) && !existeNaPasta(pasta, nome))
                    xbase::io::rename(QDir(aparte).filePath(nome), QDir(pasta).filePath(nome));
                continue;
            }
            const QString nome = nomeSimples(desfazer, n);
            // A name still aside was not moved in, so a file of that name in the database folder
            // is left alone.
            if (!QFileInfo::exists(QDir(aparte).filePath(nome)) && existeNaPasta(pasta, nome))
                xbase::io::remove(xbase::resolvePath(pasta, nome));
        }
        // Must precede the folder's removal. With the list still there and the folder partly
        // emptied, names that were never moved would look moved, and the next run would delete
        // their files from the database folder.
        xbase::io::remove(desfazer);
        QDir(aparte).removeRecursively();
        return {QStringLiteral("A abertura de mês interrompida foi desfeita.")};
    }
    // Only copies: the working month's files were never touched.
    QDir(aparte).removeRecursively();
    return {};
}

// Puts the rebuild's table copies back over the tables. The text names every table in the list,
// including those an earlier, interrupted recovery had already put back.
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
        // Each line holds the copy's name, a tab and the original's name; any other number of
        // fields stops the recovery with the list in place.
        const QStringList par = linha.split(QLatin1Char('\t'));
        if (par.size() != 2)
            throw xbase::Error(lista, QStringLiteral("linha inválida na lista: \"%1\"").arg(linha));
        const QString copia = QDir(aparte).filePath(nomeSimples(lista, par[0]));
        const QString original = QDir(pasta).filePath(nomeSimples(lista, par[1]));
        // A missing copy was already moved back by an earlier attempt, because putting back is a
        // rename and not a copy.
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

namespace {

// The marker's lines: "ANTIGO", the name, the size set aside, the folder's file name; or "NOVO", the name,
// the folder's file name, for a file the run adds.
constexpr char kLinhaAntigo[] = "ANTIGO";
constexpr char kLinhaNovo[] = "NOVO";

// Throws when the size cannot be read, so a missing file is not mistaken for an empty one in the
// comparisons below.
qint64 tamanho(const QString &caminho)
{
    struct stat st {};
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0)
        throw xbase::Error(caminho, QString::fromLocal8Bit(std::strerror(errno)));
    return qint64(st.st_size);
}

} // namespace

// Undoes a closing whose marker is still there, and otherwise only removes the working folder.
// commitClosingFiles also calls it when its own moves fail, so it must cope with any point between
// the first move and the last.
QStringList recoverInterruptedClosing(const QString &pasta)
{
    const QString aparte = QDir(pasta).filePath(QLatin1String(kClosingFolder));
    if (!QFileInfo(aparte).isDir())
        return {};
    const QString marca = QDir(aparte).filePath(QLatin1String(kClosingMarker));
    QStringList feitos;
    if (QFileInfo::exists(marca)) {
        // The run died while moving its copies in: the old files come back, the added ones go.
        QStringList nomes, removidos;
        for (const QString &linha : leLista(marca)) {
            const QStringList c = linha.split(QLatin1Char('\t'));
            if (c.size() == 4 && c[0] == QLatin1String(kLinhaAntigo)) {
                const QString antigo =
                    QDir(aparte).filePath(QLatin1String(kClosingOldPrefix) + nomeSimples(marca, c[1]));
                const QString destino = QDir(pasta).filePath(nomeSimples(marca, c[3]));
                if (!QFileInfo::exists(antigo)) {
                    if (!QFileInfo::exists(destino))
                        throw xbase::Error(destino,
                                           QStringLiteral("a cópia guardada do arquivo não foi encontrada"));
                    continue; // put back by an earlier recovery
                }
                bool ok = false;
                // The size is compared before the rename because that rename replaces the file in
                // the database folder. toLongLong sets ok before the right side of the || is
                // evaluated, so a size that is not a number is rejected too.
                if (tamanho(antigo) != c[2].toLongLong(&ok) || !ok)
                    throw xbase::Error(antigo, QStringLiteral("a cópia guardada do arquivo está incompleta"));
                // The old file may go back over one the run had not replaced yet; the contents are
                // then the same, and the name is still reported as restored.
                xbase::io::rename(antigo, destino);
                nomes.append(c[1]);
            } else if (c.size() == 3 && c[0] == QLatin1String(kLinhaNovo)) {
                const QString novo =
                    QDir(aparte).filePath(QLatin1String(kClosingNewPrefix) + nomeSimples(marca, c[1]));
                const QString destino = QDir(pasta).filePath(nomeSimples(marca, c[2]));
                // The copy gone from the working folder and the file present in the database
                // folder show that the run moved it in. If the copy is still there, the file is
                // not the run's and stays.
                if (!QFileInfo::exists(novo) && QFileInfo::exists(destino)) {
                    xbase::io::remove(destino);
                    removidos.append(c[2]);
                }
            } else {
                throw xbase::Error(marca, QStringLiteral("linha inválida na lista: \"%1\"").arg(linha));
            }
        }
        // The folder is synced before the marker goes, so the undo reaches the disk while the
        // marker can still ask for it again.
        xbase::io::syncFolder(pasta);
        xbase::io::remove(marca);
        if (!nomes.isEmpty() || !removidos.isEmpty()) {
            QString texto = QStringLiteral("A gravação interrompida do fechamento da folha foi desfeita");
            if (!nomes.isEmpty())
                texto += QStringLiteral("; arquivos restaurados: %1").arg(nomes.join(QStringLiteral(", ")));
            if (!removidos.isEmpty())
                texto += QStringLiteral("; arquivos removidos: %1").arg(removidos.join(QStringLiteral(", ")));
            feitos.append(texto + QLatin1Char('.'));
        }
    }
    QDir(aparte).removeRecursively();
    return feitos;
}

// Expects the working folder to exist with a finished "NOVO." copy for each entry. Up to the
// marker's writing the database files are only read or linked, so a failure there throws without
// undoing anything. Deleting the marker is the moment the commit counts: before it an interruption
// undoes all the moves, after it only the working folder is left to remove.
void commitClosingFiles(const QString &pasta, const QList<ClosingFile> &arquivos)
{
    QDir aparte(QDir(pasta).filePath(QLatin1String(kClosingFolder)));
    const auto novo = [&](const ClosingFile &a) {
        return aparte.filePath(QLatin1String(kClosingNewPrefix) + a.nome);
    };
    const auto antigo = [&](const ClosingFile &a) {
        return aparte.filePath(QLatin1String(kClosingOldPrefix) + a.nome);
    };
    // Every file set aside is whole on the disk before the marker says it is there.
    QStringList marca;
    for (const ClosingFile &a : arquivos) {
        xbase::io::syncFile(novo(a));
        const QString nomeNaPasta = QFileInfo(a.destino).fileName();
        // Without an old file there is nothing to set aside; the marker line has three fields and
        // no size, and an undo deletes the file.
        if (!QFileInfo::exists(a.destino)) {
            marca << QStringLiteral("%1\t%2\t%3").arg(QLatin1String(kLinhaNovo), a.nome, nomeNaPasta);
            continue;
        }
        // A leftover of the same name would make the link fail, since a link cannot take an
        // existing name. The result is ignored because normally there is nothing to remove.
        QFile::remove(antigo(a));
        bool ligado = false;
        try {
            // The second name keeps the old contents reachable: the later rename points the
            // destination at the new file, while "ANTIGO." still refers to the old one.
            xbase::io::link(a.destino, antigo(a));
            ligado = true;
        } catch (const xbase::Error &) {
            // No second name on this file system (or not for this file): a full copy below.
        }
        if (ligado)
            xbase::io::syncFile(antigo(a));
        else
            xbase::io::copyFile(a.destino, antigo(a), false, true);
        // A link has the same size by nature; the comparison matters for a full copy. This same
        // size goes into the marker, where the recovery checks it again.
        const qint64 t = tamanho(a.destino);
        if (tamanho(antigo(a)) != t)
            throw xbase::Error(antigo(a), QStringLiteral("a cópia do arquivo ficou incompleta"));
        // Tab-separated, in the order recoverInterruptedClosing reads: for a 1024-byte file X.DBF,
        // the fields are "ANTIGO", "X.DBF", "1024" and "X.DBF".
        marca << QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(QLatin1String(kLinhaAntigo), a.nome)
                     .arg(t)
                     .arg(nomeNaPasta);
    }
    // The set-aside names must be on the disk before a marker that relies on them.
    xbase::io::syncFolder(aparte.path());
    const QString caminhoMarca = aparte.filePath(QLatin1String(kClosingMarker));
    QByteArray dados;
    for (const QString &l : std::as_const(marca))
        dados += l.toUtf8() + '\n';
    try {
        xbase::io::writeFile(caminhoMarca, dados);
        for (const ClosingFile &a : arquivos)
            xbase::io::rename(novo(a), a.destino);
        // The moves are synced before the marker is removed; otherwise a crash could lose some of
        // them with no marker left to undo the rest.
        xbase::io::syncFolder(pasta);
        xbase::io::remove(caminhoMarca);
    } catch (...) {
        // Undone here as a later start would; should that fail too, the marker stays for the next start.
        try {
            recoverInterruptedClosing(pasta);
        } catch (...) {
        }
        // Rethrows the error that stopped the commit, not one from the undo, whose handler has
        // already ended.
        throw;
    }
    aparte.removeRecursively();
}

namespace {

// The folders a restore of `pasta` made beside it.
QStringList pastasDaRestauracao(const QString &pasta)
{
    // With a trailing slash the file name would be empty: "/dados/folha/" is cleaned to
    // "/dados/folha", giving the base "folha". That matches "folha.restaura-12" but not
    // "folha2.restaura-12".
    const QFileInfo info(QDir::cleanPath(pasta));
    const QString base = info.fileName();
    QStringList r;
    for (const QString &nome : info.absoluteDir().entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (nome.startsWith(base + QLatin1String(kSufixoRestaura)) ||
            nome.startsWith(base + QLatin1String(kSufixoAnterior)))
            r << info.absoluteDir().filePath(nome);
    return r;
}

} // namespace

// Undoes a restore in three passes over the list: check every line, move restored files out, move
// old files in. The order matters because an old and a restored file can share a name, and the
// restored one must free it first.
QStringList recoverInterruptedRestore(const QString &pastaDada)
{
    const QString pasta = QDir::cleanPath(pastaDada);
    const QString lista = QDir(pasta).filePath(QLatin1String(kListaRestauracao));
    QStringList feitos;
    if (QFileInfo::exists(lista)) {
        // The restore died while moving: its files go back out, the old ones come back in.
        const QStringList linhas = leLista(lista);
        // An empty list gives an empty first line here, which has one field and is rejected like
        // any other bad header.
        const QStringList pastas = linhas.value(0).split(QLatin1Char('\t'));
        if (pastas.size() != 3 || pastas[0] != QLatin1String("PASTAS"))
            throw xbase::Error(lista, QStringLiteral("lista inválida"));
        const QDir pai = QFileInfo(pasta).absoluteDir();
        const QString novo = pai.filePath(nomeSimples(lista, pastas[1]));
        const QString velho = pai.filePath(nomeSimples(lista, pastas[2]));
        // The folder may be gone by now, and the restored files need somewhere to be moved out to.
        QDir().mkpath(novo);
        QSet<QString> antigos;
        // No file moves until each line's shape has been checked. The "A" names are collected
        // because the next pass must know which names the folder held before the restore.
        for (const QString &linha : linhas.mid(1)) {
            const QStringList c = linha.split(QLatin1Char('\t'));
            if (c.size() != 2 || (c[0] != QLatin1String("A") && c[0] != QLatin1String("N")))
                throw xbase::Error(lista, QStringLiteral("linha inválida na lista: \"%1\"").arg(linha));
            if (c[0] == QLatin1String("A"))
                antigos.insert(nomeSimples(lista, c[1]));
        }
        for (const QString &linha : linhas.mid(1)) {
            const QStringList c = linha.split(QLatin1Char('\t'));
            const QString nome = nomeSimples(lista, c[1]);
            // A name the folder had is a restored file only while its old file is still aside; otherwise the
            // old file never left or is already back (the run undid its moves but could not remove the list).
            if (c[0] == QLatin1String("N") && !QFileInfo::exists(QDir(novo).filePath(nome)) &&
                QFileInfo::exists(QDir(pasta).filePath(nome)) &&
                (!antigos.contains(nome) || QFileInfo::exists(QDir(velho).filePath(nome))))
                xbase::io::rename(QDir(pasta).filePath(nome), QDir(novo).filePath(nome));
        }
        for (const QString &linha : linhas.mid(1)) {
            const QStringList c = linha.split(QLatin1Char('\t'));
            // Used without a new check: the first pass put the "A" names through nomeSimples.
            const QString nome = c[1];
            if (c[0] == QLatin1String("A") && QFileInfo::exists(QDir(velho).filePath(nome)))
                xbase::io::rename(QDir(velho).filePath(nome), QDir(pasta).filePath(nome));
        }
        xbase::io::syncFolder(pasta);
        xbase::io::remove(lista);
        feitos << QStringLiteral(
            "A restauração interrompida foi desfeita; os dados voltaram ao estado anterior.");
    }
    // Reached only when there was no list or the undo above finished. An exception earlier leaves
    // these folders alone, since they may hold the only copy of a file.
    for (const QString &resto : pastasDaRestauracao(pasta))
        QDir(resto).removeRecursively();
    return feitos;
}

// Only looks, and changes nothing. It tests for the working folders and not their lists, because a
// folder without a list still has to be cleared; the recovery may therefore return no text after
// this returned true.
bool HaOperacaoInterrompida(const QString &pasta)
{
    return QFileInfo::exists(QDir(pasta).filePath(QLatin1String(kListaRestauracao))) ||
           !pastasDaRestauracao(pasta).isEmpty() ||
           QFileInfo(QDir(pasta).filePath(QLatin1String(kPastaAbertura))).isDir() ||
           QFileInfo(QDir(pasta).filePath(QLatin1String(kPastaReconstrucao))).isDir() ||
           QFileInfo(QDir(pasta).filePath(QLatin1String(kClosingFolder))).isDir();
}

QStringList RecuperaOperacaoInterrompida(const QString &pasta)
{
    // A restore first: it replaced every file. Then the rebuild: an opening never runs while its copies are
    // aside.
    QStringList feitos = recoverInterruptedRestore(pasta);
    // An exception in one step skips those after it, and their leftovers stay for the next call.
    feitos += recuperaReconstrucao(pasta);
    feitos += recuperaAbertura(pasta);
    feitos += recoverInterruptedClosing(pasta);
    return feitos;
}

// The recoveries act on a list's mere presence, so this leaves either a complete file or none.
// Lines must not contain a newline, and an empty line would be dropped by leLista.
void GravaLista(const QString &caminho, const QStringList &linhas)
{
    // O_EXCL makes an existing list an error instead of overwriting it. That failure throws before
    // the cleanup below, so the existing file is not deleted.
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

namespace {

// Built on first use, so a registration made during another file's static initialization still
// finds the list ready.
QList<RecuperacaoAoAbrir> &recuperacoesAoAbrir()
{
    static QList<RecuperacaoAoAbrir> r;
    return r;
}

} // namespace

void registraRecuperacaoAoAbrir(RecuperacaoAoAbrir recupera)
{
    recuperacoesAoAbrir().append(std::move(recupera));
}

// Runs the registered recoveries in registration order and joins their texts. One that throws
// stops the rest.
QStringList RecuperaAoAbrir(const QString &pasta)
{
    QStringList textos;
    for (const RecuperacaoAoAbrir &r : std::as_const(recuperacoesAoAbrir()))
        textos << r(pasta);
    return textos;
}

} // namespace krd
