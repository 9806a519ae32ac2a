// The employee record window on the demo, reached as the operator reaches it: the program starts as main()
// does, the launcher's login opens the demo database, and the window opens from the Cadastros menu.
#include "programa_na_demo.h"

#include "common/messages.h"
#include "platform/xbase/table.h"
#include "registry/frm_cadpessoal.h"
#include "startup/frm_acesso.h"
#include "startup/preparacao.h"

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
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class CadastroFuncionario : public apptest::ProgramaNaDemo {};

TEST_F(CadastroFuncionario, AServantOfTheDemoIsChangedFromTheMenuAndReadBackByAnotherReader)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    TFrm_Principal &w = janela();
    krd::ScriptedMessages &msgs = *mensagens;
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.PastaDados().isEmpty()) << msgs.texts().join("\n").toStdString();
    msgs.clear();

    QAction *funcionarios = menu(QString::fromUtf8("Funcionários"));
    ASSERT_NE(funcionarios, nullptr);
    ASSERT_TRUE(funcionarios->isEnabled());

    const QString pessoal = xbase::resolvePath(w.PastaDados(), "KRDD0101.JAN");
    const QString matricula = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly)->value(3, 0).toString();
    bool operou = false;
    QTimer::singleShot(0, [&] {
        auto *cad = qobject_cast<TFrm_CadPessoal *>(QApplication::activeModalWidget());
        if (!cad) {
            ADD_FAILURE() << "the employee window is not the modal window";
            return;
        }
        // The operator types the registration's digits and Enter, starts the edit, types a new name and
        // bank agency, saves, returns and closes the window.
        cad->ed_MATRICULA->setFocus();
        QTest::keyClicks(cad->ed_MATRICULA, matricula.left(6));
        QTest::keyClick(cad->ed_MATRICULA, Qt::Key_Return);
        EXPECT_EQ(cad->ed_MATRICULA->text(), matricula);
        EXPECT_TRUE(cad->Bt_Alterar->isEnabled());
        cad->Bt_Alterar->click();
        EXPECT_TRUE(cad->Bt_Gravar->isEnabled());
        cad->DBEditNOME->setFocus();
        cad->DBEditNOME->selectAll();
        QTest::keyClicks(cad->DBEditNOME, "MARIA  DAS  DORES");
        QLineEdit *agencia = cad->editComposto("EditAgencia");
        agencia->setFocus();
        agencia->selectAll();
        QTest::keyClicks(agencia, "54321");
        EXPECT_EQ(cad->DBEditNOME->text(), "MARIA  DAS  DORES");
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
}

} // namespace
