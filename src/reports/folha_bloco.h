// The payroll sheet's employee block and summary, widget-free: the fixed-width item lines of one servant
// (earnings left, deductions right, the closing lines with his totals), the sheet totals and item list they
// feed, and the summary composed from them.
//
//   krd::reports::TotaisFolha t;
//   auto b = krd::reports::compoeBloco(linha, referencias, 0, t);   // per servant, in the sheet's order
//   auto r = krd::reports::compoeResumo(t, referencias);            // per group; clears the totals
#pragma once

#include "reports/folha_contabil.h"
#include "reports/regras_documentos.h"
#include "reports/situacoes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

namespace krd::reports {

// One row of a bracket table (INSS, IRRF): VALINF <= base <= VALSUP.
struct FaixaAliquota {
    double VALINF = 0, VALSUP = 0, ALIQUOTA = 0;
};
// The rate of the bracket holding the base, bounds included; none holding it → the last row; no rows → 0.
double aliquotaDaFaixa(const QList<FaixaAliquota> &faixas, double base);

struct EventoCatalogo {
    QString DESCRICAO, NATUREZA, OBS, INCIDEIRRF;
};

// What the sheet reads besides the servant row.
struct ReferenciasFolha {
    QString obsEntidade, nomeImpost, textoEntidade; // entity register OBS, NOMEIMPOST, TEXTO
    double PERCIMPOST = 0, PERCISS = 0;
    QList<FaixaAliquota> faixasINSS, faixasIRRF;
    std::optional<double> deducaoPorDependente; // "DEDUCAO POR DEP.IRRF" of the month's values
    QHash<QString, EventoCatalogo> eventos;     // the event catalogue by CODIGO
    std::array<QString, 9> DescricaoSalario;    // salary caption per bond "1".."9"
    QString MesReferencia, Ano;                  // "03", "2008": the admissions count
    // Summary settings: the employer's INSS percentage and the municipal one ("99,99": what the servants paid).
    QString PercPatronalINSS = QStringLiteral("0"), PercPatronalPrev = QStringLiteral("0");
    // Signatures: the servant signs his block; the group's signers close each group (sheet by department) or
    // the sheet (general sheet); the extra signer of the settings.
    bool AssinaturaServidor = false, AssinaturaGrupo = false;
    QString NomeAssinatura, CargoAssinatura;
    Assinantes entidade;                            // RODAPE1A/1B, RODAPE2A/2B
    QHash<QString, AssinantesLotacao> assinantes;   // the month's departments' signers by CODIGO
    QHash<QString, QString> obsLotacao;             // the month's departments' OBS by CODIGO
    // Terminations: with OpcaoRescisao 1 or 2, the month's termination rows by MATRICULA (their lines print for
    // servants whose payroll OBS holds "RESCISAO").
    int OpcaoRescisao = 0;
    QHash<QString, QVariantMap> rescisoes;
    // The payment guide (sheet kind 4): "GPS" (social security) or "GPM" (municipal pension), its payment
    // code, the municipal guide's title lines, " - PASEP" in its heading; the entity's identification.
    QString TipoGuia = QStringLiteral("GPS"), CodigoPagamentoGuia;
    std::array<QString, 3> LinhasGPM;
    bool GuiaPASEP = false;
    QString CGC, DESCRICAO, ENDERECO, BAIRRO, CIDADE, UF, CEP;
    // The block's identification: what the settings show (the second position instead of the school, the
    // bank account, the admission date), the positions' working hours and the second positions' names.
    bool CargoII = false, ContaCorrente = false, DataAdmissao = false;
    QHash<QString, QString> horasCargo; // HORATRAB by position CODIGO
    QHash<QString, QString> cargos2;    // CARGO2 by second-position CODIGO
};

// The setor line of the sheet's header followed by " - Dotação: " and the department's budget allocation
// ("DOT=" of its OBS) when there is one.
QString setorComDotacao(const QString &setor, const QString &obsLotacao);

// One row of the item list (CDS_EVENT): "001".."012" fixed earnings, "201".."212" fixed deductions,
// "1" + code event earnings, "3" + code event deductions. The blocks keep one row per code (the first item's
// description, the values added in the order they came, how many items).
struct ItemFolha {
    QString COD_EVENTO, NOME_EVENTO;
    double VALOR_EVENTO = 0;
    int quantidade = 1;
};

// The sheet totals and counts; the summary prints them and clears them.
struct TotaisFolha {
    double TotRemuneracao = 0, TotBaseINSS = 0, TotBasePrev = 0, TotPrev = 0, TotSalFam = 0, TotSalFamINSS = 0,
           TotSalFamPrev = 0, TotLiquido = 0, TotLiqBanco = 0, TotLiqCaixa = 0, TotFGTS = 0, TotBaseFGTS = 0,
           TotLiqPensao = 0, TotGestante = 0, TotGestanteINSS = 0, TotGestantePrev = 0;
    int QtdRemuneracao = 0, QtdBaseINSS = 0, QtdBasePrev = 0, QtdSalFam = 0, QtdDependentesSalFam = 0,
        QtdSalFamINSS = 0, QtdDependentesINSS = 0, QtdSalFamPrev = 0, QtdDependentesPrev = 0, QtdLiquido = 0,
        QtdLiqBanco = 0, QtdLiqCaixa = 0, QtdFGTS = 0, QtdGestante = 0, QtdGestanteINSS = 0, QtdServidores = 0,
        QtdAdmitidos = 0, QtdSemProcessamento = 0;
    ContagemSituacao contagem; // situation words of the payroll OBS
    QList<ItemFolha> itens;
    QStringList mensagens; // "/GEST=" values that are not numbers (one message each)
};

// The identification labels of a servant's block.
struct IdentificacaoFolha {
    QString QRLabelCARGAHOR;       // HORTRAB, or the position's hours
    QString QRLabelEscola;         // the first school of CODESC, or the second position ("003-ESCOLA X")
    QString QRDBText6;             // the bond's name
    QString QRLabelCONTA_CORRENTE; // the account's last nine characters, "12345678-9" (empty unless asked)
    QString QRDBText7;             // the admission date (empty unless asked)
};
IdentificacaoFolha identificacaoFolha(const QVariantMap &linha, const ReferenciasFolha &r,
                                      const std::array<QString, 9> &nomesVinculo,
                                      const QHash<QString, QString> &escolas);

struct BlocoFolha {
    QStringList proventos, descontos; // QRMemoValoresP, QRMemoValoresD
    QString TP, TD;                   // the closing lines (REMUNERAÇÃO / LÍQUIDO)
    double TotalProventosServidor = 0, TotalDescontosServidor = 0, BaseIRRF = 0;
    int LinhasBloco = 0; // lines of the block for the pagination
};

// An item line: " K1 " + description fitted to 26 + quantity right-aligned in 6 (never cut) + separator + value
// ("###,##0.00"); 49 characters as a rule, wider when the value needs it.
QString linhaItem(const QString &codigo, const QString &descricao, const QString &quantidade,
                  const QString &separador, double valor);

// One servant's block of the regular sheet (edicao 0) or the salary-advance sheet (1). `linha` holds the
// selection's columns by name: personnel columns (OBS, NUMDEPSF, NUMDEPIR, CONTABANCO, DTADMISSAO ...) and
// the payroll row's (OBS_1, NUMDEPSF_1, NUMDEPIR_1, SALARIO ... COD1..VALOR9, COD11..VALOR17 when present).
// With `classificacao` every printed item is also classed for the accounting summary.
BlocoFolha compoeBloco(const QVariantMap &linha, const ReferenciasFolha &r, int edicao, TotaisFolha &t,
                       ClassificacaoContabil *classificacao = nullptr);

// The servant's signature line under his block (when the settings ask for it): lines added to both closing
// memos; returns the lines the block grows by.
int assinaturaServidor(const ReferenciasFolha &r, QStringList &tp, QStringList &td);
// The signature block closing a group (tipo 0, by `lotacao`) or the general sheet (tipo 1); returns the lines
// the block grows by.
int verificaAssinatura(int tipo, const QString &lotacao, const ReferenciasFolha &r, QStringList &tp, QStringList &td);

struct ResumoFolha {
    QStringList proventos, descontos; // QRMemoTotalProventos / QRMemoTotalDescontos, with headings and totals
    double totalProventos = 0, totalDescontos = 0, TotGuiaINSS = 0, TotGuiaPrev = 0;
    QStringList valores;   // "caption: value" lines of the summary labels, in the summary's order
    QString situacoes;     // the situation text
    double patronalINSS = 0, patronalPrev = 0;
    // The social-security guide (GPS): employer's share + the servants' INSS − family allowance and maternity
    // pay of INSS contributors; the municipal guide (GPM) the same with the municipal figures.
    double valorGuiaINSS = 0, valorGuiaPrev = 0;
    QString percentualINSS, percentualPrev; // the percentages as printed ("" for the "99,99" rule)
    TotaisFolha totais;                     // what the summary covered (the totals themselves return to zero)
};
// The summary of the servants since the previous one; then every total and count returns to zero.
ResumoFolha compoeResumo(TotaisFolha &t, const ReferenciasFolha &r, int edicao);

// The payment guide of a summary (both copies show the same values).
struct GuiaFolha {
    QString QRLabelCodPag, QRLabelComp, QRLabelvENC, QRLabelIdent, QRLabelValINSS, QRLabel_PATRONAL,
        QRLabel_SEGURADO, QRLabel_SALFAM, QRLabel_GESTANTE, QRLabel_BCALC, QRLabel_PERC_BCALC, QRLabelVICULOS;
    QStringList QRMemoDesc;
    std::array<QString, 3> titulos; // the municipal guide's title lines
};
// The guide of the summary `s`: `mesTexto` the month as the selection names it ("MAR"), `mesCompetencia`
// its number ("03"), `cabecalho` the guide heading (the filter description, " GERAL " without a filter),
// `vinculos` the bonds the guide covers ("TODOS" or "1-CELETISTA 3-COMISSIONADO", vinculosDaGuia).
GuiaFolha compoeGuia(const ResumoFolha &s, const ReferenciasFolha &r, const QString &mesTexto,
                     const QString &mesCompetencia, const QString &ano, const QString &cabecalho,
                     const QString &vinculos);

} // namespace krd::reports
