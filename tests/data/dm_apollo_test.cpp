#include "data/dm_apollo.h"

#include "common/messages.h"
#include "data/catalog.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/sql/sql_printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The employee being calculated, as the maintenance module's personnel table would hold him.
struct Funcionario {
    ds::MemDataSet tabela{QStringLiteral("ApolloTabPessoalDOS")};
    Funcionario(const QString &obs, const QDate &opcao)
    {
        tabela.addField(QStringLiteral("MATRICULA"), ds::FieldType::String, 7);
        tabela.addField(QStringLiteral("OBS"), ds::FieldType::String, 60);
        tabela.addField(QStringLiteral("DTOPCAO"), ds::FieldType::Date);
        tabela.createDataSet();
        tabela.appendRecord({QStringLiteral("0000019"), obs, opcao.isValid() ? QVariant(opcao) : QVariant()});
    }
};

struct CasoBases {
    const char *descricao;
    const char *obs;
    bool comOpcao;
    double proventos, descontos, remuneracaoIrrf, deducaoIrrf, remuneracao;
    double liquido, baseIrrf, baseInss;
    std::optional<double> fgts; // empty: the field stays null
};

class BasesDoCalculo : public ::testing::TestWithParam<CasoBases> {};

TEST_P(BasesDoCalculo, CalculatedFieldsFollowTheEmployee)
{
    const CasoBases &c = GetParam();
    sql::Connection db;
    TDM_Apollo dm(db);
    Funcionario funcionario(QString::fromUtf8(c.obs), c.comOpcao ? QDate(2001, 3, 10) : QDate());
    dm.PessoalCalculo = &funcionario.tabela;

    auto &bases = dm.CDS_BASES_CALCULOS_FOLHA;
    bases.createDataSet();
    bases.appendRecord(
        {c.proventos, c.descontos, c.remuneracaoIrrf, c.deducaoIrrf, c.remuneracao, 1000.0, 0.0});

    EXPECT_DOUBLE_EQ(bases.fieldByName("CALC_VALORLIQUIDO")->asFloat(), c.liquido);
    EXPECT_DOUBLE_EQ(bases.fieldByName("CALC_TOTALBASECAL_IRRF")->asFloat(), c.baseIrrf);
    EXPECT_DOUBLE_EQ(bases.fieldByName("CALC_TOTALBASECAL_INSS")->asFloat(), c.baseInss);
    const ds::Field *fgts = bases.fieldByName("CALC_FGTS");
    if (c.fgts) {
        ASSERT_FALSE(fgts->isNull());
        EXPECT_DOUBLE_EQ(fgts->asFloat(), *c.fgts);
    } else {
        EXPECT_TRUE(fgts->isNull()) << "without an option date CALC_FGTS is empty, not " << fgts->asFloat();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, BasesDoCalculo,
    ::testing::Values(
        CasoBases{"optante", "", true, 1500, 300, 1200, 200, 1000, 1200, 1000, 1000, 80.0},
        CasoBases{"sem_opcao", "", false, 1500, 300, 1200, 200, 1000, 1200, 1000, 1000, std::nullopt},
        CasoBases{"sem_desconto_inss", "#MAT2# S/D", true, 1500, 0, 1200, 0, 3000, 1500, 1200, 0, 240.0},
        CasoBases{"deducao_maior_que_base", "", false, 800, 100, 500, 700, 800, 700, 0, 800, std::nullopt},
        CasoBases{"liquido_negativo_mantido", "", false, 500, 650, 500, 0, 500, -150, 500, 500,
                  std::nullopt}),
    [](const auto &info) { return std::string(info.param.descricao); });

TEST(BasesDoCalculoSemFuncionario, ReadsAnEmptyRecordWhenNothingIsWired)
{
    sql::Connection db;
    TDM_Apollo dm(db);
    auto &bases = dm.CDS_BASES_CALCULOS_FOLHA;
    bases.createDataSet();
    bases.appendRecord({100.0, 0.0, 0.0, 0.0, 100.0});
    EXPECT_DOUBLE_EQ(bases.fieldByName("CALC_TOTALBASECAL_INSS")->asFloat(), 100.0);
    EXPECT_TRUE(bases.fieldByName("CALC_FGTS")->isNull());
}

TEST(ListaDeEventos, KeepsTheColumnsInTheirOrder)
{
    sql::Connection db;
    TDM_Apollo dm(db);
    auto &lista = dm.CDS_FolhaProvDesc;
    lista.createDataSet();
    lista.appendRecord(
        {"01", "SALARIO BASE", "SAL", "1", 30.0, 0.0, 0.0, 3000.0, "P", "0", "S", "S", "", "P", "S"});
    EXPECT_EQ(lista.fieldByName("CODIGO")->asString(), "01");
    EXPECT_DOUBLE_EQ(lista.fieldByName("QTD")->asFloat(), 30.0);
    EXPECT_DOUBLE_EQ(lista.fieldByName("VALOR")->asFloat(), 3000.0);
    EXPECT_EQ(lista.fieldByName("NATUREZA")->asString(), "P");
    EXPECT_EQ(lista.fieldByName("FORMA_CALC")->asString(), "0");
    EXPECT_EQ(lista.fieldByName("INCIDEADI")->asString(), "S");
    EXPECT_EQ(lista.fieldByName("DESCRICAO")->size(), 40) << "the catalogue's width";
}

// A database folder with the classes and levels of positions.
class ClassesENiveis : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta;
    sql::Connection db;
    std::unique_ptr<TDM_Apollo> dm;
    ds::MemDataSet cargo{QStringLiteral("ApolloTabCargosDOS")};
    krd::ScriptedMessages mensagens;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + QLatin1Char('/');
        auto classes = krd::createTable(pasta, QStringLiteral("KRDW9936.DBF"));
        classes->append({"A", "CLASSE A", "001"});
        classes->append({"B", "CLASSE B", "001"});
        classes.reset();
        auto niveis = krd::createTable(pasta, QStringLiteral("KRDW9937.DBF"));
        niveis->append({"A", "1", "NIVEL A1", "001", 1000.0});
        niveis->append({"A", "2", "NIVEL A2", "001", 1100.0});
        niveis->append({"B", "1", "NIVEL B1", "001", 1500.0});
        niveis->append({"A", "1", "OUTRO CARGO", "002", 900.0});
        niveis.reset();

        db.open(pasta);
        dm = std::make_unique<TDM_Apollo>(db);
        dm->setPastaDados(pasta);
        cargo.addField(QStringLiteral("CODIGO"), ds::FieldType::String, 3);
        cargo.createDataSet();
        cargo.appendRecord({QStringLiteral("001")});
        dm->CargoMantido = &cargo;
    }

    QStringList niveisMostrados()
    {
        QStringList r;
        auto &q = dm->Qry_Nivel;
        for (q.first(); !q.eof(); q.next())
            r << q.fieldByName("CODCLASSE")->asString() + q.fieldByName("CODNIVEL")->asString();
        return r;
    }

    // KRDW9937.DBF as an independent reader sees it: one "class/level/position/value" per live record.
    QString lidoPorFora()
    {
        db.releaseTables();
        QProcess py;
        py.start(
            "/usr/bin/python3",
            {"-c",
             "import sys, dbfread; t = dbfread.DBF(sys.argv[1]);"
             "print(' '.join('%s/%s/%s/%.2f' % (r['CODCLASSE'], r['CODNIVEL'], r['CODCARGO'], r['VALOR'])"
             " for r in t))",
             pasta + "KRDW9937.DBF"});
        EXPECT_TRUE(py.waitForFinished(30000));
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed() + py.readAllStandardError();
    }
};

TEST_F(ClassesENiveis, LevelsFollowTheCurrentClass)
{
    dm->Tab_Classe.open();
    EXPECT_EQ(niveisMostrados(), (QStringList{"A1", "A2"}));
    dm->Tab_Classe.next();
    EXPECT_EQ(niveisMostrados(), (QStringList{"B1"}));
}

TEST_F(ClassesENiveis, NewRowsTakeThePositionAndTheClass)
{
    cargo.edit();
    cargo.fieldByName("CODIGO")->setValue("007");
    cargo.post();
    dm->Tab_Classe.open();
    dm->Tab_Classe.append();
    EXPECT_EQ(dm->Tab_Classe.fieldByName("CODCARGO")->asString(), "007");
    dm->Tab_Classe.cancel();

    dm->Tab_Classe.last(); // class B of position 001
    dm->Tab_Nivel.open();
    dm->Tab_Nivel.append();
    EXPECT_EQ(dm->Tab_Nivel.fieldByName("CODCARGO")->asString(), "007");
    EXPECT_EQ(dm->Tab_Nivel.fieldByName("CODCLASSE")->asString(), "B");
    dm->Tab_Nivel.cancel();
}

TEST_F(ClassesENiveis, PostedAndRemovedLevelsReachTheFile)
{
    dm->Tab_Classe.open();
    dm->Tab_Classe.last(); // class B
    auto &q = dm->Qry_Nivel;
    q.append();
    EXPECT_EQ(q.fieldByName("CODCLASSE")->asString(), "B");
    EXPECT_EQ(q.fieldByName("CODCARGO")->asString(), "001");
    q.fieldByName("CODNIVEL")->setValue("2");
    q.fieldByName("DESCRICAO")->setValue("NIVEL B2");
    q.fieldByName("VALOR")->setValue(1650.0);
    q.post();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(lidoPorFora(),
              "A/1/001/1000.00 A/2/001/1100.00 B/1/001/1500.00 A/1/002/900.00 B/2/001/1650.00");

    // A level whose code was left blank can still be changed.
    q.append();
    q.fieldByName("VALOR")->setValue(10.0);
    q.post();
    q.edit();
    q.fieldByName("VALOR")->setValue(20.0);
    q.post();
    EXPECT_EQ(lidoPorFora(),
              "A/1/001/1000.00 A/2/001/1100.00 B/1/001/1500.00 A/1/002/900.00 B/2/001/1650.00 B//001/20.00");

    dm->Tab_Classe.first(); // class A: levels A1, A2
    q.first();
    q.remove();
    EXPECT_FALSE(q.updatesPending()) << "a removed level must not wait for a later post";
    EXPECT_EQ(lidoPorFora(), "A/2/001/1100.00 B/1/001/1500.00 A/1/002/900.00 B/2/001/1650.00 B//001/20.00");
}

TEST_F(ClassesENiveis, NoClassCancelsANewLevelWithoutAMessage)
{
    // Remove every class so the class table is empty.
    {
        auto classes = xbase::Table::open(pasta + "KRDW9936.DBF");
        for (int r = 1; r <= classes->recordCount(); ++r)
            classes->setDeleted(r, true);
    }
    dm->Tab_Classe.open();
    ASSERT_TRUE(dm->Tab_Classe.isEmpty());
    dm->Qry_Nivel.open();
    EXPECT_THROW(dm->Qry_Nivel.append(), krd::SilentAbort);
    EXPECT_EQ(dm->Qry_Nivel.state(), ds::State::Browse);
    EXPECT_TRUE(mensagens.log().isEmpty());
}

} // namespace
