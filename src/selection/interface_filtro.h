// What the filter module (data/dm_filtro.h) reads and writes of the report selection window: the line width
// of the user-defined listing and the follow-up controls. The window derives from it; the data layer sees
// only this interface.
#pragma once

#include <QString>

class TSelecaoRelatoriosBase {
public:
    virtual ~TSelecaoRelatoriosBase() = default;

    int TotalCaracteresLinha = 0; // characters of a line of the user-defined listing: sum of TAMANHO + 1
    int EditandoCampo = 0;        // 1 while a listing column is being edited
    int TamanhoAnteriorCampo = 0; // TAMANHO of that column before its edit

    virtual void setLabelqtdlcartgrid(const QString &caption) = 0;
    virtual void setPanelMensagem(const QString &caption) = 0;
    virtual void setGauge1(int maximo, int progresso) = 0;
};
