/*
 * Checks the values printed on employment contracts and their addenda: the education caption, the
 * contract period, the signatory and the ordered cells of a document row. Today's date is passed
 * in as an argument, so the expected dates hold on whatever day the tests run. In the row test a
 * signatory is picked from the secretaria map or from the entity's footer, then handed with a
 * period to the row builder. The builder reads the current record of both data sets, so the
 * servant cursor is shared state, and moving it midway switches the servant being printed.
 */
#include "reports/contratos.h"

#include "platform/dataset/memdataset.h"
#include "selection/estado_selecao.h"

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

// In-memory entity and servant tables. appendRecord takes its values by position, so each list
// must keep the order of the field definitions above it. MARIA has every field filled; JOAO lacks
// the address, sector, classifications, PIS and admission date, to exercise the empty cells.
struct Fixture {
    ds::MemDataSet ent, srv;
    Fixture()
    {
        for (const char *f : {"DESCRICAO", "ENDERECO", "CEP", "BAIRRO", "CIDADE", "UF", "CGF", "CGC", "RODAPE2A",
                              "RODAPE2B"})
            ent.addFieldDef(QString::fromLatin1(f), ds::FieldType::String, 60);
        ent.createDataSet();
        ent.appendRecord({QStringLiteral("PREFEITURA MUNICIPAL"), QStringLiteral("RUA A 10"),
                          QStringLiteral("60000000"), QStringLiteral("CENTRO"), QStringLiteral("FORTALEZA"),
                          QStringLiteral("CE"), QStringLiteral("0601"), QStringLiteral("07123456000199"),
                          QStringLiteral("JOSE PREFEITO"), QStringLiteral("PREFEITO MUNICIPAL")});
        for (const char *f : {"NOME", "ENDERECO", "ESTCIVIL", "LOTACAO", "CODIGOFUN", "SETOR", "CLASSIFIC",
                              "CLASSIFIC2", "PISPASEP", "GRINSTR"})
            srv.addFieldDef(QString::fromLatin1(f), ds::FieldType::String, 60);
        srv.addFieldDef(QStringLiteral("DTADMISSAO"), ds::FieldType::Date);
        srv.addFieldDef(QStringLiteral("SALARIO"), ds::FieldType::Float, 14, 2);
        srv.addFieldDef(QStringLiteral("REMUNTOT"), ds::FieldType::Float, 14, 2);
        srv.createDataSet();
        srv.appendRecord({QStringLiteral("MARIA"), QStringLiteral("RUA B 20"), QStringLiteral("3"),
                          QStringLiteral("002010"), QStringLiteral("000123"), QStringLiteral("ESCOLA X"),
                          QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("12345678901"),
                          QStringLiteral("5"), QDate(2005, 2, 1), 1500.0, 1800.0});
        srv.appendRecord({QStringLiteral("JOAO"), QString(), QStringLiteral("1"), QStringLiteral("003001"),
                          QStringLiteral("000124"), QString(), QString(), QString(), QString(), QStringLiteral("A"),
                          QVariant(), 1000.0, 1000.0});
        // The tests expect MARIA at the start and reach JOAO with a single next(), so both cursors
        // must stand on the first record.
        ent.first();
        srv.first();
    }
};

} // namespace

TEST(Contratos, EducationLevels)
{
    // The code is matched whole, not by its first character: "1" is a known level while "10" falls
    // back to "Não Informado", as do the empty code and a letter.
    const std::pair<const char *, const char *> casos[] = {
        {"0", "Não Informado"},       {"1", "Analfabeto"},        {"5", "Ginasial Completo"},
        {"9", "Superior Completo"},   {"", "Não Informado"},      {"A", "Não Informado"},
        {"10", "Não Informado"},
    };
    for (const auto &[codigo, texto] : casos)
        EXPECT_EQ(grauInstrucao(QString::fromLatin1(codigo)), QString::fromUtf8(texto)) << codigo;
}

TEST(Contratos, ContractPeriod)
{
    krd::selection::OpcoesDocumento o;
    const QDate hoje(2024, 3, 5);
    PeriodoContrato p;
    QString erro;
    // Option 1 counts days from the admission date: 1 February 2005 plus 30 days is 3 March, since
    // that February has 28 days.
    o.RadioGroupOpcao = 1;
    o.MaskEditDias = QStringLiteral("30");
    ASSERT_TRUE(periodoContrato(o, QDate(2005, 2, 1), hoje, {}, {}, &p, &erro));
    EXPECT_EQ(p.inicio, QDate(2005, 2, 1));
    EXPECT_EQ(p.fim, QDate(2005, 3, 3));
    // No admission date, or the zero date: counted from today.
    for (const QDate &semData : {QDate(), QDate(1899, 12, 30)}) {
        ASSERT_TRUE(periodoContrato(o, semData, hoje, {}, {}, &p, &erro));
        EXPECT_EQ(p.inicio, hoje);
        EXPECT_EQ(p.fim, QDate(2024, 4, 4));
    }
    // Days that are not a whole number stop before anything is written.
    for (const char *dias : {"", "3O", "-1", "1.5"}) {
        o.MaskEditDias = QString::fromLatin1(dias);
        // Emptied on each pass, so the check below proves that this call wrote a message and not
        // an earlier one.
        erro.clear();
        EXPECT_FALSE(periodoContrato(o, QDate(2005, 2, 1), hoje, {}, {}, &p, &erro)) << dias;
        EXPECT_FALSE(erro.isEmpty());
    }
    // The typed period, the same for everyone; a period not typed is refused, never the zero date.
    o.RadioGroupOpcao = 0;
    ASSERT_TRUE(periodoContrato(o, QDate(2005, 2, 1), hoje, QDate(2024, 1, 1), QDate(2024, 12, 31), &p, &erro));
    EXPECT_EQ(p.inicio, QDate(2024, 1, 1));
    EXPECT_EQ(p.fim, QDate(2024, 12, 31));
    EXPECT_FALSE(periodoContrato(o, QDate(2005, 2, 1), hoje, {}, QDate(2024, 12, 31), &p, &erro));
    EXPECT_EQ(erro, QStringLiteral("Informe o período do contrato em \"Admissão de / até\" (ddmmaaaa)."));
}

TEST(Contratos, ContractAndAddendumRows)
{
    Fixture f;
    Secretarias sec;
    // The row is keyed 002000 but looked up with department 002010: the department code is reduced
    // to its secretaria's before the search.
    sec.insert(QStringLiteral("002000"), {false, QStringLiteral("SECRETÁRIA DE EDUCAÇÃO"), QStringLiteral("ANA")});
    const QDate hoje(2024, 3, 5);
    const Signatario s = quemAssina(sec, QStringLiteral("002010"), QString(), f.ent);
    EXPECT_EQ(s.titulo, QStringLiteral("SECRETÁRIA DE EDUCAÇÃO"));
    EXPECT_EQ(s.nome, QStringLiteral("ANA"));
    const LinhaDocumento l = linhaContrato(f.ent, f.srv, s, {QDate(2005, 2, 1), QDate(2005, 3, 3)}, hoje);
    ASSERT_EQ(l.size(), 41u);
    const QStringList esperado{
        QStringLiteral("01/02/2005"),  QStringLiteral("03/03/2005"), QStringLiteral("SECRETÁRIA DE EDUCAÇÃO"),
        QStringLiteral("ANA"),         QStringLiteral("000123"),     QStringLiteral("05 de março de 2024"),
        QStringLiteral("01 de fevereiro de 2005"), QStringLiteral("03 de março de 2005"),
        QStringLiteral("ESCOLA X"),    QStringLiteral("1"),          QStringLiteral("2"),
        QStringLiteral("01/02/2005"),  QStringLiteral("12345678901"), QStringLiteral("Ginasial Completo")};
    for (int i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(l[size_t(27 + i)].value_or(QStringLiteral("<ausente>")), esperado[i]) << "coluna " << 28 + i;
    EXPECT_EQ(*l[21], QStringLiteral("Outros")); // ESTCIVIL 3

    // A secretaria without its row: the entity's footer signs, unless a department filter is typed.
    f.srv.next();
    const Signatario semLinha = quemAssina(sec, QStringLiteral("003001"), QString(), f.ent);
    EXPECT_EQ(semLinha.titulo, QStringLiteral("PREFEITO MUNICIPAL"));
    EXPECT_EQ(semLinha.nome, QStringLiteral("JOSE PREFEITO"));
    // The same department as above, but with a filter typed: the fallback to the entity's footer
    // is off and both signature cells stay empty.
    const Signatario filtrado = quemAssina(sec, QStringLiteral("003001"), QStringLiteral("003001"), f.ent);
    EXPECT_TRUE(filtrado.titulo.isEmpty() && filtrado.nome.isEmpty());
    const LinhaDocumento j = linhaContrato(f.ent, f.srv, semLinha, {hoje, hoje.addDays(10)}, hoje);
    EXPECT_EQ(*j[38], QString()); // no admission date: an empty cell, never 30/12/1899
    EXPECT_EQ(*j[40], QStringLiteral("Não Informado"));

    // The signatory found for MARIA is reused while the cursor is on JOAO. The servant's cells
    // come from the cursor alone, hence 000124 at index 31.
    const LinhaDocumento a = linhaAditivo(f.ent, f.srv, s, {QDate(2024, 1, 1), QDate(2024, 6, 30)}, hoje);
    ASSERT_EQ(a.size(), 36u);
    EXPECT_EQ(*a[27], QStringLiteral("01/01/2024"));
    EXPECT_EQ(*a[28], QStringLiteral("30/06/2024"));
    EXPECT_EQ(*a[31], QStringLiteral("000124"));
    EXPECT_EQ(*a[32], QStringLiteral("05 de março de 2024"));
    // The field name arrays run parallel to the row cells: index 38 names the admission date and
    // 40 the education level checked above. A cell added or moved in a row needs the same change
    // in its name array.
    EXPECT_EQ(QString::fromUtf8(kCamposContrato[38]), QStringLiteral("DTADMISSÃO"));
    EXPECT_EQ(QString::fromUtf8(kCamposContrato[40]), QStringLiteral("GRAU DE INSTRUÇÃO"));
    EXPECT_EQ(QString::fromUtf8(kCamposAditivo[35]), QStringLiteral("CLASSIF2"));
}
