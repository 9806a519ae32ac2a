// The payroll sheet: the month's selected servants, each with the items they earn and have deducted, grouped
// by department page by page (each group numbering its own pages), closed by the sheet summary with the totals.
//
//   krd::reports::TRel_Folha rel(estado, dados);   // estado: the selection state
//   rel.adiciona(servidor);                        // per servant, in the group order
//   krd::reports::preview(rel);
//
// As a report kind ("FOLHA", menu Relatórios) it reads the servants the selection chose and their payroll row.
#pragma once

#include "platform/dataset/memdataset.h"
#include "reports/campos_funcionario.h"
#include "reports/rel_geral.h"

namespace krd::reports {

struct Context;

inline constexpr const char *kPayrollSheetKind = "FOLHA";

// The sheet kinds of the summary option: 0 grouped sheet, 1 general sheet, 2 general summary, 3 grouped
// summary, 4 guide. Editions: 0 regular, 1 salary advance.
// "FOLHA DE PAGAMENTO / MARÇO-2008"; empty for the guide and any other kind.
QString tituloFolha(int tipo, int edicao, const QString &nomeMes, const QString &ano);

// The sheet's pagination: at most 51 lines of employee blocks per page.
struct PaginacaoFolha {
    static constexpr int kLinhasPorPagina = 51;
    int LinhasPagina = 0;
    // The page header resets the count.
    void novaPagina() { LinhasPagina = 0; }
    // At the end of a block: whether it must start a new page. The block is counted either way (a block that
    // opens a page is counted before the new page's header resets the count).
    bool fimDoBloco(int linhasBloco)
    {
        const bool forca = LinhasPagina + linhasBloco > kLinhasPorPagina;
        LinhasPagina += linhasBloco;
        return forca;
    }
};

class TRel_Folha : public TRel_Geral {
public:
    TRel_Folha(const selection::SelectionState &estado, DadosRelatorio dados);

    struct Item {
        QString codigo, descricao;
        double valor = 0;
    };
    // One servant as the selection read it with the month's payroll row.
    struct Servidor {
        QString MATRICULA, NOME, FUNCAO, LOTACAO, CODESC, SISTEMA, CODIGOFUN, OBS;
        double REMUNTOT = 0, LIQUIDO = 0;
        QList<Item> itens; // the paid items of the row (salary and slots), in order
    };
    void adiciona(const Servidor &s);

    // The sheet totals (cleared before each run).
    double TotRemuneracao = 0, TotLiquido = 0;
    int QtdServidores = 0;

    ds::MemDataSet CDS_Pessoal;
    CabecalhoAgrupado cabecalho;
    PaginacaoFolha paginacao;

    report::Label *QRLabelEmpresa, *QRLabelMes_Ano, *QRLabelSecretaria, *QRLabelSetor, *QRLabelNum_Pag;
    report::Label *QRLabelMatricula, *QRLabelNome;
    report::Memo *QRMemoValoresP, *QRMemoTP;
    report::Band *QRGroup1 = nullptr, *QRfooterBand;
    report::Memo *QRMemoResumo;

    // Reads the selected servants with their payroll row, sorted by department, and previews the sheet.
    static void run(Context &c);

    // Lines of the block of one servant (the item lines and the totals line), as the detail band prints them.
    static QStringList linhasDoBloco(const Servidor &s);
    // The summary's lines for the totals.
    QStringList linhasResumo() const;

private:
    void QuickRepBeforePrint();
    void PageHeaderBand1BeforePrint();
    void DetailBand1BeforePrint(report::Band &b);

    selection::SelectionState m_estado;
    DadosRelatorio m_dados;
    QList<Servidor> m_servidores;
    int m_tipo = 0, m_edicao = 0;
};

} // namespace krd::reports
