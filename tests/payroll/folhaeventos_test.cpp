/*
 * Checks the round trip between a servant's stored payroll row, with its fixed columns and
 * numbered slots, and the list of events used for editing. In the usual path folha() stores a row,
 * FolhaParaEventos() turns it into list rows plus one bases row, the test may change either, and
 * EventosParaFolha() writes them back, with armazenado() reading the result. The load has to come
 * before the save, because the save works from the list and the bases. Refused or failed saves
 * must leave the stored row untouched. The last groups compare fast text and number tests with the
 * slower comparisons they stand in for.
 */
#include "mes_fixture.h"

#include "payroll/calculo_p.h"
#include "payroll/codigos.h"

#include <cmath>
#include <optional>

namespace payrolltest {
namespace {

// ---- Hours in thousandths ----

struct CasoMilesimos {
    // Becomes the suffix of the test's name, so it must be unique in its suite and hold letters,
    // digits and underscores alone, as GoogleTest requires.
    const char *nome;
    // The quantity column, the amount column that goes with it, and the code the pair must load
    // as.
    const char *coluna, *colunaValor, *codigo;
    // Needed besides the code to pick the row: K3 stands for both overtime pairs, at 50 and at
    // 100.
    double perc;
    double armazenado; // the column as stored
    double qtd;        // QTD of the loaded row
    const char *forma; // FORMA_CALC of the loaded row
    double regravado;  // the column after the list is saved again
};

class FolhaMilesimos : public FolhaDoServidor, public ::testing::WithParamInterface<CasoMilesimos> {};

// Hours are stored divided by 1000: 0.010 loads as QTD 10 and is saved again as 0.010. The stored
// value 0.999 is a marker instead: it loads as 999 with FORMA_CALC "1" and is saved as 999.999, so
// that column does not come back as it was.
TEST_P(FolhaMilesimos, LoadAsHoursAndSaveBack)
{
    const CasoMilesimos &c = GetParam();
    // PERCADNOT is set in all cases because the K4 ones need it as their rate; the K3 ones take
    // their rate from the column pair and are not disturbed by it.
    folha({{c.coluna, c.armazenado}, {c.colunaValor, 80.0}, {"PERCADNOT", 25.0}});
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();

    // item() takes no code, so the reads below depend on the row found here. A failed search must
    // therefore stop the test, and the codes in the list are printed to show what was loaded.
    ASSERT_TRUE(naLista(c.codigo, c.perc)) << codigos().join(',').toStdString();
    EXPECT_DOUBLE_EQ(item("QTD"), c.qtd);
    EXPECT_EQ(textoItem("FORMA_CALC"), QLatin1String(c.forma));
    EXPECT_DOUBLE_EQ(item("VALOR"), 80.0);

    // The list was not edited, so a difference in the columns can come from the load and the save
    // alone.
    ASSERT_TRUE(calc.EventosParaFolha());
    EXPECT_DOUBLE_EQ(armazenado(c.coluna).toDouble(), c.regravado);
    EXPECT_DOUBLE_EQ(armazenado(c.colunaValor).toDouble(), 80.0);
}

// 999.999 and 0.999 both load as 999 hours and both end as 999.999; what tells them apart in the
// list is FORMA_CALC, "0" for the first and "1" for the second.
INSTANTIATE_TEST_SUITE_P(
    Casos, FolhaMilesimos,
    ::testing::Values(
        CasoMilesimos{"extras50_dez_horas", "NUMEXTRAS", "VALEXTRAS", "K3", 50, 0.010, 10, "0", 0.010},
        CasoMilesimos{"extras50_999_tipado", "NUMEXTRAS", "VALEXTRAS", "K3", 50, 0.999, 999, "1", 999.999},
        CasoMilesimos{"extras50_999999", "NUMEXTRAS", "VALEXTRAS", "K3", 50, 999.999, 999, "0", 999.999},
        CasoMilesimos{"extras100_dez_horas", "NUMEXTRA1", "VALEXTRA1", "K3", 100, 0.010, 10, "0", 0.010},
        CasoMilesimos{"extras100_999_tipado", "NUMEXTRA1", "VALEXTRA1", "K3", 100, 0.999, 999, "1", 999.999},
        CasoMilesimos{"noturno_sete_horas", "NUMADNOT", "VALADNOT", "K4", 25, 0.007, 7, "0", 0.007},
        CasoMilesimos{"noturno_999999", "NUMADNOT", "VALADNOT", "K4", 25, 999.999, 999, "0", 999.999}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---- The advance ----

struct CasoAdiantamento {
    const char *nome;
    // PERCADIANT as stored; 999.9 is the marker of a typed advance, any ordinary rate is the rate
    // itself.
    double percAdiant;
    // PERC expected in the list: the marker 999.9 loads as 999, while 40 stays 40.
    double perc;
};

class FolhaAdiantamento : public FolhaDoServidor, public ::testing::WithParamInterface<CasoAdiantamento> {};

TEST_P(FolhaAdiantamento, TypedPercentageLoadsAs999AndTheAdvanceIsADiscount)
{
    // The advance is the row's sole amount, so TOTALDESCONTOS must equal it exactly: 350.
    folha({{"PERCADIANT", GetParam().percAdiant}, {"ADIANTA", 350.0}});
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    ASSERT_TRUE(naLista("K6"));
    EXPECT_DOUBLE_EQ(item("PERC"), GetParam().perc);
    EXPECT_EQ(textoItem("NATUREZA"), "D");
    EXPECT_EQ(textoItem("INCIDE"), "L");
    EXPECT_EQ(textoItem("INCIDEIRRF"), "N");
    EXPECT_DOUBLE_EQ(base("TOTALDESCONTOS"), 350.0);
}

INSTANTIATE_TEST_SUITE_P(Casos, FolhaAdiantamento,
                         ::testing::Values(CasoAdiantamento{"tipado_999_9", 999.9, 999},
                                           CasoAdiantamento{"calculado_40", 40, 40}),
                         [](const auto &info) { return std::string(info.param.nome); });

// ---- A whole row ----

TEST_F(FolhaDoServidor, EveryColumnOfARowComesBackFromTheList)
{
    // The amounts are chosen so that the net can be traced: earnings 3000 + 400 + 150 + 100 + 40 +
    // 300 + 46.16 + 200 = 4236.16, discounts 500 + 260 + 318.37 + 50 + 30 + 12 + 180 + 100 + 150 =
    // 1600.37, net 2635.79. LIQUIDO is left out of the row on purpose of that check, as the save
    // has to work it out.
    const Valores linha = {
        {"DIAS", 30.0},       {"SALARIO", 3000.0},  {"TIPAULAS", "1"},    {"HORAULAS", 20.0},
        {"VALAULAS", 400.0},  {"NUMEXTRAS", 0.010}, {"VALEXTRAS", 150.0}, {"NUMEXTRA1", 0.005},
        {"VALEXTRA1", 100.0}, {"PERCADNOT", 20.0},  {"NUMADNOT", 0.008},  {"VALADNOT", 40.0},
        {"PERCGIZ", 10.0},    {"POGIZ", 300.0},     {"PERCADIANT", 40.0}, {"ADIANTA", 500.0},
        {"TIPFALTAS", "1"},   {"NUMFALTAS", 2.004}, {"VALFALTAS", 260.0}, {"INSS", 318.37},
        {"IRRF", 50.0},       {"IMPOSTO", 30.0},    {"ISS", 12.0},        {"NUMDEPSF", 2.0},
        {"NUMDEPIR", 1.0},    {"SALFAM", 46.16},    {"VALETRANSP", "1"},  {"VALVT", 180.0},
        {"CONTRSIND", "2"},   {"VALCS", 100.0},     {"REMUNTOT", 4000.0}, {"OBS", "/1"},
        {"COD1", "01"},       {"PERC1", 5.0},       {"VALOR1", 200.0},    {"QUANT1", 1.0},
        {"TEMPO1", 3.0},      {"COD2", "50"},       {"VALOR2", 150.0},    {"TEMPO2", 5.0},
    };
    folha(linha);
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    // The order is part of the check: fixed items come first, in a set order that is not that of
    // their codes, and the slot events follow. K3 stands twice, once for each overtime column
    // pair.
    EXPECT_EQ(codigos(), QStringList({"K1", "K2", "K3", "K3", "K4", "K5", "K6", "K8", "K9", "W5", "K7", "W1",
                                      "W2", "W3", "W4", "01", "50"}));
    EXPECT_TRUE(calc.EventosNaoCarregados.isEmpty()) << calc.EventosNaoCarregados.join(',').toStdString();
    // The base comes from REMUNTOT, 4000, and not from the sum of the earnings, which is 4236.16.
    // The income tax base is the same amount less INSS: 4000 - 318.37 = 3681.63.
    EXPECT_DOUBLE_EQ(base("REMUNERACAO"), 4000.0);
    EXPECT_DOUBLE_EQ(base("REMUNERACAO_IRRF"), 4000.0 - 318.37);

    ASSERT_TRUE(calc.EventosParaFolha());
    // Walks the same values that were stored, so a column added to the row above is checked
    // without further code. Texts are compared without the blanks around them, numbers with a
    // small tolerance for the sums and divisions on the way.
    for (const auto &[campo, valor] : linha) {
        const QVariant lido = armazenado(campo);
        if (valor.typeId() == QMetaType::QString)
            EXPECT_EQ(lido.toString().trimmed(), valor.toString()) << campo;
        else
            EXPECT_NEAR(lido.toDouble(), valor.toDouble(), 1e-9) << campo;
    }
    // Earnings K1 K2 K3 K3 K4 K5 W5 01 less the discounts K6 K7 K8 K9 W1 W2 W3 W4 50.
    EXPECT_NEAR(armazenado("LIQUIDO").toDouble(), 4236.16 - 1600.37, 1e-9);
    EXPECT_TRUE(mensagens.log().isEmpty());
}

TEST_F(FolhaDoServidor, AnEmptyRowLoadsAsAnEmptyListWithOneBasesRow)
{
    // folha() is not called, so the load meets the row as the fixture leaves it. The bases still
    // get their one row, which lets callers read and edit them without testing for an empty set.
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    EXPECT_EQ(lista().recordCount(), 0);
    EXPECT_EQ(bases().recordCount(), 1);
}

// Nothing of the servant loaded before stays in the bases row, whether each routine writes its amounts or a
// run holds them over the servant's routines.
class FolhaBasesDoAnterior : public FolhaDoServidor, public ::testing::WithParamInterface<bool> {};

TEST_P(FolhaBasesDoAnterior, NoAmountOfThePreviousServantStays)
{
    krd::CalculoEventos calc(fontes);
    // The first servant fills the bases by way of the load, including the other source's INSS
    // through the /IN50 marker in OBS.
    folha({{"SALARIO", 1000.0}, {"REMUNTOT", 1000.0}, {"INSS", 80.0}, {"OBS", QStringLiteral("/IN50")}});
    calc.FolhaParaEventos();
    // These two amounts are put in by hand, as a later routine might do, so that the next load has
    // leftovers to remove that it did not write itself.
    bases().edit();
    bases().fieldByName("DEDUCAO_IRRF")->setValue(189.59);
    bases().fieldByName("SALARIO_BASE")->setValue(1000.0);
    bases().post();

    folha({});
    {
        // With the parameter true, lote holds a Rotina during the load. The inner block ends its
        // life before the bases are read, so the checks see the amounts after the run has closed.
        std::optional<krd::CalculoEventos::Rotina> lote;
        if (GetParam())
            lote.emplace(calc);
        calc.FolhaParaEventos();
    }
    // The payroll row's totals are always loaded (0 here); every other amount is empty.
    EXPECT_EQ(bases().recordCount(), 1);
    // Goes over the fields of the data set instead of a list of names, so a new stored field is
    // covered too. Fields of other kinds are skipped, as they hold no stored amount that could be
    // left behind.
    for (const auto &campo : bases().fields()) {
        if (campo->kind() != ds::FieldKind::Data)
            continue;
        // The prefix takes in REMUNERACAO_IRRF as well as REMUNERACAO. For these a zero is
        // demanded, for the others an empty field: a 0 there would fail.
        if (campo->name().startsWith(QLatin1String("REMUNERACAO")))
            EXPECT_EQ(campo->value(), QVariant(0.0)) << campo->name().toStdString();
        else
            EXPECT_TRUE(campo->isNull()) << campo->name().toStdString();
    }
    EXPECT_DOUBLE_EQ(base("CALC_VALORLIQUIDO"), 0);

    // The next one's amounts are his own.
    folha({{"SALARIO", 700.0}, {"REMUNTOT", 700.0}});
    {
        std::optional<krd::CalculoEventos::Rotina> lote;
        if (GetParam())
            lote.emplace(calc);
        calc.FolhaParaEventos();
    }
    // Must be 700 and not 1700: the first servant's 1000 may not be added to the new total.
    EXPECT_DOUBLE_EQ(base("TOTALPROVENTOS"), 700);
    EXPECT_DOUBLE_EQ(base("REMUNERACAO"), 700);
    EXPECT_DOUBLE_EQ(base("REMUNERACAO_IRRF"), 700);
    // The 189.59 put in by hand was two loads ago and must not come back now that the bases hold
    // amounts again.
    EXPECT_TRUE(bases().fieldByName("DEDUCAO_IRRF")->isNull());
    EXPECT_TRUE(bases().fieldByName("INSS_OutraFonte")->isNull());
}

INSTANTIATE_TEST_SUITE_P(Casos, FolhaBasesDoAnterior, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "com_lote" : "rotina_a_rotina"; });

// ---- INSS of another source in OBS ----

struct CasoOutraFonte {
    const char *nome;
    const char *obs;
    // What the load must find behind the /IN marker, or 0 when OBS has none.
    double lido;      // INSS_OutraFonte after loading
    double informado; // INSS_OutraFonte when saving
    // OBS expected after the save, without the blanks around it.
    const char *gravado;
};

class FolhaOutraFonte : public FolhaDoServidor, public ::testing::WithParamInterface<CasoOutraFonte> {};

TEST_P(FolhaOutraFonte, TheAmountTravelsAtTheEndOfObs)
{
    const CasoOutraFonte &c = GetParam();
    folha({{"OBS", QString::fromLatin1(c.obs)}, {"SALARIO", 1000.0}});
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    EXPECT_DOUBLE_EQ(base("INSS_OutraFonte"), c.lido);

    // The amount is changed in the bases and not in OBS: the save takes the marker's number from
    // INSS_OutraFonte and rebuilds the end of the text.
    bases().edit();
    bases().fieldByName("INSS_OutraFonte")->setValue(c.informado);
    bases().post();
    ASSERT_TRUE(calc.EventosParaFolha());
    EXPECT_EQ(armazenado("OBS").toString().trimmed(), QLatin1String(c.gravado));
}

// A new amount replaces the old one and is not added to it: /1/IN100 saved with 318.2 gives
// /1/IN318.2. Zero removes the marker together with its number, and a text that never had one is
// left alone. The number is written with a decimal point.
INSTANTIATE_TEST_SUITE_P(Casos, FolhaOutraFonte,
                         ::testing::Values(CasoOutraFonte{"acrescentado", "/1", 0, 318.2, "/1/IN318.2"},
                                           CasoOutraFonte{"removido_com_zero", "/1/IN318.2", 318.2, 0, "/1"},
                                           CasoOutraFonte{"substituido", "/1/IN100", 100, 318.2,
                                                          "/1/IN318.2"},
                                           CasoOutraFonte{"sem_marca", "RESCISAO", 0, 0, "RESCISAO"}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(FolhaDoServidor, ALaterSaveWithZeroGivesTheMarkersBack)
{
    folha({{"OBS", "/1"}, {"SALARIO", 1000.0}});
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    bases().edit();
    bases().fieldByName("INSS_OutraFonte")->setValue(318.2);
    bases().post();
    ASSERT_TRUE(calc.EventosParaFolha());
    EXPECT_EQ(textoFolha("OBS").trimmed(), "/1/IN318.2");

    // Loading again makes the second save start from the stored /1/IN318.2, so the zero has to
    // take out a marker that an earlier save wrote.
    calc.FolhaParaEventos();
    bases().edit();
    bases().fieldByName("INSS_OutraFonte")->setValue(0.0);
    bases().post();
    ASSERT_TRUE(calc.EventosParaFolha());
    EXPECT_EQ(armazenado("OBS").toString().trimmed(), "/1");
}

// ---- Slots ----

class FolhaSlots : public FolhaDoServidor, public ::testing::WithParamInterface<bool> {};

// Ten events are one more than the nine slots of the plain layout. The parameter says whether the
// extended slots may be used: without them the save must be refused, with them the tenth event
// goes to slot 11.
TEST_P(FolhaSlots, TenEventsFillTheSlotsInListOrder)
{
    const bool estendidos = GetParam();
    sessao.EventosEstendidos = estendidos;
    // The old slot 1 and the salary serve both cases: a refused save must keep them, an accepted
    // one must replace them.
    folha({{"SALARIO", 1234.0}, {"COD1", "03"}, {"VALOR1", 99.0}});
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    // Drops the loaded rows, so the list holds just the ten events below; this is also why SALARIO
    // is 0.0 after an accepted save.
    lista().emptyDataSet();
    // 01 and 50 occur twice: equal codes are separate events and take a slot each. The amount 10 +
    // i tells them apart, so the last 50 carries 19.
    const char *eventos[] = {"01", "02", "03", "04", "05", "50", "51", "52", "01", "50"};
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(calc.AdicionaEvento(QLatin1String(eventos[i]), "0", 0, 0, 1, 10.0 + i));

    if (!estendidos) {
        EXPECT_FALSE(calc.EventosParaFolha());
        ASSERT_EQ(mensagens.log().size(), 1);
        EXPECT_EQ(mensagens.log().first().kind, 6);
        // The message has to name the event left without a slot, the tenth, with its code and its
        // amount written with a decimal comma.
        EXPECT_TRUE(mensagens.log().first().text.contains("50 (19,00)"))
            << mensagens.log().first().text.toStdString();
        // Refused: the stored row is as it was, nothing cleared.
        EXPECT_DOUBLE_EQ(armazenado("SALARIO").toDouble(), 1234.0);
        EXPECT_EQ(armazenado("COD1").toString(), "03");
        EXPECT_DOUBLE_EQ(armazenado("VALOR1").toDouble(), 99.0);
        // The row must not stay in edit either, or a later post could write a half made change.
        EXPECT_EQ(linhaFolha().state(), ds::State::Browse);
        return;
    }
    ASSERT_TRUE(calc.EventosParaFolha());
    for (int i = 0; i < 9; ++i) {
        // The text made by qPrintable lives until the end of the full expression, so it can be
        // passed on directly but its pointer must not be kept in a variable.
        EXPECT_EQ(armazenado(qPrintable(krd::SlotEvento::coluna("COD", i + 1))).toString(),
                  QLatin1String(eventos[i]));
        EXPECT_DOUBLE_EQ(armazenado(qPrintable(krd::SlotEvento::coluna("VALOR", i + 1))).toDouble(),
                         10.0 + i);
    }
    // Here the row is read through lidoPorDbfread. It shows that a cleared fixed column holds 0.0,
    // while the amount of an unused slot is empty (None) and its code blank.
    EXPECT_EQ(lidoPorDbfread({"COD1", "VALOR1", "COD9", "VALOR9", "COD11", "VALOR11", "QUANT11", "COD12",
                              "VALOR12", "SALARIO"}),
              "COD1=01\nVALOR1=10.0\nCOD9=01\nVALOR9=18.0\nCOD11=50\nVALOR11=19.0\nQUANT11=1\nCOD12=\n"
              "VALOR12=None\nSALARIO=0.0");
    EXPECT_TRUE(krd::SlotEvento::livre(linhaFolha(), 12));
}

INSTANTIATE_TEST_SUITE_P(Casos, FolhaSlots, ::testing::Values(false, true), [](const auto &info) {
    return std::string(info.param ? "estendidos" : "sem_estendidos");
});

TEST(FolhaSlotEvento, NumbersSkipTen)
{
    // There is no slot 10 in either layout: the plain one has nine slots, the extended one goes on
    // from 11 to 17 and has sixteen. Loops over slots must therefore use this list and not count
    // up to a limit.
    EXPECT_EQ(krd::SlotEvento::numeros(false), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(krd::SlotEvento::numeros(true),
              QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17}));
}

// An empty text and a lone "W" occur inside the group's text, yet neither is a code; a bare
// substring search would wrongly accept both.
TEST(FolhaCodigoItemFixo, GroupMembershipNeedsAWholeCode)
{
    using krd::CodigoItemFixo::pertence;
    EXPECT_TRUE(pertence("W6", krd::CodigoItemFixo::ItensRescisao));
    EXPECT_TRUE(pertence("Y5", krd::CodigoItemFixo::ItensRescisao));
    EXPECT_FALSE(pertence("W5", krd::CodigoItemFixo::ItensRescisao));
    EXPECT_FALSE(pertence("", krd::CodigoItemFixo::ItensRescisao));
    EXPECT_FALSE(pertence("W", krd::CodigoItemFixo::ItensRescisao));
    EXPECT_TRUE(pertence("YA", krd::CodigoItemFixo::ItensDecimo));
}

// Membership is found by a plain search of the code's two characters: it must find what the search of the
// literal as a text finds, for whole codes, pieces across a separator, the ends of the literal, other letter
// cases and characters outside ASCII.
TEST(FolhaCodigoItemFixo, APlainSearchFindsWhatContainsFinds)
{
    // Besides the real groups, these include texts too short to hold a code and one of two
    // accented Latin-1 characters, whose bytes are negative where char is signed.
    const char *const grupos[] = {krd::CodigoItemFixo::ItensRescisao,
                                  krd::CodigoItemFixo::ItensRescisaoFechamento,
                                  krd::CodigoItemFixo::ItensDecimo,
                                  "",
                                  "W",
                                  "\xC7\xC3"};
    // The last entry has two characters whose low bytes are those of "W6" (0x57 and 0x36): a
    // search that cut characters down to one byte would take it for that code.
    const char16_t *const codigos[] = {u"W6", u"Y5",  u"Y6", u"YC", u"6,", u",W", u"6_", u"_W",          u"W",
                                       u"",   u"W6,", u"w6", u"y5", u"ÇÃ", u"Ç",  u"C3", u"\u0157\u0136"};
    for (const char *g : grupos)
        for (const char16_t *c : codigos) {
            const QString codigo = QString::fromUtf16(c);
            // The expected value adds the length test to contains(), so pieces such as "6," count
            // as found wherever the literal has them: two characters are required, not a valid
            // code.
            EXPECT_EQ(krd::CodigoItemFixo::pertence(codigo, g),
                      codigo.size() == 2 && QLatin1String(g).contains(codigo))
                << codigo.toStdString() << " / " << g;
        }
}

// The markers of typed values and rates compare a number's text: the quick test that skips the text for a
// number far from the marker must agree with the text for numbers at, around and far from each marker.
TEST(FolhaMarcasDeNumero, AQuickTestAgreesWithTheText)
{
    const std::pair<double, const char *> marcas[] = {{50, "50"},     {100, "100"},   {999, "999"},
                                                      {999.9, "999,9"}, {0.999, "0,999"}, {11.11, "11,11"}};
    for (const auto &[alvo, texto] : marcas) {
        // The neighbouring doubles and the tiny relative steps lie where rounding to text decides
        // the answer; the steps of 0.001 are near but visibly different. NaN and infinity make
        // sure that the distance test does not let them pass as a marker.
        const double perto[] = {alvo,
                                std::nextafter(alvo, 0.0),
                                std::nextafter(alvo, 1e9),
                                alvo * (1 + 1e-14),
                                alvo * (1 - 1e-14),
                                alvo * (1 + 1e-12),
                                alvo + 0.001,
                                alvo - 0.001,
                                -alvo,
                                0,
                                alvo * 10,
                                std::nan(""),
                                HUGE_VAL};
        for (const double v : perto)
            EXPECT_EQ(krd::calculo::mostraComo(v, alvo, QLatin1String(texto)),
                      krd::calculo::textoNumero(v) == QLatin1String(texto))
                << texto << " " << v;
    }
    // The loop compares two functions with each other and would pass if both erred alike, so two
    // results are fixed here: a difference lost in the text still counts as 50, one of 0.001 does
    // not.
    EXPECT_TRUE(krd::calculo::mostraComo(50.00000000000001, 50, QLatin1String("50")));
    EXPECT_FALSE(krd::calculo::mostraComo(50.001, 50, QLatin1String("50")));
}

// The markers of OBS are found by a plain search: it must find what QString::contains() finds, at the start
// and the end of the text, after a partial match, beside accented letters, and nothing in a text shorter than
// the marker.
TEST(FolhaMarcasDeObs, APlainSearchFindsWhatContainsFinds)
{
    // In "S/S/D" the first try fails at the third character, and the search must begin again at
    // the second S instead of going on past it.
    const char16_t *const textos[] = {u"",      u"S",           u"S/",        u"S/D",          u"S/S/D",
                                      u"XS/D",  u"S/DX",        u"/1",        u"//1",          u"R-H",
                                      u"R-HA",  u"AÇÃO R-HA",   u"Ã/1 ÇS/IR", u"R/INSS D/IMP", u" N/PREV",
                                      u"N/PRE", u"N/PREVN/PREV"};
    // "\xC3/1" is Latin-1 for the accented letter before /1, so it must match the UTF-16 text
    // character by character. The empty marker takes whatever answer QString::contains() gives.
    const char *const marcas[] = {"S/D", "/1",   "R-HA",   "N/PREV", "D/IMP",
                                  "S",   "S/IR", "R/INSS", "\xC3/1", ""};
    for (const char16_t *t : textos)
        for (const char *m : marcas) {
            const QString texto = QString::fromUtf16(t);
            EXPECT_EQ(krd::calculo::contem(texto, QLatin1String(m)), texto.contains(QLatin1String(m)))
                << texto.toStdString() << " / " << m;
        }
}

// A list row's code is compared as a search compares it, blanks at the right ignored: the quick test of the
// first characters must agree with the comparison of the texts for codes that start alike, differ, or are
// blank.
struct ComparaCodigos : krd::CalculoEventos {
    using krd::CalculoEventos::Evento;
};

// Evento can be named here through the public using declaration in ComparaCodigos, so a row is
// tested alone, without data sets or a loaded payroll.
TEST(FolhaCodigoDaLinha, TheQuickTestAgreesWithTheComparisonOfTheTexts)
{
    // Strips the right side only; trimmed() would also make " K1" equal to "K1", which the search
    // must keep apart.
    const auto semBrancosADireita = [](QString t) {
        while (!t.isEmpty() && t.back().isSpace())
            t.chop(1);
        return t;
    };
    const char *const codigos[] = {"", "K1", "K1 ", " K1", "K", "K10", "\t", " ", "  ", "k1", "K1\t", "1"};
    for (const char *a : codigos)
        for (const char *b : codigos) {
            ComparaCodigos::Evento e;
            e.textos[ComparaCodigos::Evento::Codigo] = QString::fromLatin1(a);
            const QString procurado = QString::fromLatin1(b);
            // With a QStringView the blanks at the right of both sides are ignored: a row with
            // "K1" is found by "K1 ".
            EXPECT_EQ(e.de(QStringView(procurado)),
                      semBrancosADireita(QString::fromLatin1(a)) == semBrancosADireita(procurado))
                << "'" << a << "' / '" << b << "'";
            // With a QLatin1String the sought text is taken as it is and only the row's code is
            // stripped: "K1 " does not find "K1" here. Callers must pass literals without blanks
            // at the end.
            EXPECT_EQ(e.de(QLatin1String(b)), semBrancosADireita(QString::fromLatin1(a)) == procurado)
                << "'" << a << "' / '" << b << "'";
        }
}

// A row's text compared with a value as the routines compare them: its blanks around removed.
TEST(FolhaTextoDaLinha, TheQuickTestAgreesWithTheComparisonOfTheTrimmedText)
{
    // The last text begins with a no-break space, which trimmed() removes like an ordinary blank,
    // so the quick test must know it too.
    const char *const textos[] = {"",    "P",  "P ", " P", "D", "K7",  "K7 ", " K7", "K",
                                  "K70", "\t", " ",  "  ", "p", "P\t", "\tP", " P ", "\xa0P"};
    for (const char *a : textos)
        for (const char *b : textos) {
            ComparaCodigos::Evento e;
            e.textos[ComparaCodigos::Evento::Natureza] = QString::fromLatin1(a);
            // Only the row's side is trimmed: " P " in the row equals "P", but a sought "P "
            // matches no row at all.
            EXPECT_EQ(e.textoE(ComparaCodigos::Evento::Natureza, QLatin1String(b)),
                      QString::fromLatin1(a).trimmed() == QLatin1String(b))
                << "'" << a << "' / '" << b << "'";
        }
}

// ---- Events that cannot be kept ----

TEST_F(FolhaDoServidor, AnEventMissingFromTheCatalogueRefusesTheSave)
{
    // ZZ is put in slot 3 with the slots before it free, so the load has to look beyond the first
    // empty slot to report it.
    folha({{"SALARIO", 500.0}, {"COD3", "ZZ"}, {"VALOR3", 10.0}});
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    EXPECT_EQ(codigos(), QStringList({"K1"}));
    EXPECT_EQ(calc.EventosNaoCarregados, QStringList({"ZZ (10,00)"}));

    // Saving from the list would lose ZZ, which never got into it; the save is therefore refused
    // as long as an event could not be loaded.
    EXPECT_FALSE(calc.EventosParaFolha());
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_TRUE(mensagens.log().first().text.contains("ZZ (10,00)"));
    EXPECT_EQ(armazenado("COD3").toString(), "ZZ");
    EXPECT_DOUBLE_EQ(armazenado("VALOR3").toDouble(), 10.0);
}

TEST_F(FolhaDoServidor, ObsWithoutRoomForTheOtherSourceRefusesTheSave)
{
    // The marker /IN318.2 takes 8 characters, which would make 66 with these 58, more than OBS can
    // keep. The save must refuse and say which text did not fit, not cut either part.
    const QString obs = QString(58, QLatin1Char('X'));
    folha({{"OBS", obs}, {"SALARIO", 500.0}});
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    bases().edit();
    bases().fieldByName("INSS_OutraFonte")->setValue(318.2);
    bases().post();
    EXPECT_FALSE(calc.EventosParaFolha());
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_TRUE(mensagens.log().first().text.contains("/IN318.2"));
    EXPECT_EQ(armazenado("OBS").toString().trimmed(), obs);
}

TEST_F(FolhaDoServidor, AFailingWriteLeavesTheRowAsItWas)
{
    folha({{"SALARIO", 1500.0}, {"COD1", "01"}, {"VALOR1", 70.0}});
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    // Fails at the last moment, when the row's new values are already set but not yet posted, so
    // the save has to undo its edit before it lets the exception through.
    linhaFolha().beforePost = [](ds::DataSet &) { throw std::runtime_error("disco cheio"); };
    EXPECT_THROW(calc.EventosParaFolha(), std::runtime_error);
    // The handler is taken off before the stored row is examined, so that it cannot disturb later
    // posts.
    linhaFolha().beforePost = nullptr;
    EXPECT_EQ(linhaFolha().state(), ds::State::Browse);
    EXPECT_DOUBLE_EQ(armazenado("SALARIO").toDouble(), 1500.0);
    EXPECT_EQ(armazenado("COD1").toString(), "01");
    EXPECT_DOUBLE_EQ(armazenado("VALOR1").toDouble(), 70.0);
}

// ---- Termination items ----

TEST_F(FolhaDoServidor, TerminationItemsLoadFromTheTerminationAndAreNeverWritten)
{
    // The termination amounts live in a table of their own, tied to the servant by MATRICULA. The
    // row must be posted and the table closed before the load reads it.
    ds::Table resc;
    resc.setDatabaseName(demo.databaseFolder);
    resc.setTableName(QStringLiteral("KRDD") + demo.entidade + QStringLiteral("28.DBF"));
    resc.open();
    resc.append();
    resc.fieldByName("MATRICULA")->setValue(matricula);
    resc.fieldByName("SAL13PROP")->setValue(250.0);
    resc.fieldByName("FERIASVEN")->setValue(500.0);
    resc.fieldByName("IRRFFER")->setValue(12.0);
    resc.post();
    resc.close();

    folha({{"OBS", "RESCISAO"}, {"LIQUIDO", 100.0}, {"SALARIO", 300.0}, {"COD1", "01"}, {"VALOR1", 20.0}});
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    // The three termination amounts become three items, placed after the fixed item K1 and before
    // the slot event 01.
    EXPECT_EQ(codigos(), QStringList({"K1", "Y1", "W8", "Y4", "01"}));

    ASSERT_TRUE(calc.EventosParaFolha());
    EXPECT_EQ(armazenado("COD1").toString(), "01");
    // An empty slot 2 shows that the save passes over the termination items and does not treat
    // them as events lacking a column.
    EXPECT_TRUE(armazenado("COD2").toString().isEmpty());
    EXPECT_DOUBLE_EQ(armazenado("SALARIO").toDouble(), 300.0);
}

// Overtime has a column pair for the rates 50 and 100 only: at any other rate it is kept in a slot, as an
// event the row has no column for.
TEST_F(FolhaDoServidor, OvertimeAtAnotherRateIsKeptInASlot)
{
    folha({{"SALARIO", 300.0}});
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    // The third argument is the rate, the last the amount: 75 has no column pair, so this K3 goes
    // to slot 1 with PERC1 75 and VALOR1 60, while the next one, at 50, goes to VALEXTRAS.
    ASSERT_TRUE(calc.AdicionaEvento(QStringLiteral("K3"), QStringLiteral("0"), 75, 0, 0.004, 60.0));
    ASSERT_TRUE(calc.AdicionaEvento(QStringLiteral("K3"), QStringLiteral("0"), 50, 0, 0.002, 20.0));

    ASSERT_TRUE(calc.EventosParaFolha());
    EXPECT_EQ(armazenado("COD1").toString(), "K3");
    EXPECT_DOUBLE_EQ(armazenado("PERC1").toDouble(), 75.0);
    EXPECT_DOUBLE_EQ(armazenado("VALOR1").toDouble(), 60.0);
    EXPECT_TRUE(armazenado("COD2").toString().isEmpty());
    EXPECT_DOUBLE_EQ(armazenado("VALEXTRAS").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(armazenado("VALEXTRA1").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(armazenado("SALARIO").toDouble(), 300.0);
}

// The termination row exists here as well, but OBS lacks RESCISAO: the marker in the payroll row
// decides, not the presence of termination amounts.
TEST_F(FolhaDoServidor, WithoutTheTerminationMarkerNoTerminationItemIsLoaded)
{
    ds::Table resc;
    resc.setDatabaseName(demo.databaseFolder);
    resc.setTableName(QStringLiteral("KRDD") + demo.entidade + QStringLiteral("28.DBF"));
    resc.open();
    resc.append();
    resc.fieldByName("MATRICULA")->setValue(matricula);
    resc.fieldByName("FERIASVEN")->setValue(500.0);
    resc.post();
    resc.close();
    folha({{"LIQUIDO", 100.0}, {"SALARIO", 300.0}});
    krd::CalculoEventos calc(fontes);
    calc.FolhaParaEventos();
    EXPECT_EQ(codigos(), QStringList({"K1"}));
}

// ---- Clearing ----

TEST_F(FolhaDoServidor, ClearingKeepsDaysRatesDependantsAndObs)
{
    // Must be on for the clearing to be checked in slot 11, which the plain layout does not have.
    sessao.EventosEstendidos = true;
    folha({{"DIAS", 30.0},
           {"PERCADNOT", 20.0},
           {"NUMDEPSF", 2.0},
           {"NUMDEPIR", 1.0},
           {"OBS", "/1"},
           {"SALARIO", 100.0},
           {"TIPAULAS", "1"},
           {"COD1", "01"},
           {"VALOR1", 5.0},
           {"COD11", "50"},
           {"VALOR11", 7.0},
           {"REMUNTOT", 900.0}});
    krd::CalculoEventos calc(fontes);
    // Works straight on the stored row, so no load is needed before it and the list plays no part.
    calc.ZeraRegistroFolha();
    EXPECT_DOUBLE_EQ(armazenado("DIAS").toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(armazenado("PERCADNOT").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(armazenado("NUMDEPSF").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(armazenado("NUMDEPIR").toDouble(), 1.0);
    EXPECT_EQ(armazenado("OBS").toString().trimmed(), "/1");
    EXPECT_EQ(armazenado("SALARIO"), QVariant(0.0));
    // A cleared type column gets the text "0" and is not left blank, whereas a cleared slot must
    // count as free again.
    EXPECT_EQ(armazenado("TIPAULAS").toString(), "0");
    EXPECT_DOUBLE_EQ(armazenado("REMUNTOT").toDouble(), 0.0);
    EXPECT_TRUE(krd::SlotEvento::livre(linhaFolha(), 1));
    EXPECT_TRUE(krd::SlotEvento::livre(linhaFolha(), 11));
}

} // namespace
} // namespace payrolltest
