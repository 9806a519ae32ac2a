// A servant's month events changed from the employee record window, reached as the operator reaches it: the
// program starts as main() does, the launcher's login opens the demo database, the window opens from the
// Cadastros menu, and an event is added through the event picker and the entry dialog, then written back.
#include "programa_na_demo.h"

#include "common/messages.h"
#include "data/dm_apollo.h"
#include "platform/xbase/table.h"
#include "registry/frm_cadpessoal.h"
#include "registry/frm_proventos.h"
#include "registry/incluir_evento.h"
#include "startup/frm_acesso.h"
#include "startup/preparacao.h"
#include "ui/base/dbcontrols.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// Follows one event from the employee window into the payroll file on disk. The helper reads a
// servant's net pay in a separate Python process, so its result comes from the file and not from
// the program's open datasets. The test takes it before the window opens and again after it
// closes, and compares the second reading with the recalculated value held by the data module. The
// modal windows are worked from nested zero-delay timers, which report through flags checked once
// the menu action has returned.
double liquidoNoArquivo(const QString &folha, const QString &matricula)
{
    QProcess p;
    p.start("/usr/bin/python3", {"-c",
                                 "import sys, dbfread\n"
                                 "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                 "    if r['MATRICULA'] == sys.argv[2]:\n"
                                 "        print(r['LIQUIDO'], end='')\n",
                                 folha, matricula});
    // Failures here do not stop the caller: a script that fails or finds no such servant prints
    // nothing, and the empty text converts to 0.
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).toDouble();
}

class EventosFuncionario : public apptest::ProgramaNaDemo {};

TEST_F(EventosFuncionario, AnEventAddedFromTheWindowChangesTheNetPayInThePayrollFile)
{
    // A fatal assertion inside loga() only leaves loga(), so the macro is what stops the test when
    // the login fails.
    ASSERT_NO_FATAL_FAILURE(loga());
    TFrm_Principal &w = janela();
    krd::ScriptedMessages &msgs = *mensagens;
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.PastaDados().isEmpty()) << msgs.texts().join("\n").toStdString();
    msgs.clear();

    QAction *funcionarios = menu(QString::fromUtf8("Funcionários"));
    ASSERT_NE(funcionarios, nullptr);

    // A servant in service.
    QString matricula;
    {
        // The inner block closes this table before the window is opened.
        auto t =
            xbase::Table::open(xbase::resolvePath(w.PastaDados(), "KRDD0101.JAN"), xbase::OpenMode::ReadOnly);
        // Records count from 1. If every servant's OBS mentions DEMISSAO, matricula stays empty
        // and the assertion below ends the test.
        for (int r = 1; r <= t->recordCount() && matricula.isEmpty(); ++r)
            if (!t->value(r, t->fieldIndex("OBS")).toString().contains("DEMISSAO"))
                matricula = t->value(r, t->fieldIndex("MATRICULA")).toString();
    }
    ASSERT_FALSE(matricula.isEmpty());
    const QString folha = xbase::resolvePath(w.PastaDados(), "KRDD0102.JAN");
    const double noArquivo = liquidoNoArquivo(folha, matricula);

    double antes = 0, depois = 0;
    bool escolheu = false, confirmou = false, gravou = false;
    // Queued before trigger(), which returns only after the modal window closes; the callback runs
    // in that window's event loop, while the locals it captures by reference are still alive.
    QTimer::singleShot(0, [&] {
        auto *cad = qobject_cast<TFrm_CadPessoal *>(QApplication::activeModalWidget());
        if (!cad) {
            ADD_FAILURE() << "the employee window is not the modal window";
            return;
        }
        cad->ed_MATRICULA->setFocus();
        QTest::keyClicks(cad->ed_MATRICULA, matricula.left(6));
        QTest::keyClick(cad->ed_MATRICULA, Qt::Key_Return);
        cad->pc_CadPessoal->setCurrentWidget(cad->TS_Folha);
        // Read after Return has been sent with the matricula and before any event is added, so it
        // is the starting point for the comparison.
        antes = DM_Apollo->CDS_BASES_CALCULOS_FOLHA.fieldByName("CALC_VALORLIQUIDO")->asFloat();

        // Incluir: the picker, by code "05" (temporary overtime); then the entry dialog, 2 times 75,00.
        QTimer::singleShot(0, [&] {
            auto *p = qobject_cast<TFrm_Proventos *>(QApplication::activeModalWidget());
            if (!p)
                return;
            p->CKCodigo->click();
            QTest::keyClicks(p->Edit1, "05");
            QTimer::singleShot(0, [&] {
                auto *d = qobject_cast<TFrm_IncluirEvento *>(QApplication::activeModalWidget());
                if (!d)
                    return;
                EXPECT_EQ(d->PageControl1->currentWidget(), d->TS_TempVal);
                d->DBEdit10->setFocus();
                // Selecting the content makes the typed text replace it; otherwise the digits
                // would join whatever the field already shows.
                d->DBEdit10->selectAll();
                QTest::keyClicks(d->DBEdit10, "2");
                d->DBEdit11->setFocus();
                d->DBEdit11->selectAll();
                QTest::keyClicks(d->DBEdit11, "75,00");
                d->Bt_Incluir->click();
                // An entry the dialog refuses leaves it visible, and the flag then stays false.
                confirmou = !d->isVisible();
            });
            p->BitBtn1->click();
            escolheu = true;
        });
        cad->Bt_IncluirEvento->click();
        // Taken before the save, so finding the same amount in the file later proves that
        // Bt_GravarEvento wrote it.
        depois = DM_Apollo->CDS_BASES_CALCULOS_FOLHA.fieldByName("CALC_VALORLIQUIDO")->asFloat();
        cad->Bt_GravarEvento->click();
        gravou = !cad->Bt_GravarEvento->isEnabled();
        cad->BitBtn1->click();
    });
    funcionarios->trigger();
    EXPECT_TRUE(escolheu);
    EXPECT_TRUE(confirmou);
    EXPECT_TRUE(gravou);
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_GT(depois, antes);
    // The file had the stored net pay; it now has the recalculated one.
    EXPECT_NEAR(liquidoNoArquivo(folha, matricula), depois, 0.005);
    EXPECT_NE(liquidoNoArquivo(folha, matricula), noArquivo);
}

} // namespace
