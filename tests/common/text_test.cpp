/*
 * Pins the results of the text helpers for padding, character clean-up, digit extraction and
 * markers inside remark texts. The helpers are plain calls from input to result, so the cases
 * share no state and need no order. A padding width of zero, a text with no digits or an absent
 * marker gives an empty text or 0. The one error expected here is ConversionError, for a number
 * too large for 64 bits.
 */
#include "common/errors.h"
#include "common/text.h"

#include <gtest/gtest.h>

using namespace krd;

namespace {

TEST(Padding, CutsOnTheRightAndFillsWithBlanks)
{
    EXPECT_EQ(Espacos(3), "   ");
    EXPECT_EQ(Espacos(0), "");
    EXPECT_EQ(Espacos(-2), "");
    EXPECT_EQ(CompletaDireita("abc", 5), "abc  ");
    EXPECT_EQ(CompletaEsquerda("abc", 5), "  abc");
    EXPECT_EQ(CompletaDireita("abcdef", 3), "abc");
    EXPECT_EQ(CompletaEsquerda("abcdef", 3), "abc"); // both keep the first characters
    EXPECT_EQ(CompletaDireita("", 4), "    ");
    EXPECT_EQ(CompletaEsquerda("ab", 0), "");
    EXPECT_EQ(CompletaDireita("ab", -1), "");
}

// Removal comes before the width is measured: "1  2" shrinks to "12" and then gets three zeros to
// reach 5. A text still longer than the width comes back uncut, unlike with the blank padding
// above.
TEST(Padding, ZeroFillDropsTheCharacterEverywhereFirst)
{
    const struct {
        const char *texto;
        char ch;
        int largura;
        const char *esperado;
    } casos[] = {
        {"1  2", ' ', 5, "00012"},             // a digit, two blanks, a digit
        {"12 345", ' ', 10, "0000012345"},     // act numbers of the court tables
        {" 1 2 3 ", ' ', 3, "123"},            // exactly the width
        {"123/2007", ' ', 5, "123/2007"},      // longer: whole
        {"", ' ', 4, "0000"},
        {"0012/2005", '/', 10, "0000122005"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(CompletaZerosEsquerda(QString::fromLatin1(c.texto), QLatin1Char(c.ch), c.largura),
                  QString::fromLatin1(c.esperado))
            << c.texto;
}

TEST(Padding, CentresAndRepeats)
{
    EXPECT_EQ(CentralizaTexto("ab", 5), " ab  ");
    EXPECT_EQ(CentralizaTexto("ab", 6), "  ab  ");
    EXPECT_EQ(CentralizaTexto("abcdef", 3), "abcdef");
    // The number is the length of the result, not a count of copies: 5 on "ab" stops in the middle
    // of the third copy.
    EXPECT_EQ(RepeteTexto("ab", 5), "ababa");
    EXPECT_EQ(RepeteTexto("-", 78), QString(78, u'-'));
    EXPECT_EQ(RepeteTexto("", 5), "");
    EXPECT_EQ(RepeteTexto("=", 0), "");
}

TEST(Characters, ReplaceDropCountAndStripAccents)
{
    // A replacement of '|' deletes the character instead of writing a bar.
    EXPECT_EQ(TrocaCaractere("1.234.567,89", u'.', u'|'), "1234567,89");
    EXPECT_EQ(TrocaCaractere("a_b_c", u'_', u' '), "a b c");
    EXPECT_EQ(ContaCaractere("a#b#c#", u'#'), 3);
    EXPECT_EQ(TiraAcentos(QStringLiteral("João Conceição, nº 5; ÁGUA ÜBER àâêôû")),
              QStringLiteral("Joao Conceicao, nm 5; AGUA UBER aaeou"));
    // Every other accented letter of Latin-1 too, in both cases; what is no accented letter stays.
    EXPECT_EQ(TiraAcentos(QStringLiteral("è ì ò ù ñ È Ì Ò Ù Ñ")), QStringLiteral("e i o u n E I O U N"));
    EXPECT_EQ(TiraAcentos(QStringLiteral("äåëîïöøýÿ ÄÅËÎÏÖØÝ")), QStringLiteral("aaeiiooyy AAEIIOOY"));
    EXPECT_EQ(TiraAcentos(QStringLiteral("ª æ ß ð € ł")), QStringLiteral("ª æ ß ð € ł"));
    // One character in, one out: no accented letter of Latin-1 is left behind.
    for (char16_t c = 0xC0; c <= 0xFF; ++c) {
        // Form D splits é into e and a combining mark, so the first of the two units is the
        // expected letter. Characters such as × and ø do not split and are skipped here.
        const QString decomposta = QString(QChar(c)).normalized(QString::NormalizationForm_D);
        if (decomposta.size() == 2 && decomposta[0].unicode() < 0x80) {
            EXPECT_EQ(TiraAcentos(QString(QChar(c))), decomposta.left(1)) << int(c);
        }
    }
}

TEST(Characters, SoNumerosReadsTheDigitsAsA64BitNumber)
{
    EXPECT_EQ(SoNumeros("123.456.789-09"), 12345678909LL);
    EXPECT_EQ(SoNumeros("11.222.333/0001-81"), 11222333000181LL);
    EXPECT_EQ(SoNumeros("abc"), 0);
    EXPECT_EQ(SoNumeros(""), 0);
    EXPECT_EQ(SoNumeros("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_THROW(SoNumeros("9223372036854775808"), ConversionError);
}

TEST(Markers, LeMarcaObsReadsTheValueAfterTheMarker)
{
    struct Case {
        const char *obs;
        const char *marker;
        const char *expected;
    };
    // A value ends at a blank or '#', its underscores become blanks, and the first of two equal
    // markers wins. In "HA= 20" the blank follows at once, so nothing is read.
    for (const Case &c : {Case{"X HA=20 Y", "HA=", "20"}, Case{"/GEST=JOAO_SILVA", "/GEST=", "JOAO SILVA"},
                          Case{"#MAT2#SAL1=1500#DOT=3", "SAL1=", "1500"}, Case{"DOT=3", "DOT=", "3"},
                          Case{"/PENSAO", "/GEST=", ""}, Case{"HA= 20", "HA=", ""},
                          Case{"HA=1 HA=2", "HA=", "1"}, Case{"abc", "", ""}})
        EXPECT_EQ(LeMarcaObs(c.obs, c.marker), c.expected) << c.obs << " / " << c.marker;
}

TEST(Markers, ValorDaChaveTakesTheTextAfterTheLastEqualsSign)
{
    struct Case {
        const char *text;
        const char *key;
        const char *expected;
    };
    // The search stays in the word that holds the key, ended by a blank or tab: "X=Y=Z next" gives
    // Z, while the equals sign of "KEY next=1" belongs to another word.
    for (const Case &c : {Case{"A=1 B=2", "B", "2"}, Case{"A=1 B=2", "A", "1"}, Case{"X=Y=Z next", "X", "Z"},
                          Case{"A=1\tB=2", "A", "1"}, Case{"A=1", "C", ""}, Case{"KEY next=1", "KEY", ""},
                          Case{"A=", "A", ""}})
        EXPECT_EQ(ValorDaChave(c.text, c.key), c.expected) << c.text << " / " << c.key;
}

} // namespace
