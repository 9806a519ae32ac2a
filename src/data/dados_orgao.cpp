/*
 * Joins the month's department table with KRDW9906.DBF in one query and turns each result row into
 * a DadosOrgao of trimmed texts. The query's column list and the member list of the row loop are
 * matched by position alone. The other two functions work on the returned list, one finding an
 * entry by code and the other building display texts.
 */
#include "data/dados_orgao.h"

#include "data/tablenames.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

namespace krd {

namespace {

// Must keep the order of campos from GESTOR on. CODIGO and DESCRICAO lead the SELECT, so entry 0
// here is result column 2.
const char *const kColunasOrgao[] = {"GESTOR",   "ENDERECO",  "BAIRRO",   "CEP",    "CIDADE",
                                     "UF",       "FONE",      "CGC",      "CGF",    "TIPOORGAO",
                                     "CODORGAO", "NUMCONTAB", "TCMDADOS", "STATUS", "OBSRESERVA"};

bool existe(const QString &folder, const QString &nome)
{
    return xbase::Table::exists(xbase::resolvePath(folder, nome));
}

} // namespace

QList<DadosOrgao> AbrirDadosOrgao(sql::Connection &db, const QString &entidade, const QString &mes)
{
    QList<DadosOrgao> out;
    const QString lotacoes = AjustaNomeTabelas(QStringLiteral("KRDDXX06.MMM"), entidade, mes);
    if (!existe(db.folder(), lotacoes) || !existe(db.folder(), QStringLiteral("KRDW9906.DBF")))
        return out;
    QString colunas = QStringLiteral("Lotacao.CODIGO, Lotacao.DESCRICAO");
    for (const char *c : kColunasOrgao)
        colunas += QStringLiteral(", Orgao.") + QLatin1String(c);
    // The pattern keeps 001000 and drops 001001.
    const sql::Result r = db.select(
        QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM \"") + lotacoes +
            QStringLiteral("\" Lotacao INNER JOIN \"KRDW9906.DBF\" Orgao ON (Orgao.CODIGO = "
                           "Lotacao.CODIGO) WHERE Lotacao.CODIGO LIKE :FIM ORDER BY Lotacao.CODIGO"),
        {{QStringLiteral("FIM"), QStringLiteral("%000")}});
    for (const QVariantList &l : r.rows) {
        DadosOrgao o;
        QString *campos[] = {&o.CODIGO,   &o.DESCRICAO, &o.GESTOR,   &o.ENDERECO, &o.BAIRRO,    &o.CEP,
                             &o.CIDADE,   &o.UF,        &o.FONE,     &o.CGC,      &o.CGF,       &o.TIPOORGAO,
                             &o.CODORGAO, &o.NUMCONTAB, &o.TCMDADOS, &o.STATUS,   &o.OBSRESERVA};
        for (int i = 0; i < int(std::size(campos)); ++i)
            *campos[i] = l.value(i).toString().trimmed();
        out << o;
    }
    return out;
}

// The pointer refers into `orgaos`, so it is valid while that list lives unchanged.
const DadosOrgao *localizaOrgao(const QList<DadosOrgao> &orgaos, const QString &codigo)
{
    for (const DadosOrgao &o : orgaos)
        if (o.CODIGO == codigo)
            return &o;
    return nullptr;
}

QStringList descricoesOrgaos(const QList<DadosOrgao> &orgaos)
{
    QStringList out;
    for (const DadosOrgao &o : orgaos)
        out << o.CODIGO + QStringLiteral(" - ") + o.DESCRICAO;
    return out;
}

} // namespace krd
