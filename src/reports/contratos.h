// Contracts and contract addenda: one row per servant of the documents query appended to "DADOSCONT" or
// "DADOSADIT" of the documents folder (the Office documents of documentos_office.h).
//
//   PeriodoContrato p = periodoContrato(opcoes, admissao, hoje, ini, fim, &erro);
//   kinds::LinhaDocumento l = linhaContrato(entidade, servidor, quemAssina, p, hoje);
#pragma once

#include "reports/documentos_office.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace krd::selection {
struct OpcoesDocumento;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kTipoContratos = "CONTRATOS";
inline constexpr const char *kTipoAditivos = "ADITIVOS";
extern const char *const kCamposContrato[41];
extern const char *const kCamposAditivo[36];

// Education level of GRINSTR ("5" -> "Ginasial Completo"; anything outside "0".."9" -> "Não Informado").
QString grauInstrucao(const QString &codigo);

struct PeriodoContrato {
    QDate inicio, fim;
};
// The contract's period: item 1 counts `dias` calendar days from the admission date (from today when there is
// none); any other item takes the period typed. A period that cannot be had (days not a whole number, period
// not typed) gives false and the reason in `erro`.
bool periodoContrato(const krd::selection::OpcoesDocumento &o, const QDate &admissao, const QDate &hoje,
                     const QDate &ini, const QDate &fim, PeriodoContrato *p, QString *erro);

// The signatories of the month's department table: secretaria code -> ASSINA2B/ASSINA2A.
struct Secretaria {
    bool assina2bNulo = true;
    QString assina2b, assina2a;
};
using Secretarias = QHash<QString, Secretaria>;
// The month's department table read once (its name from the session and the month chosen only); false with
// the reason in `erro` when the month has none.
bool leSecretarias(kinds::Context &c, Secretarias *s, QString *erro);

// The month's positions and departments by code: the names and the daily rate the documents show.
struct CadastrosMes {
    QHash<QString, QString> cargos;   // CODIGO -> CARGO
    QHash<QString, double> diarias;   // CODIGO -> DIARIA
    QHash<QString, QString> lotacoes; // CODIGO -> DESCRICAO
};
CadastrosMes leCadastrosMes(kinds::Context &c);

// Who signs for the servant's secretaria (first three characters of `lotacao` + "000").
Signatario quemAssina(const Secretarias &s, const QString &lotacao, const QString &edLot,
                      const ds::DataSet &entidade);

kinds::LinhaDocumento linhaContrato(const ds::DataSet &entidade, const ds::DataSet &servidor,
                                    const Signatario &assina, const PeriodoContrato &p, const QDate &hoje);
kinds::LinhaDocumento linhaAditivo(const ds::DataSet &entidade, const ds::DataSet &servidor,
                                   const Signatario &assina, const PeriodoContrato &p, const QDate &hoje);

// The registered kinds: read DM_FILTRO->Qry_GeraArqWord (opened by the window), the entity register and the
// month's department table; every row is computed before the workbook is touched.
void GerarContrato(kinds::Context &c);
void GerarAditivo(kinds::Context &c);

} // namespace krd::reports
