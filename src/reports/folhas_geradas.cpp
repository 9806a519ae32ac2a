/*
 * Selects the payroll headers of one month and binds them to a totals report. The constructor does
 * the reading: the header query stays open as the report's data source, while the entity name
 * comes from a short-lived second query.
 */
#include "reports/folhas_geradas.h"

#include "kinds/registro.h"
#include "reports/preview.h"

namespace krd::reports {

GeneratedPayrollsReport::GeneratedPayrollsReport(const kinds::Context &c)
    : Qry_Folha(c.connection, QStringLiteral("Qry_Folha"))
{
    const selection::SelecaoPeriodo &p = c.selection.periodo;
    // An empty year in the selection falls back to the context's; the same value feeds the query
    // and the caption, so both name one competence.
    const QString ano = p.Ano.isEmpty() ? c.year : p.Ano;
    Qry_Folha.setSql(QStringList{
        QStringLiteral(
            "SELECT SEQUENCIAL, TIPOFOLHA, ANOCOMP, MESCOMP, ANOREF, MESREF, DTEMISSAO, FLAGFOLHA,"),
        QStringLiteral("  TOTVANTAG, TOTDESCON, TOTREMUN, TOTEXTRA, TOTLIQUIDO, OBS, PARAMETROS,"),
        QStringLiteral("  SUBSTR(PARAMETROS, 1, 5) AS ORGAO, SUBSTR(PARAMETROS, 6, 5) AS UNIDADE,"),
        QStringLiteral("  TOTVANTAG AS CALC_ORCAMENTARIO"),
        QStringLiteral("FROM \"KRDW9919.DBF\" Krdw9919"),
        QStringLiteral("WHERE ANOCOMP = :ANO_CORRENTE AND MESCOMP = :MES_CORRENTE"),
        QStringLiteral("ORDER BY SEQUENCIAL"),
    });
    Qry_Folha.paramByName(QStringLiteral("ANO_CORRENTE")).setAsString(ano);
    Qry_Folha.paramByName(QStringLiteral("MES_CORRENTE")).setAsString(p.NumeroMesSelecionado);
    Qry_Folha.open();

    sql::Query entidade(c.connection, QStringLiteral("Qry_Entidade"));
    entidade.setSql(QStringLiteral("SELECT DESCRICAO FROM \"KRDD9903.DBF\" Krdd9903 WHERE CODIGO = :CODIGO"));
    entidade.paramByName(QStringLiteral("CODIGO")).setAsString(c.entityCode);
    entidade.open();
    // An entity code without a row leaves the caption as the report set it.
    if (!entidade.eof())
        rel.QRLabelEmpresa->caption = entidade.fieldByName(QStringLiteral("DESCRICAO"))->asString().trimmed();
    entidade.close();
    rel.QRLabelCompetencia->caption =
        QStringLiteral("COMPETÊNCIA  ") + p.NumeroMesSelecionado + QStringLiteral(" / ") + ano;
}

void GeneratedPayrollsReport::run(kinds::Context &c)
{
    // rel points at Qry_Folha inside the same object, so r must live until preview returns.
    GeneratedPayrollsReport r(c);
    preview(r.rel);
}

} // namespace krd::reports
