// The reference data the court generators of one run read (AbrirTabelasReferencia): the bond parameters,
// the organ codes of the departments and three queries of the run's month, opened once on the run's
// connection and kept while the object lives. Generators locate rows in the queries and never close them.
//
//   ReferenciasSIM ref(contexto, Frm_Principal->MemoVinculos);
//   const QString orgao = ref.CodigoOrgao(lotacao, 0), unidade = ref.CodigoOrgao(lotacao, 1);
//   if (orgao == "XX" || unidade == "XX") continue;             // not reported to the court
//   ref.QryDadosTCM.locate("MATRICULA", matricula);
#pragma once

#include "platform/sql/query.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace sql {
class Connection;
}

namespace krd::files {

struct Context;

// The three forms of the organ code of a department: the SIM files take the first two characters of
// CODORGAO; the court personnel files its first five and the eContas file all of it, both writing "XX" for
// "99999" (a department the court does not know).
enum class FormaOrgao { Sim, Sagres, EContas };

// The organ data of the active departments (KRDW9906.DBF rows with STATUS "1"), read once.
class TabelaOrgaos {
public:
    TabelaOrgaos() = default;
    explicit TabelaOrgaos(sql::Connection &connection);

    // Mode 0 the organ code (the row of the department's secretaria: its first three characters + "000"),
    // mode 1 the budget-unit code (the department's own row); empty when there is no active row or for another
    // mode. In every form "XX" marks a department that is not reported to the court.
    QString CodigoOrgao(const QString &lotacao, int modo, FormaOrgao forma = FormaOrgao::Sim) const;

private:
    QHash<QString, QString> m_orgaos; // CODIGO -> CODORGAO of its first active row in code order
};

// The events the reference query keeps: the SIM files take the active events not extinct (no extinction
// act), the court personnel files, SIAI and eContas every event with its court data.
enum class EventosReferencia { EmVigor, Todos };

class ReferenciasSIM {
public:
    // Reads the bond parameters from `memoVinculos` (the entity's court lines) and opens the queries on the
    // context's connection for the context's month. A query that cannot open throws the database's error.
    // `abreDadosTCM` false leaves QryDadosTCM closed, its statement set, for a caller that reads the table
    // otherwise and opens the query only when it must.
    ReferenciasSIM(const Context &contexto, const QStringList &memoVinculos,
                   EventosReferencia eventos = EventosReferencia::EmVigor, bool abreDadosTCM = true);
    ReferenciasSIM(const ReferenciasSIM &) = delete;
    ReferenciasSIM &operator=(const ReferenciasSIM &) = delete;

    QString CodigoOrgao(const QString &lotacao, int modo, FormaOrgao forma = FormaOrgao::Sim) const
    {
        return orgaos.CodigoOrgao(lotacao, modo, forma);
    }

    // 100 characters, ten per bond (codigos_sim.h).
    QString ParametrosVinculo;
    TabelaOrgaos orgaos;
    // The month's positions (CODIGO, CARGO, CBO) with their court data (TIPOCARGO, CODTCM, TCMDADOS).
    sql::Query QryCargo;
    // The servants' court data of KRDW9915.DBF (MATRICULA, the acts, the re-admission, PARAMTCM ...).
    sql::Query QryDadosTCM;
    // The events' court data (CODIGO, CODTCM, DESCTOTAL, the acts, FLAGS, STATUS ...) with CODEVENTO,
    // DESCRICAO and NATUREZA of the event catalogue, in code order.
    sql::Query QryEventos;
};

} // namespace krd::files
