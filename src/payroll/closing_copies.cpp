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
    const QString novo = QDir(m_workFolder).filePath(QLatin1String(kClosingNewPrefix) + nome);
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
    db.releaseTables();
    // The month control is replaced under the processing module's tables: they reopen it when next used.
    if (DMProc) {
        DMProc->TabControle.closeIfActive();
        DMProc->ApolloTable_Controle.closeIfActive();
    }

    QList<ClosingFile> arquivos;
    for (const QString &nome : std::as_const(m_names))
        arquivos.append({nome, m_origin[nome]});
    commitClosingFiles(m_folder, arquivos);
    m_committed = true;
}

} // namespace krd
