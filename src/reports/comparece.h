// The attendance list: one line per selected servant of the month (registration, name, position, working
// hours, situation), grouped by department, by school or not at all as the selection window's order option
// says, each group starting on a new page and numbering its own pages.
//
//   krd::reports::TRel_Comparece rel(estado, dados);   // estado: the selection state
//   rel.adiciona(linha);                               // per servant, in the group order
//   report::Document doc = rel.prepare();               // or krd::reports::preview(rel)
//
// As a report kind ("BOLETIMFREQ") it reads the servants the selection chose.
#pragma once

#include "platform/dataset/memdataset.h"
#include "reports/campos_funcionario.h"
#include "reports/rel_geral.h"

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kAttendanceKind = "BOLETIMFREQ";

class TRel_Comparece : public TRel_Geral {
public:
    TRel_Comparece(const selection::SelectionState &estado, DadosRelatorio dados);

    // One servant as the selection read it; the derived columns are computed here.
    struct Linha {
        QString MATRICULA, NOME, FUNCAO, LOTACAO, CODESC, SISTEMA, CODIGOFUN, OBS;
        int HORTRAB = 0;
    };
    void adiciona(const Linha &l);

    // Composes the filter description from the selection state (empty first).
    void SELECAO();

    ds::MemDataSet CDS_Pessoal;
    QString DescricaoFiltro;
    CabecalhoAgrupado cabecalho;

    report::Label *QRLabelEmpresa, *QRLabelMes_Ano, *QRLabelTitulo, *QRLabelSecretaria, *QRLabelSetor,
        *QRLabelNum_Pag;
    report::Label *QRLabelMatricula, *QRLabelCARGAHOR, *QRDBOBS;
    report::Label *QRLabelQTD_REG;
    report::Band *ColumnHeaderBand1, *QRGroup1 = nullptr, *SummaryBand1;

    // Reads the selected servants, sorted by the chosen grouping, and previews the list.
    static void run(kinds::Context &c);

private:
    void QuickRepBeforePrint();
    void PageHeaderBand1BeforePrint();
    void DetailBand1BeforePrint();

    selection::SelectionState m_estado;
    DadosRelatorio m_dados;
    int m_ordem = 0;
};

// The order option's rows: by department (LOTACAO, then name), by school (CODESC, then name) or as given
// (already by name). Stable.
void ordenaParaComparece(QList<TRel_Comparece::Linha> &linhas, int ordem);

} // namespace krd::reports
