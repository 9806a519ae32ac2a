#include "data/dmproc.h"

#include "data/catalog.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QTemporaryDir>

#include "platform/sql/sql_printers.h"

#include <gtest/gtest.h>

namespace {

class Processamento : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta;
    sql::Connection db;
    std::unique_ptr<TDMProc> dm;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + QLatin1Char('/');
        krd::createTable(pasta, QStringLiteral("KRDW0001.DBF"));
        db.open(pasta);
        dm = std::make_unique<TDMProc>(db);
        dm->setPastaDados(pasta);
    }
};

TEST_F(Processamento, MonthNameOfTheControlRow)
{
    const struct {
        const char *anoMes;
        const char *nomeMes;
    } casos[] = {{"200701", "JAN"}, {"200703", "MAR"}, {"200712", "DEZ"}, {"200713", ""}, {"2007", ""}};

    auto &t = dm->TabControle;
    t.open();
    for (const auto &c : casos) {
        t.append();
        t.fieldByName("ANO_MES")->setValue(QString::fromLatin1(c.anoMes));
        t.fieldByName("FPFECHAMEN")->setValue(QDate(2007, 3, 31));
        t.post();
        EXPECT_EQ(t.fieldByName("CALC_NOMEMES")->asString(), c.nomeMes) << c.anoMes;
    }
    t.close();
    EXPECT_EQ(xbase::Table::open(pasta + "KRDW0001.DBF")->recordCount(), 5) << "the rows reach the file";
}

TEST_F(Processamento, PackRefusesWhatItCannotPack)
{
    auto &t = dm->TabControle;
    try {
        dm->DBasePack_DMProc(t);
        FAIL() << "a closed table was packed";
    } catch (const ds::Error &e) {
        EXPECT_EQ(e.message(), "A Tabela deve estar Aberta para Compactação");
    }

    t.open();
    try {
        dm->DBasePack_DMProc(t);
        FAIL() << "a shared table was packed";
    } catch (const ds::Error &e) {
        EXPECT_EQ(e.message(), "A Tabela deve estar aberta em modo exclusivo para compactação");
    }
    t.close();

    dm->Qry_Auxiliar.setSql(QStringLiteral("SELECT ANO_MES FROM \"KRDW0001.DBF\" CONTROLE"));
    dm->Qry_Auxiliar.open();
    try {
        dm->DBasePack_DMProc(dm->Qry_Auxiliar);
        FAIL() << "a query was packed";
    } catch (const ds::Error &e) {
        EXPECT_EQ(e.message(), "Table must be either of Paradox or dBASE type to pack");
    }
}

TEST_F(Processamento, PackRemovesDeletedRowsAndLeavesTheTableOpen)
{
    {
        auto f = xbase::Table::open(pasta + "KRDW0001.DBF");
        f->append({"200701"});
        f->append({"200702"});
        f->append({"200703"});
        f->setDeleted(2, true);
    }
    auto &t = dm->TabControle;
    t.setExclusive(true);
    t.open();
    dm->DBasePack_DMProc(t);
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.fieldByName("ANO_MES")->asString(), "200701");
    t.close();
    EXPECT_EQ(xbase::Table::open(pasta + "KRDW0001.DBF")->recordCount(), 2);
}

TEST_F(Processamento, SimTablesAreNamedByThePrefix)
{
    krd::createTable(pasta, QStringLiteral("01230107AF.DBF"));
    dm->ApontaTabelasSIM(pasta, QStringLiteral("01230107"));
    EXPECT_EQ(dm->Tabela_AGENTESPUBLICOSDAFOLHA.tableName(), "01230107AF.DBF");
    EXPECT_EQ(dm->Tabela_Principal.tableName(), "01230107AP.DBF");
    EXPECT_EQ(dm->Tabela_FOLHAPAGAMENTO.tableName(), "01230107FP.DBF");
    dm->Tabela_AGENTESPUBLICOSDAFOLHA.open();
    EXPECT_TRUE(dm->Tabela_AGENTESPUBLICOSDAFOLHA.findField("AM"));
    EXPECT_THROW(dm->Tabela_Principal.open(), xbase::Error) << "a missing SIM file fails its opening";

    for (const char *prefixo : {"../x", "a/b", "a\\b", ""})
        EXPECT_THROW(dm->ApontaTabelasSIM(pasta, QString::fromLatin1(prefixo)), ds::Error) << prefixo;
    EXPECT_EQ(dm->Tabela_Principal.tableName(), "01230107AP.DBF") << "a refused prefix re-points nothing";
}

} // namespace
