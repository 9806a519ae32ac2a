// The 13th-salary sheets: the advance's percentage, the group totals and their summary lines, the table of
// the advances by month, the titles and signers, laid out headless on a few rows.
#include "reports/folha_decimo.h"

#include "apoio_relatorios.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace krd::reports;

namespace {

using reportstest::ensureApp;

// The given values are inserted last and can replace the defaults. Amounts that a test leaves out
// are simply not in the row, which is how a null CONTABANCO is made.
QVariantMap decimo(const char *mat, const char *lot, const QVariantMap &valores)
{
    QVariantMap l{{QStringLiteral("MATRICULA"), QLatin1String(mat)},
                  {QStringLiteral("LOTACAO"), QLatin1String(lot)},
                  {QStringLiteral("NOME"), QStringLiteral("SERVIDOR ") + QLatin1String(mat)},
                  {QStringLiteral("SISTEMA"), QStringLiteral("1")}};
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        l.insert(it.key(), it.value());
    return l;
}

// Codes ending in 000 are the secretarias, the others their departments. Page headings need both
// names, so each department comes with its parent.
DadosRelatorio dados()
{
    DadosRelatorio d;
    d.nomeEntidade = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    d.lotacoes = {{QStringLiteral("001000"), QStringLiteral("SECRETARIA DE ADMINISTRAÇÃO")},
                  {QStringLiteral("001001"), QStringLiteral("GABINETE")},
                  {QStringLiteral("002000"), QStringLiteral("SECRETARIA DE SAÚDE")},
                  {QStringLiteral("002001"), QStringLiteral("POSTO CENTRAL")}};
    return d;
}

} // namespace

TEST(FolhaDecimo, TheAdvanceAsAPercentageOfTheFullThirteenth)
{
    // The full value is salary × twelfths / 12, and the percentage is the advance over that value.
    // With 1200 and 6 twelfths it is 600, so an advance of 300 gives "50".
    struct Caso {
        double sal, avos, adianta;
        bool parcela;
        std::optional<double> valor;
        const char *perc;
    } casos[] = {
        {1200, 12, 600, false, 1200, "50"},
        {1200, 12, 600, true, 1200, "50"},
        {1200, 6, 300, false, 600, "50"},
        {1200, 12, 0, false, std::nullopt, "00"}, // no advance: the sheet leaves the value empty
        {1200, 12, 0, true, 1200, "00"},          // ... the first instalment computes it
        {0, 12, 600, false, std::nullopt, "00"},
        {0, 12, 600, true, 0, "00"},
        {1200, 0, 600, false, 0, "00"}, // no twelfths: no division by zero
    };
    // An empty optional and a zero are different results. With salary 0 the sheet leaves the value
    // empty while the first instalment gives 0; in both the percentage stays "00" and nothing is
    // divided by zero.
    for (const Caso &c : casos) {
        const PercentualDecimo p = percentualDecimo(c.sal, c.avos, c.adianta, c.parcela);
        EXPECT_EQ(p.CAL_VALOE13, c.valor) << c.sal << " " << c.avos << " " << c.adianta << " " << c.parcela;
        EXPECT_EQ(p.CALC_PERC, QLatin1String(c.perc)) << c.sal << " " << c.avos << " " << c.adianta;
    }
}

// Three servants cover the ways of payment and both regimes. The order matters: each summary
// clears the totals it is given, so a second summary needs a copy taken beforehand.
TEST(FolhaDecimo, GroupTotalsPaymentsAndTheSummary)
{
    TotaisDecimo t;
    acumulaDecimo(decimo("1", "001001",
                         {{QStringLiteral("CONTABANCO"), QStringLiteral("00000000000000000000")},
                          {QStringLiteral("SALARIO13"), 1000},
                          {QStringLiteral("INSS13"), 80},
                          {QStringLiteral("LIQUIDO13"), 920}}),
                  t);
    // Has no INSS13 but an IMPOSTO13, so the salary of 2000 counts for the pension base and not
    // for the INSS base.
    acumulaDecimo(decimo("2", "001001",
                         {{QStringLiteral("SALARIO13"), 2000},
                          {QStringLiteral("IMPOSTO13"), 220},
                          {QStringLiteral("LIQUIDO13"), 1780}}),
                  t); // CONTABANCO null
    // The one servant with a real bank account, so the only one paid through the bank.
    acumulaDecimo(decimo("3", "001001",
                         {{QStringLiteral("CONTABANCO"), QStringLiteral("00112345000000123456")},
                          {QStringLiteral("SALARIO13"), 500},
                          {QStringLiteral("INSS13"), 40},
                          {QStringLiteral("FGTS13B"), 40},
                          {QStringLiteral("LIQUIDO13"), 460}}),
                  t);
    // An account number made only of zeros counts as no account, the same as a null one, so the
    // first two servants are paid by cheque.
    EXPECT_DOUBLE_EQ(t.pagoCheque, 920 + 1780);
    EXPECT_EQ(t.qtdCheque, 2);
    EXPECT_DOUBLE_EQ(t.pagoBanco, 460);
    EXPECT_EQ(t.qtdBanco, 1);
    // 1000 + 500: the salaries of the two servants with INSS13 above zero. The employer's share
    // further down is worked out on this base.
    EXPECT_DOUBLE_EQ(t.baseINSS, 1500);
    EXPECT_DOUBLE_EQ(t.basePrev, 2000);
    EXPECT_EQ(t.INSS13.qtd, 2);

    // Taken before the summary empties t; r2 needs the same three servants with another pension
    // percentage.
    TotaisDecimo copia = t;
    // The three settings are the employer's INSS percentage, the pension percentage and the
    // caption of a deduction line, which prints even when its amount is zero.
    const ResumoDecimo r =
        resumoDecimo(t, {QStringLiteral("20"), QStringLiteral("99,99"), QStringLiteral("CONSIGNADOS")});
    EXPECT_EQ(r.proventos.value(1), QStringLiteral(" COD DESCRIÇÃO                  QTD.         VALOR"));
    EXPECT_EQ(r.proventos.value(3), QStringLiteral("     13o. SALÁRIO                  3      3.500,00"));
    // No other earnings: four blanks as the count and 0,00.
    EXPECT_EQ(r.proventos.value(4), QStringLiteral("     OUTRAS VANTAGENS                         0,00"));
    EXPECT_EQ(r.descontos.value(6), QStringLiteral("     CONSIGNADOS                              0,00"));
    // 20 % of the INSS base of 1500.
    EXPECT_TRUE(r.valores.contains(QStringLiteral("PATRONAL INSS 20%: 300,00")))
        << r.valores.join('|').toStdString();
    // "99,99": the employer's pension share is what the servants paid.
    EXPECT_TRUE(r.valores.contains(QStringLiteral("PATRONAL PREVIDÊNCIA: 220,00")));
    EXPECT_TRUE(r.valores.contains(QStringLiteral("PAGAMENTO EM CHEQUE: 2.700,00 (2)")));
    EXPECT_TRUE(r.valores.contains(QStringLiteral("PAGAMENTO EM CONTA: 460,00 (1)")));
    EXPECT_TRUE(r.valores.contains(QStringLiteral("TOTAL DE VÍNCULOS: 3")));
    EXPECT_EQ(t.servidores, 0); // cleared
    const ResumoDecimo r2 =
        resumoDecimo(copia, {QStringLiteral("20"), QStringLiteral("11"), QStringLiteral("X")});
    // 11 % of 2000 is 220, the same amount as with "99,99" above. Only the caption with its
    // percentage tells the calculation from the copied contribution.
    EXPECT_TRUE(r2.valores.contains(QStringLiteral("PATRONAL PREVIDÊNCIA 11%: 220,00")))
        << r2.valores.join('|').toStdString();

    // The first instalment: no pension deduction, no pension line; the net is the instalment.
    TotaisDecimo p;
    // No CONTABANCO, so the 600 counts as paid by cheque; the 400 of the next servant goes to the
    // bank.
    acumulaPrimeiraParcela(
        decimo("1", "001001", {{QStringLiteral("ADIANTA13"), 600}, {QStringLiteral("FGTS13A"), 48}}), p);
    acumulaPrimeiraParcela(decimo("2", "001001",
                                  {{QStringLiteral("ADIANTA13"), 400},
                                   {QStringLiteral("CONTABANCO"), QStringLiteral("00112345000000123456")}}),
                           p);
    // Keeps the two servants for the pension case, as the summary of p comes first.
    TotaisDecimo comPensao = p;
    const ResumoDecimo semPensao = resumoPrimeiraParcela(p);
    // The pension line would be the fourth, so three lines mean that it was left out and not
    // printed with zero.
    EXPECT_EQ(semPensao.descontos.size(), 3) << semPensao.descontos.join('|').toStdString();
    EXPECT_EQ(semPensao.proventos.value(3),
              QStringLiteral("     1ª PARC. 13o. SALÁRIO         2      1.000,00"));
    EXPECT_TRUE(semPensao.valores.contains(QStringLiteral("LÍQUIDO: 1.000,00 (2)")));
    EXPECT_TRUE(semPensao.valores.contains(QStringLiteral("PAGAMENTO EM CHEQUE: 600,00 (1)")));
    acumulaPrimeiraParcela(
        decimo("3", "001001", {{QStringLiteral("ADIANTA13"), 500}, {QStringLiteral("DESCADIANT"), 50}}),
        comPensao);
    const ResumoDecimo pensao = resumoPrimeiraParcela(comPensao);
    EXPECT_EQ(pensao.descontos.value(3),
              QStringLiteral("     DESCONTO DE PENSÃO            1         50,00"));
    // 600 + 400 + 500 less the pension of 50, for three servants.
    EXPECT_TRUE(pensao.valores.contains(QStringLiteral("LÍQUIDO: 1.450,00 (3)")));
}

TEST(FolhaDecimo, AdvancesByMonthTitlesAndSignatureBlock)
{
    // Months with several advances, with an advance of zero and with none at all: all of them must
    // keep their line in the table.
    const TabelaAdiantamentos t = tabelaAdiantamentos(
        {decimo("1", "001001", {{QStringLiteral("ADIANTA13"), 600}, {QStringLiteral("MESADIANT"), 6}}),
         decimo("2", "001001", {{QStringLiteral("ADIANTA13"), 400.5}, {QStringLiteral("MESADIANT"), 6}}),
         decimo("3", "001001", {{QStringLiteral("ADIANTA13"), 0}, {QStringLiteral("MESADIANT"), 7}}),
         decimo("4", "001001", {{QStringLiteral("ADIANTA13"), 100}, {QStringLiteral("MESADIANT"), 11}})});
    EXPECT_EQ(t.memos[0], (QStringList{QStringLiteral("MES      QTD      VALOR"), QStringLiteral(" 01"),
                                       QStringLiteral(" 02"), QStringLiteral(" 03"), QStringLiteral(" 04")}));
    EXPECT_EQ(t.memos[1].value(2), QStringLiteral(" 06        2   1.000,50"));
    EXPECT_EQ(t.memos[1].value(3), QStringLiteral(" 07")); // no advance that month
    EXPECT_EQ(t.memos[2].value(3), QStringLiteral(" 11        1     100,00"));
    EXPECT_EQ(t.total, QStringLiteral("  1.100,50"));
    // The servant with an advance of zero is not counted: four rows were given and three have an
    // amount.
    EXPECT_EQ(t.quantidade, QStringLiteral("       3"));

    // The titles differ in the blanks around the hyphen as well as in the words, so they are
    // compared exactly.
    EXPECT_EQ(tituloDecimo(0, QStringLiteral("2008")),
              QStringLiteral("FOLHA DE PAGAMENTO 13º SALÁRIO -2008"));
    EXPECT_EQ(tituloDecimo(2, QStringLiteral("2008")),
              QStringLiteral("RESUMO DA FOLHA DE PAGAMENTO 13º SALÁRIO - 2008"));
    EXPECT_EQ(tituloDecimo(3, QStringLiteral("2008")),
              QStringLiteral("RESUMO DA FOLHA DE PAGAMENTO 13º SALÁRIO-2008"));
    // The flag adds the month; without it the year follows a slash and the month name passed in is
    // ignored.
    EXPECT_EQ(tituloPrimeiraParcela(QStringLiteral("1ª PARCELA"), true, QStringLiteral("NOVEMBRO"),
                                    QStringLiteral("2008")),
              QStringLiteral("FOLHA DE PAGAMENTO - 1ª PARCELA 13º SALÁRIO - NOVEMBRO/2008"));
    EXPECT_EQ(tituloPrimeiraParcela(QStringLiteral("1ª PARCELA"), false, QStringLiteral("NOVEMBRO"),
                                    QStringLiteral("2008")),
              QStringLiteral("FOLHA DE PAGAMENTO - 1ª PARCELA 13º SALÁRIO / 2008"));

    // A department without signers in a secretaria without signers: the entity's footers, ten blanks in.
    ReferenciasFolha r;
    r.entidade = {{QStringLiteral("PREFEITO"), QStringLiteral("JOSÉ")},
                  {QStringLiteral("TESOUREIRO"), QStringLiteral("MARIA")}};
    // The department is listed with empty signers and its secretaria 002000 is not listed at all,
    // so the search goes past both and ends at the entity.
    r.assinantes = {{QStringLiteral("002001"), {}}};
    r.NomeAssinatura = QStringLiteral("CONTADOR");
    // Filled by the call: e is the left column of the block and d the right one.
    QStringList e, d;
    assinaturaPrimeiraParcela(QStringLiteral("002001"), r, e, d);
    EXPECT_EQ(e.mid(0, 3), (QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")}));
    EXPECT_EQ(d.value(1), QStringLiteral("          Pague-se em ____/____/________     "));
    EXPECT_EQ(e.value(4), QStringLiteral("          PREFEITO                           "));
    EXPECT_EQ(d.value(4), QStringLiteral("          TESOUREIRO                         "));
    // The eleven blanks after the indent are what centring the eight letters in 30 columns gives:
    // (30 - 8) / 2.
    EXPECT_EQ(d.value(9),
              QStringLiteral("          ") + QString(11, QLatin1Char(' ')) + QStringLiteral("CONTADOR"));
}

TEST(FolhaDecimo, TheSheetsLaidOut)
{
    ensureApp();
    ReferenciasFolha ref;
    ref.entidade = {{QStringLiteral("CHEFE DO EXECUTIVO"), QStringLiteral("JOSÉ")},
                    {QStringLiteral("FINANÇAS"), QStringLiteral("MARIA")}};
    // Three situations: a department with its own signers, a secretaria with signers, and a
    // department below it whose entry is empty and which therefore takes those of the secretaria.
    ref.assinantes = {
        {QStringLiteral("001001"), {QStringLiteral("DIRETOR"), QStringLiteral("ANA"), {}, {}}},
        {QStringLiteral("002000"), {QStringLiteral("SECRETÁRIO"), QStringLiteral("PEDRO"), {}, {}}},
        {QStringLiteral("002001"), {}}};
    // The first instalment's heading takes the budget allocation from this note: "DOT=1234" prints
    // as "Dotação: 1234". The other department has no note and prints its name alone.
    ref.obsLotacao = {{QStringLiteral("001001"), QStringLiteral("DOT=1234")}};
    // One servant in each of two departments, so a break between groups must happen. Only the
    // first has an advance, which makes the table of months differ from page to page.
    const QList<QVariantMap> linhas = {
        decimo("1", "001001",
               {{QStringLiteral("SALARIO1"), 1200},
                {QStringLiteral("AVOS1"), 12},
                {QStringLiteral("ADIANTA13"), 600},
                {QStringLiteral("MESADIANT"), 6},
                {QStringLiteral("SALARIO13"), 1200},
                {QStringLiteral("LIQUIDO13"), 600}}),
        decimo("2", "002001", {{QStringLiteral("SALARIO13"), 900}, {QStringLiteral("LIQUIDO13"), 900}})};
    krd::PrintSettings config;
    config.CheckBoxAssGest_13o = true;
    // Type 0 is the sheet by department, type 1 the general one with a single summary, and type 3
    // the summary by department without servant lines.
    for (int tipo : {0, 1, 3}) {
        krd::selection::SelectionState e;
        e.periodo.Ano = QStringLiteral("2008");
        e.opcoes.RG_TipoResumo_13o = tipo;
        // The first argument chooses the sheet: false for the full 13th salary, true for the first
        // instalment. State and report are built anew on each pass, so no totals pass from one
        // type to another.
        TRel_Folha13 rel(false, e, dados(), ref, config);
        for (const QVariantMap &l : linhas)
            rel.adiciona(l);
        // Set before prepare(), as the texts of each band are captured during the layout and read
        // by band name afterwards.
        rel.captureTexts = true;
        rel.prepare();
        const auto cab = rel.capturedTextsOf(QStringLiteral("PageHeaderBand1"));
        const auto det = rel.capturedTextsOf(QStringLiteral("DetailBand1"));
        const auto res = rel.capturedTextsOf(QStringLiteral("QRfooterBand"));
        const auto ass = rel.capturedTextsOf(QStringLiteral("QRChildBand1"));
        ASSERT_FALSE(cab.isEmpty());
        // Two servants give two detail lines, except in type 3, where the rows still feed the
        // totals but none is printed.
        EXPECT_EQ(det.size(), tipo == 3 ? 0 : 2) << tipo;
        // The general sheet closes once; the other two types close once for each department.
        EXPECT_EQ(res.size(), tipo == 1 ? 1 : 2) << tipo;
        if (tipo == 0) {
            ASSERT_EQ(cab.size(), 2);
            EXPECT_TRUE(cab[0].contains(QStringLiteral("001 - SECRETARIA DE ADMINISTRAÇÃO / 001 - GABINETE")))
                << cab[0].join('|').toStdString();
            EXPECT_TRUE(cab[0].contains(QStringLiteral(" 06        1     600,00")))
                << cab[0].join('|').toStdString();
            // The second department's advances: none, only the month numbers.
            EXPECT_TRUE(cab[1].contains(QStringLiteral(" 06"))) << cab[1].join('|').toStdString();
            EXPECT_TRUE(cab[1].contains(QStringLiteral("01"))); // the page count restarts
            // 600 of advance on 1200 with all twelve twelfths.
            EXPECT_TRUE(det[0].contains(QStringLiteral("50")));
            // Its own signers for the first department; the secretaria's for the second.
            ASSERT_EQ(ass.size(), 2);
            EXPECT_TRUE(ass[0].contains(QStringLiteral("ANA")));
            EXPECT_TRUE(ass[1].contains(QStringLiteral("PEDRO"))) << ass[1].join('|').toStdString();
        }
        if (tipo == 1) {
            EXPECT_TRUE(cab[0].contains(QStringLiteral("GERAL")));
            EXPECT_TRUE(cab[0].contains(QStringLiteral("FOLHA DE PAGAMENTO 13º SALÁRIO -2008")));
        }
    }
    // The first instalment by department: the budget allocation, the net and no pension line.
    krd::selection::SelectionState e;
    e.periodo.Ano = QStringLiteral("2008");
    // The month name reaches the title only because CheckBoxMes_13o is also set.
    e.periodo.NomeMesSelecionado = QStringLiteral("NOVEMBRO");
    e.opcoes.ComboBoxParc_13o = QStringLiteral("1ª PARCELA");
    e.opcoes.CheckBoxMes_13o = true;
    // Takes the same rows, references and settings as the sheets above, so the differences checked
    // below come from the first argument and the selection.
    TRel_Folha13 parcela(true, e, dados(), ref, config);
    for (const QVariantMap &l : linhas)
        parcela.adiciona(l);
    parcela.captureTexts = true;
    parcela.prepare();
    const auto cab = parcela.capturedTextsOf(QStringLiteral("PageHeaderBand1"));
    ASSERT_EQ(cab.size(), 2);
    EXPECT_TRUE(
        cab[0].contains(QStringLiteral("FOLHA DE PAGAMENTO - 1ª PARCELA 13º SALÁRIO - NOVEMBRO/2008")));
    EXPECT_TRUE(cab[0].contains(QStringLiteral("001. GABINETE - Dotação: 1234")))
        << cab[0].join('|').toStdString();
    EXPECT_TRUE(cab[1].contains(QStringLiteral("001. POSTO CENTRAL")));
    const auto res = parcela.capturedTextsOf(QStringLiteral("QRfooterBand"));
    ASSERT_EQ(res.size(), 2);
    // Only the first department's servant is counted: the totals of a group are not carried over
    // from or into another.
    EXPECT_TRUE(res[0].contains(QStringLiteral("LÍQUIDO: 600,00 (1)"))) << res[0].join('|').toStdString();
    EXPECT_FALSE(res[0].join('|').contains(QStringLiteral("DESCONTO DE PENSÃO")));
    // On this sheet the signers are part of the summary band, here the department's own. The band
    // that carries them on the other sheets therefore stays empty, as the next check shows.
    EXPECT_TRUE(res[0].contains(QStringLiteral("          ANA                                ")));
    EXPECT_TRUE(parcela.capturedTextsOf(QStringLiteral("QRChildBand1")).isEmpty());
    const auto det = parcela.capturedTextsOf(QStringLiteral("DetailBand1"));
    ASSERT_EQ(det.size(), 2);
    // 1200 is worked out from SALARIO1 and AVOS1 (1200 × 12 / 12), not taken from SALARIO13, which
    // has the same amount.
    EXPECT_TRUE(det[0].contains(QStringLiteral("1.200,00")) && det[0].contains(QStringLiteral("50")));
}

TEST(FolhaDecimo, ThePaymentGuide)
{
    TotaisDecimo t;
    // One servant under each regime: the INSS guide has a base of 1000 and the municipal one a
    // base of 2000, so a mix-up of the two changes every amount.
    acumulaDecimo(decimo("1", "001001",
                         {{QStringLiteral("SALARIO13"), 1000},
                          {QStringLiteral("INSS13"), 80},
                          {QStringLiteral("LIQUIDO13"), 920}}),
                  t);
    acumulaDecimo(decimo("2", "001001",
                         {{QStringLiteral("SALARIO13"), 2000},
                          {QStringLiteral("IMPOSTO13"), 220},
                          {QStringLiteral("LIQUIDO13"), 1780}}),
                  t);
    // The entity's data go in as bare digits; the guide itself sets the points, slash and hyphens
    // checked in the loop.
    DadosGuia d;
    d.codigoPagamento = QStringLiteral("2402");
    d.ano = QStringLiteral("2008");
    d.CGC = QStringLiteral("07654321000123");
    d.DESCRICAO = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    d.CIDADE = QStringLiteral("TESTE");
    d.UF = QStringLiteral("CE");
    d.CEP = QStringLiteral("63100000");
    d.vinculos = QStringLiteral("TODOS");
    d.descricaoFiltro = QStringLiteral(" GERAL");
    // The guide's value is the servants' share plus the employer's. GPS: 80 + 20 % of 1000 = 280.
    // GPM at 11: 220 + 220 = 440; at 5: 220 + 100 = 320. Without a guide type there is no value
    // and no breakdown.
    struct Caso {
        const char *tipo, *prev;
        const char *valor, *segurados, *patronal;
    } casos[] = {
        {"GPS", "11", "280,00", "Segurados.....+      80,00", "Patronal......+     200,00"},
        {"GPM", "11", "440,00", "Segurados.....+     220,00", "Patronal......+     220,00"},
        {"GPM", "5", "320,00", "Segurados.....+     220,00", "Patronal......+     100,00"},
        // "99,99": what the servants paid, never 99.99 % of the base.
        {"GPM", "99,99", "440,00", "Segurados.....+     220,00", "Patronal......+     220,00"},
        {"", "11", "", nullptr, nullptr},
    };
    // The same totals serve all cases, so composing a guide must leave them as they are, unlike
    // the summaries, which clear theirs.
    for (const Caso &c : casos) {
        d.tipoGuia = QLatin1String(c.tipo);
        const GuiaDecimo g = guiaDecimo(t, {QStringLiteral("20"), QLatin1String(c.prev), {}}, d);
        EXPECT_EQ(g.valor, QLatin1String(c.valor)) << c.tipo << " " << c.prev;
        // The case without a guide type has no texts to compare; the lines after this block must
        // be right for it as well.
        if (c.segurados) {
            EXPECT_EQ(g.valores.value(0), QString::fromUtf8(c.segurados)) << c.tipo << " " << c.prev;
            EXPECT_EQ(g.valores.value(1), QString::fromUtf8(c.patronal)) << c.tipo << " " << c.prev;
        }
        EXPECT_EQ(g.valores.last(), QStringLiteral("Vinculos = TODOS"));
        EXPECT_EQ(g.competencia, QStringLiteral("13º SALÁRIO/2008"));
        // The due date falls on 2 January of the year after the one given.
        EXPECT_EQ(g.vencimento, QStringLiteral("02/01/2009"));
        EXPECT_EQ(g.identificador, QStringLiteral("07.654.321/0001-23"));
        EXPECT_EQ(g.identificacao.value(4), QStringLiteral("TESTE-CE"));
        EXPECT_EQ(g.identificacao.value(5), QStringLiteral("CEP:63.100-000"));
        EXPECT_EQ(g.identificacao.value(6), QStringLiteral(" GERAL"));
    }
    krd::selection::FiltroSelecao f;
    const QStringList nomes{QStringLiteral("CELETISTA"), QStringLiteral("ESTATUTÁRIO"),
                            QStringLiteral("COMISSIONADO")};
    EXPECT_EQ(vinculosDaGuia(f, nomes), QStringLiteral("TODOS"));
    f.CKVinculo = true;
    // Each digit is one bond, so "13" selects bonds 1 and 3, not a bond thirteen. The digit is
    // also the place in the list of names, counted from one.
    f.EditVinculo = QStringLiteral("13");
    EXPECT_EQ(vinculosDaGuia(f, nomes), QStringLiteral("1-CELETISTA 3-COMISSIONADO"));

    // Laid out: no header, no servant line, the guide twice.
    ensureApp();
    krd::selection::SelectionState e;
    e.periodo.Ano = QStringLiteral("2008");
    // Type 4 replaces the sheet by the guide; the servants' rows are still added because the
    // totals come from them.
    e.opcoes.RG_TipoResumo_13o = 4;
    // Has to be set again, as the last case of the loop left the type empty and the guide would
    // have no value.
    d.tipoGuia = QStringLiteral("GPS");
    krd::PrintSettings config;
    // The employer's percentage now comes from the print settings instead of an argument: 80 + 20
    // % of 1000 gives the 280,00 checked at the end.
    config.MEditPercVPat_Folha = QStringLiteral("20");
    TRel_Folha13 rel(false, e, dados(), {}, config, d);
    rel.adiciona(
        decimo("1", "001001", {{QStringLiteral("SALARIO13"), 1000}, {QStringLiteral("INSS13"), 80}}));
    rel.captureTexts = true;
    rel.prepare();
    EXPECT_TRUE(rel.capturedTextsOf(QStringLiteral("PageHeaderBand1")).isEmpty());
    EXPECT_TRUE(rel.capturedTextsOf(QStringLiteral("DetailBand1")).isEmpty());
    const auto guia = rel.capturedTextsOf(QStringLiteral("ChildBandGPS"));
    ASSERT_EQ(guia.size(), 1);
    // Both copies are inside the one band, so the text is counted within it and not over several
    // prints of the band.
    EXPECT_EQ(guia[0].count(QStringLiteral("13º SALÁRIO/2008")), 2);
    EXPECT_EQ(guia[0].count(QStringLiteral("280,00")), 2) << guia[0].join('|').toStdString();
}
