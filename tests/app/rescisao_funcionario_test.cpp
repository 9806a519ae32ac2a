// A servant's termination entered and then cancelled from the employee record window, reached as the operator
// reaches it: the program starts as main() does, the launcher's login opens the demo database, Cadastros ›
// Funcionários, the act page's "Valores da Rescisão", the calculation and the save, then the act panel's
// "Cancelar Rescisão".
#include "programa_na_demo.h"

#include "data/dm_apollo.h"
#include "platform/xbase/table.h"
#include "registry/frm_cadpessoal.h"
#include "registry/frm_cadrescisao.h"

#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

class RescisaoFuncionario : public apptest::ProgramaNaDemo {};

TEST_F(RescisaoFuncionario, ATerminationIsSavedThenCancelledAndTheMonthIsAsBefore)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QString matricula;
    {
        auto t = xbase::Table::open(xbase::resolvePath(pasta(), "KRDD0101.JAN"), xbase::OpenMode::ReadOnly);
        for (int r = 1; r <= t->recordCount() && matricula.isEmpty(); ++r)
            if (!t->value(r, t->fieldIndex("OBS")).toString().contains("DEMISSAO"))
                matricula = t->value(r, t->fieldIndex("MATRICULA")).toString();
    }
    ASSERT_FALSE(matricula.isEmpty());
    const QString folha = xbase::resolvePath(pasta(), "KRDD0102.JAN");
    const QString rescisoes = xbase::resolvePath(pasta(), "KRDD0128.DBF");
    double liquidoAntes = 0;
    QHash<QString, QString> liquidoComRescisao, obsComRescisao, remunBase;
    bool calculou = false, cancelou = false;

    QTimer::singleShot(0, [&] {
        auto *cad = qobject_cast<TFrm_CadPessoal *>(QApplication::activeModalWidget());
        if (!cad) {
            ADD_FAILURE() << "the employee window is not the modal window";
            return;
        }
        cad->ed_MATRICULA->setFocus();
        QTest::keyClicks(cad->ed_MATRICULA, matricula.left(6));
        QTest::keyClick(cad->ed_MATRICULA, Qt::Key_Return);
        // The servant's net pay of the month as the window computes it before the termination.
        liquidoAntes = DM_Apollo->CDS_BASES_CALCULOS_FOLHA.fieldByName("CALC_VALORLIQUIDO")->asFloat();

        cad->pc_CadPessoal->setCurrentWidget(cad->ts_Rescisao);
        auto *valores = cad->findChild<QPushButton *>("Bt_ValoresRescisao");
        if (!valores || !valores->isVisible()) {
            ADD_FAILURE() << "no visible \"Valores da Rescisão\" button";
            return;
        }
        QTimer::singleShot(0, [&] {
            auto *r = qobject_cast<TFrm_CadRescissao *>(QApplication::activeModalWidget());
            if (!r)
                return;
            for (auto [e, t] : {std::pair{r->DtAfast, "20012007"}, std::pair{r->RemunBase, "1200,00"},
                                std::pair{r->Avos13, "6"}, std::pair{r->AvosFerias, "6"}}) {
                e->setFocus();
                e->selectAll();
                QTest::keyClicks(e, QString::fromLatin1(t));
            }
            r->Bt_Calcular->click();
            calculou = !r->emEdicao() && r->valores.feriasProporc == 600;
            mensagens->answer(krd::mrYes); // "Deseja gravar os valores da RESCISÃO?"
            r->Bt_Sair->click();
        });
        valores->click();
        obsComRescisao = apptest::colunaLida(folha, "OBS");
        liquidoComRescisao = apptest::colunaLida(folha, "LIQUIDO");
        remunBase = apptest::colunaLida(rescisoes, "REMUNBASE");

        auto *cancelar = cad->findChild<QAction *>("CancelarRescisao");
        if (!cancelar)
            return;
        mensagens->answer(krd::mrYes); // "Deseja cancelar a RESCISÃO? "
        cancelar->trigger();
        cancelou = mensagens->texts().contains(QString::fromUtf8("RESCISÃO cancelada com sucesso "));
        cad->BitBtn1->click();
    });
    menu(QString::fromUtf8("Funcionários"))->trigger();

    EXPECT_TRUE(calculou) << todas().toStdString();
    EXPECT_TRUE(cancelou) << todas().toStdString();
    EXPECT_EQ(remunBase.value(matricula), "1200.0");
    EXPECT_TRUE(obsComRescisao.value(matricula).contains("RESCISAO"));
    // After the cancellation: no termination rows, the payroll row as before it.
    EXPECT_FALSE(apptest::colunaLida(rescisoes, "REMUNBASE").contains(matricula));
    EXPECT_FALSE(apptest::colunaLida(xbase::resolvePath(pasta(), "KRDW9928.DBF"), "ANORESC").contains(matricula));
    EXPECT_FALSE(apptest::colunaLida(folha, "OBS").value(matricula).contains("RESCISAO"));
    // The month is computed again without it and written: the net pay of before the termination.
    EXPECT_NEAR(apptest::colunaLida(folha, "LIQUIDO").value(matricula).toDouble(), liquidoAntes, 0.005);
    EXPECT_GT(liquidoAntes, 0);
}

} // namespace
