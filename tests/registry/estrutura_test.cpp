/*
 * Checks the plain functions behind positions, sectors and the accounting file names: how codes
 * are proposed and padded, how a remark and a mark share one column, and how tagged text is
 * parsed. The tests pass literal strings and lists straight in, so no database folder, window or
 * application object has to exist. Several functions are pairs that write and read one layout,
 * such as obsComMarca with marcaDaObs, or MontaNumContab with valorNumContab, so a layout can only
 * change on both sides at once.
 */
#include "data/dm_cad.h"
#include "registry/estrutura.h"

#include <gtest/gtest.h>

namespace es = krd::estrutura;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of QString,
// the global one.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

TEST(EstruturaCargos, TheProposedCodeFollowsTheGreatestCode)
{
    EXPECT_EQ(es::proximoCodigoCargo({}), "001");
    EXPECT_EQ(es::proximoCodigoCargo({"007", "012"}), "013");
    // Order does not matter, and the empty code and the one that is not a number are passed over:
    // the greatest is still 012.
    EXPECT_EQ(es::proximoCodigoCargo({"012", "007", "", "AB "}), "013");
    EXPECT_EQ(es::codigoTresDigitos("7"), "007");
    EXPECT_EQ(es::codigoTresDigitos("000"), "000");
    EXPECT_EQ(es::codigoTresDigitos("7a"), "");
}

TEST(EstruturaCargos, RemarkAndMarkShareTheObsColumn)
{
    const QString obs = es::obsComMarca("abc", "A", es::kLarguraObsCargo);
    // The mark sits in the last column: 3 characters, 96 blanks and the mark make 100.
    EXPECT_EQ(obs, "abc" + QString(96, ' ') + "A");
    EXPECT_EQ(es::textoDaObs(obs, es::kLarguraObsCargo), "abc");
    EXPECT_EQ(es::marcaDaObs(obs, es::kLarguraObsCargo), "A");
    const QString lotacao = es::obsComMarca("tx", "B", es::kLarguraObsLotacao);
    EXPECT_EQ(lotacao, "tx" + QString(27, ' ') + "B");
    EXPECT_EQ(lotacao.size(), 30);
    // A remark of the whole width keeps its last character out of the mark.
    const QString cheia = es::obsComMarca(QString(99, 'x'), "", es::kLarguraObsCargo);
    EXPECT_EQ(es::marcaDaObs(cheia, es::kLarguraObsCargo), "");
}

TEST(EstruturaCargos, SalaryAdjustment)
{
    EXPECT_DOUBLE_EQ(es::salarioAjustado(1000.0, "10"), 1100.0);
    // The percentage is typed with a decimal comma: 1000 plus 2.5% is 1025.
    EXPECT_DOUBLE_EQ(es::salarioAjustado(1000.0, "2,5"), 1025.0);
    EXPECT_DOUBLE_EQ(es::salarioAjustado(1000.0, ""), 1000.0);
    EXPECT_DOUBLE_EQ(es::salarioAjustado(1000.0, "abc"), 1000.0);
}

TEST(EstruturaCargos, CourtFlagsReadAndWriteTheirAlphabets)
{
    const QString tcm = "B C ";
    // Each position holds one letter, counted from A as 0, so B reads as 1; a blank reads as -1,
    // no choice.
    EXPECT_EQ(es::indiceFlag(tcm, 0), 1);
    EXPECT_EQ(es::indiceFlag(tcm, 1), -1);
    EXPECT_EQ(es::indiceFlag(tcm, 2), 2);
    EXPECT_EQ(es::indiceFlag(tcm, 3), -1);
    EXPECT_EQ(es::indiceFlag("  ", 3), -1); // a short TCMDADOS
    EXPECT_EQ(es::indiceFlag("Z", 0), -1);  // not in the first alphabet
    // The reverse of indiceFlag: -1 is written as a blank, so the later letters keep their
    // positions.
    EXPECT_EQ(es::montaTcmDados({1, -1, 2, -1}), "B C ");
    EXPECT_EQ(es::montaTcmDados({9, 8, 16, 25}), "JIQZ");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(es::itensFlag(i).size(), es::alfabetoFlag(i).size() - 1) << i;
}

TEST(EstruturaCargos, CourtTagsOfARemark)
{
    const es::LeituraObs ok = es::lerObsCargo("TIPO=20 VAG=003 LEI=0000001234 DLEI=15032005");
    ASSERT_TRUE(ok.dados) << ok.erro.toStdString();
    EXPECT_EQ(ok.dados->tipoCargo, "B");
    EXPECT_EQ(ok.dados->vagas, 3);
    EXPECT_EQ(ok.dados->leiCriacao, "0000001234");
    EXPECT_EQ(ok.dados->dataCriacao, QDate(2005, 3, 15));

    // NATO=/DATO= give way to LEI=/DLEI=; VAG= absent is 0; an unlisted kind keeps its digits when they fit.
    const es::LeituraObs ato = es::lerObsCargo("TIPO=40 NATO=ATO0000099 DATO=01022003");
    ASSERT_TRUE(ato.dados);
    EXPECT_EQ(ato.dados->tipoCargo, "J");
    EXPECT_EQ(ato.dados->vagas, 0);
    EXPECT_EQ(ato.dados->leiCriacao, "ATO0000099");
    EXPECT_EQ(ato.dados->dataCriacao, QDate(2003, 2, 1));

    // The text "abc" lacks both kind and date yet reports the date, so the date is checked before
    // the kind.
    struct Caso {
        const char *obs;
        const char *erro;
    } const casos[] = {
        {"abc", "Data da Lei Inválida!!!"},
        {"TIPO=20 DLEI=31022005", "Data da Lei Inválida!!!"},
        {"DLEI=15032005", "Tipo do Cargo Inválido!!!"},
        {"TIPO=XY DLEI=15032005", "Tipo do Cargo Inválido!!!"},
        {"TIPO=99 DLEI=15032005", "Tipo do Cargo Inválido!!!"}, // two digits cannot go into the letter
        {"TIPO=20 VAG=1X3 DLEI=15032005", "Número de Vagas Inválido!!!"},
    };
    for (const Caso &c : casos) {
        const es::LeituraObs r = es::lerObsCargo(QString::fromUtf8(c.obs));
        EXPECT_FALSE(r.dados) << c.obs;
        EXPECT_EQ(r.erro, QString::fromUtf8(c.erro)) << c.obs;
    }
}

TEST(EstruturaLotacoes, CodesOfSectorsAndSecretarias)
{
    // A sector takes the three digits that open the secretaria's item, 002, and adds its own 015.
    EXPECT_EQ(es::codigoLotacao(true, "002 - SECRETARIA DE EDUCAÇÃO", "015"), "002015");
    EXPECT_EQ(es::codigoLotacao(false, "", "002"), "002000");
    EXPECT_EQ(es::codigoSecretaria("002015"), "002000");
    EXPECT_TRUE(es::numeroLotacaoValido("015"));
    EXPECT_FALSE(es::numeroLotacaoValido("7"));
    // 000 is refused because a code ending in 000 is the secretaria's own, as in 002000.
    EXPECT_FALSE(es::numeroLotacaoValido("000"));
    EXPECT_EQ(es::itemSecretaria("002000", "SECRETARIA DE EDUCAÇÃO "), "002 - SECRETARIA DE EDUCAÇÃO");
    EXPECT_EQ(es::itemLotacao("002015", "ESCOLA"), "002.015 ESCOLA");
}

TEST(EstruturaLotacoes, ManagementAndBudgetUnitsOfNumContab)
{
    EXPECT_EQ(es::seteDigitos("123"), "0000123");
    EXPECT_EQ(es::seteDigitos(""), "");
    EXPECT_EQ(TDM_Cad::MontaNumContab("0000123", "0000045"), "UG=0000123 UO=0000045");
    // The blank before UO= stays even without a UG= part, and valorNumContab must read that form
    // too.
    EXPECT_EQ(TDM_Cad::MontaNumContab("", "0000045"), " UO=0000045");
    EXPECT_EQ(TDM_Cad::MontaNumContab("0000123", ""), "UG=0000123 ");
    EXPECT_EQ(es::valorNumContab("UG=0000123 UO=0000045", "UG="), "0000123");
    EXPECT_EQ(es::valorNumContab("UG=0000123 UO=0000045", "UO="), "0000045");
    EXPECT_EQ(es::valorNumContab(" UO=0000045", "UG="), "");
}

TEST(EstruturaLotacoes, StemOfTheAccountingFiles)
{
    // MU1234 gives 1234, EN01 gives 01 and 2007 gives 07, eight characters in all.
    EXPECT_EQ(es::prefixoContabil("MU1234", "EN01", "2007"), "12340107");
    EXPECT_TRUE(es::prefixoValido("12340107"));
    EXPECT_FALSE(es::prefixoValido("12/40107"));
    EXPECT_FALSE(es::prefixoValido("1234\"07"));
    EXPECT_FALSE(es::prefixoValido("123401"));
}
