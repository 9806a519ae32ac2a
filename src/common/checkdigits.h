// Check digits of the registration number (MATRICULA), CPF and CNPJ.
#pragma once

#include <QString>

namespace krd {

// The mod-11 check digit of a digit text, weights length+1 down to 2 from the left; "0" when the remainder is
// 0 or 1. MATRICULA is shown as its six digits, "-" and this digit. Throws ConversionError for a non-digit.
QString DigitoModulo11(const QString &digits);
// True when characters 10-11 are the CPF check digits of the first nine. Only the digits are tested: eleven
// zeros pass. False for a text that is not exactly 11 digits.
bool ValidaCPF(const QString &cpf);
// True when characters 13-14 are the CNPJ check digits of the first twelve; fourteen zeros pass. False for a
// text that is not exactly 14 digits.
bool ValidaCNPJ(const QString &cnpj);

} // namespace krd
