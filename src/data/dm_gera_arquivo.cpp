#include "data/dm_gera_arquivo.h"

TDM_GeraArquivo *DM_GeraArquivo = nullptr;

TDM_GeraArquivo::TDM_GeraArquivo()
{
    if (!DM_GeraArquivo)
        DM_GeraArquivo = this;
}

TDM_GeraArquivo::~TDM_GeraArquivo()
{
    if (DM_GeraArquivo == this)
        DM_GeraArquivo = nullptr;
}
