// A new servant admitted in the employee record window of the demo, reached as the operator reaches it: the
// program starts as main() does, the launcher's login opens the demo database, the window opens from the
// Cadastros menu.
#include "programa_na_demo.h"

#include "platform/xbase/table.h"
#include "registry/cadpessoal_regras.h"
#include "registry/frm_cadpessoal.h"

#include <QComboBox>
#include <QTest>
#include <QTimer>

namespace {

class AdmissaoFuncionario : public apptest::ProgramaNaDemo {};

TEST_F(AdmissaoFuncionario, ANewServantIsAdmittedFromTheMenuAndReadBackByAnotherReader)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QCoreApplication::processEvents();
    ASSERT_FALSE(janela().PastaDados().isEmpty()) << todas().toStdString();
    mensagens->clear();

    const QString pessoal = xbase::resolvePath(pasta(), "KRDD0101.JAN");
    const QString registro = xbase::resolvePath(pasta(), "KRDD9903.DBF");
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
    const QString esperada = krd::NovaMatricula(janela().ano(), antes);

    QString admitida;
    QTimer::singleShot(0, [&] {
        auto *cad = qobject_cast<TFrm_CadPessoal *>(QApplication::activeModalWidget());
        if (!cad) {
            ADD_FAILURE() << "the employee window is not the modal window";
            return;
        }
        // The operator starts a new servant, types his data (leaving the bank edits pads them), saves and
        // closes the window.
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
    QAction *funcionarios = menu(QString::fromUtf8("Funcionários"));
    ASSERT_NE(funcionarios, nullptr);
    funcionarios->trigger();
    EXPECT_TRUE(mensagens->log().isEmpty()) << todas().toStdString();
    EXPECT_EQ(admitida, esperada);
    EXPECT_EQ(sequencia(), antes + 1);

    // One row of each, read by python3-dbfread: the name cleaned, the bank parts padded, 30 days of salary.
    EXPECT_EQ(apptest::colunaLida(pessoal, "NOME").value(esperada), "JOSE NOVO");
    EXPECT_EQ(apptest::colunaLida(pessoal, "CONTABANCO").value(esperada), "00100321");
    EXPECT_TRUE(
        apptest::colunaLida(xbase::resolvePath(pasta(), "KRDW9915.DBF"), "MATRICULA").contains(esperada));
    EXPECT_EQ(apptest::colunaLida(folha("JAN"), "DIAS").value(esperada), "30");
}

} // namespace
