// The month's SIM run of bench_files (the direct route, as Arquivos › SIM makes it) against its floor.
#pragma once

#include "data/demo.h"

#include <QDateTime>

namespace bench {

// On a demo month whose payroll carries its values: the month closed and its remuneration items built as an
// installation that reports to the court does, then the SIM run once to warm up and three times measured (each
// replaces the former run's rows) and the floor three times; the medians. Prints the times and the ratio;
// returns the ratio.
double simMensal(const krd::DemoInstallation &demo, const QDateTime &agora);

// The items the month's payroll pays granted to each servant (KRDW9933), as the items' check grants them: each
// fixed column above zero and each event of the slots, when the servant does not have it yet.
void concedeItensDoMes(const krd::DemoInstallation &demo);

} // namespace bench
