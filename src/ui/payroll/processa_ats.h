// The main window's length-of-service bonus of the working month: the pass of payroll/ats.h with the wait
// window showing the gauge, the servant and a stop button, and a closing message with what was done, what was
// left out and why.
#pragma once

#include "payroll/ats.h"
#include "ui/payroll/aguarde_recalculo.h"

class QWidget;

namespace krd {

// Runs the bonus on the window thread with the data modules and Frm_Principal of the program. The result is
// returned as well as shown; a second call while one runs does nothing and returns an empty result.
ResultadoATS ProcessaATSDoMes(QWidget *parent, const TFrm_AguardeRecalculo::Relogio &relogio = {});

} // namespace krd
