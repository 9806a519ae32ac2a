// The summaries by department: no line per servant; for every secretaria (a department code ending in "000")
// and for every department of it, the number of servants, their bonds, earnings, deductions, INSS, IRRF,
// municipal pension and net pay, and the report's totals at the end. Two members: the full one (base salary,
// shares of the servants and of the net pay, page numbers, extended event slots, the bonds present as
// "1.3.5") and the bond-count one (the nine bond counts "0000;0005;...").
//
//   auto r = krd::reports::calculaResumoLotacao(linhas, referencias, MembroResumo::Completo);
//   krd::reports::TRel_ResLotacao rel(MembroResumo::Completo, estado, dados, r, nomeImpost);
//   krd::reports::preview(rel);
#pragma once

#include "kinds/linhas_selecao.h"
#include "platform/dataset/memdataset.h"
#include "reports/campos_funcionario.h"
#include "reports/folha_bloco.h"
#include "reports/rel_geral.h"

#include <QDate>
#include <QMap>

#include <array>

namespace sql {
class Connection;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kResumoLotacaoKind = "RES_POR_LOTACAO";
inline constexpr const char *kResumoLotacaoPKind = "RES_POR_LOTACAOP";

enum class MembroResumo {
    Completo, // base salary, shares, page numbers, slots 11-17, bonds present
    Vinculos, // slots 1-9 only, the nine bond counts
};

// The amounts of a termination of the month (table 28) that enter the summaries.
struct RescisaoResumo {
    double SAL13PROP = 0, FERIASVEN = 0, FERIASPROP = 0, ADICFERIAS = 0, AVISOPREV = 0;
    double INSS13 = 0, IMPOSTO13 = 0, IRRF13 = 0, IRRFFER = 0;
};
// The terminations whose DTAFAST lies in [inicio, fim], by MATRICULA (the first row of a registration); empty
// when the table does not exist.
QHash<QString, RescisaoResumo> rescisoesDoPeriodo(sql::Connection &db, const QString &entidade,
                                                  const QDate &inicio, const QDate &fim);

struct ReferenciasResumo {
    QHash<QString, EventoCatalogo> eventos;   // the event catalogue by CODIGO
    bool eventosEstendidos = false;           // the payroll tables carry slots 11-17
    QHash<QString, QVariantMap> novosEventos; // COD11..VALOR17 of the month's payroll, by MATRICULA
    int opcaoRescisao = 0;                    // 1 or 2: the month's terminations enter the totals
    QHash<QString, RescisaoResumo> rescisoes; // of the month
};

struct TotaisLotacao {
    int quantidade = 0;
    double proventos = 0, descontos = 0, inss = 0, irrf = 0, imposto = 0, liquido = 0, salarioBase = 0;
    std::array<int, 9> vinculos{}; // servants of bond 1..9
};

// One group's totals (a secretaria's or a department's rows).
TotaisLotacao totalizaGrupo(const QList<QVariantMap> &linhas, const ReferenciasResumo &r, MembroResumo m);
// The bonds label: the bonds present joined by "." (full member), or the nine counts "0000" joined by ";".
QString rotuloVinculos(const std::array<int, 9> &vinculos, MembroResumo m);
// parte / total × 100 with "#,##0.00" and "%"; a total of 0 gives "0,00%".
QString percentual(double parte, double total);

struct ResumoLotacao {
    QMap<QString, TotaisLotacao> secretarias; // by the first three characters of LOTACAO
    QMap<QString, TotaisLotacao> setores;     // by LOTACAO
    TotaisLotacao relatorio;                  // the sum of the departments
    int linhas = 0;                           // servants of the selection
    double totalLiquido = 0;                  // the net pay of the whole selection
};
// The summaries of the selected rows. Every amount enters the report's totals once, through its department.
ResumoLotacao calculaResumoLotacao(const QList<QVariantMap> &linhas, const ReferenciasResumo &r,
                                   MembroResumo m);
// The same of the rows `ordem` of `linhas`, in that order.
ResumoLotacao calculaResumoLotacao(const kinds::LinhasSelecionadas &linhas,
                                   const std::vector<qsizetype> &ordem, const ReferenciasResumo &r,
                                   MembroResumo m);

class TRel_ResLotacao : public TRel_Geral {
public:
    TRel_ResLotacao(MembroResumo membro, const selection::SelectionState &estado, DadosRelatorio dados,
                    ResumoLotacao resumo);

    ds::MemDataSet Qry_Pessoal; // one row per selected servant, ordered by department
    report::Band *ColumnHeaderBand1, *QRGroup2, *QRGroup1, *SummaryBand1;
    report::Label *QRLabelEmpresa, *QRLabelMes_Ano, *QRLabelNum_Pag = nullptr, *QRLabel46;
    report::Label *QRLabelNOMESEC, *QRLabelNOMESET;

    // The selected servants (grouped by department), their summaries and the preview.
    static void run(kinds::Context &c, MembroResumo membro);

private:
    struct Linha {
        report::Label *qtd, *percQtd, *salBase, *prov, *desc, *inss, *irrf, *imposto, *liq, *percVal, *vinc;
    };
    Linha linhaDeTotais(report::Band *b, const QString &sufixo, double y);
    void mostra(const Linha &l, const TotaisLotacao &t);

    MembroResumo m_membro;
    DadosRelatorio m_dados;
    ResumoLotacao m_resumo;
    Linha m_sec{}, m_set{}, m_tot{};
    int m_pagina = 0;
};

} // namespace krd::reports
