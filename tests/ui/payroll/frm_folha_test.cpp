/*
 * Drives the payroll window over a demo installation in a temporary folder, mostly by calling its
 * handlers or clicking its buttons and then reading its widgets back. The fixture opens the
 * session first, then the connection, then the window, which uses both. What the window tells the
 * operator lands in the message log, and a queued answer replaces the operator's reply. Tests that
 * must look inside a running closing wrap fechamento.Progresso and still call the window's own
 * callback from the wrapper.
 */
#include "ui/payroll/frm_folha.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/principal.h"
#include "platform/sql/connection.h"
#include "ui/base/frm_grid_diversos.h"
#include "ui/base/run_action.h"
#include "ui/settings/frm_confimpressao.h"
#include "ui/settings/frm_vinculo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Safe to call from each test: the function-local statics are set up on the first call only.
// QApplication keeps referring to argc and argv after its constructor returns, so they must be
// static too. The application is not deleted here, because later tests in the same process use it.
void garanteAplicacao()
{
    static int argc = 1;
    static char arg0[] = "uipayroll_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

class JanelaFolha : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last, so the folder is still there while the session
    // and the connection are being destroyed.
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    TPrincipal sessao;
    krd::ScriptedMessages mensagens;
    std::unique_ptr<sql::Connection> db;
    std::unique_ptr<TFrm_Folha> janela;

    void SetUp() override
    {
        garanteAplicacao();
        // The 3 and the 2007 fix the dates the tests expect, such as 31032007 and MAR. A test that
        // needs another year changes it in the session afterwards.
        demo = krd::createDemoInstallation(dir.path(), {12, 3, 2007});
        Frm_Principal = &sessao;
        // A fatal failure here skips the test body but TearDown still runs, which is why it must
        // cope with an empty janela and db.
        ASSERT_TRUE(sessao.abrePasta(demo.databaseFolder, demo.mes));
        sessao.PrefixoIntegracao = demo.prefixo;
        db = std::make_unique<sql::Connection>(demo.databaseFolder);
        janela = std::make_unique<TFrm_Folha>(nullptr, *db, &sessao);
        // The handler is called by hand and the window itself stays unshown. Child widgets
        // therefore report isVisible() as false in most tests, and isHidden() is the check that
        // still tells something.
        janela->FormShow();
    }
    void TearDown() override
    {
        // The window was built on a reference to *db and a pointer to the session, so it goes
        // first, then the connection, and the global pointer last.
        janela.reset();
        db.reset();
        Frm_Principal = nullptr;
    }
};

} // namespace

// In 2007 the individual option is refused: the handler reports it, keeps the general page and
// puts the selection back to 0. The later steps check how dates and codes are normalised when
// their edits are left.
TEST_F(JanelaFolha, ShowsTheEmissionDateAndKeepsTheGeneralPageAfter2006)
{
    EXPECT_EQ(janela->MaskEditDiaEmis_GERAL->text(), "31032007");
    EXPECT_EQ(janela->MaskEditDiaEmis->text(), "31032007");
    EXPECT_EQ(janela->SBFOLHA_GERAL->text(), "Gerar Folha");
    janela->radio_GERAFOLHAItens->button(1)->setChecked(true);
    // setChecked() emits no clicked signal, so the handler is called with the button's id as a
    // real click would do.
    janela->radio_GERAFOLHAClick(1);
    EXPECT_EQ(mensagens.log(),
              (QList<krd::ScriptedMessages::Entry>{
                  {6, "Após ano 2006 não poderá ser gerada folha individual, gere todas !!!"}}));
    EXPECT_EQ(janela->Notebook1->currentWidget(), janela->NoteBook_geral);
    EXPECT_EQ(janela->radioGeraFolha(), 0);

    // Six digits are taken as day, month and two-digit year: 150307 becomes 15032007. A date that
    // does not exist, such as 31 February, makes the exit handler return false and leaves one
    // message.
    janela->MaskEditDiaEmis_GERAL->setText("150307");
    EXPECT_TRUE(janela->MaskEditDiaEmis_GERALExit());
    EXPECT_EQ(janela->MaskEditDiaEmis_GERAL->text(), "15032007");
    // The log accumulates, and the comparison below expects exactly one text.
    mensagens.clear();
    janela->MaskEditDiaEmis_GERAL->setText("31022007");
    EXPECT_FALSE(janela->MaskEditDiaEmis_GERALExit());
    EXPECT_EQ(mensagens.texts(), QStringList{"A data não é válida "});

    // Codes are padded with zeros to five digits, so 12 becomes 00012, and text that is not a
    // number becomes 00000.
    janela->EdOrgao->setText("12");
    janela->EdOrgaoExit();
    EXPECT_EQ(janela->EdOrgao->text(), "00012");
    janela->EdUnidade->setText("x");
    janela->EdUnidadeExit();
    EXPECT_EQ(janela->EdUnidade->text(), "00000");
}

// One button both starts and stops the closing. The stop is pressed from inside the progress
// callback, while the first click() is still on the stack, since the test gets no control back
// until the closing is over.
TEST_F(JanelaFolha, TheButtonStopsARunningClosingAndTheWindowIsIdleAgain)
{
    janela->ed_ATIVO->setText("1234");
    // The window's own callback is kept so that the wrapper can still call it, and so that it can
    // be put back for the second run.
    auto mostra = janela->fechamento.Progresso;
    QString legenda;
    bool desabilitado = false;
    int linhas = 0;
    janela->fechamento.Progresso = [&](const QString &t, int modo, int valor) {
        mostra(t, modo, valor);
        // The counter grows only on calls with modo 2, because && skips the increment otherwise,
        // and it equals 3 just once, so the stop is pressed once. Caption and enabled state are
        // read before that click, while the closing is certainly still running.
        if (modo == 2 && ++linhas == 3) {
            legenda = janela->SBFOLHA_GERAL->text();
            desabilitado = !janela->ed_ATIVO->isEnabled();
            janela->SBFOLHA_GERAL->click(); // the operator's stop
        }
    };
    janela->SBFOLHA_GERAL->click();
    EXPECT_EQ(legenda, "Parar");
    EXPECT_TRUE(desabilitado);
    EXPECT_EQ(janela->SBFOLHA_GERAL->text(), "Gerar Folha");
    EXPECT_TRUE(janela->ed_ATIVO->isEnabled());
    EXPECT_TRUE(janela->MaskEditDiaEmis_GERAL->isEnabled());
    EXPECT_TRUE(mensagens.texts().contains("Fechamento da Folha Interrompido"));
    EXPECT_FALSE(mensagens.texts().contains("Geração do Arquivo Concluída"));

    // The next press runs a new closing to its end.
    janela->fechamento.Progresso = mostra;
    // Drops the interruption message of the first run, which would break the exact comparison
    // below.
    mensagens.clear();
    janela->SBFOLHA_GERAL->click();
    // The demo lodges every servant in a sector: no warning about servants left out.
    EXPECT_EQ(mensagens.texts(), QStringList{"Geração do Arquivo Concluída"});
    EXPECT_TRUE(mensagens.texts().filter("Interrompido").isEmpty());
    EXPECT_TRUE(janela->MemoFinaliza->toPlainText().contains("VALORES DE TOTALIZAÇÃO:"));
}

TEST_F(JanelaFolha, TheClosingSummaryGetsTheRoomOfTheWindow)
{
    // The window has the height of the main window's work area; after a closing its summary is read there,
    // not in a slit of three lines under the bond edits, and the window does not grow past that height.
    janela->resize(640, 600);
    // The memo's size and isVisible() mean something only once the window is shown and the layout
    // has been applied, hence the event processing here and again after the closing.
    janela->show();
    QApplication::processEvents();
    janela->ed_ATIVO->setText("1234");
    janela->SBFOLHA_GERAL->click();
    ASSERT_EQ(mensagens.texts().constLast(), "Geração do Arquivo Concluída");
    QApplication::processEvents();
    ASSERT_TRUE(janela->MemoFinaliza->isVisible());
    // Counts whole text lines by integer division: a viewport 150 pixels high with a line spacing
    // of 17 gives 8, the least accepted.
    const int linhas =
        janela->MemoFinaliza->viewport()->height() / janela->MemoFinaliza->fontMetrics().lineSpacing();
    EXPECT_GE(linhas, 8);
    EXPECT_LE(janela->height(), 600);
}

// None of the bond edits is filled, so the click must end in the refusal alone, with caption and
// inputs as they were before it.
TEST_F(JanelaFolha, BlankBondsAreRefusedAndTheWindowStaysIdle)
{
    janela->SBFOLHA_GERAL->click();
    EXPECT_EQ(mensagens.texts(), QStringList{"Vinculos não Informados! "});
    EXPECT_EQ(janela->SBFOLHA_GERAL->text(), "Gerar Folha");
    EXPECT_TRUE(janela->ed_ATIVO->isEnabled());
}

// Each digit of an edit takes one of ten places parted by nine '#'. So 13 gives 1 and 3 followed
// by eight empty places, 4 gives one filled place, and an empty edit gives the nine separators
// alone.
TEST_F(JanelaFolha, TheBondGroupsGoToThePicker)
{
    janela->ed_ATIVO->setText("13");
    janela->ed_INATIVO->setText("4");
    // The picker must exist before Envia_Vinculos, whose result is read from the picker's lists.
    janela->SpeedButton1Click();
    ASSERT_NE(Frm_Vinculo, nullptr);
    janela->Envia_Vinculos();
    EXPECT_EQ(Frm_Vinculo->ListasOutrasCategorias.value("ATIVO"), "1#3########");
    EXPECT_EQ(Frm_Vinculo->ListasOutrasCategorias.value("PENSIONISTA"), "#########");
    EXPECT_EQ(Frm_Vinculo->ListasOutrasCategorias.value("INATIVO"), "4#########");
    Frm_Vinculo->close();
}

TEST_F(JanelaFolha, TheMarkPickersTakeAMarkOfTheLegendWithOrWithoutIt)
{
    // The demo's legend has one servants' mark and no lotação mark.
    EXPECT_TRUE(janela->MemoLEG->toPlainText().contains("CEDIDO"));
    EXPECT_FALSE(krd::runAction([&] { janela->SBLotMarcClick(); }));
    EXPECT_EQ(mensagens.texts(), QStringList{"Tabela não possue Marcas"});

    mensagens.clear();
    // Queued before the click because the question comes up inside it. The No answer selects the
    // form without the mark, which appears as "<>" in the label and in the condition.
    mensagens.answer(krd::mrNo);
    // SBFuncMarcClick blocks in the modal grid, so the choice has to be scheduled beforehand; the
    // timer fires inside the grid's own event loop. An ASSERT in the lambda leaves only the
    // lambda, not the test.
    QTimer::singleShot(0, [] {
        auto *grade = qobject_cast<TFrm_GridDiversos *>(QApplication::activeModalWidget());
        ASSERT_NE(grade, nullptr);
        grade->StringGridTabela->setCurrentCell(0, 0);
        grade->StringGridTabelaDblClick();
    });
    janela->SBFuncMarcClick();
    EXPECT_EQ(janela->CBFunM1->text(), "A");
    EXPECT_EQ(janela->LabelFuncMarcados->text(), "<> CEDIDO A OUTRO ÓRGÃO");
    EXPECT_EQ(janela->MemoCondicoes->toPlainText(), "FUNC MARC = A <> CEDIDO A OUTRO ÓRGÃO");
    janela->SpeedButtonLimparSelecaoClick();
    EXPECT_EQ(janela->CBFunM1->text(), "");
    EXPECT_EQ(janela->MemoCondicoes->toPlainText(), "");
}

// Settings are found by line index, with the value before the '=': indexes 28 to 30 hold the three
// bond groups and 56 the day. Day 25 combined with March 2007 gives 25032007.
TEST_F(JanelaFolha, TheBondGroupsAndDayComeFromTheSavedSettings)
{
    QStringList linhas(76);
    linhas[28] = QString("12").leftJustified(20) + " = VÍNCULOS DA FOLHA DE ATIVOS";
    linhas[29] = QString("3").leftJustified(20) + " = VÍNCULOS DA FOLHA DE PENSIONISTAS";
    linhas[30] = QString("4").leftJustified(20) + " = VÍNCULOS DA FOLHA DE INATIVOS";
    linhas[56] = "25 = DIA DE EMISSÃO DA FOLHA";
    sessao.MemoConfiguracoes = linhas;
    // The raw lines and the settings read from them are replaced together so that both tell the
    // same.
    sessao.printSettings = krd::PrintSettings::read(linhas);
    // A second window is needed because the fixture's has already run FormShow with the former
    // settings.
    TFrm_Folha outra(nullptr, *db, &sessao);
    outra.FormShow();
    EXPECT_EQ(outra.ed_ATIVO->text(), "12");
    EXPECT_EQ(outra.ed_PENSIONISTA->text(), "3");
    EXPECT_EQ(outra.ed_INATIVO->text(), "4");
    EXPECT_EQ(outra.MaskEditDiaEmis_GERAL->text(), "25032007"); // the configured day comes before the 31st
}

TEST_F(JanelaFolha, TheBudgetUnitPageWritesOnePayrollAndItsButtonIsEnabledAgain)
{
    // With 2006 the individual option is accepted, the opposite of the 2007 case, and the notebook
    // changes page.
    sessao.setAno("2006");
    janela->radio_GERAFOLHAItens->button(1)->setChecked(true);
    janela->radio_GERAFOLHAClick(1);
    ASSERT_EQ(janela->Notebook1->currentWidget(), janela->NoteBook_individual);
    EXPECT_EQ(janela->ComboBoxTipoFolha->count(), 12);
    EXPECT_EQ(janela->ComboBoxMes->currentText(), "MAR");

    janela->EdOrgao->setText("2");
    janela->EdOrgaoExit();
    janela->EdUnidade->setText("1");
    janela->EdUnidadeExit();
    janela->MemoLotacoes->setPlainText("002001");
    bool desabilitado = false;
    auto mostra = janela->fechamento.Progresso;
    // The flag stays true once the button has been seen disabled in some progress call. After
    // click() returns it would be too late to look, as the button is enabled again.
    janela->fechamento.Progresso = [&](const QString &t, int modo, int valor) {
        mostra(t, modo, valor);
        desabilitado = desabilitado || !janela->SBFOLHA->isEnabled();
    };
    janela->SBFOLHA->click();
    EXPECT_EQ(mensagens.texts(), QStringList{"Geração do Arquivo Concluída"});
    EXPECT_TRUE(desabilitado);
    EXPECT_TRUE(janela->SBFOLHA->isEnabled());
    EXPECT_FALSE(janela->MemoFinaliza->isHidden());
    EXPECT_TRUE(janela->MemoFinaliza->toPlainText().contains("VALORES DE TOTALIZAÇÃO:"));
    // A successful run empties the list, so the second attempt has to fill it again; a refused one
    // leaves it as typed.
    EXPECT_TRUE(janela->MemoLotacoes->toPlainText().isEmpty());

    // The same payroll again is refused, and the inputs stay for the operator to change.
    mensagens.clear();
    janela->MemoLotacoes->setPlainText("002001");
    janela->SBFOLHA->click();
    EXPECT_EQ(mensagens.texts(), QStringList{"Folha de Pagamento da Unidade Orçamentária Já Gerada"});
    EXPECT_EQ(janela->MemoLotacoes->toPlainText(), "002001");
    EXPECT_TRUE(janela->SBFOLHA->isEnabled());
}
