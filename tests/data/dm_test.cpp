#include "data/dm.h"

#include "data/catalog.h"
#include "data/demo.h"
#include "data/principal.h"
#include "platform/dataset/memdataset.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

ds::DataSet *porNome(TDM &dm, const QString &nome)
{
    const QList<ds::DataSet *> todos = {
        &dm.Tab_Prefeituras,   &dm.Qry_Proventos, &dm.Qry_Cargo,     &dm.Qry_Cargos2, &dm.Qry_Lotacao,
        &dm.Qry_ConSecretario, &dm.Qry_Escolas,   &dm.Qry_Usuarios,  &dm.Qry_INSS,    &dm.Qry_IR,
        &dm.Qry_ValMensal,     &dm.Qry_Mar,       &dm.Qry_13,        &dm.Qry_Pessoal, &dm.Qry_ConsDependente,
        &dm.Qry_Comp_Dep,      &dm.Qry_Demissao,  &dm.Qry_Resc_Nova, &dm.Qry_Diarias, &dm.Qry_Bancos,
        &dm.Qry_CBO,           &dm.Tab_MunicBR,   &dm.Tab_RaisTp1,   &dm.Tab_RaisTp2};
    for (ds::DataSet *d : todos)
        if (d->name() == nome)
            return d;
    return nullptr;
}

class DMTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        krd::DemoOptions opcoes;
        opcoes.month = 3;
        s_demo = new krd::DemoInstallation(krd::createDemoInstallation(s_dir->path(), opcoes));
    }
    static void TearDownTestSuite()
    {
        delete s_demo;
        delete s_dir;
    }

    void SetUp() override
    {
        Frm_Principal = &principal;
        ASSERT_TRUE(principal.abrePasta(s_demo->databaseFolder));
        principal.PastaRaiz = s_demo->pastaRaiz;
        ASSERT_EQ(principal.CodigoEntidade, "01");
        ASSERT_EQ(principal.mes(), "MAR");
        dm = std::make_unique<TDM>();
    }
    void TearDown() override
    {
        dm.reset();
        Frm_Principal = nullptr;
    }

    static QTemporaryDir *s_dir;
    static krd::DemoInstallation *s_demo;
    TPrincipal principal;
    std::unique_ptr<TDM> dm;
};

QTemporaryDir *DMTest::s_dir = nullptr;
krd::DemoInstallation *DMTest::s_demo = nullptr;

TEST_F(DMTest, ModuleConnectsToTheSessionFolderAndIsTheGlobalInstance)
{
    EXPECT_EQ(DM, dm.get());
    EXPECT_TRUE(dm->conectado());
    EXPECT_EQ(QDir(dm->pastaBanco()), QDir(s_demo->databaseFolder));
    TDM segundo(s_demo->databaseFolder);
    EXPECT_EQ(DM, dm.get()) << "a second module must not take over the global";
}

TEST_F(DMTest, LauncherReachesTheMunicipalitiesBeforeAnyLogin)
{
    Frm_Principal = nullptr;
    TDM semSessao;
    EXPECT_FALSE(semSessao.conectado());
    semSessao.setPastaInstalacao(s_demo->pastaRaiz + QStringLiteral("/EXE"));
    ASSERT_NO_THROW(semSessao.Tab_MunicBR.open());
    EXPECT_EQ(semSessao.Tab_MunicBR.fieldByName(QStringLiteral("CDMUNI"))->asString(), "0123");
    EXPECT_THROW(semSessao.testarCBO(QStringLiteral("514320")), sql::Error);
    EXPECT_THROW(semSessao.criaTabelasRais(), xbase::Error);
}

TEST_F(DMTest, SharedDatasetsOpenOnTheDemoFolder)
{
    dm->criaTabelasRais();
    struct Caso {
        const char *dataset;
        int linhas; // -1: at least one
        const char *coluna;
        const char *primeiro; // value of `coluna` in the first row; nullptr: not checked
    };
    const int servidores = s_demo->servants;
    const Caso casos[] = {
        {"Tab_Prefeituras", 1, "CODIGO", "01"},
        {"Qry_Proventos", -1, "CODIGO", "01"},
        {"Qry_Cargo", 13, "CBO", "514320"},
        {"Qry_Cargos2", 0, nullptr, nullptr},
        {"Qry_Lotacao", 12, "CODIGO", "001000"},
        {"Qry_ConSecretario", 5, "CODIGO", "001000"},
        {"Qry_Escolas", 3, "CODIGO", "001"},
        {"Qry_Usuarios", 1, "USUARIO", "ADMIN"},
        {"Qry_INSS", 4, "ALIQUOTA", "7.65"},
        {"Qry_IR", -1, nullptr, nullptr},
        {"Qry_ValMensal", -1, nullptr, nullptr},
        {"Qry_Mar", servidores, nullptr, nullptr},
        {"Qry_13", 0, nullptr, nullptr},
        {"Qry_Pessoal", servidores, nullptr, nullptr},
        {"Qry_ConsDependente", -1, nullptr, nullptr},
        {"Qry_Comp_Dep", servidores, nullptr, nullptr},
        {"Qry_Demissao", 0, nullptr, nullptr},
        {"Qry_Resc_Nova", 0, nullptr, nullptr},
        {"Qry_Diarias", -1, nullptr, nullptr}, // the allowances of the demo month
        {"Qry_Bancos", -1, nullptr, nullptr},
        {"Qry_CBO", 13, "CBO", "111415"},
        {"Tab_MunicBR", 1, "UFMUNI", "CE"},
        {"Tab_RaisTp1", 0, nullptr, nullptr},
        {"Tab_RaisTp2", 0, nullptr, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.dataset);
        ds::DataSet *d = porNome(*dm, QString::fromLatin1(c.dataset));
        ASSERT_NE(d, nullptr);
        try {
            d->open();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        if (c.linhas < 0) {
            EXPECT_GT(d->recordCount(), 0);
        } else {
            EXPECT_EQ(d->recordCount(), c.linhas);
        }
        if (c.primeiro) {
            EXPECT_EQ(d->fieldByName(QString::fromLatin1(c.coluna))->asString(),
                      QString::fromLatin1(c.primeiro));
        }
    }
}

TEST_F(DMTest, RaisWorkTablesAreCreatedOnceAndKeptAfterwards)
{
    dm->criaTabelasRais();
    dm->Tab_RaisTp2.open();
    dm->Tab_RaisTp2.appendRecord({QStringLiteral("X")});
    dm->Tab_RaisTp2.close();
    dm->criaTabelasRais();
    dm->Tab_RaisTp2.open();
    EXPECT_EQ(dm->Tab_RaisTp2.recordCount(), 1);
    dm->Tab_RaisTp2.first();
    dm->Tab_RaisTp2.remove();
}

TEST_F(DMTest, TemplatesAreExpandedForTheSessionWhenTheQueryOpens)
{
    struct Caso {
        sql::Query TDM::*consulta;
        QStringList nomes; // file names the opened statement must name
    };
    const Caso casos[] = {
        {&TDM::Qry_Cargo, {"KRDD0105.MAR"}},
        {&TDM::Qry_Lotacao, {"KRDD0106.MAR"}},
        {&TDM::Qry_Cargos2, {"KRDD0125.MAR"}},
        {&TDM::Qry_INSS, {"KRDD9907.MAR"}},
        {&TDM::Qry_Pessoal, {"KRDD0101.MAR", "KRDD0102.MAR"}},
        {&TDM::Qry_13, {"KRDD0114.D07"}},
        {&TDM::Qry_Resc_Nova, {"KRDD0128.DBF"}},
        {&TDM::Qry_Mar, {"KRDD0102.MAR"}},
    };
    for (const Caso &c : casos) {
        sql::Query &q = (*dm).*c.consulta;
        SCOPED_TRACE(q.name().toStdString());
        ASSERT_NO_THROW(q.open());
        for (const QString &n : c.nomes)
            EXPECT_TRUE(q.sql().contains(QLatin1Char('"') + n + QLatin1Char('"'))) << q.sql().toStdString();
        EXPECT_FALSE(q.sql().contains(QLatin1String("XX"))) << q.sql().toStdString();
    }

    // A month without tables: the database error reaches the caller.
    try {
        dm->Qry_Jan.open();
        ADD_FAILURE() << "Qry_Jan opened without KRDD0102.JAN";
    } catch (const sql::Error &e) {
        EXPECT_TRUE(e.tables().contains(QStringLiteral("KRDD0102.JAN"))) << e.what();
    }
    EXPECT_FALSE(dm->Qry_Jan.active());
    EXPECT_EQ(dm->QryMes(QStringLiteral("mar")), &dm->Qry_Mar);
    EXPECT_EQ(dm->QryMes(QStringLiteral("XYZ")), nullptr);
}

TEST_F(DMTest, ReconnectingRestoresTheDesignedTemplates)
{
    dm->Qry_Cargo.open();
    ASSERT_TRUE(dm->Qry_Cargo.sql().contains(QLatin1String("KRDD0105.MAR")));
    // The next session works on another month: the module must not keep March's names.
    principal.setMes(QStringLiteral("JAN"));
    dm->conectaBanco(s_demo->databaseFolder);
    EXPECT_FALSE(dm->Qry_Cargo.active());
    EXPECT_TRUE(dm->Qry_Cargo.sql().contains(QLatin1String("KRDDXX05.MMM")));
    EXPECT_EQ(TDM::expandeModelos(dm->Qry_Cargo.sql()).contains(QLatin1String("KRDD0105.JAN")), true);
}

TEST_F(DMTest, EventCatalogueShowsCaptionsAndKeepsTheStoredCode)
{
    struct Caso {
        const char *coluna;
        const char *valor;
        const char *texto;
    };
    const Caso casos[] = {
        {"NATUREZA", "P", "Provento"},   {"NATUREZA", "D", "Desconto"},  {"NATUREZA", "X", "Vazio"},
        {"NATUREZA", "", "Vazio"},       {"NATUREZA", "p", "Vazio"},     {"PERMANEN", "P", "Permanente"},
        {"PERMANEN", "T", "Temporário"}, {"TIPO", "P", "Percentual"},    {"TIPO", "V", "Valor"},
        {"INCIDE", "L", "Líquido"},      {"INCIDE", "R", "Remuneração"}, {"INCIDE", "S", "Vazio"},
        {"INCIDEIRRF", "S", "Sim"},      {"INCIDE13", "N", "Não"},       {"INCIDEATS", "S", "Sim"},
        {"INCIDEFER", "", "Vazio"},
    };
    ds::DataSet &q = dm->Qry_Proventos;
    q.open();
    ASSERT_TRUE(q.locate(QStringLiteral("CODIGO"), QStringLiteral("K6")));
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + "=" + c.valor);
        EXPECT_EQ(TDM::TextoCodigoEvento(QString::fromLatin1(c.coluna), QString::fromUtf8(c.valor)),
                  QString::fromUtf8(c.texto));
        // The same through the dataset's field, on a row edited but never posted.
        q.edit();
        ds::Field *f = q.fieldByName(QString::fromLatin1(c.coluna));
        f->setValue(QString::fromUtf8(c.valor));
        EXPECT_EQ(f->displayText(), QString::fromUtf8(c.texto));
        EXPECT_EQ(f->asString(), QString::fromUtf8(c.valor)) << "the stored code stays";
        q.cancel();
    }
    // K6 is a deduction of the net; INCIDEADI has no caption.
    EXPECT_EQ(q.fieldByName(QStringLiteral("NATUREZA"))->displayText(), "Desconto");
    EXPECT_EQ(q.fieldByName(QStringLiteral("INCIDE"))->text(), "Líquido");
    EXPECT_EQ(TDM::TextoCodigoEvento(QStringLiteral("INCIDEADI"), QStringLiteral("S")), QString());
    const ds::Field *adi = q.fieldByName(QStringLiteral("INCIDEADI"));
    EXPECT_EQ(adi->displayText(), adi->asString());

    // The captions survive a re-pointing of the query.
    dm->Qry_Proventos.setSql(QStringLiteral("SELECT * FROM \"KRDD9910.DBF\" P WHERE CODIGO = :C"));
    dm->Qry_Proventos.paramByName(QStringLiteral("C")).setAsString(QStringLiteral("01"));
    dm->Qry_Proventos.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NATUREZA"))->displayText(), "Provento");
}

TEST_F(DMTest, TestarCBOFindsListedCodesOnly)
{
    const struct {
        const char *codigo;
        bool existe;
    } casos[] = {{"514320", true}, {" 111415 ", true}, {"999999", false},
                 {"51432", false}, {"", false},        {"514320' OR '1'='1", false}};
    for (const auto &c : casos)
        EXPECT_EQ(dm->testarCBO(QString::fromLatin1(c.codigo)), c.existe) << c.codigo;
    // The installation's tables were never copied into the database folder: they are reached by path.
    EXPECT_FALSE(QFileInfo::exists(s_demo->databaseFolder + QStringLiteral("CBOTOTAL.DBF")));
}

TEST_F(DMTest, RepointingMovesEveryDatasetToTheOtherFolder)
{
    QTemporaryDir outra;
    ASSERT_TRUE(outra.isValid());
    {
        auto t = krd::createTable(outra.path(), QStringLiteral("KRDD9924.DBF"));
        t->append({QStringLiteral("009"), QStringLiteral("ESCOLA DA OUTRA PASTA"), QVariant()});
    }
    dm->Qry_Escolas.open();
    dm->Tab_Prefeituras.open();
    ASSERT_EQ(dm->Qry_Escolas.recordCount(), 3);

    dm->conectaBanco(outra.path());
    EXPECT_FALSE(dm->Qry_Escolas.active());
    EXPECT_FALSE(dm->Tab_Prefeituras.active());
    EXPECT_EQ(dm->pastaBanco(), outra.path());
    for (const ds::Table *t : {&dm->Tab_Prefeituras, &dm->Tab_Fechamento, &dm->ApolloTab_Pessoal,
                               &dm->ApolloTab_Folha, &dm->Tab_RaisTp1})
        EXPECT_EQ(t->databaseName(), outra.path()) << t->name().toStdString();
    dm->Qry_Escolas.open();
    ASSERT_EQ(dm->Qry_Escolas.recordCount(), 1);
    EXPECT_EQ(dm->Qry_Escolas.fieldByName(QStringLiteral("ESCOLA"))->asString(), "ESCOLA DA OUTRA PASTA");
    // The entity register is not in the other folder: its error reaches the caller.
    EXPECT_THROW(dm->Tab_Prefeituras.open(), xbase::Error);
    // The installation tables stay reachable after the connection was renewed.
    EXPECT_TRUE(dm->testarCBO(QStringLiteral("514320")));
    dm->Tab_MunicBR.open();
    EXPECT_EQ(dm->Tab_MunicBR.recordCount(), 1);

    // A folder that does not exist leaves the module disconnected, never half pointed.
    EXPECT_THROW(dm->conectaBanco(outra.filePath(QStringLiteral("nao_existe"))), sql::Error);
    EXPECT_FALSE(dm->conectado());
    EXPECT_FALSE(dm->Tab_MunicBR.active());
    EXPECT_THROW(dm->Qry_Escolas.open(), sql::Error);
}

TEST_F(DMTest, PersonnelLookupsFollowThePositions)
{
    dm->Qry_Cargo.open();
    dm->Qry_Lotacao.open();
    dm->Qry_Pessoal.open();
    ASSERT_GT(dm->Qry_Pessoal.recordCount(), 0);
    for (dm->Qry_Pessoal.first(); !dm->Qry_Pessoal.eof(); dm->Qry_Pessoal.next()) {
        const QString funcao = dm->Qry_Pessoal.fieldByName(QStringLiteral("FUNCAO"))->asString();
        ASSERT_TRUE(dm->Qry_Cargo.locate(QStringLiteral("CODIGO"), funcao)) << funcao.toStdString();
        EXPECT_EQ(dm->Qry_Pessoal.fieldByName(QStringLiteral("LOOKCBO"))->asString(),
                  dm->Qry_Cargo.fieldByName(QStringLiteral("CBO"))->asString());
    }
    // The servant's note is OBS, the payroll row's OBS_1.
    EXPECT_NE(dm->Qry_Pessoal.findField(QStringLiteral("OBS")), nullptr);
    EXPECT_NE(dm->Qry_Pessoal.findField(QStringLiteral("OBS_1")), nullptr);

    dm->Qry_ConsDependente.open();
    ASSERT_GT(dm->Qry_ConsDependente.recordCount(), 0);
    const QString lotacao = dm->Qry_ConsDependente.fieldByName(QStringLiteral("LOTACAO"))->asString();
    const QVariant secretaria = dm->Qry_Lotacao.lookup(QStringLiteral("CODIGO"), lotacao.left(3) + "000",
                                                       QStringLiteral("DESCRICAO"));
    ASSERT_FALSE(secretaria.toString().isEmpty());
    EXPECT_EQ(dm->Qry_ConsDependente.fieldByName(QStringLiteral("SECRETARIA"))->asString(),
              secretaria.toString());
    EXPECT_FALSE(dm->Qry_ConsDependente.fieldByName(QStringLiteral("LOOKFUNCAO"))->asString().isEmpty());
}

TEST_F(DMTest, TableColumnTestIgnoresLetterCase)
{
    const struct {
        const char *tabela;
        const char *campo;
        bool tem;
    } casos[] = {{"KRDW0001.DBF", "ANO_MES", true},  {"krdw0001.dbf", "ano_mes", true},
                 {"KRDW0001", "Ano_Mes", true},      {"KRDW0001.DBF", "VerBanco", true},
                 {"KRDW9915.DBF", "calcinss", true}, {"KRDW0001.DBF", "CALCINSS", false}};
    for (const auto &c : casos)
        EXPECT_EQ(dm->TabelaTemCampo(QString::fromLatin1(c.tabela), QString::fromLatin1(c.campo)), c.tem)
            << c.tabela << " " << c.campo;
    EXPECT_THROW(dm->TabelaTemCampo(QStringLiteral("KRDW9999.DBF"), QStringLiteral("X")), xbase::Error);
}

TEST_F(DMTest, ExclusiveOpenWorksAfterQueriesUsedTheTable)
{
    dm->Qry_Escolas.open();
    dm->Qry_Escolas.close();
    // The connection still holds the file, as the engine does for every table a statement named.
    const QString caminho = xbase::resolvePath(s_demo->databaseFolder, QStringLiteral("KRDD9924.DBF"));
    ASSERT_THROW(xbase::Table::open(caminho, xbase::OpenMode::Exclusive), xbase::Error);

    ASSERT_NO_THROW(dm->abreExclusiva(QStringLiteral("krdd9924.dbf")));
    EXPECT_TRUE(dm->Tab_Fechamento.exclusive());
    dm->Tab_Fechamento.pack();
    EXPECT_EQ(dm->Tab_Fechamento.recordCount(), 3);
    dm->Tab_Fechamento.close();
    dm->Qry_Escolas.open();
    EXPECT_EQ(dm->Qry_Escolas.recordCount(), 3);
}

TEST(DMTextosNumericos, NumbersShowWithTheProgramsMasks)
{
    krd::instalaTextosNumericos();
    ds::MemDataSet m;
    m.addFieldDef(QStringLiteral("VALOR"), ds::FieldType::Float, 12, 2);
    m.addFieldDef(QStringLiteral("QTD"), ds::FieldType::Integer);
    m.addFieldDef(QStringLiteral("NOME"), ds::FieldType::String, 10);
    m.createDataSet();
    ds::Field *valor = m.fieldByName(QStringLiteral("VALOR"));
    ds::Field *qtd = m.fieldByName(QStringLiteral("QTD"));
    const struct {
        QVariant valor;
        const char *formato;
        const char *exibido;
        const char *edicao;
    } casos[] = {
        {1234.5, "", "1234,5", "1234,5"}, {1234.5, "#,##0.00", "1.234,50", "1234,5"},
        {999.9, "", "999,9", "999,9"},    {11.11, "0.00", "11,11", "11,11"},
        {3000.0, "", "3000", "3000"},     {-0.5, "#,##0.00", "-0,50", "-0,5"},
        {QVariant(), "#,##0.00", "", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor.toString().toStdString() + " " + c.formato);
        valor->displayFormat = QString::fromLatin1(c.formato);
        m.append();
        valor->setValue(c.valor);
        EXPECT_EQ(valor->displayText(), QString::fromLatin1(c.exibido));
        EXPECT_EQ(valor->text(), QString::fromLatin1(c.edicao));
        m.cancel();
    }
    m.append();
    qtd->setValue(42);
    m.fieldByName(QStringLiteral("NOME"))->setValue(QStringLiteral("A,B"));
    EXPECT_EQ(qtd->displayText(), "42");
    qtd->displayFormat = QStringLiteral("000");
    EXPECT_EQ(qtd->displayText(), "042");
    EXPECT_EQ(m.fieldByName(QStringLiteral("NOME"))->displayText(), "A,B");
    m.cancel();
}

} // namespace
