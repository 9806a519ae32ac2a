/*
 * Treats a path prefix as a folder plus the beginning of file names, and opens the folder as a
 * connection. Tables are then registered under short names: with the prefix "/a/b/PM01", the name
 * "AP.DBF" stands for PM01AP.DBF in /a/b/.
 */
#include "files/conexao_pasta.h"

#include "platform/xbase/table.h"

#include <QDir>
#include <QFileInfo>

namespace krd::files {

const QStringList ConexaoPasta::kTabelasSIM = {
    QStringLiteral("AP.DBF"), QStringLiteral("DS.DBF"), QStringLiteral("RA.DBF"),
    QStringLiteral("IR.DBF"), QStringLiteral("ER.DBF"), QStringLiteral("CR.DBF"),
    QStringLiteral("SR.DBF"), QStringLiteral("FP.DBF"), QStringLiteral("AF.DBF")};

namespace {

// "/a/b/PM01" -> "/a/b/" and "PM01"; "/a/b/" -> "/a/b/" and "".
std::pair<QString, QString> separa(const QString &prefixo)
{
    const QString p = QDir::fromNativeSeparators(prefixo);
    const qsizetype barra = p.lastIndexOf(u'/');
    // A prefix without a slash is taken as a name in the current folder.
    if (barra < 0)
        return {QStringLiteral("./"), p};
    return {p.left(barra + 1), p.mid(barra + 1)};
}

} // namespace

ConexaoPasta::ConexaoPasta(const QString &prefixo)
{
    // The split has to come first, since open() needs the folder.
    std::tie(m_pasta, m_radical) = separa(prefixo);
    m_db.open(m_pasta);
}

QString ConexaoPasta::arquivo(const QString &resto) const
{
    return xbase::resolvePath(m_pasta, m_radical + resto);
}

bool ConexaoPasta::existe(const QString &resto) const
{
    return QFileInfo::exists(arquivo(resto));
}

bool ConexaoPasta::registra(const QString &nome, const QString &caminho)
{
    if (!QFileInfo::exists(caminho))
        return false;
    m_db.registerTable(nome, caminho);
    return true;
}

QStringList ConexaoPasta::registraTabelasSIM()
{
    // Absent files are skipped without an error; the returned list tells the caller which tables
    // can be queried.
    QStringList feitas;
    for (const QString &t : kTabelasSIM)
        if (registra(t, arquivo(t)))
            feitas << t;
    return feitas;
}

} // namespace krd::files
