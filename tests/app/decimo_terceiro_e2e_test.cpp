// The 13th-salary row of a servant in the program: the employee window shows the advance percentage it was
// taken with, and a post of the row takes the working month's tax tables through the program's own modules.
#include "programa_na_demo.h"

#include "data/dm_cad.h"
#include "platform/xbase/table.h"
#include "registry/frm_cadpessoal.h"

#include <QTest>
#include <QTimer>

namespace {

class DecimoNoPrograma : public apptest::ProgramaNaDemo {};

TEST_F(DecimoNoPrograma, TheEmployeeWindowShowsTheTypedPercentageAndThePostUsesTheMonthsTables)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QCoreApplication::processEvents();
    ASSERT_FALSE(janela().PastaDados().isEmpty()) << todas().toStdString();
    mensagens->clear();

    // The servant's 13th row as a post of 50 % on 1200 with 10 twelfths left it.
    const QString pessoal = xbase::resolvePath(pasta(), "KRDD0101.JAN");
    const QString matricula = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly)->value(2, 0).toString();
    const QString decimo = xbase::resolvePath(pasta(), "KRDD0114.D07");
    esvaziaDecimo();
    {
        auto t = xbase::Table::open(decimo);
        QList<QVariant> r(t->fields().size());
        r[t->fieldIndex("MATRICULA")] = matricula;
        r[t->fieldIndex("SALARIO1")] = 1200.0;
        r[t->fieldIndex("AVOS1")] = 10;
        r[t->fieldIndex("ADIANTA13")] = 500.0;
        r[t->fieldIndex("FGTS13A")] = 1;
        t->append(r);
    }

    QAction *funcionarios = menu(QString::fromUtf8("Funcionários"));
    ASSERT_NE(funcionarios, nullptr);
    QString mostrado;
    bool gravou = false;
    QTimer::singleShot(0, [&] {
        auto *cad = qobject_cast<TFrm_CadPessoal *>(QApplication::activeModalWidget());
        if (!cad) {
            ADD_FAILURE() << "the employee window is not the modal window";
            return;
        }
        cad->ed_MATRICULA->setFocus();
        QTest::keyClicks(cad->ed_MATRICULA, matricula.left(6));
        QTest::keyClick(cad->ed_MATRICULA, Qt::Key_Return);
        mostrado = cad->Edit_PercAdianta->text();
        // A later post of the row (its final payment) keeps the advance and takes the month's tables.
        sql::Query &q = DM_Cad->Qry_Decimo;
        if (q.active() && !q.isEmpty()) {
            q.edit();
            EXPECT_FALSE(cad->Edit_PercAdianta->isReadOnly());
            q.fieldByName("SALARIO2")->setValue(3000.0);
            q.fieldByName("AVOS2")->setValue(12);
            try {
                q.post();
                gravou = true;
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_TRUE(cad->Edit_PercAdianta->isReadOnly());
        }
        cad->BitBtn1->click();
    });
    funcionarios->trigger();
    EXPECT_EQ(mostrado, "50");
    ASSERT_TRUE(gravou) << todas().toStdString();
    EXPECT_TRUE(mensagens->log().isEmpty()) << todas().toStdString();

    EXPECT_EQ(apptest::colunaLida(decimo, "ADIANTA13").value(matricula), "500.0");
    EXPECT_EQ(apptest::colunaLida(decimo, "INSS13").value(matricula), "318.37"); // the January ceiling
    EXPECT_EQ(apptest::colunaLida(decimo, "IRRF13").value(matricula), "212.26"); // 27.5 % of 2681.63 - 525.19
}

} // namespace
