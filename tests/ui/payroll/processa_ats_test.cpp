/*
 * Runs the month's ATS processing on the demo database and checks its returned result against the
 * single logged message and the global wait window. The fixture first writes a bonus code into
 * KRDW9903.DBF, and one test overwrites it with an empty one. The processing call does not return
 * until it ends, so whatever must happen during it is queued beforehand as a zero-delay timer.
 */
#include "ui/payroll/processa_ats.h"

#include "payroll/mes_fixture.h"

#include "ui/base/ui_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The demo month of 40 servants; the entity pays the yearly bonus "04" to bonds 1 and 2.
class ProcessaATSDemo : public payrolltest::DemoComModulos {
protected:
    void SetUp() override
    {
        uitest::ensureApp();
        DemoComModulos::SetUp();
        codigoAnuenio("04");
    }
    void codigoAnuenio(const char *codigo)
    {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName("KRDW9903.DBF");
        t.open();
        // Changes the record the table stands on after opening; no search is made.
        t.edit();
        t.fieldByName("CODANUENIO")->setValue(QLatin1String(codigo));
        t.fieldByName("VINCANUENI")->setValue(QStringLiteral("12"));
        t.post();
    }
};

TEST_F(ProcessaATSDemo, TheMonthIsProcessedUnderTheWaitWindow)
{
    QString passo;
    // Fires only once the processing lets events through. If it never did, passo would stay empty
    // and the comparison below would fail.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(Frm_AguardeRecalculo, nullptr);
        passo = Frm_AguardeRecalculo->LabelAcompanha->text();
    });
    const krd::ResultadoATS r = krd::ProcessaATSDoMes(nullptr);
    EXPECT_EQ(passo, "Processando ATS");
    EXPECT_EQ(r.total, 40);
    EXPECT_GT(r.gravados, 0);
    EXPECT_FALSE(r.interrompido);
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_TRUE(mensagens.log().at(0).text.startsWith(
        QStringLiteral("Processamento do ATS concluído: 40 servidores processados, %1 adicionais gravados.")
            .arg(r.gravados)))
        << mensagens.log().at(0).text.toStdString();
    EXPECT_EQ(Frm_AguardeRecalculo, nullptr);
}

TEST_F(ProcessaATSDemo, TheStopButtonStopsBetweenWholeRows)
{
    QTimer::singleShot(0, [] {
        ASSERT_NE(Frm_AguardeRecalculo, nullptr);
        EXPECT_TRUE(Frm_AguardeRecalculo->Bt_Interromper->isVisible());
        Frm_AguardeRecalculo->Bt_Interromper->click();
    });
    const krd::ResultadoATS r = krd::ProcessaATSDoMes(nullptr);
    EXPECT_TRUE(r.interrompido);
    // A strict bound: a run that wrote all 40 rows before heeding the click fails here.
    EXPECT_LT(r.linhasGravadas, 40);
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().at(0).kind, 4);
    EXPECT_TRUE(mensagens.log().at(0).text.startsWith(
        QStringLiteral("Processamento do ATS INTERROMPIDO: %1 de 40 registros da folha gravados.")
            .arg(r.linhasGravadas)));
}

TEST_F(ProcessaATSDemo, AnEntityWithoutBonusesIsTold)
{
    // Replaces the "04" from SetUp; the bonds stay "12", so only the code is blank.
    codigoAnuenio("");
    const krd::ResultadoATS r = krd::ProcessaATSDoMes(nullptr);
    EXPECT_TRUE(r.semEventos);
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().at(0).kind, 4);
    EXPECT_TRUE(mensagens.log().at(0).text.startsWith("Nenhum evento de ATS"));
}

} // namespace
