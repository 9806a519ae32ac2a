/*
 * Checks the reference data a run looks up for its month: organ codes by unit, the queries of
 * positions, court data and events, and the bond parameters taken from memo lines. The fixture
 * writes small tables with known rows into a temporary folder, opens a connection on it and fills
 * a context for January 2007. The tests build TabelaOrgaos or ReferenciasSIM from these and
 * compare what comes back. ReferenciasSIM takes its month from the context it is built with, so
 * the test of February changes the context first and builds a second object.
 */
#include "files/sim/referencias_sim.h"

#include "data/catalog.h"
#include "files/contexto.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QHash>
#include <QTemporaryDir>

#include "linhas_teste.h"

#include <gtest/gtest.h>

using namespace krd;
using namespace krd::files;

// Googletest finds PrintTo by the argument's namespace, so this one has to sit beside QString for
// failures to show readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using testes::acrescentaLinhas;

class Referencias : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + QLatin1Char('/');
        acrescentaLinhas(pasta, "KRDW9906.DBF",
               {{{"CODIGO", "010000"}, {"CODORGAO", "07"}, {"STATUS", "1"}},
                {{"CODIGO", "010203"}, {"CODORGAO", "03   "}, {"STATUS", "1"}},
                {{"CODIGO", "020000"}, {"CODORGAO", "05"}, {"STATUS", "0"}}, // inactive
                {{"CODIGO", "030000"}, {"CODORGAO", "99999"}, {"STATUS", "1"}},
                {{"CODIGO", "030001"}, {"CODORGAO", "12345"}, {"STATUS", "1"}},
                {{"CODIGO", "040000"}, {"CODORGAO", "XX"}, {"STATUS", "1"}}});
        acrescentaLinhas(pasta, "KRDD0105.JAN", {{{"CODIGO", "001"}, {"CARGO", "VIGIA"}, {"CBO", "517420"}},
                                       {{"CODIGO", "002"}, {"CARGO", "GARI"}, {"CBO", "514215"}}});
        acrescentaLinhas(pasta, "KRDD0105.FEV", {{{"CODIGO", "009"}, {"CARGO", "OUTRO MES"}}});
        // Position 001 has a court row and 002 has none, so the query of positions must keep a
        // position whose court side is empty.
        acrescentaLinhas(pasta, "KRDW9905.DBF",
               {{{"CODIGO", "001"}, {"TIPOCARGO", "E"}, {"TCMDADOS", "BCD "}, {"STATUS", "1"}}});
        acrescentaLinhas(pasta, "KRDW9915.DBF",
               {{{"MATRICULA", "000011-8"}, {"PARAMTCM", "QJIFB"}, {"NUMDECRETO", "12/2005"}},
                {{"MATRICULA", "000022-3"}}});
        // Of these four events 01 alone is active and not extinct: 02 has an extinction decree, 03
        // has STATUS 0 and 04 has no court row.
        acrescentaLinhas(pasta, "KRDD9910.DBF",
               {{{"CODIGO", "01"}, {"DESCRICAO", "GRATIFICAÇÃO"}, {"NATUREZA", "P"}},
                {{"CODIGO", "02"}, {"DESCRICAO", "EXTINTO"}, {"NATUREZA", "P"}},
                {{"CODIGO", "03"}, {"DESCRICAO", "INATIVO"}, {"NATUREZA", "D"}},
                {{"CODIGO", "04"}, {"DESCRICAO", "SEM DADOS"}, {"NATUREZA", "D"}}});
        acrescentaLinhas(pasta, "KRDW9910.DBF",
               {{{"CODIGO", "01"}, {"CODTCM", "101"}, {"FLAGS", "1A"}, {"STATUS", "1"}},
                {{"CODIGO", "02"},
                 {"STATUS", "1"},
                 {"NUMDECEXT", "9/2007"},
                 {"DATDECEXT", QDate(2007, 1, 10)}},
                {{"CODIGO", "03"}, {"STATUS", "0"}}});
        db.open(pasta);
        contexto.connection = &db;
        contexto.folder = pasta;
        contexto.entityCode = QStringLiteral("01");
        contexto.year = QStringLiteral("2007");
        contexto.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
    }

    static QStringList coluna(sql::Query &q, const char *nome)
    {
        // Walks the query from its first row to its end, so the cursor is left past the last row
        // and a caller must locate a row before reading a field.
        QStringList l;
        for (q.first(); !q.eof(); q.next())
            l << q.fieldByName(QLatin1String(nome))->asString().trimmed();
        return l;
    }

    // Declared first and so destroyed last: the connection goes before the folder that holds its
    // tables is deleted.
    QTemporaryDir dir;
    QString pasta;
    sql::Connection db;
    Context contexto;
};

TEST_F(Referencias, OrganCodesOfTheActiveRowsInTheirThreeForms)
{
    const TabelaOrgaos orgaos(db);
    // Mode 0 looks up the unit's first two digits followed by 0000, mode 1 the unit itself, and
    // mode 2 finds nothing. For 030001, mode 0 reads row 030000 with 99999, which is cut to 99 in
    // the Sim form and becomes XX in the other two.
    const struct {
        const char *lotacao;
        int modo;
        FormaOrgao forma;
        const char *esperado;
    } casos[] = {
        {"010203", 0, FormaOrgao::Sim, "07"}, // the secretaria 010000
        {"010203", 1, FormaOrgao::Sim, "03"}, // the department itself
        {"010999", 1, FormaOrgao::Sim, ""},   // no row
        {"020001", 0, FormaOrgao::Sim, ""},   // inactive secretaria
        {"040001", 0, FormaOrgao::Sim, "XX"}, // not a SIM organ
        {"030001", 1, FormaOrgao::Sim, "12"},
        {"030001", 1, FormaOrgao::Sagres, "12345"},
        {"030001", 0, FormaOrgao::Sagres, "XX"}, // "99999"
        {"030001", 0, FormaOrgao::Sim, "99"},
        {"030001", 0, FormaOrgao::EContas, "XX"},
        {"010203", 1, FormaOrgao::EContas, "03"},
        {"010203", 2, FormaOrgao::Sim, ""},
        {"", 1, FormaOrgao::Sim, ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(orgaos.CodigoOrgao(QLatin1String(c.lotacao), c.modo, c.forma), QLatin1String(c.esperado))
            << c.lotacao << " " << c.modo << " " << int(c.forma);
}

TEST_F(Referencias, TheRunsQueriesForItsMonth)
{
    // The five letters of [VINC2] are expected at offset 10 of the parameters, a text that holds
    // 100 blanks when the memo is empty.
    ReferenciasSIM ref(contexto, {QStringLiteral("[VINC2]=ABCDA")});
    EXPECT_EQ(ref.ParametrosVinculo.mid(10, 5), QStringLiteral("ABCDA"));
    EXPECT_EQ(ref.CodigoOrgao(QStringLiteral("010203"), 0), QStringLiteral("07"));

    // January's positions, with the court data where there is one.
    EXPECT_EQ(coluna(ref.QryCargo, "CODIGO"), (QStringList{"001", "002"}));
    // The column check above left the cursor at the end, hence the locate.
    ASSERT_TRUE(ref.QryCargo.locate(QStringLiteral("CODIGO"), QStringLiteral("001")));
    EXPECT_EQ(ref.QryCargo.fieldByName(QStringLiteral("TCMDADOS"))->asString(), QStringLiteral("BCD"));
    EXPECT_EQ(ref.QryCargo.fieldByName(QStringLiteral("CBO"))->asString().trimmed(), QStringLiteral("517420"));
    ASSERT_TRUE(ref.QryCargo.locate(QStringLiteral("CODIGO"), QStringLiteral("002")));
    EXPECT_TRUE(ref.QryCargo.fieldByName(QStringLiteral("TCMDADOS"))->asString().trimmed().isEmpty());

    ASSERT_TRUE(ref.QryDadosTCM.locate(QStringLiteral("MATRICULA"), QStringLiteral("000011-8")));
    EXPECT_EQ(ref.QryDadosTCM.fieldByName(QStringLiteral("PARAMTCM"))->asString(), QStringLiteral("QJIFB"));
    EXPECT_EQ(ref.QryDadosTCM.fieldByName(QStringLiteral("NUMDECRETO"))->asString().trimmed(),
              QStringLiteral("12/2005"));

    // Only the active events that are not extinct.
    EXPECT_EQ(coluna(ref.QryEventos, "CODEVENTO"), QStringList{"01"});
    ASSERT_TRUE(ref.QryEventos.locate(QStringLiteral("CODIGO"), QStringLiteral("01")));
    EXPECT_EQ(ref.QryEventos.fieldByName(QStringLiteral("FLAGS"))->asString(), QStringLiteral("1A"));
    EXPECT_EQ(ref.QryEventos.fieldByName(QStringLiteral("NATUREZA"))->asString(), QStringLiteral("P"));
    EXPECT_EQ(ref.QryEventos.fieldByName(QStringLiteral("DESCRICAO"))->asString().trimmed(),
              QStringLiteral("GRATIFICAÇÃO"));

    // Another month reads that month's positions; the court personnel files take every event.
    contexto.selection.periodo.ComboBoxMes = QStringLiteral("FEV");
    ReferenciasSIM todos(contexto, {}, EventosReferencia::Todos);
    EXPECT_EQ(coluna(todos.QryCargo, "CODIGO"), QStringList{"009"});
    EXPECT_EQ(coluna(todos.QryEventos, "CODEVENTO"), (QStringList{"01", "02", "03", "04"}));
    EXPECT_EQ(todos.ParametrosVinculo, QString(100, QLatin1Char(' ')));
}

TEST_F(Referencias, AMissingTableIsTheDatabasesError)
{
    // The table goes after the connection was opened, and the error must come out of the
    // constructor, not wait for a first read of the query.
    QFile::remove(pasta + QStringLiteral("KRDW9915.DBF"));
    EXPECT_ANY_THROW(ReferenciasSIM(contexto, {}));
}

} // namespace
