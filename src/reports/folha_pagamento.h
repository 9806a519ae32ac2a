// The payroll sheet: the month's selected servants, each with the items they earn and have deducted, grouped
// by department page by page (each group numbering its own pages), closed by the sheet summary with the totals.
//
//   krd::reports::TRel_Folha rel(estado, dados);   // estado: the selection state
//   rel.adiciona(servidor);                        // per servant, in the group order
//   krd::reports::preview(rel);
//
// As a report kind ("FOLHA", menu Relatórios) it reads the servants the selection chose and their payroll row.
#pragma once

#include "kinds/linhas_selecao.h"
#include "reports/campos_funcionario.h"
#include "reports/folha_bloco.h"
#include "reports/linhas_da_consulta.h"
#include "reports/rel_geral.h"

#include <functional>
#include <memory>

namespace sql {
class Connection;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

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

// The references of the sheet read from the database: entity register, INSS and IRRF brackets and the
// monthly values of the month, the event catalogue. A missing table leaves its part empty.
ReferenciasFolha carregaReferenciasFolha(sql::Connection &db, const QString &entidade, const QString &mes);

// The month's terminations (terminations table 28) whose DTAFAST falls in the month, by MATRICULA; empty
// when the table is missing.
QHash<QString, QVariantMap> carregaRescisoesFolha(sql::Connection &db, const QString &entidade, const QDate &inicio,
                                                  const QDate &fim);

// Adds the month payroll's event slots 11 to 17 to the servant rows that lack them (by MATRICULA); nothing
// when the table does not carry them.
void acrescentaEventosEstendidos(sql::Connection &db, const QString &entidade, const QString &mes,
                                 QList<QVariantMap> &servidores);

// The group of a servant row: its LOTACAO (order 0) or the first school code of CODESC (order 1).
QString chaveGrupoFolha(const QVariantMap &linha, int ordem);

// The servants of the sheet in printing order as the data set its bands read: per row the servant's
// registration, name, department, school, secretaria and sector codes and names, bond name, group key and
// position. A row is made from the servant's selection row when read; none is kept.
class ServidoresFolha : public LinhasPorPosicao {
public:
    explicit ServidoresFolha(const QString &nome);
};

class TRel_Folha : public TRel_Geral {
public:
    TRel_Folha(const selection::SelectionState &estado, DadosRelatorio dados, ReferenciasFolha referencias);
    ~TRel_Folha() override;

    // The accounting integration's references: with the integration on, every printed item is classed and
    // the accounting summary follows each group summary when the sheet asks for it.
    void defineReferenciasContabeis(ReferenciasContabeis referencias);

    // One servant as the selection read it: every column by name (personnel OBS as OBS, the payroll row's as
    // OBS_1 ...). Rows must come grouped by department.
    void adiciona(const QVariantMap &linha);
    // The selection's rows in the order given (row numbers of `linhas`), grouped by department. Rows added
    // take the place of the selection's query that monta() gave the sheet.
    void adiciona(kinds::LinhasSelecionadas linhas, const std::vector<qsizetype> &ordem);

    TotaisFolha totais;
    ServidoresFolha CDS_Pessoal;
    CabecalhoAgrupado cabecalho;
    PaginacaoFolha paginacao;
    QStringList mensagens; // shown once after the layout

    report::Label *QRLabelEmpresa, *QRLabelMes_Ano, *QRLabelSecretaria, *QRLabelSetor, *QRLabelNum_Pag;
    report::Label *QRLabelMatricula, *QRLabelNome, *QRLabelLOTACAO;
    report::Label *QRDBText6, *QRLabelCARGAHOR, *QRLabelEscola, *QRLabelCC, *QRLabelCONTA_CORRENTE, *QRLabelADM,
        *QRDBText7;
    report::Memo *QRMemoValoresP, *QRMemoValoresD, *QRMemoTP, *QRMemoTD;
    report::Band *QRGroup1 = nullptr, *ChildBandAssinatura, *QRfooterBand, *ChildBand1;
    report::Memo *QRMemoTotalProventos, *QRMemoTotalDescontos, *QRMemoValores, *QRMemoObs;
    report::Label *QRMemo1;
    report::Band *ChildBand_Contab;
    report::Memo *QRMemoContab;
    report::Band *ChildBandGPS; // the payment guide, two copies (sheet kind 4)
    report::Image *ImageGPS = nullptr, *ImageGPS2 = nullptr;

    // Listeners of the layout (the summary workbook): at its start, and after each summary with the totals it
    // printed (taken before they return to zero) and what it composed.
    std::function<void()> aoIniciar;
    std::function<void(const TotaisFolha &, const ResumoFolha &)> aposResumo;

    // Previews the sheet of the selected servants with their payroll row, sorted by department; the servants are
    // read as the pages are laid out.
    static void run(kinds::Context &c);
    // The same sheet with the selection's servants and the settings, ready to be laid out.
    static std::unique_ptr<TRel_Folha> monta(kinds::Context &c);

private:
    void QuickRepBeforePrint();
    void PageHeaderBand1BeforePrint();
    void DetailBand1BeforePrint(report::Band &b, bool &imprime);
    void QRfooterBandBeforePrint();
    void ChildBand_ContabBeforePrint(bool &imprime);
    void criaViaGuia(int via);
    void mostraGuia(const GuiaFolha &g);

    struct ViaGuia {
        report::Label *QRLabelCodPag, *QRLabelComp, *QRLabelvENC, *QRLabelIdent, *QRLabelValINSS, *QRLabel_PATRONAL,
            *QRLabel_SEGURADO, *QRLabel_SALFAM, *QRLabel_GESTANTE, *QRLabel_BCALC, *QRLabel_PERC_BCALC,
            *QRLabelVICULOS;
        std::array<report::Label *, 3> titulos;
        report::Memo *QRMemoDesc;
    };
    std::array<ViaGuia, 2> m_vias{};

    selection::SelectionState m_estado;
    DadosRelatorio m_dados;
    ReferenciasFolha m_ref;
    // The group key of the servant printed at `posicao` (chaveGrupoFolha of his row).
    QString chaveGrupo(qsizetype posicao) const;
    // The row of CDS_Pessoal of the servant printed at `posicao`.
    QVariantList campos(qsizetype posicao) const;

    // The servants selected (`c`) read from the selection's query while the sheet is laid out, in the sheet's
    // order (by department or school, then by name; by name in the general sheet), so that only the servants
    // being printed are held. The count is read now; a query whose rows change meanwhile is told in `mensagens`.
    void leSelecao(kinds::Context &c, const kinds::ConsultaSelecionada &consulta);
    class FonteMemoria;
    class FonteConsulta;
    FonteMemoria &memoria();
    std::unique_ptr<FonteLinhas> m_fonte; // the servants' selection rows in printing order
    int m_tipo = 0, m_edicao = 0, m_ordem = 0;
    ReferenciasContabeis m_contabeis;
    std::unique_ptr<ClassificacaoContabil> m_classificacao;
    QString m_ultimaLotacao; // the department of the last servant printed: the group's
};

} // namespace krd::reports
