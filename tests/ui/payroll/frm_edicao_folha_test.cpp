// The browser of generated payrolls on a demo month closed by the closing: the grid, both reports on the row
// the operator selected, the removals through the window and its pack on close, and its button in the
// closing window.
#include "ui/payroll/frm_edicao_folha.h"

#include "ui/report/ui_report_support.h"

#include "common/numberformat.h"
#include "data/demo.h"
#include "data/principal.h"
#include "payroll/fechamento_folha.h"
#include "platform/dataset/datasetmodel.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"
#include "reports/rel_gera_folha.h"
#include "ui/base/dbcontrols.h"
#include "ui/payroll/frm_folha.h"
#include "ui/report/qz_tpl_rel_bas_lista.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace {

// The session, with the main window's hook after a month's closing was removed.
class SessaoTeste : public TPrincipal {
public:
    QStringList exclusoes;
    void AposExclusaoFolha(const QString &mes, const QString &ano) override { exclusoes << mes + "/" + ano; }
};

class JanelaEdicaoFolha : public ::testing::Test {
protected:
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    SessaoTeste sessao;
    krd::ScriptedMessages mensagens;
    std::unique_ptr<sql::Connection> db;

    virtual QString ano() const { return "2007"; }

    void SetUp() override
    {
        uirtest::ensureApp();
        krd::installReportPreview(); // as the program's main window does
        demo = krd::createDemoInstallation(dir.path(), {12, 3, 2007});
        Frm_Principal = &sessao;
        ASSERT_TRUE(sessao.abrePasta(demo.databaseFolder, demo.mes));
        sessao.PrefixoIntegracao = demo.prefixo;
        sessao.setAno(ano());
        db = std::make_unique<sql::Connection>(demo.databaseFolder);
        // The month as the calculation leaves it, then its general closing.
        {
            auto f = xbase::Table::open(
                xbase::resolvePath(demo.databaseFolder, "KRDD" + demo.entidade + "02." + demo.mes));
            for (int r = 1; r <= f->recordCount(); ++r) {
                const double salario = f->value(r, f->fieldIndex("SALARIO")).toDouble();
                const double inss = std::round(salario * 8) / 100;
                f->setValue(r, f->fieldIndex("INSS"), inss);
                f->setValue(r, f->fieldIndex("REMUNTOT"), salario);
                f->setValue(r, f->fieldIndex("LIQUIDO"), salario - inss);
            }
        }
        krd::FechamentoFolha f(sessao, *db);
        f.VinculosAtivo = "12";
        f.VinculosPensionista = "3";
        f.VinculosInativo = "4";
        f.FormShow();
        ASSERT_TRUE(f.SBFOLHA_GERALClick()) << mensagens.texts().join("\n").toStdString();
        mensagens.clear();
    }
    void TearDown() override
    {
        db.reset();
        Frm_Principal = nullptr;
    }

    QString arquivo(const QString &nome) const { return xbase::resolvePath(demo.databaseFolder, nome); }

    // Selects a grid row the way the operator does.
    static void seleciona(TFrm_EdicaoFolha &janela, int linha)
    {
        janela.DBGrid1->setCurrentIndex(janela.DBGrid1->model()->index(linha, 0));
    }
};

class JanelaEdicaoFolha2006 : public JanelaEdicaoFolha {
protected:
    QString ano() const override { return "2006"; }
};

} // namespace

TEST_F(JanelaEdicaoFolha, TheGridListsTheMonthAndBothReportsTakeTheSelectedRowsCompetence)
{
    TFrm_EdicaoFolha janela(nullptr, *db, &sessao);
    janela.show();
    ds::DataSet &q = janela.Qry_Folha;
    ASSERT_TRUE(q.active());
    ASSERT_GE(q.recordCount(), 3);
    const ds::DataSetModel *modelo = janela.DBGrid1->dataSetModel();
    ASSERT_NE(modelo, nullptr);
    EXPECT_EQ(modelo->rowCount(), q.recordCount());
    QStringList titulos;
    for (int c = 0; c < modelo->columnCount(); ++c)
        titulos << modelo->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos,
              (QStringList{"Seq.", "Tipo", "Órgão", "Unidade", "Mês", "Ano", "Emissão", "Orçamentário",
                           "Extra-Orçam.", "Remuneração", "Descontos", "Líquido", "Lotações"}));
    EXPECT_EQ(modelo->data(modelo->index(0, 1)).toString(), krd::SiglaTipoFolha(q["TIPOFOLHA"]->asString()));
    EXPECT_EQ(modelo->data(modelo->index(0, 11)).toString(),
              krd::formatFloat(u"#,##0.00", q["TOTLIQUIDO"]->asFloat()));
    EXPECT_TRUE(janela.LabelContrato->text().contains("03/2007"));

    seleciona(janela, 1);
    ASSERT_EQ(q.recNo(), 2);
    const QString sequencial = q["SEQUENCIAL"]->asString();
    double liquido = 0;
    for (int r = 0; r < q.recordCount(); ++r)
        liquido += q.valueAt(r, q["TOTLIQUIDO"]->index()).toDouble();

    // Totals: the entity, the competence of the selected row and the month's totals; the row stays selected.
    QStringList linhas;
    {
        uirtest::HookGuard hook([&](TQzFrmReportPreview &w) {
            EXPECT_NE(dynamic_cast<TRelGeraFolha *>(w.RelatorioExibido), nullptr);
            linhas = uirtest::docLines(*w.QzQRPreview->document());
        });
        janela.SpeedButton1->click();
    }
    ASSERT_FALSE(linhas.isEmpty()) << mensagens.texts().join("\n").toStdString();
    EXPECT_TRUE(linhas.join("\n").contains("COMPETÊNCIA  03 / 2007"));
    EXPECT_TRUE(linhas.join("\n").contains(janela.edicao.entityName()));
    EXPECT_TRUE(linhas.join("\n").contains(krd::formatFloat(u"#,##0.00", liquido)));
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(q["SEQUENCIAL"]->asString(), sequencial);

    // The list prints the grid's columns under the same title.
    linhas.clear();
    bool paisagem = false;
    {
        uirtest::HookGuard hook([&](TQzFrmReportPreview &w) {
            ASSERT_NE(fQZTPLRELBASLista, nullptr);
            EXPECT_EQ(fQZTPLRELBASLista->lblTitulo->caption, "COMPETÊNCIA  03 / 2007");
            paisagem = fQZTPLRELBASLista->QzQRMain.page.landscape;
            linhas = uirtest::docLines(*w.QzQRPreview->document());
        });
        janela.SpeedButton2->click();
    }
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_TRUE(paisagem); // thirteen columns are wider than a portrait page
    EXPECT_TRUE(linhas.join("\n").contains("Seq.")) << linhas.join("\n").toStdString();
    EXPECT_TRUE(linhas.join("\n").contains(sequencial));
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_TRUE(mensagens.log().isEmpty()) << mensagens.texts().join("\n").toStdString();
    janela.close();
}

TEST_F(JanelaEdicaoFolha2006, RemovalsActOnTheRowSelectedBeforePrintingAndTheWindowPacksOnClose)
{
    TFrm_EdicaoFolha janela(nullptr, *db, &sessao);
    janela.show();
    ds::DataSet &q = janela.Qry_Folha;
    ASSERT_GE(q.recordCount(), 3);
    const int total = q.recordCount();
    seleciona(janela, 2);
    const QString sequencial = q["SEQUENCIAL"]->asString();
    {
        uirtest::HookGuard hook([](TQzFrmReportPreview &) {});
        janela.SpeedButton1->click();
    }
    mensagens.answer(krd::mrYes);
    janela.SBFOLHA->click();
    EXPECT_EQ(mensagens.texts(), (QStringList{"Confirma Exclusão da Folha " + sequencial + " ?",
                                              "Exclusão Realizada com Sucesso"}));
    EXPECT_EQ(janela.DBGrid1->dataSetModel()->rowCount(), total - 1);
    EXPECT_FALSE(q.locate("SEQUENCIAL", sequencial));
    EXPECT_TRUE(sessao.exclusoes.isEmpty());

    // The month: the main window's hook is told which month went.
    mensagens.clear();
    mensagens.answer(krd::mrYes);
    janela.SpeedButton3->click();
    EXPECT_EQ(mensagens.texts(), (QStringList{"Confirma a exclusão de todos os registros da folha?",
                                              "Exclusão Realizada com Sucesso"}));
    EXPECT_EQ(sessao.exclusoes, QStringList{"03/2006"});
    EXPECT_EQ(janela.DBGrid1->dataSetModel()->rowCount(), 0);
    EXPECT_TRUE(janela.LabelContrato->text().contains("Folhas: 0"));

    // Closing packs both tables, and nothing is left flagged.
    mensagens.clear();
    janela.SpeedButtonFechar->click();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(mensagens.log().isEmpty());
    auto t = xbase::Table::open(arquivo("KRDW9934.DBF"), xbase::OpenMode::ReadOnly);
    EXPECT_EQ(t->recordCount(), 0);
}

TEST_F(JanelaEdicaoFolha, TheClosingWindowOpensTheBrowserOnItsConnection)
{
    TFrm_Folha folha(nullptr, *db, &sessao);
    folha.FormShow();
    EXPECT_FALSE(folha.SpeedButton3->isHidden());
    int linhas = -1;
    bool global = false;
    QTimer::singleShot(0, [&] {
        auto *janela = qobject_cast<TFrm_EdicaoFolha *>(QApplication::activeModalWidget());
        ASSERT_NE(janela, nullptr);
        global = Frm_EdicaoFolha == janela;
        linhas = janela->Qry_Folha.recordCount();
        janela->SpeedButtonFechar->click();
    });
    folha.SpeedButton3->click();
    EXPECT_TRUE(global);
    EXPECT_GT(linhas, 0);
    EXPECT_EQ(Frm_EdicaoFolha, nullptr);
}
