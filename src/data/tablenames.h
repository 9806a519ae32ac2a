// The naming rule of the database folder's tables and the month conversions.
//
// Per-entity tables are "KRDD" + entity code + two-digit table number + "." + extension: the month code for
// the monthly tables, "C" + month number for the complementary payroll, "D" + two-digit year for the 13th
// salary, "DBF" for the yearly ones. SQL texts and names may carry the templates "KRDDXX" and ".MMM", which
// `AjustaNomeTabelas` expands. Everything here is pure: the session's entity, month and year are arguments
// (the main window wraps these with its own state).
#pragma once

#include <QString>
#include <QStringList>

namespace krd {

// The month codes in order, JAN .. DEZ.
extern const QStringList SiglaMes;

// 1..12 for a month code (any letter case, surrounding blanks ignored); 0 for anything else.
int NumeroDoMes(const QString &codigo);

// Month code -> two-digit number: "DEZ" -> "12". Empty for an unknown code.
QString MesNumero(const QString &codigo);
// Month number 1..12 -> month code: 3 -> "MAR". Empty outside 1..12.
QString NomeMes(int mes);
// Same as NomeMes: the extension of the monthly tables.
QString ExtensaoMes(int mes);
// Month code -> full month name: "MAR" -> "MARÇO". Empty for an unknown code.
QString MesExtenso(const QString &codigo);
// Month code -> two-digit month number, as shown with "/" and the year: "MAR" -> "03".
QString MesCompetencia(const QString &codigo);

// Expands the table-name templates of a text (a whole SQL statement or a single name): every "XX" right after
// "KRDD" (in any letter case) becomes `entidade`, and every ".MMM" (any letter case) becomes "." + `mes`.
// Aliases written with the template change with their tables. Nothing else of the text changes.
QString AjustaNomeTabelas(const QString &texto, const QString &entidade, const QString &mes);

// Extension of the complementary payroll of a month (1..12): "C03". Empty outside 1..12.
QString ExtensaoComplementar(int mes);
// Extension of the 13th-salary table of a year: 2006 -> "D06".
QString ExtensaoDecimo(int ano);
// "KRDD" + entity + two-digit table number + "." + extension: (01, 2, "MAR") -> "KRDD0102.MAR".
QString NomeTabelaEntidade(const QString &entidade, int numero, const QString &extensao);

// Expands a catalogue template into a file name: "XX" after "KRDD" -> entity; extension "MMM" -> month code;
// "Cmm" -> "C" + month number; "DYY" -> "D" + two-digit year. A template without these comes back unchanged.
// The previous year's database folder of a year folder ("…/2007/" → "…/2006/").
QString PastaAnoAnterior(const QString &pasta, int ano);

QString ExpandeModelo(const QString &modelo, const QString &entidade, const QString &mes, int ano);

} // namespace krd
