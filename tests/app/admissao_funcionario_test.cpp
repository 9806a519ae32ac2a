// A new servant admitted in the employee record window of the demo, reached as the operator reaches it: the
// program starts as main() does, the launcher's login opens the demo database, the window opens from the
// Cadastros menu.
#include "app/programa.h"

#include "common/messages.h"
#include "platform/xbase/table.h"
#include "registry/cadpessoal_regras.h"
#include "registry/frm_cadpessoal.h"
#include "startup/frm_acesso.h"
#include "startup/preparacao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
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

TEST(AdmissaoFuncionario, ANewServantIsAdmittedFromTheMenuAndReadBackByAnotherReader)
{
    ensureApp();
    for (const char *v : {"KRD_UNIDADES", "KRD_RAIZ", "KRD_PROGRAMA", krd::kVariavelIntegracao})
        qunsetenv(v);
    QTemporaryDir demo;

    krd::Programa programa({"krdwin", "--demo", demo.path()});
    krd::ScriptedMessages msgs;
    ASSERT_TRUE(programa.configurado());
    programa.inicia();
    TFrm_Principal &w = programa.janela();

    TFrm_Acesso *acesso = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *a = qobject_cast<TFrm_Acesso *>(t); a && a->isVisible())
            acesso = a;
    ASSERT_NE(acesso, nullptr);
    QTreeWidgetItem *entrada = nullptr;
    for (QTreeWidgetItemIterator it(acesso->TW_Items); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->text(0).contains(QLatin1String("PREFEITURA")))
            entrada = *it;
    ASSERT_NE(entrada, nullptr);
    acesso->TW_Items->setCurrentItem(entrada);
    acesso->TW_ItemsDblClick();
    acesso->TSCAESSO->findChild<QLineEdit *>("edt_usu")->setText("ADMIN");
    acesso->TSCAESSO->findChild<QLineEdit *>("edt_sen")->setText("admin");
    acesso->ImageContinua->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.PastaDados().isEmpty()) << msgs.texts().join("\n").toStdString();
    msgs.clear();

    const QString pasta = w.PastaDados();
    const QString pessoal = xbase::resolvePath(pasta, "KRDD0101.JAN");
    const QString folha = xbase::resolvePath(pasta, "KRDD0102.JAN");
    const QString registro = xbase::resolvePath(pasta, "KRDD9903.DBF");
    QString funcao, lotacao;
    {
        auto t = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly);
        funcao = t->value(1, t->fieldIndex("FUNCAO")).toString();
        lotacao = t->value(1, t->fieldIndex("LOTACAO")).toString();
    }
    const auto sequencia = [&] {
        auto t = xbase::Table::open(registro, xbase::OpenMode::ReadOnly);
        return t->value(1, t->fieldIndex("SEQMATRIC")).toInt();
    };
    const int antes = sequencia();
    const QString esperada = krd::NovaMatricula(w.ano(), antes);

    QString admitida;
    QTimer::singleShot(0, [&] {
        auto *cad = qobject_cast<TFrm_CadPessoal *>(QApplication::activeModalWidget());
        if (!cad) {
            ADD_FAILURE() << "the employee window is not the modal window";
            return;
        }
        // The operator starts a new servant, types his data (leaving the bank edit pads it), saves and closes.
        cad->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(cad));
        cad->Bt_Novo->click();
        EXPECT_TRUE(cad->Bt_Gravar->isEnabled());
        cad->DBEditNOME->setFocus();
        QTest::keyClicks(cad->DBEditNOME, "JOSE  NOVO");
        cad->DBComboBoxSISTEMA->setCurrentIndex(0);
        Q_EMIT cad->DBComboBoxSISTEMA->activated(0);
        cad->DBEditFuncao1->setFocus();
        QTest::keyClicks(cad->DBEditFuncao1, funcao);
        cad->DBEditLotacao->setFocus();
        QTest::keyClicks(cad->DBEditLotacao, lotacao);
        QLineEdit *banco = cad->editComposto("EditBanco");
        banco->setFocus();
        QTest::keyClicks(banco, "1");
        cad->editComposto("EditAgencia")->setFocus();
        EXPECT_EQ(banco->text(), "001");
        QTest::keyClicks(cad->editComposto("EditAgencia"), "321");
        cad->editComposto("EditConta")->setFocus();
        EXPECT_EQ(cad->editComposto("EditAgencia")->text(), "00321");
        cad->Bt_Gravar->click();
        admitida = cad->ed_MATRICULA->text();
        cad->BitBtn1->click();
    });
    QAction *funcionarios = entradaDeMenu(w, QString::fromUtf8("Funcionários"));
    ASSERT_NE(funcionarios, nullptr);
    funcionarios->trigger();
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(admitida, esperada);
    EXPECT_EQ(sequencia(), antes + 1);

    QProcess p;
    p.start("/usr/bin/python3",
            {"-c",
             "import sys, dbfread\n"
             "p = [r for r in dbfread.DBF(sys.argv[1], encoding='cp1252') if r['MATRICULA'] == sys.argv[3]]\n"
             "f = [r for r in dbfread.DBF(sys.argv[2], encoding='cp1252') if r['MATRICULA'] == sys.argv[3]]\n"
             "print(len(p), len(f), p[0]['NOME'], p[0]['CONTABANCO'], f[0]['DIAS'], sep='|', end='')\n",
             pessoal, folha, esperada});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), "1|1|JOSE NOVO|00100321|30")
        << p.readAllStandardError().toStdString();
}

} // namespace
