// TRelGeraFolha: the totals report of the payroll headers a closing generated, printed from the browser of
// generated payrolls over its header query.
//
//   TRelGeraFolha rel(&Qry_Folha);
//   rel.QRLabelEmpresa->caption = entidade;
//   rel.QRLabelCompetencia->caption = "COMPETÊNCIA  " + mes + " / " + ano;
//   rel.Preview();
//
// The header query gives SEQUENCIAL, TIPOFOLHA, ORGAO, UNIDADE, MESREF, ANOREF, DTEMISSAO, CALC_ORCAMENTARIO,
// TOTEXTRA, TOTREMUN, TOTDESCON and TOTLIQUIDO.
#pragma once

#include "reports/rel_geral.h"

#include <array>

class TRelGeraFolha : public TRel_Geral {
public:
    explicit TRelGeraFolha(ds::DataSet *Qry_Folha);

    void QuickRepBeforePrint();
    void PageHeaderBand1BeforePrint();
    void DetailBand1BeforePrint();
    void QRBand1BeforePrint();

    report::Label *QRLabelEmpresa;
    report::Label *QRLabelTitulo;
    report::Label *QRLabelCompetencia;
    report::Label *QRLabelNum_Pag;
    std::array<report::DBText *, 12> QRDBText;
    report::Band *QRBand1;
    report::Label *QRLabelQtd_Reg;
    report::Label *QRLabelTotalOrc;
    report::Label *QRLabelTotExtra;
    report::Label *QRLabelTotDesc;
    report::Label *QRLabelTotLiq;
    report::Label *QRL_TotOrcExtra;

private:
    ds::DataSet *m_folha;
    int m_pagina = 0;
    double m_registros = 0;
    double m_orcamentario = 0;
    double m_extra = 0;
    double m_descontos = 0;
    double m_liquido = 0;
};
