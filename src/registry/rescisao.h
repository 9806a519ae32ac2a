// The files of a servant's termination in the working month: the entity's termination table
// ("KRDD" + entity + "28.DBF", one row per servant), the termination acts (KRDW9928.DBF) and the situation
// word "RESCISAO" in the servant's payroll row of the month (table 02). The event list of the month is the
// employee window's (it adds or removes the advance discount and writes the list back).
//
//   krd::LocalRescisao l{pasta, "01", "MAI", "2007", "05", "000123-6"};
//   krd::ValoresRescisao v; QString obs;
//   bool existe = krd::LeRescisao(l, v, obs);
//   krd::CopiaRescisao antes = krd::GravaRescisao(l, v);   // all three files, or none (rethrows)
//   krd::RestauraRescisao(l, antes);                        // puts back what the save changed
//   krd::CancelaRescisao(l);                                // the two deletes and the situation word
//
// A termination, leave or cancellation adds or removes only its own situation word in the payroll OBS; the
// tax tags ("/1", "/2" ...) and other words stay.
#pragma once

#include "registry/rescisao_calculo.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace krd {

struct LocalRescisao {
    QString pasta;          // the database folder
    QString codigoEntidade; // the XX of the table names
    QString mes;            // the working month's code ("MAI")
    QString ano;            // the working year ("2007")
    QString mesNumero;      // the working month's number ("05")
    QString matricula;
};

// What the termination's files held before a save, to put them back.
struct CopiaRescisao {
    std::optional<QList<QVariant>> linhaRescisao; // the servant's row of the termination table
    bool tinhaAto = false;                         // the servant had a row of termination acts
    std::optional<QString> obsFolha;               // the payroll OBS (nullopt: no payroll row)
};

inline const char *kSituacaoRescisao = "RESCISAO";

// The servant's termination row into `v` (dates, values; the advance is left as it was) and its remark into
// `obs`; false when the servant has none (or the table does not exist).
bool LeRescisao(const LocalRescisao &l, ValoresRescisao &v, QString &obs);

// Writes the termination: the servant's row of the termination table (created when missing; MATRICULA,
// ANORESC, MESRESC and the values), his row of termination acts when missing, and "RESCISAO" into his
// payroll OBS. A failure puts back what was written and rethrows. Returns what the files held before.
CopiaRescisao GravaRescisao(const LocalRescisao &l, const ValoresRescisao &v);
void RestauraRescisao(const LocalRescisao &l, const CopiaRescisao &c);

// Deletes the servant's rows of the termination table and of the termination acts and removes "RESCISAO"
// from his payroll OBS. A missing table has nothing to delete.
void CancelaRescisao(const LocalRescisao &l);

} // namespace krd
