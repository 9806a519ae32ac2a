// Date routines. Date texts are "dd/mm/yyyy"; a null QDate is a blank date.
#pragma once

#include <QDate>
#include <QString>

namespace krd {

// The last day of the month as two digits ("02", "2007" gives "28"). Throws ConversionError for a month or
// year that is not a number or a month outside 1-12. A one- or two-digit year is taken in the 2000s.
QString UltimoDiaDoMes(const QString &month, const QString &year);
// The last day of the date's month; a null date stays null.
QDate UltimoDiaDaData(const QDate &date);
// "ddmmyy" or "ddmmyyyy" as "dd/mm/yyyy": "010106" gives "01/01/2006"; two-digit years "01".."19" are in the
// 2000s, the others in the 1900s (compared as text, so "5" gives 1905). Throws ConversionError for a
// one-character day or month, or a short year, that is not a digit.
QString NormalizaData(const QString &text);
// A date the operator typed, with or without its separators ("01/02/2007", "01022007", "010207"); null when
// the text is blank or not a date.
QDate DataDigitada(const QString &text);
// The date as "dd/mm/yyyy"; a null date is an empty text, never the zero date.
QString DataCurta(const QDate &date);
// Days from `first` to `second`; 0 when `second` is earlier or either date is null.
int DiferencaDatas(const QDate &first, const QDate &second);
bool AnoBissexto(int year);
// Days of the month (1-12) of the year; 0 for a month outside 1-12.
int DiasDoMes(int year, int month);

} // namespace krd
