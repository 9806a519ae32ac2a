// The month's SIM delivery from the selection window's SIM page: the ten kinds in their order into the
// database folder's "SIM/<yyyymm>" folder, named as the import reads them ("DA200703.OUT", "AP200703.CPF" ...,
// "AF200703.CPF"), with one critique log for the run (CRITICAS/SIM_<AM>.TXT).
#pragma once

#include "files/contexto.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace krd::kinds {
struct Context;
}

namespace krd::files {

inline constexpr const char *kSimKind = "GERASIM";

// The file name of a kind ("DA805") in a year-month ("200703").
QString nomeArquivoSIM(const QString &id, const QString &anoMes);
// The folder of a month's files: <database folder>/SIM/<yyyymm>/ (created; a link there refused, Recusa).
QString pastaArquivosSIM(const Context &c);

// Runs every kind into `pasta` (with its trailing separator); c.criticas open. Returns kind -> file written
// (nothing when the payroll agents' file wrote no line and the month was undone).
// Throws Recusa before any file exists when the page's values cannot make the files.
// The month is held meanwhile ("SIM/.GERACAO_<AM>.LCK" of the database folder, out of the month's listing): another workstation's run of it is refused with
// its holder's name (Recusa); a former run of the month that stopped before its end is told first.
QMap<QString, QString> geraSIM(const Context &c, const QStringList &memoVinculos, const QString &pasta);
// The run itself, under a hold the caller took.
QMap<QString, QString> geraMesSIM(const Context &c, const QStringList &memoVinculos, const QString &pasta);

// The kind "GERASIM" of the Arquivos menu ("SIM") and its run.
void GerarSIM(kinds::Context &c);

} // namespace krd::files
