/*
 * Computes and compares modulo 11 check digits. The Valida functions first settle length and
 * characters, because the helpers index the text without looking at its size. The Problema
 * functions take an identifier as typed, strip its punctuation and hand the digits to the matching
 * Valida function through one shared routine, which words the first fault found.
 */
#include "common/checkdigits.h"

#include "common/errors.h"

#include <initializer_list>

namespace krd {
namespace {

// Accepts ASCII digits only, the ones digit() can convert by subtraction. An empty text passes, so
// length needs its own test.
bool allDigits(const QString &text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

int digit(const QString &text, qsizetype i)
{
    return text[i].unicode() - u'0';
}

// Modulo 11 with the given weights over the first weights.size() digits; a remainder below 2 gives 0.
int mod11(const QString &digits, std::initializer_list<int> weights)
{
    int sum = 0;
    qsizetype i = 0;
    for (int w : weights)
        sum += digit(digits, i++) * w;
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

bool checks(const QString &text, qsizetype at, int first, int second)
{
    return digit(text, at) == first && digit(text, at + 1) == second;
}

} // namespace

QString DigitoModulo11(const QString &digits)
{
    if (!allDigits(digits))
        throw ConversionError(QStringLiteral("'%1' não é um número válido").arg(digits));
    int sum = 0;
    // For "123457" the weights 7 to 2 give 79, remainder 2, digit "9"; for "123456" they give 77,
    // remainder 0, digit "0". An empty text gives "0".
    int weight = int(digits.size()) + 1;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digit(digits, i) * weight--;
    const int r = sum % 11;
    return QString::number(r < 2 ? 0 : 11 - r);
}

// A text of the wrong length or with other characters is refused rather than read past its end or turned into
// a conversion error: callers treat false as "CPF inválido".
bool ValidaCPF(const QString &cpf)
{
    if (cpf.size() != 11 || !allDigits(cpf))
        return false;
    const int d1 = mod11(cpf, {10, 9, 8, 7, 6, 5, 4, 3, 2});
    // The tenth digit enters as typed; if it is wrong, the comparison with d1 fails anyway. For
    // 111444777 the sums are 162 and 204, remainders 8 and 6, so the digits are 3 and 5.
    const int d2 = mod11(cpf, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    return checks(cpf, 9, d1, d2);
}

bool ValidaCNPJ(const QString &cnpj)
{
    if (cnpj.size() != 14 || !allDigits(cnpj))
        return false;
    const int d1 = mod11(cnpj, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    const int d2 = mod11(cnpj, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return checks(cnpj, 12, d1, d2);
}

bool ValidaPIS(const QString &pis)
{
    // Eleven zeros sum to 0 and would match their own check digit.
    if (pis.size() != 11 || !allDigits(pis) || pis == QLatin1String("00000000000"))
        return false;
    return digit(pis, 10) == mod11(pis, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

QString DigitosIdentificador(const QString &identificador)
{
    QString d;
    // Letters stay in the result, so that problema can report them.
    for (QChar c : identificador)
        if (c != u'.' && c != u'-' && c != u'/' && !c.isSpace())
            d += c;
    return d;
}

namespace {

QString problema(const QString &texto, qsizetype tamanho, bool (*valida)(const QString &))
{
    const QString d = DigitosIdentificador(texto);
    if (d.isEmpty())
        return QStringLiteral("não informado");
    if (!allDigits(d))
        return QStringLiteral("com caracteres que não são dígitos");
    if (d.size() != tamanho)
        return QStringLiteral("com quantidade de dígitos errada");
    // Repetition needs its own test: 11111111111 satisfies the CPF arithmetic. The earlier return
    // for an empty text makes front() valid here.
    if (d == QString(tamanho, d.front()) || !valida(d))
        return QStringLiteral("com dígito verificador errado");
    return {};
}

} // namespace

QString ProblemaCPF(const QString &cpf)
{
    return problema(cpf, 11, ValidaCPF);
}

QString ProblemaCNPJ(const QString &cnpj)
{
    return problema(cnpj, 14, ValidaCNPJ);
}

QString ProblemaPIS(const QString &pis)
{
    return problema(pis, 11, ValidaPIS);
}

} // namespace krd
