// What the employee record's field exits make of a typed text: documents and bank parts brought to their
// fixed widths with leading zeros.
#pragma once

#include <QString>

namespace krd {

// A non-empty text shorter than `tamanho` with leading "0" up to it; an empty or long enough one as it is.
QString CompletaComZeros(const QString &texto, int tamanho);

// The bank, agency and account parts on leaving their edits: a blank part becomes all zeros; the bank is read
// as a whole number and written with three digits ("1" -> "001"; `ok` false and the text as typed when it is
// not a number), agency and account get leading zeros up to 5 and 12.
QString SaidaBanco(const QString &texto, bool *ok);
QString SaidaAgencia(const QString &texto);
QString SaidaConta(const QString &texto);
// On entering a bank part: an all-zero value ("000", "00000", "000000000000") is cleared.
QString EntradaBancaria(const QString &texto);

} // namespace krd
