// The two court files as the operator reaches them: Arquivos › SIAI and Arquivos › eContas, the page filled,
// the file written on the demo read back by the reader written from the layout's tables, which recomputes
// the pay amounts from the demo's tables as python3-dbfread reads them; a page the file cannot be made with
// leaves no file.
#include "selecao_na_demo.h"

#include "ui/report/frm_visualizar_criticas.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include "krd_test_source_dir.h"

namespace {

class TribunalNaDemo : public apptest::SelecaoNaDemo {
protected:
    void SetUp() override
    {
        SelecaoNaDemo::SetUp();
        ASSERT_NO_FATAL_FAILURE(loga());
        // The pay amounts are what Folha › Cálculo da Folha leaves in the payroll table.
        menu(QStringLiteral("Cálculo da Folha"))->trigger();
        ASSERT_TRUE(todas().contains(QStringLiteral("Recálculo Completo concluído"))) << todas().toStdString();
        ASSERT_TRUE(saida.isValid());
    }

    TFrm_SelecaoRelatorios *abre(const char *item)
    {
        QAction *a = menu(QLatin1String(item));
        EXPECT_NE(a, nullptr) << item;
        if (!a)
            return nullptr;
        a->trigger();
        return Frm_SelecaoRelatorios;
    }

    // The reader's verdict on `arquivo` and its summary.
    QJsonObject le(const char *leitor, const QStringList &argumentos)
    {
        int rc = -1;
        const QString lido = apptest::executa(
            QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(KRD_TEST_SOURCE_DIR "/files/court/") + QLatin1String(leitor)} + argumentos,
            &rc);
        EXPECT_EQ(rc, 0) << lido.toStdString();
        return QJsonDocument::fromJson(lido.toUtf8()).object();
    }

    QTemporaryDir saida;
};

} // namespace

TEST_F(TribunalNaDemo, TheSiaiFileOfTheFirstBimesterCarriesThePayrollsTotals)
{
    TFrm_SelecaoRelatorios *w = abre("SIAI");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->PanelSIAI->isVisibleTo(w));
    EXPECT_FALSE(w->PanelEContas->isVisibleTo(w));
    w->MemoCaminhoSIAI->setText(saida.path());
    const QString arquivo = saida.path() + QStringLiteral("/SIAI.TXT");
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(arquivo)) << todas().toStdString();
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 3) << todas().toStdString();

    const QJsonObject f = le("siai_reader.py", {arquivo, QStringLiteral("--fixture"), pasta(),
                                                QStringLiteral("--bimester"), QStringLiteral("1")});
    const QJsonObject n = f.value(QStringLiteral("count")).toObject();
    EXPECT_GT(n.value(QStringLiteral("2")).toInt(), 0);
    EXPECT_GT(n.value(QStringLiteral("7")).toInt(), 0);
    EXPECT_GT(f.value(QStringLiteral("recomputed")).toInt(), 0);

    // The run's critique log is shown.
    ASSERT_NE(Frm_VisualizarCriticas, nullptr);
    EXPECT_TRUE(Frm_VisualizarCriticas->mm_Criticas->toPlainText().contains(QStringLiteral("REGISTROS DAS FOLHAS")));
    Frm_VisualizarCriticas->close();
}

TEST_F(TribunalNaDemo, TheEContasFileOfTheFirstPeriodIsWrittenFromTheDepartmentsCourtData)
{
    TFrm_SelecaoRelatorios *w = abre("eContas");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->PanelEContas->isVisibleTo(w));
    w->EditCodMunicipioECONTAS->setText(QStringLiteral("57"));
    w->EditCodOrgaoRespECONTAS->setText(QStringLiteral("1234"));
    w->MaskEditDataPagtoEcontas->setText(QStringLiteral("31012007"));
    w->MaskEditDataPagtoEcontas2->setText(QStringLiteral("28022007"));
    w->MaskEditDataPagtoEcontas3->setText(QStringLiteral("30032007"));
    w->MaskEditDataPagtoEcontas4->setText(QStringLiteral("30042007"));
    w->MemoCaminhoECONTAS->setText(saida.path());
    const QString arquivo = saida.path() + QStringLiteral("/ECONTAS.TXT");

    // A payment date that is no date: refused, no file.
    w->MaskEditDataPagtoEcontas2->setText(QStringLiteral("30022007"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(todas(), QStringLiteral("A data de pagamento 2 não é válida (DDMMAAAA)."));
    w->MaskEditDataPagtoEcontas2->setText(QStringLiteral("28022007"));

    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(arquivo)) << todas().toStdString();
    EXPECT_EQ(mensagens->log().constLast().kind, 3) << todas().toStdString();
    const QJsonObject f = le("econtas_reader.py", {arquivo, QStringLiteral("--fixture"), pasta(),
                                                   QStringLiteral("--year"), QStringLiteral("2007")});
    const QJsonObject n = f.value(QStringLiteral("count")).toObject();
    EXPECT_GT(n.value(QStringLiteral("010")).toInt(), 0);
    EXPECT_GT(n.value(QStringLiteral("020")).toInt(), 0);
    EXPECT_GT(n.value(QStringLiteral("040")).toInt(), 0);
    EXPECT_GT(f.value(QStringLiteral("recomputed")).toInt(), 0);
    ASSERT_NE(Frm_VisualizarCriticas, nullptr);
    EXPECT_TRUE(Frm_VisualizarCriticas->mm_Criticas->toPlainText().contains(
        QStringLiteral("ARQUIVO DE CRÍTICA - GERAÇÃO ECONTAS")));
    Frm_VisualizarCriticas->close();
}
