/*
 * Checks the translation of payroll codes into those of the court's SIM files. Letters go through
 * fixed tables; the memo lines of the bonds become one text of fixed width, from which an agent's
 * parameters are completed; and event codes become item codes, to which the reports add the kind
 * of entity. The functions take texts and return texts, and most of the cases stand in tables of
 * input and expected result. The last test covers the CPF check and the shortened message made
 * from its answer.
 */
#include "files/sim/codigos_sim.h"

#include <gtest/gtest.h>

using namespace krd::files;

// Lets the test library print a QString readably when a comparison fails. It stands outside the
// unnamed namespace because the library looks it up in the namespace of QString.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString q(const char *s)
{
    return QString::fromUtf8(s);
}

TEST(CodigosSim, EachTableTranslatesLettersAndDigitsByTheirPlace)
{
    // The place of the letter in the alphabet picks the entry: B and the digit 2 both give the
    // second one, "D" for TabelaTipoAto. Blanks around the code are dropped, but a small letter is
    // not accepted.
    const struct {
        const TabelaTribunal &tabela;
        const char *codigo;
        const char *esperado;
    } casos[] = {
        {TabelaFormaIngresso, "B", "M"},
        {TabelaFormaIngresso, "J", "V"},
        {TabelaFormaIngresso, "K", ""}, // past the table's end
        {TabelaSituacaoFuncional, "D", "2"},
        {TabelaSituacaoFuncional, "Q", "9"},
        {TabelaRelacao, "A", "J"},
        {TabelaRegimeJuridico, "F", "L"},
        {TabelaRegimePrevidenciario, "B", "P"},
        {TabelaTipoAto, "C", "P"},
        {TabelaTipoAmparo, "D", "J"},
        {TabelaTipoReingresso, "F", "F"},
        {TabelaTipoDesligamento, "N", "V"},
        {TabelaTipoDesligamento, "O", "S"}, // the fifteenth kind is known to every route
        {TabelaTipoAto, "2", "D"},          // a digit picks by its value
        {TabelaTipoAto, "0", ""},
        {TabelaTipoAto, " ", ""},
        {TabelaTipoAto, "", ""},
        {TabelaTipoAto, " B ", "D"},
        {TabelaTipoAto, "b", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TraduzirCodigo(c.tabela, q(c.codigo)), q(c.esperado)) << c.tabela.codigos << " " << c.codigo;

    EXPECT_EQ(TabelaTipoDesligamento.letras(), q("ABCDEFGHIJKLMNO"));
    EXPECT_TRUE(TabelaTipoAmparo.aceita(q("D")));
    EXPECT_FALSE(TabelaTipoAmparo.aceita(q("E")));
    EXPECT_FALSE(TabelaTipoAmparo.aceita(q("  ")));
}

TEST(CodigosSim, BondParametersComeFromTheMemoLines)
{
    const QString b10(10, QLatin1Char(' '));
    // Cuts out the ten characters of one bond, counted from 1: bond 5 starts at index 40.
    auto grupo = [](const QString &p, int vinculo) { return p.mid(10 * (vinculo - 1), 10); };

    // The tag with its equals sign takes 8 characters and the parameters 5, hence the least length
    // of 13. "[VINC2]=KZ" has 10 and is passed over, while the blanks after AB bring bond 7 up to
    // 13.
    const QString p = ParametrosVinculo({q("[VINC3]=ABCDA"), q("[VINC1]=XAAAA"), q("[VINC2]=KZ"),
                                         q("categoria [VINC5]=JIQFB fim"), q("[VINC7]=AB   ")});
    EXPECT_EQ(p.size(), 100);
    EXPECT_EQ(p.mid(20, 5), q("ABCDA"));          // characters 21-25
    EXPECT_EQ(grupo(p, 1), q(" AAAA     "));      // X is no forma de ingresso
    EXPECT_EQ(grupo(p, 2), b10);                  // shorter than 13 characters: ignored
    EXPECT_EQ(grupo(p, 5), q("JIQFB     "));      // the tag anywhere in the line
    EXPECT_EQ(grupo(p, 7), q("AB        "));
    EXPECT_EQ(p.right(10), b10);                  // the last ten are never filled
    // Letters past each parameter's set: forma A-J, relação A-I, situação A-Q, regimes A-F and A-B.
    EXPECT_EQ(ParametrosVinculo({q("[VINC4]=KJRGC")}).mid(30, 5), q("     "));
    // A later line of the same bond wins.
    EXPECT_EQ(ParametrosVinculo({q("[VINC1]=AAAAA"), q("[VINC1]=BBBBB")}).left(5), q("BBBBB"));
    EXPECT_EQ(ParametrosVinculo({}), QString(100, QLatin1Char(' ')));
}

TEST(CodigosSim, AgentParametersTakeTheFirstSourceThatGivesALetter)
{
    // Bond 2 has all five parameters; bond 4 has just the two regimes, in the fourth and fifth
    // places.
    const QString vinculos = ParametrosVinculo({q("[VINC2]=ABCDA"), q("[VINC4]=   EB")});
    const struct {
        // Each place is settled by itself: paramTcm first, then tcmDados for the first three, then
        // the bond whose number is in sistema. The result puts forma and relação before situação,
        // so "QJIFB" comes out as "JIQFB". With " J   " and bond 2, J replaces the A of "ABCDA".
        const char *paramTcm, *tcmDados, *sistema, *esperado;
    } casos[] = {
        // PARAMTCM holds situação, forma, relação, regime jurídico, regime previdenciário.
        {"QJIFB", "BCD ", "2", "JIQFB"},
        {"     ", "BCD ", "2", "BCDDA"}, // the position gives the first three, the bond the regimes
        {"     ", "    ", "2", "ABCDA"},
        {" J   ", "    ", "2", "JBCDA"},
        {"     ", "B   ", "9", "B    "}, // a bond without parameters
        {"     ", "    ", "X", "     "},
        {"", "", "4", "   EB"},        // short texts count as blanks
        {"Q", "", "", "  Q  "},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ParametrosTCMAgente(q(c.paramTcm), q(c.tcmDados), vinculos, q(c.sistema)), q(c.esperado))
            << c.paramTcm << "|" << c.tcmDados << "|" << c.sistema;
}

TEST(CodigosSim, ItemCodesFromTheCourtCodeOrTheEventCode)
{
    // The letter stands for a group of ten and the digit is added to it: W5 is 910 + 5 and B3 is
    // 110 + 3. A court code takes precedence, is trimmed and is filled with zeros to three digits;
    // a longer one stays whole.
    const struct {
        const char *codigo, *codTcm;
        // Decides what comes back for a code that fits no rule: an empty text or the event code
        // unchanged.
        ItemSemRegra semRegra;
        const char *esperado;
    } casos[] = {
        {"K1", "", ItemSemRegra::Vazio, "901"},
        {"K8", "", ItemSemRegra::Vazio, "908"},
        {"W5", "", ItemSemRegra::Vazio, "915"},
        {"Y9", "", ItemSemRegra::Vazio, "929"},
        {"A5", "", ItemSemRegra::Vazio, "105"},
        {"B3", "", ItemSemRegra::Vazio, "113"},
        {"L1", "", ItemSemRegra::Vazio, "201"},
        {"Z9", "", ItemSemRegra::Vazio, "329"},
        {"15", "", ItemSemRegra::Vazio, "015"},
        {"05", "", ItemSemRegra::Vazio, "005"},
        {"K1", "12", ItemSemRegra::Vazio, "012"}, // the court code wins
        {"K9", "7", ItemSemRegra::Vazio, "007"},
        {"B3", " 45", ItemSemRegra::CodigoDoEvento, "045"},
        {"B3", "1234", ItemSemRegra::Vazio, "1234"},
        {"B3", "1A", ItemSemRegra::Vazio, "1A"}, // left for the caller's field check
        // No rule: nothing in the SIM text files, the event code in the tables and the personnel files.
        {"@1", "", ItemSemRegra::Vazio, ""},
        {"@1", "", ItemSemRegra::CodigoDoEvento, "@1"},
        {"k1", "", ItemSemRegra::CodigoDoEvento, "k1"},
        {"ABC", "", ItemSemRegra::CodigoDoEvento, "ABC"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(CodigoItemSIM(q(c.codigo), q(c.codTcm), c.semRegra), q(c.esperado))
            << c.codigo << "|" << c.codTcm;
    // With the first payroll type the file writes 1909 and, with CODTCM 7, 1007.
    EXPECT_EQ(q("1") + CodigoItemSIM(q("K9")), q("1909"));
    EXPECT_EQ(q("1") + CodigoItemSIM(q("K9"), q("7")), q("1007"));
}

TEST(CodigosSim, TheCourtItemCodeOfTheReportsCarriesTheEntityKind)
{
    // The mark #CAMARA# anywhere in the remarks makes the leading digit 2; otherwise it is 1. When
    // both codes are blank the result is empty, without that digit.
    const QString prefeitura = q("SEDE"), camara = q("X #CAMARA# Y");
    const struct {
        const char *codItem, *codTcm;
        const QString &obs;
        const char *esperado;
    } casos[] = {
        {"05", "7", prefeitura, "1007"}, {"05", "7", camara, "2007"}, {"05", " ", prefeitura, "1005"},
        {"K1", "", prefeitura, "1901"},  {"W3", "", prefeitura, "1913"}, {"Y0", "", prefeitura, "1920"},
        {"A1", "", prefeitura, "1101"},  {"L4", "", prefeitura, "1204"}, {"Z2", "", prefeitura, "1322"},
        {"a1", "", prefeitura, "1a1"},   {"  ", "", camara, ""},         {"", "45", camara, "2045"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(CodigoItemTribunal(q(c.codItem), q(c.codTcm), c.obs), q(c.esperado))
            << c.codItem << "|" << c.codTcm << "|" << c.obs.toStdString();
}

TEST(CodigosSim, TheCourtPersonnelFilesCpfAnswers)
{
    // The rows follow the different refusals: blank, not made of digits alone, ten digits, eleven
    // equal digits and wrong check digits. Blanks around a valid number are ignored. The short
    // message is what follows the # sign, cut to 30 characters, so "incompletos" ends as
    // "incomplet".
    const struct {
        const char *cpf, *resposta, *critica;
    } casos[] = {
        {"   ", "ERRO = #Número do C.P.F. incompleto no Funcionário.", "Número do C.P.F. incompleto no"},
        {"123.456.789-09", "ERRO = #Número do CPF não informado.", "Número do CPF não informado."},
        {"1234567890", "ERRO = #Caracteres do C.P.F. incompletos no Funcionário.", "Caracteres do C.P.F. incomplet"},
        {"11111111111", "ERRO = #Caracteres iguais do C.P.F. no Funcionário.", "Caracteres iguais do C.P.F. no"},
        {"12345678900", "ERRO = #Número do C.P.F. inválido no Funcionário.", "Número do C.P.F. inválido no F"},
        {"52998224725", "Ok", ""},
        {" 52998224725 ", "Ok", ""},
    };
    for (const auto &c : casos) {
        const QString resposta = ValidaCPFFuncionario(q(c.cpf));
        EXPECT_EQ(resposta, q(c.resposta)) << c.cpf;
        EXPECT_EQ(MensagemCPFFuncionario(resposta), q(c.critica)) << c.cpf;
    }
    // The second argument changes the answer for an empty number just in its spacing: three blanks
    // before "no" instead of one.
    EXPECT_EQ(ValidaCPFFuncionario(QString(), true), q("ERRO = #Número do C.P.F. incompleto   no Funcionário."));
}

} // namespace
