// The per-employee sheets: the monthly attendance sheet (a row per day for the employee to sign, vacation
// days marked, acquisition periods in its notes; three designs) and the vacation calculation (the averaged
// items of pay, their sum, the base and its third).
//
//   krd::reports::TRel_FolhaFreq folha(estado, dados, 1);
//   folha.adiciona(linha);                  // per employee
//   krd::reports::preview(folha);
#pragma once

#include "platform/dataset/memdataset.h"
#include "reports/campos_funcionario.h"
#include "reports/regras_listagens.h"
#include "reports/rel_geral.h"

#include <array>

namespace krd::reports {

class TRel_FolhaFreq : public TRel_Geral {
public:
    // `modelo` 1: days from the day list with vacations; 2 and 3: the secretaria heading and a plain grid.
    TRel_FolhaFreq(const selection::SelectionState &estado, DadosRelatorio dados, int modelo);

    struct Linha {
        QString MATRICULA, NOME, CARGO, LOTACAO, SISTEMA;
        QDate DTADMISSAO;
        FeriasAtuais ferias;
    };
    void adiciona(const Linha &l);

    ds::MemDataSet Qry_Pessoal;
    std::array<report::Label *, 31> dias{}; // dia_01 .. dia_31, or QRL01 .. QRL31
    report::Memo *QRMemoOBS;
    report::Label *QRLabelEmpresa, *QRLabelTitulo, *QRLabelMes, *QRLabelSecretaria, *QRLabelFuncionario,
        *QRLabelCargo, *QRLabelAdmissao;
    const int modelo;

private:
    void DetailBand1BeforePrint();
    selection::SelectionState m_estado;
    DadosRelatorio m_dados;
    QList<FeriasAtuais> m_ferias;
};

class TRel_CalcFerias : public TRel_Geral {
public:
    TRel_CalcFerias(const selection::SelectionState &estado, DadosRelatorio dados, QSet<QString> catalogo);

    struct Linha {
        QString MATRICULA, NOME, CODIGOFUN, CONTABANCO, CODESC, LOTACAO, SISTEMA;
        double SALARIO = 0;
        std::array<MesCalcFerias, 12> meses;
    };
    void adiciona(const Linha &l);

    bool TrocaMatricula = false;
    ds::MemDataSet Qry_Pessoal;
    report::Memo *QRMemoValores;
    report::Label *QRLabel_obs, *QRLabelMeses, *QRLabelEmpresa, *QRLabelTitulo, *QRLabelFuncionario,
        *QRLabelLotacao, *QRLabelConta, *QRLabel_TOTAL, *QRLabelTOT_BASE, *QRLabel_13;
    report::Band *QRBand1;

private:
    void DetailBand1BeforePrint();
    void QRBand1BeforePrint();
    selection::SelectionState m_estado;
    DadosRelatorio m_dados;
    QSet<QString> m_catalogo;
    QList<std::array<MesCalcFerias, 12>> m_meses;
    CabecalhoFicha m_cabecalho;
    double m_soma = 0;
};

} // namespace krd::reports
