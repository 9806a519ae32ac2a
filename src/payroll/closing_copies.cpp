#include "payroll/closing_copies.h"

#include "data/dmproc.h"
#include "data/recuperacao.h"
#include "platform/sql/connection.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace krd {

namespace {

// The copies in the closing's working folder (data/recuperacao.h names the folder, the marker and the old
// files' prefix; the payroll closing's own run, fechamento_folha.cpp, uses the same names).
constexpr char kNewPrefix[] = "NOVO.";

QString systemError(int erro)
{
    return QString::fromLocal8Bit(std::strerror(erro));
}

// Copies a file through the engine's I/O seam; the partial target is removed on failure.
void copyFile(const QString &origem, const QString &destino)
{
    const int in = ::open(QFile::encodeName(origem).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw xbase::Error(origem, systemError(errno));
    const int out =
        ::open(QFile::encodeName(destino).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        const int erro = errno;
        ::close(in);
        throw xbase::Error(destino, systemError(erro));
    }
    try {
        QByteArray buf(1 << 16, Qt::Uninitialized);
        qint64 pos = 0;
        for (;;) {
            const qint64 n = xbase::io::readAt(in, origem, buf.data(), buf.size(), pos);
            if (n <= 0)
                break;
            xbase::io::writeAt(out, destino, buf.constData(), n, pos);
            pos += n;
        }
    } catch (...) {
        ::close(in);
        ::close(out);
        QFile::remove(destino);
        throw;
    }
    ::close(in);
    if (::close(out) != 0) {
        const int erro = errno;
        QFile::remove(destino);
        throw xbase::Error(destino, systemError(erro));
    }
}

void syncToDisk(const QString &caminho)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw xbase::Error(caminho, systemError(errno));
    try {
        xbase::io::sync(fd, caminho);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

} // namespace

void ClosingCopies::recover(const QString &pasta)
{
    recoverInterruptedClosing(pasta);
}

ClosingCopies::ClosingCopies(const QString &pasta) : m_folder(pasta)
{
    recover(m_folder);
    m_workFolder = QDir(m_folder).filePath(QLatin1String(kClosingFolder));
    if (!QDir().mkpath(m_workFolder))
        throw xbase::Error(m_workFolder, QStringLiteral("não foi possível criar a pasta"));
}

ClosingCopies::~ClosingCopies()
{
    if (!m_committed)
        discard();
}

void ClosingCopies::discard()
{
    m_tables.clear();
    if (!m_workFolder.isEmpty())
        QDir(m_workFolder).removeRecursively();
}

bool ClosingCopies::exists(const QString &nome) const
{
    return QFileInfo::exists(xbase::resolvePath(m_folder, nome));
}

xbase::Table *ClosingCopies::copy(const QString &nomeDado, bool obrigatoria)
{
    const QString nome = nomeDado.toUpper();
    if (auto it = m_tables.find(nome); it != m_tables.end())
        return it->second.get();
    const QString caminho = xbase::resolvePath(m_folder, nome);
    if (!QFileInfo::exists(caminho)) {
        if (obrigatoria)
            throw xbase::Error(caminho, QStringLiteral("tabela não encontrada"));
        return nullptr;
    }
    const QString novo = QDir(m_workFolder).filePath(QLatin1String(kNewPrefix) + nome);
    copyFile(caminho, novo);
    m_names << nome;
    m_origin[nome] = caminho;
    auto &t = m_tables[nome];
    t = xbase::Table::open(novo, xbase::OpenMode::Exclusive);
    return t.get();
}

void ClosingCopies::commit(sql::Connection &db)
{
    m_tables.clear();
    const auto novo = [this](const QString &nome) {
        return QDir(m_workFolder).filePath(QLatin1String(kNewPrefix) + nome);
    };
    const auto antigo = [this](const QString &nome) {
        return QDir(m_workFolder).filePath(QLatin1String(kClosingOldPrefix) + nome);
    };
    for (const QString &nome : std::as_const(m_names))
        syncToDisk(novo(nome));
    db.releaseTables();
    // The month control is replaced under the processing module's tables: they reopen it when next used.
    if (DMProc) {
        DMProc->TabControle.closeIfActive();
        DMProc->ApolloTable_Controle.closeIfActive();
    }

    QFile marca(QDir(m_workFolder).filePath(QLatin1String(kClosingMarker)));
    if (!marca.open(QIODevice::WriteOnly))
        throw xbase::Error(marca.fileName(), marca.errorString());
    marca.close();
    for (const QString &nome : std::as_const(m_names)) {
        const QByteArray de = QFile::encodeName(m_origin[nome]);
        const QByteArray para = QFile::encodeName(antigo(nome));
        if (::link(de.constData(), para.constData()) != 0)
            copyFile(m_origin[nome], antigo(nome));
    }
    QStringList movidos;
    try {
        for (const QString &nome : std::as_const(m_names)) {
            xbase::io::rename(novo(nome), m_origin[nome]);
            movidos << nome;
        }
    } catch (...) {
        for (const QString &nome : std::as_const(movidos))
            ::rename(QFile::encodeName(antigo(nome)).constData(),
                     QFile::encodeName(m_origin[nome]).constData());
        QFile::remove(marca.fileName());
        throw;
    }
    m_committed = true;
    QFile::remove(marca.fileName());
    QDir(m_workFolder).removeRecursively();
}

} // namespace krd
