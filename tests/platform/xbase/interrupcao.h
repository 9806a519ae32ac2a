// Runs stopped as by a kill at a chosen file operation, and snapshots of a folder to compare what a run left.
#pragma once

#include "platform/xbase/io.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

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

} // namespace interrupcao
