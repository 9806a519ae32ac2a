// The program on a fresh demo installation, started as main() starts it and logged in through the launcher:
// the month's calculation and the opening of the next month from the menus, and a second workstation.
#include "programa_na_demo.h"

#include "common/messages.h"
#include "data/principal.h"
#include "platform/xbase/table.h"
#include "registry/frm_cadcargos.h"
#include "registry/frm_cadlotacoes.h"
#include "startup/frm_acesso.h"
#include "startup/preparacao.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/edit_txt.h"
#include "ui/payroll/frm_folha.h"
#include "ui/payroll/frm_iniciames.h"
#include "ui/payroll/frm_procarq.h"
#include "ui/settings/frm_confimpressao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using apptest::colunaLida;
using apptest::ProgramaNaDemo;

// Set for the copy of this test program that plays the second workstation: the demo root to log into.
constexpr const char *kSegundaEstacao = "KRD_TESTE_SEGUNDA_ESTACAO";

TEST_F(ProgramaNaDemo, TheMonthIsComputedAndTheNextOneOpenedFromTheMenus)
{
    // The pointer is checked before the next line calls a method on it. The action exists from the
    // start and only its enabled state depends on the login.
    ASSERT_NE(menu(QStringLiteral("Cálculo da Folha")), nullptr);
    ASSERT_FALSE(menu(QStringLiteral("Cálculo da Folha"))->isEnabled()); // nothing open before the login
    ASSERT_NO_FATAL_FAILURE(loga());
    // A null launcher is the sign that the login went through. The messages logged so far are
    // printed on failure, because they tell why the launcher stayed.
    ASSERT_EQ(lancador(), nullptr) << todas().toStdString();
    EXPECT_EQ(janela().mes(), QStringLiteral("JAN"));
    // Emptied before each step so that the sizes and positions checked afterwards count that
    // step's messages alone.
    mensagens->clear();

    // Folha > Cálculo da Folha: every servant computed and saved.
    ASSERT_TRUE(menu(QStringLiteral("Cálculo da Folha"))->isEnabled());
    // trigger() runs the connected slot before it returns, so the calculation is over and its
    // summary is in the log by the next line.
    menu(QStringLiteral("Cálculo da Folha"))->trigger();
    ASSERT_EQ(mensagens->log().size(), 1) << todas().toStdString();
    EXPECT_EQ(mensagens->log().at(0).kind, 3) << todas().toStdString();
    EXPECT_TRUE(mensagens->log().at(0).text.startsWith(
        QStringLiteral("Recálculo Completo concluído: 40 de 40 servidores recalculados.")))
        << todas().toStdString();

    // The hash goes from servant number to the column's value as text, read from the payroll file
    // on disk and not from the program's memory.
    const QHash<QString, QString> janeiro = colunaLida(folha("JAN"), QStringLiteral("LIQUIDO"));
    ASSERT_EQ(janeiro.size(), 40);
    for (auto it = janeiro.cbegin(); it != janeiro.cend(); ++it)
        EXPECT_GT(it.value().toDouble(), 0) << it.key().toStdString();
    // Three servants of the demo worked out by hand with the 2007 tables.
    const std::pair<const char *, double> aMao[] = {
        // Own pension (bond 2), salary 350, one dependant: 11 % = 38.50; tax base 350 - 38.50 - 132.05
        // exempt; family allowance 1 x 23.08 (up to 449.93). 350 + 23.08 - 38.50.
        {"060001-6", 334.58},
        // Own pension, salary 900 + event 03 of 20 % = 1080: 11 % = 118.80, tax base 961.20 exempt.
        {"970003-0", 961.20},
        // INSS, salary 3000 + event 01 of 600 = 3600: 11 % capped at 318.37; tax base 3281.63 at 27.5 %
        // less 525.19 = 377.26. 3600 - 318.37 - 377.26.
        {"850004-5", 2904.37},
    };
    // The tolerance is a tenth of a cent: it absorbs binary rounding but not a difference of one
    // cent. A servant absent from the file reads as 0 and fails too.
    for (const auto &[matricula, liquido] : aMao)
        EXPECT_NEAR(janeiro.value(QLatin1String(matricula)).toDouble(), liquido, 0.001) << matricula;

    // Folha > Abertura de Mês: February opened, the program on it, and its calculation accepted at the end.
    mensagens->clear();
    // Both answers are queued before the menu is triggered, in the order the questions come,
    // because trigger() returns only when the whole opening is over.
    mensagens->answer(krd::mrOk);  // "Inicialização realizada com sucesso."
    mensagens->answer(krd::mrYes); // "Deseja fazer o "Recalculo Completo" ?"
    bool janelaVista = false;
    // The timer is set before trigger(), which blocks while the modal window is open. It fires
    // inside that window's own event loop, the one moment when the window can be operated. The
    // captures by reference hold because this function is still waiting in trigger() then.
    QTimer::singleShot(0, [&] {
        auto *abertura = qobject_cast<TFrm_IniciaMes *>(QApplication::activeModalWidget());
        // A failed ASSERT inside a lambda leaves only the lambda, not the test. That is why
        // janelaVista is set after it and checked again once trigger() has returned.
        ASSERT_NE(abertura, nullptr);
        janelaVista = true;
        EXPECT_EQ(abertura->EMES_2->text(), QStringLiteral("FEV"));
        abertura->BitBtnOk->click();
    });
    menu(QStringLiteral("Abertura de Mês"))->trigger();
    EXPECT_TRUE(janelaVista);
    // The month is checked in two places, the program's own value and the combo the operator sees,
    // since the opening must move both from JAN to FEV.
    EXPECT_EQ(janela().mes(), QStringLiteral("FEV"));
    EXPECT_EQ(janela().ComboMes->currentText(), QStringLiteral("FEV"));
    // Positions 0 and 1 are the two prompts answered above, so the calculation's summary is at 2.
    // A further warning anywhere would change the count.
    ASSERT_EQ(mensagens->log().size(), 3) << todas().toStdString();
    EXPECT_TRUE(mensagens->log().at(2).text.startsWith(
        QStringLiteral("Recálculo Completo concluído: 40 de 40 servidores recalculados.")))
        << todas().toStdString();

    // Every servant whose payroll inputs did not change is paid as in January.
    const QHash<QString, QString> fevereiro = colunaLida(folha("FEV"), QStringLiteral("LIQUIDO"));
    ASSERT_EQ(fevereiro.size(), 40);
    // Each servant gets one string per month made of 36 pieces, the nine slots times four columns,
    // each in the form "COD1=value;". Equal strings mean equal inputs, so two whole rows are
    // compared at once.
    QHash<QString, QString> entradasJan, entradasFev;
    for (int n = 1; n <= 9; ++n)
        for (const char *c : {"COD", "VALOR", "PERC", "QUANT"}) {
            const QString coluna = QLatin1String(c) + QString::number(n);
            const auto jan = colunaLida(folha("JAN"), coluna);
            const auto fev = colunaLida(folha("FEV"), coluna);
            // Both strings are built from January's keys, so the pieces stand in the same order. A
            // servant absent from February would give empty values there.
            for (auto it = jan.cbegin(); it != jan.cend(); ++it) {
                entradasJan[it.key()] += coluna + QLatin1Char('=') + it.value() + QLatin1Char(';');
                entradasFev[it.key()] += coluna + QLatin1Char('=') + fev.value(it.key()) + QLatin1Char(';');
            }
        }
    int iguais = 0;
    // The net pay is compared as the text read from the file, with no tolerance: the same inputs
    // must give the same stored amount.
    for (auto it = janeiro.cbegin(); it != janeiro.cend(); ++it) {
        if (entradasJan.value(it.key()) != entradasFev.value(it.key()))
            continue;
        ++iguais;
        EXPECT_EQ(fevereiro.value(it.key()), it.value()) << it.key().toStdString();
    }
    // Without this floor the loop above could skip everybody and still pass. At least 30 of the 40
    // servants must have unchanged inputs for the comparison to mean something.
    EXPECT_GE(iguais, 30);
}

TEST_F(ProgramaNaDemo, TheSettingsAndLegendWindowsOpenFromTheMenus)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    mensagens->clear();
    ASSERT_NE(menu(QStringLiteral("Configurações")), nullptr);
    // This window is checked straight after trigger(), with no timer, because it does not hold the
    // caller. The legends window below is modal and needs one.
    menu(QStringLiteral("Configurações"))->trigger();
    ASSERT_NE(Frm_ConfImpressao, nullptr);
    EXPECT_TRUE(Frm_ConfImpressao->isVisible());
    Frm_ConfImpressao->hide();

    // Stays empty when no modal window appears, so the comparison after the trigger fails in that
    // case as well.
    QString titulo;
    QTimer::singleShot(0, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            // The class name comes from Qt's meta-object, so the test can tell which window opened
            // without including its header.
            titulo = QString::fromLatin1(m->metaObject()->className());
            // Rejecting the dialog ends its event loop. Until then the trigger() below does not
            // return.
            static_cast<QDialog *>(m)->reject();
        }
    });
    menu(QStringLiteral("Legendas"))->trigger();
    EXPECT_EQ(titulo, QStringLiteral("TFrm_ManutLeg"));
    EXPECT_TRUE(mensagens->log().isEmpty()) << todas().toStdString();
}

TEST_F(ProgramaNaDemo, PositionsAndDepartmentsAreKeptFromTheMenus)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    mensagens->clear();
    // Cadastros > Cargos: position 007 (salary 400) raised by 10 %.
    bool cargos = false;
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<TFrm_CadCargos *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        cargos = true;
        // The main window's command panel is off while the register is open. It is checked again
        // after the window closes, where it must be back on.
        EXPECT_FALSE(janela().PainelComandos->isEnabled());
        EXPECT_EQ(w->Combo_CARGO->count(), 13);
        w->ed_CODIGO->setText(QStringLiteral("7"));
        // setText() sends no key press, so the handler for Enter is called directly to bring up
        // the position. The code is typed as 7 and is found in the file as 007.
        w->ed_CODIGOKeyPressEnter();
        w->Bt_Alterar->click();
        w->EditAjuste->setText(QStringLiteral("10"));
        w->Bt_Gravar->click();
        w->BitBtn1->click();
    });
    menu(QStringLiteral("Cargos"))->trigger();
    EXPECT_TRUE(cargos);
    EXPECT_TRUE(janela().PainelComandos->isEnabled());
    // 400 plus 10 % is 440, read back from the file on disk. The third argument makes CODIGO the
    // key of the hash, as this table is not looked up by servant.
    EXPECT_EQ(colunaLida(pasta() + QStringLiteral("KRDD0105.JAN"), QStringLiteral("SALARIO"),
                         QStringLiteral("CODIGO"))
                  .value(QStringLiteral("007")),
              QStringLiteral("440.0"));

    // Cadastros > Lotações - Setores: sector 015 of secretaria 002 with its budget unit.
    bool setores = false;
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<TFrm_CadLotacoes *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        setores = true;
        // The index is found by the text shown, so the test does not depend on the order of the
        // list. Choosing the secretaria comes first because its code 002 becomes the front of the
        // new sector's key.
        w->ComboBoxSecretaria->setCurrentIndex(
            w->ComboBoxSecretaria->findText(QStringLiteral("002 - SECRETARIA DE EDUCAÇÃO")));
        w->Bt_Novo->click();
        w->EditSetor->setText(QStringLiteral("015"));
        w->DBEdit75->setText(QStringLiteral("BIBLIOTECA MUNICIPAL"));
        // Text set by code does not count as typing in Qt, so the test itself marks the field's
        // data link as modified. The same is done for the budget unit below.
        w->DBEdit75->dataLink()->setModified();
        w->DBEditCodOrc->setText(QStringLiteral("03"));
        w->DBEditCodOrc->dataLink()->setModified();
        w->Bt_Gravar->click();
        w->BitBtn1->click();
    });
    menu(QStringLiteral("Lotações - Setores"))->trigger();
    EXPECT_TRUE(setores);
    // The sector is stored under the secretaria's code followed by its own: 002 and 015 give
    // 002015.
    EXPECT_EQ(colunaLida(pasta() + QStringLiteral("KRDD0106.JAN"), QStringLiteral("DESCRICAO"),
                         QStringLiteral("CODIGO"))
                  .value(QStringLiteral("002015")),
              QStringLiteral("BIBLIOTECA MUNICIPAL"));
    // The budget unit is kept in a second table under the same key, so one save has to write both
    // files.
    EXPECT_EQ(colunaLida(pasta() + QStringLiteral("KRDW9906.DBF"), QStringLiteral("CODORGAO"),
                         QStringLiteral("CODIGO"))
                  .value(QStringLiteral("002015")),
              QStringLiteral("03"));
    // What the closing reads of it: the sector's unit and its secretaria's organ.
    EXPECT_EQ(janela().CodigoOrgaoUnidade(QStringLiteral("002015"), 1), QStringLiteral("03"));
    // The second argument chooses the part: 1 gives the unit 03 typed above, 0 the organ 02 of the
    // secretaria.
    EXPECT_EQ(janela().CodigoOrgaoUnidade(QStringLiteral("002015"), 0), QStringLiteral("02"));
    // One check for both windows, since the log was last emptied before the first was opened:
    // neither save may raise a message.
    EXPECT_TRUE(mensagens->log().isEmpty()) << todas().toStdString();
}

TEST_F(ProgramaNaDemo, ClosingTheProgramDuringTheCalculationStopsItFirst)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    mensagens->clear();
    mensagens->answer(krd::mrNo);  // the first close: the calculation goes on
    mensagens->answer(krd::mrYes); // the second: stop it and leave
    int fechamentos = 0;
    // The function posts itself again instead of calling close() twice in a row, so control goes
    // back to the calculation between the two. The count is 1 after the first close, which posts
    // the second, and 2 after that, which ends it. It captures itself by reference and must
    // outlive both timers.
    std::function<void()> fecha = [&] {
        janela().close();
        if (++fechamentos < 2)
            QTimer::singleShot(0, fecha);
    };
    // Posted before the trigger, so the first close arrives while the calculation is running and
    // handling events.
    QTimer::singleShot(0, fecha);
    menu(QStringLiteral("Cálculo da Folha"))->trigger();
    // Two questions, one for each attempt to close, and then the summary of the interrupted
    // calculation. A calculation that ran to its end would have a different text at position 2.
    ASSERT_EQ(mensagens->log().size(), 3) << todas().toStdString();
    EXPECT_EQ(mensagens->log().at(0).kind, 1);
    EXPECT_EQ(mensagens->log().at(1).kind, 1);
    EXPECT_TRUE(mensagens->log().at(2).text.startsWith(QStringLiteral("Recálculo Completo INTERROMPIDO")))
        << todas().toStdString();
    EXPECT_TRUE(janela().isVisible()); // it closes once the calculation has ended, not under it
    // The postponed close is delivered here, after the calculation's code has returned. Closing
    // earlier would take the window away while that code was still using it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(janela().isVisible());
}

// The second workstation: this test program run again with kSegundaEstacao set logs into the same demo and
// stays logged in until its standard input closes. Run as part of the suite it has nothing to do.
TEST_F(ProgramaNaDemo, QtsOwnWindowsSpeakPortuguese)
{
    // The preview's "Salvar" asked for the file in English ("Look in:", "File name:", "Files of type:",
    // "Save", "Cancel"), and so did the print window of "Imprimir". The program's Qt windows are Portuguese.
    QFileDialog arquivo(&janela(), QStringLiteral("Salvar Contracheque"));
    // A native dialog is drawn by the platform and has no Qt labels or buttons to read. This
    // option makes Qt build its own widgets, and it must be set before they are searched.
    arquivo.setOption(QFileDialog::DontUseNativeDialog);
    // In save mode the accepting button reads "Save" and not "Open", which is the text looked for
    // below.
    arquivo.setAcceptMode(QFileDialog::AcceptSave);
    QStringList textos;
    for (const QLabel *l : arquivo.findChildren<QLabel *>())
        textos << l->text();
    for (const QAbstractButton *b : arquivo.findChildren<QDialogButtonBox *>().value(0)->buttons())
        textos << b->text();
    // Button texts hold their mnemonic mark, so the ampersand is part of the comparison. The list
    // is searched for whole texts, not for parts of them.
    EXPECT_TRUE(textos.contains(QStringLiteral("&Salvar"))) << textos.join(u'|').toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("Cancelar"))) << textos.join(u'|').toStdString();
    for (const char *ingles : {"Look in:", "File &name:", "Files of type:", "&Save", "Cancel"})
        EXPECT_FALSE(textos.contains(QLatin1String(ingles))) << ingles << ": " << textos.join(u'|').toStdString();
    // translate() returns the source text when no translation is loaded, so a different result
    // shows that the translator is installed and covers the print window.
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
    // The file list's kind and dates too ("Folder", "16 Dec 2026"), whatever the system's language.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Pasta"));
    // A QLocale built without arguments takes the application's default locale. Day 16 cannot be a
    // month, so the expected text also settles the order of day and month.
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 16), QLocale::ShortFormat), QStringLiteral("16/12/2026"));
}

TEST_F(ProgramaNaDemo, TheLaunchersControlsHaveAMnemonicEachAndEnterOnContinuarLogsIn)
{
    TFrm_Acesso *acesso = lancador();
    ASSERT_NE(acesso, nullptr);
    // Alt and a letter reach one control of the page shown: the menus, the side buttons and the page's own.
    for (QWidget *pagina : {acesso->TSPesquisa, acesso->TSCAESSO, acesso->TSBACKUP, acesso->TSRestore,
                            acesso->TSCRIARPASTA, acesso->TSOpcoes, acesso->TSALTCONFIG}) {
        // The page is switched first because isVisible() below is true only for the buttons of the
        // page now shown, together with those outside the pages.
        acesso->PageControlOPCOES->setCurrentWidget(pagina);
        QStringList textos;
        for (const QAction *m : acesso->findChild<QMenuBar *>()->actions())
            textos << m->text();
        for (const QAbstractButton *b : acesso->findChildren<QAbstractButton *>())
            if (b->isVisible())
                textos << b->text();
        // Declared inside the loop over the pages, so two pages may use the same letter. A clash
        // counts only among controls that can be reached at the same time.
        QHash<QChar, QString> donos;
        for (const QString &t : textos) {
            // Finds an ampersand followed by another character. In "&Salvar" it is at 0, so the
            // letter is the character at 1, turned into "s" because Alt does not tell capitals
            // apart. Texts without a mnemonic are skipped.
            const qsizetype e = t.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
            if (e < 0)
                continue;
            const QChar letra = t.at(e + 1).toLower();
            EXPECT_FALSE(donos.contains(letra)) << pagina->objectName().toStdString() << ": \""
                                                << t.toStdString() << "\" and \""
                                                << donos.value(letra).toStdString() << "\"";
            donos.insert(letra, t);
        }
    }
    // The loop ends on another page, so the search page is put back before the login starts from
    // its tree.
    acesso->PageControlOPCOES->setCurrentWidget(acesso->TSPesquisa);

    // The login with Enter on the focused "Continuar".
    QTreeWidgetItem *entrada = nullptr;
    // Only leaves count, since a branch is a group and not an entry to log into. The loop does not
    // stop at the first match, so the last one is used.
    for (QTreeWidgetItemIterator it(acesso->TW_Items); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->text(0).contains(QLatin1String("PREFEITURA")))
            entrada = *it;
    ASSERT_NE(entrada, nullptr);
    acesso->TW_Items->setCurrentItem(entrada);
    acesso->TW_ItemsDblClick();
    acesso->TSCAESSO->findChild<QLineEdit *>(QStringLiteral("edt_usu"))->setText(QStringLiteral("ADMIN"));
    acesso->TSCAESSO->findChild<QLineEdit *>(QStringLiteral("edt_sen"))->setText(QStringLiteral("admin"));
    // hasFocus() is true only inside the active window, so the launcher is made active before the
    // button is given the focus.
    QApplication::setActiveWindow(acesso);
    acesso->ImageContinua->setFocus();
    ASSERT_TRUE(acesso->ImageContinua->hasFocus());
    // The key goes to the button itself, and the login is over when the call returns, which is why
    // the launcher is checked at once.
    QTest::keyClick(acesso->ImageContinua, Qt::Key_Return);
    EXPECT_EQ(lancador(), nullptr) << todas().toStdString();
    EXPECT_EQ(janela().mes(), QStringLiteral("JAN"));
}

TEST(SegundaEstacao, StaysLoggedInUntilItsInputCloses)
{
    const QString raiz = qEnvironmentVariable(kSegundaEstacao);
    // In an ordinary run the variable is not set and the test is skipped. Otherwise it would wait
    // on the standard input for as long as that stays open.
    if (raiz.isEmpty())
        GTEST_SKIP() << "started by WhileAnotherWorkstationIsLoggedInTheMonthIsNotOpened";
    // The fixture is used here as a plain object, because its start must take the root received
    // from the other process. TestBody is pure virtual in the test base class, so it needs a body
    // before an object can be made.
    struct Estacao : ProgramaNaDemo {
        void TestBody() override {}
    } estacao;
    ASSERT_NO_FATAL_FAILURE(estacao.inicia(raiz));
    ASSERT_NO_FATAL_FAILURE(estacao.loga());
    ASSERT_EQ(ProgramaNaDemo::lancador(), nullptr) << estacao.todas().toStdString();
    // This word tells the waiting process that the login is done. Output to a pipe is held in a
    // buffer, so without the flush the word would not arrive while this process waits below.
    std::puts("CONECTADA");
    std::fflush(stdout);
    // Blocks here, still logged in, until the other process closes its end of the pipe. Whatever
    // is read before that is thrown away.
    while (std::getchar() != EOF) {
    }
    // The test framework calls TearDown only for the tests it runs itself, so this object's is
    // called by hand.
    estacao.TearDown();
}

TEST_F(ProgramaNaDemo, WhileAnotherWorkstationIsLoggedInTheMonthIsNotOpened)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QProcess outra;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The child starts from a copy of this process's environment and gets the same demo root, so
    // both programs share one database.
    ambiente.insert(QLatin1String(kSegundaEstacao), dir.path());
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    outra.setProcessEnvironment(ambiente);
    // The same executable is started again, and the filter limits it to the one test that plays
    // the other workstation.
    outra.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SegundaEstacao.StaysLoggedInUntilItsInputCloses")});
    ASSERT_TRUE(outra.waitForStarted());
    QByteArray saida;
    // Output may arrive in pieces, so it is gathered until the word is complete. Each wait has its
    // own limit of 30 seconds and fails sooner if the process ends, so the loop cannot run for
    // ever.
    while (!saida.contains("CONECTADA") && outra.waitForReadyRead(30000))
        saida += outra.readAllStandardOutput();
    ASSERT_TRUE(saida.contains("CONECTADA")) << saida.toStdString();

    // The opening asks for the database alone and is refused; nothing of February is made.
    auto abreMes = [&] {
        // Used twice, with the other workstation logged in and after it has left, so each attempt
        // starts from an empty log.
        mensagens->clear();
        QTimer::singleShot(0, [] {
            auto *abertura = qobject_cast<TFrm_IniciaMes *>(QApplication::activeModalWidget());
            ASSERT_NE(abertura, nullptr);
            abertura->BitBtnOk->click();
            // A refused opening may leave the window on the screen. It must then be closed here,
            // or the trigger() below would never return.
            if (abertura->isVisible())
                abertura->reject();
        });
        menu(QStringLiteral("Abertura de Mês"))->trigger();
    };
    abreMes();
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().at(0).kind, 6);
    EXPECT_EQ(mensagens->log().at(0).text,
              QStringLiteral(
                  "Banco de dados em uso por outras estações. Todos os computadores devem sair do Sistema"));
    // The refusal must come before anything is written: no payroll file for February, and the
    // program still on January.
    EXPECT_FALSE(QFileInfo::exists(folha("FEV")));
    EXPECT_EQ(janela().mes(), QStringLiteral("JAN"));

    // Once the other workstation has left, the month opens.
    outra.closeWriteChannel();
    ASSERT_TRUE(outra.waitForFinished(30000));
    EXPECT_EQ(outra.exitCode(), 0) << outra.readAllStandardOutput().toStdString();
    abreMes();
    EXPECT_TRUE(QFileInfo::exists(folha("FEV"))) << todas().toStdString();
    EXPECT_EQ(janela().mes(), QStringLiteral("FEV"));
}

TEST_F(ProgramaNaDemo, AnIncomingValueFileIsProcessedFromTheMenuAndItsCritiqueShownInTheTextWindow)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    ASSERT_EQ(lancador(), nullptr) << todas().toStdString();
    menu(QStringLiteral("Cálculo da Folha"))->trigger(); // the margin reads the computed net pay
    mensagens->clear();

    // A lender's file (kind 0) with 12.34 for a servant of the demo.
    const QString matricula = QStringLiteral("850004-5");
    const QString cpf =
        colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("CPF")).value(matricula);
    // The line below has fixed columns. A CPF of another length would move all that follows it, so
    // the width is checked before it is inserted.
    ASSERT_EQ(cpf.size(), 11);
    // A record of 81 blanks, filled by position. Each replacement is as long as what it replaces:
    // 3 characters at 0, 11 at 33, 8 at 62 and 11 at 70, which ends exactly at 81.
    QString linha(81, QLatin1Char(' '));
    linha.replace(0, 3, QStringLiteral("101")).replace(33, 11, cpf).replace(62, 8, matricula);
    // The amount is in hundredths with leading zeros: 1234 stands for 12.34, the value looked for
    // in the payroll at the end.
    linha.replace(70, 11, QStringLiteral("00000001234"));
    const QString arquivo = dir.filePath(QStringLiteral("CONSIG.TXT"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Latin-1 gives one byte per character, so the positions above are also byte positions in the
    // file.
    f.write(linha.toLatin1() + "\r\n");
    f.close();

    QAction *valores = menu(QStringLiteral("Arquivos de Valores"));
    ASSERT_NE(valores, nullptr);
    ASSERT_TRUE(valores->isEnabled());
    valores->trigger();
    ASSERT_NE(Frm_ProcArq, nullptr);
    EXPECT_TRUE(Frm_ProcArq->isVisible());
    // The path is put straight into the label, which spares the test a file dialog.
    Frm_ProcArq->Lbl_arquivo->setText(arquivo);
    Frm_ProcArq->EditNome->setText(QStringLiteral("RETORNO"));
    Frm_ProcArq->EditCodEvento->setText(QStringLiteral("50"));
    Frm_ProcArq->MECOD1->setText(QStringLiteral("50"));
    Frm_ProcArq->MaskEditPercRemuntot->setText(QStringLiteral("30"));
    Frm_ProcArq->Bt_Processar->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens->log().isEmpty()) << todas().toStdString();

    // The critique file in the program's own text window.
    TFormEditTxt *editor = nullptr;
    // The text window is looked for among the main window's children by type, and only a visible
    // one counts.
    for (TFormEditTxt *e : janela().findChildren<TFormEditTxt *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    const QString texto = editor->Memo1->toPlainText();
    EXPECT_TRUE(texto.contains(QStringLiteral("RELATÓRIO DE CRÍTICAS DE PROCESSAMENTO")))
        << texto.toStdString();
    // One accepted record followed by its total, again in hundredths: 1234 for the 12.34 sent.
    EXPECT_TRUE(texto.contains(QStringLiteral("TOTAL ACEITO    000000000000001000000000001234")))
        << texto.toStdString();
    editor->close();

    // The value in a slot of the servant's payroll row, as python3-dbfread reads the file.
    bool lancado = false;
    // The slot is not known beforehand, so all nine are tried. Event and value must stand in the
    // same slot: an event 50 in one and 12.34 in another would not count.
    for (int n = 1; n <= 9; ++n)
        if (colunaLida(folha("JAN"), QStringLiteral("COD%1").arg(n)).value(matricula) ==
                QStringLiteral("50") &&
            colunaLida(folha("JAN"), QStringLiteral("VALOR%1").arg(n)).value(matricula) ==
                QStringLiteral("12.34"))
            lancado = true;
    EXPECT_TRUE(lancado);
    // The output takes the name typed in EditNome, RETORNO, and lies in the database folder.
    EXPECT_TRUE(QFileInfo::exists(pasta() + QStringLiteral("RETORNO.txt")));

    Frm_ProcArq->Bt_Sair->click();
    // Closing only schedules the window's deletion. This call carries it out now, so the global
    // pointer can be checked for null in the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frm_ProcArq, nullptr);
}

} // namespace

TEST_F(ProgramaNaDemo, TheMonthIsClosedFromTheMenuIntoHeadersAndServantsThatMatchItsNetPay)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    ASSERT_EQ(lancador(), nullptr) << todas().toStdString();
    // The closing adds up the net pay stored by the calculation, so the calculation has to come
    // first. Its own summary is then removed from the log.
    menu(QStringLiteral("Cálculo da Folha"))->trigger();
    mensagens->clear();

    // Folha > Fechamento da Folha: the operator gives the bond groups and closes every kind of the month.
    QAction *fechamento = menu(QStringLiteral("Fechamento da Folha"));
    ASSERT_NE(fechamento, nullptr);
    ASSERT_TRUE(fechamento->isEnabled());
    bool vista = false;
    QTimer::singleShot(0, [&] {
        // Inside this lambda the local name hides the fixture's janela(), so it means the closing
        // window here and not the main one.
        auto *janela = qobject_cast<TFrm_Folha *>(QApplication::activeModalWidget());
        ASSERT_NE(janela, nullptr);
        vista = true;
        EXPECT_EQ(janela->SBFOLHA_GERAL->text(), QStringLiteral("Gerar Folha"));
        // The masked field gives its text without separators: 31012007 is 31/01/2007, the last day
        // of the working month.
        EXPECT_EQ(janela->MaskEditDiaEmis_GERAL->text(), QStringLiteral("31012007"));
        janela->ed_ATIVO->setText(QStringLiteral("12"));
        janela->ed_PENSIONISTA->setText(QStringLiteral("3"));
        janela->ed_INATIVO->setText(QStringLiteral("4"));
        janela->SBFOLHA_GERAL->click();
        // The caption and the fields are checked before and after the click, because the window
        // must be ready for another closing when this one ends.
        EXPECT_EQ(janela->SBFOLHA_GERAL->text(), QStringLiteral("Gerar Folha"));
        EXPECT_TRUE(janela->ed_ATIVO->isEnabled());
        EXPECT_TRUE(janela->MemoFinaliza->toPlainText().contains(QStringLiteral("VALORES DE TOTALIZAÇÃO:")));
        janela->SpeedButtonFechar->click();
    });
    fechamento->trigger();
    ASSERT_TRUE(vista);
    // The demo lodges every servant in a sector: nobody is left out of the closing, and no warning says so.
    EXPECT_EQ(mensagens->texts(), QStringList{QStringLiteral("Geração do Arquivo Concluída")})
        << todas().toStdString();

    // Read back by an independent reader: the headers' net pay is the month's net pay of every servant (none is
    // lodged in a secretaria, code ending in "000", which belongs to no group), each servant is registered
    // once, in a payroll that exists.
    QProcess py;
    // The file names are put in capitals before the lookup, so their case on disk does not matter.
    // Comparing sorted lists and not sets makes a servant registered twice fail as well as one
    // left out. A failed assert ends Python with a non-zero code and its reason on the error
    // output.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral(
                  "import sys, os, dbfread\n"
                  "d = sys.argv[1]\n"
                  "f = {n.upper(): os.path.join(d, n) for n in os.listdir(d)}\n"
                  "cab = list(dbfread.DBF(f['KRDW9919.DBF']))\n"
                  "emp = list(dbfread.DBF(f['KRDW9934.DBF']))\n"
                  "pes = {r['MATRICULA']: r for r in dbfread.DBF(f['KRDD0101.JAN'])}\n"
                  "fol = list(dbfread.DBF(f['KRDD0102.JAN']))\n"
                  "assert not any(p['LOTACAO'].endswith('000') for p in pes.values())\n"
                  "fechados = fol\n"
                  "seqs = [r['SEQUENCIAL'] for r in cab]\n"
                  "assert seqs == ['%05d' % (i + 1) for i in range(len(cab))], seqs\n"
                  "assert all(r['SEQUENCIAL'] in seqs for r in emp)\n"
                  "assert sorted(r['MATRICULA'] for r in emp) == sorted(r['MATRICULA'] for r in fechados)\n"
                  "assert all(r['PARAMETROS'].endswith('####') and r['TOTVANTAG'] > 0 for r in cab)\n"
                  "print('%.2f %.2f' % (sum(r['TOTLIQUIDO'] for r in cab), sum(r['LIQUIDO'] for r in fechados)))\n"),
              pasta()});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList saida = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(saida.size(), 2);
    // Two empty sums would also be equal, so the total must first be above zero.
    EXPECT_GT(saida[1].toDouble(), 0);
    // Both totals are printed with two decimals and compared as text, which means equal to the
    // cent.
    EXPECT_EQ(saida[0], saida[1]);
}

// With the accounting integration on, the closing from the menu ends with the accounting export: the items
// the accounting system reads add up to the closing's classified totals.
TEST_F(ProgramaNaDemo, WithTheIntegrationOnTheClosingExportsTheMonthForTheAccountingSystem)
{
    // The installation lists the entity for the integration, and its folder exists.
    const QString raiz = dir.path() + QStringLiteral("/TORVAN/");
    {
        // The inner block releases the table before the program is started on the same file.
        auto lista =
            xbase::Table::open(xbase::resolvePath(raiz + QStringLiteral("EXE"), QStringLiteral("KRD.INT")));
        // The row has one value for each field of the table, and only three are filled. They are
        // placed by field name, so the order of the columns does not matter.
        QVariantList linha(lista->fields().size());
        linha[lista->fieldIndex(QStringLiteral("CDMUNI"))] = QStringLiteral("0123");
        linha[lista->fieldIndex(QStringLiteral("SQENTI"))] = QStringLiteral("01");
        linha[lista->fieldIndex(QStringLiteral("UFMUNI"))] = QStringLiteral("CE");
        lista->append(linha);
    }
    // The folder is deleted when this object goes out of scope, so it is declared at the level of
    // the test and lasts through the closing.
    QTemporaryDir integra;
    // Must be set before the login, during which the program reads it. It is removed right after,
    // so later tests in this process start without the integration.
    qputenv(krd::kVariavelIntegracao, QFile::encodeName(integra.path()));
    // The accounting system's files of the month: every department, bond and item is of the budget.
    const QString prefixo = QStringLiteral("01230107");
    QStringList itens;
    for (const char *fixo : {"0901", "0902", "0903", "0904", "0905", "0906", "0915", "0920", "0926", "0929"})
        itens << QLatin1String(fixo);
    {
        auto ev = xbase::Table::open(xbase::resolvePath(pasta(), QStringLiteral("KRDD9910.DBF")));
        // Records are numbered from 1, so the loop includes recordCount(). Each event adds "0" and
        // its accounting item, to fit the four characters of CDITEMREMU.
        for (int r = 1; r <= ev->recordCount(); ++r)
            itens << QStringLiteral("0") +
                         TPrincipal::CodigoItemContabil(
                             ev->value(r, ev->fieldIndex(QStringLiteral("CODIGO"))).toString());
    }
    QStringList departamentos;
    {
        auto set = xbase::Table::open(xbase::resolvePath(pasta(), QStringLiteral("KRDD0106.JAN")));
        for (int r = 1; r <= set->recordCount(); ++r)
            departamentos << set->value(r, set->fieldIndex(QStringLiteral("CODIGO"))).toString();
    }
    // The three tables have the same columns, but .260 is only created and stays empty. The other
    // two get a row for each combination of department, bond 01 to 09 and item, so nothing in the
    // month can be refused as outside the budget.
    for (const QString &ext : {QStringLiteral(".240"), QStringLiteral(".480"), QStringLiteral(".260")}) {
        auto t = xbase::Table::create(pasta() + prefixo + ext,
                                      {{"CDLOTACAO", xbase::FieldType::Character, 9, 0},
                                       {"CDVINCULO", xbase::FieldType::Character, 2, 0},
                                       {"CDITEMREMU", xbase::FieldType::Character, 4, 0},
                                       {"CLASSIITEM", xbase::FieldType::Character, 1, 0}});
        if (ext == QStringLiteral(".260"))
            continue;
        for (const QString &d : std::as_const(departamentos))
            for (int v = 1; v <= 9; ++v)
                for (const QString &i : std::as_const(itens))
                    t->append(
                        {d + QStringLiteral("000"), QStringLiteral("0%1").arg(v), i, QStringLiteral("O")});
    }

    ASSERT_NO_FATAL_FAILURE(loga());
    qunsetenv(krd::kVariavelIntegracao);
    ASSERT_EQ(lancador(), nullptr) << todas().toStdString();
    // Checked before the closing, because without the integration there would be no export and the
    // later checks would fail for a less clear reason.
    ASSERT_TRUE(janela().IntegracaoAtiva) << todas().toStdString();
    EXPECT_EQ(janela().PrefixoIntegracao, prefixo);
    menu(QStringLiteral("Cálculo da Folha"))->trigger();
    // The month the accounting system has open.
    janela().setMesIntegracao(QStringLiteral("JAN"));
    mensagens->clear();

    bool vista = false;
    QTimer::singleShot(0, [&] {
        auto *folha = qobject_cast<TFrm_Folha *>(QApplication::activeModalWidget());
        ASSERT_NE(folha, nullptr);
        vista = true;
        folha->ed_ATIVO->setText(QStringLiteral("12"));
        folha->ed_PENSIONISTA->setText(QStringLiteral("3"));
        folha->ed_INATIVO->setText(QStringLiteral("4"));
        folha->SBFOLHA_GERAL->click();
        EXPECT_FALSE(folha->MemoVerificaArquivo_Fechamento->toPlainText().isEmpty());
        folha->SpeedButtonFechar->click();
    });
    menu(QStringLiteral("Fechamento da Folha"))->trigger();
    ASSERT_TRUE(vista);
    // The order matters too: the export reports its success before the closing reports its end.
    EXPECT_EQ(mensagens->texts(), (QStringList{QStringLiteral("Exportação das Folhas realizada com sucesso!!!"),
                                   QStringLiteral("Geração do Arquivo Concluída")}));
    EXPECT_TRUE(QFileInfo::exists(xbase::resolvePath(pasta(), QStringLiteral("FECHA.JAN"))));

    QProcess py;
    // The exported .540 must equal KRDW0540.DBF byte for byte, and items and departments must name
    // the same set of places. The last line compares the sum of the items with earnings, extras
    // and discounts. The discounts are added, not subtracted, because this is the total of all
    // classified amounts and not a net pay.
    py.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sys, os, dbfread\n"
             "d, p = sys.argv[1], sys.argv[2]\n"
             "f = {n.upper(): os.path.join(d, n) for n in os.listdir(d)}\n"
             "itens = list(dbfread.DBF(f[p + '.540']))\n"
             "deps = list(dbfread.DBF(f[p + '.520']))\n"
             "cab = list(dbfread.DBF(f['KRDW9919.DBF']))\n"
             "assert open(f[p + '.540'], 'rb').read() == open(f['KRDW0540.DBF'], 'rb').read()\n"
             "assert all(r['DTCOMPFPAG'] == '01/2007' and r['TPFOPAGAME'] == 'NO' for r in itens + deps)\n"
             "assert all(len(r['CDITEMREMU']) == 4 and r['CDITEMREMU'][0] == '0' for r in itens)\n"
             "assert {r['CDLOTACAO'] for r in itens} == {r['CDLOTACAO'] for r in deps}\n"
             "assert all(r['TPFPTCMCE'].endswith('/') for r in deps)\n"
             "print('%.2f %.2f' % (sum(r['VLITEMREMU'] for r in itens),\n"
             "                     sum(c['TOTVANTAG'] + c['TOTEXTRA'] + c['TOTDESCON'] for c in cab)))\n"),
         pasta(), prefixo});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList saida = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(saida.size(), 2);
    // The lower limit keeps an export with hardly any items from passing on two small equal sums.
    EXPECT_GT(saida[0].toDouble(), 1000.0);
    EXPECT_EQ(saida[0], saida[1]);
}

// The integration month: the working month at the first login, set by the operator in the main window, kept
// in the installation file for this database and read again at the next start.
TEST_F(ProgramaNaDemo, TheIntegrationMonthIsSetInTheMainWindowAndReadAtTheNextStart)
{
    const QString raiz = dir.path() + QStringLiteral("/TORVAN/");
    {
        auto lista =
            xbase::Table::open(xbase::resolvePath(raiz + QStringLiteral("EXE"), QStringLiteral("KRD.INT")));
        QVariantList linha(lista->fields().size());
        linha[lista->fieldIndex(QStringLiteral("CDMUNI"))] = QStringLiteral("0123");
        linha[lista->fieldIndex(QStringLiteral("SQENTI"))] = QStringLiteral("01");
        linha[lista->fieldIndex(QStringLiteral("UFMUNI"))] = QStringLiteral("CE");
        lista->append(linha);
    }
    QTemporaryDir integra;
    // The variable is set and removed around each login, so both starts find the integration. The
    // ASSERTs leave only this lambda, so its callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test.
    auto logaComIntegracao = [&] {
        qputenv(krd::kVariavelIntegracao, QFile::encodeName(integra.path()));
        loga();
        qunsetenv(krd::kVariavelIntegracao);
        ASSERT_EQ(lancador(), nullptr) << todas().toStdString();
        ASSERT_TRUE(janela().IntegracaoAtiva) << todas().toStdString();
        ASSERT_TRUE(janela().PainelIntegracao->isVisible());
    };
    ASSERT_NO_FATAL_FAILURE(logaComIntegracao());
    // This field belongs to the first main window. After the restart below it no longer exists,
    // and the new one is asked of janela() again.
    QLineEdit *edit = janela().EditMesIntegracao;
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), janela().mes());

    const QString ini = raiz + QStringLiteral("INS/TORVAN.INI");
    // The cases build on each other. "fev" is accepted in capitals, "XYZ" and the empty text are
    // refused and leave FEV in place, and "Mar" then replaces it. A changed order would change
    // what the refused cases must show.
    const struct {
        const char *digitado;
        const char *mostrado;
        bool recusado;
    } casos[] = {{"fev", "FEV", false}, {"XYZ", "FEV", true}, {"", "FEV", true}, {"Mar", "MAR", false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        mensagens->clear();
        edit->setText(QLatin1String(c.digitado));
        // setText() does not emit this signal, so it is sent by hand, as if the operator had left
        // the field.
        Q_EMIT edit->editingFinished();
        EXPECT_EQ(edit->text(), QLatin1String(c.mostrado));
        EXPECT_EQ(janela().mesIntegracao(), QLatin1String(c.mostrado));
        EXPECT_EQ(mensagens->log().size(), c.recusado ? 1 : 0) << todas().toStdString();
        // first() must not be called on an empty list, and the size check above does not stop the
        // test when it fails.
        if (c.recusado && !mensagens->log().isEmpty()) {
            EXPECT_EQ(mensagens->log().first().kind, 6);
        }
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without the text flag, so each line keeps its carriage return after the
    // split. That is why the expected line ends in \r.
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_GE(linhas.size(), 6);
    // The accented letters are written as single Latin-1 bytes: CA, C7 and C3 give "MÊS DE
    // INTEGRAÇÃO". The number at the end is the prefix of this database, so the month is kept for
    // it alone.
    EXPECT_TRUE(linhas.contains(QByteArray("MAR     = M\xCAS DE INTEGRA\xC7\xC3O 01230107\r")));

    // The next start reads it for this database.
    mensagens.reset();
    // The first program is destroyed before another is started on the same folder. The folder
    // stays, so the installation file just written is what the new program finds.
    programa.reset();
    ASSERT_NO_FATAL_FAILURE(inicia(dir.path()));
    ASSERT_NO_FATAL_FAILURE(logaComIntegracao());
    // The working month would be the value at a first login. MAR can therefore only come from the
    // installation file.
    EXPECT_EQ(janela().EditMesIntegracao->text(), QStringLiteral("MAR"));
    EXPECT_EQ(janela().mesIntegracao(), QStringLiteral("MAR"));
}
