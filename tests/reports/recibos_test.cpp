/*
 * Checks how a receipt is built, from the month's name to the query that selects the servants. The
 * amount is looked up by event code in the current payroll record, and the document row combines
 * that amount with the entity's record and the typed data. The query is built separately from the
 * selection state: typed values travel as bound parameters, while the prepared selection condition
 * goes into the SQL text. Callers have to look at the returned message as well, since a selection
 * without registrations yields a message.
 */
#include "reports/recibos.h"

#include "platform/dataset/memdataset.h"
#include "selection/estado_selecao.h"

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

// An abbreviation that is not a month gives an empty string instead of an error.
TEST(Recibos, MonthNames)
{
    EXPECT_EQ(nomeMes(QStringLiteral("MAR")), QStringLiteral("Março"));
    EXPECT_EQ(nomeMes(QStringLiteral("JAN")), QStringLiteral("Janeiro"));
    EXPECT_EQ(nomeMes(QStringLiteral("DEZ")), QStringLiteral("Dezembro"));
    EXPECT_EQ(nomeMes(QStringLiteral("XYZ")), QString());
}

TEST(Recibos, AmountOfTheLowestSlotAndTheRow)
{
    ds::MemDataSet ent, d;
    for (const char *f : {"DESCRICAO", "ENDERECO"})
        ent.addFieldDef(QString::fromLatin1(f), ds::FieldType::String, 60);
    ent.createDataSet();
    ent.appendRecord({QStringLiteral("PREFEITURA"), QStringLiteral("RUA A")});
    for (const char *f : {"NOME", "NOMEDEP", "OBS_2", "OBS2"})
        d.addFieldDef(QString::fromLatin1(f), ds::FieldType::String, 60);
    // appendRecord takes values by position, so the COD/VALOR pairs must be declared in the same
    // alternating order in which the record is filled below.
    for (int n = 1; n <= 9; ++n) {
        d.addFieldDef(QStringLiteral("COD%1").arg(n), ds::FieldType::String, 3);
        d.addFieldDef(QStringLiteral("VALOR%1").arg(n), ds::FieldType::Float, 14, 2);
    }
    d.createDataSet();
    QVariantList r{QStringLiteral("MARIA"), QStringLiteral("JOAO"), QString(50, u'x') + QStringLiteral("A"),
                   QStringLiteral("NOTA 2")};
    // Code 120 sits in slots 3 and 7, worth 300 and 700, so the result tells the first match apart
    // from the last one or from a sum of 1000.
    for (int n = 1; n <= 9; ++n)
        r << (n == 3 || n == 7 ? QStringLiteral("120") : QStringLiteral("00%1").arg(n)) << double(n * 100);
    d.appendRecord(r);
    // Both datasets are put on their record first, as the functions receive no row number.
    ent.first();
    d.first();
    EXPECT_EQ(valorRecibo(d, QStringLiteral("120")), 300.0); // slots 3 and 7: VALOR3
    // A code found in no slot counts as zero.
    EXPECT_EQ(valorRecibo(d, QStringLiteral("999")), 0.0);

    DadosRecibo dados;
    dados.evento = QStringLiteral("120");
    dados.nomeEvento = QStringLiteral("AUXILIO CRECHE");
    dados.assina = {QStringLiteral("PREFEITO"), QStringLiteral("JOSE")};
    dados.hoje = QDate(2024, 3, 5);
    dados.mes = nomeMes(QStringLiteral("MAR"));
    dados.ano = QStringLiteral("2024");
    LinhaDocumento l = linhaRecibo(ent, d, dados);
    // The cells are optionals read by fixed index, so the size is asserted before any of them is
    // dereferenced.
    ASSERT_EQ(l.size(), 38u);
    EXPECT_EQ(*l[27], QStringLiteral("300,00"));
    EXPECT_EQ(*l[28], QStringLiteral("TREZENTOS REAIS"));
    EXPECT_EQ(*l[29], QStringLiteral("PREFEITO"));
    EXPECT_FALSE(l[31].has_value()); // no receipt date typed: the cell is left as it was
    EXPECT_EQ(*l[32], QStringLiteral("AUXILIO CRECHE"));
    EXPECT_EQ(*l[33], QStringLiteral("JOAO"));
    // OBS_2 holds 51 characters and is cut to 39, which also drops the final A.
    EXPECT_EQ(*l[34], QString(39, u'x'));
    EXPECT_EQ(*l[35], QStringLiteral("NOTA 2"));
    EXPECT_EQ(*l[36], QStringLiteral("Março"));
    EXPECT_EQ(*l[37], QStringLiteral("2024"));
    dados.dataRecibo = QDate(2023, 12, 20);
    l = linhaRecibo(ent, d, dados);
    // With a receipt date typed, the year is taken from it (2023), while the day and month match
    // hoje, 5 March.
    EXPECT_EQ(*l[31], QStringLiteral("05 de março de 2023"));
}

TEST(Recibos, StatementKeepsTypedValuesOutOfTheText)
{
    krd::selection::SelectionState e;
    e.periodo.ComboBoxMes = QStringLiteral("MAR");
    // Both typed values contain a quote character, so pasting either into the statement would
    // change its syntax.
    e.documento.EditEvento = QStringLiteral("1'2");
    e.documento.EditMarca = QStringLiteral("\" OR 1=1");
    e.condicoes.CondicaoSelecao = QStringLiteral("PESSOAL.LOTACAO = \"002010\"");
    ConsultaRecibos q = consultaRecibos(e, QStringLiteral("01"));
    EXPECT_TRUE(q.mensagem.isEmpty());
    EXPECT_FALSE(q.sql.contains(QStringLiteral("1'2")));
    EXPECT_FALSE(q.sql.contains(QStringLiteral("OR 1=1")));
    EXPECT_EQ(q.parametros.value(QStringLiteral("EVENTO3")).toString(), QStringLiteral("1'2"));
    // The % wildcard is put in front of the typed mark inside the parameter's value, not in the
    // SQL text.
    EXPECT_EQ(q.parametros.value(QStringLiteral("MARCA")).toString(), QStringLiteral("%\" OR 1=1"));
    EXPECT_TRUE(q.sql.contains(QStringLiteral("(PESSOAL.LOTACAO = \"002010\")")));
    EXPECT_TRUE(q.sql.contains(QStringLiteral("\"KRDD0101.MAR\" PESSOAL")));
    EXPECT_TRUE(q.sql.contains(QStringLiteral("\"KRDD0102.MAR\" FOLHA")));
    EXPECT_FALSE(q.parametros.contains(QStringLiteral("DIAINI")));

    // Typed registrations: one alternative each, and the period when both days are typed.
    e.filtro.RadioGroupMatUnica = 1;
    // Entries are trimmed and blank ones skipped before numbering, so the third entry becomes
    // MAT1, not MAT2.
    e.filtro.MemoMat = {QStringLiteral(" 050001-2 "), QString(), QStringLiteral("050002-0")};
    e.periodo.MaskEditDiaINI = QStringLiteral("01012000");
    e.periodo.MaskEditDiaFIM = QStringLiteral("31122010");
    e.periodo.DataDiaINI = QDate(2000, 1, 1);
    e.periodo.DataDiaFIM = QDate(2010, 12, 31);
    q = consultaRecibos(e, QStringLiteral("01"));
    EXPECT_EQ(q.parametros.value(QStringLiteral("MAT0")).toString(), QStringLiteral("050001-2"));
    EXPECT_EQ(q.parametros.value(QStringLiteral("MAT1")).toString(), QStringLiteral("050002-0"));
    EXPECT_FALSE(q.sql.contains(QStringLiteral("002010"))); // the filter's condition is not used here
    EXPECT_EQ(q.parametros.value(QStringLiteral("DIAINI")).toDate(), QDate(2000, 1, 1));

    // A list of nothing but blanks counts as no registration at all.
    e.filtro.MemoMat = {QStringLiteral("  ")};
    EXPECT_EQ(consultaRecibos(e, QStringLiteral("01")).mensagem, QStringLiteral("Não Existem Registros selecionados!!! "));

    // Any other item: every servant and dependant of the month.
    e.filtro.RadioGroupMatUnica = 2;
    q = consultaRecibos(e, QStringLiteral("01"));
    // The event, mark and period are still filled in here, yet none of them restricts the
    // statement.
    EXPECT_FALSE(q.sql.contains(QStringLiteral("WHERE")));
}
