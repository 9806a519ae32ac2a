// The payroll sheet's accounting classification and accounting summary: item numbers, classes and accounts
// from the accounting system's link table, the sections and totals of the summary, and the tables emptied at
// every summary; the block's items fed to it; the references read from a database folder.
#include "reports/folha_contabil.h"
#include "reports/folha_bloco.h"

#include "data/demo.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::reports;

namespace {

// Nine digits: the six of the servant's LOTACAO followed by "000". The link table is keyed by this
// long form, while rows and department notes use the short one.
const QString kLot = QStringLiteral("001002000");

// Events: fixed items and created events with their flags; links of department 001002, bond 1.
ReferenciasContabeis referencias()
{
    // Both the integration switch and a year after 2006 are needed before anything is classified,
    // so the base fixture sets them and single tests turn one of them off.
    ReferenciasContabeis r;
    r.IntegracaoAtiva = true;
    r.Ano = QStringLiteral("2008");
    // The first character of the flags tells the side: 1 for an earning, 2 for a deduction. It
    // decides which account of the link row applies and which table receives the amount.
    for (const char *e : {"K1", "K3", "A1", "15", "X5", "Q2"})
        r.eventos.insert(QLatin1String(e), {QStringLiteral("1O"), QStringLiteral("P")});
    for (const char *e : {"K8", "K9", "Z9"})
        r.eventos.insert(QLatin1String(e), {QStringLiteral("2 "), QStringLiteral("D")});
    r.eventos.insert(QStringLiteral("W5"), {QString(), QStringLiteral("P")}); // nature from NATUREZA
    // A link row holds the class and then three accounts: earning, deduction and extra-budget. The
    // defaults R1, D1 and E1 are markers that match no expected account, so an amount taken from
    // the wrong column shows up as a missing one.
    auto liga = [&](const char *item, const char *classe, const char *receita = "R1", const char *desconto = "D1",
                    const char *extra = "E1") {
        // The key joins department, bond and item, so the same item under another department finds
        // no row.
        r.ligacoes.insert(ReferenciasContabeis::chaveLigacao(kLot, QStringLiteral("01"), QLatin1String(item)),
                          {QLatin1String(classe), QLatin1String(receita), QLatin1String(desconto), QLatin1String(extra)});
    };
    // Class O takes the earning or the deduction account according to the event's side. Class E
    // takes the extra-budget account on both sides, which is why the E rows leave the first two
    // empty.
    liga("0901", "O", "3190110100");
    liga("0903", "O", "3190160000");
    liga("0101", "E", "", "", "21880");
    liga("0015", "O", "3190110101");
    liga("0315", "O", "3190110102");
    liga("0252", "O", "3190110103");
    liga("0329", "O", "", "1.1.2");
    liga("0908", "E", "", "", "21881");
    liga("0909", "E", "", "", "21882");
    liga("0915", "E", "", "", "21883");
    // Accounts that belong to the bond and not to an item: the SF pair for family allowance and
    // the SM pair for maternity pay, each with a budget and an extra-budget account.
    r.vinculos.insert(QStringLiteral("01"), {QStringLiteral("SF-ORC"), QStringLiteral("SF-EXT"),
                                             QStringLiteral("SM-ORC"), QStringLiteral("SM-EXT")});
    // Only this catalogue is present and it knows a single account. That lets one fixture cover a
    // description found, one not found and a catalogue that is absent.
    r.Qry_140 = QHash<QString, QString>{{QStringLiteral("3190110100"), QStringLiteral("VENCIMENTOS")}};
    return r;
}

// The given values are inserted after the defaults, so a test can replace the registration,
// department or bond as well as add columns.
QVariantMap servidor(std::initializer_list<std::pair<const char *, QVariant>> valores = {})
{
    QVariantMap m{{QStringLiteral("MATRICULA"), QStringLiteral("0001")},
                  {QStringLiteral("LOTACAO"), QStringLiteral("001002")},
                  {QStringLiteral("SISTEMA"), QStringLiteral("1")}};
    for (const auto &[c, v] : valores)
        m.insert(QLatin1String(c), v);
    return m;
}

// Returns -1 when the account is not in the table, so a missing account is not mistaken for one
// with amount zero. Only the first row of an account is read.
double valorDe(const QList<ContaClassificada> &tabela, const QString &conta)
{
    for (const ContaClassificada &c : tabela)
        if (c.CODIGO == conta)
            return c.valor;
    return -1;
}

} // namespace

TEST(FolhaContabil, ItemNumbersClassesAndAccounts)
{
    const ReferenciasContabeis r = referencias();
    ClassificacaoContabil c(r);
    // The columns not accumulated below still matter: INSS, for one, tells the regime that some
    // items follow.
    const QVariantMap s = servidor({{"SALARIO", 1000.0},
                                    {"VALEXTRAS", 30.0},
                                    {"VALEXTRA1", 20.0},
                                    {"IRRF13", 12.0},
                                    {"INSS", 80.0}});
    // Fixed items name the column and the amount is read from the row. K1 is looked up as item
    // 0901, whose class O sends the 1000 to the budget account 3190110100.
    c.Acumula_totais(s, {}, QStringLiteral("SALARIO"), QStringLiteral("K1"));
    // Both overtime columns, one K3.
    c.Acumula_totais(s, {}, QStringLiteral("VALEXTRAS"), QStringLiteral("K3"));
    // YB is classed as K9: looked up as item 0909.
    c.Acumula_totais(s, {}, QStringLiteral("IRRF13"), QStringLiteral("YB"));
    // Created events: A1 -> 0101, 15 -> 0015, X5 -> 0315, Q2 -> 0252, Z9 -> 0329.
    c.Acumula_totais_Criados(s, QStringLiteral("A1"), 7);
    // Created events receive the amount as an argument, so the row needs no COD or VALOR column
    // here. Each amount is different, so a value that lands on the wrong account is seen at once.
    c.Acumula_totais_Criados(s, QStringLiteral("15"), 1);
    c.Acumula_totais_Criados(s, QStringLiteral("X5"), 2);
    c.Acumula_totais_Criados(s, QStringLiteral("Q2"), 3);
    c.Acumula_totais_Criados(s, QStringLiteral("Z9"), 4);
    const ClassificacaoFolha &t = c.tabelas;
    EXPECT_DOUBLE_EQ(valorDe(t.CDS_CLASSE_ECONOMICA_ORC, QStringLiteral("3190110100")), 1000);
    // 30 + 20: the call named only VALEXTRAS, yet VALEXTRA1 is added with it. A second call for
    // the other column would count the overtime twice.
    EXPECT_DOUBLE_EQ(valorDe(t.CDS_CLASSE_ECONOMICA_ORC, QStringLiteral("3190160000")), 50);
    // The item is a deduction of class E, so the amount goes to the extra-budget deductions and
    // not to the table of extra-budget earnings.
    EXPECT_DOUBLE_EQ(valorDe(t.CDS_CLASSE_ECONOMICA_DESEXTRA, QStringLiteral("21882")), 12);
    EXPECT_DOUBLE_EQ(valorDe(t.CDS_CLASSE_ECONOMICA_EXT, QStringLiteral("21880")), 7);
    EXPECT_DOUBLE_EQ(valorDe(t.CDS_CLASSE_ECONOMICA_ORC, QStringLiteral("3190110101")), 1);
    EXPECT_DOUBLE_EQ(valorDe(t.CDS_CLASSE_ECONOMICA_ORC, QStringLiteral("3190110102")), 2);
    EXPECT_DOUBLE_EQ(valorDe(t.CDS_CLASSE_ECONOMICA_ORC, QStringLiteral("3190110103")), 3);
    // Z9 is a deduction of class O: its link row leaves the earning account empty and the amount
    // lands on the deduction account.
    EXPECT_DOUBLE_EQ(valorDe(t.CDS_CLASSE_ECONOMICA_DESORC, QStringLiteral("1.1.2")), 4);
    // Descriptions: found in the open catalogue, "não Localizada" when it lacks the account, empty when the
    // catalogue file is not there.
    EXPECT_EQ(t.CDS_CLASSE_ECONOMICA_ORC.value(0).DESCRICAO, QStringLiteral("VENCIMENTOS"));
    // 3190160000 has a link row but no entry in the catalogue. The amount is still accumulated;
    // only the description tells of the gap.
    EXPECT_EQ(t.CDS_CLASSE_ECONOMICA_ORC.value(1).DESCRICAO, QStringLiteral("Prov.  Orçament. não Localizada"));
    EXPECT_EQ(t.CDS_CLASSE_ECONOMICA_EXT.value(0).DESCRICAO, QString());

    // No link row: class X, nothing accumulated. A fixed code without a digit: the message, nothing more.
    const int antes = int(t.CDS_CLASSE_ECONOMICA_ORC.size());
    // The result is the class, a blank and the account in one string; X in both places means that
    // no link row was found.
    EXPECT_EQ(c.Retorna_ClasseItem(s, QStringLiteral("009009000"), QStringLiteral("01"), QStringLiteral("0901"), 5,
                                   QStringLiteral("R")),
              QStringLiteral("X X"));
    c.Acumula_totais(s, {}, QStringLiteral("SALARIO"), QStringLiteral("KA"));
    // The list is compared whole, so it also proves that the missing link row and the missing
    // description before it left no message.
    EXPECT_EQ(c.mensagens, QStringList{QStringLiteral("Item <KA> Código INCORRETO.")});
    EXPECT_EQ(t.CDS_CLASSE_ECONOMICA_ORC.size(), antes);

    // Up to 2006, or with the integration off, nothing is classified.
    for (auto [ano, ligada] : {std::pair{"2006", true}, std::pair{"2008", false}}) {
        // A fresh copy for each pass, so the change of one case does not reach the next. 2006 is
        // the last year left out; the 2008 case fails on the switch alone.
        ReferenciasContabeis r2 = referencias();
        r2.Ano = QLatin1String(ano);
        r2.IntegracaoAtiva = ligada;
        ClassificacaoContabil c2(r2);
        c2.Acumula_totais(s, {}, QStringLiteral("SALARIO"), QStringLiteral("K1"));
        c2.Acumula_totais_Criados(s, QStringLiteral("A1"), 7);
        EXPECT_TRUE(c2.tabelas.semContas()) << ano;
        EXPECT_TRUE(c2.tabelas.CDS_CLASSE_ECONOMICA_OUT.isEmpty()) << ano;
    }
}

TEST(FolhaContabil, FamilyAllowanceAndMaternityPayFollowTheRegime)
{
    // Each case gives the servant's two contributions, the department's note and the expected
    // class with its account. A contribution above zero is what marks the regime.
    struct Caso {
        double inss, imposto;
        const char *obsSetor, *obsFolha, *classe;
    } casos[] = {
        {80, 0, "", "", "E SF-EXT"},          // INSS: extra-budget
        {80, 0, "#SF=O#", "", "O SF-ORC"},    // ... unless the department says budget
        {80, 50, "", "", "O SF-ORC"},         // both: the municipal rule comes last
        {80, 50, "#SF=E#", "", "E SF-EXT"},   // ... and the department may say extra-budget
        {0, 0, "", "", "E 21883"},            // no regime: the link row's class and account
    };
    // With INSS 80 and IMPOSTO 0 the item turns extra-budget and takes SF-EXT from the bond. With
    // IMPOSTO 50 as well, the municipal rule overrides that and gives SF-ORC. A note in the
    // department has the last word in both directions. Only without a contribution does the link
    // row's 21883 remain.
    for (const Caso &k : casos) {
        ReferenciasContabeis r = referencias();
        // The notes are keyed by the six-digit department, while the call below passes the
        // nine-digit one, so the method has to bring the two together.
        r.obsSetores.insert(QStringLiteral("001002"), QLatin1String(k.obsSetor));
        ClassificacaoContabil c(r);
        const QVariantMap s = servidor({{"INSS", k.inss}, {"IMPOSTO", k.imposto}, {"SALFAM", 23.08}});
        EXPECT_EQ(c.Retorna_ClasseItem(s, kLot, QStringLiteral("01"), QStringLiteral("0915"), 23.08, QStringLiteral("R")),
                  QLatin1String(k.classe))
            << k.inss << " " << k.imposto << " " << k.obsSetor;
    }
    // Maternity pay of an INSS contributor: extra-budget, on the bond's maternity account.
    ReferenciasContabeis r = referencias();
    ClassificacaoContabil c(r);
    // The word GESTANTE in OBS_1 turns the salary into maternity pay. Without it the same K1 would
    // go to 3190110100 on the budget side.
    const QVariantMap gestante = servidor({{"INSS", 80.0}, {"OBS_1", QStringLiteral("GESTANTE")}, {"SALARIO", 900.0}});
    c.Acumula_totais(gestante, {}, QStringLiteral("SALARIO"), QStringLiteral("K1"));
    // The 900 is read from the extra-budget earnings because INSS is above zero; the account comes
    // from the bond, not from the link row of 0901.
    EXPECT_DOUBLE_EQ(valorDe(c.tabelas.CDS_CLASSE_ECONOMICA_EXT, QStringLiteral("SM-EXT")), 900);
}

// The tables are filled by hand here, so the layout and the sums are tested apart from the
// classification that normally feeds them.
TEST(FolhaContabil, SummarySectionsTotalsAndNet)
{
    ReferenciasContabeis r = referencias();
    // The heading is found in steps: the secretaria 001000 gives organ 02, the department 001002
    // gives unit 05, and both codes together form the key "02|05" of the unit's name.
    r.orgaos = {{QStringLiteral("001000"), QStringLiteral("02")}, {QStringLiteral("001002"), QStringLiteral("05")}};
    r.Qry_040 = QHash<QString, QString>{{QStringLiteral("02"), QStringLiteral("SECRETARIA DE EDUCAÇÃO")}};
    r.Qry_060 = QHash<QString, QString>{{QStringLiteral("02|05"), QStringLiteral("FUNDEB")}};
    // The project is found by the nine-digit department, and its code 2.010 is then the key for
    // the name in Qry_120.
    r.Qry_220 = QHash<QString, QString>{{QStringLiteral("001002000"), QStringLiteral("2.010")}};
    r.Qry_120 = QHash<QString, QString>{{QStringLiteral("2.010"), QStringLiteral("MANUTENÇÃO DO ENSINO")}};

    ClassificacaoFolha t;
    // The amounts make the totals easy to follow: 1000 + 200 = 1200 of earnings, less 300 of
    // deductions, leaves 900. The 7.50 without a class stays out of all three.
    t.CDS_CLASSE_ECONOMICA_ORC = {{QStringLiteral("3190110100"), QStringLiteral("VENCIMENTOS"), 1000}};
    // The same account as an extra-budget earning too: each value counts once.
    t.CDS_CLASSE_ECONOMICA_EXT = {{QStringLiteral("3190110100"), QStringLiteral("SALÁRIO FAMÍLIA"), 200}};
    t.CDS_CLASSE_ECONOMICA_DESORC = {{QStringLiteral("1.1.2"), QStringLiteral("IPM"), 300}};
    t.CDS_CLASSE_ECONOMICA_OUT = {{QStringLiteral(""), QString(), 7.5}};
    const QStringList m = compoeResumoContabil(t, r, QStringLiteral("001002"), true);
    const QString regua(100, QLatin1Char('-'));
    // Column widths: 15 blanks, 14 for the code, 36 for the description, 5 for the arrow and 25
    // for the amount, 95 in all. The padding does not cut, so a longer code or description would
    // push the amount to the right.
    auto conta = [](const char *codigo, const QString &descricao, const char *valor) {
        return QString(15, u' ') + QString::fromLatin1(codigo).leftJustified(14) + descricao.leftJustified(36) +
               QStringLiteral(" ==> ") + QString::fromLatin1(valor).rightJustified(25);
    };
    // The caption takes 50 columns, the same as code and description together (14 + 36), so totals
    // and items share the amount column that starts after 70 characters.
    auto total = [](const QString &legenda, const char *valor) {
        return QString(15, u' ') + legenda.rightJustified(50) + QStringLiteral(" ==> ") +
               QString::fromLatin1(valor).rightJustified(25);
    };
    // The list is compared whole, so the order of the sections and the lines holding one blank are
    // part of the contract. An extra-budget earning prints "PROV.EXTRA" in place of its account
    // code.
    const QStringList esperado = {
        regua,
        QStringLiteral("ORGÃO   = 02=SECRETARIA DE EDUCAÇÃO"),
        QStringLiteral("UNIDADE = 05=FUNDEB"),
        regua,
        QStringLiteral("PROJETO / ATIVIDADE").leftJustified(30),
        QStringLiteral("2.010 MANUTENÇÃO DO ENSINO"),
        regua,
        QStringLiteral("PROVENTOS ").leftJustified(70) + QStringLiteral("VALOR DO PROVENTO").rightJustified(25),
        conta("3190110100", QStringLiteral("VENCIMENTOS"), "1.000,00"),
        conta("PROV.EXTRA", QStringLiteral("SALÁRIO FAMÍLIA"), "200,00"),
        QString(70, u' ') + QString(25, u'-'),
        total(QStringLiteral("(+)TOTAL DE PROVENTOS"), "1.200,00"),
        QStringLiteral(" "),
        QStringLiteral("DESCONTOS ").leftJustified(70) + QStringLiteral("VALOR DO DESCONTO").rightJustified(25),
        conta("1.1.2", QStringLiteral("IPM"), "300,00"),
        QString(70, u' ') + QString(25, u'-'),
        total(QStringLiteral("(-)TOTAL DO DESCONTO"), "300,00"),
        QStringLiteral(" "),
        total(QStringLiteral("  ***  LÍQUIDO  *****"), "900,00"),
        QStringLiteral(" "),
        QStringLiteral(" "),
        conta("SEM ENQUADRA.", QString(), "7,50"),
        QStringLiteral(" "),
        QStringLiteral(" "),
    };
    EXPECT_EQ(m, esperado) << m.join('\n').toStdString();
    for (const QString &l : m.mid(8, 12)) {
        if (l.trimmed().size() > 1) {
            EXPECT_EQ(l.size(), 95) << l.toStdString();
        }
    }
    // The tables are emptied: the next group starts from nothing.
    EXPECT_TRUE(t.semContas());
    EXPECT_TRUE(t.CDS_CLASSE_ECONOMICA_OUT.isEmpty());

    // A group without classified items: the organ, unit and project heading only.
    const QStringList cabecalho = compoeResumoContabil(t, r, QStringLiteral("001002"), true);
    // The first seven lines end with the rule under the project. This second call works on the
    // tables just emptied, so it also shows that no amount is left to print.
    EXPECT_EQ(cabecalho, esperado.mid(0, 7));
    // Missing accounting files: empty names and no project line; nothing reported.
    ReferenciasContabeis semArquivos;
    // Only the switch is set and every catalogue is absent. The separators of code and name still
    // print, but the project line is dropped: six heading lines instead of seven.
    semArquivos.IntegracaoAtiva = true;
    EXPECT_EQ(compoeResumoContabil(t, semArquivos, QStringLiteral("001002"), true),
              (QStringList{regua, QStringLiteral("ORGÃO   = ="), QStringLiteral("UNIDADE = ="), regua,
                           QStringLiteral("PROJETO / ATIVIDADE").leftJustified(30), regua}));
}

TEST(FolhaContabil, WhenTheSummaryPrintsAndTheTablesNeverCarryOver)
{
    // The cases go from the switch to the kind of sheet. Type 0 prints per department and needs no
    // filter; type 1 needs a filter on a single department, unless the report is RES_POR_SETOR.
    // 001000 ends in 000 and so stands for the whole secretaria.
    struct Caso {
        bool integracao, filtro;
        const char *lotacao, *tipoRelatorio;
        int tipoFolha;
        bool imprime;
    } casos[] = {
        {false, false, "", "FOLHA", 0, false}, // integration off: never
        {true, false, "", "FOLHA", 0, true},   // sheet by department
        {true, false, "", "FOLHA", 1, false},  // general sheet, no department filter
        {true, true, "001002", "FOLHA", 1, true},
        {true, true, "001000", "FOLHA", 1, false}, // a whole secretaria is not one department
        {true, false, "", "RES_POR_SETOR", 1, true},
    };
    for (const Caso &k : casos)
        EXPECT_EQ(imprimeResumoContabil(k.integracao, k.filtro, QLatin1String(k.lotacao),
                                        QLatin1String(k.tipoRelatorio), k.tipoFolha),
                  k.imprime)
            << k.integracao << k.filtro << k.lotacao << k.tipoRelatorio << k.tipoFolha;

    // A summary that does not print still empties the tables: a later one never shows this group's amounts.
    ClassificacaoFolha t;
    // One classified amount and one without a class, since both kinds of table have to be emptied.
    t.CDS_CLASSE_ECONOMICA_ORC = {{QStringLiteral("1"), QString(), 10}};
    t.CDS_CLASSE_ECONOMICA_OUT = {{QStringLiteral("2"), QString(), 5}};
    // The false stands for a summary that is not to print: no lines come back, but the call is
    // still needed because it clears the tables for the next group.
    EXPECT_TRUE(compoeResumoContabil(t, referencias(), QStringLiteral("001002"), false).isEmpty());
    EXPECT_TRUE(t.semContas());
    EXPECT_TRUE(t.CDS_CLASSE_ECONOMICA_OUT.isEmpty());
}

// The same servant runs through the printed block and the classifier, so what is printed and what
// is classified can be compared item by item.
TEST(FolhaContabil, TheBlockClassifiesWhatItPrintsTerminationsIncluded)
{
    ReferenciasContabeis rc = referencias();
    // W7 is an earning and Y2 a deduction, told by the first flag. Both need an event entry of
    // their own, as the shared fixture has none for the termination items.
    for (const char *e : {"W7", "Y2"})
        rc.eventos.insert(QLatin1String(e), {e[0] == 'W' ? QStringLiteral("1O") : QStringLiteral("2 "), QString()});
    // W7 is looked up as item 0917 and Y2 as 0922. The first is class O and ends on a budget
    // account, the second class E on an extra-budget one.
    rc.ligacoes.insert(ReferenciasContabeis::chaveLigacao(kLot, QStringLiteral("01"), QStringLiteral("0917")),
                       {QStringLiteral("O"), QStringLiteral("3190110900"), {}, {}});
    rc.ligacoes.insert(ReferenciasContabeis::chaveLigacao(kLot, QStringLiteral("01"), QStringLiteral("0922")),
                       {QStringLiteral("E"), {}, {}, QStringLiteral("21884")});
    ClassificacaoContabil c(rc);

    ReferenciasFolha r;
    // A1 is the only created event with an entry here, which makes the ZZ in the servant's row an
    // unknown one.
    r.eventos = {{QStringLiteral("A1"), {QStringLiteral("GRATIFICAÇÃO"), QStringLiteral("P"), {}, QStringLiteral("S")}}};
    // Every entry gets the same text, so the test does not depend on which one the block picks for
    // this servant.
    r.DescricaoSalario.fill(QStringLiteral("SALÁRIO BASE"));
    // The option works only together with RESCISAO in the servant's OBS_1; the last loop of this
    // test removes one of the two at a time.
    r.OpcaoRescisao = 1;
    // Termination amounts are found by registration. AVOSFER is no amount: it supplies the 5 of
    // "5/12" on the holiday line.
    r.rescisoes.insert(QStringLiteral("0001"), {{QStringLiteral("FERIASPROP"), 250.0},
                                                {QStringLiteral("AVOSFER"), 5},
                                                {QStringLiteral("INSS13"), 20.0},
                                                {QStringLiteral("SAL13PROP"), 0.0}});
    // The figures agree with each other: 1000 + 30 + 20 is the REMUNTOT of 1050, and with A1 and
    // the termination, 1307 less the deduction of 20 gives the LIQUIDO of 1287.
    const QVariantMap s = servidor({{"SALARIO", 1000.0},
                                    {"DIAS", 30},
                                    {"VALEXTRAS", 30.0},
                                    {"VALEXTRA1", 20.0},
                                    {"PERCEXTRAS", 150},
                                    {"PERCEXTR1", 200},
                                    {"COD1", QStringLiteral("A1")},
                                    {"VALOR1", 7.0},
                                    {"COD2", QStringLiteral("ZZ")},
                                    {"VALOR2", 9.0},
                                    {"REMUNTOT", 1050.0},
                                    {"LIQUIDO", 1287.0},
                                    {"OBS_1", QStringLiteral("RESCISAO")}});
    TotaisFolha t;
    // The classifier is handed in as an optional pointer. While composing the lines, the block
    // also feeds it, so no separate accumulation call follows.
    const BlocoFolha b = compoeBloco(s, r, 0, t, &c);
    // Termination lines: appended, not counted as block lines, in the servant's totals and the item list.
    EXPECT_TRUE(b.proventos.contains(QStringLiteral(" W7 RESC.> FÉRIAS PROPORC.      5/12       250,00")))
        << b.proventos.join('|').toStdString();
    EXPECT_TRUE(b.descontos.contains(QStringLiteral(" Y2 RESC.> INSS 13º                         20,00")))
        << b.descontos.join('|').toStdString();
    // 1307 in all. The 9 of the unknown ZZ is not part of it, although ZZ does take a line in the
    // block.
    EXPECT_DOUBLE_EQ(b.TotalProventosServidor, 1000 + 30 + 20 + 7 + 250);
    EXPECT_DOUBLE_EQ(b.TotalDescontosServidor, 20);
    EXPECT_EQ(b.LinhasBloco, 5); // salary, two overtime lines, A1 and the unknown ZZ
    QStringList codigos;
    // The item list carries codes of its own, so the termination lines are searched as 010 and 209
    // and not as W7 and Y2.
    for (const ItemFolha &i : t.itens)
        codigos << i.COD_EVENTO;
    EXPECT_TRUE(codigos.contains(QStringLiteral("010")) && codigos.contains(QStringLiteral("209")));

    // Salary, both overtime columns once, A1; the termination's W7 and Y2; the unknown event ZZ is not.
    EXPECT_DOUBLE_EQ(valorDe(c.tabelas.CDS_CLASSE_ECONOMICA_ORC, QStringLiteral("3190110100")), 1000);
    // Overtime prints on two lines but is one K3 item that already sums both columns; classifying
    // it per line would give 100.
    EXPECT_DOUBLE_EQ(valorDe(c.tabelas.CDS_CLASSE_ECONOMICA_ORC, QStringLiteral("3190160000")), 50);
    EXPECT_DOUBLE_EQ(valorDe(c.tabelas.CDS_CLASSE_ECONOMICA_EXT, QStringLiteral("21880")), 7);
    EXPECT_DOUBLE_EQ(valorDe(c.tabelas.CDS_CLASSE_ECONOMICA_ORC, QStringLiteral("3190110900")), 250);
    EXPECT_DOUBLE_EQ(valorDe(c.tabelas.CDS_CLASSE_ECONOMICA_DESEXTRA, QStringLiteral("21884")), 20);
    // Three budget earnings, one extra-budget earning and one extra-budget deduction. Counting the
    // rows of the five tables shows that ZZ added none, not even among the amounts without a
    // class.
    EXPECT_EQ(c.tabelas.CDS_CLASSE_ECONOMICA_ORC.size() + c.tabelas.CDS_CLASSE_ECONOMICA_EXT.size() +
                  c.tabelas.CDS_CLASSE_ECONOMICA_DESORC.size() + c.tabelas.CDS_CLASSE_ECONOMICA_DESEXTRA.size() +
                  c.tabelas.CDS_CLASSE_ECONOMICA_OUT.size(),
              5);

    // Without the payroll's termination marker, or with the option off, no termination line.
    for (auto [obs, opcao] : {std::pair{"", 1}, std::pair{"RESCISAO", 0}}) {
        // Copies of the references and the row, so that only the marker or only the option differs
        // from the case above.
        ReferenciasFolha r2 = r;
        r2.OpcaoRescisao = opcao;
        QVariantMap s2 = s;
        s2.insert(QStringLiteral("OBS_1"), QLatin1String(obs));
        TotaisFolha t2;
        // Called without a classifier, so the amounts checked above are not touched by these
        // passes.
        const BlocoFolha b2 = compoeBloco(s2, r2, 0, t2);
        EXPECT_FALSE(b2.proventos.join('|').contains(QStringLiteral("RESC.>"))) << obs << opcao;
        EXPECT_FALSE(b2.descontos.join('|').contains(QStringLiteral("RESC.>"))) << obs << opcao;
    }
}

TEST(FolhaContabil, ReferencesOfTheDemoFolderWithTheAccountingFiles)
{
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    const QString pasta = demo.databaseFolder;
    {
        // Of the accounts, the table has the budget column alone; the loader must still read the
        // row when the other account columns do not exist. The name is the prefix plus the
        // extension, as for the demo's own files.
        auto t = xbase::Table::create(QDir(pasta).filePath(demo.prefixo + QStringLiteral(".240")),
                                      {{"CDLOTACAO", xbase::FieldType::Character, 9, 0},
                                       {"CDVINCULO", xbase::FieldType::Character, 2, 0},
                                       {"CDITEMREMU", xbase::FieldType::Character, 4, 0},
                                       {"CLASSIITEM", xbase::FieldType::Character, 1, 0},
                                       {"CDCEDPORCA", xbase::FieldType::Character, 15, 0}});
        t->append({QStringLiteral("001002000"), QStringLiteral("01"), QStringLiteral("0901"), QStringLiteral("O"),
                   QStringLiteral("3190110100")});
        auto p = xbase::Table::create(QDir(pasta).filePath(demo.prefixo + QStringLiteral(".140")),
                                      {{"CDCEDPORCA", xbase::FieldType::Character, 15, 0},
                                       {"NMCEDPORCA", xbase::FieldType::Character, 60, 0}});
        p->append({QStringLiteral("3190110100"), QStringLiteral("VENCIMENTOS E VANTAGENS")});
    }
    // Opened after the block above, where both table objects have gone out of scope, so the
    // connection finds the new files already in the folder.
    sql::Connection db;
    db.open(pasta);
    const ReferenciasContabeis r =
        carregaReferenciasContabeis(db, pasta, demo.entidade, demo.mes, demo.prefixo, QStringLiteral("2007"), true);
    EXPECT_EQ(r.ligacoes.value(ReferenciasContabeis::chaveLigacao(QStringLiteral("001002000"), QStringLiteral("01"),
                                                                  QStringLiteral("0901")))
                  .CDCEDPORCA,
              QStringLiteral("3190110100"));
    // Must hold before the next line, which dereferences the optional.
    ASSERT_TRUE(r.Qry_140.has_value());
    EXPECT_EQ(r.Qry_140->value(QStringLiteral("3190110100")), QStringLiteral("VENCIMENTOS E VANTAGENS"));
    // Files that are not there are absent, never empty stand-ins.
    EXPECT_FALSE(r.Qry_150.has_value());
    EXPECT_FALSE(r.Qry_040.has_value());
    // The demo's events with their legal data: the salary earns, the INSS is deducted.
    EXPECT_EQ(r.eventos.value(QStringLiteral("K1")).FLAGS.left(1), QStringLiteral("1"));
    EXPECT_EQ(r.eventos.value(QStringLiteral("K8")).FLAGS.left(1), QStringLiteral("2"));
    EXPECT_FALSE(r.obsSetores.isEmpty());

    // A prefix that would leave the folder reads none of the accounting files.
    const ReferenciasContabeis fora =
        carregaReferenciasContabeis(db, pasta, demo.entidade, demo.mes, QStringLiteral("../") + demo.prefixo,
                                    QStringLiteral("2007"), true);
    // The same folder and files as before, so only the prefix with "../" can explain the empty
    // result. The catalogue is absent, not empty.
    EXPECT_TRUE(fora.ligacoes.isEmpty());
    EXPECT_FALSE(fora.Qry_140.has_value());
    // With the integration off nothing is read.
    EXPECT_TRUE(carregaReferenciasContabeis(db, pasta, demo.entidade, demo.mes, demo.prefixo, QStringLiteral("2007"),
                                            false)
                    .eventos.isEmpty());
}
