#include "common/numbertext.h"

#include <gtest/gtest.h>

using namespace krd;

namespace {

TEST(ValorPorExtenso, WritesAmountsInWords)
{
    struct Case {
        const char *amount;
        const char *expected;
    };
    for (const Case &c : {
             Case{"1", "HUM REAL"},
             Case{"1,50", "HUM REAL E CINQUENTA CENTAVOS"},
             Case{"0,01", "UM CENTAVO DE REAL"},
             Case{",5", "CINQUENTA CENTAVOS DE REAL"},
             Case{"15,75", "QUINZE REAIS E SETENTA E CINCO CENTAVOS"},
             Case{"2.500,01", "DOIS MIL E QUINHENTOS REAIS E UM CENTAVO"},
             // The thousands group keeps its trailing blank before the comma.
             Case{"1.525", "UM MIL , QUINHENTOS E VINTE E CINCO REAIS"},
             Case{"1.000", "UM MIL REAIS"},
             Case{"1.000.000", "UM MILHÃO DE REAIS"},
             Case{"2.000.000", "DOIS MILHÕES DE REAIS"},
             Case{"1.000.001", "UM MILHÃO E UM REAIS"},
             Case{"3.000.000.000", "TRES BILHÕES DE REAIS"},
             Case{"1.000.000.000.000", "UM TRILHÃO DE REAIS"},
             Case{"101", "CENTO E UM REAIS"},
             Case{"110", "CENTO E DEZ REAIS"},
             Case{"100", "CEM REAIS"},
             Case{"119", "CENTO E DEZENOVE REAIS"},
             Case{"999,99", "NOVECENTOS E NOVENTA E NOVE REAIS E NOVENTA E NOVE CENTAVOS"},
             Case{"1.234,56", "UM MIL , DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS"},
             Case{"12,10", "DOZE REAIS E DEZ CENTAVOS"},
             Case{"0,00", ""},
             Case{"", ""},
         })
        EXPECT_EQ(ValorPorExtenso(c.amount), QString::fromUtf8(c.expected)) << c.amount;
}

TEST(FormataNumero, AlignsInTheMaskWidthAndDropsTheComma)
{
    EXPECT_EQ(FormataNumeroAlinhado("###,##0.00", 1234.5), "  1.234,50");
    EXPECT_EQ(FormataNumeroAlinhado("###,##0.00", -1234.5), " -1.234,50");
    EXPECT_EQ(FormataNumeroAlinhado("#,##0.00", 12345678.9), "12.345.678,90"); // longer than the mask: as is
    EXPECT_EQ(FormataNumeroAlinhado("000000", 42), "000042");
    EXPECT_EQ(FormataNumeroAlinhado(QString(20, u'0'), 5), QString(19, u'0') + "5");
    EXPECT_EQ(FormataNumeroAlinhado(QString(25, u'0'), 5), QString(20, u'0')); // kept to 20 characters
    EXPECT_EQ(FormataNumeroSemVirgula("0", "00", 12.5), "1250");
    EXPECT_EQ(FormataNumeroSemVirgula("0", "00", 1234567.891), "123456789");
    EXPECT_EQ(FormataNumeroSemVirgula("0", "00", 2.675), "268");
    EXPECT_EQ(FormataNumeroSemVirgula("0", "00", 0), "000");
}

TEST(FormataNumero, FloatToStrPontoUsesAPoint)
{
    EXPECT_EQ(FloatToStrPonto(318.2), "318.2");
    EXPECT_EQ(FloatToStrPonto(1500), "1500");
    EXPECT_EQ(FloatToStrPonto(-0.25), "-0.25");
}

} // namespace
