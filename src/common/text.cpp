/*
 * Pads, cuts, searches and converts texts; each call works on its arguments alone, so the order of
 * calls does not matter. The filling routines take their blanks from one helper, and the marker
 * searches answer an absent marker with an empty text. Only the digit reader throws an error of
 * its own.
 */
#include "common/text.h"

#include "common/errors.h"

#include <limits>

namespace krd {

QString Espacos(int count)
{
    return count > 0 ? QString(count, u' ') : QString();
}

QString CompletaDireita(const QString &text, int width)
{
    if (width <= 0)
        return {};
    return text.size() >= width ? text.left(width) : text + Espacos(width - int(text.size()));
}

QString CompletaEsquerda(const QString &text, int width)
{
    if (width <= 0)
        return {};
    return text.size() >= width ? text.left(width) : Espacos(width - int(text.size())) + text;
}

QString CompletaZerosEsquerda(const QString &text, QChar ch, int width)
{
    QString sem = text;
    sem.remove(ch);
    return sem.size() >= width ? sem : QString(width - int(sem.size()), QLatin1Char('0')) + sem;
}

QString CentralizaTexto(const QString &text, int width)
{
    if (text.size() >= width)
        return text;
    // An odd blank goes to the right: with 5 to spread, 2 stand before the text and 3 after it.
    const int free = width - int(text.size());
    return Espacos(free / 2) + text + Espacos(free - free / 2);
}

QString RepeteTexto(const QString &text, int width)
{
    if (text.isEmpty() || width <= 0)
        return {};
    QString out;
    out.reserve(width + text.size());
    // Whole copies may overshoot before the cut: "-=" at width 5 grows to 6 characters and is cut
    // to "-=-=-".
    while (out.size() < width)
        out += text;
    out.truncate(width);
    return out;
}

QString TrocaCaractere(const QString &text, QChar oldChar, QChar newChar)
{
    QString out = text;
    if (newChar == u'|')
        out.remove(oldChar);
    else
        out.replace(oldChar, newChar);
    return out;
}

int ContaCaractere(const QString &text, QChar ch)
{
    return int(text.count(ch));
}

QString TiraAcentos(const QString &text)
{
    // Every accented Latin-1 letter, lower and upper case; "º" becomes the letter m, as the old texts have it.
    static const QString from = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜº"
                                               "äåèëìîïòöøùñýÿÄÅÈËÌÎÏÒÖØÙÑÝ");
    // Must stay parallel to the list above, character for character, since one index serves both.
    // Each letter becomes exactly one letter, so the text keeps its length.
    static const QString to = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCUm"
                                             "aaeeiiiooounyyAAEEIIIOOOUNY");
    QString out = text;
    for (QChar &c : out) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to[i];
    }
    return out;
}

qint64 SoNumeros(const QString &text)
{
    qint64 value = 0;
    for (QChar c : text) {
        // Signs and separators are skipped too, so "-12,50" gives 1250.
        if (c < u'0' || c > u'9')
            continue;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, because a signed overflow would be undefined. With
        // 922337203685477580 read so far, a 7 still fits and an 8 throws.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            throw ConversionError(QStringLiteral("'%1' não é um número válido").arg(text));
        value = value * 10 + digit;
    }
    return value;
}

QString LeMarcaObs(const QString &obs, const QString &marker)
{
    if (marker.isEmpty())
        return {};
    const qsizetype at = obs.indexOf(marker);
    if (at < 0)
        return {};
    QString value;
    for (qsizetype i = at + marker.size(); i < obs.size(); ++i) {
        const QChar c = obs[i];
        if (c == u' ' || c == u'#')
            break;
        value += c == u'_' ? QChar(u' ') : c;
    }
    return value;
}

QString ValorDaChave(const QString &text, const QString &key)
{
    if (key.isEmpty())
        return {};
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return {};
    qsizetype stop = at;
    qsizetype valueStart = -1;
    while (stop < text.size() && text[stop] > u' ') {
        // Each further "=" moves the start, so "K=A=B C" with key "K" gives "B". The scan begins
        // at the key itself, so an "=" inside the key counts as well.
        if (text[stop] == u'=')
            valueStart = stop + 1;
        ++stop;
    }
    return valueStart < 0 ? QString() : text.mid(valueStart, stop - valueStart);
}

} // namespace krd
