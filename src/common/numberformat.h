// Number masks and rounding, the one place where amounts become text.
//
// Mask characters: "0" a required digit, "#" an optional digit, the first "." the decimal point, a "," anywhere
// turns on thousands grouping, text in '...' or "..." is copied, any other character is copied; up to three
// sections "positive;negative;zero" may be given (an empty section falls back to the first). The output always
// uses "," for decimals and "." for thousands, whatever the system or Qt locale. A half rounds away from zero on
// the value's shortest decimal form, so 2.675 with "0.00" gives "2,68" although the binary double lies just
// below 2.675.
//
//   formatFloat("#,##0.00", 1234.5)  -> "1.234,50"
//   formatFloat("000000", 42)        -> "000042"
//   roundTo(2.675, 2)                -> 2.68
#pragma once

#include <QString>

namespace krd {

// The value formatted with the mask. An empty mask gives floatToStr(value). NaN gives "NAN", infinities
// "INF"/"-INF". Scientific masks ("0.00E+00") are not supported: their letters are copied as text.
QString formatFloat(QStringView mask, double value);

// The value rounded to the given number of decimals (negative: to tens, hundreds ...), a half away from zero.
double roundTo(double value, int decimals);

// The value in general form: at most 15 significant digits, no thousands grouping, trailing zeros dropped,
// scientific ("1E20", "1,5E-7") for very large or small magnitudes.
QString floatToStr(double value, QChar decimalSeparator = QLatin1Char(','));

} // namespace krd
