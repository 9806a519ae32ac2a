// Runs stopped as by a kill at a chosen file operation, and snapshots of a folder to compare what a run left.
#pragma once

#include "platform/xbase/falha_libc.h"
#include "platform/xbase/io.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace interrupcao {

using Arquivos = QMap<QString, QByteArray>;

// Every file and folder under `pasta` with its bytes; names starting with one of `fora` are left out.
inline Arquivos instantaneo(const QString &pasta, const QStringList &fora = {})
{
    Arquivos a;
    QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        const QString nome = QDir(pasta).relativeFilePath(caminho);
        if (std::any_of(fora.begin(), fora.end(), [&](const QString &f) { return nome.startsWith(f); }))
            continue;
        QFile f(caminho);
        a.insert(nome, it.fileInfo().isDir() ? QByteArray("<dir>")
                                             : (f.open(QIODevice::ReadOnly) ? f.readAll() : "<unreadable>"));
    }
    return a;
}

// Puts the folder back to a snapshot: files and folders added since go, changed files get their bytes.
inline void volta(const QString &pasta, const Arquivos &a, const QStringList &fora = {})
{
    const Arquivos agora = instantaneo(pasta, fora);
    for (auto it = agora.begin(); it != agora.end(); ++it) {
        const QString caminho = QDir(pasta).filePath(it.key());
        if (!a.contains(it.key())) {
            if (it.value() == "<dir>")
                QDir(caminho).removeRecursively();
            else
                QFile::remove(caminho);
        }
    }
    for (auto it = a.begin(); it != a.end(); ++it) {
        const QString caminho = QDir(pasta).filePath(it.key());
        if (it.value() == "<dir>") {
            QDir().mkpath(caminho);
        } else if (agora.value(it.key()) != it.value()) {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
            f.write(it.value());
        }
    }
    ASSERT_EQ(instantaneo(pasta, fora), a);
}

// Runs `corrida` in a child process that ends (as by a kill) right before its operation number `alvo` of the
// I/O seam; `falha` answers the other operations (a refused link, say). Returns true when the run ended
// before reaching it.
inline bool mataNaOperacao(int alvo, const std::function<bool()> &corrida,
                           const xbase::io::FaultHook &falha = {})
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int n = 0;
        xbase::io::setFaultHook([&](xbase::io::Op op, const QString &caminho) {
            if (++n == alvo)
                ::_exit(9);
            return falha ? falha(op, caminho) : xbase::io::Fault::None;
        });
        bool ok = false;
        try {
            ok = corrida();
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status) != 9;
}

// What a run did in a child process in which the C library failed one call (falha_libc.h).
struct Falha {
    bool alcancada = false; // the chosen call came and failed
    bool ok = false;        // the run said it was done
    int chamadas = 0;       // the calls counted
    QString relato;         // what the run told the operator
};

// Runs `corrida` in a child process in which call number `alvo` (0: none, the calls are only counted; -n:
// call n and all after it) of the kinds `chamadas` (KRD_FALHA_*) on files under `pasta` fails with `erro`;
// the calls of `recusadas` fail with EPERM every time (link() where the file system has no links). `relato`
// gives what the run told the operator.
inline Falha falhaNaChamada(const QString &pasta, int chamadas, int alvo, int erro, int recusadas,
                            const std::function<bool()> &corrida, const std::function<QString()> &relato)
{
    int canal[2];
    EXPECT_EQ(::pipe(canal), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(canal[0]);
        krd_falha_arma(QFile::encodeName(pasta).constData(), chamadas, alvo, erro, recusadas, EPERM);
        bool ok = false;
        try {
            ok = corrida();
        } catch (...) {
        }
        krd_falha_desarma();
        const QByteArray saida = QByteArray::number(krd_falha_ocorreu()) + ' ' + QByteArray::number(ok) +
                                 ' ' + QByteArray::number(krd_falha_contagem()) + '\n' + relato().toUtf8();
        for (qsizetype feito = 0; feito < saida.size();) {
            const ssize_t n = ::write(canal[1], saida.constData() + feito, size_t(saida.size() - feito));
            if (n <= 0)
                break;
            feito += n;
        }
        ::_exit(0);
    }
    ::close(canal[1]);
    QByteArray lido;
    char bloco[4096];
    for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;)
        lido.append(bloco, n);
    ::close(canal[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Falha f;
    const qsizetype fim = lido.indexOf('\n');
    const QList<QByteArray> numeros = lido.left(fim).split(' ');
    if (numeros.size() == 3) {
        f.alcancada = numeros[0] == "1";
        f.ok = numeros[1] == "1";
        f.chamadas = numeros[2].toInt();
    }
    f.relato = QString::fromUtf8(lido.mid(fim + 1));
    return f;
}

// A few call numbers out of `total`: the first ones, the last ones and `meio` spread between.
inline QList<int> amostra(int total, int meio)
{
    QList<int> alvos;
    for (int a = 1; a <= total; ++a)
        if (a <= 2 || a > total - 3 || (a - 2) % std::max(1, (total - 5) / std::max(1, meio)) == 0)
            alvos << a;
    return alvos;
}

} // namespace interrupcao
