// Receipts of a chosen event: one row per servant and dependant (whose note ends with the typed mark) paid
// under the event in the month, appended to "DADOSREC" of the documents folder (documentos_office.h).
//
//   ConsultaRecibos q = consultaRecibos(estado, entidade);   // statement and values; q.mensagem when refused
//   kinds::LinhaDocumento l = linhaRecibo(entidade, dependente, dados);
#pragma once

#include "reports/documentos_office.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantMap>

namespace krd::selection {
struct SelectionState;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kTipoRecibos = "RECIBOS";
inline constexpr const char *kSemRecibos = "Nào Existe Recibos para os Colaboradores selecionados ";
extern const char *const kCamposRecibo[38];

// "MAR" -> "Março"; an unknown code gives an empty text.
QString nomeMes(const QString &codigo);

// VALORn of the lowest slot n (1..9) whose CODn is `evento`; 0 when none holds it.
double valorRecibo(const ds::DataSet &linha, const QString &evento);

struct ConsultaRecibos {
    QString sql;
    QVariantMap parametros;
    QString mensagem; // set when the selection cannot give receipts (nothing written)
};
// The receipts statement of the month: personnel, payroll and dependants joined on MATRICULA, the selection's
// condition (or the typed registrations), the event in any slot and the dependant's note ending with the mark.
// Typed values travel as parameters.
ConsultaRecibos consultaRecibos(const selection::SelectionState &e, const QString &entidade);

struct DadosRecibo {
    QString evento, nomeEvento;
    Signatario assina;
    std::optional<QDate> dataRecibo; // DATA_REC written only when a receipt date is typed
    QDate hoje;
    QString mes, ano;
    QHash<QString, QString> cargos; // position CODIGO -> CARGO: the position's name (FUNCAO_CONTRATADO)
};
kinds::LinhaDocumento linhaRecibo(const ds::DataSet &entidade, const ds::DataSet &linha,
                                  const DadosRecibo &d);

// The registered kind: reads DM->Qry_ConsDependente (opened here), the entity register and the event catalogue.
void GerarRecibos(kinds::Context &c);

} // namespace krd::reports
