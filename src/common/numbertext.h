// Numbers written into fixed-width fields and amounts written in words. Masks as in common/numberformat.h.
#pragma once

#include <QString>

namespace krd {

// The value formatted with the mask, kept to 20 characters, with blanks on the left up to the mask's length:
// ("###,##0.00", 1234.5) gives "  1.234,50".
QString FormataNumeroAlinhado(const QString &mask, double value);
// The value with the mask "####" + intMask + "." + decMask and every "," removed: a fixed number of decimals
// without separator, as fixed-width files want ("0", "00", 12.5 gives "1250").
QString FormataNumeroSemVirgula(const QString &intMask, const QString &decMask, double value);
// The value in general form with "." as the decimal separator ("318.2").
QString FloatToStrPonto(double value);
// The amount text ("2.500,01") written in Portuguese words, in capitals, for cheques and receipts:
// "DOIS MIL E QUINHENTOS REAIS E UM CENTAVO". "" for an empty text or a zero amount.
QString ValorPorExtenso(const QString &amount);

} // namespace krd
