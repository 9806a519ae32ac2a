/*
 * Runs the complete recomputation of the demo month and compares the counts it returns with the
 * net pay found in the month's table, the summary message and the wait window. The tests cover a
 * full run, a stopped run, a run requested inside another and a run with one bad servant. Clicks
 * and nested calls are queued as zero-delay timers before the run, which fires them when it turns
 * the event loop.
 */
#include "ui/payroll/recalculo_completo.h"

#include "payroll/mes_fixture.h"

#include "platform/dataset/dstable.h"
#include "ui/base/ui_test_support.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The program's modules on the demo month of 40 servants, nothing recomputed yet.
class RecalculoCompletoDemo : public payrolltest::DemoComModulos {
protected:
    void SetUp() override
    {
        uitest::ensureApp();
        DemoComModulos::SetUp();
    }
    // Servants whose stored net pay is above 0.
    int comLiquido()
    {
        ds::Table f;
        f.setDatabaseName(demo.databaseFolder);
        // Entity 01 and month MAR would give KRDD0102.MAR.
        f.setTableName(QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.") + demo.mes);
        f.open();
        int n = 0;
        for (f.first(); !f.eof(); f.next())
            n += f.fieldByName("LIQUIDO")->asFloat() > 0;
        return n;
    }
};

TEST_F(RecalculoCompletoDemo, TheWholeMonthIsRecomputedAndSummed)
{
    const krd::ResultadoRecalculo r = krd::RecalculoCompleto(nullptr);
    EXPECT_EQ(r.recalculados, 40);
    EXPECT_EQ(comLiquido(), 40);
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().at(0).kind, 3);
    EXPECT_TRUE(mensagens.log().at(0).text.startsWith(
        QStringLiteral("Recálculo Completo concluído: 40 de 40 servidores recalculados.")))
        << mensagens.log().at(0).text.toStdString();
    EXPECT_EQ(Frm_AguardeRecalculo, nullptr);
}

TEST_F(RecalculoCompletoDemo, TheStopButtonWorksWhileTheRunBreathes)
{
    // The click arrives through the event loop that the run lets turn between servants.
    QTimer::singleShot(0, [] {
        ASSERT_NE(Frm_AguardeRecalculo, nullptr);
        EXPECT_TRUE(Frm_AguardeRecalculo->Bt_Interromper->isVisible());
        Frm_AguardeRecalculo->Bt_Interromper->click();
    });
    const krd::ResultadoRecalculo r = krd::RecalculoCompleto(nullptr);
    EXPECT_TRUE(r.interrompido);
    // At least one servant is finished because the click is only delivered between servants.
    EXPECT_GE(r.recalculados, 1);
    EXPECT_LT(r.recalculados, 40);
    // Ties the count to the stored data: a run stopped after 7 servants must leave exactly 7 with
    // net pay.
    EXPECT_EQ(comLiquido(), r.recalculados);
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().at(0).kind, 4);
    EXPECT_TRUE(mensagens.log().at(0).text.contains(QLatin1String("INTERROMPIDO")));
    EXPECT_EQ(Frm_AguardeRecalculo, nullptr);
}

TEST_F(RecalculoCompletoDemo, ASecondRunIsNotStartedInsideTheFirst)
{
    krd::ResultadoRecalculo interno;
    // A marker no run returns: if the timer never fired, total would still be -1 and the check for
    // 0 would fail.
    interno.total = -1;
    QTimer::singleShot(0, [&] { interno = krd::RecalculoCompleto(nullptr); });
    const krd::ResultadoRecalculo r = krd::RecalculoCompleto(nullptr);
    EXPECT_EQ(interno.total, 0);
    EXPECT_EQ(r.recalculados, 40);
    // The refused inner call adds no message of its own; the one entry belongs to the outer run.
    EXPECT_EQ(mensagens.log().size(), 1);
}

TEST_F(RecalculoCompletoDemo, AFailingServantIsReportedAndTheOthersKept)
{
    ds::Table f;
    f.setDatabaseName(demo.databaseFolder);
    f.setTableName(QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.") + demo.mes);
    f.open();
    f.last();
    // Trimmed because the number is later searched for in the message, directly followed by " - ".
    const QString ruim = f.fieldByName("MATRICULA")->asString().trimmed();
    f.edit();
    // Plants the code ZZ with an amount of 10 in the last servant's ninth slot, which makes that
    // servant's recomputation fail.
    f.fieldByName("COD9")->setValue(QStringLiteral("ZZ"));
    f.fieldByName("VALOR9")->setValue(10.0);
    f.post();
    f.close();

    const krd::ResultadoRecalculo r = krd::RecalculoCompleto(nullptr);
    EXPECT_EQ(r.recalculados, 39);
    // The refused servant's net pay stays at or below 0, so 40 less 1 are counted.
    EXPECT_EQ(comLiquido(), 39);
    ASSERT_EQ(mensagens.log().size(), 1); // only the summary, with the refusal under the servant's name
    EXPECT_EQ(mensagens.log().at(0).kind, 4);
    EXPECT_TRUE(mensagens.log().at(0).text.contains(ruim + QLatin1String(" - ")))
        << mensagens.log().at(0).text.toStdString();
    EXPECT_TRUE(mensagens.log().at(0).text.contains(QLatin1String("ZZ")));
}

} // namespace
