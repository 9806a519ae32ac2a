// The employee record window on the demo, reached as the operator reaches it: the program starts as main()
// does, the launcher's login opens the demo database, and the window opens from the Cadastros menu.
#include "app/principal_window.h"

#include "common/messages.h"
#include "data/modulos.h"
#include "platform/xbase/table.h"
#include "registry/frm_cadpessoal.h"
#include "startup/frm_acesso.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "app_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

QAction *entradaDeMenu(TFrm_Principal &w, const QString &texto)
{
    for (QAction *m : w.menuBar()->actions())
        if (m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->text() == texto)
                    return a;
    return nullptr;
}

TEST(CadastroFuncionario, AServantOfTheDemoIsChangedFromTheMenuAndReadBackByAnotherReader)
{
    ensureApp();
    qunsetenv("KRD_UNIDADES");
    qunsetenv("KRD_RAIZ");
    qunsetenv("KRD_PROGRAMA");
    QTemporaryDir demo;
    qputenv("KRD_INTEGRACAO", demo.filePath("integra").toLocal8Bit());
    QDir().mkpath(demo.filePath("integra"));

    // As main() starts the program.
    krd::ModulosDados modulos;
    TFrm_Principal w;
    krd::ScriptedMessages msgs;
    ASSERT_TRUE(w.abreLinhaComando({"krdwin", "--demo", demo.path()}));
    w.show();
    w.mostraAcesso();

    // The launcher's login with the demo's administrator.
    auto *acesso = w.findChild<TFrm_Acesso *>();
    ASSERT_NE(acesso, nullptr);
    acesso->EditLoc->setText("prefeitura");
    QChar enter('\r');
    acesso->FormKeyPress(acesso->EditLoc, enter);
    auto *usuario = acesso->findChild<QLineEdit *>("edt_usu");
    auto *senha = acesso->findChild<QLineEdit *>("edt_sen");
    ASSERT_NE(usuario, nullptr);
    ASSERT_NE(senha, nullptr);
    usuario->setText("ADMIN");
    senha->setText("admin");
    acesso->ImageContinuaClick();
    ASSERT_TRUE(acesso->AcessoConcluido) << msgs.texts().join("\n").toStdString();
    QCoreApplication::processEvents();
    msgs.clear();

    QAction *funcionarios = entradaDeMenu(w, QString::fromUtf8("Funcionários"));
    ASSERT_NE(funcionarios, nullptr);
    ASSERT_TRUE(funcionarios->isEnabled());

    const QString pessoal = xbase::resolvePath(w.PastaDados(), "KRDD0101.JAN");
    const QString matricula = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly)->value(3, 0).toString();
    bool operou = false;
    QTimer::singleShot(0, [&] {
        auto *cad = qobject_cast<TFrm_CadPessoal *>(QApplication::activeModalWidget());
        if (!cad)
            return;
        // The operator types the registration's digits and Enter, starts the edit, types a new name and
        // bank agency, saves, returns and closes the window.
        cad->ed_MATRICULA->setFocus();
        QTest::keyClicks(cad->ed_MATRICULA, matricula.left(6));
        QTest::keyClick(cad->ed_MATRICULA, Qt::Key_Return);
        cad->Bt_Alterar->click();
        cad->DBEditNOME->setFocus();
        cad->DBEditNOME->selectAll();
        QTest::keyClicks(cad->DBEditNOME, "MARIA  DAS  DORES");
        QLineEdit *agencia = cad->editComposto("EditAgencia");
        agencia->setFocus();
        agencia->selectAll();
        QTest::keyClicks(agencia, "54321");
        cad->Bt_Gravar->click();
        operou = cad->Bt_Alterar->isEnabled();
        cad->BitBtn1->click();
    });
    funcionarios->trigger();
    EXPECT_TRUE(operou);
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_TRUE(w.PainelComandos->isEnabled());

    QProcess p;
    p.start("/usr/bin/python3",
            {"-c",
             "import sys, dbfread\n"
             "for r in dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict'):\n"
             "    if r['MATRICULA'] == sys.argv[2]:\n"
             "        print(r['NOME'] + '|' + r['CONTABANCO'][3:8], end='')\n",
             pessoal, matricula});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), "MARIA DAS DORES|54321")
        << p.readAllStandardError().toStdString();
    qunsetenv("KRD_INTEGRACAO");
}

} // namespace
