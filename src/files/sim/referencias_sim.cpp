/*
 * Loads the reference data that one run's court generators share. Constructing ReferenciasSIM
 * first reads the active departments into a hash, then sets and opens the queries on the run's
 * connection, so a generator finds everything ready. Organ codes are afterwards answered from
 * memory: the department is reduced to a row code, looked up, and its value cut to the form the
 * target file wants. Changes made to the tables later do not reach the hash.
 */
#include "files/sim/referencias_sim.h"

#include "data/principal.h"
#include "data/tablenames.h"
#include "files/contexto.h"
#include "files/sim/codigos_sim.h"
#include "platform/sql/connection.h"

namespace krd::files {

TabelaOrgaos::TabelaOrgaos(sql::Connection &connection)
{
    const sql::Result r = connection.select(QStringLiteral("SELECT CODIGO, CODORGAO FROM \"KRDW9906.DBF\" Orgao "
                                                           "WHERE STATUS = \"1\" ORDER BY CODIGO"));
    for (const QVariantList &linha : r.rows) {
        // Keys are stored trimmed, but CODORGAO keeps its padding until CodigoOrgao strips it.
        // Rows come in CODIGO order, so the first of two equal codes wins.
        const QString codigo = linha.value(0).toString().trimmed();
        if (!m_orgaos.contains(codigo))
            m_orgaos.insert(codigo, linha.value(1).toString());
    }
}

QString TabelaOrgaos::CodigoOrgao(const QString &lotacao, int modo, FormaOrgao forma) const
{
    if (modo != 0 && modo != 1)
        return {};
    const auto it = m_orgaos.constFind(TPrincipal::LotacaoDoOrgao(lotacao, modo));
    if (it == m_orgaos.cend())
        return {};
    QString codigo = *it;
    // Trailing blanks must go before the switch, or a padded "99999 " would not equal "99999".
    // Leading blanks stay and count as characters.
    while (!codigo.isEmpty() && codigo.back() == QLatin1Char(' '))
        codigo.chop(1);
    // "0512345" gives "05" for Sim, "05123" for Sagres and itself for EContas. Sim does not
    // translate "99999": it gives "99".
    switch (forma) {
    case FormaOrgao::Sim:
        return codigo.left(2);
    case FormaOrgao::Sagres:
        return codigo == QLatin1String("99999") ? QStringLiteral("XX") : codigo.left(5);
    case FormaOrgao::EContas:
        return codigo == QLatin1String("99999") ? QStringLiteral("XX") : codigo;
    }
    return {};
}

// The connection is dereferenced while the members are initialised, so it must be set beforehand.
ReferenciasSIM::ReferenciasSIM(const Context &contexto, const QStringList &memoVinculos,
                               EventosReferencia eventos, bool abreDadosTCM)
    : ParametrosVinculo(files::ParametrosVinculo(memoVinculos)),
      orgaos(*contexto.connection),
      QryCargo(contexto.connection, QStringLiteral("QryCargo")),
      QryDadosTCM(contexto.connection, QStringLiteral("QryDadosTCM")),
      QryEventos(contexto.connection, QStringLiteral("QryEventos"))
{
    // The run's month names the positions table, whatever month the main window shows.
    QryCargo.setSql(AjustaNomeTabelas(
        QStringLiteral("SELECT Cargo.CODIGO, Krdw9905.TIPOCARGO, Krdw9905.CODTCM, Krdw9905.TCMDADOS, "
                       "Cargo.CARGO, Cargo.CBO\n"
                       "FROM \"KRDDXX05.MMM\" Cargo\n"
                       "LEFT OUTER JOIN \"KRDW9905.DBF\" Krdw9905 ON (Krdw9905.CODIGO = Cargo.CODIGO)\n"
                       "ORDER BY Cargo.CODIGO"),
        contexto.entityCode, contexto.mes()));
    QryCargo.open();

    QryDadosTCM.setSql(QStringLiteral(
        "SELECT MATRICULA, DTCONCURSO, CLASSIFIC, DTCONCURS2, CLASSIFIC2, DTPOSSE, TIPDECRETO, NUMDECRETO, "
        "DTDECRETO, MATRICFUN, EMAIL, OBS, TIPOADMIS, DEFICIENTE, FORMACAO, FONE2, FONECEL, CERTMILIT, CIDVOTA, "
        "DTPISPASEP, RAISVINC, RAISTRAB, RAISCOR, TIPAMPARO, NUMAMPARO, DATAMPARO, PUBAMPARO, TPREINGRES, "
        "EXREINGRES, NUREINGRES, DTREINGRES, PUREINGRES, EXAMPREING, NUAMPREING, DTAMPREING, PUAMPREING, "
        "PARAMTCM\n"
        "FROM \"KRDW9915.DBF\" Krdw9915"));
    if (abreDadosTCM)
        QryDadosTCM.open();

    // The catalogue drives the join: an event without court data has a null CODIGO, and only
    // CODEVENTO still names it.
    QString eventosSql = QStringLiteral(
        "SELECT Krdw9910.CODIGO, Krdw9910.CODTCM, Krdw9910.DESCTOTAL, Krdw9910.TIPAMPARO, Krdw9910.NUMAMPARO, "
        "Krdw9910.DATAMPARO, Krdw9910.PUBAMPARO, Krdw9910.TIPDECRETO, Krdw9910.NUMDECRETO, Krdw9910.DATDECRETO, "
        "Krdw9910.PUBDECRETO, Krdw9910.CLASSIFICA, Krdw9910.FLAGS, Krdw9910.STATUS, Krdw9910.TIPAMPEXT, "
        "Krdw9910.NUMAMPEXT, Krdw9910.DATAMPEXT, Krdw9910.PUBAMPEXT, Krdw9910.TIPDECEXT, Krdw9910.NUMDECEXT, "
        "Krdw9910.DATDECEXT, Krdw9910.PUBDECEXT, Krdd9910.CODIGO CODEVENTO, Krdd9910.DESCRICAO, "
        "Krdd9910.NATUREZA\n"
        "FROM \"KRDD9910.DBF\" Krdd9910\n"
        "LEFT OUTER JOIN \"KRDW9910.DBF\" Krdw9910 ON (Krdw9910.CODIGO = Krdd9910.CODIGO)\n");
    if (eventos == EventosReferencia::EmVigor)
        eventosSql += QStringLiteral("WHERE (Krdw9910.DATDECEXT IS NULL) AND (Krdw9910.NUMDECEXT IS NULL) "
                                     "AND (Krdw9910.STATUS = \"1\")\n");
    // Added last because it must follow the optional WHERE.
    eventosSql += QStringLiteral("ORDER BY CODEVENTO");
    QryEventos.setSql(eventosSql);
    QryEventos.open();
}

} // namespace krd::files
