/*
 * Checks how the cells of acts, allowance acts and declarations are filled from the entity's
 * record, the servant's record, the typed options and the data gathered for the run. The fixture
 * holds both datasets, and linhaAto reads whichever record each one stands on, so the tests move
 * to the next servant with next(). One test covers the field lists, the allowance total and the
 * validation; the other two check cells by position, counted from 0. A cell without a value is
 * distinct from a cell holding empty text.
 */
#include "reports/atos.h"

#include "platform/dataset/memdataset.h"
#include "selection/estado_selecao.h"

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

// Two servants chosen for contrast: MARIA has a decree, classifications and dates, while JOAO has
// none of them and so exercises the empty cells.
struct Fixture {
    ds::MemDataSet ent, srv;
    Fixture()
    {
        for (const char *f : {"DESCRICAO", "ENDERECO", "CGC"})
            ent.addFieldDef(QString::fromLatin1(f), ds::FieldType::String, 60);
        ent.createDataSet();
        ent.appendRecord(
            {QStringLiteral("PREFEITURA"), QStringLiteral("RUA A 10"), QStringLiteral("07123456000199")});
        for (const char *f : {"NOME", "LOTACAO", "FUNCAO", "NUMDECRETO", "CLASSIFIC", "CLASSIFIC2"})
            srv.addFieldDef(QString::fromLatin1(f), ds::FieldType::String, 60);
        srv.addFieldDef(QStringLiteral("DTDECRETO"), ds::FieldType::Date);
        srv.addFieldDef(QStringLiteral("DTIDENT"), ds::FieldType::Date);
        srv.createDataSet();
        // Values go in by position, so they must follow the order of the field definitions above,
        // with the two dates last.
        srv.appendRecord({QStringLiteral("MARIA"), QStringLiteral("002010"), QStringLiteral("005"),
                          QStringLiteral("0012/2005"), QStringLiteral("1"), QStringLiteral("2"),
                          QDate(2005, 2, 1), QDate(1990, 5, 6)});
        srv.appendRecord({QStringLiteral("JOAO"), QStringLiteral("003001"), QStringLiteral("006"), QString(),
                          QString(), QString(), QVariant(), QVariant()});
        // Appending moves the cursor, so both datasets are put back on their first record before a
        // test reads them.
        ent.first();
        srv.first();
    }
};

// A complete set of options that passes the checks. Tests change one thing at a time from here,
// and each call returns a fresh copy.
krd::selection::OpcoesDocumento viagem()
{
    krd::selection::OpcoesDocumento o;
    o.EditNo_Port = QStringLiteral("0099/2024");
    o.MaskEditSaida = QStringLiteral("04/03/2024");
    o.DataSaida = QDate(2024, 3, 4);
    o.MaskEditRetorno = QStringLiteral("06/03/2024");
    o.DataRetorno = QDate(2024, 3, 6);
    o.MaskEditIniSaidaPort = QStringLiteral("01/03/2024");
    o.DataPortaria = QDate(2024, 3, 1);
    o.MemoQtd = QStringLiteral("2,5");
    o.Memo_ValDiaria = QStringLiteral("1.200,00");
    // Computed from the two typed texts as the code under test does it: 2,5 x 1.200,00 = 3000, the
    // amount that LabelTotal shows.
    o.TotalDiarias = totalDiarias(o.MemoQtd, o.Memo_ValDiaria);
    o.LabelTotal = QStringLiteral("3.000,00");
    o.MemoMot_Diaria = QStringLiteral("REUNIAO NA CAPITAL\nCOM O TRIBUNAL");
    return o;
}

} // namespace

TEST(Atos, FieldNamesAndTotals)
{
    const QStringList p = camposAto(TipoAto::Portaria), d = camposAto(TipoAto::Diaria),
                      c = camposAto(TipoAto::Declaracao);
    // The sizes are asserted before anything is indexed, because a short list would make the
    // lookups below invalid.
    ASSERT_EQ(p.size(), 43);
    ASSERT_EQ(d.size(), 43);
    ASSERT_EQ(c.size(), 42);
    EXPECT_EQ(p[27], QStringLiteral("N_PORTARIA"));
    EXPECT_EQ(p[38], QStringLiteral("DATA_PORTARIA"));
    EXPECT_EQ(p[39], QStringLiteral("ATO_NOMEACAO"));
    EXPECT_EQ(p[42], QStringLiteral("CLASSIF2"));
    EXPECT_EQ(d[39], QStringLiteral("SETOR_CONTRATADO"));
    EXPECT_EQ(d[42], QStringLiteral("DTEXPRG_CONTRATADO"));
    // A declaration has the allowance act's fields without the last one, DTEXPRG_CONTRATADO.
    EXPECT_EQ(c, d.mid(0, 42));

    // Typed numbers are Brazilian: the dot groups thousands and the comma marks decimals.
    EXPECT_EQ(totalDiarias(QStringLiteral("2,5"), QStringLiteral("1.200,00")), 3000.0);
    EXPECT_EQ(totalDiarias(QStringLiteral("3"), QStringLiteral("150,5")), 451.5);
    // Text that isn't a number, or is empty, gives no total at all rather than zero, so validation
    // can tell the two apart.
    EXPECT_FALSE(totalDiarias(QStringLiteral("tres"), QStringLiteral("150")));
    EXPECT_FALSE(totalDiarias(QString(), QStringLiteral("150")));

    QString erro;
    krd::selection::OpcoesDocumento o = viagem();
    EXPECT_TRUE(confereAto(TipoAto::Diaria, o, &erro));
    // The typed text of the date stays filled in; it is the null parsed date that makes the check
    // fail.
    o.DataSaida = QDate();
    EXPECT_FALSE(confereAto(TipoAto::Portaria, o, &erro));
    EXPECT_EQ(erro, QStringLiteral("Data de saída inválida."));
    o = viagem();
    o.TotalDiarias.reset();
    EXPECT_TRUE(confereAto(TipoAto::Portaria, o, &erro)); // an act needs no allowances
    EXPECT_FALSE(confereAto(TipoAto::Declaracao, o, &erro));
    EXPECT_EQ(erro, QStringLiteral("Informe a quantidade de diárias e o valor da diária."));
}

TEST(Atos, ActRowsTakeTheTypedNumberOrTheServantsOwnAct)
{
    Fixture f;
    DadosAto d;
    d.assina = {QStringLiteral("PREFEITO"), QStringLiteral("JOSE")};
    d.funcao = QStringLiteral("PROFESSOR");
    d.setor = QStringLiteral("ESCOLA X");
    d.hoje = QDate(2024, 3, 5);
    krd::selection::OpcoesDocumento o = viagem();
    // The act takes its number from this field, whereas the allowance act below gets its number
    // with only EditNo_Port filled in.
    o.Editnumprot_port = QStringLiteral("0099/2024");
    LinhaDocumento l = linhaAto(TipoAto::Portaria, f.ent, f.srv, o, d);
    ASSERT_EQ(l.size(), 43u);
    EXPECT_EQ(*l[19], QStringLiteral("PROFESSOR"));
    EXPECT_EQ(*l[27], QStringLiteral("0099/2024"));
    EXPECT_EQ(*l[28], QStringLiteral("04/03/2024")); // text in the acts
    EXPECT_EQ(*l[29], QStringLiteral("06/03/2024"));
    // These cells have no value in an act: the four allowance cells 30 to 33, and ATO_NOMEACAO at
    // 39.
    for (int c : {30, 31, 32, 33, 39})
        EXPECT_FALSE(l[size_t(c)].has_value()) << c;
    EXPECT_EQ(*l[34], QStringLiteral("PREFEITO"));
    EXPECT_EQ(*l[35], QStringLiteral("JOSE"));
    EXPECT_EQ(*l[36], QStringLiteral("REUNIAO NA CAPITAL\nCOM O TRIBUNAL"));
    // Comes from d.hoje and not from the clock, so the expected text holds on any day.
    EXPECT_EQ(*l[37], QStringLiteral("05 de março de 2024"));
    EXPECT_EQ(*l[38], QStringLiteral("01 de março de 2024"));
    EXPECT_EQ(*l[40], QStringLiteral("ESCOLA X"));
    EXPECT_EQ(*l[41], QStringLiteral("1"));

    // Nothing typed: each servant's own appointment act; none at all gives empty cells, never 30/12/1899.
    o.Editnumprot_port.clear();
    // The typed text and its parsed date are cleared together, so that nothing typed is left to
    // take precedence over the servant's DTDECRETO.
    o.MaskEditIniSaidaPort.clear();
    o.DataPortaria = QDate();
    l = linhaAto(TipoAto::Portaria, f.ent, f.srv, o, d);
    EXPECT_EQ(*l[27], QStringLiteral("0012/2005"));
    EXPECT_EQ(*l[38], QStringLiteral("01 de fevereiro de 2005"));
    f.srv.next();
    l = linhaAto(TipoAto::Portaria, f.ent, f.srv, o, d);
    // The cell still has a value, an empty text, so dereferencing it is valid.
    EXPECT_EQ(*l[27], QString());
    EXPECT_EQ(*l[38], QString());
}

TEST(Atos, AllowanceActsAndDeclarations)
{
    Fixture f;
    DadosAto d;
    // A rate unlike the typed 1.200,00, so the tests show which source each document uses: the
    // allowance act prints the typed one, the declaration this one.
    d.diaria = 80;
    d.hoje = QDate(2024, 3, 5);
    krd::selection::OpcoesDocumento o = viagem();
    LinhaDocumento a = linhaAto(TipoAto::Diaria, f.ent, f.srv, o, d);
    ASSERT_EQ(a.size(), 43u);
    EXPECT_EQ(*a[27], QStringLiteral("0099/2024"));
    EXPECT_EQ(*a[28], QStringLiteral("04/03/2024")); // written as a date value by the member's workbook
    EXPECT_EQ(*a[30], QStringLiteral("2,5"));
    EXPECT_EQ(*a[31], QStringLiteral("1.200,00"));
    EXPECT_EQ(*a[32], QStringLiteral("3.000,00"));
    EXPECT_EQ(*a[33], QStringLiteral("TRES MIL REAIS"));
    EXPECT_EQ(*a[42], QStringLiteral("06/05/1990"));
    // These columns count from 1, so 29 and 30 are the departure and return dates at cells 28 and
    // 29.
    EXPECT_EQ(membro(MembroOffice::Diarias).colunasData, (QList<int>{29, 30}));

    // Declarations: the servant's own daily rate, the common total.
    LinhaDocumento c = linhaAto(TipoAto::Declaracao, f.ent, f.srv, o, d);
    ASSERT_EQ(c.size(), 42u);
    EXPECT_EQ(*c[31], QStringLiteral("80,00"));
    // The total is still the typed one, 2,5 x 1.200,00. At this servant's rate of 80 it would have
    // been 200,00.
    EXPECT_EQ(*c[32], QStringLiteral("3.000,00"));
    f.srv.next();
    // Changing the rate between servants must alter cell 31 and leave the common total alone.
    d.diaria = 95.5;
    o.MemoMot_Diaria.clear();
    c = linhaAto(TipoAto::Declaracao, f.ent, f.srv, o, d);
    EXPECT_EQ(*c[31], QStringLiteral("95,50"));
    EXPECT_EQ(*c[32], QStringLiteral("3.000,00"));
    EXPECT_EQ(*c[36], QString());
    EXPECT_EQ(membro(MembroOffice::Declaracao).colunasData, (QList<int>{29, 30}));
}
