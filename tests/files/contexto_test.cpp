/*
 * Checks that a run's context copied from a report context keeps its folder, entity code and
 * selection, derives the month number and year-month from the month's abbreviation, and takes its
 * clock and progress sink from callables a caller can replace.
 */
#include "files/contexto.h"

#include "kinds/registro.h"

#include <gtest/gtest.h>

using namespace krd::files;

TEST(Context, TakesTheReportContextAndAnswersTheRunsMonthAndClock)
{
    krd::kinds::Context r;
    r.folder = QStringLiteral("/dados/");
    r.entityCode = QStringLiteral("01");
    r.year = QStringLiteral("2024");
    r.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
    r.selection.sim.Check_ERROS = true;
    Context c = Context::from(r);
    EXPECT_EQ(c.folder, r.folder);
    EXPECT_EQ(c.entityCode, r.entityCode);
    EXPECT_TRUE(c.selection.sim.Check_ERROS);
    EXPECT_EQ(c.mes(), QStringLiteral("MAR"));
    EXPECT_EQ(c.numeroMes(), QStringLiteral("03"));
    EXPECT_EQ(c.anoMes(), QStringLiteral("202403"));

    const QDateTime fixo(QDate(2024, 3, 31), QTime(10, 30));
    c.relogio = [&] { return fixo; };
    EXPECT_EQ(c.agora(), fixo);

    QStringList visto;
    c.progress(QStringLiteral("sem janela"), 5, 10); // no progress set: nothing happens
    c.progresso = [&](const QString &t, int modo, int valor) { visto << QStringLiteral("%1|%2|%3").arg(t).arg(modo).arg(valor); };
    c.progress(QStringLiteral("x"), 2, 7);
    EXPECT_EQ(visto, QStringList{QStringLiteral("x|2|7")});

    // An abbreviation of no month must give an empty year-month, not the bare "2024", which would
    // look like a usable prefix.
    c.selection.periodo.ComboBoxMes = QStringLiteral("???");
    EXPECT_TRUE(c.anoMes().isEmpty());
}
