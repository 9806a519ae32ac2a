/*
 * Checks the vacation statement, from the query for its records to the finished document row. A
 * Registro holds one record of that query, and DadosFerias supplies what the record lacks: event
 * catalogue, rate brackets, termination values, notes and dates. detalheFerias turns both into
 * fixed-width lines with their amounts and the totals of earnings and deductions, and linhaFerias
 * places those lines and totals among the 65 columns of a document. The expected texts are counted
 * in characters, so a change of one blank in a label or amount breaks them.
 */
#include "reports/ferias.h"

#include "platform/dataset/memdataset.h"
#include "selection/estado_selecao.h"

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

// A label filled to its 42 characters.
QString CompletaDireitaTeste(const char *s)
{
    // The length is taken after decoding, so an accented letter counts once: "SALÁRIO BASE" has 12
    // characters and gets 30 blanks. The text must not be longer than 42.
    const QString t = QString::fromUtf8(s);
    return t + QString(42 - t.size(), u' ');
}

const char *const kTextos[] = {"MATRICULA", "SISTEMA", "LOTACAO",  "NOME", "FUNCAO", "ENDERECO", "CPF",
                               "OBS",       "OBS_1",   "ESTCIVIL", "COD1", "COD2",   "COD3"};
const char *const kNumeros[] = {
    "SALARIO",   "DIASUT",     "VALAULAS",  "HORAULAS", "VALEXTRAS", "PERCEXTRAS", "NUMEXTRAS",
    "VALEXTRA1", "PERCEXTR1",  "NUMEXTRA1", "VALADNOT", "PERCADNOT", "POGIZ",      "PERCGIZ",
    "SALFAM",    "NUMDEPSF",   "INSS",      "IRRF",     "NUMDEPIR",  "VALFALTAS",  "NUMFALTAS",
    "ADIANTA",   "PERCADIANT", "IMPOSTO",   "ISS",      "VALVT",     "VALCS",      "REMUNTOT",
    "LIQUIDO",   "VALOR1",     "PERC1",     "TEMPO1",   "QUANT1",    "VALOR2",     "PERC2",
    "TEMPO2",    "QUANT2",     "VALOR3",    "PERC3",    "TEMPO3",    "QUANT3"};
const char *const kDatas[] = {"DTADMISSAO", "AQUIS1", "AQUIS2", "GOZO1", "GOZO2"};

// One record of the vacation query with the values given (every other column empty or zero).
struct Registro {
    // A member, not a local, because detalheFerias and linhaFerias read the record from it after
    // the constructor has ended.
    ds::MemDataSet d;
    explicit Registro(const QVariantMap &valores)
    {
        // Each value is added in the same step as its field definition, which keeps the two orders
        // equal. A key that is in none of the three lists is silently ignored, so a new column has
        // to be added to a list before a test can set it.
        QVariantList linha;
        for (const char *f : kTextos) {
            d.addFieldDef(QString::fromLatin1(f), ds::FieldType::String, 60);
            linha << valores.value(QString::fromLatin1(f), QString());
        }
        for (const char *f : kNumeros) {
            d.addFieldDef(QString::fromLatin1(f), ds::FieldType::Float, 14, 2);
            linha << valores.value(QString::fromLatin1(f), 0.0);
        }
        for (const char *f : kDatas) {
            d.addFieldDef(QString::fromLatin1(f), ds::FieldType::Date);
            // No default here: a date not given stays an invalid QVariant instead of becoming some
            // real day.
            linha << valores.value(QString::fromLatin1(f));
        }
        // All definitions have to be in place before the data set is created, and the cursor must
        // stand on the record before it is handed to the functions under test.
        d.createDataSet();
        d.appendRecord(linha);
        d.first();
    }
};

QStringList textos(const DetalheFerias &f)
{
    QStringList r;
    for (const LinhaDetalhe &l : f.linhas)
        r << l.texto;
    return r;
}

} // namespace

TEST(Ferias, SalaryLineEndsAtColumn69AndDeductionsAt84)
{
    DadosFerias d;
    Registro r({{"SALARIO", 1500.0},
                {"DIASUT", 22.0},
                {"SISTEMA", "2"},
                {"INSS", 120.0},
                {"IRRF", 30.0},
                {"REMUNTOT", 1500.0}});
    const DetalheFerias f = detalheFerias(r.d, d);
    const QStringList l = textos(f);
    ASSERT_EQ(l.size(), 3); // salary, INSS, IRRF; the other lines are not written
    // 5 characters of prefix, 42 of label, 6 for the days, 6 blanks and 10 for the amount make 69.
    EXPECT_EQ(l[0], QStringLiteral(" --  SALÁRIO BASE") + QString(30, u' ') + QStringLiteral("    22") +
                        QString(6, u' ') + QStringLiteral("  1.500,00"));
    EXPECT_EQ(l[0].size(), 69);
    EXPECT_TRUE(l[1].startsWith(QStringLiteral(" --  I N S S")));
    // Deductions end 15 columns further right than earnings, which gives the statement two amount
    // columns from one plain text.
    EXPECT_EQ(l[1].size(), 84);
    EXPECT_TRUE(l[1].endsWith(QStringLiteral("    120,00")));
    EXPECT_TRUE(l[2].startsWith(QStringLiteral(" --  I R R F")));
    EXPECT_EQ(l[2].size(), 84);
    EXPECT_EQ(f.proventos, 1500.0);
    // 120 of INSS plus 30 of IRRF; deductions are totalled as positive values, apart from the
    // earnings.
    EXPECT_EQ(f.descontos, 150.0);
}

TEST(Ferias, LabelsAndMiddlesOfTheItems)
{
    struct Caso {
        const char *nome;
        QVariantMap valores;
        QString obsEntidade;
        QString esperado; // the first line, label and middle (characters 6 to the amount)
    };
    // Each case sets a single amount, so exactly one line results. The digit after "SAL" in the
    // note has to equal SISTEMA, and underscores in the mark become blanks. Overtime paid at 150 %
    // is labelled with the 50 % above the normal hour, and half an hour shows as 500 in the place
    // where ten hours show as 10. The night premium has a middle of 11 characters instead of 12,
    // so its line is one shorter than the other earnings.
    const QList<Caso> casos = {
        {"salary label of the bond's mark",
         {{"SALARIO", 10.0}, {"SISTEMA", "1"}},
         QStringLiteral("X SAL1=VENCIMENTO_BASE Y"),
         CompletaDireitaTeste("VENCIMENTO BASE") + QString(12, u' ')},
        {"bond without a mark",
         {{"SALARIO", 10.0}, {"SISTEMA", "2"}},
         QStringLiteral("SAL1=VENCIMENTO_BASE"),
         CompletaDireitaTeste("SALÁRIO BASE") + QString(12, u' ')},
        {"bond outside 1-9: no label",
         {{"SALARIO", 10.0}, {"SISTEMA", "0"}},
         QString(),
         QString(42, u' ') + QString(12, u' ')},
        {"overtime 150%",
         {{"VALEXTRAS", 10.0}, {"PERCEXTRAS", 150.0}, {"NUMEXTRAS", 10.0}},
         QString(),
         CompletaDireitaTeste("HORAS EXTRAS 50%") + QStringLiteral("    10") + QString(6, u' ')},
        {"overtime below one hour",
         {{"VALEXTRAS", 10.0}, {"PERCEXTRAS", 150.0}, {"NUMEXTRAS", 0.5}},
         QString(),
         CompletaDireitaTeste("HORAS EXTRAS 50%") + QStringLiteral("   500") + QString(6, u' ')},
        {"night premium ends at 68",
         {{"VALADNOT", 10.0}, {"PERCADNOT", 20.0}},
         QString(),
         CompletaDireitaTeste("ADICIONAL NOTURNO") + QStringLiteral(" 20,00% ") + QString(3, u' ')},
        {"INSS of a note with /1",
         {{"INSS", 10.0}, {"OBS_1", "X/1"}},
         QString(),
         CompletaDireitaTeste("I N S S") + QString(27, u' ')},
    };
    for (const Caso &c : casos) {
        DadosFerias d;
        d.obsEntidade = c.obsEntidade;
        Registro r(c.valores);
        const QStringList l = textos(detalheFerias(r.d, d));
        ASSERT_EQ(l.size(), 1) << c.nome;
        // The 15 removed characters are the 5 of the prefix and the 10 of the amount; a line of 69
        // leaves 54, the label of 42 and a middle of 12.
        EXPECT_EQ(l[0].mid(5, l[0].size() - 15), c.esperado) << c.nome;
    }
}

TEST(Ferias, EventSlotsByTheCatalogueNature)
{
    DadosFerias d;
    // The key is the code found in COD1 to COD3; the second value, the nature, decides the column
    // and the total: "D" a deduction, "P" an earning.
    d.eventos.insert(QStringLiteral("120"), {QStringLiteral("PENSAO"), QStringLiteral("D")});
    d.eventos.insert(QStringLiteral("130"), {QStringLiteral("GRATIFICACAO"), QStringLiteral("P")});
    d.eventos.insert(QStringLiteral("140"), {QStringLiteral("INFORMATIVO"), QStringLiteral("I")});
    Registro r({{"COD1", "120"},
                {"VALOR1", 50.0},
                {"PERC1", 10.0},
                {"COD2", "130"},
                {"VALOR2", 70.0},
                {"TEMPO2", 5.0},
                {"COD3", "140"},
                {"VALOR3", 99.0}});
    const DetalheFerias f = detalheFerias(r.d, d);
    const QStringList l = textos(f);
    ASSERT_EQ(l.size(), 2); // nature "I": no line and no total
    // The event code takes the place of the dashes in the prefix. After it come 42 of label, 8 of
    // percentage, 19 blanks and 10 of amount, 84 in all.
    EXPECT_EQ(l[0], QStringLiteral(" 120 ") + CompletaDireitaTeste("PENSAO") + QStringLiteral(" 10,00% ") +
                        QString(19, u' ') + QStringLiteral("     50,00"));
    EXPECT_EQ(l[0].size(), 84);
    EXPECT_EQ(l[1].size(), 69);
    // A slot with TEMPO2 instead of a percentage shows the time followed by "T" in the middle.
    EXPECT_TRUE(l[1].contains(QStringLiteral("     5T     ")));
    // The 99 of the informative event is in neither total: deductions hold the 50 of code 120,
    // earnings the 70 of code 130.
    EXPECT_EQ(f.descontos, 50.0);
    EXPECT_EQ(f.proventos, 70.0);
}

TEST(Ferias, RatesOfTheBracketsIncludeTheirBounds)
{
    DadosFerias d;
    // Each bracket is lower bound, upper bound and rate. The next one begins a cent higher, so the
    // amount on a bound must match the bracket that it closes.
    d.faixasInss = {{0, 1000, 7.5}, {1000.01, 2000, 9}, {2000.01, 3000, 12}, {3000.01, 9999, 14}};
    d.faixasIrrf = {{0, 1500, 0}, {1500.01, 2500, 7.5}, {2500.01, 3500, 15}, {3500.01, 99999, 27.5}};
    // REMUNTOT on the first bracket's upper bound; IRRF base 1000 - 0 INSS... exactly on a bound too.
    Registro r(
        {{"SALARIO", 1575.0}, {"INSS", 75.0}, {"IRRF", 1.0}, {"REMUNTOT", 1000.0}, {"NUMDEPIR", 12.0}});
    const QStringList l = textos(detalheFerias(r.d, d));
    ASSERT_EQ(l.size(), 3);
    // Position 47 follows the 5 characters of prefix and the 42 of label. REMUNTOT is exactly
    // 1000, the upper bound of the first bracket, so the rate is 7.5 and not 9.
    EXPECT_EQ(l[1].mid(47, 8), QStringLiteral("  7,50% "));
    // Base 1575 - 75 = 1500, the first IRRF bracket's bound: 0 %; twelve dependants make the line longer.
    EXPECT_EQ(l[2].mid(47, 9), QStringLiteral("  0,00%12"));
    // Two digits of dependants need one more place than one digit, and the amount moves right
    // instead of the number being cut.
    EXPECT_EQ(l[2].size(), 85);
}

TEST(Ferias, LinesPastTheTwentiethFoldIntoOutros)
{
    DadosFerias d;
    d.eventos.insert(QStringLiteral("120"), {QStringLiteral("PENSAO"), QStringLiteral("D")});
    d.eventos.insert(QStringLiteral("130"), {QStringLiteral("GRATIFICACAO"), QStringLiteral("P")});
    // Found through the MATRICULA of the record. AVOS13 and AVOSFER are counts that yield neither
    // a line nor an amount; the other values are 500 + 1 + 2 + 3 + 4 = 510 of earnings and 5 + 6 +
    // 7 + 8 = 26 of deductions.
    d.rescisoes.insert(QStringLiteral("000001-9"), QVariantMap{{"AVOS13", 6.0},
                                                               {"SAL13PROP", 500.0},
                                                               {"FERIASVEN", 1.0},
                                                               {"AVOSFER", 3.0},
                                                               {"FERIASPROP", 2.0},
                                                               {"ADICFERIAS", 3.0},
                                                               {"AVISOPREV", 4.0},
                                                               {"INSS13", 5.0},
                                                               {"IMPOSTO13", 6.0},
                                                               {"IRRF13", 7.0},
                                                               {"IRRFFER", 8.0}});
    QVariantMap v{{"MATRICULA", "000001-9"}, {"OBS_1", "RESCISAO"}};
    // The first seven names are earnings and the last eight deductions, each worth 10, hence the
    // 70 and the 80 in the totals below.
    for (const char *c : {"SALARIO", "VALAULAS", "VALEXTRAS", "VALEXTRA1", "VALADNOT", "POGIZ", "SALFAM",
                          "INSS", "IRRF", "VALFALTAS", "ADIANTA", "IMPOSTO", "ISS", "VALVT", "VALCS"})
        v.insert(QString::fromLatin1(c), 10.0);
    v.insert(QStringLiteral("COD1"), QStringLiteral("130"));
    v.insert(QStringLiteral("VALOR1"), 20.0);
    v.insert(QStringLiteral("COD2"), QStringLiteral("120"));
    v.insert(QStringLiteral("VALOR2"), 30.0);
    Registro r(v);
    const DetalheFerias f = detalheFerias(r.d, d);
    // 7 + 5 earnings, 8 + 4 deductions and two events: 26 items. The folded ones hold both kinds: lines 19
    // and 20 sum each kind.
    ASSERT_EQ(f.linhas.size(), 20);
    // 18 lines stay as they are and the other 8 items share the last two places, the earnings
    // before the deductions.
    EXPECT_TRUE(f.linhas[18].texto.contains(QStringLiteral("OUTROS")));
    EXPECT_FALSE(f.linhas[18].desconto);
    EXPECT_EQ(f.linhas[18].texto.size(), 69);
    EXPECT_TRUE(f.linhas[19].desconto);
    EXPECT_EQ(f.linhas[19].texto.size(), 84);
    double p = 0, q = 0;
    // Adding up the written lines must give back the totals; an item lost or counted twice while
    // folding would show here.
    for (const LinhaDetalhe &l : f.linhas)
        (l.desconto ? q : p) += l.valor;
    EXPECT_DOUBLE_EQ(p, f.proventos);
    EXPECT_DOUBLE_EQ(q, f.descontos);
    // Seven fixed earnings, the termination earnings and event 130; the line below does the same
    // for the deductions with event 120.
    EXPECT_DOUBLE_EQ(f.proventos, 70.0 + 510.0 + 20.0);
    EXPECT_DOUBLE_EQ(f.descontos, 80.0 + 26.0 + 30.0);

    // Only deductions past the twentieth: one "OUTROS" deduction line.
    v.remove(QStringLiteral("COD1"));
    v.remove(QStringLiteral("VALOR1"));
    Registro s(v);
    // Without the earning event 25 items remain. One summary line is now enough, so 19 lines keep
    // their own text and the twentieth adds up the last 6 items.
    const DetalheFerias g = detalheFerias(s.d, d);
    ASSERT_EQ(g.linhas.size(), 20);
    EXPECT_FALSE(g.linhas[18].texto.contains(QStringLiteral("OUTROS")));
    EXPECT_TRUE(g.linhas[19].texto.contains(QStringLiteral("OUTROS")));
    EXPECT_TRUE(g.linhas[19].desconto);
    // The folded line enters the sum like any other, so the deductions must still agree with the
    // total.
    double t = 0;
    for (const LinhaDetalhe &l : g.linhas)
        t += l.desconto ? l.valor : 0;
    EXPECT_DOUBLE_EQ(t, g.descontos);
}

TEST(Ferias, DocumentRowAndStatement)
{
    ds::MemDataSet ent;
    for (const char *f : {"DESCRICAO", "ENDERECO", "CGF", "CGC"})
        ent.addFieldDef(QString::fromLatin1(f), ds::FieldType::String, 60);
    ent.createDataSet();
    ent.appendRecord({QStringLiteral("PREFEITURA"), QStringLiteral("RUA A"), QStringLiteral("0601"),
                      QStringLiteral("07123456000199")});
    ent.first();
    Registro r({{"MATRICULA", "000001-9"},
                {"LOTACAO", "002010"},
                {"SISTEMA", "1"},
                {"SALARIO", 1500.0},
                {"DIASUT", 22.0},
                {"LIQUIDO", 1500.0},
                {"NUMFALTAS", 2.0},
                {"DTADMISSAO", QDate(2005, 2, 1)},
                {"GOZO1", QDate(2024, 3, 1)}});
    DadosFerias d;
    d.mes = QStringLiteral("Março");
    d.ano = QStringLiteral("2024");
    d.hoje = QDate(2024, 3, 5);
    // The three names are handed in ready-made and end up in columns 19, 26 and 55; the record has
    // only the codes.
    const LinhaDocumento l = linhaFerias(
        ent, r.d, d, {QStringLiteral("PROFESSOR"), QStringLiteral("EDUCACAO"), QStringLiteral("ESCOLA")});
    ASSERT_EQ(l.size(), 65u);
    EXPECT_EQ(*l[7], QStringLiteral("07.123.456/0001-99"));
    EXPECT_EQ(*l[8], QStringLiteral("000001-9"));
    EXPECT_EQ(*l[19], QStringLiteral("PROFESSOR"));
    EXPECT_EQ(*l[26], QStringLiteral("EDUCACAO"));
    EXPECT_EQ(*l[27], QStringLiteral("0,00"));
    EXPECT_EQ(*l[29], QStringLiteral("Março"));
    // Columns 31 to 50 are the twenty places for detail lines, the same number that detalheFerias
    // stops at. This record has one line, so the places from 32 on are null, not empty texts.
    EXPECT_TRUE(l[31]->endsWith(QStringLiteral("1.500,00")));
    EXPECT_FALSE(l[32].has_value());
    EXPECT_FALSE(l[50].has_value());
    // The totals are padded to 10 characters like the amounts in the lines, unlike the unpadded
    // "0,00" in column 27.
    EXPECT_EQ(*l[51], QStringLiteral("  1.500,00"));
    EXPECT_EQ(*l[52], QStringLiteral("      0,00"));
    EXPECT_EQ(*l[54], QStringLiteral("002-010"));
    EXPECT_EQ(*l[55], QStringLiteral("ESCOLA"));
    EXPECT_EQ(*l[58], QStringLiteral("01/03/2024"));
    // Here the column does have a value, an empty text, unlike the null of an unused detail line.
    EXPECT_EQ(*l[57], QString());
    EXPECT_EQ(*l[62], QStringLiteral("05 de março de 2024"));
    EXPECT_EQ(*l[63], QStringLiteral("02"));
    EXPECT_EQ(*l[64], QStringLiteral("01/02/2005"));

    krd::selection::SelectionState e;
    e.periodo.ComboBoxMes = QStringLiteral("MAR");
    // A year with a quote in it must travel as a parameter value, unchanged, and leave no trace in
    // the SQL text.
    e.documento.EditAno = QStringLiteral("2024' OR 1=1");
    e.documento.ComboBoxMes_Ferias = 2;
    const ConsultaFerias q = consultaFerias(e, QStringLiteral("01"));
    EXPECT_TRUE(q.mensagem.isEmpty());
    EXPECT_TRUE(q.sql.contains(QStringLiteral("\"KRDD0116.DBF\" KRDD0116")));
    EXPECT_FALSE(q.sql.contains(QStringLiteral("OR 1=1")));
    // The list of months counts from 0, so index 2 is March, "03".
    EXPECT_EQ(q.parametros.value(QStringLiteral("MESFERIAS")).toString(), QStringLiteral("03"));
    EXPECT_EQ(q.parametros.value(QStringLiteral("ANOFERIAS")).toString(), QStringLiteral("2024' OR 1=1"));
    // With no month chosen the index is -1, and the same step of adding one gives "00".
    e.documento.ComboBoxMes_Ferias = -1;
    EXPECT_EQ(
        consultaFerias(e, QStringLiteral("01")).parametros.value(QStringLiteral("MESFERIAS")).toString(),
        QStringLiteral("00"));
    // With this option at 1 and the rest of the selection as it is, the caller gets a message to
    // show. An empty mensagem, as checked above, is what marks a usable query.
    e.filtro.RadioGroupMatUnica = 1;
    EXPECT_EQ(consultaFerias(e, QStringLiteral("01")).mensagem,
              QStringLiteral("Não Existem Registros selecionados!!! "));
}
