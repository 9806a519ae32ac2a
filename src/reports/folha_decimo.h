// The 13th-salary sheets of the year's 13th-salary table: the 13th-salary payroll sheet (sub-kind 1: sheet by
// department or general, summary general or by department) with the table of the advances by month of payment
// in each page header, and the first-instalment sheet (sub-kind 2: the advance paid, its pension deduction
// and the net instalment, by department or general). Each group closes with its summary and, when the
// settings ask for it, its signers.
//
//   krd::reports::TotaisDecimo t;
//   krd::reports::acumulaDecimo(linha, t);                 // per servant
//   auto r = krd::reports::resumoDecimo(t, percentuais);    // per group; clears the totals
#pragma once

#include "kinds/linhas_selecao.h"
#include "platform/dataset/memdataset.h"
#include "reports/campos_funcionario.h"
#include "reports/folha_bloco.h"
#include "reports/rel_geral.h"
#include "selection/config_impressao.h"

#include <QVariantMap>

#include <array>
#include <optional>

namespace sql {
class Connection;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kFolhaDecimoKind = "13SALARIO";

// The full 13th salary (SALARIO1 × AVOS1 / 12) and the advance as a whole percentage of it ("00"). The
// 13th-salary sheet computes them only when SALARIO1 and ADIANTA13 are above 0 (none otherwise); the
// first-instalment sheet always computes the salary. No twelfths: the salary 0 and "00".
struct PercentualDecimo {
    std::optional<double> CAL_VALOE13;
    QString CALC_PERC;
};
PercentualDecimo percentualDecimo(double SALARIO1, double AVOS1, double ADIANTA13, bool primeiraParcela);

// A sum and the number of rows whose value is not 0.
struct SomaContada {
    double soma = 0;
    int qtd = 0;
    void soma_(double v)
    {
        if (v != 0) {
            soma += v;
            ++qtd;
        }
    }
};

// A group's totals of the 13th-salary sheet and of the first-instalment sheet.
struct TotaisDecimo {
    SomaContada SALARIO13, OUTRASVANT, OUTROSDESC, INSS13, IRRF13, IMPOSTO13, ADIANTA13, FGTS13B, FGTS13A,
        DESCADIANT;
    double baseINSS = 0, basePrev = 0; // SALARIO13 of the rows with INSS13 / IMPOSTO13
    double pagoCheque = 0,
           pagoBanco = 0; // paid without a bank account (CONTABANCO null or twenty zeros) or to one
    int qtdCheque = 0, qtdBanco = 0;
    int servidores = 0;
};
// One servant of the 13th-salary sheet (the net LIQUIDO13 by cheque or bank) or of the first-instalment sheet
// (the advance ADIANTA13).
void acumulaDecimo(const QVariantMap &linha, TotaisDecimo &t);
void acumulaPrimeiraParcela(const QVariantMap &linha, TotaisDecimo &t);

// The employer's percentages of the settings (decimal comma; "99,99" for the pension: what the servants
// paid).
struct PercentuaisDecimo {
    QString inss = QStringLiteral("0"), prev = QStringLiteral("0");
    QString outrosDescontos; // the name of the other deductions
};

struct ResumoDecimo {
    QStringList proventos, descontos; // the two memos, with heading and ruler
    QStringList valores;              // "caption: value" lines of the summary's labels
};
// The summary line: five blanks, the description in 27, the count in 4 (blank when 0), three blanks, the
// value.
QString linhaResumoDecimo(const QString &descricao, int qtd, double valor);
// The summaries of the two sheets; each clears the totals.
ResumoDecimo resumoDecimo(TotaisDecimo &t, const PercentuaisDecimo &p);
ResumoDecimo resumoPrimeiraParcela(TotaisDecimo &t);

// The table of the advances by month of payment (MESADIANT 1..12, ADIANTA13 above 0) of the rows given: three
// memos of four months under "MES      QTD      VALOR", the total and the count.
struct TabelaAdiantamentos {
    std::array<QStringList, 3> memos;
    QString total, quantidade;
};
TabelaAdiantamentos tabelaAdiantamentos(const QList<QVariantMap> &linhas);
// The same of the rows `quais` of `linhas`, in that order.
TabelaAdiantamentos tabelaAdiantamentos(const kinds::LinhasSelecionadas &linhas,
                                        const std::vector<qsizetype> &quais);

// The first-instalment sheet's signature block: ten blanks and each text fitted to 35; the department's, the
// secretaria's or the entity's signers as the payroll sheet chooses them, and the settings' extra signer.
void assinaturaPrimeiraParcela(const QString &lotacao, const ReferenciasFolha &r, QStringList &esquerda,
                               QStringList &direita);

// The payment guide of the 13th salary's contributions (the sheet's kind 4): the social-security guide (GPS)
// or the municipal one (GPM) as the entity pays; any other guide: no values.
struct DadosGuia {
    QString tipoGuia;        // "GPS" or "GPM"
    QString codigoPagamento; // the settings' payment code
    QString ano;
    QString CGC, DESCRICAO, ENDERECO, BAIRRO, CIDADE, UF, CEP; // the entity register
    QString vinculos;        // the bonds of the selection ("TODOS" without a bond filter)
    QString descricaoFiltro; // what the guide covers (" GERAL", the filters or the department)
};
struct GuiaDecimo {
    QString codigoPagamento, competencia, vencimento, identificador, valor;
    QStringList valores;       // "Segurados.....+" and "Patronal......+" lines, then the bonds
    QStringList identificacao; // name, address and what the guide covers
};
// "99,99" as the municipal percentage: the employer's share is what the servants paid, here as in the
// summary.
GuiaDecimo guiaDecimo(const TotaisDecimo &t, const PercentuaisDecimo &p, const DadosGuia &d);
// The secretarias (codes ending "000") of the month's departments that have organ data (KRDW9906), as
// "001000 - NAME"; the organ data of one of them (its CGC and address, the department's name) in place of the
// entity's. False (nothing changed) when the organ has no row or a table is missing.
QStringList secretariasComOrgao(sql::Connection &db, const QString &entidade, const QString &mes);
bool dadosDoOrgao(sql::Connection &db, const QString &entidade, const QString &mes, const QString &codigo,
                  DadosGuia &d);
// The bonds named by the selection's bond filter ("1-CELETISTA 3-COMISSIONADO"), or "TODOS".
QString vinculosDaGuia(const selection::FiltroSelecao &f, const QStringList &nomesVinculos);

// The titles: the 13th-salary sheet by its kind (0..3), the first instalment by its options.
QString tituloDecimo(int tipo, const QString &ano);
QString tituloPrimeiraParcela(const QString &parcela, bool comMes, const QString &nomeMes,
                              const QString &ano);

class TRel_Folha13 : public TRel_Geral {
public:
    // `primeiraParcela`: the first-instalment sheet; else the 13th-salary sheet of kind RG_TipoResumo_13o
    // (4: the payment guide, from `guia`).
    TRel_Folha13(bool primeiraParcela, const selection::SelectionState &estado, DadosRelatorio dados,
                 ReferenciasFolha referencias, const PrintSettings &config, DadosGuia guia = {});

    void adiciona(const QVariantMap &linha);
    // The rows of a selection, in `ordem` (their numbers).
    void adiciona(kinds::LinhasSelecionadas linhas, const std::vector<qsizetype> &ordem);

    ds::MemDataSet Qry_Pessoal;
    report::Band *ColumnHeaderBand1, *QRGroup1 = nullptr, *QRfooterBand, *QRChildBand1;
    report::Label *QRLabelEmpresa, *QRLabelMes_Ano, *QRLabelSecretaria, *QRLabelSetor, *QRLabelNum_Pag;
    report::Label *QRLabelTITULO_RESADIANTAMENTO = nullptr, *QRLabelTotalGeralAdianta = nullptr,
                  *QRLabelTotal_QTD_GeralAdianta = nullptr;
    std::array<report::Memo *, 3> QRMemoDadosAdiantamento{};
    std::vector<report::Label *> colunas; // the servant's line
    report::Memo *QRMemoTotalProventos, *QRMemoTotalDescontos, *QRMemoValores;
    report::Band *ChildBandGPS = nullptr; // the guide, twice
    struct CopiaGuia {
        report::Label *QRLabelTitulo, *QRLabelCodPag, *QRLabelComp, *QRLabelvENC, *QRLabelIdent,
            *QRLabelValINSS;
        report::Memo *QRMemoDESCGPS, *QRMemoDesc;
    };
    std::array<CopiaGuia, 2> guias{};
    report::Label *QRLabelNome_E, *QRLabelCargo_E, *QRLabelNome_D, *QRLabelCargo_D;
    report::Shape *QRShape45, *QRShape46;

    // The selected servants' 13th-salary rows, grouped by department, and the preview of the sheet the
    // selection's sub-kind names (1 the 13th-salary sheet, 2 the first instalment).
    static void run(kinds::Context &c);

private:
    // The map of the servant being printed.
    QVariantMap atual() const;
    void registra(qsizetype linha);
    DadosGuia guiaDoGrupo() const;
    void mostraGuia(const GuiaDecimo &g);

    bool m_parcela;
    selection::SelectionState m_estado;
    DadosRelatorio m_dados;
    ReferenciasFolha m_ref;
    PrintSettings m_config;
    DadosGuia m_guia;
    int m_tipo; // 0 by department, 1 general sheet, 2 general summary, 3 summary by department, 4 guide
    bool m_porLotacao;
    kinds::LinhasSelecionadas m_linhas; // the servant's map is made when he is printed
    std::vector<qsizetype> m_sequencia; // the rows in printing order
    QHash<QString, std::vector<qsizetype>> m_linhasDaLotacao; // in printing order
    TotaisDecimo m_totais;
    QHash<QString, TabelaAdiantamentos> m_adiantamentos; // per department ("*": all), once per run
    QString m_lotacaoPagina;
    int m_pagina = 0;
};

} // namespace krd::reports
