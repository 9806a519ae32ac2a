// The lookups of the employee record window on the demo, reached as the operator reaches them: the program
// starts as main() does, the launcher's login opens the demo database, the window opens from the Cadastros
// menu, a servant is found through the search dialog and his department is chosen in the department picker.
#include "app/programa.h"
#include "programa_na_demo.h"

#include "common/messages.h"
#include "platform/xbase/table.h"
#include "registry/frm_cadcargos.h"
#include "registry/frm_cadpessoal.h"
#include "registry/frm_cadpessoal_consultas.h"
#include "registry/grade_cadastros.h"
#include "registry/localizar_registros.h"
#include "startup/frm_acesso.h"
#include "startup/preparacao.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Makes googletest print a QString as quoted text in failure messages. It stands outside the
// anonymous namespace because googletest finds it by argument lookup, in the namespace of QString
// itself.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Runs `acao` on the modal window of type T as soon as the event loop shows it.
template <typename T> void quandoModal(std::function<void(T &)> acao)
{
    // On the heap and without a parent, since this function returns before the timer first fires;
    // the timer deletes itself once it is done.
    auto *timer = new QTimer;
    // Shared, so that the count outlives this function and stays the same for every tick.
    auto tentativas = std::make_shared<int>(0);
    // Looks every 2 ms for an active modal window of type T. The first 499 misses wait for the
    // next tick and the 500th gives up, after about a second at the least. A modal window of
    // another type counts as a miss.
    QObject::connect(timer, &QTimer::timeout, [timer, tentativas, acao] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w && ++*tentativas < 500)
            return;
        // Stopped before `acao` runs, because `acao` may open a further modal window with its own
        // event loop, in which this timer would fire again and repeat the action.
        timer->stop();
        timer->deleteLater();
        if (!w) {
            ADD_FAILURE() << "the expected modal window is not shown";
            return;
        }
        acao(*w);
    });
    timer->start(2);
}

class Localizar : public apptest::ProgramaNaDemo {};

TEST_F(Localizar, AServantIsFoundByNameAndGivenADepartmentChosenInThePicker)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QCoreApplication::processEvents();
    TFrm_Principal &w = janela();
    ASSERT_FALSE(w.PastaDados().isEmpty()) << todas().toStdString();
    krd::ScriptedMessages &msgs = *mensagens;
    msgs.clear();

    // A servant of the demo and the part of his name the operator remembers, typed in lower case.
    const QString pessoal = xbase::resolvePath(w.PastaDados(), "KRDD0101.JAN");
    QString matricula, nome;
    {
        // Read-only and in a block of its own, so the test lets go of the table before the program
        // works on it.
        auto t = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly);
        matricula = t->value(4, t->fieldIndex("MATRICULA")).toString();
        nome = t->value(4, t->fieldIndex("NOME")).toString().trimmed();
    }
    // The last word of the name in small letters: "ANA LIMA" gives "lima". The search has to find
    // it inside the name and regardless of case.
    const QString parte = nome.section(' ', -1).toLower();

    QAction *funcionarios = menu(QString::fromUtf8("Funcionários"));
    ASSERT_NE(funcionarios, nullptr);
    bool gravou = false;
    QString contagem;
    // Each watcher is set just before the click that opens its window, from the outside in,
    // because such a click returns only when the window has closed. The code after a click
    // therefore sees the result of the whole dialog.
    quandoModal<TFrm_CadPessoal>([&](TFrm_CadPessoal &cad) {
        quandoModal<TFrm_LocalizarFuncionario>([&](TFrm_LocalizarFuncionario &busca) {
            busca.PageControl_Pesq->setCurrentWidget(busca.TabSheet_Cont);
            busca.edNOME->setFocus();
            QTest::keyClicks(busca.edNOME, parte);
            busca.Btn_PesquisarClick();
            contagem = busca.lbNUM_REG->text();
            // The operator picks the servant's row and chooses it with Enter in the list.
            for (busca.consulta()->first(); !busca.consulta()->eof(); busca.consulta()->next())
                if (busca.consulta()->fieldByName("MATRICULA")->asString() == matricula)
                    break;
            // The loop above leaves the cursor on the servant's row. Enter must reach the list,
            // not the name box, so that it chooses that row.
            busca.DBGrid1->setFocus();
            QTest::keyClick(busca.DBGrid1, Qt::Key_Return);
        });
        cad.Bt_Localizar->click();
        EXPECT_EQ(cad.ed_MATRICULA->text(), matricula);
        EXPECT_TRUE(cad.Bt_Alterar->isEnabled());
        // The department button is used only after this click, once the record is being changed.
        cad.Bt_Alterar->click();
        // The department picker, browsed by code.
        quandoModal<TFrm_Lotacao>([](TFrm_Lotacao &p) {
            // With this box ticked, the text typed next is taken as a code and not as a name.
            EXPECT_TRUE(p.CKCodigo->isChecked());
            p.Edit1->setFocus();
            QTest::keyClicks(p.Edit1, "003001");
            p.BitBtn1->click();
        });
        QToolButton *lotacao = cad.findChild<QToolButton *>("SBLotacao");
        // EXPECT and an `if` instead of ASSERT: leaving the lambda here would keep the record
        // window open, and funcionarios->trigger() would not return.
        EXPECT_TRUE(lotacao && lotacao->isEnabled());
        if (lotacao)
            lotacao->click();
        // Choosing one code fills three fields: the code itself, the name of the department and
        // that of the secretariat it belongs to.
        EXPECT_EQ(cad.DBEditLotacao->text(), "003001");
        EXPECT_EQ(cad.ST_Setor->text(), QString::fromUtf8("PROGRAMA SAÚDE DA FAMÍLIA"));
        EXPECT_EQ(cad.st_SECRETARIA->text(), QString::fromUtf8("SECRETARIA DE SAÚDE"));
        cad.Bt_Gravar->click();
        // "Alterar" being available again after "Gravar" is taken as the sign that the record left
        // the editing state; the file itself is checked at the end.
        gravou = cad.Bt_Alterar->isEnabled();
        cad.BitBtn1->click();
    });
    // Returns only after the record window has closed, so `gravou` and `contagem` are set by the
    // time they are checked.
    funcionarios->trigger();
    EXPECT_TRUE(gravou);
    // How many servants match depends on the name, so only the leading zero of the padded count is
    // compared. That the right one was among them was checked by his registration.
    EXPECT_TRUE(contagem.startsWith(QString::fromUtf8("Total de Funcionários Localizados: 0")))
        << contagem.toStdString();
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();

    QProcess p;
    // Reads the table from disk with an outside reader, which shows that the department was saved
    // and not merely displayed. With strict decoding, a byte that is not valid cp1252 ends the
    // script with an error.
    p.start("/usr/bin/python3",
            {"-c",
             "import sys, dbfread\n"
             "for r in dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict'):\n"
             "    if r['MATRICULA'] == sys.argv[2]:\n"
             "        print(r['LOTACAO'], end='')\n",
             pessoal, matricula});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), "003001")
        << p.readAllStandardError().toStdString();
}

TEST_F(Localizar, ThePositionWindowFindsAPositionThroughItsSearchDialog)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QCoreApplication::processEvents();
    mensagens->clear();
    // Copied from the position window before it closes, as the comparison comes after the menu
    // call.
    QString escolhido;
    quandoModal<TFrm_CadCargos>([&](TFrm_CadCargos &cargos) {
        EXPECT_TRUE(cargos.Bt_Localizar->isVisible());
        quandoModal<TFrm_LocalizarCargos>([&](TFrm_LocalizarCargos &busca) {
            busca.PageControl_Pesq->setCurrentWidget(busca.TabSheet_Cont);
            busca.edNOME->setFocus();
            busca.edNOME->setText(QString::fromUtf8("médico")); // accented: not typed key by key
            QTest::keyClick(busca.edNOME, Qt::Key_Return);
            // With a single match there is no row to look for, and the dialog's select button can
            // be clicked at once.
            EXPECT_EQ(busca.lbNUM_REG->text(), "Total de Cargos Localizados: 001");
            busca.Btn_Selecionar->click();
        });
        cargos.Bt_Localizar->click();
        escolhido = cargos.CargoLocalizado;
        // Ends the modal window, without which the trigger below would not return.
        cargos.close();
    });
    menu(QStringLiteral("Cargos"))->trigger();
    EXPECT_EQ(escolhido, "005");
    EXPECT_TRUE(mensagens->log().isEmpty()) << todas().toStdString();
}

TEST_F(Localizar, TheSelectionWindowsFilterBoxesOpenThePickersBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QCoreApplication::processEvents();
    QAction *folhas = menu(QString::fromUtf8("Relação das Folhas Geradas"));
    ASSERT_NE(folhas, nullptr);
    folhas->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    // Replaced by an empty function, so that whatever the window ends through it does not end the
    // test program.
    w->endProgram = [] {};
    mensagens->clear();

    // The operator ticks the position box: the picker shows beside the window; his choice fills the filter.
    w->CKCargo->setFocus();
    // Focus is set first because click() from code does not move it as the operator's mouse would.
    w->CKCargo->click();
    // This picker is not modal: the click returns with it still open, so the test goes on working
    // with it directly, without quandoModal.
    ASSERT_NE(Frm_Cargo, nullptr);
    EXPECT_TRUE(Frm_Cargo->isVisible());
    EXPECT_FALSE(Frm_Cargo->isModal());
    EXPECT_EQ(Frm_Cargo->LabelContrato->text(), QString::fromUtf8("Cargos Mês JAN"));
    // Three small letters are enough to reach position 007.
    Frm_Cargo->Edit1->setText(QStringLiteral("vig"));
    Frm_Cargo->BitBtn1->click();
    EXPECT_EQ(w->EdCargo->text(), "007");
    // The choice removes the picker and resets the global pointer at once, so nothing of Frm_Cargo
    // may be used after this.
    EXPECT_EQ(Frm_Cargo, nullptr);
    // The choice must reach the conditions text as well, not just the filter's own box.
    EXPECT_TRUE(w->MemoCondicoes->toPlainText().contains(QStringLiteral("007")))
        << w->MemoCondicoes->toPlainText().toStdString();

    // The school box: code and name.
    w->CheckBoxEscola->setFocus();
    w->CheckBoxEscola->click();
    ASSERT_NE(Frm_Escola, nullptr);
    // Clicked before typing, because 002 is a code and not a part of the school's name.
    Frm_Escola->CKCodigo->click();
    Frm_Escola->Edit1->setText(QStringLiteral("002"));
    Frm_Escola->BitBtn1->click();
    EXPECT_EQ(w->EditEscola->text(), "002");
    // The picker hands back the name along with the code, and the window shows it beside the box.
    EXPECT_EQ(w->LabelEsc->text(), QStringLiteral("E.M.E.F. RACHEL DE QUEIROZ"));
    EXPECT_TRUE(mensagens->log().isEmpty()) << todas().toStdString();
    w->close();
}

} // namespace
