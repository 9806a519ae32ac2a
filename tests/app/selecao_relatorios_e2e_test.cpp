// The selection window as the operator reaches it: the program started as main() starts it, the login through
// the launcher, then the report kind chosen in the main window's menu.
#include "programa_na_demo.h"

#include "common/messages.h"
#include "data/dm.h"
#include "platform/xbase/table.h"
#include "registry/legenda.h"
#include "reports/retidos.h"
#include "startup/frm_acesso.h"
#include "startup/instalacao.h"
#include "startup/preparacao.h"
#include "ui/base/frm_grid_diversos.h"
#include "ui/base/run_action.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// Runs the deletions queued by deleteLater. A test body has no running event loop, so without this
// call a closed window would stay queued and the checks that Frm_SelecaoRelatorios is null after a
// close would look too early.
void liberaFechadas()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Logs in once per test and leaves the main window ready in `janela`. A test opens the selection
// window from it, drives widgets and handlers directly, then reads what happened from the scripted
// message log, the preview hook and the `encerramentos` counter. The window itself is reached
// through the global Frm_SelecaoRelatorios.
class SelecaoNaDemo : public apptest::ProgramaNaDemo {
protected:
    void SetUp() override
    {
        ProgramaNaDemo::SetUp();
        // An ASSERT inside loga() only leaves loga(), so the wrapper is what stops SetUp when the
        // login fails.
        ASSERT_NO_FATAL_FAILURE(loga());
        ASSERT_EQ(lancador(), nullptr) << todas().toStdString();
        janela = &programa->janela();
        // The member `pasta` hides the inherited method of the same name, so the call has to be
        // qualified. The tests then use the folder as a plain string.
        pasta = ProgramaNaDemo::pasta();
    }
    void TearDown() override
    {
        // The window is closed and its deletion run before the base class takes the program down,
        // so the form is not left for a later stage. A test that closed the window itself finds
        // the global null here and skips the close.
        if (Frm_SelecaoRelatorios)
            Frm_SelecaoRelatorios->close();
        liberaFechadas();
        // The hooks set by the tests capture locals of the test body by reference, and those no
        // longer exist here. The hook must not stay set for the next preview.
        krd::setPreviewHook({});
        ProgramaNaDemo::TearDown();
    }

    // The window of the totals kind, opened from the menu, its program end counted instead of done.
    TFrm_SelecaoRelatorios *abre()
    {
        QAction *a = menu(QStringLiteral("Relação das Folhas Geradas"));
        // ASSERT cannot be used in a method that returns a value, hence the soft check followed by
        // an explicit null return. Callers assert on the result.
        EXPECT_NE(a, nullptr);
        if (!a)
            return nullptr;
        a->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        // The replacement goes in only after the window has opened, so it covers reloads and month
        // changes made by the test, not the opening itself.
        if (w)
            w->endProgram = [this] { ++encerramentos; };
        return w;
    }
    // The logged messages in order, without those of kind 0, the plain message box. Questions
    // (kind 1) are kept along with warnings (kind 4), so a test that wants only its own entries
    // clears the log first.
    QList<krd::ScriptedMessages::Entry> avisos() const
    {
        QList<krd::ScriptedMessages::Entry> r;
        for (const auto &e : mensagens->log())
            if (e.kind != 0)
                r << e;
        return r;
    }

    QString pasta;
    TFrm_Principal *janela = nullptr;
    // gtest builds a new fixture for each test, so this starts at 0 every time. A test that
    // provokes several endings resets it between them.
    int encerramentos = 0;
};

} // namespace

TEST_F(SelecaoNaDemo, TheTotalsKindRunsFromTheMenuThroughTheSelectionWindow)
{
    // A payroll the closing generated for January.
    {
        // The braces end the life of `t` before the menu opens the window that reads the same
        // folder.
        auto t = xbase::Table::open(xbase::resolvePath(pasta, "KRDW9919.DBF"));
        // The values go in by position, so their order has to follow the table's columns. Year
        // 2007 and month 01 match the period the window reports below, and the amounts agree with
        // each other: 1500 less 200 gives 1300.
        t->append({"00001", "A", "2007", "01", "2007", "01", QDate(2007, 1, 31), QString(), 1500.0, 200.0,
                   1500.0, 0.0, 1300.0, QString(), "0010200003"});
    }
    // Drops what the login logged, so the search for "não encontrada" below sees only messages
    // from opening the window.
    mensagens->clear();
    TFrm_SelecaoRelatorios *w = abre();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->TipoRelatorio, "FOLHAS_GERADAS");
    EXPECT_EQ(janela->TipoRelatorio, "FOLHAS_GERADAS");
    EXPECT_EQ(w->ComboBoxMes->currentText(), "JAN");
    EXPECT_EQ(w->NomeMesSelecionado, "JANEIRO");
    EXPECT_EQ(encerramentos, 0);
    EXPECT_FALSE(todas().contains("não encontrada")) << todas().toStdString();
    EXPECT_FALSE(w->MemoLEG.isEmpty()); // the legend file, made from the marks in use when missing
    EXPECT_TRUE(QFile::exists(krd::legenda::caminhoArquivo(pasta)));
    EXPECT_EQ(w->MemoLEG_VINCULOS->toPlainText().split('\n').size(), 3);
    EXPECT_TRUE(w->MemoLEG_VINCULOS->toPlainText().startsWith("1-"));
    // The month's tables re-pointed, the department query ordered by code on the same line.
    EXPECT_EQ(DM->Qry_Cargo.sql(), "Select * from \"KRDD0105.JAN\"");
    EXPECT_EQ(DM->Qry_Lotacao.sql(), "Select * from \"KRDD0106.JAN\" order by codigo");
    EXPECT_EQ(DM->Qry_INSS.sql(), "Select * from \"KRDD9907.JAN\"");
    EXPECT_EQ(DM->Qry_Cargos2.sql(), "Select * from \"KRDD0125.JAN\"");
    // The state the window hands to its kind.
    const krd::selection::SelectionState e = w->fillSelectionState();
    EXPECT_EQ(e.periodo.NumeroMesSelecionado, "01");
    EXPECT_EQ(e.periodo.Ano, "2007");
    EXPECT_EQ(e.NomesVinculos.size(), 9);

    int mostrados = 0;
    // The checks inside the hook run only if a preview is shown; with no preview they would pass
    // unnoticed. The counter, compared with 1 after the click, is what proves that they ran
    // exactly once.
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++mostrados;
        EXPECT_EQ(p.QzQRPreview->pageCount(), 1);
        EXPECT_EQ(p.edtCabec->text(), "Relação das Folhas Geradas");
    });
    w->BitBtnVisualizar->click();
    EXPECT_EQ(mostrados, 1) << todas().toStdString();
    EXPECT_EQ(w->PanelMensagem->text(), "");

    w->close();
    liberaFechadas();
    EXPECT_EQ(Frm_SelecaoRelatorios, nullptr);
}

// Choosing a month whose tables do not exist moves the combo one month back if that one exists,
// otherwise to the month it had. From MAR with no FEV it lands on JAN; once KRDD0101.FEV is there,
// it lands on FEV.
TEST_F(SelecaoNaDemo, AMonthNotOpenedIsRefusedAndTheComboMovesBack)
{
    TFrm_SelecaoRelatorios *w = abre();
    ASSERT_NE(w, nullptr);
    mensagens->clear();
    w->ComboBoxMes->setCurrentIndex(w->ComboBoxMes->findText("MAR"));
    EXPECT_FALSE(krd::runAction([&] { w->ComboBoxMesChange(); })); // stops silently after the warning
    ASSERT_EQ(avisos().size(), 1) << todas().toStdString();
    EXPECT_EQ(avisos()[0].kind, 4);
    EXPECT_EQ(avisos()[0].text, "Mês não inicializado !!!");
    // FEV is not opened either: the window goes back to the month it had.
    EXPECT_EQ(w->ComboBoxMes->currentText(), "JAN");
    EXPECT_EQ(encerramentos, 0);
    // The refusal comes before the queries are re-pointed, so they still read January.
    EXPECT_EQ(DM->Qry_Cargo.sql(), "Select * from \"KRDD0105.JAN\"");

    // One step back when that month exists.
    QFile::copy(pasta + "KRDD0101.JAN", pasta + "KRDD0101.FEV");
    mensagens->clear();
    w->ComboBoxMes->setCurrentIndex(w->ComboBoxMes->findText("MAR"));
    // Leaving the combo applies the same check and the same step back as changing it.
    EXPECT_FALSE(krd::runAction([&] { w->ComboBoxMesExit(); }));
    EXPECT_EQ(w->ComboBoxMes->currentText(), "FEV");
}

// Takes one table away at a time, reloads, and compares the exact warnings, the single program end
// and whether the window closed. The tables are all present while the window opens, so the
// warnings come from RECARREGATABELAS alone.
TEST_F(SelecaoNaDemo, MissingTablesWarnInOrderAndEndTheProgram)
{
    TFrm_SelecaoRelatorios *w = abre();
    ASSERT_NE(w, nullptr);
    const struct {
        const char *arquivo;
        QStringList avisos;
        bool fechaJanela;
    } casos[] = {
        {"KRDD0101.JAN", {"Tabela de FUNCIONÁRIOS não encontrada. Verifique as tabelas"}, false},
        // The second positions are table 25, and that is the file tested.
        {"KRDD0125.JAN", {"Tabela de cargos2s2 não encontrada. Verifique as tabelas"}, false},
        {"KRDD9908.JAN", {"Tabela de IR não encontrada. Verifique as tabelas"}, false},
        {"KRDW9915.DBF",
         {"Tabela \"W\" de COMPLEMENTO CADASTRO não encontrada. Verifique as tabelas"},
         false},
        {"KRDD0105.JAN",
         {"Tabela de CARGOS não encontrada. Verifique as tabelas",
          "Tabela de CARGOS não encontrada. Verifique as tabelas"},
         true},
    };
    for (const auto &c : casos) {
        // A case with `fechaJanela` set destroys the window, so a case placed after it needs a new
        // one. Otherwise the open window is reused.
        TFrm_SelecaoRelatorios *atual = Frm_SelecaoRelatorios ? Frm_SelecaoRelatorios : abre();
        ASSERT_NE(atual, nullptr);
        // Reset for each case because the count is compared with 1. The CARGOS case warns twice
        // and still must end the program only once.
        encerramentos = 0;
        const QString arquivo = xbase::resolvePath(pasta, c.arquivo);
        ASSERT_TRUE(QFile::rename(arquivo, arquivo + ".fora")) << c.arquivo;
        mensagens->clear();
        krd::runAction([&] { atual->RECARREGATABELAS(); });
        QStringList textos;
        for (const auto &a : avisos()) {
            EXPECT_EQ(a.kind, 4);
            textos << a.text;
        }
        EXPECT_EQ(textos, c.avisos) << c.arquivo;
        EXPECT_EQ(encerramentos, 1) << c.arquivo;
        // Has to come before the null check: a closed window leaves the global only when its
        // deletion runs.
        liberaFechadas();
        EXPECT_EQ(Frm_SelecaoRelatorios == nullptr, c.fechaJanela) << c.arquivo;
        // The next case needs the full set of tables again, or it would also report this one.
        ASSERT_TRUE(QFile::rename(arquivo + ".fora", arquivo));
    }
    (void)w;
}

TEST_F(SelecaoNaDemo, FiltersTickUntickSummaryAndEnablingPass)
{
    TFrm_SelecaoRelatorios *w = abre();
    ASSERT_NE(w, nullptr);
    mensagens->clear();
    w->CKVinculo->setChecked(true);
    // setChecked does not emit clicked, so the handler an operator's click would run is called by
    // hand. The same pairing is used for the other ticks below.
    w->CKVinculoClick();
    // isHidden tells whether the field itself was hidden, whatever the state of the panels around
    // it; isVisible would also depend on its parents.
    EXPECT_FALSE(w->EditVinculo->isHidden());
    w->EditVinculo->setText("13");
    w->VerificarPes();
    EXPECT_EQ(w->MemoCondicoes->toPlainText(), "VÍNCULO(S):   13");
    // Unticking hides and empties the value; ticking again shows it empty.
    w->CKVinculo->setChecked(false);
    w->CKVinculoClick();
    EXPECT_TRUE(w->EditVinculo->isHidden());
    EXPECT_EQ(w->EditVinculo->text(), "");
    EXPECT_EQ(w->MemoCondicoes->toPlainText(), "");

    // A department typed: its description from the month's departments.
    DM->Qry_Lotacao.first();
    const QString codigo = DM->Qry_Lotacao.fieldByName("CODIGO")->asString();
    const QString descricao = DM->Qry_Lotacao.fieldByName("DESCRICAO")->asString().trimmed();
    w->CKLotacao->setChecked(true);
    w->CKLotacaoClick();
    w->EdLot->setText(codigo);
    w->VerificarPes();
    // The code is shown split after its third character, followed by two spaces and the
    // description: 012003 would read "012.003  " and then the name.
    EXPECT_EQ(w->DescricaoLotacaoFiltro, codigo.left(3) + "." + codigo.mid(3, 3) + "  " + descricao);
    EXPECT_EQ(w->MemoCondicoes->toPlainText(), w->DescricaoLotacaoFiltro);

    // Department marks combine only with a whole secretaria.
    for (const auto &[lotacao, fica] : {std::pair{"012003", false}, std::pair{"012000", true}}) {
        // Both ticks and the code must be in place before the handler runs, since it judges the
        // combination. Code 012003 has a department part other than 000, so the marks are
        // unticked; 012000 is a whole secretaria and keeps them.
        w->CKLotMarc->setChecked(true);
        w->CKLotacao->setChecked(true);
        w->EdLot->setText(QString::fromLatin1(lotacao));
        w->CKLotacaoClick();
        EXPECT_EQ(w->CKLotMarc->isChecked(), fica) << lotacao;
    }

    // The enabling pass: a filter locks the month and the typed registrations.
    w->Panel_ContratosMouseMove();
    // The loop's last round left the department and its marks ticked, and those are the filters
    // that lock the month here.
    EXPECT_FALSE(w->ComboBoxMes->isEnabled());
    EXPECT_FALSE(w->CheckBoxFunc_Indiv->isEnabled());
    for (QCheckBox *c : {w->CKLotacao, w->CKLotMarc})
        c->setChecked(false);
    // The school filter goes on and off again, leaving only the typed registrations ticked. That
    // state also locks the month and disables the other filters such as CKCargo, but its own box
    // and the school's stay enabled.
    w->CheckBoxEscola->setChecked(true);
    w->CheckBoxFunc_Indiv->setChecked(true);
    w->CheckBoxEscola->setChecked(false);
    w->Panel_ContratosMouseMove();
    EXPECT_FALSE(w->ComboBoxMes->isEnabled());
    EXPECT_TRUE(w->CheckBoxFunc_Indiv->isEnabled());
    EXPECT_TRUE(w->CheckBoxFunc_Indiv->isChecked());
    EXPECT_FALSE(w->CKCargo->isEnabled());
    EXPECT_TRUE(w->CheckBoxEscola->isEnabled());
    w->MemoMat->setPlainText("000001-9\n000002-7");
    w->VerificarPes(); // no filter ticked: the typed registrations stay
    EXPECT_EQ(w->MemoMat->toPlainText(), "000001-9\n000002-7");
    w->CheckBoxFunc_Indiv->setChecked(false);
    w->Panel_ContratosMouseMove();
    EXPECT_TRUE(w->ComboBoxMes->isEnabled());
    EXPECT_TRUE(w->CKCargo->isEnabled());

    // The bank-account question speaks of accounts, not of marks; No selects those without one.
    const QString perguntaConta = QStringLiteral("Selecionar os servidores que têm conta corrente (conta "
                                                 "bancária)?\nSIM - COM CONTA CORRENTE e NÃO - SEM CONTA CORRENTE");
    // The answer is queued before the click because the question is asked while click() runs. 7
    // answers No and gives "=", 6 answers Yes and gives "<>".
    mensagens->answer(7);
    w->CkContaCorrente->click();
    EXPECT_EQ(mensagens->log().last(), (krd::ScriptedMessages::Entry{1, perguntaConta}));
    EXPECT_EQ(w->LabelContaCor->text(), "Sem Conta Corrente");
    EXPECT_EQ(w->CBContaCor->text(), "=");
    w->CkContaCorrente->click(); // off
    EXPECT_TRUE(w->LabelContaCor->text().isEmpty());
    mensagens->answer(6);
    w->CkContaCorrente->click();
    EXPECT_EQ(w->LabelContaCor->text(), "Com Conta Corrente");
    EXPECT_EQ(w->CBContaCor->text(), "<>");
    EXPECT_EQ(mensagens->log().last(), (krd::ScriptedMessages::Entry{1, perguntaConta}));
    EXPECT_TRUE(w->MemoCondicoes->toPlainText().contains("Com Conta Corrente"));
    EXPECT_TRUE(w->MemoMat->toPlainText().isEmpty()); // a ticked filter discards the typed registrations
}

TEST_F(SelecaoNaDemo, MarkPickerAndDates)
{
    TFrm_SelecaoRelatorios *w = abre();
    ASSERT_NE(w, nullptr);
    namespace lg = krd::legenda;
    // Only the first list has a mark here, and the employee picker still reports none. The picker
    // reads the third list, which the next call fills.
    w->MemoLEG = lg::montaLinhas({{"A", "DIRETORIA"}}, {}, {});
    mensagens->clear();
    EXPECT_FALSE(krd::runAction([&] { w->SBFuncMarcClick(); }));
    ASSERT_EQ(mensagens->log().size(), 1);
    EXPECT_EQ(mensagens->log()[0].kind, 4);
    EXPECT_EQ(mensagens->log()[0].text, "Tabela não possue Marcas");

    w->MemoLEG = lg::montaLinhas({}, {}, {{"A", "EFETIVOS"}, {"BC", "CONTRATADOS"}});
    // Plays the operator in the list: selects row 1, counted from 0 and so the "BC" entry, and
    // double-clicks it.
    w->showList = [](TFrm_GridDiversos &lista) {
        lista.StringGridTabela->setCurrentCell(1, 0);
        lista.StringGridTabelaDblClick();
    };
    w->CKBoxFunc->setChecked(true);
    // The picker asks whether to include or exclude the mark: Yes gives "=", No gives "<>". The No
    // round runs last, which is why the summary after the loop reads "<> CONTRATADOS".
    for (const auto &[resposta, rotulo] : {std::pair{6, "= CONTRATADOS"}, std::pair{7, "<> CONTRATADOS"}}) {
        mensagens->clear();
        mensagens->answer(resposta);
        EXPECT_TRUE(krd::runAction([&] { w->SBFuncMarcClick(); }));
        EXPECT_EQ(w->CBFunM1->text(), "BC");
        EXPECT_EQ(w->LabelFuncMarcados->text(), rotulo);
        EXPECT_EQ(mensagens->log().last().kind, 1);
    }
    EXPECT_EQ(w->MemoCondicoes->toPlainText(),
              "FUNCIONÁRIO(S) MARCADO(S) COM A(S) LETRA(S): BC - <> CONTRATADOS");

    // Admission period and the eContas dates.
    w->MaskEditDiaINI->setText("01022007");
    EXPECT_TRUE(krd::runAction([&] { w->MaskEditDiaINIExit(); }));
    EXPECT_EQ(w->DataDiaINI, QDate(2007, 2, 1));
    // 31022007 is the 31st of February, eight digits but no date. Both fields must refuse it with
    // one message and stop the action.
    for (QLineEdit *e : {w->MaskEditDiaINI, w->MaskEditDataPagtoEcontas3}) {
        mensagens->clear();
        e->setText("31022007");
        EXPECT_FALSE(krd::runAction([&] {
            if (e == w->MaskEditDiaINI)
                w->MaskEditDiaINIExit();
            else
                w->MaskEditDataPagtoEcontas3Exit();
        }));
        ASSERT_EQ(mensagens->log().size(), 1);
        EXPECT_EQ(mensagens->log()[0].text, "A data não é válida ");
    }
    EXPECT_EQ(w->DataDiaINI, QDate(2007, 2, 1)); // the stored date is kept
    // Six digits are accepted as DDMMYY and completed on leaving the field: 050307 becomes
    // 05032007.
    w->MaskEditDataPagtoEcontas4->setText("050307");
    EXPECT_TRUE(krd::runAction([&] { w->MaskEditDataPagtoEcontas4Exit(); }));
    EXPECT_EQ(w->MaskEditDataPagtoEcontas4->text(), "05032007");
}

TEST_F(SelecaoNaDemo, ProgressSagresLineWidthAndOpeningDocuments)
{
    TFrm_SelecaoRelatorios *w = abre();
    ASSERT_NE(w, nullptr);
    // The second argument is the phase and the third a number whose meaning depends on it. Phase 0
    // shows the gauge with that number as maximum, 2 moves it to that value, and 3 hides it and
    // restores maximum 100 and value 0, ignoring the 9. Phase 6 changes nothing.
    w->InteracaoVisual("x", 0, 40);
    EXPECT_FALSE(w->Gauge1->isHidden());
    EXPECT_EQ(w->Gauge1->maximum(), 40);
    EXPECT_EQ(w->PanelMensagem->text(), " Iniciando Criação do Arquivo ... Aguarde!!!");
    w->InteracaoVisual(" mat.:1", 2, 5);
    EXPECT_EQ(w->Gauge1->value(), 5);
    w->InteracaoVisual("x", 3, 9);
    EXPECT_TRUE(w->Gauge1->isHidden());
    EXPECT_EQ(w->Gauge1->maximum(), 100);
    EXPECT_EQ(w->Gauge1->value(), 0);
    EXPECT_EQ(w->PanelMensagem->text(), "");
    w->InteracaoVisual("nada", 6, 70);
    EXPECT_TRUE(w->Gauge1->isHidden());
    EXPECT_EQ(w->Gauge1->maximum(), 100);
    EXPECT_EQ(w->PanelMensagem->text(), "");

    w->MONTA_SAGRES();
    // The last two digits are the field's index plus one: index 0 gives 01 and index 13 gives 14.
    EXPECT_EQ(w->EditsSagres[0]->text(), "PB010701.TXT");
    EXPECT_EQ(w->EditsSagres[13]->text(), "PB010714.TXT");

    w->RadioGroupTipo_Personalizado->setCurrentIndex(1);
    w->ComboBoxFonte_Personalizado->setCurrentIndex(2);
    EXPECT_EQ(w->Labelqtdcarac->text(), "138");

    w->CarregaPadroesSIM();
    EXPECT_EQ(w->EditVERSAOORCAMENTO->text(), "200700");

    // "Open" hands documents to the desktop and never runs a program.
    QStringList abertos;
    bool aceita = true;
    w->openDocument = [&](const QString &c) {
        abertos << c;
        return aceita;
    };
    const QString doc = dir.filePath("carta.txt");
    const QString programa = dir.filePath("roda.sh");
    for (const QString &c : {doc, programa}) {
        QFile f(c);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The execute permission makes roda.sh a program for the check in ExecFile; its content is the
    // same single letter as the document's.
    QFile(programa).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    mensagens->clear();
    // Four calls give three messages: file not found, program refused, nothing for the document
    // accepted, and no associated application for the one refused. Only the two calls with `doc`
    // reach openDocument, so the missing file and the program never get to the desktop.
    w->ExecFile(dir.filePath("nao_existe.doc"));
    w->ExecFile(programa);
    w->ExecFile(doc);
    aceita = false;
    w->ExecFile(doc);
    QStringList textos;
    for (const auto &e : mensagens->log()) {
        EXPECT_EQ(e.kind, 0); // the platform's plain message box
        textos << e.text;
    }
    ASSERT_EQ(textos.size(), 3);
    EXPECT_EQ(textos[0], "O arquivo especificado não foi encontrado.");
    EXPECT_TRUE(textos[1].contains("não será aberto"));
    EXPECT_EQ(textos[2], "Não existe aplicação associada com esta extensão de arquivo.");
    EXPECT_EQ(abertos, (QStringList{doc, doc}));
}

TEST_F(SelecaoNaDemo, AfterARunTheGaugeAndTheMessagePanelAreIdleAgain)
{
    // The payslips of the month: the selection moves the gauge while it runs; once the preview shows, or the
    // selection is refused, or nobody selected, nothing is left standing at 40 %.
    menu(QStringLiteral("Contracheque"))->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    int previews = 0, progressoNoPreview = -1, maiorProgresso = 0;
    // The gauge is back at 0 when the run ends, so its highest value can only be caught while it
    // moves.
    QObject::connect(w->Gauge1, &QProgressBar::valueChanged,
                     [&](int v) { maiorProgresso = std::max(maiorProgresso, v); });
    krd::setPreviewHook([&](TQzFrmReportPreview &) {
        ++previews;
        // A hidden gauge counts as 0, whatever value it still holds.
        progressoNoPreview = w->Gauge1->isHidden() ? 0 : w->Gauge1->value();
    });
    auto ocioso = [w](const char *caso) {
        EXPECT_TRUE(w->Gauge1->isHidden()) << caso;
        EXPECT_EQ(w->Gauge1->value(), 0) << caso;
        EXPECT_EQ(w->Gauge1->maximum(), 100) << caso;
        EXPECT_EQ(w->PanelMensagem->text(), "") << caso;
    };
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 1) << todas().toStdString();
    EXPECT_GE(maiorProgresso, 40); // the selection's steps ran
    EXPECT_EQ(progressoNoPreview, 0); // and ended when the preview showed
    ocioso("preview closed");

    // A bond that is no bond: the selection is refused.
    mensagens->clear();
    w->CKVinculo->setChecked(true);
    w->CKVinculoClick();
    w->EditVinculo->setText(QStringLiteral("X"));
    w->BitBtnVisualizar->click();
    // Still 1 from the first run: the refused selection must not add a preview. The same holds for
    // the empty selection below.
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(todas().contains(QStringLiteral("Vínculo inválido"))) << todas().toStdString();
    ocioso("refused");

    // Bond 9: nobody.
    mensagens->clear();
    // The bond filter is still ticked from the refused run, so changing the value is enough.
    w->EditVinculo->setText(QStringLiteral("9"));
    w->BitBtnVisualizar->click();
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(todas().contains(QStringLiteral("Não Existem Registros"))) << todas().toStdString();
    ocioso("nobody");
}

// A report is held under its class name while the window of its kind is opened and closed. With
// Tag 0 the closing leaves it held; with Tag 1 the closing releases it.
TEST_F(SelecaoNaDemo, ClosingFreesTheReportHeldForItsKind)
{
    auto &retidos = krd::reports::heldReports();
    for (const auto &[tag, liberado] : {std::pair{0, false}, std::pair{1, true}}) {
        auto objeto = std::make_shared<int>(13);
        std::weak_ptr<int> observado = objeto;
        // The pointer is moved so that the test keeps no strong reference. With a copy left here,
        // the weak pointer could not expire even after the window released the report.
        retidos.retem("TRel_Folha13", std::move(objeto));
        janela->openReportSelection("13SALARIO");
        ASSERT_NE(Frm_SelecaoRelatorios, nullptr);
        EXPECT_EQ(Frm_SelecaoRelatorios->TipoRelatorio, "13SALARIO");
        // The closing reads Tag, so it is set after the window opens and before close().
        Frm_SelecaoRelatorios->Tag = tag;
        Frm_SelecaoRelatorios->close();
        liberaFechadas();
        EXPECT_EQ(observado.expired(), liberado) << tag;
        EXPECT_EQ(Frm_SelecaoRelatorios, nullptr);
    }
    // After the closing, the shared queries follow the working month again.
    EXPECT_FALSE(DM->Qry_Cargo.active());
}
