// The month's SIM run of bench_files (the direct route, as Arquivos › SIM makes it) against its floor.
#pragma once

#include "data/demo.h"

#include <QDateTime>

namespace bench {

// On a demo month whose payroll carries its values: the month closed and its remuneration items built as an
// installation that reports to the court does, then the SIM run twice (the second measured: it replaces the
// first one's rows) and the floor. Prints the times and "SIM ratio=" last; returns the ratio.
double simMensal(const krd::DemoInstallation &demo, const QDateTime &agora);

} // namespace bench
