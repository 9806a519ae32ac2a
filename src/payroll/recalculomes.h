// The full recalculation of the working month: every servant of the month's payroll table is loaded,
// recomputed (RecalculaServidor in mode "Completo") and saved, one at a time, on the window thread.
//
//   krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
//   run.progresso = [&](int feitos, int total, const QString &servidor) { ...; processEvents(); };
//   run.interromper = [&] { return stopPressed; };
//   krd::ResultadoRecalculo r = run.executa();
//
// Each servant is saved as soon as he is computed; the saves of a batch of servants reach the file together at
// the batch's end (a stop ends the batch), so a stop or a failure keeps the servants done before. A servant
// that fails (his batch's write included) is listed in `falhas` and the run goes on with the next. A missing
// INSS, IRRF or monthly-values table stops the run before any servant, with its message (krd::SilentAbort).
//
// Servants whose personnel OBS holds "R/INSS" (second registrations added to another one's bases) are
// computed first, so that the registrations that aggregate them read their new values. Dismissed servants
// ("DEMISSAO") are left as they are, as in the employee window.
#pragma once

#include "payroll/recalculaservidor.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace krd {

struct ResultadoRecalculo {
    int total = 0;        // payroll rows of the month
    int recalculados = 0; // computed and saved
    int demitidos = 0;    // left as they are
    bool interrompido = false;
    QStringList falhas; // "MATRICULA - NOME: reason"
    QStringList avisos; // notices of servants that were computed
};

class RecalculoMes {
public:
    explicit RecalculoMes(const FontesRecalculo &fontes);

    // Called before each servant: the servants already done, the total and "MATRICULA - NOME".
    std::function<void(int feitos, int total, const QString &servidor)> progresso;
    // Polled after each servant; true stops the run there.
    std::function<bool()> interromper;

    // Runs over the month. The payroll and personnel tables are pointed at the working month for the run and
    // given back as they were (name, open state and row) at the end.
    ResultadoRecalculo executa();

private:
    FontesRecalculo m_f;
};

} // namespace krd
