// The summaries by department, the quittance lists and the sheet by budget allocation, laid out headless on
// small row sets (texts compared through the report layer's text capture); the month's terminations read from
// a termination table written for the test.
#include "reports/folha_sintetica.h"
#include "reports/lista_quitacao.h"
#include "reports/resumo_lotacao.h"

#include "data/demo.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"
#include "reports/preview.h"

#include "apoio_relatorios.h"
#include "reports/tipos_relatorios.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <numeric>

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

using reportstest::ensureApp;

// Builds one servant's row under the column names the reports read. Bond and department stay text,
// as they would come from the table, so a test can pass a bond such as "X" or "1.5". NOME is
// derived from the matricula, and a caller that needs more columns inserts them into the returned
// map.
QVariantMap servidor(const QString &matricula, const QString &lotacao, const QString &sistema,
                     double liquido = 0)
{
    return {{QStringLiteral("MATRICULA"), matricula},
            {QStringLiteral("LOTACAO"), lotacao},
            {QStringLiteral("SISTEMA"), sistema},
            {QStringLiteral("NOME"), QStringLiteral("SERVIDOR ") + matricula},
            {QStringLiteral("LIQUIDO"), liquido}};
}

// Supplies the reference names against which codes are resolved. A department code is three digits
// of secretaria and three of sector: "001000" names the secretaria itself, while "001001" and
// "001002" are sectors under it. School codes have three digits here, and a servant's CODESC joins
// two of them.
DadosRelatorio dados()
{
    DadosRelatorio d;
    d.nomeEntidade = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    d.lotacoes = {{QStringLiteral("001000"), QStringLiteral("SECRETARIA DE ADMINISTRAÇÃO")},
                  {QStringLiteral("001001"), QStringLiteral("GABINETE")},
                  {QStringLiteral("001002"), QStringLiteral("PROTOCOLO")},
                  {QStringLiteral("002000"), QStringLiteral("SECRETARIA DE SAÚDE")},
                  {QStringLiteral("002001"), QStringLiteral("POSTO CENTRAL")}};
    d.escolas = {{QStringLiteral("010"), QStringLiteral("ESCOLA SEDE")},
                 {QStringLiteral("020"), QStringLiteral("ANEXO")}};
    d.cargos = {{QStringLiteral("001"), QStringLiteral("AUXILIAR")}};
    return d;
}

// Holds the texts of one layout. In bandas each band name maps to a list with one entry per
// printing of that band, so the size of that list counts the printings and an inner list holds the
// texts of one of them.
struct Capturado {
    QMap<QString, QList<QStringList>> bandas;
    QList<report::BandText> todas;
};

// Lays the report out and collects the texts of the named bands. The application must exist before
// the layout starts, and captureTexts has to be set before prepare(), since the texts are gathered
// while the bands are laid out. A band that never printed gives an empty list, which the tests use
// to prove its absence.
Capturado leiaute(report::Report &r, const QStringList &bandas)
{
    ensureApp();
    r.captureTexts = true;
    r.prepare();
    Capturado c;
    for (const QString &b : bandas)
        c.bandas.insert(b, r.capturedTextsOf(b));
    c.todas = r.capturedTexts;
    return c;
}

} // namespace

TEST(ResumoLotacao, BondLabelsSharesAndTheLimitsOfTheReport)
{
    ReferenciasResumo r;
    QList<QVariantMap> cinco;
    // Five servants of the same bond 2 show the two label forms. The complete summary names the
    // bonds present, so the label is "2" however many servants share it.
    for (int i = 1; i <= 5; ++i)
        cinco << servidor(QString::number(i), QStringLiteral("001001"), QStringLiteral("2"));
    EXPECT_EQ(
        rotuloVinculos(totalizaGrupo(cinco, r, MembroResumo::Completo).vinculos, MembroResumo::Completo),
        QStringLiteral("2"));
    // The summary by bonds prints nine four-digit counters, one for each bond from 1 to 9 in
    // order. Five servants of bond 2 therefore put 0005 in the second place and zeros elsewhere.
    EXPECT_EQ(
        rotuloVinculos(totalizaGrupo(cinco, r, MembroResumo::Vinculos).vinculos, MembroResumo::Vinculos),
        QStringLiteral("0000;0005;0000;0000;0000;0000;0000;0000;0000"));
    // Bonds 1, 3 and 5; a bond that is not a whole number 1..9 counts nowhere.
    QList<QVariantMap> varios = {servidor("1", "001001", "5"),   servidor("2", "001001", "1"),
                                 servidor("3", "001001", "3"),   servidor("4", "001001", "X"),
                                 servidor("5", "001001", "1.5"), servidor("6", "001001", ""),
                                 servidor("7", "001001", "0")};
    // The headcount and the bond counters are kept apart: the four rows with bonds "X", "1.5", ""
    // and "0" still count in quantidade, giving 7, but leave no mark in the label. The label
    // follows the bond number and not the row order, since the rows bring 5, 1, 3 and it reads
    // "1.3.5".
    const TotaisLotacao t = totalizaGrupo(varios, r, MembroResumo::Completo);
    EXPECT_EQ(t.quantidade, 7);
    EXPECT_EQ(rotuloVinculos(t.vinculos, MembroResumo::Completo), QStringLiteral("1.3.5"));
    EXPECT_EQ(percentual(1, 3), QStringLiteral("33,33%"));
    EXPECT_EQ(percentual(50, 0), QStringLiteral("0,00%")); // no net pay in the selection
}

TEST(ResumoLotacao, TheReportTotalsAreTheSumOfTheSectors)
{
    ReferenciasResumo r;
    // The second value is the event's nature and decides where a slot's amount goes: "P" adds to
    // the earnings, "D" to the deductions, and "I" to neither.
    r.eventos = {{QStringLiteral("01"), {QStringLiteral("GRATIFICAÇÃO"), QStringLiteral("P"), {}, {}}},
                 {QStringLiteral("50"), {QStringLiteral("CONSIGNADO"), QStringLiteral("D"), {}, {}}},
                 {QStringLiteral("60"), {QStringLiteral("INFORMATIVO"), QStringLiteral("I"), {}, {}}}};
    // Builds a row with bond 1 and the fixed amounts. The net pay is passed in rather than
    // computed, so the net totals can be checked independently of earnings and deductions.
    auto linha = [](const char *mat, const char *lot, double salario, double inss, double imposto,
                    double liquido) {
        QVariantMap l = servidor(QLatin1String(mat), QLatin1String(lot), QStringLiteral("1"), liquido);
        l.insert(QStringLiteral("SALARIO"), salario);
        l.insert(QStringLiteral("INSS"), inss);
        l.insert(QStringLiteral("IMPOSTO"), imposto);
        // A family allowance of 10 on each row counts as an earning, so two servants of one sector
        // add the 20 seen in the expected sum below.
        l.insert(QStringLiteral("SALFAM"), 10);
        return l;
    };
    // The first three rows share secretaria 001 across two sectors, and the fourth is alone in
    // 002001. That gives three sectors and two secretarias, enough to tell a sector's total from
    // its secretaria's.
    QList<QVariantMap> linhas = {
        linha("1", "001001", 1000, 80, 0, 920), linha("2", "001001", 2000, 180, 0, 1830),
        linha("3", "001002", 1500, 0, 165, 1345), linha("4", "002001", 800, 64, 0, 746)};
    // Slots: a known earning, a known deduction in slot 9, an informative event and an unknown code add only
    // what the catalogue's nature says.
    linhas[0].insert(QStringLiteral("COD1"), QStringLiteral("01"));
    linhas[0].insert(QStringLiteral("VALOR1"), 100);
    linhas[0].insert(QStringLiteral("COD9"), QStringLiteral("50"));
    linhas[0].insert(QStringLiteral("VALOR9"), 40);
    linhas[1].insert(QStringLiteral("COD2"), QStringLiteral("60"));
    linhas[1].insert(QStringLiteral("VALOR2"), 999);
    linhas[1].insert(QStringLiteral("COD3"), QStringLiteral("ZZ"));
    linhas[1].insert(QStringLiteral("VALOR3"), 555);
    // Slots 11-17 without the extended slots: ignored.
    r.novosEventos.insert(QStringLiteral("3"),
                          {{QStringLiteral("COD11"), QStringLiteral("01")}, {QStringLiteral("VALOR11"), 77}});

    const ResumoLotacao res = calculaResumoLotacao(linhas, r, MembroResumo::Completo);
    const TotaisLotacao gab = res.setores.value(QStringLiteral("001001"));
    EXPECT_EQ(gab.quantidade, 2);
    // Salaries 1000 and 2000, the known earning of 100 in slot 1 and two family allowances of 10
    // make 3120. The informative 999 and the 555 under the unknown code "ZZ" must not appear in
    // it.
    EXPECT_DOUBLE_EQ(gab.proventos, 1000 + 2000 + 100 + 20);
    // The two INSS amounts, 80 and 180, and the 40 from slot 9 make 300, which shows that the
    // slots are read beyond the first few.
    EXPECT_DOUBLE_EQ(gab.descontos, 80 + 180 + 40);
    EXPECT_DOUBLE_EQ(res.setores.value(QStringLiteral("001002")).proventos, 1510);
    // The secretaria is keyed by the first three digits and adds its sectors: 3120 of 001001 and
    // 1510 of 001002 make 4630, the figure the laid-out heading must show further down.
    EXPECT_DOUBLE_EQ(res.secretarias.value(QStringLiteral("001")).proventos, 3120 + 1510);
    EXPECT_DOUBLE_EQ(res.secretarias.value(QStringLiteral("001")).imposto, 165);
    double proventos = 0, descontos = 0, inss = 0;
    // Adds the sectors again by hand, so that a row entering the report total twice, or missing
    // from its sector, makes the two sides differ.
    for (const TotaisLotacao &s : res.setores) {
        proventos += s.proventos;
        descontos += s.descontos;
        inss += s.inss;
    }
    EXPECT_DOUBLE_EQ(res.relatorio.proventos, proventos);
    EXPECT_DOUBLE_EQ(res.relatorio.descontos, descontos);
    EXPECT_DOUBLE_EQ(res.relatorio.inss, inss);
    EXPECT_DOUBLE_EQ(res.relatorio.salarioBase, 5300);
    EXPECT_EQ(res.relatorio.quantidade, 4);
    // The net total comes from the LIQUIDO column: 920 + 1830 + 1345 + 746 = 4841. It is the
    // divisor for shares of net pay, and an empty selection must not divide by its zero.
    EXPECT_DOUBLE_EQ(res.totalLiquido, 920 + 1830 + 1345 + 746);
    // With the extended slots the sector gets slot 11's earning.
    r.eventosEstendidos = true;
    // The extra slots are found through the servant's matricula, "3" here, so the 77 lands in that
    // servant's sector and raises it from 1510 to 1587.
    EXPECT_DOUBLE_EQ(calculaResumoLotacao(linhas, r, MembroResumo::Completo)
                         .setores.value(QStringLiteral("001002"))
                         .proventos,
                     1510 + 77);
    // The summary by bonds leaves the extended slots out even with the option on, so the same rows
    // still give 1510.
    EXPECT_DOUBLE_EQ(calculaResumoLotacao(linhas, r, MembroResumo::Vinculos)
                         .setores.value(QStringLiteral("001002"))
                         .proventos,
                     1510);
    // The option goes off again before the layout: the headings are checked against the figures
    // without slot 11, so secretaria 001 must show 4.630,00 and not 4.707,00.
    r.eventosEstendidos = false;

    // Laid out: one header per secretaria and per sector, no line per servant, the summary with the totals.
    krd::selection::SelectionState e;
    e.periodo.NomeMesSelecionado = QStringLiteral("MARÇO");
    e.periodo.Ano = QStringLiteral("2008");
    for (MembroResumo m : {MembroResumo::Completo, MembroResumo::Vinculos}) {
        // The report receives its totals already calculated. The records appended to Qry_Pessoal
        // afterwards drive the group breaks and the names in the headings, so both must describe
        // the same rows.
        TRel_ResLotacao rel(m, e, dados(), calculaResumoLotacao(linhas, r, m));
        for (const QVariantMap &l : linhas) {
            const QString lot = l.value(QStringLiteral("LOTACAO")).toString();
            // The values are positional and must follow the order of the dataset's fields. For
            // "001001" they are the matricula, the full code, "001", "001000" with the
            // secretaria's name, then the sector part "001" with the name GABINETE. The rows
            // already come in department order, which keeps each group in one piece.
            rel.Qry_Pessoal.appendRecord({l.value(QStringLiteral("MATRICULA")), lot, lot.left(3),
                                          lot.left(3) + QStringLiteral("000"),
                                          dados().lotacoes.value(lot.left(3) + QStringLiteral("000")),
                                          lot.mid(3), dados().lotacoes.value(lot)});
        }
        const Capturado c =
            leiaute(rel, {QStringLiteral("QRGroup2"), QStringLiteral("QRGroup1"),
                          QStringLiteral("DetailBand1"), QStringLiteral("SummaryBand1"),
                          QStringLiteral("ColumnHeaderBand1"), QStringLiteral("PageHeaderBand1")});
        // Four rows must give two secretaria headings and three sector headings. These are ASSERTs
        // because the lines below index into the lists.
        ASSERT_EQ(c.bandas[QStringLiteral("QRGroup2")].size(), 2);
        ASSERT_EQ(c.bandas[QStringLiteral("QRGroup1")].size(), 3);
        EXPECT_TRUE(c.bandas[QStringLiteral("DetailBand1")].isEmpty());
        const QStringList sec = c.bandas[QStringLiteral("QRGroup2")][0];
        EXPECT_TRUE(sec.contains(QStringLiteral("001000 - SECRETARIA DE ADMINISTRAÇÃO")))
            << sec.join('|').toStdString();
        EXPECT_TRUE(sec.contains(QStringLiteral("4.630,00"))) << sec.join('|').toStdString();
        // value(0) yields an empty list if the summary band did not print, so the expectations
        // fail with a message instead of reading past the end.
        const QStringList tot = c.bandas[QStringLiteral("SummaryBand1")].value(0);
        EXPECT_TRUE(tot.contains(QStringLiteral("4"))) << tot.join('|').toStdString();
        EXPECT_TRUE(tot.contains(QStringLiteral("4.841,00"))) << tot.join('|').toStdString();
        EXPECT_TRUE(
            c.bandas[QStringLiteral("ColumnHeaderBand1")].value(0).contains(QStringLiteral("IMPOSTO")));
        // The complete form carries salary base and percentages. The 50,00% of the first sector is
        // its share of the servants, 2 of 4; its share of the net pay would be 2750 of 4841, about
        // 56,81%, so the two cannot be confused.
        if (m == MembroResumo::Completo) {
            EXPECT_TRUE(tot.contains(QStringLiteral("100,00%")));
            EXPECT_TRUE(tot.contains(QStringLiteral("5.300,00")));
            EXPECT_TRUE(c.bandas[QStringLiteral("QRGroup1")][0].contains(QStringLiteral("50,00%")));
            EXPECT_TRUE(c.bandas[QStringLiteral("PageHeaderBand1")].value(0).contains(QStringLiteral("01")));
            EXPECT_TRUE(tot.contains(QStringLiteral("1")));
        } else {
            // The summary by bonds prints the counters in place of the percentages. The four
            // servants have bond 1, hence 0004 in the first place.
            EXPECT_FALSE(tot.contains(QStringLiteral("100,00%")));
            EXPECT_TRUE(tot.contains(QStringLiteral("0004;0000;0000;0000;0000;0000;0000;0000;0000")));
        }
    }
    // The entity's name for its pension heads the column when it has one.
    DadosRelatorio d = dados();
    d.nomeImpost = QStringLiteral("IPM TESTE");
    // The caption is set while the report is constructed, so an empty result and no layout are
    // enough to check it. With no name given, the column keeps the heading IMPOSTO checked above.
    TRel_ResLotacao comNome(MembroResumo::Completo, e, d, {});
    EXPECT_EQ(comNome.QRLabel46->caption, QStringLiteral("IPM TESTE"));
}

TEST(ResumoLotacao, OnlyTheMonthsTerminationsOfPaidTerminatedServantsEnter)
{
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    {
        // The inner block bounds the life of the table handle: it is gone before the SQL
        // connection opens the same folder and reads the rows appended here.
        auto t = xbase::Table::open(xbase::resolvePath(
            demo.databaseFolder, QStringLiteral("KRDD") + demo.entidade + QStringLiteral("28.DBF")));
        auto linha = [&](const char *mat, QDate data, double sal13) {
            // The record has one value for each field of the table, and the ones not set stay
            // null. Positions are looked up by name, so the test does not depend on the column
            // order.
            QList<QVariant> v(t->fields().size());
            v[t->fieldIndex(QStringLiteral("MATRICULA"))] = QLatin1String(mat);
            v[t->fieldIndex(QStringLiteral("DTAFAST"))] = data;
            v[t->fieldIndex(QStringLiteral("SAL13PROP"))] = sal13;
            // The same vacation, INSS and income-tax amounts go into each row. For the first
            // servant the earnings are then 100 + 10 = 110 and the deductions 8 + 2 = 10, the
            // figures expected of the cases below.
            v[t->fieldIndex(QStringLiteral("FERIASPROP"))] = 10.0;
            v[t->fieldIndex(QStringLiteral("INSS13"))] = 8.0;
            v[t->fieldIndex(QStringLiteral("IRRFFER"))] = 2.0;
            t->append(v);
        };
        linha("0000001", QDate(2007, 1, 31), 100); // the last day of January
        linha("0000002", QDate(2007, 2, 1), 200);  // the first of February
        linha("0000003", QDate(2007, 1, 1), 300);
    }
    sql::Connection db;
    db.open(demo.databaseFolder);
    // Both ends of the period belong to it: the terminations of 1 and 31 January enter and that of
    // 1 February does not, which leaves two. The result is keyed by matricula.
    const QHash<QString, RescisaoResumo> jan =
        rescisoesDoPeriodo(db, demo.entidade, QDate(2007, 1, 1), QDate(2007, 1, 31));
    EXPECT_EQ(jan.size(), 2);
    EXPECT_TRUE(jan.contains(QStringLiteral("0000001")));
    EXPECT_FALSE(jan.contains(QStringLiteral("0000002")));
    // An entity with no terminations to read gives an empty result rather than an error, so the
    // summary can run without them.
    EXPECT_TRUE(
        rescisoesDoPeriodo(db, QStringLiteral("77"), QDate(2007, 1, 1), QDate(2007, 1, 31)).isEmpty());

    ReferenciasResumo r;
    r.rescisoes = jan;
    // The first two cases bring the termination in, through options 1 and 2. The other four each
    // change one thing of the first case, namely the option, the net pay, the mark in OBS_1 or the
    // servant, and each change alone must keep the amounts at zero.
    struct Caso {
        int opcao;
        const char *obs;
        double liquido;
        const char *matricula;
        double proventos, descontos, inss, irrf;
    } casos[] = {
        {1, "RESCISAO", 50, "0000001", 110, 10, 8, 2},
        {2, "FERIAS RESCISAO", 50, "0000001", 110, 10, 8, 2},
        {0, "RESCISAO", 50, "0000001", 0, 0, 0, 0}, // the termination option off
        {1, "RESCISAO", 0, "0000001", 0, 0, 0, 0},  // no net pay
        {1, "", 50, "0000001", 0, 0, 0, 0},         // not marked
        {1, "RESCISAO", 50, "0000002", 0, 0, 0, 0}, // terminated next month
    };
    for (const Caso &c : casos) {
        r.opcaoRescisao = c.opcao;
        QVariantMap l =
            servidor(QLatin1String(c.matricula), QStringLiteral("001001"), QStringLiteral("1"), c.liquido);
        l.insert(QStringLiteral("OBS_1"), QLatin1String(c.obs));
        const TotaisLotacao t = totalizaGrupo({l}, r, MembroResumo::Completo);
        EXPECT_DOUBLE_EQ(t.proventos, c.proventos) << c.opcao << c.obs << c.liquido << c.matricula;
        EXPECT_DOUBLE_EQ(t.descontos, c.descontos) << c.opcao << c.obs;
        EXPECT_DOUBLE_EQ(t.inss, c.inss);
        EXPECT_DOUBLE_EQ(t.irrf, c.irrf);
        // The net pay stays the row's own. In the first case the termination adds 110 of earnings
        // and 10 of deductions, yet the net remains 50 and does not become 150.
        EXPECT_DOUBLE_EQ(t.liquido, c.liquido); // never changed by a termination
    }
}

TEST(ListaQuitacao, GroupsCloseWithTheirCountAndTotal)
{
    krd::selection::SelectionState e;
    e.periodo.NomeMesSelecionado = QStringLiteral("MARÇO");
    e.periodo.Ano = QStringLiteral("2008");
    // Order 0 groups by department, so each new LOTACAO closes the previous group with a footer
    // and starts a page. The rows below are added already in that order.
    e.opcoes.RG_OrdemImp = 0;
    TRel_ListQuitfolha rel(e, dados(), false);
    for (const auto &[mat, lot, liq] :
         {std::tuple{"0000011", "001001", 100.0}, std::tuple{"0000012", "001001", 200.0},
          std::tuple{"0000013", "001001", 50.25}, std::tuple{"0000014", "002001", 10.0}}) {
        QVariantMap l = servidor(QLatin1String(mat), QLatin1String(lot), QStringLiteral("1"), liq);
        // The twenty digits split as 3, 4, 1, 11 and 1: bank 001, branch 1234 with digit 5,
        // account 00000012345 with digit 6. They must print as 001.1234-5*00000012345-6.
        l.insert(QStringLiteral("CONTABANCO"), QStringLiteral("00112345000000123456"));
        rel.adiciona(l);
    }
    const Capturado c = leiaute(rel, {QStringLiteral("QRfooterBand"), QStringLiteral("PageHeaderBand1"),
                                      QStringLiteral("DetailBand1")});
    const QList<QStringList> rodapes = c.bandas[QStringLiteral("QRfooterBand")];
    // One footer for each department: 100 + 200 + 50,25 = 350,25 over three rows, then 10,00 over
    // one. Count and total must start again from zero at the break, and the word "Registros" does
    // not change for a single row.
    ASSERT_EQ(rodapes.size(), 2);
    EXPECT_EQ(rodapes[0], (QStringList{QStringLiteral("3 Registros"), QStringLiteral("350,25")}));
    EXPECT_EQ(rodapes[1], (QStringList{QStringLiteral("1 Registros"), QStringLiteral("10,00")}));
    const QList<QStringList> cab = c.bandas[QStringLiteral("PageHeaderBand1")];
    ASSERT_EQ(cab.size(), 2);
    EXPECT_TRUE(cab[0].contains(QStringLiteral("001 - SECRETARIA DE ADMINISTRAÇÃO")))
        << cab[0].join('|').toStdString();
    EXPECT_TRUE(cab[0].contains(QStringLiteral("001 - GABINETE"))) << cab[0].join('|').toStdString();
    // The page number restarts with the department, so the second page reads 01 and not 02.
    EXPECT_TRUE(cab[1].contains(QStringLiteral("01")));
    EXPECT_TRUE(
        c.bandas[QStringLiteral("DetailBand1")][0].contains(QStringLiteral("001.1234-5*00000012345-6")))
        << c.bandas[QStringLiteral("DetailBand1")][0].join('|').toStdString();

    // The 13th-salary list: the advances with sub-kind 8, the net with 9, nothing with any other.
    QVariantMap d13 = servidor(QStringLiteral("0000021"), QStringLiteral("001001"), QStringLiteral("1"), 999);
    d13.insert(QStringLiteral("ADIANTA13"), 600);
    d13.insert(QStringLiteral("LIQUIDO13"), 450.5);
    // Without the 13th-salary flag the sub-kind is ignored: the row gives its LIQUIDO of 999 even
    // though 8 would select the advances.
    EXPECT_DOUBLE_EQ(valorQuitacao(d13, false, 8), 999);
    EXPECT_DOUBLE_EQ(valorQuitacao(d13, true, 8), 600);
    EXPECT_DOUBLE_EQ(valorQuitacao(d13, true, 9), 450.5);
    EXPECT_DOUBLE_EQ(valorQuitacao(d13, true, 1), 0);
    // The same rule seen through the report, where the sub-kind arrives in opcoes.Tag. Order 2 has
    // no groups, so one footer holds the whole list and its second text is the total. With
    // sub-kind 3 the row is still listed, but the total is 0,00.
    for (const auto &[tag, total] : {std::pair{8, "600,00"}, std::pair{9, "450,50"}, std::pair{3, "0,00"}}) {
        e.opcoes.Tag = tag;
        e.opcoes.RG_OrdemImp = 2;
        TRel_ListQuitfolha r13(e, dados(), true);
        r13.adiciona(d13);
        const Capturado c13 = leiaute(r13, {QStringLiteral("QRfooterBand")});
        EXPECT_EQ(c13.bandas[QStringLiteral("QRfooterBand")].value(0).value(1), QLatin1String(total)) << tag;
    }
}

TEST(ListaQuitacao, PageHeadingsByDepartmentSchoolAndGeneral)
{
    CamposFuncionario campos{
        QStringLiteral("002"), QStringLiteral("001"), QStringLiteral("SECRETARIA DE SAÚDE"), {}};
    // The row's school code "010020" is cut in two: 010 gives ESCOLA SEDE for the first line and
    // 020 gives ANEXO for the second.
    const CabecalhoQuitacao::Linha linha{QStringLiteral("002001"), QStringLiteral("010020"),
                                         QStringLiteral("POSTO CENTRAL"), campos};
    // Order 2 prints GERAL unless the department filter ends in "000", when it names that
    // secretaria; a sector such as "002001" still gives GERAL. Order 0 names secretaria and sector
    // from the row, and order 1 the two school parts. In order 1 a secretaria in the filter also
    // fills loc2, written with a point instead of a dash.
    struct Caso {
        int ordem;
        const char *edLot;
        const char *secretaria, *setor, *loc1, *loc2;
    } casos[] = {
        {2, "002000", "002 - SECRETARIA DE SAÚDE", "", "", ""},
        {2, "", "GERAL", "", "", ""},
        {2, "002001", "GERAL", "", "", ""},
        {0, "", "002 - SECRETARIA DE SAÚDE", "001 - POSTO CENTRAL", "", ""},
        {1, "", "010 - ESCOLA SEDE", "020 - ANEXO", "", ""},
        {1, "002000", "010 - ESCOLA SEDE", "020 - ANEXO", "", "002. SECRETARIA DE SAÚDE"},
    };
    for (const Caso &c : casos) {
        // The heading object remembers its group and page count between calls, so each case takes
        // a new one and must start at page 01.
        CabecalhoQuitacao cab;
        const auto l = cab.antesDaPagina(c.ordem, linha, QLatin1String(c.edLot), dados());
        EXPECT_EQ(l.secretaria, QString::fromUtf8(c.secretaria)) << c.ordem << c.edLot;
        EXPECT_EQ(l.setor, QString::fromUtf8(c.setor)) << c.ordem;
        EXPECT_EQ(l.loc1, QString::fromUtf8(c.loc1)) << c.ordem;
        EXPECT_EQ(l.loc2, QString::fromUtf8(c.loc2)) << c.ordem;
        EXPECT_EQ(l.numPag, QStringLiteral("01"));
    }
    // A servant without a school leaves the three school lines empty; pages count per school.
    CabecalhoQuitacao cab;
    CabecalhoQuitacao::Linha semEscola = linha;
    semEscola.CODESC.clear();
    const auto l = cab.antesDaPagina(1, semEscola, {}, dados());
    EXPECT_TRUE(l.secretaria.isEmpty() && l.setor.isEmpty() && l.loc1.isEmpty());
    // These calls depend on their order and on sharing one object. The second page with the empty
    // school counts on to 02, and the change to school "010020" brings the count back to 01.
    EXPECT_EQ(cab.antesDaPagina(1, semEscola, {}, dados()).numPag, QStringLiteral("02"));
    EXPECT_EQ(cab.antesDaPagina(1, linha, {}, dados()).numPag, QStringLiteral("01"));
}

TEST(FolhaSintetica, LinesHeadingsSignersAndBandHeights)
{
    // An empty row counts as not processed, while a note, a net pay or a number of absences is
    // each enough on its own to make it processed.
    EXPECT_TRUE(semProcessamento({}));
    EXPECT_FALSE(semProcessamento({{QStringLiteral("OBS"), QStringLiteral("LICENCA")}}));
    EXPECT_FALSE(semProcessamento({{QStringLiteral("LIQUIDO"), 1}}));
    EXPECT_FALSE(semProcessamento({{QStringLiteral("NUMFALTAS"), 2}}));
    // The servant's own hours win once trimmed, so " 30 " gives 30. A field of blanks counts as
    // missing and the default of 40 takes its place.
    EXPECT_EQ(cargaHoraria({{QStringLiteral("HORTRAB"), QStringLiteral(" 30 ")}}, QStringLiteral("40")),
              QStringLiteral("30"));
    EXPECT_EQ(cargaHoraria({{QStringLiteral("HORTRAB"), QStringLiteral("  ")}}, QStringLiteral("40")),
              QStringLiteral("40"));

    ReferenciasFolha ref;
    ref.obsEntidade = QStringLiteral("X #MAT=00# Y");
    // The allocation is read from the DOT= mark in the department's note and follows its name in
    // the page heading. Department 002001 has no note here, so its heading ends at the name.
    ref.obsLotacao = {{QStringLiteral("001001"), QStringLiteral("DOT=1234")}};
    // Each entry pairs a signer's name with the role printed for it: the left signer first, then
    // the right. They serve the departments without signers of their own.
    ref.entidade = {{QStringLiteral("PREFEITO"), QStringLiteral("CHEFE DO EXECUTIVO")},
                    {QStringLiteral("SECRETÁRIO"), QStringLiteral("FINANÇAS")}};
    ref.assinantes = {
        {QStringLiteral("002001"), {QStringLiteral("DIRETORA"), QStringLiteral("GESTORA DO POSTO"), {}, {}}}};
    krd::selection::SelectionState e;
    e.periodo.NomeMesSelecionado = QStringLiteral("MARÇO");
    e.periodo.Ano = QStringLiteral("2008");
    // Runs the same two servants with the signature options off and on, because the options change
    // the height of the bands as well as their texts: 16 to 41 for the line and 70 to 150 for the
    // signature block.
    for (const bool assina : {false, true}) {
        krd::PrintSettings config;
        config.CheckBoxAssFunc_Folha = assina;
        config.CheckBoxAssGest_Folha = assina;
        config.EditNomeAssinatura_Folha = QStringLiteral("CONTADOR");
        TRel_FolhaS rel(e, dados(), ref, config);
        QVariantMap a =
            servidor(QStringLiteral("1234567"), QStringLiteral("001001"), QStringLiteral("1"), 900);
        a.insert(QStringLiteral("SALARIO"), 1000);
        // The second servant has neither net pay, note nor absences, so the line must carry the
        // "sem processamento" text. The first has net pay and must not.
        QVariantMap b = servidor(QStringLiteral("7654321"), QStringLiteral("002001"), QStringLiteral("1"), 0);
        rel.adiciona(a);
        rel.adiciona(b);
        const Capturado c = leiaute(rel, {QStringLiteral("DetailBand1"), QStringLiteral("PageHeaderBand1"),
                                          QStringLiteral("QRBand1"), QStringLiteral("ChildBandAssinatura"),
                                          QStringLiteral("ColumnHeaderBand1")});
        EXPECT_DOUBLE_EQ(rel.DetailBand1->height, assina ? 41 : 16);
        EXPECT_DOUBLE_EQ(rel.ChildBandAssinatura->height, assina ? 150 : 70);
        const QList<QStringList> det = c.bandas[QStringLiteral("DetailBand1")];
        ASSERT_EQ(det.size(), 2);
        // The matricula prints shortened under the entity note set above: 1234567 loses its first
        // and last digits and leaves 23456.
        EXPECT_EQ(det[0].value(0), QStringLiteral("23456"));
        EXPECT_TRUE(det[0].contains(QStringLiteral("1.000,00")));
        EXPECT_FALSE(det[0].contains(QStringLiteral("*** SEM PROCESSAMENTO ***")));
        EXPECT_TRUE(det[1].contains(QStringLiteral("*** SEM PROCESSAMENTO ***")));
        const QList<QStringList> cab = c.bandas[QStringLiteral("PageHeaderBand1")];
        ASSERT_EQ(cab.size(), 2);
        EXPECT_TRUE(cab[0].contains(QStringLiteral("001. GABINETE - Dotação: 1234")))
            << cab[0].join('|').toStdString();
        EXPECT_TRUE(cab[1].contains(QStringLiteral("001. POSTO CENTRAL"))) << cab[1].join('|').toStdString();
        EXPECT_TRUE(cab[1].contains(QStringLiteral("01")));
        EXPECT_TRUE(
            c.bandas[QStringLiteral("ColumnHeaderBand1")].value(0).contains(QStringLiteral("Imp.Mun")));
        // The count belongs to the department and not to the report: two servants were added, but
        // the first closing band shows 1.
        EXPECT_EQ(c.bandas[QStringLiteral("QRBand1")].value(0).value(0),
                  QStringLiteral("Total de Registros ==>  1"));
        const QList<QStringList> ass = c.bandas[QStringLiteral("ChildBandAssinatura")];
        ASSERT_EQ(ass.size(), 2);
        if (assina) {
            // The department's own left signer; the entity's right one; the settings' extra signer.
            EXPECT_TRUE(ass[1].contains(QStringLiteral("DIRETORA"))) << ass[1].join('|').toStdString();
            EXPECT_TRUE(ass[1].contains(QStringLiteral("SECRETÁRIO")));
            EXPECT_TRUE(ass[1].contains(QStringLiteral("CONTADOR")));
            // Department 001001 has no entry in assinantes, so its left signer is the entity's.
            // With the options off the same name must not appear.
            EXPECT_TRUE(ass[0].contains(QStringLiteral("PREFEITO")));
        } else {
            EXPECT_FALSE(ass[0].contains(QStringLiteral("PREFEITO")));
        }
    }
    // The final summary without a department filter: "Geral".
    e.opcoes.RBFolha_ResumoFinal = true;
    TRel_FolhaS geral(e, dados(), ref, {});
    geral.adiciona(servidor(QStringLiteral("1234567"), QStringLiteral("001001"), QStringLiteral("1"), 900));
    const Capturado c = leiaute(geral, {QStringLiteral("PageHeaderBand1")});
    EXPECT_TRUE(c.bandas[QStringLiteral("PageHeaderBand1")].value(0).contains(QStringLiteral("Geral")));
}

// Compares two ways to the same list: the report reading its rows through run(), and the rows held
// in memory and ordered here. For both kinds and the three orders the printed texts must be equal,
// which fixes the query's order, including that of rows with the same group.
TEST(ListaQuitacaoNaDemo, TheQuerysOrderIsTheRowsSortedByGroupKeepingEqualOnesInPlace)
{
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    const QString pessoal = QStringLiteral("KRDD") + demo.entidade + QStringLiteral("01.JAN");
    reportstest::igualaServidoresDoGrupo(demo);
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    // Every servant of the month has a 13th-salary row, three of them two (the list prints a line per row).
    const sql::Result mats = conexao.select(QStringLiteral("SELECT MATRICULA FROM \"") + pessoal + QStringLiteral("\" P"));
    ASSERT_GE(mats.rows.size(), 5);
    // The first three servants get two rows and the others one. The net amounts grow with the
    // servant, 200,5 then 201,5 and so on, so two servants in the wrong order show up in the
    // printed values as well as in the names.
    for (qsizetype i = 0; i < mats.rows.size(); ++i)
        for (int vez = 0; vez < (i < 3 ? 2 : 1); ++vez)
            conexao.exec(QStringLiteral("INSERT INTO \"KRDD") + demo.entidade +
                             QStringLiteral("14.D07\" (MATRICULA, ADIANTA13, LIQUIDO13) VALUES (:M, :A, :L)"),
                         {{QStringLiteral("M"), mats.rows[i].value(0)},
                          {QStringLiteral("A"), 100.0 + double(i) + vez},
                          {QStringLiteral("L"), 200.5 + double(i)}});
    registerStandardKinds();
    for (const bool decimo : {false, true}) {
        for (const int ordem : {0, 1, 2}) {
            auto textos = [&](bool guardadas) {
                Context c = reportstest::contextoDeJaneiro(conexao, demo, decimo ? kListaQuitacao13Kind : kListaQuitacaoKind);
                c.selection.opcoes.RG_OrdemImp = ordem;
                // Sub-kind 9 makes the 13th-salary list print LIQUIDO13; with any sub-kind but 8
                // or 9 its amounts would be zero and say nothing about the order.
                c.selection.opcoes.Tag = 9;
                QList<QStringList> t;
                // Gathers the texts band by band, first the page headings, then the lines, then
                // the footers. That is not the order on the page, but it is the same for both
                // ways, so the lists can be compared directly.
                auto captura = [&](report::Report &r) {
                    r.captureTexts = true;
                    r.prepare();
                    for (const char *banda : {"PageHeaderBand1", "DetailBand1", "QRfooterBand"})
                        t << r.capturedTextsOf(QLatin1String(banda));
                };
                if (!guardadas) {
                    // The handler receives the report that run() would show, which lets the test
                    // lay it out without a window. It refers to local variables of this call, so
                    // it must be taken off before the return.
                    setPreviewHandler(captura);
                    TRel_ListQuitfolha::run(c, decimo);
                    setPreviewHandler({});
                    return t;
                }
                // The rows held and sorted here, stably, by the group.
                LinhasSelecionadas linhas = decimo ? linhasDoDecimo(c) : linhasDaSelecaoPorColuna(c);
                // Starts as 0, 1, 2 and so on, the order in which the rows were read. Order 2 has
                // no group and keeps it as it is.
                std::vector<qsizetype> sequencia(size_t(linhas.size()));
                std::iota(sequencia.begin(), sequencia.end(), 0);
                if (ordem < 2) {
                    const QString coluna = ordem == 0 ? QStringLiteral("LOTACAO") : QStringLiteral("CODESC");
                    // The key is trimmed so that padding in the column cannot split a group. What
                    // comes back is a sequence of row positions; the rows themselves do not move.
                    sequencia = ordemPorChave(linhas, [&](qsizetype i) { return linhas.texto(i, coluna).trimmed(); });
                }
                TRel_ListQuitfolha rel(c.selection, DadosRelatorio::carrega(conexao, c.entityCode, QStringLiteral("JAN")),
                                       decimo);
                // The sequence has to be ready before this call, since it is computed from the
                // rows that are moved into the report here.
                rel.adiciona(std::move(linhas), sequencia);
                captura(rel);
                return t;
            };
            const QList<QStringList> lidas = textos(false);
            // Guards the comparison below, which two empty lists would also pass.
            EXPECT_GE(lidas.size(), 5);
            EXPECT_EQ(lidas, textos(true)) << decimo << '/' << ordem;
        }
    }
}
