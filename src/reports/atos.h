// Acts (portarias), daily-allowance acts and declarations of a servant's trip: one row per servant of the
// documents query appended to "DADOSPORT", "DADOSDIA" or "DADOSDEC" of the documents folder
// (documentos_office.h). The trip's values are typed once on the selection window and repeated in every row.
//
//   QString erro; if (!confereAto(TipoAto::Diaria, opcoes, &erro)) ...
//   kinds::LinhaDocumento l = linhaAto(TipoAto::Diaria, entidade, servidor, opcoes, dados);
#pragma once

#include "reports/documentos_office.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace krd::selection {
struct OpcoesDocumento;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kTipoPortarias = "PORTARIAS";
inline constexpr const char *kTipoDiarias = "DIARIAS";
inline constexpr const char *kTipoDeclaracao = "DECLARACAO_DIARIAS";

enum class TipoAto { Portaria, Diaria, Declaracao };

// The field names of row 1: 43, 43 and 42.
QStringList camposAto(TipoAto t);

// The total of the allowances: number x value of one, both read with a decimal comma ("2,5" x "1.200,00");
// none when either is not a number.
std::optional<double> totalDiarias(const QString &quantidade, const QString &valor);

// Whether the values typed can give the documents; false with the reason in `erro` (dates typed that are
// not dates; for allowance acts and declarations the number and value of the allowances).
bool confereAto(TipoAto t, const selection::OpcoesDocumento &o, QString *erro);

// What a row takes besides the servant's record: the signatory, the names of the month's tables for the
// servant and today.
struct DadosAto {
    Signatario assina;
    QString funcao, setor; // the names of the servant's position and department
    double diaria = 0;     // the daily rate of the servant's position
    QDate hoje;
};
// The servant's own act is the appointment act of the complementary record (NUMDECRETO, DTDECRETO).
kinds::LinhaDocumento linhaAto(TipoAto t, const ds::DataSet &entidade, const ds::DataSet &servidor,
                               const selection::OpcoesDocumento &o, const DadosAto &d);

// The registered kinds: read DM_FILTRO->Qry_GeraArqWord (opened by the window), the entity register and the
// month's position and department tables; every row is computed before the workbook is touched.
void GerarPortarias(kinds::Context &c);
void GerarDiarias(kinds::Context &c);
void GerarDeclaracao(kinds::Context &c);

} // namespace krd::reports
