// The length-of-service certificate: periods per calendar year, day counting, totals and refusals, and the
// certificate laid out with its totals.
#include "reports/certidao_tempo.h"

#include "platform/report/document.h"

#include "apoio_relatorios.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace krd::reports;

namespace {

using reportstest::ensureApp;

// Takes day, month and year, the reverse of the QDate constructor, so that the cases read like the
// dates on the certificate.
QDate d(int dia, int mes, int ano)
{
    return QDate(ano, mes, dia);
}

} // namespace

TEST(CertidaoTempo, PeriodsPerYearAndTotal)
{
    // The span is cut at the turn of each year. Days are the end date minus the start date, so 1
    // March to 31 December 2000 is 305 and 1 January to 15 June 2002 is 165. The whole year 2001
    // counts 365 although the difference is 364.
    const GeracaoPeriodos g = geraPeriodos(d(1, 3, 2000), d(15, 6, 2002));
    ASSERT_TRUE(g.mensagem.isEmpty());
    ASSERT_EQ(g.periodos.size(), 3);
    const struct {
        int ano;
        QDate ini, fim;
        double dias;
    } esperado[] = {{2000, d(1, 3, 2000), d(31, 12, 2000), 305},
                    {2001, d(1, 1, 2001), d(31, 12, 2001), 365},
                    {2002, d(1, 1, 2002), d(15, 6, 2002), 165}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.periodos[i].ANO, esperado[i].ano);
        EXPECT_EQ(g.periodos[i].DTINI, esperado[i].ini);
        EXPECT_EQ(g.periodos[i].DTFIM, esperado[i].fim);
        EXPECT_EQ(g.periodos[i].tempobruto(), esperado[i].dias) << i;
        EXPECT_EQ(g.periodos[i].soma(), 0);
    }
    const TotaisCertidao t = totaisCertidao(g.periodos);
    // 305 + 365 + 165 = 835. The split leaves 105 days after two years of 365, and the expected 3
    // months and 12 days mean that the three months take 93 of them, not 90.
    EXPECT_EQ(t.total, 835);
    EXPECT_EQ(t.anos, 2);
    EXPECT_EQ(t.meses, 3);
    EXPECT_EQ(t.dias, 12);
}

TEST(CertidaoTempo, DayCountingAndAbsences)
{
    // A whole leap year counts 365, as a common one does.
    EXPECT_EQ((PeriodoCertidao{2004, d(1, 1, 2004), d(31, 12, 2004)}.tempobruto()), 365);
    EXPECT_EQ((PeriodoCertidao{2005, d(1, 1, 2005), d(31, 12, 2005)}.tempobruto()), 365);
    // One year: entry to exit.
    const GeracaoPeriodos g = geraPeriodos(d(10, 2, 2005), d(20, 2, 2005));
    ASSERT_EQ(g.periodos.size(), 1);
    // From the 10th to the 20th is 10 days, as the first day is not counted.
    EXPECT_EQ(g.periodos[0].tempobruto(), 10);
    // Absences beyond the gross days make the period negative and reduce the total.
    QList<PeriodoCertidao> p = geraPeriodos(d(1, 1, 2005), d(31, 12, 2006)).periodos;
    ASSERT_EQ(p.size(), 2);
    // The absences add up to 370 against 365 gross days, so the net is -5. It is not raised to
    // zero: the total is 365 - 5 = 360.
    p[0].FALTAS = 300;
    p[0].LICENCA = 50;
    p[0].SUSPENSAO = 10;
    p[0].OUTRAS = 10;
    EXPECT_EQ(p[0].tempoliquido(), -5);
    EXPECT_EQ(totaisCertidao(p).total, 360);
    EXPECT_EQ(totaisCertidao({}).total, 0);
}

// The limit goes by calendar years: 2008 - 1970 = 38 is accepted, and one day later 2009 - 1970 =
// 39 is refused. The accepted span still touches 39 calendar years, hence 39 periods.
TEST(CertidaoTempo, Refusals)
{
    const struct {
        QDate entrada, saida;
        const char *mensagem; // empty: accepted
    } casos[] = {
        {d(1, 1, 1970), d(31, 12, 2008), ""},
        {d(1, 1, 1970), d(1, 1, 2009),
         "O intervalo de datas é maior que 38 anos  !!!!,\n"
         "Divida o período em intervalos  inferiores a 38 anos"},
        {d(5, 5, 2005), d(5, 5, 2005), "As datas de ENTRADA e SAÍDA\nnão podem ser íguais "},
        {d(6, 5, 2005), d(5, 5, 2005), "A data de ENTRADA não pode ser\nmaior que a data de SAÍDA"},
    };
    for (const auto &c : casos) {
        const GeracaoPeriodos g = geraPeriodos(c.entrada, c.saida);
        EXPECT_EQ(g.mensagem.toStdString(), std::string(c.mensagem));
        // A refusal returns its message and no periods, and an accepted span the reverse, so
        // either one tells the outcome.
        EXPECT_EQ(g.periodos.isEmpty(), *c.mensagem != 0);
    }
    EXPECT_EQ(geraPeriodos(d(1, 1, 1970), d(31, 12, 2008)).periodos.size(), 39);
}

TEST(CertidaoTempo, RuleHeights)
{
    // The pairs stand on the edges of each range: 1 has its own height, 2 to 9 share 610, 10 to 20
    // share 480, and both 0 and 21 fall back to 180.
    const std::pair<int, int> casos[] = {{0, 180},  {1, 1500}, {2, 610}, {9, 610},
                                         {10, 480}, {20, 480}, {21, 180}};
    for (const auto &[n, altura] : casos)
        EXPECT_EQ(alturaReguas(n), altura) << n;
}

TEST(CertidaoTempo, CertificatePrintsPeriodsAndTotals)
{
    ensureApp();
    CabecalhoCertidao c;
    c.entrada = d(1, 3, 2000);
    c.saida = d(15, 6, 2002);
    c.emissao = d(10, 1, 2007);
    c.servidor = QStringLiteral("MARIA DA SILVA");
    c.matricula = QStringLiteral("000123-6");
    c.local = QStringLiteral("QUIXADA");
    c.laser = true;
    // The span is the one of the first test, so the printed figures can be checked against 305,
    // 365, 165 and their total of 835.
    TRelPeriodo rel(geraPeriodos(c.entrada, c.saida).periodos, c);
    rel.captureTexts = true;
    const report::Document doc = rel.prepare();
    EXPECT_EQ(doc.pageCount(), 1);
    QStringList textos;
    for (const QStringList &l : doc.pageLines(0))
        textos += l;
    // Each text must match a whole printed entry, including the blank before the comma in the line
    // with place and date.
    for (const char *t : {"MARIA DA SILVA", "000123-6", "01/03/2000", "15/06/2002", "305", "365", "165",
                          "835", "QUIXADA ,10/01/2007"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t << " | " << textos.join('|').toStdString();
    EXPECT_EQ(rel.lbano->caption, QStringLiteral("2"));
    EXPECT_EQ(rel.lbmes->caption, QStringLiteral("3"));
    EXPECT_EQ(rel.lbdias->caption, QStringLiteral("12"));
    // Three periods fall in the range 2 to 9, which gives the rule height of 610.
    EXPECT_EQ(rel.alturaRegua, 610);
    ASSERT_EQ(rel.reguas.size(), 9);
    EXPECT_EQ(rel.reguas[0]->penWidth, 2);
    EXPECT_TRUE(textos.contains(QString::fromUtf8(kTextoLegalCertidao)));
}
