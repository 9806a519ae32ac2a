#include "common/numberformat.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace krd;

namespace {

struct MaskCase {
    const char *mask;
    double value;
    const char *expected;
};

class FormatFloatTest : public testing::TestWithParam<MaskCase> {};

TEST_P(FormatFloatTest, FormatsWithTheMask)
{
    const MaskCase &c = GetParam();
    EXPECT_EQ(formatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
        << "mask " << c.mask << " value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, FormatFloatTest,
    testing::Values(
        // Masks the program uses.
        MaskCase{"#,##0.00", 1234.5, "1.234,50"}, MaskCase{"#,##0.00", 0, "0,00"},
        MaskCase{"#,##0.00", 0.5, "0,50"}, MaskCase{"###,##0.00", 999.999, "1.000,00"},
        MaskCase{"#,##0.00", 1234567890.12, "1.234.567.890,12"},
        MaskCase{"#,##0.00", 1e15, "1.000.000.000.000.000,00"}, MaskCase{"#,##0.00", -1234.5, "-1.234,50"},
        MaskCase{"000000", 42, "000042"}, MaskCase{"000000", 1234567, "1234567"}, MaskCase{"00", 7, "07"},
        MaskCase{"0.000", 1.5, "1,500"}, MaskCase{"#,##0", 1234567.5, "1.234.568"}, MaskCase{"######", 0, ""},
        MaskCase{"#", 0.4, ""}, MaskCase{"00000000000000000000", 12.5, "00000000000000000013"},
        // A half rounds away from zero on the decimal the value was written as.
        MaskCase{"0.00", 2.675, "2,68"}, MaskCase{"0.00", 1.005, "1,01"}, MaskCase{"0.00", 0.125, "0,13"},
        MaskCase{"0.00", -2.675, "-2,68"}, MaskCase{"0.00", -0.005, "-0,01"}, MaskCase{"0", 2.5, "3"},
        MaskCase{"0", -2.5, "-3"}, MaskCase{"0.00", 0.1 + 0.2, "0,30"}, MaskCase{"0.00", 9.995, "10,00"},
        // A value that rounds to zero has no minus sign.
        MaskCase{"0.00", -0.001, "0,00"},
        // Optional decimals, literals, sections.
        MaskCase{"0.##", 1, "1"}, MaskCase{"0.##", 1.5, "1,5"}, MaskCase{"#.00", 0.5, ",50"},
        MaskCase{".00", 12.5, "12,50"}, MaskCase{"00-00", 1234, "12-34"},
        MaskCase{"'R$ '#,##0.00", 10, "R$ 10,00"}, MaskCase{"\"x\"0", 3, "x3"},
        MaskCase{"0.00;(0.00)", -5, "(5,00)"}, MaskCase{"0.00;(0.00)", 5, "5,00"},
        MaskCase{"0.00;(0.00);zero", 0, "zero"}, MaskCase{"0.00;;zero", -0.001, "zero"},
        MaskCase{"0.00;", -5, "-5,00"}, MaskCase{"", 1234.5, "1234,5"}));

TEST(FormatFloat, NonFiniteValuesGiveAWordNotDigits)
{
    EXPECT_EQ(formatFloat(u"#,##0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(formatFloat(u"#,##0.00", std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(formatFloat(u"#,##0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

// Neither Qt's default locale nor the C library's may change a separator.
TEST(FormatFloat, IgnoresTheSystemAndQtLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char *name : {"C", "en_US.UTF-8", "de_DE.UTF-8"}) {
        std::setlocale(LC_ALL, name);
        EXPECT_EQ(formatFloat(u"#,##0.00", 1234567.891), "1.234.567,89") << name;
        EXPECT_EQ(floatToStr(0.5), "0,5") << name;
        EXPECT_EQ(roundTo(2.675, 2), 2.68) << name;
    }
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(saved);
}

TEST(RoundTo, RoundsAHalfAwayFromZeroOnTheShortestDecimal)
{
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    for (const Case &c :
         {Case{2.675, 2, 2.68}, Case{1.005, 2, 1.01}, Case{-1.005, 2, -1.01}, Case{0.125, 2, 0.13},
          Case{1234.5, 0, 1235}, Case{-0.5, 0, -1}, Case{0.1 + 0.2, 2, 0.3}, Case{99.995, 2, 100},
          Case{1250, -2, 1300}, Case{0.004, 2, 0}, Case{123.456, 5, 123.456}, Case{0, 2, 0}})
        EXPECT_EQ(roundTo(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(RoundTo, AValueAlreadyRoundedComesBackAsItIs)
{
    // Amounts at the cent read from their text, as tables and operators give them; zero comes back positive.
    for (const char *texto : {"0.01", "0.1", "0.29", "1.15", "2.675", "-1234.56", "99.99", "999999999.99",
                              "123456789012.34", "-0.07", "1e15", "4503599627370496.5"}) {
        const double v = std::strtod(texto, nullptr);
        const double arredondado = roundTo(v, 2);
        if (std::string(texto) == "2.675") {
            EXPECT_EQ(arredondado, 2.68) << texto; // three decimals: rounded on the shortest decimal
            continue;
        }
        EXPECT_EQ(arredondado, v) << texto;
    }
    for (int n = -100000; n <= 100000; n += 7) {
        const double v = n / 100.0;
        ASSERT_EQ(roundTo(v, 2), v) << n;
        ASSERT_EQ(roundTo(v, 3), v) << n;
    }
    EXPECT_FALSE(std::signbit(roundTo(-0.0, 2)));
    EXPECT_FALSE(std::signbit(roundTo(-0.001, 2)));
}

namespace {

// The value rounded as a person rounds the shortest decimal that reads back as it (written out in full here,
// not in the scientific form roundTo works on): a half away from zero, on the digits; zero positive.
double arredondadoNoTexto(double v, int decimals)
{
    char buf[512];
    const auto fim = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr;
    std::string t(buf, fim);
    const bool negativo = !t.empty() && t[0] == '-';
    if (negativo)
        t.erase(0, 1);
    const size_t ponto = t.find('.');
    const std::string inteiros = t.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? std::string() : t.substr(ponto + 1);
    fracao.resize(std::max(fracao.size(), size_t(decimals) + 1), '0');
    std::string digitos = inteiros + fracao.substr(0, size_t(decimals));
    if (fracao[size_t(decimals)] >= '5') {
        int i = int(digitos.size()) - 1;
        for (; i >= 0 && digitos[size_t(i)] == '9'; --i)
            digitos[size_t(i)] = '0';
        if (i < 0)
            digitos.insert(0, "1");
        else
            ++digitos[size_t(i)];
    }
    std::string texto = digitos.substr(0, digitos.size() - size_t(decimals));
    if (decimals > 0)
        texto += '.' + digitos.substr(digitos.size() - size_t(decimals));
    double r = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), r);
    return r == 0 ? 0.0 : (negativo ? -r : r);
}

} // namespace

// Amounts computed from others (rates of amounts, parts of a month, divisions by hours), values a few units
// in the last place from a half step and arbitrary doubles: each rounded exactly as its shortest decimal is.
TEST(RoundTo, AComputedValueRoundsAsItsShortestDecimal)
{
    std::vector<double> valores;
    const double taxas[] = {7.65, 8.5, 11, 11.11, 14, 27.5, 6, 50, 100, 1.0 / 3, 0.06};
    for (int i = 1; i < 20000; i += 13) {
        const double valor = i * 0.37 + (i % 7) / 100.0;
        for (double taxa : taxas) {
            valores.push_back(valor * taxa * 0.01);
            valores.push_back(-valor * taxa / 100);
        }
        valores.push_back(valor / 30 * (i % 31));
        valores.push_back(valor / 220 * (i % 45) * 1.5);
    }
    for (int k = -2000; k <= 2000; k += 3)
        for (int casas : {0, 2, 3}) {
            double v = (k + 0.5) / std::pow(10.0, casas);
            for (int passo = 0; passo < 4; ++passo) {
                v = std::nextafter(v, 1e300);
                valores.push_back(v);
            }
            v = (k + 0.5) / std::pow(10.0, casas);
            for (int passo = 0; passo < 4; ++passo) {
                v = std::nextafter(v, -1e300);
                valores.push_back(v);
            }
        }
    std::mt19937_64 sorteio(2007);
    std::uniform_real_distribution<double> faixa(-2e7, 2e7);
    for (int i = 0; i < 20000; ++i) {
        const double v = faixa(sorteio);
        valores.push_back(v);
        valores.push_back(v / 1e4);
        valores.push_back(v * 1e4);
    }
    for (double v : valores)
        for (int casas : {0, 1, 2, 3, 5}) {
            const double r = roundTo(v, casas), esperado = arredondadoNoTexto(v, casas);
            ASSERT_EQ(r, esperado) << std::setprecision(17) << v << " to " << casas;
            ASSERT_EQ(std::signbit(r), std::signbit(esperado))
                << std::setprecision(17) << v << " to " << casas;
        }
}

TEST(FloatToStr, GeneralFormWithFifteenSignificantDigits)
{
    struct Case {
        double value;
        const char *expected;
    };
    for (const Case &c :
         {Case{0, "0"}, Case{318.2, "318,2"}, Case{-12.5, "-12,5"}, Case{100, "100"}, Case{0.1 + 0.2, "0,3"},
          Case{0.0001, "0,0001"}, Case{0.00001, "1E-5"}, Case{1.5e-7, "1,5E-7"},
          Case{123456789012345.0, "123456789012345"}, Case{1e20, "1E20"}, Case{1.0 / 3, "0,333333333333333"}})
        EXPECT_EQ(floatToStr(c.value), QString::fromUtf8(c.expected)) << c.value;
}

} // namespace
