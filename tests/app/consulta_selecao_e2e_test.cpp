// The selection query as the operator reaches it: a report kind that reads the selected servants, chosen in the
// main window's menu, runs the selection from the selection window's filters before its report.
#include "programa_na_demo.h"

#include "data/dm.h"
#include "data/dm_filtro.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "ui/base/run_action.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class SelecaoConsultaNaDemo : public apptest::ProgramaNaDemo {
protected:
    void SetUp() override
    {
        // A kind of this test that reads the selection: what it was handed is kept.
        krd::kinds::registerKind({QStringLiteral("LISTA_DO_TESTE"), QStringLiteral("Lista do teste"),
                                  QStringLiteral("Relatórios"),
                                  [this](krd::kinds::Context &c) {
                                      ++execucoes;
                                      recebido = c.selection;
                                      linhas = c.selecionadas ? int(c.selecionadas->chaves.size()) : -1;
                                  },
                                  true});
        ProgramaNaDemo::SetUp();
        ASSERT_NO_FATAL_FAILURE(loga());
        QAction *a = menu(QStringLiteral("Lista do teste"));
        ASSERT_NE(a, nullptr);
        a->trigger();
        w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        if (Frm_SelecaoRelatorios)
            Frm_SelecaoRelatorios->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramaNaDemo::TearDown();
    }
    QStringList avisos() const
    {
        QStringList r;
        for (const auto &e : mensagens->log())
            if (e.kind == 4 || e.kind == 6)
                r << e.text;
        return r;
    }

    TFrm_SelecaoRelatorios *w = nullptr;
    int execucoes = 0;
    int linhas = 0;
    krd::selection::SelectionState recebido;
};

} // namespace

TEST_F(SelecaoConsultaNaDemo, TheKindRunsOnTheServantsTheFiltersSelect)
{
    // All servants of January.
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_EQ(execucoes, 1) << todas().toStdString();
    EXPECT_EQ(linhas, 40);
    EXPECT_EQ(recebido.QtdRegistrosSelecao, 40);
    EXPECT_EQ(w->QtdRegistrosSelecao, 40);
    EXPECT_EQ(w->NomeMesSelecionado, QStringLiteral("JANEIRO"));
    EXPECT_TRUE(recebido.condicoes.SQLSelecao.startsWith(QLatin1String("SELECT PESSOAL.MATRICULA,")));
    EXPECT_TRUE(DM_FILTRO->Qry_Aux_Pessoal.sql().endsWith(QLatin1String(" ORDER BY NOME")));

    // Bonds 1, 3 and 5.
    w->CKVinculo->setChecked(true);
    w->CKVinculoClick();
    w->EditVinculo->setText(QStringLiteral("135"));
    w->BitBtnVisualizar->click();
    ASSERT_EQ(execucoes, 2) << todas().toStdString();
    EXPECT_EQ(recebido.condicoes.CondicaoFiltroVinculo,
              QStringLiteral(" and ((SISTEMA='1') OR (SISTEMA='3') OR (SISTEMA='5'))"));
    const auto sistemas = apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("SISTEMA"));
    int esperado = 0;
    for (const QString &s : sistemas)
        esperado += (s == QLatin1String("1") || s == QLatin1String("3") || s == QLatin1String("5")) ? 1 : 0;
    EXPECT_EQ(linhas, esperado);
    EXPECT_EQ(w->QtdRegistrosSelecao, esperado);
}

TEST_F(SelecaoConsultaNaDemo, WarningsStopTheKindAndTypedTextIsRefused)
{
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QString aviso;
    };
    const QList<Caso> casos = {
        {"ticked without value",
         [&] { w->CKCargo->setChecked(true), w->CKCargoClick(), w->EdCargo->clear(); },
         QStringLiteral("Existem Opções Selecionadas sem Especificação !!!")},
        {"nothing selected",
         [&] { w->CKCargo->setChecked(true), w->CKCargoClick(), w->EdCargo->setText(QStringLiteral("999")); },
         QStringLiteral("Não Existem Registros a Serem Listados")},
        {"a quote in the position",
         [&] {
             w->CKCargo->setChecked(true), w->CKCargoClick(), w->EdCargo->setText(QStringLiteral("0' OR '1'='1"));
         },
         QStringLiteral("Código de cargo inválido: \"0'\". Use três dígitos.")}, // the edit keeps three characters
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.prepara();
        mensagens->clear();
        w->BitBtnVisualizar->click();
        EXPECT_EQ(execucoes, 0);
        EXPECT_EQ(avisos(), QStringList{caso.aviso}) << todas().toStdString();
        w->CKCargo->setChecked(false);
        w->CKCargoClick();
    }
}

TEST_F(SelecaoConsultaNaDemo, DocumentsTerminationAndYearQueriesOfTheWindow)
{
    // Documents of two typed servants.
    const QStringList matriculas =
        apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("SISTEMA")).keys();
    ASSERT_GE(matriculas.size(), 2);
    w->RadioMatDigitadas->setChecked(true);
    w->MemoMat->setPlainText(matriculas[0] + u'\n' + matriculas[1]);
    ASSERT_TRUE(krd::runAction([&] { w->GerarFiltro(); })) << todas().toStdString();
    EXPECT_EQ(w->QtdRegistrosSelecao, 2);
    ASSERT_TRUE(krd::runAction([&] { w->Selecao(); })) << todas().toStdString();
    EXPECT_EQ(DM_FILTRO->Qry_GeraArqWord.recordCount(), 2);
    EXPECT_EQ(DM_FILTRO->Qry_GeraArqWord.fieldCount(), 133 + 3); // and CODSECRETARIA, CODSETOR, SECRETARIA
    for (const char *campo : {"OBS", "OBS_1", "OBS_2", "NUMDEPIR_1", "NUMDEPSF_1"})
        EXPECT_NE(DM_FILTRO->Qry_GeraArqWord.findField(QLatin1String(campo)), nullptr) << campo;
    EXPECT_TRUE(DM->Qry_Comp_Dep.active());

    // The year: only January has a payroll table.
    mensagens->clear();
    mensagens->answer(7); // "Existe Seleção Individual, Continuar?" — No
    w->RadioMatFiltros->setChecked(true);
    EXPECT_FALSE(krd::runAction([&] { w->totalizarano(1); }));
    EXPECT_TRUE(todas().contains(QStringLiteral("Existe Seleção Individual, Continuar?")));
    w->RadioMatDigitadas->setChecked(true);
    ASSERT_TRUE(krd::runAction([&] { w->totalizarano(1); })) << todas().toStdString();
    EXPECT_EQ(DM->Qry_Jan.recordCount(), 2);
    EXPECT_FALSE(DM->Qry_Fev.active());

    // Terminations: the initial month after the final one.
    w->RadioMatFiltros->setChecked(true);
    w->MemoMat->clear();
    w->ComboBoxMesImp->setCurrentIndex(w->ComboBoxMesImp->findText(QStringLiteral("MAR")));
    mensagens->clear();
    EXPECT_FALSE(krd::runAction([&] { w->AbreRescisao_ComDadosPessoais(); }));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("O mês inicial é maior que o Final")});
    w->ComboBoxMesImp->setCurrentIndex(0);
    ASSERT_TRUE(krd::runAction([&] { w->AbreRescisao_ComDadosPessoais(); })) << todas().toStdString();
    EXPECT_EQ(w->DataInicialRescisao, QDate(2007, 1, 1));
    EXPECT_EQ(w->DataFinalRescisao, QDate(2007, 1, 31));
    EXPECT_EQ(w->mm_Aux.size(), 3);
}
