#include "mes_fixture.h"

#include "payroll/recalculaservidor.h"
#include "payroll/recalculomes.h"

#include <cmath>

namespace payrolltest {
namespace {

// One servant of the demo month in position 009, base hours 200, without INSS or income tax unless a test
// gives him other markers, recomputed in the employee form's mode.
class Recalculo : public FolhaDoServidor {
protected:
    std::unique_ptr<krd::CalculoServidor> calc;

    void SetUp() override
    {
        FolhaDoServidor::SetUp();
        // DM_Apollo's tables are left unpointed on purpose: the calculation follows the session's folder.
        calc = std::make_unique<krd::CalculoServidor>(krd::fontesRecalculoDosModulos());
        servidor({});
        cargo({{"SALARIO", 3000.0}, {"HORABASE", QStringLiteral("200")}, {"VALAULA", 0.0}});
    }
    // The personnel row: FUNCAO 009, HORBASE 200, OBS "S/D S/IR" unless given.
    void servidor(Valores valores)
    {
        pessoal({{"OBS", QStringLiteral("S/D S/IR")},
                 {"FUNCAO", QStringLiteral("009")},
                 {"HORBASE", QStringLiteral("200")}});
        if (valores.size() > 0)
            edita(cad->ApolloTabPessoalDOS, valores);
    }
    // Columns of the servant's position in the month's positions table.
    void cargo(Valores valores)
    {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName(QStringLiteral("KRDD") + demo.entidade + QStringLiteral("05.") + demo.mes);
        t.open();
        ASSERT_TRUE(t.locate("CODIGO", QStringLiteral("009")));
        edita(t, valores);
    }
    // Appends an event to the catalogue.
    void eventoNoCatalogo(Valores valores)
    {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName(QStringLiteral("KRDD9910.DBF"));
        t.open();
        t.append();
        for (const auto &[campo, valor] : valores)
            t.fieldByName(QLatin1String(campo))->setValue(valor);
        t.post();
    }
    static void edita(ds::DataSet &d, Valores valores)
    {
        d.edit();
        for (const auto &[campo, valor] : valores)
            d.fieldByName(QLatin1String(campo))->setValue(valor);
        d.post();
    }
    void recalcula()
    {
        calc->FolhaParaEventos();
        calc->RecalculaServidor(QStringLiteral("Simples"));
    }
    // VALOR of the item (the first with that PERC when perc >= 0), or -1 when the list has no row of it.
    double valor(const char *codigo, double perc = -1) { return naLista(codigo, perc) ? item("VALOR") : -1; }
};

// ---- Salary ----

struct CasoSalario {
    const char *nome;
    double dias, salarioTipado;
    const char *nivel; // "" without a level; a level of value 2800 otherwise
    double qtd, valor;
    const char *forma;
};

class RecalculoSalario : public Recalculo, public ::testing::WithParamInterface<CasoSalario> {};

TEST_P(RecalculoSalario, DaysProrateThePositionSalaryAndALevelOrTypedValueWins)
{
    const CasoSalario &c = GetParam();
    ds::Table niveis;
    niveis.setDatabaseName(demo.databaseFolder);
    niveis.setTableName(QStringLiteral("KRDW9937.DBF"));
    niveis.open();
    niveis.append();
    niveis.fieldByName("CODCLASSE")->setValue(QStringLiteral("A"));
    niveis.fieldByName("CODNIVEL")->setValue(QStringLiteral("3"));
    niveis.fieldByName("CODCARGO")->setValue(QStringLiteral("009"));
    niveis.fieldByName("VALOR")->setValue(2800.0);
    niveis.post();
    niveis.close();
    servidor({{"CLASSE", QStringLiteral("A")}, {"NIVEL", QString::fromLatin1(c.nivel)}});
    folha({{"DIAS", c.dias}, {"SALARIO", c.salarioTipado}});

    recalcula();

    ASSERT_TRUE(naLista("K1"));
    EXPECT_DOUBLE_EQ(item("QTD"), c.qtd);
    EXPECT_DOUBLE_EQ(item("VALOR"), c.valor);
    EXPECT_EQ(textoItem("FORMA_CALC"), QLatin1String(c.forma));
    EXPECT_DOUBLE_EQ(base("SALARIO_BASE"), c.valor);
    EXPECT_DOUBLE_EQ(base("TOTALPROVENTOS"), c.valor);
}

INSTANTIATE_TEST_SUITE_P(Casos, RecalculoSalario,
                         ::testing::Values(CasoSalario{"mais_de_30_dias_vira_30", 35, 1, "", 30, 3000, "0"},
                                           CasoSalario{"quinze_dias", 15, 1, "", 15, 1500, "0"},
                                           CasoSalario{"dias_99_mantem_o_valor_tipado", 99, 2500, "", 99,
                                                       2500, "1"},
                                           CasoSalario{"nivel_vale_o_mes_inteiro", 15, 1, "3", 99, 2800, "0"},
                                           CasoSalario{"nivel_com_dias_99", 99, 2500, "3", 99, 2800, "1"}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Recalculo, AMissingLevelGivesNoSalaryRow)
{
    servidor({{"CLASSE", QStringLiteral("A")}, {"NIVEL", QStringLiteral("9")}});
    folha({{"DIAS", 30}, {"SALARIO", 3000.0}});
    recalcula();
    EXPECT_FALSE(naLista("K1"));
    EXPECT_DOUBLE_EQ(base("SALARIO_BASE"), 0);
}

// ---- What a run over the month keeps ----

TEST_F(Recalculo, WhatARunKeepsOfTheCatalogueAndThePositionsFollowsTheirChanges)
{
    eventoNoCatalogo({{"CODIGO", QStringLiteral("70")},
                      {"DESCRICAO", QStringLiteral("GRATIFICACAO")},
                      {"NATUREZA", QStringLiteral("P")},
                      {"TIPO", QStringLiteral("V")},
                      {"INCIDE", QStringLiteral("R")},
                      {"INCIDEIRRF", QStringLiteral("N")},
                      {"INCIDEADI", QStringLiteral("N")}});
    folha({{"DIAS", 30}, {"SALARIO", 1.0}, {"COD1", QStringLiteral("70")}, {"VALOR1", 500.0}});
    // As a run does: catalogue rows kept, reference tables left open from one servant to the next.
    calc->CatalogoFixo = true;
    auto servidorDaExecucao = [&] {
        calc->FolhaParaEventos();
        calc->RecalculaServidor(QStringLiteral("Completo"));
    };
    servidorDaExecucao();
    servidorDaExecucao();
    EXPECT_DOUBLE_EQ(valor("K1"), 3000);
    ASSERT_TRUE(naLista("70"));
    EXPECT_EQ(textoItem("NATUREZA"), "P");
    EXPECT_DOUBLE_EQ(base("TOTALPROVENTOS"), 3500);

    // The catalogue's event becomes a discount and the position's salary changes, through the queries the
    // run reads.
    ASSERT_TRUE(dm->Qry_Proventos.locate("CODIGO", QStringLiteral("70")));
    edita(dm->Qry_Proventos, {{"NATUREZA", QStringLiteral("D")}});
    ds::DataSet &cargos = dm->Qry_Cargo;
    ASSERT_TRUE(cargos.locate("CODIGO", QStringLiteral("009")));
    edita(cargos, {{"SALARIO", 6000.0}});
    servidorDaExecucao();
    EXPECT_DOUBLE_EQ(valor("K1"), 6000);
    ASSERT_TRUE(naLista("70"));
    EXPECT_EQ(textoItem("NATUREZA"), "D");
    EXPECT_DOUBLE_EQ(base("TOTALPROVENTOS"), 6000);
    EXPECT_DOUBLE_EQ(base("TOTALDESCONTOS"), 500);

    // Something else moves the positions' cursor: the servant's position is searched again.
    for (cargos.first(); !cargos.eof() && cargos.fieldByName("CODIGO")->asString() == "009"; cargos.next()) {
    }
    ASSERT_NE(cargos.fieldByName("CODIGO")->asString(), "009");
    servidorDaExecucao();
    EXPECT_DOUBLE_EQ(valor("K1"), 6000);

    // A position missing at first is found once it is added.
    servidor({{"FUNCAO", QStringLiteral("777")}});
    servidorDaExecucao();
    EXPECT_DOUBLE_EQ(valor("K1"), 1); // no position: the typed value stays
    cargos.append();
    cargos.fieldByName("CODIGO")->setValue(QStringLiteral("777"));
    cargos.fieldByName("SALARIO")->setValue(4500.0);
    cargos.post();
    servidorDaExecucao();
    EXPECT_DOUBLE_EQ(valor("K1"), 4500);
}

// A run keeps the catalogue rows by code: codes that only differ in length are told apart ("7" and "70").
TEST_F(Recalculo, ARunTellsApartCodesThatStartAlike)
{
    for (const auto &[codigo, natureza] : {std::pair{"7", "P"}, std::pair{"70", "D"}})
        eventoNoCatalogo({{"CODIGO", QLatin1String(codigo)},
                          {"DESCRICAO", QLatin1String(codigo)},
                          {"NATUREZA", QLatin1String(natureza)},
                          {"TIPO", QStringLiteral("V")},
                          {"INCIDE", QStringLiteral("R")},
                          {"INCIDEIRRF", QStringLiteral("N")},
                          {"INCIDEADI", QStringLiteral("N")}});
    folha({{"DIAS", 30},
           {"SALARIO", 1.0},
           {"COD1", QStringLiteral("70")},
           {"VALOR1", 200.0},
           {"COD2", QStringLiteral("7")},
           {"VALOR2", 500.0}});
    calc->CatalogoFixo = true;
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        calc->FolhaParaEventos();
        calc->RecalculaServidor(QStringLiteral("Completo"));
        ASSERT_TRUE(naLista("7"));
        EXPECT_EQ(textoItem("NATUREZA"), "P");
        ASSERT_TRUE(naLista("70"));
        EXPECT_EQ(textoItem("NATUREZA"), "D");
        EXPECT_DOUBLE_EQ(base("TOTALPROVENTOS"), 3500);
        EXPECT_DOUBLE_EQ(base("TOTALDESCONTOS"), 200);
    }
}

// ---- Absences ----

struct CasoFaltas {
    const char *nome;
    double qtd;
    const char *forma;
    double tipado;
    double valor;
};

class RecalculoFaltas : public Recalculo, public ::testing::WithParamInterface<CasoFaltas> {};

TEST_P(RecalculoFaltas, DaysAndHoursOfTheQuantityOnTheChosenBase)
{
    const CasoFaltas &c = GetParam();
    folha({{"DIAS", 30},
           {"SALARIO", 3000.0},
           {"NUMFALTAS", c.qtd},
           {"TIPFALTAS", c.forma},
           {"VALFALTAS", c.tipado}});
    recalcula();
    EXPECT_NEAR(valor("K7"), c.valor, 1e-9);
    EXPECT_NEAR(base("TOTALDESCONTOS"), c.valor, 1e-9);
    EXPECT_NEAR(base("REMUNERACAO"), 3000 - c.valor, 1e-9);
    EXPECT_NEAR(base("CALC_VALORLIQUIDO"), 3000 - c.valor, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Casos, RecalculoFaltas,
                         ::testing::Values(CasoFaltas{"dois_dias_e_quatro_horas", 2.004, "1", 1, 260},
                                           CasoFaltas{"dez_horas", 0.010, "1", 1, 150},
                                           CasoFaltas{"valor_tipado_fica", 2.004, "9", 77, 77},
                                           CasoFaltas{"um_dia_sobre_a_remuneracao", 1, "2", 1, 100},
                                           CasoFaltas{"um_dia_sobre_os_proventos", 1, "3", 1, 100}),
                         [](const auto &info) { return std::string(info.param.nome); });

// ---- Base hours ----

TEST_F(Recalculo, BaseHoursAreTheServantsOwnAndTheirAbsenceSkipsHourlyItemsWithANotice)
{
    folha({{"DIAS", 30},
           {"SALARIO", 3000.0},
           {"NUMEXTRAS", 0.010},
           {"VALEXTRAS", 123.0},
           {"NUMADNOT", 0.020},
           {"PERCADNOT", 20.0},
           {"VALADNOT", 45.0},
           {"NUMFALTAS", 1.004},
           {"TIPFALTAS", QStringLiteral("1")},
           {"VALFALTAS", 1.0}});
    recalcula();
    EXPECT_DOUBLE_EQ(calc->HorasBase, 200);
    EXPECT_DOUBLE_EQ(valor("K3", 50), 10 * (15 + 7.5)); // 3000 / 200 = 15 an hour, plus half
    EXPECT_DOUBLE_EQ(valor("K4"), 20 * 0.01 * 15 * 20);
    EXPECT_DOUBLE_EQ(valor("K7"), 100 + 60);
    EXPECT_TRUE(mensagens.log().isEmpty());

    // The next servant has no base hours and no position: nothing may come from the servant before.
    servidor({{"HORBASE", QString()}, {"FUNCAO", QStringLiteral("999")}});
    recalcula();
    EXPECT_DOUBLE_EQ(calc->HorasBase, 0);
    EXPECT_DOUBLE_EQ(valor("K3", 50), 123); // kept, not divided by zero
    EXPECT_DOUBLE_EQ(valor("K4"), 45);
    EXPECT_DOUBLE_EQ(valor("K7"), 100); // the day counts, the hours cannot
    for (const char *campo : {"TOTALPROVENTOS", "TOTALDESCONTOS", "REMUNERACAO", "CALC_VALORLIQUIDO"})
        EXPECT_TRUE(std::isfinite(base(campo))) << campo;
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().at(0).kind, 4);
    EXPECT_TRUE(mensagens.log().at(0).text.contains(QLatin1String("HORAS BASE")));

    // The entity's base applies when the position has none.
    servidor({{"HORBASE", QString()}});
    cargo({{"HORABASE", QString()}});
    entidade({{"BASECALC", 150.0}});
    recalcula();
    EXPECT_DOUBLE_EQ(calc->HorasBase, 150);
}

// ---- The bases row as others read it ----

// Notes the bases row as it stands whenever a message is shown.
class MensagensComBases : public krd::ScriptedMessages {
public:
    explicit MensagensComBases(ds::DataSet &bases) : m_bases(bases) {}
    int mensagem(int kind, const QString &text) override
    {
        descontos.append(m_bases.fieldByName("TOTALDESCONTOS")->asFloat());
        liquidos.append(m_bases.fieldByName("CALC_VALORLIQUIDO")->asFloat());
        return ScriptedMessages::mensagem(kind, text);
    }
    QList<double> descontos, liquidos;

private:
    ds::DataSet &m_bases;
};

// Refuses to go on at the first message, as an operator stopping the routine there.
class MensagensQueInterrompem : public krd::ScriptedMessages {
public:
    int mensagem(int, const QString &) override { throw krd::SilentAbort(); }
};

TEST_F(Recalculo, TheBasesRowHoldsTheSumsWheneverSomethingOutsideTheCalculationReadsIt)
{
    // No position and no base hours for his overtime: a notice is shown at the end, after the union
    // contribution (a thirtieth of the salary) and the transport voucher (6 %) were summed.
    servidor({{"HORBASE", QString()}, {"FUNCAO", QStringLiteral("999")}});
    folha({{"DIAS", 30},
           {"SALARIO", 3000.0},
           {"NUMEXTRAS", 0.010},
           {"VALEXTRAS", 123.0},
           {"CONTRSIND", QStringLiteral("2")},
           {"VALCS", 1.0},
           {"VALETRANSP", QStringLiteral("0")},
           {"VALVT", 1.0}});
    {
        MensagensComBases vistas(bases());
        recalcula();
        ASSERT_EQ(vistas.descontos.size(), 1);
        EXPECT_DOUBLE_EQ(valor("W4"), 100);
        EXPECT_DOUBLE_EQ(valor("W3"), 180);
        EXPECT_DOUBLE_EQ(base("TOTALDESCONTOS"), 280);
        EXPECT_DOUBLE_EQ(vistas.descontos.at(0), 280);
        EXPECT_DOUBLE_EQ(vistas.liquidos.at(0), 3123 - 280);
    }

    // The employee window may change the row between two routines: the next one starts from the row as it
    // stands, not from numbers kept from before.
    bases().edit();
    bases().fieldByName("TOTALDESCONTOS")->setValue(1000.0);
    bases().post();
    calc->CalculaValeTransporte();
    EXPECT_DOUBLE_EQ(base("TOTALDESCONTOS"), 1000 + 180);
    EXPECT_DOUBLE_EQ(base("CALC_VALORLIQUIDO"), 3123 - 1180);

    // A routine that ends by an exception leaves what it did before in the window's list and bases row: here
    // the notice shown at the end refuses to go on.
    {
        MensagensQueInterrompem interrompe;
        EXPECT_THROW(recalcula(), krd::SilentAbort);
    }
    EXPECT_DOUBLE_EQ(valor("W3"), 180);
    EXPECT_DOUBLE_EQ(base("TOTALDESCONTOS"), 280);
    EXPECT_DOUBLE_EQ(base("SALARIO_BASE"), 3000);

    // A value the window's list refuses when the routine hands it back stops the routine with the refusal
    // (the refused row is left out); the bases row is written all the same.
    bases().edit();
    bases().fieldByName("TOTALDESCONTOS")->setValue(1000.0);
    bases().post();
    ds::Field *valorItem = lista().fieldByName("VALOR");
    valorItem->onValidate = [](ds::Field &f) {
        if (f.asFloat() == 180)
            throw krd::SilentAbort();
    };
    EXPECT_THROW(recalcula(), krd::SilentAbort);
    valorItem->onValidate = nullptr;
    EXPECT_EQ(lista().state(), ds::State::Browse);
    EXPECT_DOUBLE_EQ(valor("W3"), -1);
    EXPECT_DOUBLE_EQ(base("TOTALDESCONTOS"), 280);
    EXPECT_DOUBLE_EQ(base("SALARIO_BASE"), 3000);
}

// The employee window shows and edits the list between routines: its changes count in the next routine, and
// the rows come back in order with the columns no routine set still empty, and the cursor where the routine
// left it.
TEST_F(Recalculo, TheWindowsChangesToTheListCountAndTheListComesBackAsTheRoutineLeftIt)
{
    servidor({{"OBS", QString()}});
    folha({{"DIAS", 30}, {"SALARIO", 1.0}, {"COD1", QStringLiteral("01")}, {"VALOR1", 50.0}});
    recalcula();
    ASSERT_TRUE(naLista("K8"));

    ASSERT_TRUE(naLista("01"));
    lista().edit();
    lista().fieldByName("VALOR")->setValue(80.0);
    lista().post();
    lista().append();
    for (const auto &[campo, valor] : {std::pair<const char *, QVariant>{"CODIGO", QStringLiteral("04")},
                                       {"NATUREZA", QStringLiteral("P")},
                                       {"INCIDE", QStringLiteral("R")},
                                       {"INCIDEIRRF", QStringLiteral("S")},
                                       {"VALOR", 20.0}})
        lista().fieldByName(QLatin1String(campo))->setValue(valor);
    lista().post();
    lista().first();

    calc->RecalculaServidor(QStringLiteral("Completo"));

    EXPECT_EQ(codigos(), (QStringList{"K1", "01", "04", "K8", "K9"}));
    EXPECT_EQ(lista().state(), ds::State::Browse);
    EXPECT_EQ(textoItem("CODIGO"), "K9");
    EXPECT_DOUBLE_EQ(base("TOTALPROVENTOS"), 3000 + 80 + 20);
    EXPECT_DOUBLE_EQ(valor("01"), 80);
    ASSERT_TRUE(naLista("04"));
    for (const char *campo : {"QTD", "TEMPO", "PERC"})
        EXPECT_TRUE(lista().fieldByName(QLatin1String(campo))->isNull()) << campo;
    ASSERT_TRUE(naLista("K8"));
    for (const char *campo : {"QTD", "TEMPO"})
        EXPECT_TRUE(lista().fieldByName(QLatin1String(campo))->isNull()) << campo;
    EXPECT_EQ(textoItem("ABREVIA"), "*FIXO*");

    ASSERT_TRUE(calc->EventosParaFolha());
    EXPECT_EQ(armazenado("COD1").toString(), "01");
    EXPECT_DOUBLE_EQ(armazenado("VALOR1").toDouble(), 80);
    EXPECT_EQ(armazenado("COD2").toString(), "04");
    EXPECT_DOUBLE_EQ(armazenado("VALOR2").toDouble(), 20);
    EXPECT_DOUBLE_EQ(armazenado("LIQUIDO").toDouble(), base("CALC_VALORLIQUIDO"));
}

// ---- Advance ----

TEST_F(Recalculo, ATypedAdvanceKeepsItsValueAndCountsOnce)
{
    folha({{"DIAS", 30}, {"SALARIO", 3000.0}, {"PERCADIANT", 999.9}, {"ADIANTA", 150.0}});
    recalcula();
    EXPECT_DOUBLE_EQ(valor("K6"), 150);
    EXPECT_DOUBLE_EQ(base("TOTALDESCONTOS"), 150);
    EXPECT_DOUBLE_EQ(base("CALC_VALORLIQUIDO"), 2850);
}

TEST_F(Recalculo, AnAdvancePercentageIsTakenOnTheAdvanceBase)
{
    eventoNoCatalogo({{"CODIGO", QStringLiteral("70")},
                      {"DESCRICAO", QStringLiteral("GRATIFICACAO")},
                      {"ABREVIA", QStringLiteral("GRAT")},
                      {"NATUREZA", QStringLiteral("P")},
                      {"TIPO", QStringLiteral("V")},
                      {"INCIDE", QStringLiteral("R")},
                      {"INCIDEIRRF", QStringLiteral("S")},
                      {"INCIDEADI", QStringLiteral("S")}});
    folha({{"DIAS", 30},
           {"SALARIO", 3000.0},
           {"PERCADIANT", 40.0},
           {"ADIANTA", 1.0},
           {"COD1", QStringLiteral("70")},
           {"VALOR1", 500.0}});
    recalcula();
    EXPECT_DOUBLE_EQ(calc->BaseAdiantamento, 500);
    EXPECT_DOUBLE_EQ(valor("K6"), 200);
    EXPECT_DOUBLE_EQ(base("TOTALDESCONTOS"), 200);
}

// ---- Discounts on the net pay ----

struct CasoLiquido {
    const char *nome;
    const char *marcas; // one event per mark, each 10 %
    std::vector<double> valores;
};

class RecalculoLiquido : public Recalculo, public ::testing::WithParamInterface<CasoLiquido> {};

TEST_P(RecalculoLiquido, QueuedDiscountsAreComputedLastInOrder)
{
    const CasoLiquido &c = GetParam();
    cargo({{"SALARIO", 1000.0}});
    QList<std::pair<const char *, QVariant>> linha{{"DIAS", 30}, {"SALARIO", 1000.0}};
    static const char *const kCodigos[] = {"60", "61", "62"};
    static const char *const kCod[] = {"COD1", "COD2", "COD3"};
    static const char *const kPerc[] = {"PERC1", "PERC2", "PERC3"};
    static const char *const kValor[] = {"VALOR1", "VALOR2", "VALOR3"};
    const QString marcas = QString::fromLatin1(c.marcas);
    for (int i = 0; i < marcas.size(); ++i) {
        eventoNoCatalogo({{"CODIGO", QLatin1String(kCodigos[i])},
                          {"DESCRICAO", QStringLiteral("DESCONTO SOBRE O LIQUIDO")},
                          {"ABREVIA", QStringLiteral("DESC.LIQUIDO  ") + marcas.at(i)},
                          {"NATUREZA", QStringLiteral("D")},
                          {"TIPO", QStringLiteral("P")},
                          {"INCIDE", QStringLiteral("L")},
                          {"INCIDEIRRF", QStringLiteral("N")}});
        linha.append({kCod[i], QLatin1String(kCodigos[i])});
        linha.append({kPerc[i], 10.0});
        linha.append({kValor[i], 1.0});
    }
    ds::DataSet &f = linhaFolha();
    folha({});
    f.edit();
    for (const auto &[campo, v] : linha)
        f.fieldByName(QLatin1String(campo))->setValue(v);
    f.post();

    recalcula();
    double total = 0;
    for (size_t i = 0; i < c.valores.size(); ++i) {
        EXPECT_NEAR(valor(kCodigos[i]), c.valores[i], 1e-9) << kCodigos[i];
        EXPECT_DOUBLE_EQ(item("PERC"), 10);
        total += c.valores[i];
    }
    EXPECT_NEAR(base("TOTALDESCONTOS"), total, 1e-9);
    EXPECT_NEAR(base("CALC_VALORLIQUIDO"), 1000 - total, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Casos, RecalculoLiquido,
                         ::testing::Values(CasoLiquido{"dois_sobre_o_liquido", "--", {100, 90}},
                                           CasoLiquido{"fixo_fica_zero", "F-", {0, 100}},
                                           CasoLiquido{
                                               "remuneracao_proventos_minimo", "X*M", {100, 100, 35}}),
                         [](const auto &info) { return std::string(info.param.nome); });

// Two queued discounts of the same code each get their own value.
TEST_F(Recalculo, TwoQueuedDiscountsOfOneCodeEachGetAValue)
{
    cargo({{"SALARIO", 1000.0}});
    eventoNoCatalogo({{"CODIGO", QStringLiteral("60")},
                      {"DESCRICAO", QStringLiteral("DESCONTO SOBRE O LIQUIDO")},
                      {"ABREVIA", QStringLiteral("DESC.LIQUIDO  -")},
                      {"NATUREZA", QStringLiteral("D")},
                      {"TIPO", QStringLiteral("P")},
                      {"INCIDE", QStringLiteral("L")},
                      {"INCIDEIRRF", QStringLiteral("N")}});
    folha({{"DIAS", 30},
           {"SALARIO", 1000.0},
           {"COD1", QStringLiteral("60")},
           {"PERC1", 10.0},
           {"VALOR1", 1.0},
           {"COD2", QStringLiteral("60")},
           {"PERC2", 20.0},
           {"VALOR2", 1.0}});
    recalcula();
    QList<double> valores;
    for (lista().first(); !lista().eof(); lista().next())
        if (textoItem("CODIGO") == QLatin1String("60"))
            valores.append(item("VALOR"));
    ASSERT_EQ(valores.size(), 2);
    EXPECT_NEAR(valores.at(0), 100, 1e-9);
    EXPECT_NEAR(valores.at(1), 180, 1e-9); // 20 % of the 900 left
    EXPECT_DOUBLE_EQ(base("CALC_VALORLIQUIDO"), 720);
}

// ---- Other fixed items and markers ----

struct CasoItem {
    const char *nome;
    std::vector<std::pair<const char *, QVariant>> folha; // besides DIAS 30 and SALARIO 3000
    const char *obsEntidade;
    const char *codigo;
    double valor;
    double remuneracao, proventos, descontos;
};

class RecalculoItens : public Recalculo, public ::testing::WithParamInterface<CasoItem> {};

TEST_P(RecalculoItens, EachFixedItemOnItsOwnBase)
{
    const CasoItem &c = GetParam();
    eventoNoCatalogo({{"CODIGO", QStringLiteral("60")},
                      {"DESCRICAO", QStringLiteral("DESCONTO SOBRE O LIQUIDO")},
                      {"ABREVIA", QStringLiteral("DESC.LIQUIDO  -")},
                      {"NATUREZA", QStringLiteral("D")},
                      {"TIPO", QStringLiteral("P")},
                      {"INCIDE", QStringLiteral("L")},
                      {"INCIDEIRRF", QStringLiteral("N")}});
    eventoNoCatalogo({{"CODIGO", QStringLiteral("61")},
                      {"DESCRICAO", QStringLiteral("DESCONTO FORA DO LIQUIDO")},
                      {"ABREVIA", QStringLiteral("FORA LIQ")},
                      {"NATUREZA", QStringLiteral("D")},
                      {"TIPO", QStringLiteral("V")},
                      {"INCIDE", QStringLiteral("L")},
                      {"INCIDEIRRF", QStringLiteral("N")},
                      {"OBS", QStringLiteral("N/LIQ")}});
    entidade({{"OBS", QLatin1String(c.obsEntidade)}});
    folha({{"DIAS", 30}, {"SALARIO", 3000.0}});
    ds::DataSet &f = linhaFolha();
    f.edit();
    for (const auto &[campo, v] : c.folha)
        f.fieldByName(QLatin1String(campo))->setValue(v);
    f.post();

    recalcula();
    EXPECT_NEAR(valor(c.codigo), c.valor, 1e-9);
    EXPECT_NEAR(base("REMUNERACAO"), c.remuneracao, 1e-9);
    EXPECT_NEAR(base("TOTALPROVENTOS"), c.proventos, 1e-9);
    EXPECT_NEAR(base("TOTALDESCONTOS"), c.descontos, 1e-9);
}

const QVariant kGratificacao = QStringLiteral("01"); // 600 of value, counts in the remuneration

INSTANTIATE_TEST_SUITE_P(
    Casos, RecalculoItens,
    ::testing::Values(
        CasoItem{
            "sindical_sobre_a_remuneracao",
            {{"CONTRSIND", QStringLiteral("1")}, {"VALCS", 1.0}, {"COD1", kGratificacao}, {"VALOR1", 600.0}},
            "",
            "W4",
            120,
            3600,
            3600,
            120},
        CasoItem{
            "sindical_sobre_o_salario",
            {{"CONTRSIND", QStringLiteral("2")}, {"VALCS", 1.0}, {"COD1", kGratificacao}, {"VALOR1", 600.0}},
            "",
            "W4",
            100,
            3600,
            3600,
            100},
        CasoItem{"sindical_de_outra_forma_zera",
                 {{"CONTRSIND", QStringLiteral("0")}, {"VALCS", 55.0}},
                 "",
                 "W4",
                 0,
                 3000,
                 3000,
                 0},
        CasoItem{"vale_transporte",
                 {{"VALETRANSP", QStringLiteral("1")}, {"VALVT", 1.0}},
                 "",
                 "W3",
                 180,
                 3000,
                 3000,
                 180},
        CasoItem{"po_de_giz", {{"PERCGIZ", 10.0}, {"POGIZ", 1.0}}, "", "K5", 300, 3300, 3300, 0},
        CasoItem{"horas_extras_na_remuneracao",
                 {{"NUMEXTRAS", 0.010}, {"VALEXTRAS", 1.0}},
                 "",
                 "K3",
                 225,
                 3225,
                 3225,
                 0},
        CasoItem{"horas_extras_fora_da_remuneracao",
                 {{"NUMEXTRAS", 0.010}, {"VALEXTRAS", 1.0}},
                 "R-HA",
                 "K3",
                 225,
                 3000,
                 3225,
                 0},
        CasoItem{"horas_extras_tipadas",
                 {{"NUMEXTRAS", 999.999}, {"VALEXTRAS", 80.0}},
                 "",
                 "K3",
                 80,
                 3080,
                 3080,
                 0},
        // The net pay of a "-" discount leaves out the discounts marked N/LIQ: (2900 + 100) x 10 %.
        CasoItem{"liquido_sem_os_descontos_fora_do_liquido",
                 {{"COD1", QStringLiteral("61")},
                  {"VALOR1", 100.0},
                  {"COD2", QStringLiteral("60")},
                  {"PERC2", 10.0},
                  {"VALOR2", 1.0}},
                 "",
                 "60",
                 300,
                 3000,
                 3000,
                 400}),
    [](const auto &info) { return std::string(info.param.nome); });

// A run finds the markers of an OBS once for its text: the catalogue's OBS changed meanwhile is read as it
// stands.
TEST_F(Recalculo, ARunReadsTheMarkersOfTheCatalogueAsItStands)
{
    eventoNoCatalogo({{"CODIGO", QStringLiteral("60")},
                      {"DESCRICAO", QStringLiteral("DESCONTO SOBRE O LIQUIDO")},
                      {"ABREVIA", QStringLiteral("DESC.LIQUIDO  -")},
                      {"NATUREZA", QStringLiteral("D")},
                      {"TIPO", QStringLiteral("P")},
                      {"INCIDE", QStringLiteral("L")},
                      {"INCIDEIRRF", QStringLiteral("N")}});
    eventoNoCatalogo({{"CODIGO", QStringLiteral("61")},
                      {"DESCRICAO", QStringLiteral("DESCONTO FORA DO LIQUIDO")},
                      {"NATUREZA", QStringLiteral("D")},
                      {"TIPO", QStringLiteral("V")},
                      {"INCIDE", QStringLiteral("L")},
                      {"INCIDEIRRF", QStringLiteral("N")},
                      {"OBS", QStringLiteral(" N/LIQ")}});
    folha({{"DIAS", 30},
           {"SALARIO", 3000.0},
           {"COD1", QStringLiteral("61")},
           {"VALOR1", 100.0},
           {"COD2", QStringLiteral("60")},
           {"PERC2", 10.0},
           {"VALOR2", 1.0}});
    calc->CatalogoFixo = true;
    auto servidorDaExecucao = [&] {
        calc->FolhaParaEventos();
        calc->RecalculaServidor(QStringLiteral("Completo"));
    };
    // (2900 + 100) x 10 %, the N/LIQ discount left out of the net, for one servant after another.
    servidorDaExecucao();
    EXPECT_NEAR(valor("60"), 300, 1e-9);
    servidorDaExecucao();
    EXPECT_NEAR(valor("60"), 300, 1e-9);

    ASSERT_TRUE(dm->Qry_Proventos.locate("CODIGO", QStringLiteral("61")));
    edita(dm->Qry_Proventos, {{"OBS", QStringLiteral("N/LIQUIDAR")}});
    servidorDaExecucao();
    EXPECT_NEAR(valor("60"), 300, 1e-9);
    ASSERT_TRUE(dm->Qry_Proventos.locate("CODIGO", QStringLiteral("61")));
    edita(dm->Qry_Proventos, {{"OBS", QStringLiteral("NO LIQUIDO")}});
    servidorDaExecucao();
    EXPECT_NEAR(valor("60"), 290, 1e-9); // 2900 x 10 %
}

// ---- Taxes over the whole calculation ----

TEST_F(Recalculo, AGeneralRegimeServantGetsINSSIncomeTaxAndFamilyAllowance)
{
    // 600 of salary: INSS 7.65 % = 45.90; taxable 554.10 is exempt; 2 dependants at the second band's 16.26.
    cargo({{"SALARIO", 600.0}});
    servidor({{"OBS", QString()}, {"SISTEMA", QStringLiteral("1")}, {"NUMDEPSF", 2}});
    folha({{"DIAS", 30}, {"SALARIO", 600.0}});
    recalcula();
    EXPECT_NEAR(valor("K8"), 45.9, 1e-9);
    EXPECT_DOUBLE_EQ(valor("K9"), -1);
    EXPECT_DOUBLE_EQ(valor("W5"), 2 * 16.26);
    EXPECT_NEAR(base("CALC_VALORLIQUIDO"), 600 - 45.9 + 32.52, 1e-9);

    // 4000: INSS capped at 318.37; income tax 27.5 % on 3681.63 less 525.19 = 487.25825, kept in cents.
    cargo({{"SALARIO", 4000.0}});
    folha({{"DIAS", 30}, {"SALARIO", 4000.0}});
    recalcula();
    EXPECT_DOUBLE_EQ(valor("K8"), 318.37);
    EXPECT_NEAR(valor("K9"), 487.26, 1e-9);
    EXPECT_DOUBLE_EQ(valor("W5"), -1);
}

// A run calls the calculation right after the row is read, and the row's INSS, income tax, pension and family
// allowance without their marker in OBS are then not loaded at all (the calculation would remove them and
// work them out again). The list, its order (the totals are summed in it), the bases and the codes the
// catalogue lacks come out as when they are loaded and removed.
struct CasoItensRefeitos {
    const char *nome;
    const char *obs;       // of the payroll row
    const char *semCodigo; // removed from the catalogue ("" none)
    const char *slot;      // code of slot 1 ("" none)
};

class RecalculoItensRefeitos : public Recalculo, public ::testing::WithParamInterface<CasoItensRefeitos> {};

TEST_P(RecalculoItensRefeitos, LeftOutOrLoadedAndRemovedTheyGiveTheSameList)
{
    const CasoItensRefeitos &c = GetParam();
    if (*c.semCodigo) {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName(QStringLiteral("KRDD9910.DBF"));
        t.open();
        ASSERT_TRUE(t.locate("CODIGO", QLatin1String(c.semCodigo)));
        t.remove();
    }
    cargo({{"SALARIO", 4000.0}});
    servidor({{"OBS", QString()}, {"SISTEMA", QStringLiteral("1")}, {"NUMDEPSF", 2}});
    folha({{"DIAS", 30},
           {"SALARIO", 4000.0},
           {"OBS", QLatin1String(c.obs)},
           {"INSS", 50.0},
           {"NUMDEPSF", 2},
           {"IRRF", 20.0},
           {"SALFAM", 10.0},
           {"IMPOSTO", 30.0},
           {"ISS", 7.0},
           {"COD1", QLatin1String(c.slot)},
           {"VALOR1", 5.0}});
    const auto calcula = [&](bool emSeguida) {
        calc->CalculoEmSeguida = emSeguida;
        {
            const krd::CalculoEventos::Rotina servidorEmCurso(*calc);
            calc->FolhaParaEventos();
            calc->RecalculaServidor(QStringLiteral("Completo"));
        }
        QStringList out;
        ds::MemDataSet &l = lista();
        for (l.first(); !l.eof(); l.next()) {
            QStringList linha;
            for (const char *campo : {"CODIGO", "FORMA_CALC", "NATUREZA", "PERC", "TEMPO", "QTD", "VALOR"})
                linha.append(l.fieldByName(QLatin1String(campo))->asString());
            out.append(linha.join(QLatin1Char('|')));
        }
        for (const auto &f : bases().fields())
            out.append(f->name() + QLatin1Char('=') + f->asString());
        out.append(QStringLiteral("faltam: ") + calc->EventosNaoCarregados.join(QLatin1String(", ")));
        return out;
    };
    const QStringList carregados = calcula(false);
    const QStringList deixados = calcula(true);
    EXPECT_EQ(deixados.join(QLatin1Char('\n')).toStdString(),
              carregados.join(QLatin1Char('\n')).toStdString());
    // What was typed under a marker stays as typed; a code the catalogue lacks is reported.
    if (QByteArray(c.obs).contains("/1")) {
        EXPECT_TRUE(carregados.contains(QStringLiteral("K8|1|D|0|0|2|50")));
    }
    if (*c.semCodigo) {
        EXPECT_TRUE(carregados.last().contains(QLatin1String(c.semCodigo)))
            << carregados.last().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, RecalculoItensRefeitos,
                         ::testing::Values(CasoItensRefeitos{"sem_marcas", "", "", ""},
                                           CasoItensRefeitos{"inss_e_irrf_tipados", "/1 /2", "", ""},
                                           CasoItensRefeitos{"previdencia_e_familia_tipadas", "/3/5", "", ""},
                                           CasoItensRefeitos{"item_sem_marca_fora_do_catalogo", "/1", "W5",
                                                             ""},
                                           CasoItensRefeitos{"item_tipado_fora_do_catalogo", "/2", "K9", ""},
                                           CasoItensRefeitos{"mesmo_codigo_num_slot", "/2", "", "K8"}),
                         [](const auto &info) { return std::string(info.param.nome); });

} // namespace
} // namespace payrolltest
