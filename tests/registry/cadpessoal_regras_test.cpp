/*
 * Pins down the text rules for personnel records: packed codes, columns that hold several values,
 * registration numbers, tax tags, names and photograph paths. Most tests walk a table of inputs
 * and expected results, and the failing input is streamed into the message because the assertion
 * sits in a shared loop. The tests share no state and can run in any order. Encoding is checked
 * against decoding, and joining against splitting, so a change to one side of a pair must be
 * matched on the other.
 */
#include "registry/cadpessoal_regras.h"

#include "common/checkdigits.h"

#include <gtest/gtest.h>

using namespace krd;

// gtest finds this overload by argument-dependent lookup, so it must stay in the global namespace,
// where QString lives, and not move into the anonymous one below.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// itens holds one zero-based item per code position, with -1 for no choice.
struct CasoParam {
    const char *codigo;
    const char *uf;
    ItensParamTCM itens;
};

// Each position has its own last letter; outside RN these are Q, J, I, F and B. In RN the second
// alphabet goes on from J to L and M without a K, which makes L item 10 and M item 11. A blank or
// a letter outside its alphabet gives -1 for that position alone, and the others still decode.
TEST(CadPessoalRegras, CourtParameterCodeDecodesPerAlphabet)
{
    const CasoParam casos[] = {
        {"     ", "CE", {-1, -1, -1, -1, -1}},
        {"AAAAA", "CE", {0, 0, 0, 0, 0}},
        {"QJIFB", "CE", {16, 9, 8, 5, 1}},
        // The last item of each position in its own alphabet only.
        {"RKJGC", "CE", {-1, -1, -1, -1, -1}},
        {"CL BA", "RN", {2, 10, -1, 1, 0}},
        {"CL BA", "CE", {2, -1, -1, 1, 0}}, // "L" is no item outside RN
        {" M   ", "RN", {-1, 11, -1, -1, -1}},
        {"B", "CE", {1, -1, -1, -1, -1}}, // short: the rest has no choice
        {"", "CE", {-1, -1, -1, -1, -1}},
        {"a    ", "CE", {-1, -1, -1, -1, -1}}, // letters compare exactly
    };
    for (const CasoParam &c : casos)
        EXPECT_EQ(DecodificaParamTCM(QString::fromLatin1(c.codigo), QString::fromLatin1(c.uf)), c.itens)
            << c.codigo << " " << c.uf;
}

TEST(CadPessoalRegras, CourtParameterCodeEncodesBackAndBlanksNoChoice)
{
    // The code keeps its width of five even when nothing is chosen, so trailing blanks must not be
    // trimmed.
    EXPECT_EQ(CodificaParamTCM({-1, -1, -1, -1, -1}, "CE"), "     ");
    EXPECT_EQ(CodificaParamTCM({2, 0, 8, 5, 1}, "CE"), "CAIFB");
    EXPECT_EQ(CodificaParamTCM({2, 10, -1, 1, 0}, "RN"), "CL BA");
    EXPECT_EQ(CodificaParamTCM({0, 10, 0, 0, 0}, "CE"), "A AAA"); // no eleventh item outside RN
    EXPECT_EQ(CodificaParamTCM({17, 0, 9, 6, 2}, "CE"), " A   "); // past each alphabet's end
    EXPECT_EQ(AlfabetoParamTCM(2, "RN"), " ABCDEFGHIJLM");
    EXPECT_EQ(AlfabetoParamTCM(2, "PB"), " ABCDEFGHIJ");
    // Every item of every position goes through encode and decode unchanged.
    for (const char *uf : {"CE", "RN"})
        for (int pos = 1; pos <= 5; ++pos)
            for (int i = -1; i < AlfabetoParamTCM(pos, uf).size() - 1; ++i) {
                // The leading blank of an alphabet stands for -1, so item i sits at index i + 1.
                // Position 2 in CE has eleven characters, which makes 9, the letter J, its last
                // item.
                ItensParamTCM itens{-1, -1, -1, -1, -1};
                // Positions count from 1, the array from 0.
                itens[size_t(pos - 1)] = i;
                EXPECT_EQ(DecodificaParamTCM(CodificaParamTCM(itens, uf), uf), itens) << uf << pos << i;
            }
}

TEST(CadPessoalRegras, DefaultCodeOfABondFromTheBondSettings)
{
    // A usable line has an eight-character tag and five letters, 13 in all. The letters are stored
    // in another order than the result: CDEFA holds c1 to c5, and taking c3 c1 c2 c4 c5 gives
    // ECDFA.
    const QStringList memo = {"[VINC1]=AAAAA", "[VINC3]=ABCDE", "[VINC4]=AB",
                              "[VINC5]=ZZZZZ", "[VINC2]=BBBBB", "[VINC2]=CDEFA"};
    const struct {
        const char *sistema;
        const char *codigo;
    } casos[] = {
        {"3", "CABD "},                 // c3 c1 c2 c4 c5; E is not in " AB"
        {"1", "AAAAA"}, {"4", "     "}, // a line shorter than 13 characters is ignored
        {"5", "     "},                 // Z is in no alphabet
        {"2", "ECDFA"},                 // the later line of a bond wins
        {"9", "     "},                 // no line
        {" ", "     "},                 // no bond
        {"X", "     "},
    };
    for (const auto &c : casos)
        EXPECT_EQ(CodigoPadraoParamTCM(memo, QString::fromLatin1(c.sistema)), QString::fromLatin1(c.codigo))
            << c.sistema;
    // The tag may stand anywhere in the line; the letters are taken from behind it.
    EXPECT_EQ(CodigoPadraoParamTCM({"categoria [VINC3]=ABCDE"}, "3"), "CABD ");
    EXPECT_EQ(CodigoPadraoParamTCM({}, "3"), "     ");
}

TEST(CadPessoalRegras, CompositeColumnsSplitAndJoinAtTheirPositions)
{
    EXPECT_EQ(DivideComposta(kContaBanco, "00112345000000001234"),
              (QStringList{"001", "12345", "000000001234"}));
    // A short column still yields one entry per part, so callers can index the list.
    EXPECT_EQ(DivideComposta(kContaBanco, "001"), (QStringList{"001", "", ""}));
    EXPECT_EQ(DivideComposta(kEndereco, "RUA DAS FLORES                00012"),
              (QStringList{"RUA DAS FLORES", "00012"}));
    // The E lies past the last part and is dropped by the split.
    EXPECT_EQ(DivideComposta(kCartProf, "1234567000AACE"), (QStringList{"1234567", "000A", "AC"}));
    EXPECT_EQ(DivideComposta(kTitEleitor, "12345678901234005012"),
              (QStringList{"12345678901234", "005", "012"}));
    EXPECT_EQ(DivideComposta(kCodEsc, "001002"), (QStringList{"001", "002"}));
    EXPECT_EQ(DivideComposta(kObs, QString(28, ' ') + "AB"), (QStringList{"", "AB"}));

    // Parts are left-aligned and padded to their widths, here 3 and 5, and blanks at the end of
    // the result are removed. Leading blanks stay, as the next cases show, because they hold the
    // later parts in place.
    EXPECT_EQ(JuntaComposta(kContaBanco, {"1", "234", "56"}), "1  234  56");
    EXPECT_EQ(JuntaComposta(kContaBanco, {"001", "12345", "000000001234"}), "00112345000000001234");
    EXPECT_EQ(JuntaComposta(kCodEsc, {"", "002"}), "   002");
    EXPECT_EQ(JuntaComposta(kCodEsc, {"", ""}), "");
    // A part longer than its width is cut; characters of the column outside every part stay.
    EXPECT_EQ(JuntaComposta(kEndereco, {"AVENIDA", "123456"}, QString(35, 'x') + "APTO5"),
              "AVENIDA" + QString(23, ' ') + "12345APTO5");
    // A part missing from the list counts as empty: 999 is blanked, while XYZ lies past the last
    // part and survives.
    EXPECT_EQ(JuntaComposta(kCodEsc, {"001"}, "001999XYZ"), "001   XYZ");
    for (const ColunaComposta *c : ColunasCompostas())
        for (const QString &valor : {QString("ABC"), QString("0123456789012345678901234567AB")}) {
            // Cuts the sample at the end of the last part, with inicio counting from 1. Passing v
            // as the old value as well keeps characters between parts, so the round trip also
            // holds for columns with gaps.
            const QString v = valor.left(c->partes.last().inicio + c->partes.last().tamanho - 1);
            EXPECT_EQ(JuntaComposta(*c, DivideComposta(*c, v), v), v.trimmed()) << c->coluna;
        }
}

// Short numbers are padded to six digits before the check digit is added. The expected digits
// agree with weights rising from 2 at the right: 000123 gives 3*2 + 2*3 + 1*4 = 16, 16 mod 11 is
// 5, and 11 - 5 = 6.
TEST(CadPessoalRegras, RegistrationTypedAndRegistrationOfANewRecord)
{
    const struct {
        const char *digitado;
        const char *matricula;
    } casos[] = {
        {"123", "000123-6"},
        {"123-", "000123-6"},
        {"  123 ", "000123-6"},
        {"000001", "000001-9"},
        {"060042-3", "060042-3"}, // a full registration is used as typed
        {"0600423", "600423-7"},  // seven digits: the number's first six
        {"abc", "abc"},           // not a number: looked up as typed, and not found
        {"-", ""},
        {"", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(CompletaMatricula(QString::fromLatin1(c.digitado)), QString::fromLatin1(c.matricula))
            << c.digitado;
    // The number is the last two digits of the year, then the second argument plus one in four
    // digits: 06 and 0042. The case with 9998 reaches 9999, the last value that fits.
    EXPECT_EQ(NovaMatricula("2006", 41), "060042-3");
    EXPECT_EQ(NovaMatricula("2007", 0), "070001-" + DigitoModulo11("070001"));
    EXPECT_EQ(NovaMatricula("2010", 9998), "109999-" + DigitoModulo11("109999"));
}

TEST(CadPessoalRegras, TaxTagsFollowTheSwitches)
{
    // The four switches govern /1, /2, /3 and /5 in that order. S turns a tag on, with blanks
    // around it ignored; N or empty turns it off. A newly added tag goes to the end of the text,
    // and one already present is not doubled.
    const struct {
        const char *obs;
        ChavesCalculo chaves;
        const char *esperado;
    } casos[] = {
        {"/2RESCISAO", {"S", "", "", ""}, "RESCISAO/1"},
        {"", {"S", "S", "S", "S"}, "/1/2/3/5"},
        {"/1/2/3/5", {"", "", "", ""}, ""},
        {"/1/2/3/5", {"S", "S", "S", "S"}, "/1/2/3/5"},
        {"MEDICA/2", {"N", "S", "N", "S"}, "MEDICA/2/5"},
        {"/3/3", {"", "", "", ""}, "/3"},  // only the first occurrence leaves
        {"/4", {"S", "", "", ""}, "/4/1"}, // tags of other writers stay
        {"RESCISAO", {" S", "", "", ""}, "RESCISAO/1"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(AjustaMarcasImposto(QString::fromLatin1(c.obs), c.chaves), QString::fromLatin1(c.esperado))
            << c.obs;
}

TEST(CadPessoalRegras, NameCleanUpAndDismissedServant)
{
    EXPECT_EQ(LimpaNome("JOSE   DA  SILVA"), "JOSE DA SILVA");
    EXPECT_EQ(LimpaNome("  MARIA"), "MARIA");
    // One trailing blank survives, so QString::simplified() would not satisfy this test.
    EXPECT_EQ(LimpaNome(" ANA "), "ANA ");
    EXPECT_EQ(LimpaNome(""), "");

    // Either word counts wherever it stands in the text, but case and spelling must match exactly.
    for (const char *obs : {"DEMISSAO", "X DEMISSAO /1", "RESCICAO", "/1RESCICAO"})
        EXPECT_TRUE(FuncionarioDemitido(obs)) << obs;
    for (const char *obs : {"", "RESCISAO", "demissao", "MEDICA/2"})
        EXPECT_FALSE(FuncionarioDemitido(obs)) << obs;
}

TEST(CadPessoalRegras, PhotographOnlyForSixDigits)
{
    // The file name is the six digits without the check digit. Anything else gives an empty path,
    // so typed text such as ../../x does not end up in a file name.
    EXPECT_EQ(ArquivoFoto("/inst/IMG", "060042-3"), "/inst/IMG/060042.jpg");
    EXPECT_EQ(ArquivoFoto("/inst/IMG", "../../x"), "");
    EXPECT_EQ(ArquivoFoto("/inst/IMG", "06004"), "");
    EXPECT_EQ(ArquivoFoto("/inst/IMG", "0600a2-3"), "");
}

} // namespace
