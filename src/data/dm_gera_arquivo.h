// TDM_GeraArquivo: the tables the RAIS generator points at the entity's personnel, 13th-salary
// ("KRDD" + entity + "14.D" + two-digit year) and termination ("KRDD" + entity + "28.DBF") files and closes
// at the end of its run. One instance lives for the whole run (global DM_GeraArquivo, set by the first
// instance constructed, cleared by its destructor). The module has no code of its own.
#pragma once

#include "platform/dataset/dstable.h"

class TDM_GeraArquivo {
public:
    TDM_GeraArquivo();
    ~TDM_GeraArquivo();
    TDM_GeraArquivo(const TDM_GeraArquivo &) = delete;
    TDM_GeraArquivo &operator=(const TDM_GeraArquivo &) = delete;

    ds::Table Tab_PessoalWin{QStringLiteral("Tab_PessoalWin")};
    ds::Table Tab_Decimo{QStringLiteral("Tab_Decimo")};
    ds::Table Tab_Rescisao{QStringLiteral("Tab_Rescisao")};
};

extern TDM_GeraArquivo *DM_GeraArquivo;
