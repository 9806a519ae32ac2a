#include "common/checkdigits.h"
#include "common/dates.h"
#include "common/errors.h"

#include <gtest/gtest.h>

using namespace krd;

namespace {

TEST(NormalizaData, BuildsDayMonthYear)
{
    struct Case {
        const char *text;
        const char *expected;
    };
    for (const Case &c :
         {Case{"010106", "01/01/2006"}, Case{"1 0106", "01/01/2006"}, Case{"01012006", "01/01/2006"},
          Case{"251219", "25/12/2019"}, Case{"251299", "25/12/1999"}, Case{"251220", "25/12/1920"},
          Case{"25125", "25/12/1905"}, // "5" is above "20" as text
          Case{"250100", "25/01/2000"}, Case{"2501", "25/01/"}})
        EXPECT_EQ(NormalizaData(c.text), c.expected) << c.text;
    EXPECT_THROW(NormalizaData("a 0106"), ConversionError);
    EXPECT_THROW(NormalizaData("0101xx"), ConversionError);
}

TEST(Dates, ATypedDateIsTakenWithOrWithoutItsSeparators)
{
    struct Case {
        const char *text;
        QDate expected; // null: refused
    };
    for (const Case &c : {Case{"01/02/2007", QDate(2007, 2, 1)}, Case{"01022007", QDate(2007, 2, 1)},
                          Case{"010207", QDate(2007, 2, 1)}, Case{"1/2/2007", QDate(2007, 2, 1)},
                          Case{" 31/12/2006 ", QDate(2006, 12, 31)}, Case{"01/02/07", QDate(2007, 2, 1)},
                          Case{"__/__/____", QDate()}, Case{"", QDate()}, Case{"31022007", QDate()},
                          Case{"32/01/2007", QDate()}, Case{"ab/01/2007", QDate()}, Case{"0102", QDate()}})
        EXPECT_EQ(DataDigitada(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(Dates, MonthLengthsAndDifferences)
{
    EXPECT_EQ(UltimoDiaDoMes("02", "2007"), "28");
    EXPECT_EQ(UltimoDiaDoMes("2", "2008"), "29");
    EXPECT_EQ(UltimoDiaDoMes("12", "2007"), "31");
    EXPECT_EQ(UltimoDiaDoMes("04", "2007"), "30");
    EXPECT_THROW(UltimoDiaDoMes("13", "2007"), ConversionError);
    EXPECT_THROW(UltimoDiaDoMes("ab", "2007"), ConversionError);

    EXPECT_EQ(UltimoDiaDaData(QDate(2008, 2, 10)), QDate(2008, 2, 29));
    EXPECT_EQ(UltimoDiaDaData(QDate(2007, 12, 31)), QDate(2007, 12, 31));
    EXPECT_TRUE(UltimoDiaDaData(QDate()).isNull());

    EXPECT_EQ(DiferencaDatas(QDate(2007, 1, 1), QDate(2007, 3, 1)), 59);
    EXPECT_EQ(DiferencaDatas(QDate(2007, 3, 1), QDate(2007, 1, 1)), 0);

    EXPECT_TRUE(AnoBissexto(2008));
    EXPECT_TRUE(AnoBissexto(2000));
    EXPECT_FALSE(AnoBissexto(1900));
    EXPECT_FALSE(AnoBissexto(2007));
    EXPECT_EQ(DiasDoMes(2008, 2), 29);
    EXPECT_EQ(DiasDoMes(2007, 2), 28);
    EXPECT_EQ(DiasDoMes(2007, 11), 30);
    EXPECT_EQ(DiasDoMes(2007, 13), 0);
}

TEST(CheckDigits, Modulo11)
{
    EXPECT_EQ(DigitoModulo11("000001"), "9"); // sum 2, remainder 2
    EXPECT_EQ(DigitoModulo11("000000"), "0");
    EXPECT_EQ(DigitoModulo11("000010"), "8");
    EXPECT_EQ(DigitoModulo11("123456"), "0"); // remainder 0
    EXPECT_EQ(DigitoModulo11("12345"), "5");
    EXPECT_THROW(DigitoModulo11("12a456"), ConversionError);
}

TEST(CheckDigits, CpfAndCnpjTestOnlyTheCheckDigits)
{
    EXPECT_TRUE(ValidaCPF("52998224725"));
    EXPECT_FALSE(ValidaCPF("52998224715"));
    EXPECT_FALSE(ValidaCPF("52998224724"));
    EXPECT_TRUE(ValidaCPF("00000000000"));
    EXPECT_TRUE(ValidaCPF("11111111111"));
    EXPECT_FALSE(ValidaCPF("529.982.247-25"));
    EXPECT_FALSE(ValidaCPF("5299822472"));

    EXPECT_TRUE(ValidaCNPJ("11222333000181"));
    EXPECT_FALSE(ValidaCNPJ("11222333000182"));
    EXPECT_FALSE(ValidaCNPJ("11222333000171"));
    EXPECT_TRUE(ValidaCNPJ("00000000000000"));
    EXPECT_FALSE(ValidaCNPJ("11.222.333/0001-81"));
    EXPECT_FALSE(ValidaCNPJ(""));
}

// The one check the bank and federal files make: a table of identifiers and what the operator is told.
TEST(CheckDigits, IdentifiersOfTheFilesSayWhatIsWrong)
{
    EXPECT_TRUE(ValidaPIS("12056412545"));
    EXPECT_FALSE(ValidaPIS("12056412547"));
    EXPECT_FALSE(ValidaPIS("00000000000"));
    EXPECT_FALSE(ValidaPIS("1205641254"));

    const QString certo, vazio = "não informado", letras = "com caracteres que não são dígitos",
                         tamanho = "com quantidade de dígitos errada", digito = "com dígito verificador errado";
    struct Caso {
        QString (*checa)(const QString &);
        const char *valor;
        QString esperado;
    } casos[] = {
        {ProblemaCPF, "52998224725", certo},       {ProblemaCPF, "529.982.247-25", certo},
        {ProblemaCPF, "", vazio},                  {ProblemaCPF, "   ", vazio},
        {ProblemaCPF, "123ABC78901", letras},      {ProblemaCPF, "5299822472", tamanho},
        {ProblemaCPF, "52998224715", digito},      {ProblemaCPF, "11111111111", digito},
        {ProblemaCPF, "00000000000", digito},      {ProblemaCNPJ, "11.222.333/0001-81", certo},
        {ProblemaCNPJ, "11222333000182", digito},  {ProblemaCNPJ, "00000000000000", digito},
        {ProblemaCNPJ, "", vazio},                 {ProblemaCNPJ, "112223330001", tamanho},
        {ProblemaPIS, "120.56412.54-5", certo},    {ProblemaPIS, "12056412548", digito},
        {ProblemaPIS, "1205641254X", letras},      {ProblemaPIS, "", vazio},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(c.checa(QString::fromUtf8(c.valor)), c.esperado) << c.valor;
    EXPECT_EQ(DigitosIdentificador("529.982.247-25"), "52998224725");
}

} // namespace
