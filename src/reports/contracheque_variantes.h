// The other payslips: format 2 (compact, "PV"/"DC" items, net in words), format 3 (earnings and deductions
// in two columns, bank names, net in figures and words), the 13th-salary payslip and the individual
// contributor's receipt. Each is composed from the servant's row by a plain function; formats 2 and 3 and the
// receipt are report kinds of the selection window.
#pragma once

#include "reports/contracheque.h"

namespace krd::reports {

inline constexpr const char *kPayslip2Kind = "CONTRACHEQUE2";
inline constexpr const char *kPayslip3Kind = "CONTRACHEQUE3";
inline constexpr const char *kReceiptKind = "RPCI";
inline constexpr const char *kPayslip13Kind = "CONTRACHEQUE13";

struct ContrachequeFormato2 {
    QStringList linhas; // "PV "/"DC " + description (25) + value (10)
    QString bancoAgencia, contaCorrente, bancoConta, agencia, municipio, mesAno, extenso1, extenso2, vant, desc,
        aniversario, localidade;
};
// numeroMes: "01".."12"; cidade: the entity's CIDADE.
ContrachequeFormato2 compoeFormato2(const QVariantMap &linha, const DadosContracheque &d, const QString &numeroMes,
                                    const QString &cidade);

struct Banco {
    QString nomeBanco, nomeAgencia;
};
struct ContrachequeFormato3 {
    QStringList proventos, descontos;
    QString banco, agencia, conta, totProv, totDesc, liquido, extenso, afastamento;
    QStringList assinaturaE, assinaturaD; // three lines each, or none
};
// bancos: by bank number + agency ("001" + "12345"); assinaturas: the entity's signers when the settings ask
// for the signatures (the department's rows of `d` override them), nullptr for none.
ContrachequeFormato3 compoeFormato3(const QVariantMap &linha, const DadosContracheque &d,
                                    const QHash<QString, Banco> &bancos, const Assinantes *assinaturas = nullptr);

struct ContrachequeDecimo {
    QStringList linhas;
    double proventos = 0, descontos = 0;
    QString calcPerc; // CALC_PERC
    double calValoe13 = 0, calcLiquido13 = 0;
};
// parcela 0: the advance (first instalment), 1: the balance; textoParcela the instalment's caption.
ContrachequeDecimo compoeDecimoTerceiro(const QVariantMap &linha, const DadosContracheque &d, int parcela,
                                        const QString &textoParcela);

// The 13th-salary payslip of an instalment as the payslip report prints it: the payslip's head with the
// 13th's account (the last nine characters of CONTABANCO, "00000000-0"), department ("sss - name / ttt -
// name"), no bond or hours, the situation of the personnel OBS, the instalment's lines and totals, the net
// CALC_LIQUIDO13. `linha`: the 13th-salary row merged into the servant's row.
Contracheque compoeContrachequeDecimo(const QVariantMap &linha, const DadosContracheque &d, int parcela,
                                      const QString &textoParcela);

struct ReciboAutonomo {
    QString totIss, outDescontos, totDesc, percPat, inssPat, declaracao, liquido, competencia, tetoInss;
    double iss = 0, outros = 0;
};
// codigoEventoIss: the settings' service-tax event code; percPatronal: the employer's rate text (empty reads
// "0"); tipoPagto 0 declares REMUNTOT, 1 LIQUIDO.
ReciboAutonomo compoeRecibo(const QVariantMap &linha, const DadosContracheque &d, const QString &codigoEventoIss,
                            const QString &percPatronal, int tipoPagto, const QString &mes, const QString &ano);

// The report kinds' runs.
void runContracheque2(kinds::Context &c);
void runContracheque3(kinds::Context &c);
void runRecibo(kinds::Context &c);
void runContracheque13(kinds::Context &c);

} // namespace krd::reports
