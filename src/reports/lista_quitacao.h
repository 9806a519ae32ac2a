// The quittance lists the servants sign when they receive their pay: one line per servant (registration,
// name, bank account, amount), grouped by department, by school or general, each group closed by its number
// of servants and its total. The month's list pays LIQUIDO; the 13th-salary list pays the advance (sub-kind
// 8) or the net 13th salary (sub-kind 9).
//
//   krd::reports::TRel_ListQuitfolha rel(estado, dados, false);
//   rel.adiciona(linha);          // in the group order
//   krd::reports::preview(rel);
#pragma once

#include "kinds/linhas_selecao.h"
#include "platform/dataset/memdataset.h"
#include "reports/campos_funcionario.h"
#include "reports/linhas_da_consulta.h"
#include "reports/rel_geral.h"

#include <QVariantMap>

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kListaQuitacaoKind = "LIST_QUITAÇÃO";
inline constexpr const char *kListaQuitacao13Kind = "LIST_QUIT13o";

// The amount of a row: LIQUIDO (month), ADIANTA13 (13th, sub-kind 8), LIQUIDO13 (13th, sub-kind 9), else 0.
double valorQuitacao(const QVariantMap &linha, bool decimo, int tag);
// The group key of a row: LOTACAO (order 0), CODESC (order 1), none (general).
QString chaveQuitacao(const QVariantMap &linha, int ordem);

// The page header of the lists: remembers the group key and counts the pages of the group.
struct CabecalhoQuitacao {
    QString chave;
    int pagina = 0;
    struct Legendas {
        QString secretaria, setor, loc1, loc2, numPag;
    };
    struct Linha {
        QString LOTACAO, CODESC, LOOKNOMELOT;
        CamposFuncionario campos;
    };
    // `edLot`: the department filter as typed ("002000": a whole secretaria).
    Legendas antesDaPagina(int ordem, const Linha &linha, const QString &edLot, const DadosRelatorio &d);
};

class TRel_ListQuitfolha : public TRel_Geral {
public:
    TRel_ListQuitfolha(const selection::SelectionState &estado, DadosRelatorio dados, bool decimo);

    void adiciona(const QVariantMap &linha);
    // The rows of a selection, in `ordem` (their numbers).
    void adiciona(kinds::LinhasSelecionadas linhas, const std::vector<qsizetype> &ordem);
    // The servants read while the list is laid out, in the list's order, each one's row by position (instead of
    // rows added).
    void adiciona(std::shared_ptr<FonteLinhas> fonte);

    ds::MemDataSet Qry_Pessoal;
    report::Band *ColumnHeaderBand1, *QRGroup1 = nullptr, *QRfooterBand;
    report::Label *QRLabelEmpresa, *QRLabelMes_Ano, *QRLabelNum_Pag, *QRLabelSecretaria, *QRLabelSetor,
        *QRLabelLoc1, *QRLabelLoc2;
    report::Label *QRLabelMatricula, *QRLabelNome, *QRLabelCONTA_CORRENTE, *QRDBTextLiquido;
    report::Label *QRLabelQtd_Reg, *QRLabelTotalLiq;

    // The month's list (decimo false) or the 13th-salary list of the selected servants.
    static void run(kinds::Context &c, bool decimo);

private:
    void registra(qsizetype linha);
    // The row the bands stand on.
    qsizetype posicao() const;
    QVariantMap linhaAtual() const;

    selection::SelectionState m_estado;
    DadosRelatorio m_dados;
    bool m_decimo;
    int m_ordem, m_tag;
    CabecalhoQuitacao m_cabecalho;
    kinds::LinhasSelecionadas m_linhas; // the servant's map is made when he is printed
    std::shared_ptr<FonteLinhas> m_fonte;
    std::unique_ptr<LinhasPorPosicao> m_posicoes; // the data set of the source's positions
    int m_quantidade = 0;
    double m_total = 0;
};

} // namespace krd::reports
