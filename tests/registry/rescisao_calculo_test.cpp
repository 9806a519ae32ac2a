/*
 * Checks the termination calculation and the small text rules for marks, registrations and
 * situation words, with no window or file involved. Each calculation test takes the tables from
 * tabelas() and the amounts from base(), changes what it is about, and runs CalculaRescisao(),
 * which fills the results into the same ValoresRescisao it read. An empty return means the values
 * were computed; a refusal returns its message.
 */
#include "registry/rescisao_calculo.h"

#include <gtest/gtest.h>

using namespace krd;

namespace {

// Month 05/2007; INSS at 8 % capped at 318.37; IRRF brackets 15 % (deduction 180) and 27.5 % (deduction
// 460); base below 1313.69 exempt.
TabelasRescisao tabelas(const QString &obs = {})
{
    TabelasRescisao t;
    t.obs = obs;
    t.deduMaxINSS = 318.37;
    t.aliquotaINSS = [](double) { return 8.0; };
    t.aliquotaIRRF[0] = 15;
    t.deducaoIRRF[0] = 180;
    t.aliquotaIRRF[1] = 27.5;
    t.deducaoIRRF[1] = 460;
    t.aliquotaIRRFBase = [](double base) { return base < 1313.69 ? 0.0 : base <= 2625.12 ? 15.0 : 27.5; };
    return t;
}

// The usual case: 6 twelfths of 1200 give 600 for the 13th and 600 for vacations. No notice date
// is set.
ValoresRescisao base()
{
    ValoresRescisao v;
    v.remunBase = 1200;
    v.avos13 = 6;
    v.avosFerias = 6;
    v.dtAfast = QDate(2007, 5, 31);
    return v;
}

} // namespace

TEST(RescisaoCalculo, ProportionalValuesAndTheVacationThirdAreNotRounded)
{
    ValoresRescisao v = base();
    ASSERT_FALSE(CalculaRescisao(v, tabelas(), 5));
    EXPECT_DOUBLE_EQ(v.feriasProporc, 600);
    EXPECT_DOUBLE_EQ(v.salario13Proporc, 600);
    // The third is 600 times 0.3333333333, which gives 199.99999998 and not 200; rounding it would
    // break this check.
    EXPECT_DOUBLE_EQ(v.adicFerias, 199.99999998);
    EXPECT_DOUBLE_EQ(v.avisoPrev, 1200);
    // Neither bond flag nor OBS mark: no deduction on the 13th; the exempt base leaves the income tax at 0.
    EXPECT_EQ(v.inss13, 0);
    EXPECT_EQ(v.prevMun13, 0);
    EXPECT_EQ(v.irrf13, 0);
    // Vacations and notice: 600 + 199.99999998 + 1200 at 15 % minus 180.
    EXPECT_DOUBLE_EQ(v.irrfFerias, (600 + 199.99999998 + 1200) * 0.15 - 180);
}

TEST(RescisaoCalculo, TheNoticeIsIndemnifiedUnlessGivenThirtyDaysBefore)
{
    const struct {
        // At 29 days the full 1200 is due, at 30 nothing. A missing date and a notice given on the
        // leaving day both count as no notice.
        int diasAntes; // -1: no notice date
        double aviso;
    } casos[] = {{29, 1200}, {30, 0}, {45, 0}, {-1, 1200}, {0, 1200}};
    for (const auto &c : casos) {
        ValoresRescisao v = base();
        if (c.diasAntes >= 0)
            v.dtAviso = v.dtAfast.addDays(-c.diasAntes);
        ASSERT_FALSE(CalculaRescisao(v, tabelas(), 5));
        EXPECT_EQ(v.avisoPrev, c.aviso) << c.diasAntes;
    }
}

TEST(RescisaoCalculo, TheDeductionsOnThe13thFollowTheBondAndTheObsMarks)
{
    const struct {
        const char *obs;
        bool vincInss, vincPrev;
        // One mark alone brings its deduction without a bond flag. Both marks together cancel both
        // deductions, even with both flags set; with no marks the flags decide.
        bool inss, prev;
    } casos[] = {
        {"D/INSS", false, false, true, false}, {"D/IMP", false, false, false, true},
        {"D/INSSD/IMP", false, false, false, false}, {"D/INSS D/IMP", true, true, false, false},
        {"", true, false, true, false},        {"", false, true, false, true},
        {"", true, true, true, true},
    };
    for (const auto &c : casos) {
        TabelasRescisao t = tabelas(QString::fromLatin1(c.obs));
        t.vinculoINSS = c.vincInss;
        t.vinculoPrev = c.vincPrev;
        t.percImpost = 5;
        ValoresRescisao v = base();
        ASSERT_FALSE(CalculaRescisao(v, t, 5));
        // On a 13th of 600, INSS at 8 % is 48 and the municipal pension at 5 % is 30.
        EXPECT_EQ(v.inss13, c.inss ? 48.0 : 0.0) << c.obs;
        EXPECT_EQ(v.prevMun13, c.prev ? 30.0 : 0.0) << c.obs;
    }
}

TEST(RescisaoCalculo, TheEntityRateOf1111TakesTheMonthsPensionBracketsAndItsCap)
{
    TabelasRescisao t = tabelas(QStringLiteral("D/IMP"));
    // This rate switches from a flat percentage to the brackets: 600 lies between 550 and 5000,
    // and 11.11 % of it is 66.66, cut to 60 by the cap.
    t.percImpost = 11.11;
    t.prev[0] = {0, 300, 8};
    t.prev[1] = {300.01, 500, 9};
    t.prev[2] = {500.01, 550, 10};
    t.valinfPrev4 = 5000;
    t.aliqPrev4 = 14;
    t.deduMaxPrev = 60;
    ValoresRescisao v = base(); // 13th: 600, above brackets 1-3 and below bracket 4 -> 11.11 %, capped at 60
    ASSERT_FALSE(CalculaRescisao(v, t, 5));
    EXPECT_DOUBLE_EQ(v.prevMun13, 60);
    t.deduMaxPrev = 1000;
    // The same record is calculated again: its inputs are kept and the earlier result is
    // overwritten.
    ASSERT_FALSE(CalculaRescisao(v, t, 5));
    EXPECT_DOUBLE_EQ(v.prevMun13, 600 * 0.01 * 11.11);
    // 1200 * 5 / 12 is exactly 500, the upper limit of bracket 2, which is included: 9 % gives 45.
    v.avos13 = 5; // 500: bracket 2
    ASSERT_FALSE(CalculaRescisao(v, t, 5));
    EXPECT_DOUBLE_EQ(v.prevMun13, 500 * 0.01 * 9);
}

TEST(RescisaoCalculo, TheLeavingDateMustBeGivenAndInTheWorkingMonthOfAnyYear)
{
    ValoresRescisao v = base();
    v.dtAfast = QDate();
    // A value the calculation would replace; finding 7 afterwards shows that a refusal leaves the
    // record untouched.
    v.feriasProporc = 7;
    EXPECT_EQ(CalculaRescisao(v, tabelas(), 5), QString::fromUtf8("Data do afastamento não informada"));
    EXPECT_EQ(v.feriasProporc, 7);
    v.dtAfast = QDate(2007, 4, 30);
    EXPECT_EQ(CalculaRescisao(v, tabelas(), 5),
              QString::fromUtf8("Mês do afastamento diferente do mês inicializado"));
    EXPECT_EQ(v.feriasProporc, 7);
    // Only the month is compared: May of another year is taken.
    v.dtAfast = QDate(2006, 5, 10);
    EXPECT_FALSE(CalculaRescisao(v, tabelas(), 5));
}

TEST(RescisaoCalculo, ANewTerminationStartsOnTheFirstDayWithNoticeThirtyDaysBefore)
{
    const ValoresRescisao v = NovaRescisaoPadrao(5, 2007, 1350.5, 200);
    EXPECT_EQ(v.dtAfast, QDate(2007, 5, 1));
    // April has 30 days, so 30 days before 1 May is 1 April. The twelfths equal the month number,
    // 5.
    EXPECT_EQ(v.dtAviso, QDate(2007, 4, 1));
    EXPECT_EQ(v.avos13, 5);
    EXPECT_EQ(v.avosFerias, 5);
    EXPECT_EQ(v.remunBase, 1350.5);
    EXPECT_EQ(v.adianta13, 200);
    EXPECT_EQ(v.avisoPrev, 0);
    EXPECT_EQ(v.feriasVencida, 0);
}

TEST(MarcasCadastro, TickedCodesJoinWithTheFirstDoubleHashReduced)
{
    const QStringList itens = {"#A# - Primeira", "#B# - Segunda", "#C# - Terceira", "D/INSS - Desconta INSS"};
    // "#A#" and "#B#" join as "#A##B#", and the first "##" shrinks to "#". With three codes the
    // second pair stays, giving "#A#B##C#".
    EXPECT_EQ(TextoMarcas(itens, {true, true, false, false}), "#A#B#");
    EXPECT_EQ(TextoMarcas(itens, {true, true, true, false}), "#A#B##C#");
    EXPECT_EQ(TextoMarcas(itens, {false, false, true, true}), "#C#D/INSS");
    EXPECT_EQ(TextoMarcas(itens, {false, false, false, false}), "");
    // Text in front of the codes is ignored, and the flags come back in the order of the items.
    EXPECT_EQ(MarcasDoObs(itens, "xx#B#D/INSS"), (QList<bool>{false, true, false, true}));
    EXPECT_EQ(CodigoMarca("D/IMP - Desconta previdência"), "D/IMP");
    for (QChar c : QString::fromUtf8("09!@#$%&*(),.<>;:/?]~^}{[´`-|\\\""))
        EXPECT_TRUE(CaracterRecusadoMarca(c)) << QString(c).toStdString();
    for (QChar c : QStringLiteral("AbZ "))
        EXPECT_FALSE(CaracterRecusadoMarca(c));
}

TEST(MarcasCadastro, SecondAndThirdRegistrationsAreRefusedInOrder)
{
    const QString m1 = "000123-6", m2 = "000200-1", m3 = "000300-5";
    EXPECT_EQ(RecusaMatricula(2, m1, m1, {}), QString::fromUtf8("Matrícula 2 é igual a Matrícula 1"));
    EXPECT_FALSE(RecusaMatricula(2, m2, m1, {}));
    EXPECT_EQ(RecusaMatricula(3, m1, m1, m2), QString::fromUtf8("Matrícula 3 é igual a Matrícula 1"));
    EXPECT_EQ(RecusaMatricula(3, m2, m1, m2), QString::fromUtf8("Matrícula 3 é igual a Matrícula 2"));
    // A second registration made only of blanks counts as not given, and the third is refused
    // until it is.
    EXPECT_EQ(RecusaMatricula(3, m3, m1, "        "), QString::fromUtf8("Matrícula 2 não foi informada"));
    EXPECT_FALSE(RecusaMatricula(3, m3, m1, m2));
    // The cut takes "#MAT2#", the eight characters of the registration and one more after it, here
    // the X. A marker with another number is left alone.
    EXPECT_EQ(RemoveMarcadorMatricula("AB#MAT2#000200-1XCD", 2), "ABCD");
    EXPECT_EQ(RemoveMarcadorMatricula("AB#MAT3#000300-5 ", 2), "AB#MAT3#000300-5 ");
}

TEST(MarcasCadastro, ASituationWordIsAddedAndRemovedAloneKeepingTheTaxTags)
{
    // The word goes in front of the tax tags and is not added twice. Removal finds it after a tag
    // as well, and an empty text stays empty.
    EXPECT_EQ(AdicionaSituacao("/1/3", "RESCISAO"), "RESCISAO/1/3");
    EXPECT_EQ(AdicionaSituacao("RESCISAO/1", "RESCISAO"), "RESCISAO/1");
    EXPECT_EQ(RemoveSituacao("RESCISAO/1/3", "RESCISAO"), "/1/3");
    EXPECT_EQ(RemoveSituacao("/2RESCISAO", "RESCISAO"), "/2");
    EXPECT_EQ(RemoveSituacao("", "RESCISAO"), "");
}
