#include "payroll/eventosservidor.h"

#include "payroll/calculo_p.h"

#include "platform/dataset/memdataset.h"

namespace krd {

EventosServidorDireto::EventosServidorDireto(const FontesRecalculo &fontes)
    : m_fontes(fontes), m_calculo(fontes)
{
}

void EventosServidorDireto::SpeedButton2Click()
{
    // A dismissed servant's month is not recomputed.
    if (calculo::texto(m_fontes.pessoal, QStringLiteral("OBS")).contains(QLatin1String("DEMISSAO")))
        return;
    m_calculo.PreparaAuxiliar();
    m_calculo.RecalculaServidor(QStringLiteral("Simples"));
}

void EventosServidorDireto::Bt_CancelarEventoClick()
{
    m_calculo.FolhaParaEventos();
    SpeedButton2Click();
    Alterado = false;
}

bool EventosServidorDireto::Bt_GravarEventoClick()
{
    if (!m_calculo.EventosParaFolha())
        return false;
    Alterado = false;
    return true;
}

} // namespace krd
