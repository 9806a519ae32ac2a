// Check digits of the registration number (MATRICULA), CPF, CNPJ and PIS/PASEP, and the one check of these
// identifiers that every bank and federal file makes before it writes one.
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
// True when character 11 is the PIS/PASEP check digit of the first ten (weights 3, 2, 9 ... 2). False for a
// text that is not exactly 11 digits and for eleven zeros.
bool ValidaPIS(const QString &pis);

// What is wrong with an identifier a bank or federal body will check, as the operator reads it after the
// field's name ("CPF do responsável " + "não informado"): "não informado", "com caracteres que não são
// dígitos", "com quantidade de dígitos errada", "com dígito verificador errado"; empty when it is right. The
// usual punctuation of a typed identifier (". - /" and blanks) is allowed; one digit repeated throughout is
// refused like a wrong check digit (no such CPF, CNPJ or PIS is issued).
QString ProblemaCPF(const QString &cpf);
QString ProblemaCNPJ(const QString &cnpj);
QString ProblemaPIS(const QString &pis);
// The identifier's digits without its punctuation (what the files write once it has passed).
QString DigitosIdentificador(const QString &identificador);

} // namespace krd
