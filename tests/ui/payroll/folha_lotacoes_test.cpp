// The closing window's budget-unit page and the department picker beside it: every department chosen (a
// secretaria brings all its sectors) lands in the page's memos, and the budget-unit selection reads them.
#include "ui/payroll/frm_folha.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/dm.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "platform/xbase/table.h"
#include "registry/grade_cadastros.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

void garanteAplicacao()
{
    static int argc = 1;
    static char arg0[] = "uipayroll_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

TEST(FolhaLotacoes, TheDepartmentPickerFillsTheBudgetUnitPagesMemos)
{
    garanteAplicacao();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path(), {12, 3, 2007});
    krd::ModulosDados modulos;
    TPrincipal sessao;
    ASSERT_TRUE(sessao.abrePasta(demo.databaseFolder, demo.mes));
    Frm_Principal = &sessao;
    krd::ApontaModulos(sessao.PastaDados());
    krd::ScriptedMessages mensagens;
    {
        auto janela = std::make_unique<TFrm_Folha>(nullptr, DM->DB_KRD, &sessao);
        janela->FormShow();
        janela->EdOrgao->setText("99999");
        janela->SBLotacaoClick();
        EXPECT_EQ(Frm_Lotacao, nullptr); // no organ: no departments to choose

        janela->EdOrgao->setText("00001");
        janela->EdUnidade->setText("00001");
        janela->SBLotacaoClick();
        ASSERT_NE(Frm_Lotacao, nullptr);
        EXPECT_FALSE(Frm_Lotacao->isModal());
        ASSERT_TRUE(DM->Qry_Lotacao.locate("CODIGO", "002000")); // a secretaria with two sectors
        Frm_Lotacao->BitBtn1Click();
        ASSERT_TRUE(DM->Qry_Lotacao.locate("CODIGO", "004001"));
        Frm_Lotacao->BitBtn1Click();
        EXPECT_NE(Frm_Lotacao, nullptr); // the picker stays for the next choice
        EXPECT_EQ(janela->MemoLotacoes->toPlainText(), "002002\n002001\n004001");
        EXPECT_EQ(janela->MemoCondicoes->toPlainText().split('\n').size(), 3);
        EXPECT_EQ(janela->MemoFinaliza->toPlainText().split('\n').size(), 3);
        EXPECT_EQ(janela->lotacoesEscolhidas().condicao(),
                  " AND((LOTACAO=\"002002\")or(LOTACAO=\"002001\")or(LOTACAO=\"004001\"))");
        janela->SpeedButtonLimparSelecaoClick();
        EXPECT_EQ(janela->lotacoesEscolhidas().quantidade(), "99");
        EXPECT_EQ(janela->MemoLotacoes->toPlainText(), "");
    }
    EXPECT_EQ(Frm_Lotacao, nullptr);
    Frm_Principal = nullptr;
}

} // namespace
