// TRel_Listagens: the base of the employee listings. One line per employee under a heading with the entity's
// code and name, the title and the month, and a closing count; the columns are given by each listing. A
// listing without grouping runs its pages through; a grouped one starts a page per department or school (or
// runs through under "GERAL") with the grouped listing header and numbers each group's pages.
//
//   krd::reports::TRel_Listagens rel("Rel_ListSalarios", "RELAÇÃO DE SALÁRIOS", estado, dados, colunas, ordem);
//   rel.adiciona({{"MATRICULA", ...}, {"NOME", ...}, {"LOTACAO", ...}});   // in the group order
//   krd::reports::preview(rel);
//
// The rows the selection chose are read once by lerSelecao (the query the window opened, or a selection made
// here when the state carries none).
#pragma once

#include "kinds/linhas_selecao.h"
#include "platform/dataset/memdataset.h"
#include "reports/campos_funcionario.h"
#include "reports/rel_geral.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

// The servants of the selection, ordered by name. A selection that finds no one stops with its warning.
kinds::LinhasSelecionadas lerSelecao(kinds::Context &c);

struct ColunaListagem {
    QString titulo, campo;
    double x = 0, largura = 0;
    int alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
};

class TRel_Listagens : public TRel_Geral {
public:
    // `ordem`: -1 no groups (a simple listing), 0 by department, 1 by school, 2 general.
    TRel_Listagens(const QString &nome, const QString &titulo, const selection::SelectionState &estado,
                   DadosRelatorio dados, const QList<ColunaListagem> &colunas, int ordem = -1,
                   VarianteCabecalho variante = VarianteCabecalho::Padrao);

    // One employee: the values by column; the group columns (SECRETARIA ...) are computed here from LOTACAO
    // and SISTEMA. "LINHADUPLA" "S" doubles the line's height, with "SEGUNDALINHA" printed under the name.
    void adiciona(const QHash<QString, QString> &valores);

    ds::MemDataSet Qry_Listagem;
    QString CodigoEntidade; // the entity's CODIGO, printed before its name
    QString DescricaoFiltro;
    CabecalhoAgrupado cabecalho;
    // A listing's own page header, in place of the grouped listing header (the row is the current one).
    std::function<void(const LinhaAgrupada &linha)> cabecalhoProprio;
    // Run before each employee line.
    std::function<void()> antesDaLinha;
    QString campo(const char *nome) const;
    const DadosRelatorio &dados() const { return m_dados; }

    report::Label *QRLabelCodPref, *QRLabelNomePref, *QRLabelNomeSistema, *QRLabelTitRelatorio, *QRLabelMes_Ano;
    report::Label *QRLabelSecretaria, *QRLabelSetor, *QRLabelLoc1, *QRLabelLoc2, *QRLabelNum_Pag;
    report::Label *QRLabelSegundaLinha, *QRLabelQTD_REG;
    report::Band *ColumnHeaderBand1, *QRGroup1 = nullptr, *SummaryBand1;
    const int ordem;

    // The row heights of a line with and without a second line.
    static constexpr double AlturaLinha = 12, AlturaDupla = 24;

private:
    void QuickRepBeforePrint();
    void PageHeaderBand1BeforePrint();
    void DetailBand1BeforePrint();

    selection::SelectionState m_estado;
    DadosRelatorio m_dados;
    VarianteCabecalho m_variante;
    QStringList m_campos;
};

// Sorts the rows (indexes into `s`) for the grouping: by LOTACAO (0) or CODESC (1), stable, else as read.
QList<int> ordemDosGrupos(const kinds::LinhasSelecionadas &s, int ordem);

} // namespace krd::reports
