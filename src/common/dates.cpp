/*
 * Converts dates between operator text and QDate, and answers small calendar questions.
 * UltimoDiaDoMes and NormalizaData throw ConversionError on text that is not a number where they
 * need one; DataDigitada builds on NormalizaData and turns that error into a null date. The
 * functions that take a QDate answer an invalid one with an empty result or 0.
 */
#include "common/dates.h"

#include "common/errors.h"

namespace krd {
namespace {

int toInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' não é um número válido").arg(text));
    return value;
}

} // namespace

QString UltimoDiaDoMes(const QString &month, const QString &year)
{
    const int m = toInt(month);
    int y = toInt(year);
    // A year of one or two characters belongs to the 2000s: "07" is 2007.
    if (year.trimmed().size() <= 2)
        y += 2000;
    if (m < 1 || m > 12 || y < 1)
        throw ConversionError(QStringLiteral("'01/%1/%2' não é uma data válida").arg(month, year));
    return QStringLiteral("%1").arg(QDate(y, m, 1).daysInMonth(), 2, 10, QLatin1Char('0'));
}

QDate UltimoDiaDaData(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QDate(date.year(), date.month(), date.daysInMonth());
}

// Reads by position, two characters each for day and month and up to four for the year, without
// separators: "1 2 07" gives "01/02/2007". It does not check that the date exists.
QString NormalizaData(const QString &text)
{
    QString day = text.mid(0, 2).trimmed();
    QString month = text.mid(2, 2).trimmed();
    QString year = text.mid(4, 4);
    auto pad = [](QString &part) {
        if (part.size() == 1) {
            const int v = toInt(part);
            if (v >= 1 && v <= 9)
                part.prepend(u'0');
        }
    };
    pad(day);
    pad(month);
    if (!year.isEmpty() && year.size() < 4) {
        const int v = toInt(year);
        // The comparison is by text: "00" and "19" become 2000 and 2019, while "20" and "99"
        // become 1920 and 1999.
        const bool twentyFirst =
            QString::compare(year, QLatin1String("0")) > 0 && QString::compare(year, QLatin1String("20")) < 0;
        year = QString::number(v + (twentyFirst ? 2000 : 1900));
    }
    return day + u'/' + month + u'/' + year;
}

QDate DataDigitada(const QString &text)
{
    QString digits = QString(text).remove(u'_').trimmed();
    // "1/2/2007": each part of a separated date on its own.
    const QStringList parts = digits.split(u'/');
    if (parts.size() == 3 && parts[0].size() <= 2 && parts[1].size() <= 2)
        digits = parts[0].rightJustified(2, u'0') + parts[1].rightJustified(2, u'0') + parts[2];
    else
        digits.remove(u'/');
    // An empty mask with slashes does not stop here: its three empty parts become "0000", which
    // fromString then rejects, again giving a null date.
    if (digits.isEmpty())
        return {};
    try {
        // fromString also refuses impossible days such as 31/02/2007.
        return QDate::fromString(NormalizaData(digits), QStringLiteral("dd/MM/yyyy"));
    } catch (const ConversionError &) {
        return {};
    }
}

QString DataCurta(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

int DiferencaDatas(const QDate &first, const QDate &second)
{
    // Dates in reverse order count as 0, never negative. The first day is not counted: 01/02 to
    // 02/02 is 1.
    if (!first.isValid() || !second.isValid() || second < first)
        return 0;
    return int(first.daysTo(second));
}

bool AnoBissexto(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DiasDoMes(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index below; February 2008 gives 28 + 1 = 29.
    if (month < 1 || month > 12)
        return 0;
    return kDays[month - 1] + (month == 2 && AnoBissexto(year) ? 1 : 0);
}

} // namespace krd
