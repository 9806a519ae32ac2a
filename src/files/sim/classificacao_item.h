// How a pay item is classified for the court, the same in the SIM text files and the SIM tables: the fixed
// payroll columns' pseudo codes and their groups, the kind (earning or deduction) and class of an event from its
// court data, and the accounting classification's overrides for the family allowance and maternity pay.
//
//   const QString codigo = DobraItemDecimo("YA");                  // "K8": the 13th's INSS is the month's
//   TipoItemRemuneratorio(flags, natureza)                          // "R", "D" or ""
//   ClasseDeclarada(flags)                                          // the class letter of an earning, or ""
#pragma once

#include <QString>

namespace krd::files {

// The pseudo codes of the termination payments ("W6".."Y5") and of the 13th salary ("Y6".."YC").
bool ItemDeRescisao(const QString &codigo);
bool ItemDeDecimo(const QString &codigo);

// The 13th salary's INSS, income tax and municipal pension are reported as the month's: "YA" -> "K8",
// "YB" -> "K9", "YC" -> "W1"; any other code unchanged.
QString DobraItemDecimo(const QString &codigo);

// The three-character court code of a fixed column's pseudo code before any CODTCM: "90", "91" or "92" for
// "K", "W" or "Y", and the code's second character ("K1" -> "901"). Empty when the second character is not a
// digit (a code the critique reports as incorrect).
QString CodigoBaseItemFixo(const QString &codigo);

// "R" (earning) when the event's FLAGS begins with "1", "D" (deduction) when with "2"; otherwise "R" for the
// nature "P" and "D" for "D"; empty when neither tells.
QString TipoItemRemuneratorio(const QString &flags, const QString &natureza);

// The class an earning's FLAGS declare (its second character), or empty when blank.
QString ClasseDeclarada(const QString &flags);

// What the accounting classification of an item becomes for a servant: the family allowance (accounting item
// "0915") is extra-budgetary for a servant under the general social security (INSS withheld or "R/INSS" in his
// note) and budgetary under the own pension fund (municipal pension withheld or "R/PREV"); maternity pay (the
// payroll note holds "GESTANTE") follows the same rule for any other item. A department's note "#SF=O#" or
// "#SF=E#" turns the result back. `classe` is the accounting file's class ("X" when it has none).
struct ServidorClassificacao {
    double inss = 0;
    double imposto = 0;   // the municipal pension
    QString obs;          // the servant's note
    QString obsFolha;     // the note of his payroll row
    QString obsLotacao;   // the note of his department
};
QString ClasseContabilServidor(const QString &classe, const QString &itemContabil, const ServidorClassificacao &s);

} // namespace krd::files
