/*
 * Exercises the dialog that adds or alters one event of a servant, together with the real payroll
 * calculation behind it. The usual path is carrega to store and compute a payroll row, then inclui
 * or altera to open a dialog, then typing and Bt_IncluirClick, after which the event list and the
 * computed totals are read. Tag tells the dialog who opened it and so what confirming does.
 * Parameterised suites cover the value locks, the absence quantities and the initial focus.
 */
#include "registry/incluir_evento.h"

#include "payroll/eventosservidor.h"
#include "payroll/mes_fixture.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/ui_test_support.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest/QTest>

namespace {

using payrolltest::Valores;

// Delivers the focus loss directly, so exit handling runs even when the dialog was never shown or
// is not active. sendEvent is synchronous and does not take ownership, so an event on the stack is
// fine.
void sai(QWidget *w)
{
    QFocusEvent saida(QEvent::FocusOut);
    QApplication::sendEvent(w, &saida);
}

// Types over a control's text as the operator does; `sair` leaves it too.
void digita(QLineEdit *e, const QString &texto, bool sair = true)
{
    // Selecting first makes the typed keys replace the old text. With an empty texto no key is
    // sent and the old text stays.
    e->selectAll();
    QTest::keyClicks(e, texto);
    if (sair)
        sai(e);
}

// Chooses the item that starts with `inicio`; `sair` leaves the combo too.
void escolhe(QComboBox *c, const char *inicio, bool sair = true)
{
    // Matching the start is enough because the items begin with their code, such as "9" or "1". A
    // missing item fails and leaves only this helper.
    const int i = c->findText(QLatin1String(inicio), Qt::MatchStartsWith);
    ASSERT_GE(i, 0) << inicio;
    c->setCurrentIndex(i);
    // Qt emits activated only for a choice by the user, so setCurrentIndex alone would not reach
    // handlers connected to it.
    Q_EMIT c->activated(i);
    if (sair)
        sai(c);
}

// The employee window's side of a servant of position 009 (salary 3000, 200 base hours, no INSS nor income
// tax), taken straight to the calculation.
class DialogoEvento : public payrolltest::FolhaDoServidor {
protected:
    std::unique_ptr<krd::EventosServidorDireto> servidor;

    void SetUp() override
    {
        uitest::ensureApp();
        // Overriding hides the base SetUp, which has to run first: the demo and its tables are
        // needed from here on.
        FolhaDoServidor::SetUp();
        // Without those two deductions the net equals the earnings in the simple cases, so
        // expected values can be worked out by hand: 3000 / 200 gives 15 an hour.
        pessoal({{"OBS", QStringLiteral("S/D S/IR")},
                 {"FUNCAO", QStringLiteral("009")},
                 {"HORBASE", QStringLiteral("200")}});
        ds::Table c;
        c.setDatabaseName(demo.databaseFolder);
        c.setTableName(QStringLiteral("KRDD") + demo.entidade + QStringLiteral("05.") + demo.mes);
        c.open();
        // edit() works on the current record, so the position must have been found before the
        // salary is changed.
        ASSERT_TRUE(c.locate("CODIGO", QStringLiteral("009")));
        c.edit();
        c.fieldByName("SALARIO")->setValue(3000.0);
        c.post();
        // Created after the salary is posted, so that the calculation starts from the changed
        // position.
        servidor = std::make_unique<krd::EventosServidorDireto>(krd::fontesRecalculoDosModulos());
    }
    // The servant's stored payroll row, loaded and computed as the employee window shows it.
    void carrega(Valores valores)
    {
        // The order matters: the row is stored, then turned into the event list, then calculated.
        // Tests that read totals afterwards depend on all three.
        folha(valores);
        servidor->calculo().FolhaParaEventos();
        servidor->SpeedButton2Click();
    }
    // A dialog prepared by the picker (Tag 1) with the catalogue's event.
    std::unique_ptr<TFrm_IncluirEvento> inclui(const char *codigo)
    {
        // The dialog keeps working on the fixture's servidor, which must outlive it. Tag is set
        // and the event loaded before FormShow, which prepares the page for them.
        auto dlg = std::make_unique<TFrm_IncluirEvento>(servidor.get());
        dlg->Tag = 1;
        ds::DataSet &cat = dm->Qry_Proventos;
        // The query belongs to the shared data module and may still be open from earlier use, so
        // it is closed and opened afresh before the search.
        cat.closeIfActive();
        cat.open();
        EXPECT_TRUE(cat.locate("CODIGO", QLatin1String(codigo))) << codigo;
        dlg->carregaEvento(cat);
        dlg->FormShow();
        return dlg;
    }
    // A dialog prepared by the employee window (Tag 2) from the list's row of the code.
    std::unique_ptr<TFrm_IncluirEvento> altera(const char *codigo)
    {
        auto dlg = std::make_unique<TFrm_IncluirEvento>(servidor.get());
        dlg->Tag = 2;
        // The search comes first because the dialog loads the event from the row the list then
        // stands on.
        EXPECT_TRUE(naLista(codigo)) << codigo;
        dlg->carregaEvento(lista());
        dlg->FormShow();
        return dlg;
    }
    // Counts the rows instead of only finding one, so that a duplicate left behind by an
    // alteration is noticed. The comparison adds 1 or 0.
    int quantos(const char *codigo)
    {
        int n = 0;
        for (const QString &c : codigos())
            n += c == QLatin1String(codigo);
        return n;
    }
};

// ---- Locks of the value fields ----

struct CasoTrava {
    const char *nome;
    const char *codigo;
    QWidget *(*controle)(TFrm_IncluirEvento &); // where the operator types or chooses
    void (*age)(TFrm_IncluirEvento &);         // what he types or chooses, still in the control
    QWidget *(*valor)(TFrm_IncluirEvento &);
    // Whether the value field must accept typing after age has run.
    bool editavel;
};

class DialogoTrava : public DialogoEvento, public ::testing::WithParamInterface<CasoTrava> {};

// The lock is checked twice, while the control still has the focus and after it has lost it,
// because a lock updated only on exit would make Tab skip the value.
TEST_P(DialogoTrava, TheValueIsTypedOnlyWhenTheOperatorChoseToTypeIt)
{
    const CasoTrava &c = GetParam();
    carrega({});
    auto dlg = inclui(c.codigo);
    c.age(*dlg);
    // Already as typed, so that Tab from the code lands on the value; and still once the code is left.
    EXPECT_EQ(c.valor(*dlg)->isEnabled(), c.editavel) << "as typed";
    sai(c.controle(*dlg));
    EXPECT_EQ(c.valor(*dlg)->isEnabled(), c.editavel) << "left";
}

// These lambdas capture nothing, which is what lets them convert to the plain function pointers in
// CasoTrava.
#define CONTROLE(nome) [](TFrm_IncluirEvento &d) -> QWidget * { return d.nome; }
// Expands to two initialisers, the control and the action on it, so five written arguments fill
// the six fields of a case. The false keeps the focus in the control, as the test leaves it by
// itself.
#define DIGITA(nome, texto)                                                                            \
    CONTROLE(nome), [](TFrm_IncluirEvento &d) { digita(d.nome, QStringLiteral(texto), false); }
#define ESCOLHE(nome, texto) CONTROLE(nome), [](TFrm_IncluirEvento &d) { escolhe(d.nome, texto, false); }

// Cases come in pairs: a marker that unlocks the value and an ordinary entry that keeps it locked.
// The marker is 99 for days, 999 for the other typed quantities and the item starting with 9 for
// the two combos.
INSTANTIATE_TEST_SUITE_P(
    Casos, DialogoTrava,
    ::testing::Values(
        CasoTrava{"dias_99", "K1", DIGITA(DBEdit_Dias, "99"), CONTROLE(DBEdit_ValSalario), true},
        CasoTrava{"dias_30", "K1", DIGITA(DBEdit_Dias, "30"), CONTROLE(DBEdit_ValSalario), false},
        CasoTrava{"extras_999", "K3", DIGITA(DBEdit_NumExtra, "999"), CONTROLE(DBEdit_ValExtra), true},
        CasoTrava{"extras_10", "K3", DIGITA(DBEdit_NumExtra, "10"), CONTROLE(DBEdit_ValExtra), false},
        CasoTrava{"aulas_informadas", "K2", ESCOLHE(DBComboBox_TipoAulas, "9"), CONTROLE(DBEdit_ValAulas),
                  true},
        CasoTrava{"aulas_calculadas", "K2", ESCOLHE(DBComboBox_TipoAulas, "1"), CONTROLE(DBEdit_ValAulas),
                  false},
        CasoTrava{"noturno_999", "K4", DIGITA(DBEdit_NumAdNot, "999"), CONTROLE(DBEdit_ValAdNot), true},
        CasoTrava{"noturno_5", "K4", DIGITA(DBEdit_NumAdNot, "5"), CONTROLE(DBEdit_ValAdNot), false},
        CasoTrava{"giz_999", "K5", DIGITA(DBEdit_PercGiz, "999"), CONTROLE(DBEdit_ValGiz), true},
        CasoTrava{"giz_10", "K5", DIGITA(DBEdit_PercGiz, "10"), CONTROLE(DBEdit_ValGiz), false},
        CasoTrava{"faltas_informadas", "K7", ESCOLHE(DBComboBox_TipoFalta, "9"), CONTROLE(DBEdit_ValFalta),
                  true},
        CasoTrava{"faltas_calculadas", "K7", ESCOLHE(DBComboBox_TipoFalta, "2"), CONTROLE(DBEdit_ValFalta),
                  false},
        CasoTrava{"adiantamento_999", "K6", DIGITA(DBEdit_PercAdianta, "999"), CONTROLE(DBEditAdiantamento),
                  true},
        CasoTrava{"adiantamento_40", "K6", DIGITA(DBEdit_PercAdianta, "40"), CONTROLE(DBEditAdiantamento),
                  false}),
    [](const auto &info) { return std::string(info.param.nome); });

// The 99 is a marker and not a number of days: it is stored as the quantity, but the value stays
// the 2500 typed and is not prorated. With no other event in the row, the net is 2500 as well.
TEST_F(DialogoEvento, Days99UnlockTheSalaryAndAreStoredAsATypedValue)
{
    carrega({});
    auto dlg = inclui("K1");
    EXPECT_EQ(dlg->PageControl1->currentWidget(), dlg->TS_Base);
    EXPECT_FALSE(dlg->DBEdit_ValSalario->isEnabled());
    digita(dlg->DBEdit_Dias, QStringLiteral("99"));
    ASSERT_TRUE(dlg->DBEdit_ValSalario->isEnabled());
    digita(dlg->DBEdit_ValSalario, QStringLiteral("2500"));
    dlg->Bt_IncluirClick();

    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    ASSERT_TRUE(naLista("K1"));
    EXPECT_EQ(textoItem("FORMA_CALC"), QLatin1String("1"));
    EXPECT_DOUBLE_EQ(item("QTD"), 99);
    EXPECT_DOUBLE_EQ(item("VALOR"), 2500);
    EXPECT_DOUBLE_EQ(base("CALC_VALORLIQUIDO"), 2500);
    EXPECT_TRUE(servidor->Alterado);
}

// Return in a QDialog normally presses the default button. Here it must only move the focus, so
// the dialog stays open and no row is added.
TEST_F(DialogoEvento, EnterMovesToTheNextFieldInsteadOfConfirming)
{
    carrega({});
    auto dlg = inclui("05");
    dlg->show();
    dlg->activateWindow();
    ASSERT_EQ(dlg->focusWidget(), dlg->DBEdit9);
    QTest::keyClick(dlg->DBEdit9, Qt::Key_Return);
    EXPECT_EQ(dlg->focusWidget(), dlg->DBEdit10);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(quantos("05"), 0);
}

// Tab from the days to the value selects the value's text: what the operator types replaces it.
TEST_F(DialogoEvento, TabFromTheDaysSelectsTheValueSoTypingReplacesIt)
{
    carrega({});
    auto dlg = inclui("K1");
    dlg->show();
    // QApplication::focusWidget() is null unless a window is active, and the Tab checks below
    // depend on it.
    QApplication::setActiveWindow(dlg.get());
    // A line edit selects its text when reached by Tab but not for a mouse focus, so the days are
    // selected explicitly on the next line.
    dlg->DBEdit_Dias->setFocus(Qt::MouseFocusReason);
    dlg->DBEdit_Dias->selectAll();
    QTest::keyClicks(dlg->DBEdit_Dias, QStringLiteral("99"));
    QTest::keyClick(dlg->DBEdit_Dias, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dlg->DBEdit_ValSalario);
    QTest::keyClicks(dlg->DBEdit_ValSalario, QStringLiteral("380"));
    // Back to the days and forward again: the value typed before is selected and replaced.
    QTest::keyClick(dlg->DBEdit_ValSalario, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), dlg->DBEdit_Dias);
    EXPECT_EQ(dlg->DBEdit_Dias->selectedText(), QStringLiteral("99"));
    QTest::keyClick(dlg->DBEdit_Dias, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dlg->DBEdit_ValSalario);
    // Compared with the field's own text and not with "380", so the check holds even if the number
    // is reformatted on exit.
    EXPECT_EQ(dlg->DBEdit_ValSalario->selectedText(), dlg->DBEdit_ValSalario->text());
    // Without the selection these keys would be added to the earlier 380 instead of replacing it.
    QTest::keyClicks(dlg->DBEdit_ValSalario, QStringLiteral("450"));
    EXPECT_EQ(dlg->DBEdit_ValSalario->text(), QStringLiteral("450"));
    QTest::keyClick(dlg->DBEdit_ValSalario, Qt::Key_Tab);
    dlg->Bt_IncluirClick();
    ASSERT_TRUE(naLista("K1"));
    EXPECT_DOUBLE_EQ(item("VALOR"), 450);
}

// ---- Absences ----

struct CasoDias {
    // The text typed, and the text left once the edit loses the focus.
    const char *digitado, *fica;
};

class DialogoDiasFalta : public DialogoEvento, public ::testing::WithParamInterface<CasoDias> {};

// On exit 31, 45 and 98 are cut to 30, while 99 and 120 are kept as markers. An empty edit stays
// empty and is not turned into 0.
TEST_P(DialogoDiasFalta, DaysAboveAMonthBecome30ExceptTheMarkers)
{
    carrega({});
    auto dlg = inclui("K7");
    dlg->Edit_NumFaltasDias->setText(QLatin1String(GetParam().digitado));
    sai(dlg->Edit_NumFaltasDias);
    EXPECT_EQ(dlg->Edit_NumFaltasDias->text(), QLatin1String(GetParam().fica));
}

INSTANTIATE_TEST_SUITE_P(Casos, DialogoDiasFalta,
                         ::testing::Values(CasoDias{"45", "30"}, CasoDias{"31", "30"}, CasoDias{"98", "30"},
                                           CasoDias{"30", "30"}, CasoDias{"99", "99"}, CasoDias{"120", "120"},
                                           CasoDias{"", ""}),
                         [](const auto &info) {
                             // The name becomes part of the test's name, so the empty text needs a
                             // word of its own.
                             return "dias_" +
                                    std::string(*info.param.digitado ? info.param.digitado : "vazio");
                         });

// Days are the whole part of the quantity and hours its thousandths: 2 days and 4 hours make
// 2.004. A day costs 3000 / 30 = 100 and an hour 3000 / 200 = 15, so the value is 2 x 100 + 4 x 15
// = 260.
struct CasoQuantidade {
    const char *dias, *horas;
    double qtd;
    double valor; // salary base 3000, 200 base hours
};

class DialogoQuantidadeFalta : public DialogoEvento, public ::testing::WithParamInterface<CasoQuantidade> {};

// Days and hours are typed in separate edits but stored in one field. An empty edit counts as
// zero, so blank days with 10 hours give the same 0.010 and 150 as "0" with 10.
TEST_P(DialogoQuantidadeFalta, DaysAndHoursTravelAsOneQuantity)
{
    const CasoQuantidade &c = GetParam();
    carrega({{"DIAS", 30}, {"SALARIO", 3000.0}});
    auto dlg = inclui("K7");
    escolhe(dlg->DBComboBox_TipoFalta, "1");
    dlg->Edit_NumFaltasDias->setText(QLatin1String(c.dias));
    dlg->Edit_NumFaltasHoras->setText(QLatin1String(c.horas));
    dlg->Bt_IncluirClick();

    ASSERT_TRUE(naLista("K7"));
    EXPECT_DOUBLE_EQ(item("QTD"), c.qtd);
    EXPECT_EQ(textoItem("FORMA_CALC"), QLatin1String("1"));
    EXPECT_NEAR(item("VALOR"), c.valor, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Casos, DialogoQuantidadeFalta,
                         ::testing::Values(CasoQuantidade{"0", "10", 0.010, 150},
                                           CasoQuantidade{"", "10", 0.010, 150},
                                           CasoQuantidade{"2", "4", 2.004, 260},
                                           CasoQuantidade{"3", "", 3, 300}),
                         [](const auto &info) {
                             auto t = [](const char *v) { return std::string(*v ? v : "vazio"); };
                             return "dias_" + t(info.param.dias) + "_horas_" + t(info.param.horas);
                         });

// The reverse of the quantity rule: a stored 2.004 is shown as 2 days and 4 hours. Confirming
// without changes must rebuild the same number and keep a single row.
TEST_F(DialogoEvento, AlteringAnAbsenceShowsItsDaysAndHours)
{
    carrega({{"DIAS", 30},
             {"SALARIO", 3000.0},
             {"NUMFALTAS", 2.004},
             {"TIPFALTAS", QStringLiteral("1")},
             {"VALFALTAS", 1.0}});
    auto dlg = altera("K7");
    EXPECT_EQ(dlg->Edit_NumFaltasDias->text(), QLatin1String("2"));
    EXPECT_EQ(dlg->Edit_NumFaltasHoras->text(), QLatin1String("4"));
    EXPECT_TRUE(dlg->DBComboBox_TipoFalta->currentText().startsWith(QLatin1Char('1')));
    dlg->Bt_IncluirClick();
    EXPECT_EQ(quantos("K7"), 1);
    ASSERT_TRUE(naLista("K7"));
    EXPECT_DOUBLE_EQ(item("QTD"), 2.004);
}

// ---- Value events and the multiplier ----

TEST_F(DialogoEvento, ATemporaryValueIsMultipliedOnceEvenWhenAltered)
{
    carrega({{"DIAS", 30}, {"SALARIO", 3000.0}});
    auto dlg = inclui("05");
    EXPECT_EQ(dlg->PageControl1->currentWidget(), dlg->TS_TempVal);
    // 12,50 times 4 is stored as 50, which brings the earnings to 3000 + 50 = 3050.
    digita(dlg->DBEdit11, QStringLiteral("12,50"));
    digita(dlg->DBEdit10, QStringLiteral("4"));
    dlg->Bt_IncluirClick();
    ASSERT_TRUE(naLista("05"));
    EXPECT_DOUBLE_EQ(item("VALOR"), 50);
    EXPECT_DOUBLE_EQ(item("QTD"), 4);
    EXPECT_DOUBLE_EQ(base("TOTALPROVENTOS"), 3050);

    // Opened again, the dialog shows the value per unit; confirming keeps 4 x 12,50.
    auto outro = altera("05");
    // The stored 50 is divided by the quantity 4 for display. If the total were shown instead,
    // confirming would multiply it again and store 200.
    EXPECT_EQ(outro->DBEdit11->text(), QLatin1String("12,5"));
    outro->Bt_IncluirClick();
    EXPECT_EQ(quantos("05"), 1);
    ASSERT_TRUE(naLista("05"));
    EXPECT_DOUBLE_EQ(item("VALOR"), 50);
}

TEST_F(DialogoEvento, AlteringAnEventLeavesOneRowOfIt)
{
    // COD1 and VALOR1 put event 01 into the stored row, so it is already in the list when the
    // dialog opens.
    carrega({{"DIAS", 30}, {"SALARIO", 3000.0}, {"COD1", QStringLiteral("01")}, {"VALOR1", 100.0}});
    ASSERT_EQ(quantos("01"), 1);
    auto dlg = altera("01");
    EXPECT_EQ(dlg->PageControl1->currentWidget(), dlg->TS_PermVal);
    digita(dlg->DBEdit14, QStringLiteral("200"));
    dlg->Bt_IncluirClick();
    EXPECT_EQ(quantos("01"), 1);
    ASSERT_TRUE(naLista("01"));
    EXPECT_DOUBLE_EQ(item("VALOR"), 200);
    // The new 200 replaces the old 100; had both rows stayed, the total would be 3300.
    EXPECT_DOUBLE_EQ(base("TOTALPROVENTOS"), 3200);
}

// Event 50 is a deduction: 3000 - 5000 would leave -2000. The dialog reports this, the row is
// taken back, and the net returns to the 3000 computed before.
TEST_F(DialogoEvento, ANegativeNetIsRefusedAndTheServantsListReloaded)
{
    carrega({{"DIAS", 30}, {"SALARIO", 3000.0}});
    auto dlg = inclui("50");
    digita(dlg->DBEdit11, QStringLiteral("5000"));
    dlg->Bt_IncluirClick();

    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().at(0),
              (krd::ScriptedMessages::Entry{
                  4, QStringLiteral(
                         "O Cálculo da folha gerou um valor de líquido negativo!!! Atualização cancelada")}));
    EXPECT_EQ(quantos("50"), 0);
    EXPECT_DOUBLE_EQ(base("CALC_VALORLIQUIDO"), 3000);
    EXPECT_DOUBLE_EQ(naFolha("LIQUIDO"), 0); // nothing was saved
}

// The typed value lives only in the dialog until it is confirmed, so leaving through Sair1Click
// changes neither the list nor the Alterado flag.
TEST_F(DialogoEvento, CancellingLeavesTheListAlone)
{
    carrega({{"DIAS", 30}, {"SALARIO", 3000.0}});
    auto dlg = inclui("05");
    digita(dlg->DBEdit11, QStringLiteral("10"));
    dlg->Sair1Click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(quantos("05"), 0);
    EXPECT_FALSE(servidor->Alterado);
}

// ---- Picking for the selection window ----

TEST_F(DialogoEvento, APickFillsTheSelectionWindowAndLeavesTheServantAlone)
{
    carrega({{"DIAS", 30}, {"SALARIO", 3000.0}});
    // Stands in for the selection window: the dialog finds its targets by object name, so a bare
    // widget with six named edits is enough. Declared before the dialog, it outlives the pointer
    // kept in Selecao, and it owns the edits.
    QWidget selecao;
    const char *const nomes[] = {"EditProcEventoCodigo", "EditProcEventoDesc", "EditProcEventoValor",
                                 "EditProcEventoQtd",    "EditProcEventoTemp", "EditProcEventoPerc"};
    for (const char *nome : nomes)
        (new QLineEdit(&selecao))->setObjectName(QLatin1String(nome));
    auto dlg = inclui("05");
    // Changed after inclui has prepared the dialog with Tag 1, so only the confirmation differs:
    // it fills the edits of Selecao instead of the servant's list.
    dlg->Tag = 3;
    dlg->Selecao = &selecao;
    digita(dlg->DBEdit9, QStringLiteral("2"));
    digita(dlg->DBEdit10, QStringLiteral("4"));
    digita(dlg->DBEdit11, QStringLiteral("12,5"));
    dlg->Bt_IncluirClick();

    QStringList lidos;
    for (const char *nome : nomes)
        lidos.append(selecao.findChild<QLineEdit *>(QLatin1String(nome))->text());
    // The value is passed on per unit, as 12,50 and not multiplied by the quantity to 50. The 4
    // comes from DBEdit10 and the 2 from DBEdit9.
    EXPECT_EQ(lidos, (QStringList{"05", "HORAS EXTRAS AVULSAS", "12,50", "4", "2", "0"}));
    EXPECT_EQ(quantos("05"), 0);
}

// ---- Focus ----

struct CasoFoco {
    const char *codigo;
    const char *controle; // "" when the tab gives no focus
};

class DialogoFoco : public DialogoEvento, public ::testing::WithParamInterface<CasoFoco> {};

// Asks the dialog for its focus widget, which works without the window being active. Having no
// focus widget counts as an empty name, so it can be expected in a case too.
TEST_P(DialogoFoco, TheFirstFieldOfTheEventsTabGetsTheFocus)
{
    carrega({});
    auto dlg = inclui(GetParam().codigo);
    dlg->show();
    QWidget *foco = dlg->focusWidget();
    EXPECT_EQ(foco ? foco->objectName() : QString(), QLatin1String(GetParam().controle));
    EXPECT_EQ(dlg->PageControl1->count(), 15);
    EXPECT_TRUE(dlg->PageControl1->isTabVisible(dlg->PageControl1->currentIndex()));
}

// One event code for each kind of tab. The expected names are the widgets' objectName values, so
// renaming a control also means changing it here.
INSTANTIATE_TEST_SUITE_P(
    Casos, DialogoFoco,
    ::testing::Values(CasoFoco{"K1", "DBEdit_Dias"}, CasoFoco{"K3", "DBComboBox_PercExtra"},
                      CasoFoco{"K2", "DBComboBox_TipoAulas"}, CasoFoco{"K4", "DBEdit_NumAdNot"},
                      CasoFoco{"K5", "DBEdit_PercGiz"}, CasoFoco{"K7", "DBComboBox_TipoFalta"},
                      CasoFoco{"05", "DBEdit9"}, CasoFoco{"01", "DBEdit13"}, CasoFoco{"02", "DBEdit17"},
                      CasoFoco{"K8", "DBEdit16"}, CasoFoco{"K6", "DBEdit_PercAdianta"}));

} // namespace
