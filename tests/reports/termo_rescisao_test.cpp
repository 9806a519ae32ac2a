// The termination statement's lines: golden columns of earnings, deductions, event slots and totals.
#include "reports/termo_rescisao.h"

#include <gtest/gtest.h>

using namespace krd::reports;

namespace {

// Joins the lines with line breaks, so that a failed comparison shows the two columns as readable
// text and one changed space can be found.
std::string j(const QStringList &l)
{
    return l.join(QLatin1Char('\n')).toStdString();
}

std::string j(const QString &l)
{
    return l.toStdString();
}

// Reference data for the rates. A bracket is its lower bound, upper bound and rate; an event is
// its description, its kind and a further mark. Event 07 has a kind that is neither "D" nor "P",
// so that its amount should go nowhere.
DadosContracheque dados()
{
    DadosContracheque d;
    d.rel.nomeImpost = QStringLiteral("IPREV");
    d.nomeImpostNulo = false;
    d.percImpost = 11;
    d.percIss = 5;
    d.faixasInss = {
        {0, 1000, 8}, {1000, 2000, 9}, {2000.01, 3000, 11}, {3000.01, 4000, 12}, {4000.01, 9e9, 20}};
    d.faixasIrrf = {{0, 1500, 0}, {1500.01, 3000, 15}, {3000.01, 5000, 27.5}};
    d.eventos = {{"05", {QStringLiteral("EMPRESTIMO"), QStringLiteral("D"), QStringLiteral("N")}},
                 {"06", {QStringLiteral("GRATIFICACAO"), QStringLiteral("P"), QStringLiteral("S")}},
                 {"07", {QStringLiteral("OUTRO"), QStringLiteral("X"), QStringLiteral("N")}}};
    return d;
}

QVariantMap pessoal()
{
    return {{"MATRICULA", "123456-7"}, {"LOTACAO", "001002"}, {"SISTEMA", "2"}, {"NUMDEPIR", 0}};
}

// The part shared by both total lines, 30 characters long. The earnings add 12 more and the
// deductions 14, because the two columns differ in width.
const QString kTotal = QStringLiteral("    TOTAL*****          ******");

} // namespace

TEST(TermoRescisao, HeadingAndEmptyStatement)
{
    const TermoRescisao t = composeTermoRescisao(pessoal(), {}, {}, dados());
    EXPECT_EQ(j(t.matricula), j(QStringLiteral("MATRICULA : 123456-7")));
    EXPECT_EQ(j(t.lotacao), j(QString::fromUtf8(" LOTAÇÃO : 001.002")));
    // A matricula stored without the dash gets one before its last digit; the one in pessoal()
    // already has it and prints unchanged.
    EXPECT_EQ(matriculaComDigito(QStringLiteral("1234567")), QStringLiteral("123456-7"));
    // Nothing to pay: the two total lines and a net of 0,00.
    EXPECT_EQ(j(t.proventos), j(QStringList{kTotal + QStringLiteral("*       0,00")}));
    EXPECT_EQ(j(t.descontos), j(QStringList{kTotal + QStringLiteral("*         0,00")}));
    EXPECT_EQ(j(t.liquido), j(QStringLiteral("      0,00")));
}

TEST(TermoRescisao, EarningsLines)
{
    const QVariantMap folha{{"SALARIO", 1500.0},   {"DIAS", 99},        {"VALEXTRAS", 100.0},
                            {"PERCEXTRAS", 150.0}, {"NUMEXTRAS", 0.02}, {"VALEXTRA1", 50.0},
                            {"PERCEXTR1", 200.0},  {"NUMEXTRA1", 20.0}, {"VALADNOT", 30.0},
                            {"PERCADNOT", 20.0},   {"SALFAM", 22.0},    {"NUMDEPSF", 2}};
    const QVariantMap resc{{"AVOS13", 5},        {"SAL13PROP", 625.0},  {"FERIASVEN", 0.0},
                           {"AVOSFER", 7},       {"FERIASPROP", 875.0}, {"ADICFERIAS", 291.67},
                           {"AVISOPREV", 1500.0}};
    // The lines show several conversions: 99 days print as 30, overtime of 0.02 and of 20.0 both
    // print as 20, and overtime rates of 150 and 200 print as 50% and 100%. Overdue vacation is
    // zero and leaves no line. The amounts add up to 4.993,67.
    const TermoRescisao t = composeTermoRescisao(pessoal(), folha, resc, dados());
    const QStringList esperado = {
        QString::fromUtf8("    SALDO DE SALÁRIO        30    1.500,00"),
        QString::fromUtf8("    13º SALÁRIO           5/12      625,00"),
        QString::fromUtf8("    FÉRIAS PROPORC.       7/12      875,00"),
        QString::fromUtf8("    ADICIONAL DE FÉRIAS             291,67"),
        QString::fromUtf8("    AVISO PRÉVIO                  1.500,00"),
        QString::fromUtf8("    HORAS EXTRAS 50%        20      100,00"),
        QString::fromUtf8("    HORAS EXTRAS 100%       20       50,00"),
        QString::fromUtf8("    ADICIONAL NOTURNO    20,00%      30,00"),
        QString::fromUtf8("    SALÁRIO FAMILIA          2       22,00"),
        kTotal + QStringLiteral("*   4.993,67"),
    };
    EXPECT_EQ(j(t.proventos), j(esperado));
    // The column has a fixed width, so a long description or amount must not push a line past 42
    // characters.
    for (const QString &l : t.proventos)
        EXPECT_EQ(l.size(), 42) << l.toStdString();
}

TEST(TermoRescisao, DeductionsRatesAndEventSlots)
{
    // REMUNTOT 4500 lies in the fifth row only: the fourth row's rate prints. The income-tax base
    // 2000 − 200 (INSS) = 1800 falls in the 15 % bracket.
    QVariantMap folha{{"SALARIO", 2000.0}, {"REMUNTOT", 4500.0}, {"INSS", 200.0},     {"IRRF", 40.0},
                      {"NUMDEPIR", 1},     {"IMPOSTO", 0.0},     {"VALFALTAS", 60.0}, {"NUMFALTAS", 2}};
    // A "P" event in slot 3, a "D" event in slot 2, a kind that counts nowhere in slot 4 and an unknown
    // code in slot 5.
    folha.insert("COD2", "05");
    folha.insert("VALOR2", 80.0);
    folha.insert("QUANT2", 3);
    folha.insert("COD3", "06");
    folha.insert("VALOR3", 120.0);
    folha.insert("PERC3", 10.0);
    folha.insert("COD4", "07");
    folha.insert("VALOR4", 999.0);
    folha.insert("COD5", "99");
    folha.insert("VALOR5", 7.0);
    const QVariantMap resc{{"INSS13", 10.0}};
    const TermoRescisao t = composeTermoRescisao(pessoal(), folha, resc, dados());
    // The digit after the income-tax rate is the number of dependants, 1 from the payroll row
    // although pessoal() has 0. IMPOSTO is zero and leaves no line. The total is 200 + 10 + 40 +
    // 60 + 80 = 390, without the 999 of event 07.
    const QStringList descontos = {
        QString::fromUtf8("    I N S S              12,00%       200,00"),
        QString::fromUtf8("    INSS 13º                           10,00"),
        QString::fromUtf8("    I R R F              15,00%1       40,00"),
        QString::fromUtf8("    FALTAS              000002       60,00"),
        QString::fromUtf8(" 05 EMPRESTIMO               3Q        80,00"),
        kTotal + QStringLiteral("*       390,00"),
    };
    EXPECT_EQ(j(t.descontos), j(descontos));
    // Four lines: the salary, event 06, the unknown code 99 and the total.
    ASSERT_EQ(t.proventos.size(), 4);
    EXPECT_EQ(j(t.proventos[1]), j(QString::fromUtf8(" 06 GRATIFICACAO         10,00%     120,00")));
    EXPECT_TRUE(t.proventos[2].startsWith(QString::fromUtf8(" 99 EVENTO NÃO CADASTR")));
    // The unknown code is listed, but its 7,00 stays out of the total: 2000 + 120 = 2120. The net
    // is then 2120 − 390 = 1730.
    EXPECT_DOUBLE_EQ(t.totalProventos, 2120);
    EXPECT_EQ(j(t.liquido), j(QStringLiteral("  1.730,00")));
}

TEST(TermoRescisao, EntityNamesAndBracketBounds)
{
    DadosContracheque d = dados();
    // Marks in the entity's note rename lines: HA= the class hours, with underscores turned into
    // spaces, and PO= the chalk-dust line.
    d.rel.obsEntidade = QStringLiteral("#X# HA=HORAS_DE_AULA PO=GIZ");
    // With this flag set the deduction prints as IMPOSTO, although nomeImpost still holds IPREV.
    // The rate remains the 11 of percImpost.
    d.nomeImpostNulo = true;
    // A total pay equal to a bracket's upper bound takes that bracket's rate.
    const QVariantMap folha{{"VALAULAS", 10.0}, {"HORAULAS", 4}, {"POGIZ", 5.0},      {"PERCGIZ", 3},
                            {"IMPOSTO", 9.0},   {"INSS", 80.0},  {"REMUNTOT", 1000.0}};
    const TermoRescisao t = composeTermoRescisao(pessoal(), folha, {}, d);
    EXPECT_EQ(j(t.proventos[0]), j(QStringLiteral("    HORAS DE AULA            4       10,00")));
    EXPECT_EQ(j(t.proventos[1]), j(QStringLiteral("    GIZ                 000003        5,00")));
    // A pay of 1000 is both the upper bound of the 8 % row and the lower bound of the 9 % row, and
    // the first must win.
    EXPECT_EQ(j(t.descontos[0]), j(QStringLiteral("    I N S S               8,00%        80,00")));
    EXPECT_EQ(j(t.descontos[1]), j(QStringLiteral("    IMPOSTO              11,00%         9,00")));
}
