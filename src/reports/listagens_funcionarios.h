// The employee listings run from the selection window: the simple listings (birthdays, admissions, dismissed
// employees, terminations), the grouped listings (FGTS, bank accounts, salaries), the event listing and the vacation
// listing, all on the listing base (reports/listagens.h); and the per-employee sheets: the attendance sheets
// and the vacation calculation.
#pragma once

#include "reports/regras_listagens.h"

#include <QHash>
#include <QString>

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kListAniversariantesKind = "LISTANIVERSARIO";
inline constexpr const char *kListAdmitidosKind = "LISTADMISSAO";
inline constexpr const char *kListDemitidosKind = "LISTDEMITIDOS";
inline constexpr const char *kListRescisoesKind = "LISTRESCISAO";
inline constexpr const char *kListFgtsKind = "LISTFGTS";
inline constexpr const char *kListContasKind = "LISTCONTACORRENTE";
inline constexpr const char *kListSalariosKind = "LISTSALARIOS";
inline constexpr const char *kListEventosKind = "LISTEVENTOS";
inline constexpr const char *kCriticaEventosKind = "CRITICAEVENTOS";
inline constexpr const char *kListFeriasKind = "LISTFERIAS";
inline constexpr const char *kFolhaFreqKind = "FOLHAFREQ";
inline constexpr const char *kCalcFeriasKind = "CALCULOFERIAS";

void runListAniversariantes(kinds::Context &c);
void runListAdmitidos(kinds::Context &c);
void runListDemitidos(kinds::Context &c);
// The terminations of the months ComboBoxMesImp .. ComboBoxMes of the working year.
void runListRescisoes(kinds::Context &c);
void runListFgts(kinds::Context &c);
void runListContas(kinds::Context &c);
void runListSalarios(kinds::Context &c);
void runListEventos(kinds::Context &c);
// The chosen item in the month ComboBoxMesImp and in the selected month, per servant who has it in either.
void runCriticaEventos(kinds::Context &c);
// The critique of one servant's item: "INCLUÍDO", "EXCLUÍDO", "ALTERADO" or empty when it did not change.
QString criticaDoItem(const QString &valorAnterior, const QString &qtdAnterior, const QString &valorAtual,
                      const QString &qtdAtual);
void runListFerias(kinds::Context &c);
void runFolhaFreq(kinds::Context &c);
void runCalcFerias(kinds::Context &c);

// Each servant's current vacation row (by MATRICULA): the last of his rows of the vacations table, the
// latest vacation year and month last. Empty when the table does not exist.
QHash<QString, FeriasAtuais> carregaFerias(kinds::Context &c);

// Registers the kinds above (with the selection).
void registerListingKinds();

} // namespace krd::reports
