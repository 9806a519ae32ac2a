// The user-defined listing: the columns the operator chose (fixed columns of the servant's row, pay events or
// the two computed amounts), printed as fixed-width text lines per servant under title lines, with the column
// totals, and optionally written into a workbook, one row per servant under a row of titles.
//
//   ColunaFlex c{.CAMPO = "SALÁRIO", .NOME_CAMPO = "SALARIO", .TAMANHO = 15, .TIPO = "F"};
//   CelulaFlex v = celulaFlex(c, linha, tabelas);        // "       1.234,56 " and 1234.56 for the workbook
//   QStringList l = montaLinhas({titulo, ...}, 100);      // the cells broken into lines of 100 characters
#pragma once

#include "kinds/linhas_selecao.h"
#include "reports/rel_geral.h"
#include "selection/opcoes_listagens.h"

#include "platform/dataset/memdataset.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <vector>

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kFlexKind = "PERSONALIZADO";
inline constexpr const char *kPlanilhaFlex = "LISTAGEM_PERSONALIZADA.xlsx";

using ColunaFlex = selection::ColunaPersonalizada;

// What the decoded texts and the computed amounts look up.
struct TabelasFlex {
    QHash<QString, QString> lotacoes; // department CODIGO -> DESCRICAO
    QHash<QString, QString> obsLotacoes; // department CODIGO -> OBS (its budget line)
    QHash<QString, QString> escolas;  // school CODIGO -> ESCOLA
    QHash<QString, QString> cargos;   // position CODIGO -> CARGO
    QHash<QString, QString> cargos2;  // second position CODIGO -> CARGO2
    std::array<QString, 9> nomesVinculo;
    QHash<QString, QString> naturezas; // event CODIGO -> NATUREZA ("P" earning, "D" deduction)
};

enum class TipoCelulaFlex { Evento, Texto, Data, Valor, Horas, Numero };
TipoCelulaFlex tipoCelula(const ColunaFlex &c);

// One cell of a servant: the printed text with its trailing blank, the workbook's value (a double is a number,
// a text is a text, an invalid value leaves the cell empty) and what it adds to its column's total.
struct CelulaFlex {
    QString texto;
    QVariant planilha;
    double total = 0;
    bool totaliza = false;
};
CelulaFlex celulaFlex(const ColunaFlex &c, const QVariantMap &linha, const TabelasFlex &t);
// The column's title with its trailing blank, as wide as its cells.
QString tituloFlex(const ColunaFlex &c);
// The cells (each with its blank) in lines of `largura` characters: a cell that does not fit starts a new
// line, the line it leaves filled with blanks to the width; a cell ending at the width closes its line.
QStringList montaLinhas(const QStringList &celulas, int largura);

class TRel_Flex : public TRel_Geral {
public:
    // `agrupamento`: 0 by department, 1 by school, 2 general (RadioGroupAgrup); `condicoes` the selection's
    // filter lines (the general heading).
    TRel_Flex(const QString &empresa, const QString &mesAno, std::vector<ColunaFlex> colunas, TabelasFlex tabelas,
              int agrupamento, const QStringList &condicoes, int tamanhoFonte = 7, bool paisagem = false);
    ~TRel_Flex() override;

    int LarguraLinha = 100;
    bool ExportarExcel = false;

    // One servant (his row of the month, by column name); rows come in the group's order.
    void adiciona(const QVariantMap &linha);
    // The rows of a selection, in `ordem` (their numbers).
    void adiciona(kinds::LinhasSelecionadas linhas, const std::vector<qsizetype> &ordem);
    // The workbook's rows: the titles, then one row per servant (values by column number).
    QList<QVariantList> linhasPlanilha() const;

    ds::MemDataSet Qry_Pessoal;
    report::Label *QRLabelEmpresa, *QRLabelMes_Ano, *QRLabel18, *QRLabelSecretaria, *QRLabelSetor, *QRLabelNum_Pag;
    report::Band *ColumnHeaderBand1, *QRGroupordem = nullptr, *QRBand2;
    report::Memo *QRMemo_TITULO, *QRMemo_DETALHE, *QRMemoTOTAL;

    static void run(kinds::Context &c);

private:
    void QuickRepBeforePrint();
    void PageHeaderBand1BeforePrint();
    void DetailBand1BeforePrint();
    void QRBand2BeforePrint();
    void registra(qsizetype linha);

    std::vector<ColunaFlex> m_colunas;
    TabelasFlex m_tabelas;
    int m_agrupamento;
    QStringList m_condicoes;
    kinds::LinhasSelecionadas m_linhas; // the servant's map is made when he is printed
    std::vector<qsizetype> m_sequencia; // the rows in printing order
    std::vector<double> m_totais;
    std::vector<QString> m_titulosTotais;
    QString m_chave;
    double m_pagina = 0;
};

// Writes the workbook rows into `caminho` (numbers as numbers, empty values as empty cells); false with
// `erro` when it could not be written.
bool gravaPlanilhaFlex(const QString &caminho, const QList<QVariantList> &linhas, QString *erro);

} // namespace krd::reports
