// The code families of the payroll row: the pseudo event codes of its fixed columns (CodigoItemFixo) and its
// variable event slots (SlotEvento).
//
// A payroll row (table 02, FOLHA) has fixed columns for the fixed items of pay and the slots 1..9, plus
// 11..17 when the session's EventosEstendidos is set (there is no slot 10). Slot n is the five columns
// COD n, PERC n, VALOR n, QUANT n and TEMPO n. Every walk over a row's events covers 1..9 and then 11..17.
#pragma once

#include <QList>
#include <QString>

namespace ds {
class DataSet;
}

namespace krd {

namespace CodigoItemFixo {
inline constexpr char Salario[] = "K1";
inline constexpr char Aulas[] = "K2";
inline constexpr char HorasExtras[] = "K3"; // PERC 50 and PERC 100 are two fixed items
inline constexpr char AdicionalNoturno[] = "K4";
inline constexpr char PoDeGiz[] = "K5";
inline constexpr char Adiantamento[] = "K6";
inline constexpr char Faltas[] = "K7";
inline constexpr char INSS[] = "K8";
inline constexpr char IRRF[] = "K9";
inline constexpr char Previdencia[] = "W1";
inline constexpr char ISS[] = "W2";
inline constexpr char ValeTransporte[] = "W3";
inline constexpr char ContribuicaoSindical[] = "W4";
inline constexpr char SalarioFamilia[] = "W5";
// Termination items, read from the termination row and never written back to the payroll row.
inline constexpr char AvisoPrevio[] = "W6";
inline constexpr char FeriasProporcionais[] = "W7";
inline constexpr char FeriasVencidas[] = "W8";
inline constexpr char AdicionalFerias[] = "W9";
inline constexpr char DecimoProporcional[] = "Y1";
inline constexpr char INSSDecimo[] = "Y2";
inline constexpr char PrevidenciaDecimo[] = "Y3";
inline constexpr char IRRFFerias[] = "Y4";
inline constexpr char IRRFDecimo[] = "Y5";

// Group literals; membership is a substring test of the code in the literal.
inline constexpr char ItensRescisao[] = "W6,W7,W8,W9,Y1,Y2,Y3,Y4,Y5";           // payroll row, employee form
inline constexpr char ItensRescisaoFechamento[] = "W6_W7_W8_W9_Y1_Y2_Y3_Y4_Y5"; // closing, reports, files
inline constexpr char ItensDecimo[] = "Y6_Y7_Y8_Y9_Y0_YA_YB_YC";                // 13th-salary items

// Whether the two-character `codigo` belongs to the group literal. A code of another length never does
// (an empty code would otherwise be inside every literal).
bool pertence(const QString &codigo, const char *grupo);
} // namespace CodigoItemFixo

namespace SlotEvento {
// The slot numbers of a payroll row, in walking order: 1..9, then 11..17 when `estendidos`.
QList<int> numeros(bool estendidos);
// The column of a slot: ("COD", 11) -> "COD11".
QString coluna(const char *prefixo, int slot);
// Whether slot n of the dataset's current row is free: its COD and its VALOR read as empty text. A slot
// whose columns the table lacks is not free.
bool livre(const ds::DataSet &folha, int slot);
} // namespace SlotEvento

} // namespace krd
