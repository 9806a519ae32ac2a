#include "common/messages.h"
#include "data/dm_cad.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "platform/xbase/table.h"
#include "platform/dataset/memdataset.h"
#include "ui/base/cad_padrao.h"
#include "ui/base/frm_grid.h"
#include "ui/base/frm_grid_diversos.h"
#include "ui/base/localizar_cadastro.h"
#include "ui/base/mens_atencao.h"
#include "ui/base/propriedades.h"
#include "ui/base/vcl_color.h"
#include "ui/base/window_messages.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Entry = krd::ScriptedMessages::Entry;

// Focus assertions mean something only once the window is active, hence the wait. ASSERT_TRUE
// needs a function returning void, and on failure it leaves this helper alone: the calling test is
// marked failed but carries on.
void showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Builds an open dataset whose rows are numbered from one: cargos(2) holds 001/CARGO 1 and
// 002/CARGO 2, while cargos(0) is open but empty. The caller owns the result and must keep it
// alive as long as a window's data source points at it.
std::unique_ptr<ds::MemDataSet> cargos(int rows)
{
    auto d = std::make_unique<ds::MemDataSet>(QStringLiteral("Qry_Cargos"));
    d->addFieldDef("CODIGO", ds::FieldType::String, 3);
    d->addFieldDef("DESCRICAO", ds::FieldType::String, 30);
    d->createDataSet();
    for (int i = 1; i <= rows; ++i)
        d->appendRecord({QString::number(i).rightJustified(3, '0'), QStringLiteral("CARGO %1").arg(i)});
    // Callers rely on starting at row 001; the lookup combo test, for one, expects the text that
    // belongs to that code.
    d->first();
    return d;
}

// ---- TFrm_Grid ----

TEST(FrmGridTest, PickerIsPlacedRightOfAndAboveTheCentreWhateverItsDesign)
{
    uitest::ensureApp();
    TFrm_Grid w;
    // The size and the combo index are both changed before showing, so the checks below prove that
    // showing the window resets them.
    w.resize(700, 500); // a descendant's design size
    w.CBForma->setCurrentIndex(1);
    showActive(w);
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_EQ(w.size(), QSize(486, 302));
    // The window's centre lies 140 right of and 80 above the desktop's. On a 1920 x 1080 desktop
    // the centre is (1100, 460), which puts the 486 x 302 window at x = 857, y = 309.
    EXPECT_EQ(w.x() + w.width() / 2, desktop.width() / 2 + 140);
    EXPECT_EQ(w.y() + w.height() / 2, desktop.height() / 2 - 80);
    // This is the left edge that would centre the window, without the shift of 140: half of 486 is
    // 243, so a 1920 wide desktop gives "717".
    EXPECT_EQ(w.esquerdaCentro(), QString::number(desktop.width() / 2 - 243));
    EXPECT_EQ(w.CBForma->currentIndex(), 0);
    EXPECT_EQ(w.focusWidget(), w.Edit1);
}

TEST(FrmGridTest, EnterChoosesTheRowAndSearchesFirstInButtonMode)
{
    uitest::ensureApp();
    TFrm_Grid w;
    showActive(w);
    // Both counters run through the whole test, so each later expectation includes the clicks
    // counted before it.
    int searches = 0, choices = 0;
    QObject::connect(w.BitBtnPesq, &QPushButton::clicked, [&] { ++searches; });
    QObject::connect(w.BitBtn1, &QPushButton::clicked, [&] { ++choices; });

    // Typed search: typing moved to the row, Enter chooses it.
    w.Edit1->setFocus();
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(choices, 1);

    // Button search: Enter clicks it and hands over to the list.
    w.CBForma->setCurrentIndex(1);
    // The handler is called directly, so the mode switch runs whether or not a change of index
    // made from code triggers it.
    w.CBFormaChange();
    EXPECT_TRUE(w.BitBtnPesq->isVisible());
    w.Edit1->setText("ABC");
    w.Edit1->setFocus();
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(searches, 1);
    // Still 1 from the typed search: in button mode Enter in the edit must not choose a row as
    // well.
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(w.focusWidget(), w.DBGrid1);

    // Back to the typed search: button hidden, text emptied.
    w.CBForma->setCurrentIndex(0);
    w.CBFormaChange();
    EXPECT_FALSE(w.BitBtnPesq->isVisible());
    EXPECT_EQ(w.Edit1->text(), "");

    // Enter in the list chooses its row.
    w.DBGrid1->setFocus();
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(choices, 2);

    w.BitBtn2Click();
    EXPECT_FALSE(w.isVisible());
}

// ---- TFrm_GridDiversos ----

QString legenda(int entries)
{
    // Three sections, each opened by its title and closed by " FIM". The one under test sits in
    // the middle, so a reader that starts too early or runs past its end would pick up the SV or
    // CA entry and give a wrong row count.
    QStringList lines{" >>>> LEGENDA DE SERVIDORES <<<", "SV = SERVIDOR", " FIM",
                      " >>>> LEGENDA DE LOTAÇÕES <<<"};
    // Codes are padded to two digits and each line ends in blanks: entry 1 is "01 = LOTAÇÃO NÚMERO
    // 1   ". The tests expect the cells without those blanks.
    for (int i = 1; i <= entries; ++i)
        lines << QStringLiteral("%1 = LOTAÇÃO NÚMERO %2   ").arg(i, 2, 10, QLatin1Char('0')).arg(i);
    lines << " FIM"
          << " >>>> LEGENDA DE CARGOS <<<"
          << "CA = CARGO"
          << " FIM";
    return lines.join("\r\n");
}

TEST(FrmGridDiversosTest, HeightFollowsTheEntriesUpTo268)
{
    uitest::ensureApp();
    struct Case {
        int entries;
        int height;
    };
    // The expected heights are 24 for each entry plus 12: 1 entry gives 36, 10 give 252 and 11
    // give 276. From 11 on the height stays at 276, although the grid still holds a row for every
    // entry.
    for (const Case c :
         {Case{0, 12}, Case{1, 36}, Case{10, 252}, Case{11, 276}, Case{12, 276}, Case{20, 276}}) {
        krd::ScriptedMessages messages;
        TFrm_GridDiversos w;
        w.MemoTABELAS->setPlainText(legenda(c.entries));
        // The first argument is the top and the second the left, the reverse of QPoint: (120, 340)
        // ends at x = 340, y = 120.
        w.GERARTABELA(120, 340, " >>>> LEGENDA DE LOTAÇÕES <<<");
        // A section that is present but has no entries is valid too, so the case with 0 entries
        // must also stay silent.
        EXPECT_TRUE(messages.log().isEmpty());
        EXPECT_EQ(w.height(), c.height) << c.entries;
        EXPECT_EQ(w.width(), 185);
        EXPECT_EQ(w.StringGridTabela->rowCount(), c.entries);
        EXPECT_EQ(w.pos(), QPoint(340, 120));
        // With no rows, item(0, 0) is a null pointer and must not be dereferenced.
        if (c.entries > 0) {
            EXPECT_EQ(w.StringGridTabela->item(0, 0)->text(), "01");
            EXPECT_EQ(w.StringGridTabela->item(0, 1)->text(), "LOTAÇÃO NÚMERO 1");
        }
    }
}

TEST(FrmGridDiversosTest, BadLegendGivesPlainMessagesAndKeepsTheGrid)
{
    uitest::ensureApp();
    struct Case {
        QString memo;
        QString section;
        QString message;
    };
    // Two spellings of the message are told apart: a memo that is empty or opens with a blank line
    // expects the one in capitals, and a well-formed legend without the requested title expects
    // the mixed-case one.
    const Case cases[] = {
        {"", " >>>> LEGENDA DE LOTAÇÕES <<<", "ERRO NO ARQUIVO"},
        {"   \nXX = ALGO", " >>>> LEGENDA DE LOTAÇÕES <<<", "ERRO NO ARQUIVO"},
        {legenda(2), " >>>> LEGENDA DE ESCOLAS <<<", "Erro no Arquivo"},
        {legenda(2), ">>>> LEGENDA DE LOTAÇÕES <<<", "Erro no Arquivo"}, // compared exactly, not trimmed
    };
    for (const Case &c : cases) {
        krd::ScriptedMessages messages;
        TFrm_GridDiversos w;
        w.MemoTABELAS->setPlainText(legenda(3));
        // A good legend is loaded first so that there is something to preserve: the failing call
        // below must leave these 3 rows and this size as they were.
        w.GERARTABELA(0, 0, " >>>> LEGENDA DE LOTAÇÕES <<<");
        const QSize before = w.size();
        w.MemoTABELAS->setPlainText(c.memo);
        w.GERARTABELA(50, 50, c.section);
        EXPECT_EQ(messages.log(), (QList<Entry>{Entry{0, c.message}})) << c.section.toStdString();
        EXPECT_EQ(w.StringGridTabela->rowCount(), 3);
        EXPECT_EQ(w.size(), before);
    }
}

TEST(FrmGridDiversosTest, ChoiceDependsOnTheColumnClicked)
{
    uitest::ensureApp();
    // A fresh window is needed for each column, because making a choice hides it.
    for (const int column : {0, 1}) {
        TFrm_GridDiversos w;
        w.MemoTABELAS->setPlainText(legenda(3));
        w.GERARTABELA(0, 0, " >>>> LEGENDA DE LOTAÇÕES <<<");
        showActive(w);
        // Rows count from 0, so row 1 is the second entry, code 02.
        w.StringGridTabela->setCurrentCell(1, column);
        if (column == 0) {
            w.StringGridTabelaDblClick();
        } else {
            w.StringGridTabela->setFocus();
            QTest::keyClick(w.StringGridTabela, Qt::Key_Return); // Enter does the same
        }
        // CodigoEscolhido() returns the text of the clicked column, so a choice made on the
        // description gives the description here instead of the code. DescricaoEscolhida() gives
        // the description in both cases.
        EXPECT_EQ(w.CodigoEscolhido(), column == 0 ? QString("02") : QString("LOTAÇÃO NÚMERO 2"));
        EXPECT_EQ(w.DescricaoEscolhida(), "LOTAÇÃO NÚMERO 2");
        EXPECT_FALSE(w.isVisible());
    }
}

// ---- TFrm_LocalizarCadastro ----

TEST(LocalizarCadastroTest, EmptyResultKeepsTheDialogOpen)
{
    uitest::ensureApp();
    krd::ScriptedMessages messages;
    auto vazio = cargos(0);
    auto cheio = cargos(2);
    // The maintenance data module's shared work query, left open by some routine, is closed on show.
    QTemporaryDir pasta;
    // The query below names T.DBF, so the table must exist in the directory that ApontaModulos()
    // is given before the query is opened. The directory is declared ahead of the modules and is
    // therefore removed only after they are destroyed.
    xbase::Table::create(pasta.filePath("T.DBF"), {{"A", xbase::FieldType::Character, 2, 0}})->append({"x"});
    krd::ModulosDados modulos;
    krd::ApontaModulos(pasta.path());
    DM_Cad->Qry_Auxiliar.setSql(QStringLiteral("SELECT A FROM \"T.DBF\" T"));
    DM_Cad->Qry_Auxiliar.open();
    // Without an open query at this point, the check after showing the dialog would pass without
    // proving anything.
    ASSERT_TRUE(DM_Cad->Qry_Auxiliar.active());

    TFrm_LocalizarCadastro w;
    showActive(w);
    EXPECT_FALSE(DM_Cad->Qry_Auxiliar.active());
    EXPECT_EQ(w.focusWidget(), w.EditPesquisa);

    // A missing dataset and an open one without rows must be treated alike: both the button and
    // the double click refuse.
    for (ds::DataSet *result :
         {static_cast<ds::DataSet *>(nullptr), static_cast<ds::DataSet *>(vazio.get())}) {
        w.Ds_Pesquisa->setDataSet(result);
        w.Btn_SelecionarClick();
        w.DBGrid1DblClick();
        EXPECT_TRUE(w.isVisible());
    }
    // Two datasets times two handlers give four identical messages.
    const Entry vazia{3, "Resultado da Pesquisa Vazia!!"};
    EXPECT_EQ(messages.log(), (QList<Entry>{vazia, vazia, vazia, vazia}));

    // Emptied so that the last check sees just what the successful choice produces.
    messages.clear();
    w.Ds_Pesquisa->setDataSet(cheio.get());
    w.DBGrid1DblClick();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.log().isEmpty());
}

TEST(LocalizarCadastroTest, PagesAndSearchFieldMoveTheFocus)
{
    uitest::ensureApp();
    TFrm_LocalizarCadastro w;
    showActive(w);
    w.PageControl_Pesq->setCurrentWidget(w.TabSheet_Cont);
    EXPECT_EQ(w.focusWidget(), w.edNOME);
    w.PageControl_Pesq->setCurrentWidget(w.TabSheet_Aprox);
    EXPECT_EQ(w.focusWidget(), w.EditPesquisa);

    w.RG_FormaPesq->setItems({"Nome", "Matrícula"});
    // Button numbers start at 0, so this picks "Matrícula", whose caption the title label then
    // takes over.
    w.RG_FormaPesq->button(1)->click();
    EXPECT_EQ(w.LabelTituloPesq->text(), "Matrícula");
    w.BitBtn1Click();
    EXPECT_FALSE(w.isVisible());
}

// ---- TFrm_CadPadrao ----

class CadTeste : public TFrm_CadPadrao {
public:
    // A maintenance window with one field of each sort the tests need. Qt's default focus chain
    // follows the order of creation, and the Enter test expects Edit1, EditNome, Edit3 in that
    // order, so new fields should not be inserted between them. The window title is also part of
    // an expected message in the close test.
    CadTeste()
    {
        setWindowTitle("Cadastro de Cargos");
        Edit1 = named(new QLineEdit(this), "Edit1");
        EditNome = named(new QLineEdit(this), "EditNome");
        Edit3 = named(new QLineEdit(this), "Edit3");
        MaskEdit1 = named(new QLineEdit(this), "MaskEdit1");
        MaskEdit1->setInputMask("99/99/9999;_");
        Memo1 = named(new QPlainTextEdit(this), "Memo1");
        Combo = named(new QComboBox(this), "Combo");
        // Being editable gives the combo an inner line edit, which the colouring test reads;
        // lineEdit() is null on a combo that is not editable.
        Combo->setEditable(true);
        int y = 50;
        // Fields 24 high every 30 pixels, from y = 50 for Edit1 to y = 200 for the combo, so none
        // covers another.
        for (QWidget *c : std::initializer_list<QWidget *>{Edit1, EditNome, Edit3, MaskEdit1, Memo1, Combo}) {
            c->setGeometry(10, y, 200, 24);
            y += 30;
        }
    }
    // Gives a widget its object name and returns it with its own type, so creation and naming fit
    // in one expression. The names matter: the component lookup and the anchor are checked against
    // them. It is static so that tests can also name widgets they add themselves.
    template <class T> static T *named(T *w, const char *name)
    {
        w->setObjectName(name);
        return w;
    }
    QLineEdit *Edit1, *EditNome, *Edit3, *MaskEdit1;
    QPlainTextEdit *Memo1;
    QComboBox *Combo;
};

TEST(CadPadraoTest, CloseIsRefusedWhileEditingOrInserting)
{
    uitest::ensureApp();
    struct Case {
        const char *what;
        // Brings the dataset into the state under test. It runs after the window is shown, so the
        // state changes while the data source is already attached.
        std::function<void(ds::DataSet &)> put;
        bool closes;
    };
    const Case cases[] = {
        {"browsing", [](ds::DataSet &) {}, true},
        {"editing", [](ds::DataSet &d) { d.edit(); }, false},
        {"inserting", [](ds::DataSet &d) { d.append(); }, false},
        {"closed dataset", [](ds::DataSet &d) { d.close(); }, true},
    };
    for (const Case &c : cases) {
        krd::ScriptedMessages messages;
        auto d = cargos(2);
        CadTeste w;
        w.Ds_LocalCad->setDataSet(d.get());
        showActive(w);
        c.put(*d);
        w.BtSairClick();
        EXPECT_EQ(w.isVisible(), !c.closes) << c.what;
        if (c.closes) {
            EXPECT_TRUE(messages.log().isEmpty()) << c.what;
            continue;
        }
        // The text ends with the window title set in CadTeste's constructor; changing the title
        // there means changing it here.
        EXPECT_EQ(messages.log(),
                  (QList<Entry>{Entry{4, "Existem Dados Não Gravados noCadastro de Cargos !!!"}}))
            << c.what;
        w.close(); // the close box passes the same guard
        EXPECT_TRUE(w.isVisible()) << c.what;
        // Cancelling takes the dataset out of edit or insert, and the same button that was refused
        // now closes the window.
        d->cancel();
        w.BtSairClick();
        EXPECT_FALSE(w.isVisible()) << c.what;
    }
}

TEST(CadPadraoTest, DeleteAsksAndMarksTheDataSet)
{
    uitest::ensureApp();
    auto d = cargos(3);
    CadTeste w;
    w.Ds_LocalCad->setDataSet(d.get());
    d->setRecNo(2);

    krd::ScriptedMessages messages;
    // The answer must be prepared before the action is triggered, because the question is asked
    // and answered within trigger().
    messages.answer(krd::mrCancel);
    w.DataSetDeleteCad->trigger();
    EXPECT_EQ(d->recordCount(), 3);
    // The tag stays 0 when the user declines and becomes 1 after a confirmed deletion, so it tells
    // the two outcomes apart.
    EXPECT_EQ(d->tag, 0);
    const Entry pergunta{5, "Atenção! Solicitado Exclusão de Registro ! Confirma a sua Exclusão ?"};
    EXPECT_EQ(messages.log(), (QList<Entry>{pergunta}));

    messages.answer(krd::mrOk);
    w.DataSetDeleteCad->trigger();
    EXPECT_EQ(d->recordCount(), 2);
    EXPECT_EQ(d->tag, 1);
    // Record 2 was current, so 002 is the row that must be gone, not merely any one of the three.
    EXPECT_FALSE(d->locate("CODIGO", "002"));
}

TEST(CadPadraoTest, EnterMovesOnOrBackToTheAnchor)
{
    uitest::ensureApp();
    krd::ScriptedMessages messages;
    CadTeste w;
    showActive(w);

    w.Edit1->setFocus();
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.EditNome);
    EXPECT_EQ(w.Edit1->text(), "");

    // The anchor is the field that has the focus, here EditNome, where Enter has just arrived.
    w.Ancorar1Click();
    EXPECT_EQ(w.ComponenteAncorado(), "EditNome");
    EXPECT_TRUE(w.AncoramentoAtivo());
    // Without the anchor Enter would move forward from Edit3 and could add a line to the memo.
    // EditNome itself is in the list to show that Enter on the anchor stays there.
    for (QWidget *from : std::initializer_list<QWidget *>{w.Edit3, w.Memo1, w.EditNome}) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(w.focusWidget(), w.EditNome) << from->objectName().toStdString();
    }
    EXPECT_EQ(w.Memo1->toPlainText(), ""); // Enter never reached the memo

    w.Desancorar1Click();
    EXPECT_FALSE(w.AncoramentoAtivo());
    // Releasing the anchor switches it off but keeps its name, so AncoramentoAtivo() must be asked
    // before the name is relied on.
    EXPECT_EQ(w.ComponenteAncorado(), "EditNome");
    // The focus is still on EditNome from the last pass of the loop, and Enter moves on to the
    // next field again.
    QTest::keyClick(w.EditNome, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.Edit3);
    EXPECT_EQ(messages.log(),
              (QList<Entry>{Entry{4, "Ancoramento habilitado"}, Entry{4, "Ancoramento desabilitado"}}));
}

TEST(CadPadraoTest, FocusedEditsArePaintedWhileAMaintenanceWindowIsOpen)
{
    uitest::ensureApp();
    // A VCL colour keeps blue in the high byte and red in the low one: 0x00CA6500 is blue 202,
    // green 101, red 0. Read as a decimal number it is 13264128, the text that LeProp() returns
    // below.
    const QColor foco = krd::vclColor(0x00CA6500);
    auto w = std::make_unique<CadTeste>();
    showActive(*w);
    // The normal colours are taken before the memo gets the focus, to be compared once it is
    // painted and again once it is restored.
    const QColor base = QApplication::palette(w->Memo1).color(QPalette::Base);
    const QColor memoText = w->Memo1->palette().color(QPalette::Text);

    w->Memo1->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Memo1->palette().color(QPalette::Base), foco);
    EXPECT_EQ(w->Memo1->palette().color(QPalette::Text), memoText); // font unchanged
    EXPECT_EQ(w->EditNome->palette().color(QPalette::Base), base);
    EXPECT_EQ(w->EditNome->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(w->LeProp(w->Memo1, "Color"), "13264128");

    w->MaskEdit1->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->MaskEdit1->palette().color(QPalette::Base), foco);
    // A focused line edit turns its text white, whereas the memo above changes its background
    // alone.
    EXPECT_EQ(w->MaskEdit1->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(w->Memo1->palette().color(QPalette::Base), base);
    EXPECT_EQ(w->Combo->lineEdit()->palette().color(QPalette::Base), base); // a combo is not an edit

    // A second maintenance window opened and closed over the first gives the colouring back to it.
    {
        CadTeste segunda;
        showActive(segunda);
        segunda.Edit3->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(segunda.Edit3->palette().color(QPalette::Base), foco);
        // The second window is closed here and destroyed at the end of the block, so the first has
        // to colour its edits again with the other one gone.
        segunda.BtSairClick();
    }
    showActive(*w);
    w->Edit1->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Edit1->palette().color(QPalette::Base), foco);

    // Once closed, focus changes no longer paint.
    w->BtSairClick();
    QWidget outra;
    // Two edits, so that the focus really moves between fields after the maintenance window has
    // closed.
    auto *e = new QLineEdit(&outra);
    auto *e2 = new QLineEdit(&outra);
    showActive(outra);
    e->setFocus();
    e2->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(e2->palette().color(QPalette::Base), QApplication::palette(e2).color(QPalette::Base));
}

TEST(CadPadraoTest, AMessageOverAMaintenanceWindowKeepsItsKindsColours)
{
    // The message window's text sits in a memo painted in its kind's colours (white on dark red for an
    // error); the focus colouring of the maintenance window under it must not repaint it white.
    uitest::ensureApp();
    // Opens the real message window instead of logging the text, since its colours are what is
    // being checked.
    krd::WindowMessages servico;
    auto w = std::make_unique<CadTeste>();
    showActive(*w);
    w->EditNome->setFocus();
    QCoreApplication::processEvents();
    for (const int tipo : {6, 4, 3}) {
        QColor base, texto, esperado;
        // Mensagem() does not return until its window is closed, so the inspection is queued
        // beforehand and runs inside that window's event loop. The call to done() is what lets the
        // test go on. Capturing by reference is sound because the locals outlive the blocking
        // call.
        QTimer::singleShot(0, [&] {
            TFrm_MensAtencao *m = Frm_MensAtencao;
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(m));
            QCoreApplication::processEvents();
            // A plain text edit draws its background on its viewport, so that is the palette to
            // read. It is compared with the button panel, which carries the colour of the message
            // kind.
            base = m->Memomensagem->viewport()->palette().color(QPalette::Base);
            texto = m->Memomensagem->palette().color(QPalette::Text);
            esperado = m->PanelBotoes->palette().color(QPalette::Window);
            m->done(krd::mrOk);
        });
        krd::Mensagem(tipo, QStringLiteral("A data informada não é válida."));
        EXPECT_EQ(base, esperado) << "kind " << tipo;
        // Equal colours would make the message unreadable.
        EXPECT_NE(texto, base) << "kind " << tipo;
    }
    // The maintenance window's own edits are still coloured.
    showActive(*w);
    w->Edit1->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Edit1->palette().color(QPalette::Base), krd::vclColor(0x00CA6500));
    w->BtSairClick();
}

TEST(CadPadraoTest, TheRecordBarShowsEveryCommandWhole)
{
    // The eight record commands fit the bar: no caption is cut, each names its command (caption or tip).
    uitest::ensureApp();
    CadTeste w;
    // Sizes and positions of the buttons are meaningful only after the window is shown and its
    // pending events have run.
    w.show();
    QCoreApplication::processEvents();
    const QList<QToolButton *> botoes = w.Panel4->findChildren<QToolButton *>();
    ASSERT_EQ(botoes.size(), 8);
    QStringList nomes;
    for (QToolButton *b : botoes) {
        nomes << b->toolTip();
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->toolTip().toStdString();
        // Geometry is relative to a widget's direct parent; mapping the corner to Panel4 makes the
        // test hold even for a button nested in another container on the bar.
        const QRect r(b->mapTo(w.Panel4, QPoint(0, 0)), b->size());
        EXPECT_TRUE(w.Panel4->rect().contains(r)) << b->toolTip().toStdString();
        EXPECT_LE(r.right(), w.Image4->geometry().left()) << b->toolTip().toStdString();
    }
    // findChildren() lists siblings in child order, so this also fixes the order of the commands,
    // not just their names.
    EXPECT_EQ(nomes, (QStringList{"Incluir", "Excluir", "Gravar", "Cancelar", "Primeiro", "Anterior",
                                  QString::fromUtf8("Próximo"), QString::fromUtf8("Último")}));
}

TEST(CadPadraoTest, CreationPlacesAtTheTopAndCentred)
{
    uitest::ensureApp();
    CadTeste w;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window has not been shown yet: the constructor alone puts it at the top and centres it.
    EXPECT_EQ(w.y(), 0);
    EXPECT_EQ(w.x(), screen.width() / 2 - w.width() / 2);
    // The hint times are kept for the whole application, not for one window, and are expected to
    // be set once a maintenance window exists.
    EXPECT_EQ(krd::applicationHints().pause, 500);
    EXPECT_EQ(krd::applicationHints().hidePause, 20000);

    // A descendant's own design width still ends centred across.
    CadTeste larga;
    // The constructor centred the window for its original width, so showing it must centre it
    // again: half of 700 is 350, which on a 1920 wide screen gives x = 610.
    larga.resize(700, 500);
    showActive(larga);
    EXPECT_EQ(larga.x(), screen.width() / 2 - 350);
    EXPECT_EQ(larga.y(), 0);
}

TEST(CadPadraoTest, AWindowWhoseFootFallsBelowTheScreenIsRaised)
{
    // Placed at the work area's top + 50 with the work area's height, a window on a small screen had its
    // commands below the screen's edge: it is raised until its foot is in sight; one that fits stays.
    uitest::ensureApp();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    CadTeste baixa;
    baixa.resize(400, 300);
    // Starting 100 above the bottom of the work area with a height of 300, about 200 pixels hang
    // below it before the window is shown.
    baixa.move(baixa.x(), area.bottom() - 100);
    showActive(baixa);
    QCoreApplication::processEvents();
    // The frame is measured rather than the client area, so borders count too. The next check
    // makes sure the window is not pushed above the top of the work area.
    EXPECT_LE(baixa.frameGeometry().bottom(), area.bottom());
    EXPECT_GE(baixa.y(), area.top());

    CadTeste cabe;
    cabe.resize(400, 300);
    cabe.move(cabe.x(), area.top() + 50);
    showActive(cabe);
    QCoreApplication::processEvents();
    EXPECT_EQ(cabe.geometry().top(), area.top() + 50);
}

TEST(CadPadraoTest, ComponentsAndPropertiesByName)
{
    uitest::ensureApp();
    krd::ScriptedMessages messages;
    CadTeste w;
    auto *rotulo = CadTeste::named(new QLabel(&w), "LabelTitulo");

    // Names are matched without regard to case, and an unknown name gives a null pointer.
    EXPECT_EQ(w.AchaComponente("EDITNOME", &w), w.EditNome);
    EXPECT_EQ(w.AchaComponente("editnome", &w), w.EditNome);
    EXPECT_EQ(w.AchaComponente("EditInexistente", &w), nullptr);

    struct Case {
        QObject *object;
        const char *property;
        const char *value;
        const char *readBack;
    };
    // The cases run in order on the same widgets, so effects build up: the MaxLength of 5 is still
    // in force at the end of the test, and the second Color replaces the first. Booleans are read
    // back with a capital, whatever the case they were written in.
    const Case cases[] = {
        {w.EditNome, "Enabled", "False", "False"},
        {w.EditNome, "Text", "JOSÉ", "JOSÉ"},
        {w.EditNome, "MaxLength", "5", "5"},
        {w.EditNome, "ReadOnly", "true", "True"},
        {w.EditNome, "EchoMode", "Password", "Password"},
        {w.EditNome, "Hint", "Nome do servidor", "Nome do servidor"},
        {w.EditNome, "Tag", "7", "7"},
        {w.EditNome, "Color", "255", "255"},
        {w.EditNome, "Color", "-16777211", "-16777211"}, // clWindow
        {rotulo, "Caption", "Cargos", "Cargos"},
        {&w, "Caption", "Cadastro", "Cadastro"},
        {w.Memo1, "PlaceholderText", "obs", "obs"},
    };
    for (const Case &c : cases) {
        w.AtribuiProp(c.object, c.property, QString::fromUtf8(c.value));
        EXPECT_EQ(w.LeProp(c.object, c.property), QString::fromUtf8(c.readBack)) << c.property;
    }
    EXPECT_TRUE(messages.log().isEmpty());
    // -16777211 is 0xFF000005 as a signed 32-bit number, a system colour and not an RGB value, so
    // the edit must return to the default background of its palette.
    EXPECT_EQ(w.EditNome->palette().color(QPalette::Base),
              QApplication::palette(w.EditNome).color(QPalette::Base));
    w.AtribuiProp(w.EditNome, "Color", "255");
    EXPECT_EQ(w.EditNome->palette().color(QPalette::Base), QColor(255, 0, 0)); // $000000FF is red

    // Writing and reading an unknown property each report it, which gives the first two messages
    // below. Font and Geometry are reported as unsupported instead, and a failed read returns an
    // empty text.
    w.AtribuiProp(w.EditNome, "Inexistente", "1");
    EXPECT_EQ(w.LeProp(w.EditNome, "Inexistente"), "");
    w.AtribuiProp(w.EditNome, "Font", "Arial");
    EXPECT_EQ(w.LeProp(w.EditNome, "Geometry"), "");
    EXPECT_EQ(messages.log(),
              (QList<Entry>{Entry{0, "Propriedade não achada"}, Entry{0, "Propriedade não achada"},
                            Entry{0, "Este tipo não é suportado por este programa"},
                            Entry{0, "Este tipo não é suportado por este programa"}}));

    // A text that does not convert sets nothing.
    EXPECT_THROW(w.AtribuiProp(w.EditNome, "MaxLength", "cinco"), std::exception);
    // The 5 comes from the MaxLength case in the table above and must survive the failed
    // conversion.
    EXPECT_EQ(w.EditNome->maxLength(), 5);
}

TEST(CadPadraoTest, ComboKeysEditAndClearTheField)
{
    uitest::ensureApp();
    auto d = cargos(2);
    // The lookup list calls code 001 "UM" where the edited dataset says "CARGO 1", so the combo's
    // text proves that it comes from the list. List and source are declared before the window
    // because the combo inside it points to them.
    ds::MemDataSet lista("Qry_Lista");
    lista.addFieldDef("CODIGO", ds::FieldType::String, 3);
    lista.addFieldDef("DESCRICAO", ds::FieldType::String, 30);
    lista.createDataSet();
    lista.appendRecord({"001", "UM"});
    ds::DataSource listaSource(&lista);

    CadTeste w;
    w.Ds_LocalCad->setDataSet(d.get());
    auto *combo = CadTeste::named(new krd::DBLookupComboBox(&w), "DBLookupComboBox1");
    combo->setDataSource(w.Ds_LocalCad);
    combo->setDataField("CODIGO");
    combo->setListSource(&listaSource);
    combo->setKeyField("CODIGO");
    combo->setListField("DESCRICAO");
    // Connects the handler to real key presses, so the Delete below passes through the combo as it
    // would for a user.
    combo->OnKeyDown = [&w](QWidget *s, int &k) { w.limpa_comboKeyDown1(s, k); };
    EXPECT_EQ(combo->currentText(), "UM");

    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_EQ(d->state(), ds::State::Edit);
    EXPECT_TRUE(d->fieldByName("CODIGO")->isNull());
    EXPECT_EQ(combo->currentIndex(), -1);
    // Cancelling brings back code 001, which the next check depends on.
    d->cancel();

    // Any other key only puts the dataset into edit.
    int key = Qt::Key_A;
    w.limpa_comboKeyDown(combo, key);
    EXPECT_EQ(d->state(), ds::State::Edit);
    EXPECT_EQ(d->fieldByName("CODIGO")->asString(), "001");
    d->cancel();

    // A closed dataset: the key is dropped, whatever it is.
    d->close();
    for (int k : {int(Qt::Key_Delete), int(Qt::Key_A)}) {
        int copy = k;
        // Dropping the key is signalled by throwing krd::SilentAbort, so a direct caller has to
        // expect the exception.
        EXPECT_THROW(w.limpa_comboKeyDown1(combo, copy), krd::SilentAbort);
    }

    QComboBox plain;
    plain.addItems({"a", "b"});
    plain.setCurrentIndex(1);
    w.limpa_combo(&plain);
    EXPECT_EQ(plain.currentIndex(), -1);
    QLineEdit edit("texto");
    w.limpa_edit(&edit);
    EXPECT_EQ(edit.text(), "");

    QPushButton b1, b2, b3, b4;
    w.SetBarra(&b1, &b2, &b3, &b4, false);
    // Joined with "or", the check passes only if all four buttons are disabled; one left enabled
    // makes it fail.
    EXPECT_FALSE(b1.isEnabled() || b2.isEnabled() || b3.isEnabled() || b4.isEnabled());
    w.SetBarra(&b1, &b2, &b3, &b4, true);
    EXPECT_TRUE(b1.isEnabled() && b2.isEnabled() && b3.isEnabled() && b4.isEnabled());
}

// The main window as the windows see it: a widget with its logo.
class PrincipalFalsa : public QWidget, public TPrincipal {
public:
    // Registers itself in the global Frm_Principal, so creating the object is enough for windows
    // to find it. The label needs the name ImageLogo, and the unusual 12 x 7 size makes the
    // picture recognisable when it turns up in another window.
    PrincipalFalsa()
    {
        auto *logo = new QLabel(this);
        logo->setObjectName("ImageLogo");
        QPixmap figura(12, 7);
        figura.fill(Qt::red);
        logo->setPixmap(figura);
        Frm_Principal = this;
    }
};

TEST(BaseWindowsTest, ShownWindowsTakeTheMainWindowsLogo)
{
    uitest::ensureApp();
    // Must exist before the other two are shown and, being declared first, outlives them.
    PrincipalFalsa principal;
    CadTeste cadastro;
    TFrm_LocalizarCadastro localizar;
    for (QDialog *w : std::initializer_list<QDialog *>{&cadastro, &localizar}) {
        auto *image = w->findChild<QLabel *>("Image4");
        ASSERT_NE(image, nullptr);
        // An empty image before show() proves that the logo is taken when the window is shown and
        // not when it is built.
        EXPECT_TRUE(image->pixmap().isNull());
        w->show();
        EXPECT_EQ(image->pixmap().size(), QSize(12, 7)) << w->objectName().toStdString();
        w->hide();
    }
}

} // namespace
