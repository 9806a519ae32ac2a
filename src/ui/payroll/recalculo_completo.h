// The main window's full recalculation of the working month (its menu item MenuRecalculoCompleto): every
// servant recomputed and saved, the wait window showing the gauge, the servant and a stop button, and a
// closing message with what was done, what failed and the notices of the servants.
#pragma once

#include "payroll/recalculomes.h"
#include "ui/payroll/aguarde_recalculo.h"

class QWidget;

namespace krd {

// Runs the recalculation on the window thread with the data modules and Frm_Principal of the program. The
// result is returned as well as shown; a second call while one runs does nothing and returns an empty
// result. A missing tax table stops it with that table's message.
ResultadoRecalculo RecalculoCompleto(QWidget *parent, const TFrm_AguardeRecalculo::Relogio &relogio = {});

} // namespace krd
