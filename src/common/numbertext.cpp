#include "common/numbertext.h"

#include "common/numberformat.h"
#include "common/text.h"

#include <array>

namespace krd {

QString FormataNumeroAlinhado(const QString &mask, double value)
{
    QString out = formatFloat(mask, value).left(20);
    while (out.size() < mask.size() && out.size() < 20)
        out.prepend(u' ');
    return out;
}

QString FormataNumeroSemVirgula(const QString &intMask, const QString &decMask, double value)
{
    return formatFloat(QStringLiteral("####") + intMask + u'.' + decMask, value).remove(u',');
}

QString FloatToStrPonto(double value)
{
    return floatToStr(value, u'.');
}

namespace {

const std::array<const char *, 10> kHundreds = {"",
                                                "cento ",
                                                "duzentos ",
                                                "trezentos ",
                                                "quatrocentos ",
                                                "quinhentos ",
                                                "seiscentos ",
                                                "setecentos ",
                                                "oitocentos ",
                                                "novecentos "};
const std::array<const char *, 10> kTens = {"",           "",          "vinte ",   "trinta ",  "quarenta ",
                                            "cinquenta ", "sessenta ", "setenta ", "oitenta ", "noventa "};
const std::array<const char *, 10> kTeens = {"dez ",    "onze ",      "doze ",      "treze ",   "quatorze ",
                                             "quinze ", "dezesseis ", "dezessete ", "dezoito ", "dezenove "};
const std::array<const char *, 10> kUnits = {"",       "um ",   "dois ", "tres ", "quatro ",
                                             "cinco ", "seis ", "sete ", "oito ", "nove "};

// 0-9 for a digit; -1 for a missing one or anything else (callers pass digits only).
int digitValue(QChar c)
{
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

// Words of up to three digits; a missing hundreds or tens digit is -1.
QString groupWords(int hundreds, int tens, int units)
{
    QString out;
    if (hundreds > 0) {
        out += hundreds == 1 && tens == 0 && units == 0 ? QStringLiteral("cem ")
                                                        : QString::fromUtf8(kHundreds[hundreds]);
        if (tens > 0 || units > 0)
            out += QStringLiteral("e ");
    }
    if (tens >= 2) {
        out += QString::fromUtf8(kTens[tens]);
        if (units > 0)
            out += QStringLiteral("e ");
    }
    if (tens == 1) {
        if (units >= 0)
            out += QString::fromUtf8(kTeens[units]);
    } else if (units > 0) {
        out += QString::fromUtf8(kUnits[units]);
    }
    return out;
}

bool isZeroOrEmpty(const QString &digits)
{
    for (QChar c : digits)
        if (c != u'0')
            return false;
    return true;
}

} // namespace

QString ValorPorExtenso(const QString &amount)
{
    const QString text = TrocaCaractere(amount, u'.', u'|');
    QString integer;
    QString cents;
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) {
        integer = text.left(comma);
        cents = text.mid(comma + 1);
        if (cents.size() == 1)
            cents += u'0';
    } else {
        integer = text;
    }

    // groups[0] units, [1] thousands, [2] millions, [3] billions, [4] trillions; digits past the 15th are
    // ignored.
    const qsizetype n = integer.size();
    std::array<QString, 5> groups;
    for (int g = 0; g < 5 && n >= 3 * g + 1; ++g) {
        auto digit = [&](int fromRight) {
            const qsizetype i = n - 1 - 3 * g - fromRight;
            return i >= 0 ? digitValue(integer[i]) : -1;
        };
        groups[g] = groupWords(digit(2), digit(1), digit(0));
    }

    auto lowerText = [&](int g) {
        QString s;
        for (int k = g - 1; k >= 0; --k)
            s += groups[k];
        return s;
    };
    if (!groups[1].isEmpty())
        groups[1] += QStringLiteral("mil ");
    static const std::array<const char *, 5> kOne = {"", "", "milhão ", "bilhão ", "trilhão "};
    static const std::array<const char *, 5> kMany = {"", "", "milhões ", "bilhões ", "trilhões "};
    for (int g = 2; g < 5; ++g) {
        if (groups[g].isEmpty())
            continue;
        const bool lowerEmpty = lowerText(g).isEmpty();
        groups[g] += QString::fromUtf8(groups[g] == QLatin1String("um ") ? kOne[g] : kMany[g]);
        if (lowerEmpty)
            groups[g] += QStringLiteral("de ");
    }
    // Joining word after a group, from the blanks of everything below it (one word, or "x e y": "e ").
    for (int g = 4; g >= 1; --g) {
        if (groups[g].isEmpty())
            continue;
        const qsizetype blanks = lowerText(g).count(u' ');
        if (blanks == 1 || blanks == 3)
            groups[g] += QStringLiteral("e ");
        else if (blanks != 0)
            groups[g] += QStringLiteral(", ");
    }

    const bool noInteger = isZeroOrEmpty(integer);
    const QString head = cents.left(2);
    QString centsPart;
    if (!head.isEmpty() && head != QLatin1String("00")) {
        const QString words = groupWords(-1, digitValue(head[0]), head.size() > 1 ? digitValue(head[1]) : -1);
        const QString unit =
            head == QLatin1String("01") ? QStringLiteral("centavo") : QStringLiteral("centavos");
        centsPart =
            noInteger ? words + unit + QStringLiteral(" de real") : QStringLiteral(" e ") + words + unit;
    }

    const QString groupText = groups[4] + groups[3] + groups[2] + groups[1] + groups[0];
    QString result;
    if (integer == QLatin1String("1"))
        result = u'h' + groupText + QStringLiteral("real") + centsPart;
    else if (!integer.isEmpty() && !groupText.isEmpty())
        result = groupText + QStringLiteral("reais") + centsPart;
    else
        result = centsPart;
    return result.toUpper();
}

} // namespace krd
