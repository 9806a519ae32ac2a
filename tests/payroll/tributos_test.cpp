/*
 * Tries the payroll's calculated items against worked figures: INSS (K8), the municipal pension
 * (W1), income tax (K9) and the family allowance (W5). A test writes the entity, the servant, the
 * payroll row and, where needed, the month's tables, then runs the calculation and reads the item
 * and the totals it left. The order is fixed: the payroll row first, then the tables, and last the
 * calculation, with the bases set by hand in between. Notes such as S/D or S/IR switch one item
 * off so that another can be seen alone.
 */
#include "mes_fixture.h"

#include <QFile>

namespace payrolltest {
namespace {

// A servant whose month has these bases, with the month's tables loaded.
class Tributos : public FolhaDoServidor {
protected:
    // Lasts for the whole test, so repeated calls of calcula work on one object and show what it
    // carries from one calculation to the next. A test that changes fontes has to build it again.
    std::unique_ptr<krd::CalculoEventos> calc;

    void SetUp() override
    {
        FolhaDoServidor::SetUp();
        calc = std::make_unique<krd::CalculoEventos>(fontes);
    }
    void carrega()
    {
        // A missing pension table lets the rest load, while a gap in the INSS, IRRF or monthly
        // values table throws SilentAbort from its own load, and the loads after it do not run.
        calc->CarregaTabelaPrevidencia();
        calc->CarregaTabelaSalarioFamilia();
        calc->CarregaTabelaIRRF();
        calc->CarregaTabelaINSS();
    }
    // Loads the (empty) payroll row, sets REMUNERACAO and REMUNERACAO_IRRF to `remuneracao` and computes.
    void calcula(double remuneracao, double outraFonte = 0)
    {
        // The row is loaded before the bases are written, so the figures given by the test are
        // those CalculaContribuicoes starts from.
        calc->FolhaParaEventos();
        bases().edit();
        bases().fieldByName("REMUNERACAO")->setValue(remuneracao);
        bases().fieldByName("REMUNERACAO_IRRF")->setValue(remuneracao);
        bases().fieldByName("INSS_OutraFonte")->setValue(outraFonte);
        bases().post();
        carrega();
        calc->CalculaContribuicoes();
    }
    // VALOR of the item, or -1 when the list has no row of it.
    double valor(const char *codigo) { return naLista(codigo) ? item("VALOR") : -1; }
};

// ---- INSS ----

struct CasoINSS {
    const char *nome;
    const char *obs, *obsFolha, *sistema;
    double percInss1, outraFonte, base;
    double valor; // -1: no K8 row
    double perc;
    double remuneracaoIrrf;
};

class TributosINSS : public Tributos, public ::testing::WithParamInterface<CasoINSS> {};

TEST_P(TributosINSS, ContributionFromTheBracketsCappedAndNeverNegative)
{
    const CasoINSS &c = GetParam();
    // A blank fund name sends the servant to INSS, and the S/IR added to the notes keeps K9 out,
    // so TOTALDESCONTOS below is the INSS alone.
    entidade({{"NOMEIMPOST", QString()}, {"PERCINSS1", c.percInss1}});
    pessoal({{"OBS", QString::fromLatin1(c.obs) + QLatin1String(" S/IR")}, {"SISTEMA", c.sistema}});
    folha({{"OBS", c.obsFolha}});
    calcula(c.base, c.outraFonte);

    EXPECT_NEAR(valor("K8"), c.valor, 1e-9);
    if (c.valor >= 0) {
        EXPECT_DOUBLE_EQ(item("PERC"), c.perc);
    }
    EXPECT_NEAR(base("TOTALDESCONTOS"), std::max(c.valor, 0.0), 1e-9);
    EXPECT_NEAR(base("REMUNERACAO_IRRF"), c.remuneracaoIrrf, 1e-9);
}

// At 1000 the bracket's 8.65 % gives 86.50. At 5000, 11 % would be 550 and is cut to 318.37; what
// another source has withheld comes off that ceiling, so 100 leaves 218.37, and 318.37 or more
// leaves no row at all. PERCINSS1 replaces the bracket rate for bond 1 and not for bond 4 (10 % of
// 1000 is 100) and obeys the same ceiling. N/PREV leaves the tax base whole.
INSTANTIATE_TEST_SUITE_P(
    Casos, TributosINSS,
    ::testing::Values(
        CasoINSS{"faixa_2", "", "", "4", 0, 0, 1000, 86.5, 8.65, 913.5},
        CasoINSS{"teto", "", "", "4", 0, 0, 5000, 318.37, 11, 5000 - 318.37},
        CasoINSS{"outra_fonte_parcial", "", "", "4", 0, 100, 5000, 218.37, 11, 5000 - 218.37},
        CasoINSS{"outra_fonte_no_teto_remove_o_item", "", "", "4", 0, 318.37, 5000, -1, 0, 5000},
        CasoINSS{"outra_fonte_acima_do_teto_nunca_negativo", "", "", "4", 0, 400, 5000, -1, 0, 5000},
        CasoINSS{"nao_deduz_do_ir", "N/PREV", "", "4", 0, 0, 1000, 86.5, 8.65, 1000},
        CasoINSS{"sem_desconto", "S/D", "", "4", 0, 0, 1000, -1, 0, 1000},
        CasoINSS{"tipado_na_folha", "", "/1", "4", 0, 0, 1000, -1, 0, 1000},
        CasoINSS{"percentual_fixo_vinculo_1", "", "", "1", 10, 0, 1000, 100, 10, 900},
        CasoINSS{"percentual_fixo_com_teto", "", "", "1", 10, 0, 5000, 318.37, 10, 5000 - 318.37},
        CasoINSS{"percentual_fixo_so_vinculo_1", "", "", "4", 10, 0, 1000, 86.5, 8.65, 913.5}),
    [](const auto &info) { return std::string(info.param.nome); });

// The notes are read once in a routine: the next routine of the same calculation sees them as changed since.
TEST_F(Tributos, EachRoutineReadsTheNotesAsTheyStandWhenItRuns)
{
    entidade({{"NOMEIMPOST", QString()}, {"PERCINSS1", 0.0}});
    const struct {
        const char *obs, *obsFolha;
        double inss; // -1: no K8 row
    } passos[] = {{"S/D S/IR", "", -1}, {"S/IR", "", 86.5}, {"S/IR", "/1", -1}, {"S/IR", "", 86.5}};
    // All passes share one calc, and the K8 row comes, goes and comes back, so a note or a row
    // kept from the pass before makes the next one fail.
    for (const auto &p : passos) {
        SCOPED_TRACE(std::string(p.obs) + " | " + p.obsFolha);
        pessoal({{"OBS", QLatin1String(p.obs)}, {"SISTEMA", "4"}});
        folha({{"OBS", QLatin1String(p.obsFolha)}});
        calcula(1000);
        EXPECT_NEAR(valor("K8"), p.inss, 1e-9);
    }
}

// The entity's pension fund and the servant's system are read once in a routine too: the next routine sees
// them as changed since (pension W1 instead of INSS K8, and back).
TEST_F(Tributos, EachRoutineReadsTheEntityAndTheSystemAsTheyStandWhenItRuns)
{
    // Fund and bond decide together: IPM with bond 2 gives W1, 11 % of 1000 = 110; with bond 4, or
    // with no fund, K8 of 86.50 comes instead. Each step changes one of the two.
    const struct {
        const char *instituto, *sistema;
        double inss, previdencia; // -1: no row
    } passos[] = {{"", "2", 86.5, -1},
                  {"IPM", "2", -1, 110},
                  {"IPM", "4", 86.5, -1},
                  {"IPM", "2", -1, 110},
                  {"", "2", 86.5, -1}};
    for (const auto &p : passos) {
        SCOPED_TRACE(std::string(p.instituto) + " | " + p.sistema);
        entidade({{"NOMEIMPOST", QLatin1String(p.instituto)}, {"PERCINSS1", 0.0}, {"PERCIMPOST", 11.0}});
        pessoal({{"OBS", QStringLiteral("S/IR")}, {"SISTEMA", QLatin1String(p.sistema)}});
        calcula(1000);
        EXPECT_NEAR(valor("K8"), p.inss, 1e-9);
        EXPECT_NEAR(valor("W1"), p.previdencia, 1e-9);
    }
}

// ---- Municipal pension ----

struct CasoPrevidencia {
    const char *nome;
    const char *instituto, *sistema, *obs;
    // taxa is also a switch: 11 is applied straight to the base, 11.11 sends the calculation to
    // the brackets of the pension table.
    double taxa, base;
    double previdencia; // W1, -1 when absent
    double perc;
    bool inss; // a K8 row instead
};

class TributosPrevidencia : public Tributos, public ::testing::WithParamInterface<CasoPrevidencia> {};

TEST_P(TributosPrevidencia, RateElevenHasNoCeilingWhileElevenElevenUsesTheBrackets)
{
    const CasoPrevidencia &c = GetParam();
    entidade({{"NOMEIMPOST", QLatin1String(c.instituto)}, {"PERCIMPOST", c.taxa}});
    pessoal({{"OBS", QString::fromLatin1(c.obs) + QLatin1String(" S/IR")}, {"SISTEMA", c.sistema}});
    // Round rates and a ceiling of 300 differ from the INSS figures, so a result taken from the
    // wrong table shows. The table has to be written before calcula, which loads it.
    tabelaDoMes("KRDD9930",
                {{{"VALINF", 0.0}, {"VALSUP", 1000.0}, {"ALIQUOTA", 8.0}, {"VALMAX", 300.0}},
                 {{"VALINF", 1000.01}, {"VALSUP", 2000.0}, {"ALIQUOTA", 9.0}, {"VALMAX", 300.0}},
                 {{"VALINF", 2000.01}, {"VALSUP", 3000.0}, {"ALIQUOTA", 10.0}, {"VALMAX", 300.0}},
                 {{"VALINF", 3000.01}, {"VALSUP", 4000.0}, {"ALIQUOTA", 11.0}, {"VALMAX", 300.0}}});
    calcula(c.base);

    EXPECT_NEAR(valor("W1"), c.previdencia, 1e-9);
    if (c.previdencia >= 0) {
        EXPECT_DOUBLE_EQ(item("PERC"), c.perc);
    }
    // Asked after PERC, because looking up K8 moves the list off the W1 row.
    EXPECT_EQ(naLista("K8"), c.inss);
    EXPECT_TRUE(mensagens.log().isEmpty());
}

// On 5000 a rate of 11 gives 550 uncut, while 11.11 takes the fourth bracket, whose upper limit of
// 4000 does not shut it out, and cuts 550 to 300. The limits belong to their bracket: 1000 pays 8
// %, 1000.01 pays 9 %. D/IMP brings a servant of bond 4 into the fund; S/D leaves neither W1 nor
// K8.
INSTANTIATE_TEST_SUITE_P(
    Casos, TributosPrevidencia,
    ::testing::Values(
        CasoPrevidencia{"taxa_11_sem_teto", "IPM", "2", "", 11, 5000, 550, 11, false},
        CasoPrevidencia{"faixa_1_no_limite_superior", "IPM", "2", "", 11.11, 1000, 80, 8, false},
        // 1000.01 at 9 % is 90.0009: kept in cents.
        CasoPrevidencia{"faixa_2_no_limite_inferior", "IPM", "2", "", 11.11, 1000.01, 90.00, 9, false},
        CasoPrevidencia{"faixa_4_sem_limite_superior_com_teto", "IPM", "2", "", 11.11, 5000, 300, 11, false},
        CasoPrevidencia{"marca_d_imp_em_outro_vinculo", "IPM", "4", "D/IMP", 11, 1000, 110, 11, false},
        CasoPrevidencia{"outro_vinculo_paga_inss", "IPM", "4", "", 11, 1000, -1, 0, true},
        CasoPrevidencia{"sem_instituto_paga_inss", "", "2", "", 11, 1000, -1, 0, true},
        CasoPrevidencia{"sem_desconto", "IPM", "2", "S/D", 11, 1000, -1, 0, false}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Tributos, AMonthWithoutItsPensionTableNeverUsesAnotherMonthsBrackets)
{
    entidade({{"PERCIMPOST", 11.11}});
    pessoal({{"SISTEMA", "2"}, {"OBS", "S/IR"}});
    // Loads the brackets while the file exists, so that there is something stale to reuse after it
    // is removed.
    calc->CarregaTabelaPrevidencia();
    ASSERT_EQ(cad->CDS_TabPrev.recordCount(), 1);

    const QString arquivo = demo.databaseFolder + QStringLiteral("KRDD9930.") + demo.mes;
    ASSERT_TRUE(QFile::remove(arquivo));
    calcula(1000);
    // The failed load empties the record instead of keeping the old one; W1 is then left out, with
    // a message of kind 4 and no exception.
    EXPECT_EQ(cad->CDS_TabPrev.recordCount(), 0);
    EXPECT_EQ(valor("W1"), -1);
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().first().kind, 4);
    EXPECT_TRUE(mensagens.log().first().text.contains("KRDD9930." + demo.mes));

    // The next servant is not told again; one of rate 11 needs no brackets.
    calcula(1000);
    EXPECT_EQ(mensagens.log().size(), 1);
    entidade({{"PERCIMPOST", 11.0}});
    calcula(1000);
    EXPECT_DOUBLE_EQ(valor("W1"), 110.0);
}

// ---- Loading ----

TEST_F(Tributos, TheMonthsTablesLoadIntoTheirRecords)
{
    carrega();
    auto v = [](ds::MemDataSet &d, const char *campo) {
        return d.fieldByName(QLatin1String(campo))->asFloat();
    };
    // The rows of a table become numbered fields of a single record: Valinf2 is the lower limit of
    // the second bracket, Aliq4 the rate of the fourth.
    EXPECT_DOUBLE_EQ(v(cad->CDS_TabINSS, "Valinf2"), 868.30);
    EXPECT_DOUBLE_EQ(v(cad->CDS_TabINSS, "Valsup3"), 1447.14);
    EXPECT_DOUBLE_EQ(v(cad->CDS_TabINSS, "Aliq4"), 11.0);
    EXPECT_DOUBLE_EQ(v(cad->CDS_TabINSS, "DeduMax"), 318.37);
    EXPECT_DOUBLE_EQ(v(cad->CDS_TabIRRF, "Valsup1"), 1313.69);
    EXPECT_DOUBLE_EQ(v(cad->CDS_TabIRRF, "Deduc3"), 525.19);
    EXPECT_DOUBLE_EQ(v(cad->CDS_TabValMes, "SalMinimo"), 350.0);
    EXPECT_DOUBLE_EQ(v(cad->CDS_TabValMes, "Limite1"), 449.93);
    EXPECT_DOUBLE_EQ(v(cad->CDS_TabValMes, "Deducao"), 132.05);
    EXPECT_DOUBLE_EQ(v(cad->CDS_TabValMes, "Teto2"), 676.27);
    EXPECT_DOUBLE_EQ(v(cad->CDS_TabPrev, "Valinf4"), 1447.15);
    for (ds::MemDataSet *d : {&cad->CDS_TabINSS, &cad->CDS_TabIRRF, &cad->CDS_TabValMes, &cad->CDS_TabPrev})
        EXPECT_EQ(d->recordCount(), 1) << d->name().toStdString();
    // Loading again replaces the record; calcula reloads the tables at every call, so rows must
    // not pile up.
    carrega();
    EXPECT_EQ(cad->CDS_TabINSS.recordCount(), 1);
}

struct CasoTabelaAusente {
    const char *nome;
    const char *prefixo;
    // Only the sign counts: a value of 0 or more writes a table with one row.
    int linhas; // rows kept; -1 removes the file
    const char *texto;
};

class TributosTabelaAusente : public Tributos, public ::testing::WithParamInterface<CasoTabelaAusente> {};

TEST_P(TributosTabelaAusente, StopsWithAMessageNamingTheTable)
{
    const CasoTabelaAusente &c = GetParam();
    const QString arquivo = QLatin1String(c.prefixo) + QLatin1Char('.') + demo.mes;
    if (c.linhas < 0)
        ASSERT_TRUE(QFile::remove(demo.databaseFolder + arquivo));
    else
        tabelaDoMes(c.prefixo, {{{"VALOR", 1.0}, {"VALINF", 0.0}}});
    // A single log entry shows that the first missing or short table ends the loading. Its kind is
    // 6, against 4 for the pension table, which does not stop the calculation.
    EXPECT_THROW(carrega(), krd::SilentAbort);
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().first().kind, 6);
    EXPECT_EQ(mensagens.log().first().text, QString::fromUtf8(c.texto) + QStringLiteral(" (") + arquivo +
                                                QStringLiteral("). Verifique as tabelas"));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TributosTabelaAusente,
    ::testing::Values(
        CasoTabelaAusente{"inss_ausente", "KRDD9907", -1, "Tabela de INSS do mês não encontrada"},
        CasoTabelaAusente{"inss_curta", "KRDD9907", 1, "Tabela de INSS do mês incompleta"},
        CasoTabelaAusente{"irrf_ausente", "KRDD9908", -1, "Tabela de IRRF do mês não encontrada"},
        CasoTabelaAusente{"valores_curta", "KRDD9909", 1, "Tabela de VALORES MENSAIS do mês incompleta"}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---- Income tax ----

struct CasoIRRF {
    const char *nome;
    const char *obs, *obsFolha;
    double base;
    double valor; // -1: no K9 row
    double aliquota;
};

class TributosIRRF : public Tributos, public ::testing::WithParamInterface<CasoIRRF> {};

TEST_P(TributosIRRF, TaxFromTheRateOfTheBracketLessItsDeduction)
{
    const CasoIRRF &c = GetParam();
    // S/D keeps INSS and the pension from lowering the base, so the tax is computed on exactly the
    // amount given.
    pessoal({{"OBS", QString::fromLatin1(c.obs) + QLatin1String(" S/D")}});
    folha({{"OBS", c.obsFolha}});
    calcula(c.base);
    EXPECT_NEAR(valor("K9"), c.valor, 1e-9);
    EXPECT_DOUBLE_EQ(calc->UltimaAliquota, c.aliquota);
    EXPECT_NEAR(base("TOTALDESCONTOS"), std::max(c.valor, 0.0), 1e-9);
}

// 2000 x 15 % - 197.05 = 102.95 and 3000 x 27.5 % - 525.19 = 299.81, while 1000 stays under the
// first limit of 1313.69. With D/IRAP the bracket is chosen after the reduction: 3000 becomes
// 1686.31 and pays 15 %, not 27.5 %.
INSTANTIATE_TEST_SUITE_P(Casos, TributosIRRF,
                         ::testing::Values(CasoIRRF{"faixa_15", "", "", 2000, 2000 * 0.15 - 197.05, 15},
                                           CasoIRRF{"faixa_27_5", "", "", 3000, 3000 * 0.275 - 525.19, 27.5},
                                           CasoIRRF{"isento_sem_item", "", "", 1000, -1, 0},
                                           // (3000 - 1313.69) * 15 % - 197.05 = 55.8965, kept in cents.
                                           CasoIRRF{"base_reduzida_pela_faixa_isenta", "D/IRAP", "", 3000, 55.90, 15},
                                           CasoIRRF{"sem_ir", "S/IR", "", 3000, -1, 0},
                                           CasoIRRF{"tipado_na_folha", "", "/2", 3000, -1, 0}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Tributos, WithoutK9InTheCatalogueTheTaxStillHasARowOfItsOwn)
{
    ds::Table catalogo;
    catalogo.setDatabaseName(demo.databaseFolder);
    catalogo.setTableName(QStringLiteral("KRDD9910.DBF"));
    catalogo.open();
    ASSERT_TRUE(catalogo.locate("CODIGO", "K9"));
    catalogo.remove();
    catalogo.close();
    pessoal({{"OBS", "S/D"}});
    calcula(3000);
    ASSERT_TRUE(naLista("K9"));
    EXPECT_NEAR(item("VALOR"), 3000 * 0.275 - 525.19, 1e-9);
    // With no catalogue entry to take them from, the description and the nature D are supplied by
    // the calculation.
    EXPECT_EQ(textoItem("DESCRICAO"), "I R R F");
    EXPECT_EQ(textoItem("NATUREZA"), "D");
    EXPECT_EQ(codigos().count("K9"), 1);
}

// ---- Aggregated registrations ----

struct CasoAgregada {
    const char *nome;
    const char *obsAgregada;
    double baseInss;
    const char *matriculas;
};

class TributosAgregada : public Tributos, public ::testing::WithParamInterface<CasoAgregada> {};

TEST_P(TributosAgregada, ASecondRegistrationAddsItsPayOnlyWithAllThreeMarkers)
{
    const CasoAgregada &c = GetParam();
    ds::MemDataSet aux(QStringLiteral("Qry_Auxiliar"));
    aux.addField("MATRICULA", ds::FieldType::String, 8);
    aux.addField("INSS", ds::FieldType::Float);
    aux.addField("IMPOSTO", ds::FieldType::Float);
    aux.addField("REMUNTOT", ds::FieldType::Float);
    aux.addField("OBS", ds::FieldType::String, 60);
    aux.createDataSet();
    // A row of another registration stands first, so taking the current row without searching by
    // MATRICULA would add 700.
    aux.appendRecord({"00099990", 0.0, 0.0, 700.0, "X"});
    aux.appendRecord({"00012345", 50.0, 0.0, 1000.0, QString::fromLatin1(c.obsAgregada)});
    fontes.auxiliar = &aux;
    // SetUp built calc before auxiliar was set, so it is built again from the changed fontes.
    // These hold only the address of aux, which has to live until calcula has run.
    calc = std::make_unique<krd::CalculoEventos>(fontes);
    entidade({{"NOMEIMPOST", QString()}});
    pessoal({{"OBS", "#MAT2#00012345"}});
    calcula(1000);

    EXPECT_DOUBLE_EQ(calc->BaseINSS, c.baseInss);
    EXPECT_EQ(calc->MatriculasAgregadas, QLatin1String(c.matriculas));
    // The second registration brings its REMUNTOT of 1000 less the INSS of 50 already withheld
    // there: 950.
    EXPECT_DOUBLE_EQ(calc->BaseIRRFAgregada, c.baseInss > 1000 ? 950.0 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Casos, TributosAgregada,
                         ::testing::Values(CasoAgregada{"agregada", "S/D S/IR R/INSS", 2000,
                                                        " MAT2 = 00012345"},
                                           CasoAgregada{"sem_r_inss_ignorada", "S/D S/IR", 1000, ""}),
                         [](const auto &info) { return std::string(info.param.nome); });

// ---- Family allowance ----

struct CasoSalarioFamilia {
    const char *nome;
    const char *sistema, *obs, *obsFolha;
    int dependentes;
    // The band is chosen by the first less the second: 549.93 - 100 = 449.93 still falls in the
    // first band.
    double baseInss, baseNaoSalarioFamilia;
    double valor; // -1: no W5 row
};

class TributosSalarioFamilia : public Tributos, public ::testing::WithParamInterface<CasoSalarioFamilia> {};

// KRDD9909 is read by position: rows 2 and 3 hold the general values per dependant and rows 4 and
// 5 their limits; rows 7 and 8, then 9 and 10, hold the same for the own regime.
TEST_P(TributosSalarioFamilia, ValuePerDependantByBand)
{
    const CasoSalarioFamilia &c = GetParam();
    // The own regime's bands differ from the general ones here, so a wrong choice shows.
    tabelaDoMes("KRDD9909", {{{"VALOR", 350.0}},
                             {{"VALOR", 23.08}},
                             {{"VALOR", 16.26}},
                             {{"VALOR", 449.93}},
                             {{"VALOR", 676.27}},
                             {{"VALOR", 132.05}},
                             {{"VALOR", 30.0}},
                             {{"VALOR", 20.0}},
                             {{"VALOR", 500.0}},
                             {{"VALOR", 800.0}}});
    pessoal({{"SISTEMA", c.sistema}, {"OBS", QLatin1String(c.obs)}, {"NUMDEPSF", c.dependentes}});
    folha({{"OBS", c.obsFolha}});
    calc->FolhaParaEventos();
    carrega();
    // The bases are set by hand after the loading and CalculaContribuicoes is not called, so no
    // other figure enters the choice of band.
    calc->BaseINSS = c.baseInss;
    calc->BaseNaoSalarioFamilia = c.baseNaoSalarioFamilia;
    calc->CalculaSalarioFamilia();

    EXPECT_NEAR(valor("W5"), c.valor, 1e-9);
    if (c.valor >= 0) {
        EXPECT_DOUBLE_EQ(item("QTD"), c.dependentes);
    }
    EXPECT_NEAR(base("TOTALPROVENTOS"), std::max(c.valor, 0.0), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TributosSalarioFamilia,
    ::testing::Values(CasoSalarioFamilia{"no_limite_1", "4", "", "", 2, 449.93, 0, 2 * 23.08},
                      CasoSalarioFamilia{"no_teto_1", "4", "", "", 2, 676.27, 0, 2 * 16.26},
                      CasoSalarioFamilia{"base_zero", "4", "", "", 2, 0, 0, -1},
                      CasoSalarioFamilia{"acima_do_teto", "4", "", "", 2, 676.28, 0, -1},
                      CasoSalarioFamilia{"descontada_a_base_n_sf", "4", "", "", 1, 549.93, 100, 23.08},
                      CasoSalarioFamilia{"sem_dependentes", "4", "", "", 0, 400, 0, -1},
                      CasoSalarioFamilia{"sem_desconto", "4", "S/D", "", 2, 400, 0, -1},
                      CasoSalarioFamilia{"tipado_na_folha", "4", "", "/5", 2, 400, 0, -1},
                      CasoSalarioFamilia{"regime_proprio_faixa_1", "2", "", "", 2, 500, 0, 60},
                      CasoSalarioFamilia{"regime_proprio_faixa_2", "2", "", "", 2, 800, 0, 40},
                      CasoSalarioFamilia{"regime_proprio_com_s_d", "2", "S/D", "", 1, 500, 0, 30},
                      CasoSalarioFamilia{"marca_d_imp_regime_proprio", "4", "D/IMP", "", 1, 700, 0, 20}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
} // namespace payrolltest
