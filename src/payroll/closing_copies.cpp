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
    xbase::io::copyFile(caminho, novo, true, false);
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
        xbase::io::syncFile(novo(nome));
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
            xbase::io::copyFile(m_origin[nome], antigo(nome), true, false);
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
