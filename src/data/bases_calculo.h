// The calculated columns of a servant's bases and totals row, worked out from its amounts. The data module's row
// (shown by the employee window) and the row a run over the month keeps to itself follow these same rules.
#pragma once

#include "common/numberformat.h"

namespace krd::bases {

// The income-tax base: the taxable pay less its deductions, never below zero.
inline double baseIrrf(double remuneracaoIrrf, double deducaoIrrf)
{
    const double base = remuneracaoIrrf - deducaoIrrf;
    return base < 0 ? 0 : base;
}

// The net pay. A negative one is kept as it is: the calculation refuses it later with its own message. The totals
// are sums of amounts in cents; the difference is made exact to the cent as well.
inline double liquido(double totalProventos, double totalDescontos)
{
    return roundTo(totalProventos - totalDescontos, 2);
}

// The FGTS deposit of a servant with an FGTS option date: 8 % of the pay.
inline double fgts(double remuneracao)
{
    return roundTo(remuneracao * 0.08, 2);
}

} // namespace krd::bases
