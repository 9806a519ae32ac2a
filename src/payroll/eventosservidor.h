// What the event entry dialog needs of the employee window: the servant's event list and bases row, its
// recalculation button, the cancel of the servant's unsaved event changes and the notice that the list
// changed. EventosServidorDireto does the same work without a window, on the calculation itself (the
// employee window does it through its own buttons).
#pragma once

#include "payroll/recalculaservidor.h"

namespace krd {

class EventosDoServidor {
public:
    virtual ~EventosDoServidor() = default;
    virtual ds::MemDataSet &eventos() = 0; // CDS_FolhaProvDesc
    virtual ds::MemDataSet &bases() = 0;   // CDS_BASES_CALCULOS_FOLHA
    // Recomputes the servant in mode "Simples" (nothing for a dismissed servant).
    virtual void SpeedButton2Click() = 0;
    // Reloads the list from the stored payroll row, recomputes it and disables the save and cancel.
    virtual void Bt_CancelarEventoClick() = 0;
    // The list has unsaved changes: enables the save and cancel and focuses the event grid.
    virtual void eventosAlterados() = 0;
};

class EventosServidorDireto : public EventosDoServidor {
public:
    explicit EventosServidorDireto(const FontesRecalculo &fontes);

    ds::MemDataSet &eventos() override { return *m_fontes.eventos; }
    ds::MemDataSet &bases() override { return *m_fontes.bases; }
    void SpeedButton2Click() override;
    void Bt_CancelarEventoClick() override;
    void eventosAlterados() override { Alterado = true; }
    // Saves the list into the payroll row; false, with the row unchanged, when the save was refused.
    bool Bt_GravarEventoClick();

    CalculoServidor &calculo() { return m_calculo; }
    // The state of the employee window's save and cancel buttons.
    bool Alterado = false;

private:
    FontesRecalculo m_fontes;
    CalculoServidor m_calculo;
};

} // namespace krd
