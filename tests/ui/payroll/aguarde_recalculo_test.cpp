#include "ui/payroll/aguarde_recalculo.h"

#include "ui/base/ui_test_support.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Aguarde : public ::testing::Test {
protected:
    qint64 agora = 1000000; // any start: the clock counts from the window's creation
    void SetUp() override { uitest::ensureApp(); }
};

struct CasoRelogio {
    const char *nome;
    int maximo;
    int progresso; // -1: never set by the driver
    qint64 decorrido;
    const char *relogio;
};

class AguardeRelogio : public Aguarde, public ::testing::WithParamInterface<CasoRelogio> {};

TEST_P(AguardeRelogio, TheClockCountsFromCreationUntilTheGaugeIsFull)
{
    const CasoRelogio &c = GetParam();
    TFrm_AguardeRecalculo w(nullptr, [this] { return agora; });
    EXPECT_EQ(Frm_AguardeRecalculo, &w);
    EXPECT_EQ(w.Label1->text(), QLatin1String("00:00:00:000"));
    w.Gauge1->setMaximum(c.maximo);
    if (c.progresso >= 0)
        w.Gauge1->setValue(c.progresso);
    agora += c.decorrido;
    w.Timer2Timer();
    EXPECT_EQ(w.Label1->text(), QLatin1String(c.relogio));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, AguardeRelogio,
    ::testing::Values(CasoRelogio{"onze_minutos_e_meio_segundo", 40, 3, 11 * 60000 + 3500, "00:11:03:500"},
                      CasoRelogio{"maximo_zero_comeca_cheio", 0, 0, 5000, "00:00:00:000"},
                      CasoRelogio{"maximo_zero_sem_progresso", 0, -1, 5000, "00:00:00:000"},
                      CasoRelogio{"cheio_para_o_relogio", 40, 40, 5000, "00:00:00:000"},
                      CasoRelogio{"mais_de_um_dia", 40, 0, 25 * 3600000LL + 1, "25:00:00:001"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Aguarde, TheMessageBlinksWhileItsTimerRunsAndTheGlobalGoesWithTheWindow)
{
    {
        TFrm_AguardeRecalculo w(nullptr, [this] { return agora; });
        w.show();
        // Only the calls below blink it: the running timer must not fire inside their processing of events.
        w.Timer1->setInterval(3600000);
        EXPECT_TRUE(w.LabelMensagem->isVisible());
        w.Timer1Timer();
        EXPECT_FALSE(w.LabelMensagem->isVisible());
        w.Timer1Timer();
        EXPECT_TRUE(w.LabelMensagem->isVisible());
        w.Timer1->stop();
        w.Timer1Timer();
        EXPECT_TRUE(w.LabelMensagem->isVisible());
    }
    EXPECT_EQ(Frm_AguardeRecalculo, nullptr);
}

TEST_F(Aguarde, TheStopButtonIsOfferedOnlyToDriversThatCanStop)
{
    TFrm_AguardeRecalculo w(nullptr, [this] { return agora; });
    w.show();
    EXPECT_FALSE(w.Bt_Interromper->isVisible());
    w.setInterrompivel(true);
    EXPECT_TRUE(w.Bt_Interromper->isVisible());
    EXPECT_FALSE(w.Interrompido);
    w.Bt_Interromper->click();
    EXPECT_TRUE(w.Interrompido);
    EXPECT_FALSE(w.Bt_Interromper->isEnabled());
}

} // namespace
