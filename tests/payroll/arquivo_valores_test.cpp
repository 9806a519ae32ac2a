// The incoming value files: the reader of the seven layouts, the decisions on the month's rows (margin,
// slots, running totals per servant), the answer and critique files, and the whole run on a demo database.
#include "payroll/arquivo_valores.h"

#include "common/cp1252.h"
#include "common/text.h"
#include "mes_fixture.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include "krd_test_source_dir.h"

using namespace krd::valores;

// GoogleTest finds PrintTo through the namespace of the argument's type, so this overload has to
// sit in Qt's namespace. Without it a failed comparison of QStrings would not show them as
// readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// A fixed-width line: each text placed at its 1-based column, blanks elsewhere, `largura` columns at least.
QByteArray linha(std::initializer_list<std::pair<int, QString>> campos, int largura)
{
    // The line is built in characters and converted to Windows-1252 last. That encoding has one
    // byte per character, so the columns counted here are also byte columns in the result, accents
    // included.
    QString l(largura, QLatin1Char(' '));
    for (const auto &[coluna, texto] : campos) {
        // A text may run past `largura`: one of 11 characters at column 71 needs 70 + 11 = 81
        // columns, and the line grows with blanks to hold it.
        if (l.size() < coluna - 1 + texto.size())
            l.resize(coluna - 1 + texto.size(), QLatin1Char(' '));
        // Replaces exactly as many characters as the text has, so nothing after it moves. Where
        // two fields overlap, the one listed later wins.
        l.replace(coluna - 1, texto.size(), texto);
    }
    return krd::toCp1252(l);
}

// Kind 0: month 2-3, CPF 34-44, registration 63-70, value 71-81.
QByteArray tipo0(const QString &mat, const QString &cpf, qint64 centavos, const QString &mes = "03")
{
    // The value is in centavos, padded with zeros to 11 digits: 1234 becomes "00000001234". The
    // default month "03" agrees with the "MAR" of opcoes(), so a test has to ask for a month
    // mismatch.
    return linha(
        {{1, "1"}, {2, mes}, {34, cpf}, {63, mat}, {71, QString::number(centavos).rightJustified(11, '0')}},
        81);
}

// Kind 1: CPF 2-12, registration 30-37, reais 47-52, centavos 54-55, month 73-74.
QByteArray tipo1(const QString &mat, const QString &cpf, const QString &reais, const QString &cent)
{
    // Reais and centavos are separate texts, each written from the left of its field with the
    // comma fixed at column 53. "100" and "10" therefore stand for 100,10.
    return linha({{1, "2"}, {2, cpf}, {30, mat}, {47, reais}, {53, ","}, {54, cent}, {73, "03"}}, 74);
}

// Kind 5: PIS 23-33, flags 86-91, value 107-117.
QByteArray tipo5(const QString &pis, const QString &flags, qint64 centavos)
{
    // The first flag set ("100000") marks a paid record and the fourth ("000100") a cancelled
    // inscription; see the reader test for this kind.
    return linha({{1, "2"}, {23, pis}, {86, flags}, {107, QString::number(centavos).rightJustified(11, '0')}},
                 117);
}

// The order of the braces is that of the fields of Pessoa. The default CPF is the one most test
// lines carry, so a servant made with the registration alone passes the CPF check.
Pessoa pessoa(const QString &mat, const QString &cpf = "11111111111", const QString &pis = "12345678901")
{
    return {mat, "SERVIDOR " + mat, cpf, pis, QString(), "001001"};
}

// Builds a payroll row with the net pay in centavos. The salary is not zero, so a test about a
// servant without pay has to clear it itself.
LinhaFolha folha(const QString &mat, qint64 liquido,
                 std::initializer_list<std::pair<int, Slot>> ocupados = {}, const QString &obs = QString())
{
    LinhaFolha l;
    l.matricula = mat;
    l.salario = 1500;
    l.liquido = liquido;
    l.obs = obs;
    // Slots 1 to 9 and 11 to 17 exist from the start, empty. There is no slot 10, which is why the
    // first slot after 9 is 11 in the tests below.
    for (int n = 1; n <= 17; ++n)
        if (n != 10)
            l.slots.insert(n, {});
    for (const auto &[n, s] : ocupados)
        l.slots[n] = s;
    return l;
}

// The common setting: event C1, which is also one of the consignment codes, so a C1 already in a
// slot uses up margin. The month and year agree with the lines built above.
Opcoes opcoes(int tipo = 0, const QString &perc = "30")
{
    Opcoes o;
    o.tipo = tipo;
    o.codigoEvento = "C1";
    o.codigosConsignacao = {"C1", "C2", "", "", ""};
    o.percentual = perc;
    o.mes = "MAR";
    o.ano = "2007";
    // A fixed clock, because the critique prints this date and time in its heading and the test
    // compares that text exactly.
    o.agora = QDateTime(QDate(2007, 3, 20), QTime(10, 5));
    return o;
}

// Reads and decides in one step, with the layout taken from `o.tipo`, so kinds 5 and 6 pass
// through here too. `dados` is not const: give each run that decides records a fresh month, or
// margin and slots used by one run could reach the next.
Resultado decideTipo0(const Opcoes &o, DadosMes &dados, const QList<QByteArray> &linhas)
{
    return Processamento(o).decide(leArquivo(o.tipo, linhas), dados);
}

} // namespace

// ---- The reader ----

TEST(ArquivoValoresLeitura, AKindOneGroupIsSummedAndTheLastLineIsParsed)
{
    // Three lines with the same registration and CPF form one group; the fourth line changes both
    // and opens another.
    const Leitura l = leArquivo(
        1, {tipo1("123456-7", "11111111111", "100", "10"), tipo1("123456-7", "11111111111", "20", "05"),
            tipo1("123456-7", "11111111111", "3", "00"), tipo1("222222-2", "22222222222", "7", "50")});
    ASSERT_EQ(l.registros.size(), 2);
    // 100,10 + 20,05 + 3,00 = 123,15, or 12315 centavos.
    EXPECT_EQ(l.registros[0].centavos, 10010 + 2005 + 300);
    EXPECT_EQ(l.registros[0].matricula, "123456-7");
    // The file's last line is a record of its own (it was dropped when the loop stopped one line early).
    EXPECT_EQ(l.registros[1].matricula, "222222-2");
    EXPECT_EQ(l.registros[1].centavos, 750);
    EXPECT_EQ(l.registros[1].linha, 4);
    EXPECT_TRUE(l.ignoradas.isEmpty());

    // A file of one line is the smallest case of the last-line rule: its first line is also its
    // last.
    const Leitura uma = leArquivo(0, {tipo0("123456-7", "11111111111", 1234)});
    ASSERT_EQ(uma.registros.size(), 1);
    EXPECT_EQ(uma.registros[0].centavos, 1234);
}

TEST(ArquivoValoresLeitura, KindThreeNeedsItsDotPatternAndKindFiveItsPaidFlag)
{
    // The PIS with its dots and hyphen fills columns 1 to 15. Reais stand at 64-73 and centavos at
    // 75-76, so "0000000150" and "25" make 15025. The text at column 78 is expected back in
    // `textoZero`.
    const QByteArray pis = linha({{1, "1.234.567.890-1"},
                                  {17, "MARIA DA SILVA"},
                                  {64, "0000000150"},
                                  {74, ","},
                                  {75, "25"},
                                  {78, "SEM SALDO"}},
                                 132);
    QByteArray semPadrao = pis;
    // Index 13 is the hyphen before the last digit. A dot there breaks the pattern, and the line
    // must end up among the ignored ones with its number and reason, not as a refused record.
    semPadrao[13] = '.';
    const Leitura l3 = leArquivo(3, {pis, semPadrao});
    ASSERT_EQ(l3.registros.size(), 1);
    // The document is stored as bare digits, without the dots and the hyphen.
    EXPECT_EQ(l3.registros[0].documento, "12345678901");
    EXPECT_EQ(l3.registros[0].nome.trimmed(), "MARIA DA SILVA");
    EXPECT_EQ(l3.registros[0].centavos, 15025);
    EXPECT_EQ(l3.registros[0].textoZero, "SEM SALDO");
    ASSERT_EQ(l3.ignoradas.size(), 1);
    EXPECT_EQ(l3.ignoradas[0].linha, 2);
    EXPECT_EQ(l3.ignoradas[0].motivo, QString::fromUtf8(kMotivoForaLeiaute));

    // Three cases of the flags: paid, cancelled, and none set. The last is still unpaid but has no
    // text to explain it, so its `textoZero` stays empty.
    const Leitura l5 = leArquivo(5, {tipo5("12345678901", "100000", 50000), tipo5("10987654321", "000100", 0),
                                     tipo5("10987654321", "000000", 0)});
    ASSERT_EQ(l5.registros.size(), 3);
    EXPECT_TRUE(l5.registros[0].pago);
    EXPECT_EQ(l5.registros[0].centavos, 50000);
    EXPECT_FALSE(l5.registros[1].pago);
    EXPECT_EQ(l5.registros[1].textoZero, "inscricao cancelada");
    EXPECT_EQ(l5.registros[1].documento, "10987654321");
    EXPECT_FALSE(l5.registros[2].pago);
    EXPECT_EQ(l5.registros[2].textoZero, "");
}

TEST(ArquivoValoresLeitura, BadLinesAreRefusedWithTheirReason)
{
    QByteArray curta = tipo0("123456-7", "11111111111", 100);
    // 81 - 5 = 76 columns, the number the refusal text quotes. The cut goes through the value
    // field.
    curta.chop(5);
    QByteArray letras = tipo0("123456-7", "11111111111", 100);
    // Index 72 is column 73, inside the value field at 71-81. The field becomes "001A2000100", and
    // the refusal quotes it from its start.
    letras.replace(72, 3, "1A2");
    // "JOSÉ" written in UTF-8 shifts every later column by one.
    QByteArray utf8 = tipo0("123456-7", "11111111111", 100);
    // Five bytes replace five blanks, so the line keeps its 81 columns and its value still reads
    // 100. Neither the length check nor the number check can catch it, which leaves the UTF-8
    // check to refuse it.
    utf8.replace(4, 5, QByteArray("JOS\xc3\x89"));
    const QByteArray grande = tipo0("123456-7", "11111111111", 2147483648LL);
    // The last two cases stand on both sides of the largest 32-bit signed value: 2147483647 is
    // kept, one more gives zero.
    const struct {
        QByteArray linha;
        QString motivo; // the start of the reason; "" for a good record
        qint64 centavos;
    } casos[] = {
        {curta, "LINHA INCOMPLETA (76 COLUNAS, ESPERADAS 81)", 0},
        {letras, "VALOR NÃO NUMÉRICO: 001A2", 0},
        {utf8, QString::fromUtf8(kMotivoUtf8), 100},
        {grande, "", 0}, // 2^31 centavos do not convert: zero, refused later as "VALOR ZERO"
        {tipo0("123456-7", "11111111111", 2147483647LL), "", 2147483647LL},
    };
    for (const auto &c : casos) {
        // Each case is a file of its own. A bad line of the right kind still yields a record, with
        // the reason in `recusa`, so it can be reported with the servant's data and is not merely
        // ignored.
        const Leitura l = leArquivo(0, {c.linha});
        ASSERT_EQ(l.registros.size(), 1) << c.linha.toStdString();
        // The empty reason needs its own branch: each string starts with "", so startsWith would
        // pass even for a refused record.
        if (c.motivo.isEmpty())
            EXPECT_TRUE(l.registros[0].recusa.isEmpty()) << l.registros[0].recusa.toStdString();
        else
            EXPECT_TRUE(l.registros[0].recusa.startsWith(c.motivo))
                << l.registros[0].recusa.toStdString() << " / " << c.motivo.toStdString();
        EXPECT_EQ(l.registros[0].centavos, c.centavos);
    }
    // Header and trailer lines of another layout are named; blank lines are not.
    const Leitura outro = leArquivo(0, {"0HEADER", "", "   ", "9TRAILER"});
    EXPECT_TRUE(outro.registros.isEmpty());
    ASSERT_EQ(outro.ignoradas.size(), 2);
    EXPECT_EQ(outro.ignoradas[1].linha, 4);
    // The byte C9 would open a two-byte UTF-8 sequence, but a blank follows it instead of a
    // continuation byte, so the text cannot be UTF-8.
    EXPECT_FALSE(pareceUtf8("JOS\xc9 DA SILVA")); // Windows-1252
    EXPECT_TRUE(pareceUtf8("JOS\xc3\x89"));
    // CRLF and LF both end a line. An empty line in the middle is kept, so the numbers of later
    // lines stay true, while the final line end adds no extra line.
    EXPECT_EQ(linhasDoArquivo("a\r\nb\n\nc\r\n"), QList<QByteArray>({"a", "b", "", "c"}));
}

TEST(ArquivoValoresLeitura, KindSixReadsItsHeader)
{
    // The header holds month and year together at columns 56-61.
    const QByteArray cab = linha({{1, "0"}, {56, "022007"}}, 61);
    // In this kind the registration comes as seven digits without the hyphen, followed by two
    // pairs of characters and a value of 15 digits at columns 64-78.
    const QByteArray reg =
        linha({{1, "1"}, {42, "11111111111"}, {53, "1234567"}, {60, "AABB"}, {64, "000000000012345"}}, 78);
    const Leitura l = leArquivo(6, {cab, reg});
    EXPECT_TRUE(l.temCabecalho);
    EXPECT_EQ(l.mesCabecalho, "02");
    EXPECT_EQ(l.anoCabecalho, "2007");
    ASSERT_EQ(l.registros.size(), 1);
    // The reader puts the hyphen back before the last digit, so the registration can be matched
    // with the form used in the month's rows.
    EXPECT_EQ(l.registros[0].matricula, "123456-7");
    // The month comes from the header line; the record built above has no month of its own.
    EXPECT_EQ(l.registros[0].mes, "02");
    EXPECT_EQ(l.registros[0].a, "AA");
    EXPECT_EQ(l.registros[0].b, "BB");
    EXPECT_EQ(l.registros[0].centavos, 12345);
}

// ---- The margin ----

TEST(MargemConsignavel, NetThousandConsignmentsTwoHundredThirtyPercentGivesOneHundredSixty)
{
    // Amounts are in centavos: the three net pays, the consignments, then the percentage.
    // Consignments are added back before the percentage is taken and subtracted after it: (100000
    // + 20000) x 30 % - 20000 = 16000.
    EXPECT_EQ(margemConsignavel(100000, 0, 0, 20000, 30), 16000);
    // (100000 + 50000) x 30 % - 50000 = -5000. The result is not held at zero; a negative margin
    // is how the decision knows that nothing fits.
    EXPECT_EQ(margemConsignavel(100000, 0, 0, 50000, 30), -5000);
    // Percentage 0 (or empty) is 100: the margin is the sum of the net pays.
    EXPECT_EQ(percentualMargem("0"), 100);
    EXPECT_EQ(percentualMargem(""), 100);
    EXPECT_EQ(percentualMargem("30"), 30);
    // At 100 % with no consignments, 100000 + 30000 + 20000 = 150000.
    EXPECT_EQ(margemConsignavel(100000, 30000, 20000, 0, percentualMargem("0")), 150000);
    // Empty and blank codes are left out, so no doubled hyphens appear between the remaining ones.
    EXPECT_EQ(listaCodigosConsignacao({"", " ", "C3", "", "C5"}), "C3-C5");
}

TEST(MargemConsignavel, AValueAboveTheMarginIsCutOrRefused)
{
    // Net 1000.00, consignments 200.00 (slot 2), 30 %: M = 160.00.
    DadosMes dados{{pessoa("123456-7")}, {folha("123456-7", 100000, {{2, {"C2", 20000}}})}};
    // 250.00 is asked and the margin is 160.00, so 160.00 is accepted and 90.00 reported as not
    // processed. A partial acceptance is not a refusal, though it has a critique text.
    Resultado r = decideTipo0(opcoes(), dados, {tipo0("123456-7", "11111111111", 25000)});
    ASSERT_EQ(r.decisoes.size(), 1);
    EXPECT_FALSE(r.decisoes[0].recusado);
    EXPECT_TRUE(r.decisoes[0].parcial);
    EXPECT_EQ(r.decisoes[0].valor, 16000);
    EXPECT_EQ(r.decisoes[0].naoProcessado, 9000);
    EXPECT_EQ(r.decisoes[0].critica, QStringLiteral("VALOR NÃO PROCESSADO 90,00"));
    // The lowest free slot is taken, here 1, although slot 2 is the one in use.
    EXPECT_EQ(r.decisoes[0].slot, 1);

    // Consignments 500.00: M is negative, the whole value is refused.
    DadosMes cheia{{pessoa("123456-7")}, {folha("123456-7", 100000, {{1, {"C1", 50000}}})}};
    // (1000 + 500) x 30 % - 500 = -50. The net pay of 1000 still covers the consignments of 500,
    // so the refusal comes from the margin and not from the check of the net pay.
    r = decideTipo0(opcoes(), cheia, {tipo0("123456-7", "11111111111", 25000)});
    ASSERT_EQ(r.decisoes.size(), 1);
    EXPECT_TRUE(r.decisoes[0].recusado);
    EXPECT_EQ(r.decisoes[0].critica, QStringLiteral("TOTAL NÃO PROCESSADO 250,00"));
    EXPECT_EQ(r.decisoes[0].naoProcessado, 25000);

    // Percentage 0 means 100: a value equal to the net pay passes whole.
    DadosMes livre{{pessoa("123456-7")}, {folha("123456-7", 100000)}};
    r = decideTipo0(opcoes(0, "0"), livre, {tipo0("123456-7", "11111111111", 100000)});
    EXPECT_FALSE(r.decisoes[0].recusado);
    EXPECT_FALSE(r.decisoes[0].parcial);
    EXPECT_EQ(r.decisoes[0].valor, 100000);
}

TEST(MargemConsignavel, SecondRegistrationsExtendedSlotsAndTheCodeListCount)
{
    // "#MAT2=" followed by one blank and the registration: its net and consignments join the margin.
    DadosMes dados{{pessoa("123456-7"), pessoa("765432-1", "22222222222", "22")},
                   {folha("123456-7", 10000, {{1, {"C1", 20000}}}, "#MAT2= 765432-1"),
                    folha("765432-1", 90000, {{3, {"C2", 0}}})}};
    // L1 100 < S 200: the check moves to MAT2 (L2 900 >= 200); M = (100 + 900 + 200) x 30 % - 200 = 160.
    Resultado r = decideTipo0(opcoes(), dados, {tipo0("123456-7", "11111111111", 10000)});
    ASSERT_EQ(r.decisoes.size(), 1);
    EXPECT_FALSE(r.decisoes[0].recusado) << r.decisoes[0].critica.toStdString();
    // The second registration lends its net pay to the calculation, but the value is booked on the
    // row of the registration in the file.
    EXPECT_EQ(r.decisoes[0].linhaFolha, "123456-7");

    // Without a second registration the net cannot carry the consignments.
    DadosMes so{{pessoa("123456-7")}, {folha("123456-7", 10000, {{1, {"C1", 20000}}})}};
    // At 100 % the margin would be (100 + 200) - 200 = 100, enough for the 10.00 asked. The
    // refusal therefore shows the separate rule that the net pay, 100 here, must cover the
    // consignments, 200 here.
    r = decideTipo0(opcoes(0, "100"), so, {tipo0("123456-7", "11111111111", 1000)});
    EXPECT_EQ(r.decisoes[0].critica, "VALOR LIQUIDO NAO DISPONIVEL EM MAT2 E/OU MAT3");

    // A consignment in slot 11 counts when the extended slots exist.
    auto comSlot11 = [] {
        return DadosMes{{pessoa("123456-7")}, {folha("123456-7", 100000, {{11, {"C1", 20000}}})}};
    };
    Opcoes o = opcoes();
    o.estendidos = true;
    DadosMes d11 = comSlot11();
    r = decideTipo0(o, d11, {tipo0("123456-7", "11111111111", 25000)});
    // If slot 11 were not counted, the margin would be 1000 x 30 % = 300.00 and the 250.00 would
    // pass whole. The cut to 160.00 proves that it is.
    EXPECT_EQ(r.decisoes[0].valor, 16000);
    EXPECT_EQ(r.decisoes[0].critica, QStringLiteral("VALOR NÃO PROCESSADO 90,00"));

    // A code typed only in MECOD3 counts; codes of no field do not.
    o = opcoes();
    o.codigosConsignacao = {"", "", "C7", "", ""};
    o.codigoEvento = "C7";
    // The 900.00 under ZZ must stay out: counted with C7, the consignments would be 1100.00, above
    // the net pay. With C7 alone the margin is again 160.00.
    DadosMes d7{{pessoa("123456-7")}, {folha("123456-7", 100000, {{4, {"C7", 20000}}, {5, {"ZZ", 90000}}})}};
    r = decideTipo0(o, d7, {tipo0("123456-7", "11111111111", 25000)});
    EXPECT_EQ(r.decisoes[0].valor, 16000);
}

TEST(ArquivoValoresDecisao, SlotsAndMarginRunOnPerServantWithinTheRun)
{
    // Slots 1-9 taken: no room without the extended slots, slot 11 with them.
    std::initializer_list<std::pair<int, Slot>> cheios = {{1, {"A1", 1}}, {2, {"A2", 1}}, {3, {"A3", 1}},
                                                          {4, {"A4", 1}}, {5, {"A5", 1}}, {6, {"A6", 1}},
                                                          {7, {"A7", 1}}, {8, {"A8", 1}}, {9, {"A9", 1}}};
    DadosMes dados{{pessoa("123456-7")}, {folha("123456-7", 100000, cheios)}};
    // The codes A1 to A9 are not consignment codes, so the margin is still 300.00 and the 10.00
    // asked fits. Only the lack of a slot can refuse it.
    Resultado r = decideTipo0(opcoes(), dados, {tipo0("123456-7", "11111111111", 1000)});
    EXPECT_TRUE(r.decisoes[0].recusado);
    EXPECT_EQ(r.decisoes[0].critica, QStringLiteral("SEM ESPAÇO PARA EVENTO"));
    Opcoes o = opcoes();
    o.estendidos = true;
    DadosMes est{{pessoa("123456-7")}, {folha("123456-7", 100000, cheios)}};
    r = decideTipo0(o, est, {tipo0("123456-7", "11111111111", 1000)});
    EXPECT_FALSE(r.decisoes[0].recusado);
    // The search goes from 9 straight to 11, since the rows have no slot 10.
    EXPECT_EQ(r.decisoes[0].slot, 11);

    // Three records of one servant: the margin of 300.00 (net 1000, 30 %) is spent by the first two, and the
    // last free slot goes to the second, so the third has neither.
    std::initializer_list<std::pair<int, Slot>> quase = {{1, {"A1", 1}}, {2, {"A2", 1}}, {3, {"A3", 1}},
                                                         {4, {"A4", 1}}, {5, {"A5", 1}}, {6, {"A6", 1}},
                                                         {7, {"A7", 1}}};
    DadosMes run{{pessoa("123456-7")}, {folha("123456-7", 100000, quase)}};
    // The first record takes 200.00 of the 300.00, the second asks for 150.00 and gets the
    // remaining 100.00. Both results depend on the margin and the slots being carried from one
    // record to the next.
    r = decideTipo0(opcoes(), run,
                    {tipo0("123456-7", "11111111111", 20000), tipo0("123456-7", "11111111111", 15000),
                     tipo0("123456-7", "11111111111", 100)});
    ASSERT_EQ(r.decisoes.size(), 3);
    EXPECT_EQ(r.decisoes[0].valor, 20000);
    EXPECT_EQ(r.decisoes[0].slot, 8);
    EXPECT_TRUE(r.decisoes[1].parcial);
    EXPECT_EQ(r.decisoes[1].valor, 10000);
    EXPECT_EQ(r.decisoes[1].slot, 9);
    EXPECT_TRUE(r.decisoes[2].recusado);
    // The third record fails on both counts, and the critique names the missing slot, not the
    // spent margin.
    EXPECT_EQ(r.decisoes[2].critica, QStringLiteral("SEM ESPAÇO PARA EVENTO"));
}

TEST(ArquivoValoresDecisao, ServantChecksRefuseWithTheirTexts)
{
    DadosMes dados{
        {pessoa("123456-7"), pessoa("222222-2", "22222222222"), pessoa("333333-3", "33333333333")},
        {folha("123456-7", 100000), folha("222222-2", 100000, {}, "DEMISSAO"), folha("333333-3", 0)}};
    // Salary and net pay are both zero for the third servant, which makes him the one without pay.
    dados.folha[2].salario = 0;
    // Percentage 0 counts as 100, so the first servant's margin is his whole net of 1000.00 and
    // the small values are refused for the reason under test. The last record asks for 2000.00 in
    // the wrong month, so two rules meet and the month has to win.
    const Resultado r =
        decideTipo0(opcoes(0, "0"), dados,
                    {tipo0("999999-9", "11111111111", 100), tipo0("123456-7", "99999999999", 100),
                     tipo0("123456-7", "11111111111", 100, "02"), tipo0("123456-7", "11111111111", 0),
                     tipo0("222222-2", "22222222222", 100), tipo0("333333-3", "33333333333", 0),
                     tipo0("123456-7", "11111111111", 200000, "02")});
    QStringList criticas;
    for (const Decisao &d : r.decisoes) {
        EXPECT_TRUE(d.recusado);
        criticas << d.critica;
    }
    // The texts are compared in file order and exactly, including the trailing blank of "CPF
    // DIFERENTE " and "FUNC. DEMITIDO ".
    EXPECT_EQ(criticas, QStringList({"MATRICULA NÃO LOCALIZADA", "CPF DIFERENTE ", "MÊS PROC: 03 MÊS ARQ: 02",
                                     "VALOR ZERO", "FUNC. DEMITIDO ",
                                     // the margin of a servant without pay is 0; the later checks win
                                     "VALOR ZERO",
                                     // a value cut by the margin keeps the reason of the refusal
                                     "MÊS PROC: 03 MÊS ARQ: 02"}));
}

TEST(ArquivoValoresDecisao, KindSixOfAnotherMonthStopsBeforeAnyRecord)
{
    DadosMes dados{{pessoa("123456-7")}, {folha("123456-7", 100000)}};
    const QByteArray cab = linha({{1, "0"}, {56, "022007"}}, 61);
    const QByteArray reg =
        linha({{1, "1"}, {42, "11111111111"}, {53, "1234567"}, {64, "000000000012345"}}, 78);
    // The header's month is compared with the month of processing before the records are looked
    // at. On a mismatch the whole file stops, with one message and no decisions.
    const Resultado r = decideTipo0(opcoes(6), dados, {cab, reg});
    EXPECT_TRUE(r.parado);
    EXPECT_TRUE(r.decisoes.isEmpty());
    EXPECT_EQ(r.mensagem, "mês/ano de processamento <02/2007> diferente do mes/ano corrente <03/2007>");
    // The same file with March passes.
    const QByteArray marco = linha({{1, "0"}, {56, "032007"}}, 61);
    // The same `dados` can serve again because the stopped run decided nothing.
    EXPECT_FALSE(decideTipo0(opcoes(6), dados, {marco, reg}).parado);
}

TEST(ArquivoValoresDecisao, KindFiveRefusesWhatTheBankDidNotPay)
{
    // Kind 5 lines carry a PIS but no registration, so the servant is found by PIS and the
    // decision takes its registration from the person.
    DadosMes dados{{pessoa("123456-7", "11111111111", "12345678901"), pessoa("222222-2", "2", "10987654321")},
                   {folha("123456-7", 100000), folha("222222-2", 100000)}};
    const Resultado r = decideTipo0(opcoes(5), dados,
                                    {tipo5("12345678901", "100000", 50000), tipo5("10987654321", "000100", 0),
                                     tipo5("55555555555", "100000", 100)});
    ASSERT_EQ(r.decisoes.size(), 3);
    EXPECT_FALSE(r.decisoes[0].recusado);
    EXPECT_EQ(r.decisoes[0].matricula, "123456-7");
    EXPECT_TRUE(r.decisoes[1].recusado);
    EXPECT_EQ(r.decisoes[1].critica, "inscricao cancelada");
    // An unpaid record is refused with the text from its flags, yet its servant is still looked
    // up, so the critique can name him.
    EXPECT_EQ(r.decisoes[1].matricula, "222222-2");
    // The third line is flagged as paid, so its refusal comes from the unknown PIS.
    EXPECT_EQ(r.decisoes[2].critica, QStringLiteral("PISPASEP NÃO LOCALIZADO"));
}

TEST(ArquivoValoresArquivos, AnswerAndCritiqueFollowTheirLayouts)
{
    DadosMes dados{{pessoa("123456-7"), pessoa("222222-2", "22222222222")},
                   {folha("123456-7", 100000, {{2, {"C2", 20000}}}), folha("222222-2", 100000)}};
    Opcoes o = opcoes();
    Processamento p(o);
    // One input for each outcome: a line outside the layout, a partial acceptance, a whole
    // acceptance and an unknown registration.
    Resultado r = p.decide(
        leArquivo(0, {"0CABECALHO", tipo0("123456-7", "11111111111", 25000),
                      tipo0("222222-2", "22222222222", 5000), tipo0("999999-9", "33333333333", 700)}),
        dados);
    QStringList saida, critica;
    p.compoe(r, "/dados/CONSIG.TXT", saida, critica);
    // Heading, two accepted records and trailer. The refused record and the ignored line do not
    // reach the answer.
    ASSERT_EQ(saida.size(), 4);
    EXPECT_EQ(saida[0], "000000100VALOR");
    // A record accepted in part carries the number of the record after it (the lenders' layout).
    EXPECT_EQ(saida[1], "10000010311111111111123456-700000000000000016000");
    EXPECT_EQ(saida[2], "10000010322222222222222222-200000000000000005000");
    // The trailer sums what was accepted, not what was asked: 16000 + 5000 = 21000 centavos.
    EXPECT_EQ(saida[3], "90000039900000000001        00000000000000021000");
    EXPECT_EQ(saida[1].size(), 48);
    EXPECT_EQ(saida[3].size(), 48);

    EXPECT_EQ(critica[0], QString(91, '*'));
    EXPECT_EQ(critica[3], "*  TIPO   : VALOR" + QString(55, ' ') + QStringLiteral("MÊS/ANO: MAR/2007 *"));
    EXPECT_EQ(critica[3].size(), 91);
    // Text padded to 90 columns plus the closing asterisk gives the 91 of the frame.
    EXPECT_EQ(critica[4], krd::CompletaDireita(QStringLiteral("*  Crítica: /dados/CONSIG.TXT"), 90) + "*");
    EXPECT_EQ(critica[5], krd::CompletaDireita("*  Data   : 20/mar/2007 10:05", 90) + "*");
    EXPECT_EQ(
        critica[7],
        QStringLiteral(
            "MATRIC.  CPF         NOME                                     CRÍTICA                      "));
    // An ignored line has no servant. Its label is padded to 20 columns, the width of
    // registration, blank and CPF (8 + 1 + 11), so the reason begins where the names begin in the
    // other rows.
    EXPECT_EQ(critica[9], krd::CompletaDireita("LINHA 1", 20) + " " + QString::fromUtf8(kMotivoForaLeiaute));
    EXPECT_EQ(critica[10], "123456-7 11111111111 " + krd::CompletaDireita("SERVIDOR 123456-7", 40) +
                               " VALOR NÃO PROCESSADO 90,00");
    // An unknown servant has no name, so 40 blanks hold its place. Registration and CPF are those
    // of the incoming line.
    EXPECT_EQ(critica[11],
              "999999-9 33333333333 " + QString(40, ' ') + QStringLiteral(" MATRICULA NÃO LOCALIZADA"));
    // Each total is a count of 15 digits followed by centavos of 15 digits. The partial line has
    // the 9000 not processed, not the 16000 accepted, and the refused line has 0, so the processed
    // value is 0 + 9000 + 5000 = 14000.
    EXPECT_EQ(critica.mid(13), QStringList({"TOTAL RECUSADOS 000000000000001000000000000000",
                                            "TOTAL PARCIAL   000000000000001000000000009000",
                                            "TOTAL ACEITO    000000000000001000000000005000",
                                            "TOTAL PROC.     000000000000003000000000014000"}));
    // One memo entry for each accepted record, with the value after the cut and the event code at
    // the end.
    EXPECT_EQ(r.memo,
              QStringList({"123456-7-00-00-0000000000016000-C1", "222222-2-00-00-0000000000005000-C1"}));
}

// ---- The whole run on the demo database ----

class ArquivoValoresDemo : public payrolltest::DemoComModulos {
protected:
    // The month is the extension of the file name, so this table exists once per month. 02 holds
    // the payroll rows and 01 the persons.
    QString tabela02() const { return demo.databaseFolder + "KRDD" + demo.entidade + "02." + demo.mes; }
    QString tabela01() const { return demo.databaseFolder + "KRDD" + demo.entidade + "01." + demo.mes; }

    void SetUp() override
    {
        // A fatal failure inside a helper only leaves the helper. This wrapper also ends SetUp, so
        // the tables below are not opened on a demo that was not prepared.
        ASSERT_NO_FATAL_FAILURE(preparaDemo({3, 3, 2007}));
        auto p = xbase::Table::open(tabela01());
        auto f = xbase::Table::open(tabela02());
        for (int r = 1; r <= p->recordCount(); ++r) {
            // Registrations and CPFs are kept as stored, in record order from 1. Tests trim them
            // before comparing with results that come back trimmed.
            mats << p->value(r, p->fieldIndex("MATRICULA")).toString();
            cpfs << p->value(r, p->fieldIndex("CPF")).toString();
        }
        // Every servant: net 1000.00, nothing in his slots.
        for (int r = 1; r <= f->recordCount(); ++r) {
            // The table holds reais, while the reader and the decisions count in centavos: 1000.0
            // here is 100000 there.
            f->setValue(r, f->fieldIndex("LIQUIDO"), 1000.0);
            for (int n = 1; n <= 17; ++n)
                if (n != 10) {
                    // Codes and values left from the demo would occupy slots and could reduce the
                    // margin, and the expected amounts would no longer hold.
                    f->setValue(r, f->fieldIndex(QStringLiteral("COD%1").arg(n)), QString());
                    f->setValue(r, f->fieldIndex(QStringLiteral("VALOR%1").arg(n)), 0.0);
                }
        }
        entrada = demo.databaseFolder + "entrada.txt";
    }
    void TearDown() override
    {
        // The hook is global to the I/O layer and may refer to locals of a test. Clearing it here
        // covers a test that ends early and keeps later writes unaffected.
        xbase::io::setFaultHook({});
        DemoComModulos::TearDown();
    }

    void gravaEntrada(const QList<QByteArray> &linhas)
    {
        QFile f(entrada);
        // Opening for writing alone truncates, so an earlier input does not linger. The file is
        // closed when `f` goes out of scope, before the run reads it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray &l : linhas)
            f.write(l + "\r\n");
    }

    Resultado executa(const Opcoes &o)
    {
        Processamento p(o);
        return p.executa(demo.databaseFolder, demo.entidade, entrada, "RETORNO");
    }

    // The stored payroll rows as python3-dbfread reads them: "MATRICULA COD1=VALOR1 ..." of the used slots.
    QStringList slotsPorDbfread()
    {
        // A separate program reads the table, so the test does not rely on the same library that
        // wrote it. It needs /usr/bin/python3 with the dbfread module.
        QProcess py;
        py.start("/usr/bin/python3", {"-c",
                                      "import dbfread,sys\n"
                                      "for r in dbfread.DBF(sys.argv[1]):\n"
                                      "  s=[r['MATRICULA'].strip()]\n"
                                      "  for n in list(range(1,10))+list(range(11,18)):\n"
                                      "    if (r['COD%d'%n] or '').strip(): "
                                      "s.append('%s=%.2f'%(r['COD%d'%n].strip(),r['VALOR%d'%n]))\n"
                                      "  print(' '.join(s))\n",
                                      tabela02()});
        // EXPECT and not ASSERT, because the fatal macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        // Trimming drops the last line end, which would otherwise give an empty final entry. A
        // servant with no slot in use appears as the registration alone.
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed().split('\n');
    }

    QStringList mats, cpfs;
    QString entrada;
};

TEST_F(ArquivoValoresDemo, AcceptedValuesLandInThePayrollAndTheFilesAreWindows1252)
{
    Opcoes o = opcoes();
    // The month's name selects the table's extension, so it has to be the one of the prepared
    // demo.
    o.mes = demo.mes;
    gravaEntrada({tipo0(mats[0], cpfs[0], 25000), tipo0(mats[0], cpfs[0], 10000),
                  tipo0(mats[1], cpfs[1], 5000), tipo0("999999-9", cpfs[2], 100)});
    const Resultado r = executa(o);
    ASSERT_FALSE(r.parado);
    // The list is per servant, not per record: the first one has two accepted records and appears
    // once.
    EXPECT_EQ(r.gravadas, QStringList({mats[0].trimmed(), mats[1].trimmed()}));
    EXPECT_TRUE(r.naoGravadas.isEmpty());
    // Net 1000.00 at 30 %: 250.00 is taken whole, the next 100.00 meets a margin of 50.00.
    const QStringList dbf = slotsPorDbfread();
    // The two values of one servant stay in two slots with the same code; they are not added
    // together.
    EXPECT_TRUE(dbf.contains(mats[0].trimmed() + " C1=250.00 C1=50.00")) << dbf.join("\n").toStdString();
    EXPECT_TRUE(dbf.contains(mats[1].trimmed() + " C1=50.00")) << dbf.join("\n").toStdString();

    EXPECT_EQ(r.arquivoSaida, demo.databaseFolder + "RETORNO.txt");
    EXPECT_EQ(r.arquivoCritica, demo.databaseFolder + "CRIT_RETORNO.txt");
    QProcess py;
    // The script checks that the file ends in CRLF and decodes it strictly. UTF-8 bytes read as
    // Windows-1252 would spoil the accents, and the searches for "RELATÓRIO" and "NÃO" below would
    // fail.
    py.start("/usr/bin/python3", {"-c",
                                  "import sys\n"
                                  "t=open(sys.argv[1],'rb').read()\n"
                                  "assert t.endswith(b'\\r\\n')\n"
                                  "print(t.decode('cp1252'))\n",
                                  r.arquivoCritica});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QString critica = QString::fromUtf8(py.readAllStandardOutput());
    EXPECT_TRUE(critica.contains("RELATÓRIO DE CRÍTICAS DE PROCESSAMENTO"));
    EXPECT_TRUE(critica.contains("VALOR NÃO PROCESSADO 50,00"));
    EXPECT_TRUE(critica.contains("MATRICULA NÃO LOCALIZADA"));
}

TEST_F(ArquivoValoresDemo, ARowThatCannotBeWrittenIsRefusedAndTheOthersStayWhole)
{
    Opcoes o = opcoes();
    o.mes = demo.mes;
    gravaEntrada(
        {tipo0(mats[0], cpfs[0], 1000), tipo0(mats[1], cpfs[1], 2000), tipo0(mats[2], cpfs[2], 3000)});
    const QString alvo = QFileInfo(tabela02()).fileName();
    // Counts writes to the payroll table alone. The increment stands last in the condition, so
    // other operations and other files do not reach it.
    int escritas = 0;
    // The second row's write fails.
    xbase::io::setFaultHook([&](xbase::io::Op op, const QString &path) {
        if (op == xbase::io::Op::Write &&
            QFileInfo(path).fileName().compare(alvo, Qt::CaseInsensitive) == 0 && ++escritas == 2)
            return xbase::io::Fault::Short;
        return xbase::io::Fault::None;
    });
    const Resultado r = executa(o);
    // Removed at once, since the lambda refers to locals of this test and the hook outlives them.
    xbase::io::setFaultHook({});
    ASSERT_EQ(r.naoGravadas.size(), 1);
    EXPECT_TRUE(r.naoGravadas[0].startsWith(mats[1].trimmed() + ": "));
    EXPECT_EQ(r.gravadas.size(), 2);
    ASSERT_EQ(r.decisoes.size(), 3);
    // The record had been accepted when the rows were written. A failed write turns its decision
    // into a refusal, and the totals follow: two accepted, one refused.
    EXPECT_TRUE(r.decisoes[1].recusado);
    EXPECT_TRUE(r.decisoes[1].critica.startsWith(QString::fromUtf8(kNaoGravada)));
    EXPECT_EQ(r.aceitos.quantidade, 2);
    EXPECT_EQ(r.recusados.quantidade, 1);

    const QStringList dbf = slotsPorDbfread();
    // `contains` on the list compares whole entries. For the second servant the bare registration
    // therefore proves that no slot was filled.
    EXPECT_TRUE(dbf.contains(mats[0].trimmed() + " C1=10.00")) << dbf.join("\n").toStdString();
    EXPECT_TRUE(dbf.contains(mats[1].trimmed())) << dbf.join("\n").toStdString(); // as before
    EXPECT_TRUE(dbf.contains(mats[2].trimmed() + " C1=30.00")) << dbf.join("\n").toStdString();
}

TEST_F(ArquivoValoresDemo, TheMonthCheckCountsServantsAboveThePercentage)
{
    auto f = xbase::Table::open(tabela02());
    int linha = 0;
    // The row is searched by registration, so the test does not assume that the payroll table has
    // the same order as the persons.
    for (int r = 1; r <= f->recordCount(); ++r)
        if (f->value(r, f->fieldIndex("MATRICULA")).toString() == mats[1])
            linha = r;
    ASSERT_GT(linha, 0);
    f->setValue(linha, f->fieldIndex("COD11"), "C2");
    // 500.00 against a net pay of 1000.00 gives (1000 + 500) x 30 % - 500 = -50, so this servant
    // is above the percentage.
    f->setValue(linha, f->fieldIndex("VALOR11"), 500.0);
    // Releases the table so that the load below starts from the stored file and not beside a
    // handle still open here.
    f.reset();
    const DadosMes dados = carregaDadosMes(demo.databaseFolder, demo.entidade, demo.mes, true);
    const Verificacao v = verificaPercentual(dados, {"C1", "C2"}, "30", true, demo.mes, "2007",
                                             QDateTime(QDate(2007, 3, 20), QTime(9, 0)));
    EXPECT_EQ(v.processados, 3);
    EXPECT_EQ(v.irregulares, 1);
    EXPECT_EQ(v.linhas[0], QString(129, '*'));
    EXPECT_EQ(v.linhas[1], QStringLiteral("RELATÓRIO DE VERIFICAÇÃO DE PERCENTUAL DE CONSGINACAO"));
    EXPECT_EQ(v.linhas[3], "REFERENTE : " + demo.mes + "/2007");
    EXPECT_EQ(v.linhas[5].size(), 129);
    EXPECT_TRUE(v.linhas[8].startsWith(mats[1]));
    EXPECT_TRUE(v.linhas[8].endsWith("500,00 VALOR SUPERIOR AO PERCENTUAL PERMITIDO "));
    EXPECT_EQ(v.linhas.constLast(), "00000001 Total de Registros Processados em Duplicidade");
    // Without the extended slots the same row is regular.
    const Verificacao sem =
        verificaPercentual(carregaDadosMes(demo.databaseFolder, demo.entidade, demo.mes, false), {"C1", "C2"},
                           "30", false, demo.mes, "2007", QDateTime());
    // Slot 11 is out of sight without the extended slots, so the 500.00 does not count and the
    // report has its all-correct line.
    EXPECT_EQ(sem.irregulares, 0);
    EXPECT_TRUE(sem.linhas.contains("Todos os Registros Corretos"));
}

TEST(ArquivoValoresNome, OnlyPlainFileNamesAreAccepted)
{
    for (const char *bom : {"RETORNO", "banco_itau-03", "ret.2007"})
        EXPECT_TRUE(nomeArquivoValido(bom)) << bom;
    // The run joins the name to the database folder and adds ".txt", so separators, a drive prefix
    // or ".." could lead outside it. Blank names, a leading blank and a line end are refused as
    // well.
    for (const char *mau : {"", " ", "../RETORNO", "..", "a/b", "a\\b", "C:RET", "/tmp/x", "ret\n", " ret"})
        EXPECT_FALSE(nomeArquivoValido(mau)) << mau;
}

// The inputs kept under corpus/ (seeds of the fuzzer and inputs that once broke the reader) read without
// fault by every layout.
TEST(ArquivoValoresFuzzCorpus, KeptInputsAreReadWithoutFault)
{
    QDirIterator it(QStringLiteral(KRD_TEST_SOURCE_DIR "/payroll/corpus_valores"), QDir::Files);
    int n = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Each file is read as every layout, whichever one it was made for, because the user's
        // choice of kind need not match the file.
        for (int tipo = 0; tipo < kTipos; ++tipo)
            EXPECT_NO_THROW((void)leArquivo(tipo, linhasDoArquivo(bytes))) << it.fileName().toStdString();
        ++n;
    }
    // A missing or empty folder would skip the loop and pass unnoticed; this makes it fail.
    EXPECT_GT(n, 0);
}
