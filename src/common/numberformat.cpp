#include "common/numberformat.h"

#include <QList>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace krd {
namespace {

// value = (negative ? -1 : 1) × 0.d1d2d3… × 10^exponent; no digits means zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The shortest decimal that reads back as the same double: the form the operator typed and sees.
Decimal decompose(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
    return d;
}

// Keeps `significant` leading digits, a half away from zero.
void roundDigits(Decimal &d, int significant)
{
    if (significant >= int(d.digits.size()))
        return;
    if (significant < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[significant] >= '5';
    d.digits.resize(significant);
    if (up) {
        int i = significant - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

void roundDecimals(Decimal &d, int decimals)
{
    if (!d.digits.empty())
        roundDigits(d, d.exponent + decimals);
}

// Digit of weight 10^(power): power 0 the units, -1 the tenths.
char digitAt(const Decimal &d, int power)
{
    const int index = d.exponent - 1 - power;
    return index >= 0 && index < int(d.digits.size()) ? d.digits[index] : '0';
}

// Integer digits without leading zeros ("" for zero).
QString integerDigits(const Decimal &d)
{
    QString s;
    for (int p = d.exponent - 1; p >= 0; --p)
        s += QLatin1Char(digitAt(d, p));
    return s;
}

struct Token {
    enum Kind { Digit, Point, Literal } kind;
    QChar ch;     // '0' or '#' for a digit
    QString text; // for a literal
};

struct Section {
    QList<Token> tokens;
    int intPlaces = 0;  // digit placeholders before the point
    int fracPlaces = 0; // digit placeholders after it
    int minInt = 0;     // integer digits always shown
    int minFrac = 0;    // decimals always shown
    bool thousands = false;
};

QList<QStringView> splitSections(QStringView mask)
{
    QList<QStringView> out;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            out.append(mask.mid(start, i - start));
            start = i + 1;
        }
    }
    out.append(mask.mid(start));
    return out;
}

Section parseSection(QStringView mask)
{
    Section s;
    bool afterPoint = false;
    int firstIntZero = -1;
    int lastFracZero = -1;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'0' || c == u'#') {
            if (afterPoint) {
                if (c == u'0')
                    lastFracZero = s.fracPlaces;
                ++s.fracPlaces;
            } else {
                if (c == u'0' && firstIntZero < 0)
                    firstIntZero = s.intPlaces;
                ++s.intPlaces;
            }
            s.tokens.append({Token::Digit, c, {}});
        } else if (c == u'.') {
            if (!afterPoint) {
                afterPoint = true;
                s.tokens.append({Token::Point, c, {}});
            }
        } else if (c == u',') {
            s.thousands = true;
        } else if (c == u'\'' || c == u'"') {
            const qsizetype end = mask.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? mask.size() : end;
            s.tokens.append({Token::Literal, {}, mask.mid(i + 1, stop - i - 1).toString()});
            i = stop;
        } else {
            s.tokens.append({Token::Literal, {}, QString(c)});
        }
    }
    s.minInt = firstIntZero < 0 ? 0 : s.intPlaces - firstIntZero;
    s.minFrac = lastFracZero + 1;
    return s;
}

// A mask's sections, parsed once: the same few masks format every amount of a report or file.
struct ParsedMask {
    QString mask;
    QList<Section> sections;
    QList<bool> empty;
};

const ParsedMask &parsedMask(QStringView mask)
{
    thread_local std::vector<std::unique_ptr<ParsedMask>> cache; // the most recent last
    for (auto it = cache.rbegin(); it != cache.rend(); ++it)
        if ((*it)->mask == mask)
            return **it;
    auto parsed = std::make_unique<ParsedMask>();
    parsed->mask = mask.toString();
    for (const QStringView section : splitSections(mask)) {
        parsed->sections.append(parseSection(section));
        parsed->empty.append(section.isEmpty());
    }
    if (cache.size() >= 32)
        cache.erase(cache.begin());
    cache.push_back(std::move(parsed));
    return *cache.back();
}

QString render(const Section &s, const Decimal &d, bool minus)
{
    QString intDigits = integerDigits(d);
    if (intDigits.size() < s.minInt)
        intDigits.prepend(QString(s.minInt - intDigits.size(), u'0'));

    QString fracDigits;
    for (int j = 0; j < s.fracPlaces; ++j)
        fracDigits += QLatin1Char(digitAt(d, -1 - j));
    while (fracDigits.size() > s.minFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);

    const qsizetype n = intDigits.size();
    QString out;
    if (minus)
        out += u'-';
    // Digit at position p (from the right, 0 = units), with its thousands separator.
    auto putDigit = [&](qsizetype p) {
        out += intDigits[n - 1 - p];
        if (s.thousands && p > 0 && p % 3 == 0)
            out += u'.';
    };
    auto putAllIntegers = [&]() {
        for (qsizetype p = n - 1; p >= 0; --p)
            putDigit(p);
    };

    int intIndex = 0;
    int fracIndex = 0;
    bool integersDone = false;
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Token::Digit:
            if (intIndex < s.intPlaces) {
                const int r = s.intPlaces - 1 - intIndex;
                if (intIndex == 0) {
                    for (qsizetype p = n - 1; p >= r; --p)
                        putDigit(p);
                } else if (r < n) {
                    putDigit(r);
                }
                ++intIndex;
                integersDone = true;
            } else {
                if (fracIndex < fracDigits.size())
                    out += fracDigits[fracIndex];
                ++fracIndex;
            }
            break;
        case Token::Point:
            if (!integersDone) {
                putAllIntegers(); // a mask such as ".00" still shows the integer part
                integersDone = true;
            }
            if (!fracDigits.isEmpty())
                out += u',';
            break;
        case Token::Literal:
            out += t.text;
            break;
        }
    }
    return out;
}

QString generalForm(const Decimal &d, QChar point)
{
    if (d.digits.empty())
        return QStringLiteral("0");
    QString out;
    if (d.negative)
        out += u'-';
    const QString digits = QString::fromLatin1(d.digits.data(), qsizetype(d.digits.size()));
    if (d.exponent > 15 || d.exponent < -3) {
        out += digits[0];
        if (digits.size() > 1)
            out += point + digits.mid(1);
        out += u'E' + QString::number(d.exponent - 1);
    } else if (d.exponent <= 0) {
        out += u'0' + QString(point) + QString(-d.exponent, u'0') + digits;
    } else if (digits.size() <= d.exponent) {
        out += digits + QString(d.exponent - digits.size(), u'0');
    } else {
        out += digits.left(d.exponent) + point + digits.mid(d.exponent);
    }
    return out;
}

} // namespace

QString formatFloat(QStringView mask, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (mask.isEmpty())
        return floatToStr(value);

    const ParsedMask &m = parsedMask(mask);
    const qsizetype count = m.sections.size();
    auto present = [&](int index) { return index < count && !m.empty[index]; };
    int index = value < 0 && present(1) ? 1 : 0;
    const Section *section = &m.sections[present(index) ? index : 0];
    Decimal d = decompose(value);
    roundDecimals(d, section->fracPlaces);
    if (d.digits.empty() && present(2)) {
        index = 2;
        section = &m.sections[2];
    }
    // A value that rounds to zero shows no minus sign; the negative section carries its own.
    const bool minus = d.negative && !d.digits.empty() && index == 0;
    return render(*section, d, minus);
}

double roundTo(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Most values come already rounded (amounts in cents). When value is the double nearest n / 10^decimals
    // for a whole n, its shortest decimal has no more decimals than that and reads back as value itself:
    // there is nothing to round, and the text work below would give value again.
    static constexpr double kEscalas[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals >= 0 && decimals < int(std::size(kEscalas))) {
        const double escala = kEscalas[decimals];
        const double x = value * escala;
        const double inteiro = std::round(x);
        if (inteiro / escala == value)
            return value == 0 ? 0.0 : value;
        // A value computed from others (a rate of an amount) lies between two steps. Its shortest decimal is
        // within half a unit in the last place of it: below 10^9 steps, less than 10^-6 of a step away, with
        // x's own error. Unless x is that near a half step, the decimal and x round to the same whole number
        // of steps, whose nearest double the division gives (the number and the scale are exact).
        const double fracao = std::abs(x - std::trunc(x));
        if (std::abs(x) < 1e9 && std::abs(fracao - 0.5) > 1e-6)
            return inteiro == 0 ? 0.0 : inteiro / escala;
    }
    Decimal d = decompose(value);
    roundDecimals(d, decimals);
    if (d.digits.empty())
        return 0.0;
    const std::string text = (d.negative ? "-0." : "0.") + d.digits + 'e' + std::to_string(d.exponent);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

QString floatToStr(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    Decimal d = decompose(value);
    roundDigits(d, 15);
    return generalForm(d, decimalSeparator);
}

} // namespace krd
