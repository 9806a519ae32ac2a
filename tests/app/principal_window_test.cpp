/*
 * Exercises the main window directly, without logging in, on a small database folder built in a
 * temporary directory. The tests check that the global pointer follows the window's lifetime, that
 * the entity, year and month of an opened folder reach the controls, and that a change of month
 * works both from the control and from code. The last one feeds command lines to a single window
 * and checks which are accepted. Each test calls ensureApp first, because Qt widgets need a
 * QApplication, and then builds a window of its own.
 */
#include "app/principal_window.h"
#include "programa_na_demo.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/modulos.h"
#include "ui/settings/frm_confimpressao.h"
#include "platform/xbase/table.h"
#include "ui/base/janela_principal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QDialog>

#include <gtest/gtest.h>

using xbase::FieldType;

namespace {

using apptest::ensureApp;

// A database folder of entity "07" for 2007 with January and February opened.
QString criaPasta(const QTemporaryDir &dir)
{
    // Among the test data only the folder's name carries the year, which the window is later
    // expected to show as 2007.
    const QString pasta = dir.filePath("2007");
    QDir().mkpath(pasta);
    // The one record supplies what the window shows of the entity: code and description join into
    // "07 - CAMARA MUNICIPAL", and UF fills the state field.
    auto t = xbase::Table::create(pasta + "/KRDD9903.DBF", {{"CODIGO", FieldType::Character, 2, 0},
                                                            {"DESCRICAO", FieldType::Character, 60, 0},
                                                            {"UF", FieldType::Character, 2, 0}});
    t->append({"07", "CAMARA MUNICIPAL", "PB"});
    // The month is the file's extension and the entity's code is part of its name. The tables stay
    // without rows, as their presence alone gives the two entries expected in the month list.
    for (const char *mes : {"KRDD0702.JAN", "KRDD0702.FEV"})
        xbase::Table::create(pasta + "/" + mes, {{"MATRICULA", FieldType::Character, 7, 0}});
    return pasta;
}

} // namespace

TEST(PrincipalWindow, IsTheGlobalInstanceWithItsNamedControls)
{
    ensureApp();
    {
        // The inner block destroys the window before the test ends, so that the global pointer can
        // be seen to return to null.
        TFrm_Principal w;
        EXPECT_EQ(Frm_Principal, static_cast<TPrincipal *>(&w));
        for (const char *nome : {"ComboMes", "EditAno", "EditUF", "StatusBarPrincipal", "PainelComandos",
                                 "PainelTrabalho", "ImageLogo", "EditMesIntegracao"})
            EXPECT_NE(w.findChild<QWidget *>(nome), nullptr) << nome;
        // Every entry offered does something; before a login none of those needing a database is enabled.
        for (QAction *m : w.menuBar()->actions()) {
            // A menu bar entry without a submenu would make the inner loop use a null pointer,
            // hence ASSERT.
            ASSERT_NE(m->menu(), nullptr);
            for (QAction *a : m->menu()->actions())
                if (!a->isSeparator() && a != w.MenuSair) {
                    EXPECT_TRUE(w.MenuComBanco.contains(a)) << a->text().toStdString();
                    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
                }
        }
        EXPECT_TRUE(w.MenuSair->isEnabled());
        // The program name alone is a valid command line, yet it opens nothing: the month list and
        // the first status panel stay empty.
        EXPECT_TRUE(w.abreLinhaComando({"krdwin"}));
        EXPECT_EQ(w.ComboMes->count(), 0);
        EXPECT_EQ(w.PaineisStatus[0]->text(), "");
    }
    EXPECT_EQ(Frm_Principal, nullptr);
}

TEST(PrincipalWindow, AnOpenedFolderFillsTheControls)
{
    ensureApp();
    QTemporaryDir dir;
    const QString pasta = criaPasta(dir);
    TFrm_Principal w;
    ASSERT_TRUE(w.abrePasta(pasta, "JAN"));
    EXPECT_EQ(w.PaineisStatus[0]->text(), pasta + "/");
    EXPECT_EQ(w.PaineisStatus[1]->text(), "07 - CAMARA MUNICIPAL");
    EXPECT_EQ(w.PaineisStatus[2]->text(), "JANEIRO/2007");
    EXPECT_EQ(w.EditAno->text(), "2007");
    EXPECT_EQ(w.EditUF->text(), "PB");
    EXPECT_EQ(w.ComboMes->count(), 2);
    EXPECT_EQ(w.ComboMes->currentText(), "JAN");

    // the operator picks another month: the services follow
    w.ComboMes->setCurrentText("FEV");
    EXPECT_EQ(w.mes(), "FEV");
    // The placeholders are filled from the current state: XX becomes entity 07 and MMM the month
    // just picked, so KRDDXX02.MMM gives KRDD0702.FEV.
    EXPECT_EQ(w.AjustaNomeTabelas("KRDDXX02.MMM"), "KRDD0702.FEV");
    EXPECT_EQ(w.PaineisStatus[2]->text(), "FEVEREIRO/2007");

    // and the state set by code shows in the controls
    w.adicionaMes("MAR");
    w.setMes("MAR");
    EXPECT_EQ(w.ComboMes->currentText(), "MAR");
    // Text set on status panel 4 must also appear in the user field.
    w.setPainelStatus(4, "MARIA");
    EXPECT_EQ(w.EditUsuario->text(), "MARIA");
}

TEST(PrincipalWindow, AMissingFolderIsNotOpened)
{
    ensureApp();
    TFrm_Principal w;
    // A refused folder leaves the status panel as it was, with no trace of the path.
    EXPECT_FALSE(w.abrePasta("/nao/existe", ""));
    EXPECT_EQ(w.PaineisStatus[0]->text(), "");
}

TEST(PrincipalWindow, ChildWindowsDisableTheCommandPanel)
{
    ensureApp();
    TFrm_Principal w;
    w.setPainelComandosHabilitado(false);
    EXPECT_FALSE(w.PainelComandos->isEnabled());
    w.setPainelComandosHabilitado(true);
    EXPECT_TRUE(w.PainelComandos->isEnabled());
}

TEST(PrincipalWindow, LowerWindowsReachItAsAWidget)
{
    ensureApp();
    // Holds only because the windows of earlier tests are gone by now; one that outlived its test
    // would be found here.
    EXPECT_EQ(krd::janelaPrincipal(), nullptr);
    TFrm_Principal w;
    EXPECT_EQ(krd::janelaPrincipal(), &w);
    EXPECT_NE(krd::janelaPrincipal()->findChild<QLabel *>("ImageLogo"), nullptr);
}

TEST(PrincipalWindow, TheDemoStartsAtTheLauncherAndNoOptionSkipsTheLogin)
{
    ensureApp();
    // Variables set on the machine running the tests could otherwise change which root the window
    // works with.
    qunsetenv("KRD_UNIDADES");
    qunsetenv("KRD_RAIZ");
    qunsetenv("KRD_PROGRAMA");
    QTemporaryDir demo;
    QTemporaryDir outra;
    TFrm_Principal w;
    krd::ScriptedMessages msgs; // after the window, which installs the message window
    ASSERT_TRUE(w.abreLinhaComando({"krdwin", "--demo", demo.path()}));
    EXPECT_TRUE(w.acessoPendente());
    EXPECT_EQ(w.PastaRaiz, demo.path() + "/TORVAN"); // C: maps to the demo root
    EXPECT_TRUE(w.NovaEstrutura);
    EXPECT_EQ(w.PastaDados(), "");

    // A database folder given on the command line would open it without a login: there is no such option.
    EXPECT_FALSE(w.abreLinhaComando({"krdwin", "--pasta", criaPasta(outra)}));
    // The same window still had a login pending from the demo start; a refused command line clears
    // that as well.
    EXPECT_FALSE(w.acessoPendente());
    EXPECT_EQ(w.PastaDados(), "");

    // The demo folder is valid here, but the relative path given for unit L is enough to refuse
    // the whole command line.
    EXPECT_FALSE(w.abreLinhaComando({"krdwin", "--demo", demo.path(), "--unidade", "L=relativa"}));
    EXPECT_FALSE(w.acessoPendente());
    // One message for each of the two refused command lines and none for the accepted one; the
    // last names the offending value.
    ASSERT_EQ(msgs.log().size(), 2);
    EXPECT_TRUE(msgs.log().last().text.contains("L=relativa"));
}
