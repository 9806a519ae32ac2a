// The report employee fields, the filter description, the grouped listing header, the employee sheet
// header, the situation words and the attendance list laid out headless (texts compared through the
// report layer's text capture).
#include "reports/campos_funcionario.h"
#include "reports/comparece.h"
#include "reports/situacoes.h"

#include "apoio_relatorios.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

using reportstest::contextoDeJaneiro;
using reportstest::ensureApp;

// Builds the lookup tables shared by the tests below. A department code has six digits: the first
// three name the secretaria, whose description sits on the row ending in 000, and the last three
// name the department inside it. 003001 has no 003000 row, so adding one would break the cases
// that expect an empty secretaria name.
DadosRelatorio dados()
{
    DadosRelatorio d;
    d.lotacoes = {{"001000", "SECRETARIA DE ADMINISTRACAO"},
                  {"001002", "SETOR DE PESSOAL"},
                  {"001003", "SETOR DE COMPRAS"},
                  {"002000", "SECRETARIA DE EDUCACAO"},
                  {"003001", "POSTO SEM SECRETARIA"}};
    d.escolas = {{"010", "ESCOLA SAO JOSE"}, {"020", "ESCOLA SANTA RITA"}};
    d.cargos = {{"001", "AGENTE ADMINISTRATIVO"}};
    // The bond digit counts from one and the array from zero: digit 1 reads nomesVinculo[0],
    // "VINCULO 1", and digit 9 reads nomesVinculo[8], "VINCULO 9". An empty bond, a 0 or a letter
    // has no slot and must give an empty name.
    for (int i = 0; i < 9; ++i)
        d.nomesVinculo[size_t(i)] = QStringLiteral("VINCULO %1").arg(i + 1);
    d.nomeEntidade = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    d.nomeImpost = QStringLiteral("IPREV");
    return d;
}

} // namespace

// Checks how the six-digit code is cut and which names are looked up from it. The secretaria name
// comes from the first three digits plus 000, never from the department's own row: 002005 is not
// in the table at all, yet it gives "SECRETARIA DE EDUCACAO" through 002000.
TEST(CamposFuncionario, DepartmentHalvesSecretariaAndBond)
{
    const DadosRelatorio d = dados();
    // The expected texts are plain C strings. The checks turn the QString side into std::string,
    // so the comparison is by content and a failure prints readable text.
    struct Caso {
        const char *lotacao, *sistema;
        VarianteCampos v;
        const char *codSec, *codSetor, *secretaria, *vinculo;
    };
    // A short code is cut where it ends: 0010 gives 001 and 0, and an empty code gives two empty
    // halves while the bond name is still found. The variants change one field each:
    // SecretariaComZeros prints 002000 for the secretaria, VinculoComDigito puts the digit before
    // the name as in "3-VINCULO 3", and SemVinculo leaves the bond out. A bond of 0 under
    // VinculoComDigito gives nothing, not a bare "0-".
    const Caso casos[] = {
        {"001002", "1", VarianteCampos::Padrao, "001", "002", "SECRETARIA DE ADMINISTRACAO", "VINCULO 1"},
        {"001000", "9", VarianteCampos::Padrao, "001", "000", "SECRETARIA DE ADMINISTRACAO", "VINCULO 9"},
        {"003001", "2", VarianteCampos::Padrao, "003", "001", "", "VINCULO 2"}, // no 003000 row
        {"001002", "", VarianteCampos::Padrao, "001", "002", "SECRETARIA DE ADMINISTRACAO", ""},
        {"001002", "0", VarianteCampos::Padrao, "001", "002", "SECRETARIA DE ADMINISTRACAO", ""},
        {"001002", "A", VarianteCampos::Padrao, "001", "002", "SECRETARIA DE ADMINISTRACAO", ""},
        {"0010", "1", VarianteCampos::Padrao, "001", "0", "SECRETARIA DE ADMINISTRACAO", "VINCULO 1"},
        {"", "1", VarianteCampos::Padrao, "", "", "", "VINCULO 1"},
        {"002005", "3", VarianteCampos::SecretariaComZeros, "002000", "005", "SECRETARIA DE EDUCACAO", "VINCULO 3"},
        {"002005", "3", VarianteCampos::VinculoComDigito, "002", "005", "SECRETARIA DE EDUCACAO", "3-VINCULO 3"},
        {"002005", "0", VarianteCampos::VinculoComDigito, "002", "005", "SECRETARIA DE EDUCACAO", ""},
        {"002005", "3", VarianteCampos::SemVinculo, "002", "005", "SECRETARIA DE EDUCACAO", ""},
    };
    for (const Caso &c : casos) {
        // The trace holds the code and the bond but not the variant. Three rows share 002005/3, so
        // tell them apart by the expected values in the failure text.
        SCOPED_TRACE(std::string(c.lotacao) + "/" + c.sistema);
        const CamposFuncionario f = camposFuncionario(QString::fromLatin1(c.lotacao), QString::fromLatin1(c.sistema), d, c.v);
        EXPECT_EQ(f.CODSECRETARIA.toStdString(), c.codSec);
        EXPECT_EQ(f.CODSETOR.toStdString(), c.codSetor);
        EXPECT_EQ(f.SECRETARIA.toStdString(), c.secretaria);
        EXPECT_EQ(f.NOMEVINCULO.toStdString(), c.vinculo);
    }
    // A secretaria without its row after one with it: empty, never the previous one's.
    EXPECT_EQ(camposFuncionario("001002", "1", d).SECRETARIA, QStringLiteral("SECRETARIA DE ADMINISTRACAO"));
    // In Qt a null QString equals an empty one, so this accepts either and rejects a name carried
    // over from the call before.
    EXPECT_EQ(camposFuncionario("003001", "1", d).SECRETARIA, QString());
}

// descricaoFiltro joins whichever descriptions are filled in. The department and the school are
// parted by a blank, while the position and the marks each bring their own hyphen in front.
TEST(CamposFuncionario, FilterDescription)
{
    // A filter with nothing filled in gives an empty text, so a caller can test the result for
    // emptiness to know whether there is something to print.
    krd::selection::FiltroSelecao f;
    EXPECT_EQ(descricaoFiltro(f), QString());
    f.DescricaoLotacaoFiltro = QStringLiteral("001002 SETOR DE PESSOAL");
    f.DescricaoEscolaFiltro = QStringLiteral("010 ESCOLA");
    f.DescricaoCargoFiltro = QStringLiteral("AGENTE");
    // For each mark the CB field goes between parentheses and the Label text follows it: "=" and
    // "AB" become "-(=)AB", "<>" and "XZ" become "-(<>)XZ". The department mark comes before the
    // employee mark.
    f.LabelLotacoesMarcados = QStringLiteral("AB");
    f.CBLotM1 = QStringLiteral("=");
    f.LabelFuncMarcados = QStringLiteral("XZ");
    f.CBFunM1 = QStringLiteral("<>");
    EXPECT_EQ(descricaoFiltro(f), QStringLiteral("001002 SETOR DE PESSOAL 010 ESCOLA-AGENTE-(=)AB-(<>)XZ"));
    // The second argument puts one more hyphen in front of the whole text and changes nothing
    // after it.
    EXPECT_EQ(descricaoFiltro(f, true), QStringLiteral("-001002 SETOR DE PESSOAL 010 ESCOLA-AGENTE-(=)AB-(<>)XZ"));
    krd::selection::FiltroSelecao g;
    // The hyphen belongs to the position and not to the gap between two parts, so a position alone
    // still starts with it. Trimming it would change the printed line.
    g.DescricaoCargoFiltro = QStringLiteral("AGENTE");
    EXPECT_EQ(descricaoFiltro(g), QStringLiteral("-AGENTE"));
}

// CabecalhoAgrupado keeps the page counter and the current group between calls, so the results
// depend on the order of the calls made on one object. The first argument is the listing order: 0
// groups by department, 2 is the general order.
TEST(CabecalhoAgrupadoTeste, PagesRestartPerGroupAndTheGeneralOrderSaysGeral)
{
    const DadosRelatorio d = dados();
    krd::selection::FiltroSelecao f;
    // Builds the row that is current when a page starts. LOOKNOMELOT takes the name of the
    // department itself, while the secretaria name reaches the header through campos; both are
    // needed to fill the two header lines.
    auto linha = [&](const char *lot, const char *esc) {
        LinhaAgrupada l;
        l.LOTACAO = QString::fromLatin1(lot);
        l.CODESC = QString::fromLatin1(esc);
        l.LOOKNOMELOT = d.lotacoes.value(l.LOTACAO);
        l.campos = camposFuncionario(l.LOTACAO, "1", d);
        return l;
    };
    // By department: 01, 02 within one department, 01 again at the next.
    CabecalhoAgrupado c;
    // Four calls on the same object trace the counter: 001002 gives 01, 001002 again gives 02,
    // 001003 gives 01, and 003001 starts another group. Reordering these calls changes the
    // expected numbers.
    auto l = c.antesDaPagina(0, linha("001002", ""), {}, f, d, VarianteCabecalho::Padrao);
    EXPECT_EQ(l.secretaria, QStringLiteral("001. SECRETARIA DE ADMINISTRACAO"));
    EXPECT_EQ(l.setor, QStringLiteral("002. SETOR DE PESSOAL"));
    EXPECT_EQ(l.numPag, QStringLiteral("01"));
    EXPECT_EQ(c.antesDaPagina(0, linha("001002", ""), {}, f, d, VarianteCabecalho::Padrao).numPag, "02");
    EXPECT_EQ(c.antesDaPagina(0, linha("001003", ""), {}, f, d, VarianteCabecalho::Padrao).numPag, "01");
    // The number and its ". " are printed even when the secretaria has no name, so the line is
    // "003. " with its trailing blank and not an empty text.
    EXPECT_EQ(c.antesDaPagina(0, linha("003001", ""), {}, f, d, VarianteCabecalho::Padrao).secretaria, "003. ");

    // General: counter runs; "GERAL" with an empty first condition line, else the description; height 56
    // except in the critique.
    CabecalhoAgrupado g;
    // Two blanks count as an empty condition line, so "GERAL" is printed although a description
    // was passed in. A test for an empty string alone, without trimming, would print "DESC" here.
    f.MemoCondicoes = QStringList{QStringLiteral("  ")};
    l = g.antesDaPagina(2, linha("001002", ""), QStringLiteral("DESC"), f, d, VarianteCabecalho::Padrao);
    EXPECT_EQ(l.secretaria, QStringLiteral("GERAL"));
    EXPECT_EQ(l.setor, QString());
    EXPECT_EQ(l.numPag, QStringLiteral("01"));
    EXPECT_EQ(l.alturaBanda, 56);
    f.MemoCondicoes = QStringList{QStringLiteral("LOTAÇÃO: 001002")};
    // The row moves from 001002 to 001003 and the page still goes from 01 to 02: in the general
    // order a change of department does not restart the counter. The Critica variant returns -1 as
    // the band height where the other call returned 56.
    l = g.antesDaPagina(2, linha("001003", ""), QStringLiteral("DESC"), f, d, VarianteCabecalho::Critica);
    EXPECT_EQ(l.secretaria, QStringLiteral("DESC"));
    EXPECT_EQ(l.numPag, QStringLiteral("02"));
    EXPECT_EQ(l.alturaBanda, -1);
}

// Covers order 1, where the school code is the group. What goes on which header line depends on
// the department typed in the filter, on whether the school is known, and on the variant.
TEST(CabecalhoAgrupadoTeste, BySchoolAndTheAttendanceListsRules)
{
    const DadosRelatorio d = dados();
    // The department is fixed at 001002 for each row, so differences between the cases come from
    // the school code, the filter's EdLot and the variant.
    auto linha = [&](const char *esc) {
        LinhaAgrupada l;
        l.LOTACAO = QStringLiteral("001002");
        l.CODESC = QString::fromLatin1(esc);
        l.campos = camposFuncionario(l.LOTACAO, "1", d);
        return l;
    };
    struct Caso {
        const char *edLot, *codesc;
        VarianteCabecalho v;
        const char *secretaria, *setor;
    };
    const char *sec = "001. SECRETARIA DE ADMINISTRACAO";
    // With 001000 in the filter, a whole secretaria, the first line is the secretaria and the
    // second the school. With 001002, a single department, the school moves up to the first line
    // and the second stays empty. For the unknown school 099 under 001000, Padrao keeps the
    // secretaria line while Comparece empties both; a blank school under Comparece still keeps it.
    const Caso casos[] = {
        {"001002", "010", VarianteCabecalho::Padrao, "010-ESCOLA SAO JOSE", ""},
        {"001000", "010", VarianteCabecalho::Padrao, sec, "010-ESCOLA SAO JOSE"},
        {"001000", "099", VarianteCabecalho::Padrao, sec, ""},
        {"001002", "099", VarianteCabecalho::Padrao, "", ""},
        {"001000", "010", VarianteCabecalho::Comparece, sec, "010-ESCOLA SAO JOSE"},
        {"001000", "", VarianteCabecalho::Comparece, sec, ""},
        {"001000", "099", VarianteCabecalho::Comparece, "", ""}, // school not found: nothing
        {"001002", "020", VarianteCabecalho::Comparece, "020-ESCOLA SANTA RITA", ""},
        {"001000", "020", VarianteCabecalho::SemTesteDeBranco, sec, "020-ESCOLA SANTA RITA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.edLot) + "/" + c.codesc);
        krd::selection::FiltroSelecao f;
        f.EdLot = QString::fromLatin1(c.edLot);
        // A new header object for each case makes each page number 01. Sharing one would let a
        // school repeated in consecutive cases count on to 02.
        CabecalhoAgrupado cab;
        const auto l = cab.antesDaPagina(1, linha(c.codesc), {}, f, d, c.v);
        EXPECT_EQ(l.secretaria.toStdString(), c.secretaria);
        EXPECT_EQ(l.setor.toStdString(), c.setor);
        EXPECT_EQ(l.numPag, QStringLiteral("01"));
    }
    // The school is the group key.
    krd::selection::FiltroSelecao f;
    // The filter is left empty here, as the counter depends on the school code alone: 010, 010,
    // 020 gives 01, 02, 01. The same object is used again for the last checks of the test.
    CabecalhoAgrupado cab;
    EXPECT_EQ(cab.antesDaPagina(1, linha("010"), {}, f, d, VarianteCabecalho::Comparece).numPag, "01");
    EXPECT_EQ(cab.antesDaPagina(1, linha("010"), {}, f, d, VarianteCabecalho::Comparece).numPag, "02");
    EXPECT_EQ(cab.antesDaPagina(1, linha("020"), {}, f, d, VarianteCabecalho::Comparece).numPag, "01");
    // Any other order: both lines empty, the attendance list's page number unchanged.
    const auto outra = cab.antesDaPagina(5, linha("020"), {}, f, d, VarianteCabecalho::Comparece);
    EXPECT_TRUE(outra.secretaria.isEmpty() && outra.setor.isEmpty());
    EXPECT_TRUE(outra.numPagInalterado);
}

// Joins the pieces the employee sheet header is made of: the registration as printed, the input
// masks, the bank account split into its parts, and then the header that uses them together.
TEST(CamposFuncionario, RegistrationMasksAndTheEmployeeSheetHeader)
{
    struct Caso {
        const char *matricula, *obs;
        bool troca;
        const char *esperado;
    };
    // With the tag #MAT=00# anywhere in the entity's notes, the first and last characters are
    // dropped: 0123456 prints as 12345 and 0012345 as 01234. The tag wins over the exchange flag,
    // as the second row shows. Without that tag the flag prints the other registration, F-77, and
    // with neither the registration is printed whole.
    const Caso casos[] = {
        {"0123456", "#MAT=00#", false, "12345"},
        {"0012345", "X #MAT=00# Y", true, "01234"},
        {"0123456", "", false, "0123456"},
        {"0123456", "#MAT=0#", true, "F-77"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(textoMatricula(c.matricula, "F-77", c.obs, c.troca).toStdString(), c.esperado) << c.matricula;

    struct Mascara {
        const char *mascara, *valor, *esperado;
    };
    // A mask has three parts split by semicolons: the pattern, whether the value already holds the
    // literals, and the filler for missing digits. Digits fill from the left, so 123 in the
    // pattern 0000\-0 becomes "123_-_". With 1 in the middle part, "123-456" brings its own hyphen
    // and passes through unchanged.
    const Mascara mascaras[] = {
        {"000;0;_", "1", "1__"},
        {"000;0;_", "001", "001"},
        {"0000\\-0;0;_", "12345", "1234-5"},
        {"0000\\-0;0;_", "123", "123_-_"},
        {"00000000000\\-0;0;_", "000012345678", "00001234567-8"},
        {"00\\.000\\-000;0;_", "58000123", "58.000-123"},
        {"000\\-000;1;_", "123-456", "123-456"},
        {"000;0;_", "", "___"},
    };
    for (const Mascara &m : mascaras)
        EXPECT_EQ(formataMascara(m.mascara, m.valor).toStdString(), m.esperado) << m.mascara << " " << m.valor;

    // The account text has twenty positions: three for the bank, five for the agency with its
    // check character, twelve for the account. Here they are 001, 1234X and 000012345678. The
    // check character may be a letter, so the agency cannot be handled as a number.
    const ContaBancaria conta = contaBancaria(QStringLiteral("0011234X000012345678"));
    EXPECT_EQ(conta.banco, QStringLiteral("001"));
    EXPECT_EQ(conta.agencia, QStringLiteral("1234-X"));
    EXPECT_EQ(conta.conta, QStringLiteral("00001234567-8"));
    // A text that ends early is not refused. The agency positions hold a blank and 0123; the blank
    // is dropped before the mask is applied, giving "0123-_", and the missing account shows only
    // fillers and the hyphen.
    const ContaBancaria curta = contaBancaria(QStringLiteral("104 0123 "));
    EXPECT_EQ(curta.agencia, QStringLiteral("0123-_"));
    EXPECT_EQ(curta.conta, QStringLiteral("___________-_"));

    // The short form keeps the last nine digits of the account, 012345678, and sets the last one
    // apart. The complete form keeps all twelve after the bank and the agency.
    EXPECT_EQ(contaCorrenteCurta(QStringLiteral("00112345000012345678")), QStringLiteral("01234567-8"));
    EXPECT_EQ(contaBancoCompleta(QStringLiteral("00112345000012345678")), QStringLiteral("001.1234-5*00001234567-8"));
    // No account has two spellings, an empty text and twenty zeros. Code that tests for emptiness
    // alone would print an account made of zeros.
    EXPECT_TRUE(semContaBancaria(QString()));
    EXPECT_TRUE(semContaBancaria(QString(20, QLatin1Char('0'))));
    EXPECT_FALSE(semContaBancaria(QStringLiteral("00112345000012345678")));

    DadosRelatorio d = dados();
    d.obsEntidade = QStringLiteral("#MAT=00#");
    CabecalhoFicha ficha;
    // The school field packs three codes of three characters. In "010   020" the middle one is
    // blank, and its slot must stay empty without moving the third school up.
    CabecalhoFicha::Linha linha{QStringLiteral("0123456"), QStringLiteral("F1"), QStringLiteral("MARIA DA SILVA"),
                                QStringLiteral("00112345000012345678"), QStringLiteral("010   020"),
                                QStringLiteral("SETOR DE PESSOAL"), camposFuncionario("001002", "1", d)};
    // The header applies the entity's #MAT=00# tag, so the line starts with 12345 and not with
    // 0123456 or F1. The page number here is "1", without the leading zero of the grouped header.
    auto l = ficha.antesDaPagina(linha, d, false);
    EXPECT_EQ(l.funcionario, QStringLiteral("12345 - MARIA DA SILVA"));
    EXPECT_EQ(l.codSecretaria, QStringLiteral("001-"));
    EXPECT_EQ(l.codSetor, QStringLiteral("002-"));
    EXPECT_EQ(l.secretaria, QStringLiteral("SECRETARIA DE ADMINISTRACAO"));
    EXPECT_EQ(l.conta.agencia, QStringLiteral("1234-5"));
    EXPECT_EQ(l.numPag, QStringLiteral("1"));
    // Each school line is padded to forty characters, so a comparison with the bare text would
    // fail.
    EXPECT_EQ(l.localidades[0], QStringLiteral("010-ESCOLA SAO JOSE").leftJustified(40));
    EXPECT_EQ(l.localidades[1], QString()); // blank middle school
    EXPECT_EQ(l.localidades[2], QStringLiteral("020-ESCOLA SANTA RITA").leftJustified(40));
    EXPECT_EQ(ficha.antesDaPagina(linha, d, false).numPag, QStringLiteral("2"));
    // The sheet's counter follows the registration: the second page of one employee is 2, and
    // another registration starts again at 1 even though the name and the other fields are the
    // same.
    linha.MATRICULA = QStringLiteral("0999999");
    EXPECT_EQ(ficha.antesDaPagina(linha, d, false).numPag, QStringLiteral("1"));
}

// One table of words drives three checks: the attendance texts, the size and positions of the word
// list, and the vacation listing. A word matches only as the whole note and in upper case.
TEST(Situacoes, WholeTextCaseSensitiveWordsAndTheirTexts)
{
    struct Caso {
        const char *obs, *texto;
    };
    // The first 23 rows follow the order of the word list, and the rest must give nothing. "FERIAS
    // " fails because of its trailing blank, and "LICENCA PREMIO" although both halves are words
    // by themselves. In the AUXFUNDO text the last word is the name passed as the third argument.
    const Caso casos[] = {
        {"ELETIVO", "LIC. MANDATO ELETIVO"},
        {"MEDICA", "LICENÇA MÉDICA"},
        {"INSS", "LICENÇA I N S S"},
        {"CONVENIADO", "CONVENIADO"},
        {"DISPOSICAO", "DISPOSIÇÃO SEM ÔNUS"},
        {"PREMIO", "LICENÇA PRÊMIO"},
        {"AFASTAMENTO", "AFASTAMENTO"},
        {"DISPONIBILIDADE", "EM DISPONIBILIDADE"},
        {"GESTANTE", "LICENÇA MATERNIDADE"},
        {"LICENCA", "LICENÇA SEM REMUNERAÇÃO"},
        {"FERIAS", "F É R I A S"},
        {"AUXFUNDO", "AUXILIO DOENCA IPREV"},
        {"APOSENTADORIA", "AFAST. APOSENTADORIA"},
        {"DISPOSICAO2", "DISPOSIÇÃO COM ÔNUS"},
        {"SAUDE", "LIC. TRATAMENTO SAÚDE"},
        {"DOENCA", "LIC. DOENÇA P. FAMÍLIA"},
        {"MILITAR", "LIC. SERVIÇO MILITAR"},
        {"CONJUGE", "LIC. ACOMP. CONJUGE"},
        {"PARTICULAR", "LIC. INTERESSE PARTIC."},
        {"ABANDONO", "PROC. ABANDONO CARGO"},
        {"COMISSIONADO", "OPCAO CARGO COMISSIONADO"},
        {"AGAPOSENTADORIA", "AGUARD. APOSENTADORIA"},
        {"DEMISSAO", "DEMISSÃO / EXONERAÇÃO  EM 15/03/2007 MOTIVO *** 02-A PEDIDO ***"},
        // No situation: ordinary service.
        {"", ""},
        {"ferias", ""},
        {"FERIAS ", ""},
        {"LICENCA PREMIO", ""},
        {"DISPOSICAO3", ""},
    };
    // Only the dismissal text uses this value: the date is written as 15/03/2007, and the code and
    // description are joined as "02-A PEDIDO". The other words give the same text whatever is
    // passed here.
    const DemissaoEncontrada d{true, QDate(2007, 3, 15), QStringLiteral("02"), QStringLiteral("A PEDIDO")};
    for (const Caso &c : casos)
        EXPECT_EQ(textoSituacaoComparece(QString::fromLatin1(c.obs), d, QStringLiteral("IPREV")).toStdString(),
                  c.texto)
            << c.obs;
    EXPECT_EQ(palavrasSituacao().size(), 23u);
    // Positions count from one: DISPOSICAO2 is the fourteenth word. A new word put in the middle
    // of the list would move the positions of those after it.
    EXPECT_EQ(indiceSituacao("DISPOSICAO2"), 14);
    // The vacation listing: the same texts, but two words print nothing there.
    for (const Caso &c : casos) {
        const QString obs = QString::fromLatin1(c.obs);
        // These two words have a text on the attendance list and none on the vacation listing, so
        // the shared table needs this exception instead of a second copy.
        const bool fora = obs == "COMISSIONADO" || obs == "AGAPOSENTADORIA";
        EXPECT_EQ(textoSituacaoListaFerias(obs, d, QStringLiteral("IPREV")).toStdString(), fora ? "" : c.texto)
            << c.obs;
    }
    // A dismissal without its row: the fixed pieces alone.
    EXPECT_EQ(textoSituacaoComparece("DEMISSAO", {}, {}),
              QStringLiteral("DEMISSÃO / EXONERAÇÃO  EM  MOTIVO *** - ***"));
}

namespace {

// Makes one attendance row with a fixed position, bond and working hours. Position 001 is the one
// dados() knows, so each row prints "AGENTE ADMINISTRATIVO" and 40. Notes and school are empty
// unless given.
TRel_Comparece::Linha servidor(const char *mat, const char *nome, const char *lot, const char *obs = "",
                               const char *esc = "")
{
    TRel_Comparece::Linha l;
    l.MATRICULA = QString::fromLatin1(mat);
    l.NOME = QString::fromLatin1(nome);
    l.FUNCAO = QStringLiteral("001");
    l.LOTACAO = QString::fromLatin1(lot);
    l.CODESC = QString::fromLatin1(esc);
    l.SISTEMA = QStringLiteral("1");
    l.OBS = QString::fromLatin1(obs);
    l.HORTRAB = 40;
    return l;
}

} // namespace

// Lays the whole report out and reads back the texts of each band. It ties together the sorting of
// the rows, the page break per department, the header counter, the registration tag and the
// situation line.
TEST(RelComparece, GroupsByDepartmentNumberTheirPagesAndPrintSituations)
{
    ensureApp();
    krd::selection::SelectionState s;
    s.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
    s.periodo.Ano = QStringLiteral("2007");
    s.opcoes.RadioGroupordem_boletimfreq = 0;
    DadosRelatorio d = dados();
    d.obsEntidade = QStringLiteral("#MAT=00#");
    // Dismissals are keyed by the registration as stored, 0012345, not by the shortened form 01234
    // that the report prints.
    d.demissoes.insert(QStringLiteral("0012345"), {QDate(2007, 1, 10), QStringLiteral("01"), QStringLiteral("JUSTA CAUSA")});

    QList<TRel_Comparece::Linha> linhas;
    // 60 servants of 001002 (more than a page), then one of 001003.
    for (int i = 0; i < 60; ++i)
        linhas << servidor(QStringLiteral("0%1").arg(100000 + i).toLatin1().constData(), "SERVIDOR", "001002");
    // This row of the later department is put at the front, so the list is out of order until it
    // is sorted. The report groups rows as they come, and without the sort below 001003 would be
    // split in two groups.
    linhas.insert(0, servidor("0012345", "ANA", "001003", "DEMISSAO"));
    linhas << servidor("0012346", "BETO", "001003", "DISPOSICAO2");
    linhas << servidor("0012347", "CARLA", "001003", "ferias");
    ordenaParaComparece(linhas, 0);
    ASSERT_EQ(linhas.first().LOTACAO, QStringLiteral("001002"));

    TRel_Comparece rel(s, d);
    for (const auto &l : linhas)
        rel.adiciona(l);
    rel.captureTexts = true;
    const report::Document doc = rel.prepare();
    // The sixty rows of 001002 need two pages, and the change to 001003 forces a third although it
    // has just three rows.
    ASSERT_EQ(doc.pageCount(), 3);
    const QList<QStringList> cab = rel.capturedTextsOf("PageHeaderBand1");
    ASSERT_EQ(cab.size(), 3);
    // QStringList::contains compares whole entries, so "01" matches a label that says exactly 01
    // and not the digits inside a longer text such as "001. SECRETARIA DE ADMINISTRACAO".
    auto contem = [](const QStringList &l, const QString &t) { return l.contains(t); };
    EXPECT_TRUE(contem(cab[0], "001. SECRETARIA DE ADMINISTRACAO")) << cab[0].join('|').toStdString();
    EXPECT_TRUE(contem(cab[0], "002. SETOR DE PESSOAL"));
    EXPECT_TRUE(contem(cab[0], "01"));
    EXPECT_TRUE(contem(cab[1], "02"));
    EXPECT_TRUE(contem(cab[2], "003. SETOR DE COMPRAS"));
    EXPECT_TRUE(contem(cab[2], "01"));
    EXPECT_TRUE(contem(cab[0], "JANEIRO / 2007"));

    const QList<QStringList> det = rel.capturedTextsOf("DetailBand1");
    ASSERT_EQ(det.size(), 63);
    // Registration 0100000 prints as 10000 because of the entity's tag. A row without a situation
    // has four texts.
    EXPECT_EQ(det[0], (QStringList{"10000", "SERVIDOR", "AGENTE ADMINISTRATIVO", "40"}));
    // Row 60 is the first of the second department, after the sixty of the first. The situation
    // adds a fifth text to the row, here with the date and reason found through the registration.
    EXPECT_EQ(det[60], (QStringList{"01234", "ANA", "AGENTE ADMINISTRATIVO", "40",
                                    "DEMISSÃO / EXONERAÇÃO  EM 10/01/2007 MOTIVO *** 01-JUSTA CAUSA ***"}));
    EXPECT_EQ(det[61].last(), QStringLiteral("DISPOSIÇÃO COM ÔNUS"));
    EXPECT_EQ(det[62].last(), QStringLiteral("40")); // lower case: no situation
    EXPECT_EQ(rel.capturedTextsOf("SummaryBand1").value(0), QStringList{"TOTAL DE SERVIDORES: 63"});

    // A second layout of the same report starts its counters again.
    rel.prepare();
    EXPECT_TRUE(rel.capturedTextsOf("PageHeaderBand1").value(0).contains("01"));
}

// The rows alternate between two departments. Grouping by department would start a page at each
// row, fifty in all, so two pages show that the general order does not break on the department,
// and the second page counts on to 02.
TEST(RelComparece, GeneralOrderPrintsGeralAndRunsThePages)
{
    ensureApp();
    krd::selection::SelectionState s;
    s.opcoes.RadioGroupordem_boletimfreq = 2;
    TRel_Comparece rel(s, dados());
    for (int i = 0; i < 50; ++i)
        rel.adiciona(servidor("0100000", "X", i % 2 ? "001002" : "002001"));
    rel.captureTexts = true;
    const report::Document doc = rel.prepare();
    ASSERT_EQ(doc.pageCount(), 2);
    const QList<QStringList> cab = rel.capturedTextsOf("PageHeaderBand1");
    EXPECT_TRUE(cab[0].contains("GERAL"));
    EXPECT_TRUE(cab[0].contains("01"));
    EXPECT_TRUE(cab[1].contains("02"));
}

// ---- On the demo installation, through the registered kind ----

#include "data/demo.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"
#include "reports/tipos_relatorios.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Rows of a table as python3-dbfread reads them: the named columns joined by '|', one row a line.
QStringList lidoPorDbfread(const QString &arquivo, const QStringList &colunas)
{
    // Reads the table with a separate library, so the expected values do not pass through the
    // project's own table reader. It needs python3 with dbfread installed. Empty lines are dropped
    // when the output is split, but with two or more columns a blank record still prints its
    // separators and is kept.
    QProcess p2;
    p2.start(QStringLiteral("/usr/bin/python3"),
             QStringList{QStringLiteral("-c"),
                         QStringLiteral("import dbfread,sys\n"
                                        "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                        "  print('|'.join(str(r[c] or '').strip() for c in sys.argv[2:]))\n"),
                         arquivo} +
                 colunas);
    // These checks are EXPECT and not ASSERT because a fatal check can only stand in a function
    // that returns void. After a failure the function goes on and returns whatever was printed.
    EXPECT_TRUE(p2.waitForFinished(30000));
    EXPECT_EQ(p2.exitCode(), 0) << p2.readAllStandardError().toStdString();
    return QString::fromUtf8(p2.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Runs the attendance list as the menu would, found by its kind and started with a context, and
// compares it with an independent reading of the month's files.
TEST(RelCompareceNaDemo, TheKindListsTheSelectedServantsGroupedByDepartment)
{
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    const Kind *k = findKind(QString::fromLatin1(kAttendanceKind));
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->usaSelecao);
    EXPECT_EQ(k->menu, QStringLiteral("Relatórios"));

    Context c = contextoDeJaneiro(conexao, demo, kAttendanceKind);
    c.selection.opcoes.RadioGroupordem_boletimfreq = 0;

    QList<QStringList> cabecalhos, detalhes;
    QStringList total;
    // The handler receives the report in place of the preview window. Text capture must be
    // switched on before prepare, as the texts are collected during the layout, and they are
    // copied out here because the report need not outlive the call.
    setPreviewHandler([&](report::Report &r) {
        r.captureTexts = true;
        r.prepare();
        cabecalhos = r.capturedTextsOf(QStringLiteral("PageHeaderBand1"));
        detalhes = r.capturedTextsOf(QStringLiteral("DetailBand1"));
        total = r.capturedTextsOf(QStringLiteral("SummaryBand1")).value(0);
    });
    k->run(c);
    // The handler holds references to this test's local lists. It must be taken away before they
    // go out of scope, or a later preview would write into dead variables.
    setPreviewHandler({});

    // Independent reading of the month's servants and departments.
    const QString pasta = demo.databaseFolder;
    const QStringList pessoal = lidoPorDbfread(pasta + QStringLiteral("/KRDD") + demo.entidade + QStringLiteral("01.JAN"),
                                               {QStringLiteral("MATRICULA"), QStringLiteral("LOTACAO")});
    QHash<QString, QString> lotacoes;
    // The description is taken from the first separator to the end, so a name that contains the
    // separator itself is kept whole.
    for (const QString &l : lidoPorDbfread(pasta + QStringLiteral("/KRDD") + demo.entidade + QStringLiteral("06.JAN"),
                                           {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")}))
        lotacoes.insert(l.section(u'|', 0, 0), l.section(u'|', 1));
    QSet<QString> departamentos;
    for (const QString &l : pessoal)
        departamentos.insert(l.section(u'|', 1, 1));
    ASSERT_FALSE(pessoal.isEmpty());
    // With a single department the grouping checks below would pass without proving anything.
    ASSERT_GE(departamentos.size(), 2);
    // A department may need several pages, so the number of headers may exceed the number of
    // departments but cannot fall below it.
    EXPECT_GE(cabecalhos.size(), departamentos.size());

    EXPECT_EQ(detalhes.size(), pessoal.size());
    EXPECT_EQ(total, QStringList{QStringLiteral("TOTAL DE SERVIDORES: %1").arg(pessoal.size())});
    // One group (at least one page) per department, each starting at page 01 with its secretaria line.
    QSet<QString> vistos;
    for (const QStringList &cab : cabecalhos) {
        EXPECT_TRUE(cab.contains(QStringLiteral("BOLETIM DE FREQUÊNCIA")));
        EXPECT_TRUE(cab.contains(QStringLiteral("JANEIRO / 2007")));
        // A header belongs to a department when both its lines are there. The department line
        // alone is not enough, since two secretarias could have a department with the same last
        // three digits and the same name.
        for (const QString &lot : departamentos) {
            const QString sec = lot.left(3) + QStringLiteral(". ") + lotacoes.value(lot.left(3) + QStringLiteral("000"));
            const QString setor = lot.mid(3, 3) + QStringLiteral(". ") + lotacoes.value(lot);
            if (cab.contains(setor) && cab.contains(sec)) {
                // Only the first header seen for a department must say 01; its later pages carry
                // higher numbers.
                if (!vistos.contains(lot)) {
                    EXPECT_TRUE(cab.contains(QStringLiteral("01"))) << cab.join('|').toStdString();
                }
                vistos.insert(lot);
            }
        }
    }
    EXPECT_EQ(vistos, departamentos);
}

// The payroll sheet has its own rules for the notes: they are trimmed first, the banners differ
// from the attendance texts, and RESCISAO takes the place DEMISSAO has on the attendance list.
TEST(Situacoes, PayrollSheetBannersAndSummaryTexts)
{
    struct Caso {
        const char *obs, *linha;
        bool conta;
    };
    // The blanks inside and after each banner are part of the expected text. DEMISSAO is still
    // returned as the word found, but it has no banner and does not count.
    const Caso casos[] = {
        {"FERIAS", " *** FÉRIAS ***                ", true},
        {" FERIAS ", " *** FÉRIAS ***                ", true}, // the sheet trims the payroll OBS
        {"RESCISAO", " *** DEMISSÃO ***              ", true},
        {"LICENCA", " ***LICENÇA SEM VENCIMENTO*", true},
        {"AUXFUNDO", " *** AUXILIO DOENCA IPREV ***  ", true},
        {"DISPOSICAO2", " *** DISPOSIÇÃO COM ÔNUS***    ", true},
        {"COMISSIONADO", " * OPCAO CARGO COMISSIONADO *  ", true},
        {"DEMISSAO", "", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.obs);
        const SituacaoFolha s = situacaoFolha(QString::fromLatin1(c.obs), QStringLiteral("IPREV"));
        EXPECT_EQ(s.palavra, QString::fromLatin1(c.obs).trimmed());
        EXPECT_EQ(s.linha.toStdString(), c.linha);
        EXPECT_EQ(s.conta, c.conta);
    }
    EXPECT_TRUE(situacaoFolha(QStringLiteral("ferias"), {}).palavra.isEmpty());
    EXPECT_TRUE(situacaoFolha(QStringLiteral("LICENCA PREMIO"), {}).palavra.isEmpty());

    // The output follows a fixed order and not the order given: admissions, terminations,
    // CONVENIADO, then APOSENTADORIA. A count of zero is left out, as FERIAS shows. Each entry is
    // a three-digit count, an equals sign and the name, padded to 34 characters, so four entries
    // make 136.
    const QString texto = textoSituacoesResumo(
        {{"APOSENTADORIA", 1}, {"ADMITIDOS", 2}, {"CONVENIADO", 1}, {"FERIAS", 0}, {"RESCISAO", 3}});
    EXPECT_EQ(texto, QStringLiteral("002=A D M I T I D O S").leftJustified(34) +
                         QStringLiteral("003=DEMITIDOS/EXONERADOS").leftJustified(34) +
                         QStringLiteral("001=CONVENIADO").leftJustified(34) +
                         QStringLiteral("001=AFAST. APOSENTADORIA").leftJustified(34));
    EXPECT_EQ(textoSituacoesResumo({}), QString());
}

TEST(RelCompareceNaDemo, TheTablesTheFieldsReadAndTheMissingOnes)
{
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    const DadosRelatorio d = DadosRelatorio::carrega(conexao, demo.entidade, QStringLiteral("JAN"));
    EXPECT_FALSE(d.lotacoes.isEmpty());
    EXPECT_FALSE(d.cargos.isEmpty());
    EXPECT_TRUE(d.nomeEntidade.startsWith(QStringLiteral("PREFEITURA"))) << d.nomeEntidade.toStdString();
    EXPECT_FALSE(d.nomesVinculo[0].isEmpty());

    // Without the schools and the dismissals tables: those parts stay empty, the others are read.
    conexao.releaseTables();
    // Name filters in QDir ignore case by default, so the files are found and removed whether
    // their names are stored in upper or lower case. The connection released its tables just
    // before, so it does not go on with files that are gone.
    for (const char *t : {"KRDD9924.DBF", "KRDD9913.DBF"})
        for (const QString &f : QDir(demo.databaseFolder).entryList({QString::fromLatin1(t)}, QDir::Files))
            ASSERT_TRUE(QFile::remove(QDir(demo.databaseFolder).filePath(f)));
    const DadosRelatorio sem = DadosRelatorio::carrega(conexao, demo.entidade, QStringLiteral("JAN"));
    EXPECT_TRUE(sem.escolas.isEmpty());
    EXPECT_TRUE(sem.demissoes.isEmpty());
    // The same connection read both times, so equal departments show that the two missing tables
    // do not disturb the others.
    EXPECT_EQ(sem.lotacoes, d.lotacoes);
    // A month that was not opened: no departments, no failure.
    EXPECT_TRUE(DadosRelatorio::carrega(conexao, demo.entidade, QStringLiteral("MAR")).lotacoes.isEmpty());
}

TEST(Situacoes, FinancialRecordLinesMarkTheMonthsOfEachWord)
{
    // Index 0 is January and index 11 December; months left out hold an empty note.
    std::array<QString, 12> obs;
    obs[0] = QStringLiteral("FERIAS");
    obs[2] = QStringLiteral("DISPOSICAO2");
    obs[6] = QStringLiteral("FERIAS");
    obs[7] = QStringLiteral("FERIAS "); // not the word
    obs[11] = QStringLiteral("ferias");
    // Each word found gives one line, with its months in calendar order: indexes 0 and 6 become
    // "*JAN**JUL*". The names are padded so that the hyphens line up. Words without a month give
    // no line.
    EXPECT_EQ(linhasSituacaoFicha(obs), (QStringList{QStringLiteral(" F É R I A S             - *JAN**JUL*"),
                                                     QStringLiteral(" DISPOSIÇÃO COM ÔNUS     - *MAR*")}));
    EXPECT_TRUE(linhasSituacaoFicha({}).isEmpty());
}
