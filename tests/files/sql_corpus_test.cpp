// The statement forms the court and federal generators write, run through the SQL layer on small tables: the
// session's folder, the line store, and the court's tables and the accounting files on a connection of
// their own (registered by path). Forms the SQL layer's own corpus already runs are not repeated here.
#include "files/armazem_linhas.h"
#include "files/conexao_pasta.h"

#include "data/tablenames.h"
#include "platform/sql/connection.h"
#include "platform/sql/sql_fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sqltest;
using krd::files::ConexaoPasta;

namespace {

// Writes the tables both tests read. The folder must come with its closing slash, because the
// subfolder is made by plain joining (pasta + "SIM/2008/03/").
void montaPasta(const QString &pasta)
{
    // The three OBS values are the LIKE cases: the mark in capitals, the same mark in small
    // letters, and null. LIKE must find 0000011 alone; NOT LIKE finds 0000022, and only the IS
    // NULL branch brings in 0000033.
    makeTable(pasta, "KRDD0101.MAR", "MATRICULA C 8; NOME C 40; OBS C 30; LOTACAO C 6",
              {{"0000011", "ANA LIMA", "ARQ/SAGRES", "001001"},
               {"0000022", "BRUNO COSTA", "arq/sagres", "001002"},
               {"0000033", "CARLA DIAS", QVariant(), "002001"}});
    // The "B" row is there to be dropped by TIPOFOLHA = "A"; in the UNION, which has no such
    // filter, it comes back.
    makeTable(pasta, "KRDD0102.MAR", "MATRICULA C 8; LIQUIDO N 12 2; TIPOFOLHA C 1",
              {{"0000011", 1390.0, "A"}, {"0000022", 900.0, "B"}});
    // The same servant as in March with a net pay of 1, so the two halves of the UNION can be told
    // apart.
    makeTable(pasta, "KRDD0102.FEV", "MATRICULA C 8; LIQUIDO N 12 2; TIPOFOLHA C 1", {{"0000011", 1.0, "A"}});
    makeTable(pasta, "KRDW9915.DBF", "MATRICULA C 8; PARAMTCM C 10", {{"0000011", "ABCDA"}});
    makeTable(pasta, "KRDD9910.DBF", "CODIGO C 3; DESCRICAO C 30",
              {{"001", "SALARIO"}, {"002", "GRATIFICACAO"}, {"003", "ABONO"}, {"004", "DIARIAS"}});
    // One reason per event: 001 is in force, 002 has a date and a number, 003 has status "0".
    // Event 004 has no row here, so the outer join gives it nulls: it passes both IS NULL tests
    // and only STATUS = "1" drops it.
    makeTable(pasta, "KRDW9910.DBF", "CODIGO C 3; CODTCM C 3; DATDECEXT D; NUMDECEXT C 10; STATUS C 1",
              {{"001", "101", QVariant(), QVariant(), "1"},
               {"002", "102", d("2008-03-10"), "12/2008", "1"},
               {"003", "103", QVariant(), QVariant(), "0"}});
    // The later month is written first, so the ORDER BY AM case passes only if rows are really
    // sorted. Two rows are of 2008, under different IDs, which gives the count of 2 for "2008%".
    makeTable(pasta, "KRDW9935.DBF", "ID C 5; AM C 6; DT C 12; LI C 6; C1 C 250; C2 C 250; C3 C 250; C4 C 250",
              {{"SCA", "200802", "010320081200", "000001", "0102030412345678901XX", QVariant(), QVariant(), QVariant()},
               {"SCA", "200702", "010320071200", "000001", "0102030499999999999XX", QVariant(), QVariant(), QVariant()},
               {"AP951", "200801", "010220081200", "000001", "\"AGENTE\"", QVariant(), QVariant(), QVariant()}});
    // The court's tables under a stem, in a folder of their own; the accounting files under the folder's
    // prefix.
    const QString sim = pasta + QStringLiteral("SIM/2008/03/");
    // The temporary folder starts empty, so the three nested levels are made before tables are
    // written into them.
    QDir().mkpath(sim);
    // The name is in small letters and its neighbour's in capitals, on purpose: registraTabelasSIM
    // must find both.
    makeTable(sim, "pm01ap.dbf", "AM C 6; CPF C 11; NOME C 40",
              {{"200803", "11111111111", "ANA LIMA"}, {"200802", "22222222222", "BRUNO COSTA"}});
    // The rows with a null CLASSIITEM add up to 7.5 + 2.5 = 10; the 100 classed "O" must stay out
    // of that sum. No row is classed "E", which gives the sum over nothing.
    makeTable(sim, "PM01AF.DBF", "AM C 6; MATRICULA C 8; VLITEMREMU N 12 2; CLASSIITEM C 1",
              {{"200803", "0000011", 100.0, "O"}, {"200803", "0000011", 7.5, QVariant()},
               {"200803", "0000022", 2.5, QVariant()}});
    // Both rows share CDLOTACAO and CDITEMREMU, so only CDVINCULO decides between "O" and "E".
    makeTable(pasta, "01230107.240", "CDLOTACAO C 6; CDVINCULO C 2; CDITEMREMU C 5; CLASSIITEM C 1",
              {{"001001", "01", "10001", "O"}, {"001001", "02", "10001", "E"}});
}

// Turns each row into one text with its fields joined by "|", keeping the order of the rows. A
// result without rows gives an empty list, which is what a case with {} expects.
QStringList linhas(const sql::Result &r)
{
    QStringList out;
    for (const QVariantList &row : r.rows)
        out << showRow(row);
    return out;
}

// One statement with the rows it must give, in order. The keys of params are written without the
// colon the statement puts before them.
struct Caso {
    const char *oQue;
    QString sql;
    QStringList esperado;
    QVariantMap params = {};
};

} // namespace

TEST(SqlDosArquivos, TheGeneratorsStatementsOnTheSessionsFolder)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + u'/';
    montaPasta(pasta);
    sql::Connection db(pasta);
    // In the first case AjustaNomeTabelas, given "01" and "MAR", must turn KRDDXX02.MMM into
    // KRDD0102.MAR, and the column prefixes with it, or the statement would name a table that is
    // not in the folder.
    const QList<Caso> casos = {
        {"the month's payroll template with its column prefixes, expanded for the run's month",
         krd::AjustaNomeTabelas(
             QStringLiteral("SELECT KRDDXX02.MATRICULA, KRDDXX02.LIQUIDO, KRDW9915.PARAMTCM FROM \"KRDDXX02.MMM\" "
                            "KRDDXX02 LEFT OUTER JOIN \"KRDW9915.DBF\" KRDW9915 ON (KRDW9915.MATRICULA = "
                            "KRDDXX02.MATRICULA) WHERE KRDDXX02.TIPOFOLHA = \"A\" "),
             QStringLiteral("01"), QStringLiteral("MAR")),
         {"0000011|1390|ABCDA"}},
        {"a value equal to a column's name stays a value",
         QStringLiteral("SELECT MATRICULA FROM \"KRDD0102.MAR\" KRDD0102 WHERE TIPOFOLHA = \"TIPOFOLHA\""),
         {}},
        {"LIKE tells letter case apart",
         QStringLiteral("SELECT MATRICULA FROM \"KRDD0101.MAR\" PESSOAL WHERE (OBS LIKE \"%/SAGRES%\")"),
         {"0000011"}},
        {"a blank note is null: the not-marked rows",
         QStringLiteral("SELECT MATRICULA FROM \"KRDD0101.MAR\" PESSOAL WHERE ((OBS NOT LIKE \"%/SAGRES%\") OR "
                        "(OBS IS NULL )) ORDER BY MATRICULA"),
         {"0000022", "0000033"}},
        {"events in force: no extinction date or number, active",
         QStringLiteral("SELECT Krdd9910.CODIGO, KRDW9910.CODTCM FROM \"KRDD9910.DBF\" Krdd9910 LEFT OUTER JOIN "
                        "\"KRDW9910.DBF\" KRDW9910 ON (KRDW9910.CODIGO = Krdd9910.CODIGO) WHERE "
                        "(KRDW9910.DATDECEXT IS NULL) AND (KRDW9910.NUMDECEXT IS NULL) AND (KRDW9910.STATUS = \"1\") "
                        "ORDER BY Krdd9910.CODIGO"),
         {"001|101"}},
        {"events extinct in the month, by date parameters",
         QStringLiteral("SELECT CODIGO FROM \"KRDW9910.DBF\" KRDW9910 WHERE DATDECEXT BETWEEN :DATAINI AND :DATAFIM"),
         {"002"},
         {{"DATAINI", QDate(2008, 3, 1)}, {"DATAFIM", QDate(2008, 3, 31)}}},
        {"the stored lines of a kind, every month",
         QStringLiteral("SELECT ID, AM, C1 FROM \"KRDW9935.DBF\" KRDW9935 WHERE ID = :ID ORDER BY AM"),
         {"SCA|200702|0102030499999999999XX", "SCA|200802|0102030412345678901XX"},
         {{"ID", "SCA"}}},
        {"a stored key contained in a line, as a parameter",
         QStringLiteral("SELECT AM FROM \"KRDW9935.DBF\" KRDW9935 WHERE (ID = \"SCA\") AND (C1 LIKE :CHAVE)"),
         {"200802"},
         {{"CHAVE", "%12345678901%"}}},
        {"the year's stored lines by the first four characters of AM",
         QStringLiteral("SELECT COUNT(*) FROM \"KRDW9935.DBF\" KRDW9935 WHERE AM LIKE :ANO"),
         {"2"},
         {{"ANO", "2008%"}}},
        {"two months' payrolls in one list",
         QStringLiteral("SELECT A.*, \"FEV\" MES FROM \"KRDD0102.FEV\" A UNION  SELECT A.*, \"MAR\" MES FROM "
                        "\"KRDD0102.MAR\" A ORDER BY MATRICULA, MES"),
         {"0000011|1|A|FEV", "0000011|1390|A|MAR", "0000022|900|B|MAR"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.oQue);
        // An sql::Error becomes a failure of this case alone, so the remaining cases still run.
        try {
            EXPECT_EQ(linhas(db.select(c.sql, c.params)), c.esperado);
        } catch (const sql::Error &e) {
            ADD_FAILURE() << e.what();
        }
    }
    // A path never enters a statement: the court's folder is reached only through a connection of its own.
    EXPECT_THROW(db.select(QStringLiteral("SELECT * FROM \"SIM/2008/03/PM01AP.DBF\" AGENTES")), sql::Error);
    // This path climbs out of the session's folder. EXPECT_THROW also fails on an exception of
    // another type, so the refusal has to be an sql::Error.
    EXPECT_THROW(db.select(QStringLiteral("SELECT * FROM \"../x/AP.DBF\" AGENTES")), sql::Error);
}

TEST(SqlDosArquivos, TheCourtsTablesAndTheAccountingFilesOnAConnectionOfTheirOwn)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + u'/';
    montaPasta(pasta);

    // The argument is a folder plus the beginning of the file names: "AP.DBF" below stands for
    // pm01ap.dbf on disk, and pasta() gives back the part up to the last slash.
    ConexaoPasta sim(pasta + QStringLiteral("SIM/2008/03/PM01"));
    EXPECT_EQ(sim.pasta(), pasta + QStringLiteral("SIM/2008/03/"));
    EXPECT_EQ(sim.registraTabelasSIM(), (QStringList{"AP.DBF", "AF.DBF"})); // found in any letter case
    const QVariantMap am{{QStringLiteral("AM"), QStringLiteral("200803")}};
    EXPECT_EQ(linhas(sim.conexao().select(QStringLiteral("Select * from \"AP.DBF\" AGENTES WHERE AM = :AM"), am)),
              QStringList{"200803|11111111111|ANA LIMA"});
    EXPECT_EQ(linhas(sim.conexao().select(
                  QStringLiteral("SELECT SUM(VLITEMREMU) FROM \"AF.DBF\" AF WHERE (AM = :AM) AND (CLASSIITEM IS NULL)"),
                  am)),
              QStringList{"10"});
    EXPECT_EQ(linhas(sim.conexao().select(
                  QStringLiteral("SELECT SUM(VLITEMREMU) FROM \"AF.DBF\" AF WHERE (AM = :AM) AND (CLASSIITEM = \"E\")"),
                  am)),
              QStringList{"NULL"}); // a sum over no rows; the caller counts it as 0
    // No PM01FP.DBF was written, so the name has no table on this connection.
    EXPECT_FALSE(sim.existe(QStringLiteral("FP.DBF")));

    // Here the stem lies in the session's folder itself, and arquivo(".240") leads to
    // 01230107.240.
    ConexaoPasta contabil(pasta + QStringLiteral("01230107"));
    // The statement below uses the registered name, not the file's own. This is an ASSERT because
    // that SELECT has no table to read if the registration fails.
    ASSERT_TRUE(contabil.registra(QStringLiteral("IREMUNER.240"), contabil.arquivo(QStringLiteral(".240"))));
    // There is no 01230107.480: a file that is absent is answered with false, not with an
    // exception.
    EXPECT_FALSE(contabil.registra(QStringLiteral("ENQUAD.480"), contabil.arquivo(QStringLiteral(".480"))));
    // The statement has no blanks around "=" or AND, so the SQL layer must split the words at the
    // brackets and signs.
    EXPECT_EQ(linhas(contabil.conexao().select(
                  QStringLiteral("SELECT CLASSIITEM FROM \"IREMUNER.240\" IREMUNER WHERE "
                                 "(IREMUNER.CDLOTACAO=:LOT)AND(IREMUNER.CDVINCULO=:VINC)AND(IREMUNER.CDITEMREMU=:ITEM)"),
                  {{QStringLiteral("LOT"), QStringLiteral("001001")},
                   {QStringLiteral("VINC"), QStringLiteral("02")},
                   {QStringLiteral("ITEM"), QStringLiteral("10001")}})),
              QStringList{"E"});
}
