// Rules the payroll documents share: the income-tax base they rebuild for display, the deduction the entity
// writes after "[DES_IR_AP]", the bracket of the first four rows of a tax table, the overtime-hour texts and
// the social-security guide's due date. Each document keeps its own variant; the variants are named here.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <optional>

namespace krd::reports {

// The amount after "[DES_IR_AP]" in the entity's TEXTO: from the marker to the end of its line, what follows
// the first "=" (at most 99 characters), trimmed, read as a number with a decimal comma ("150,50"; no
// thousands separator). `marcador` false: no marker (nothing to deduct). `valido` false: the marker holds no
// number (the text is in `texto`); the caller deducts nothing and says so once.
struct DeducaoIrAp {
    bool marcador = false;
    bool valido = false;
    double valor = 0;
    QString texto;
};
DeducaoIrAp deducaoIrAp(const QString &textoEntidade);

// What the income-tax base of a servant's month is built from.
struct EntradaBaseIRRF {
    double SALARIO = 0;
    double eventosIncidentes = 0; // earnings of events whose catalogue row has INCIDEIRRF "S" (0 when the
                                  // document has no events, as the termination statement)
    double VALAULAS = 0, VALEXTRAS = 0, VALEXTRA1 = 0, VALADNOT = 0, POGIZ = 0, VALFALTAS = 0;
    double NUMDEPIR = 0;                         // the personnel row's income-tax dependants
    std::optional<double> deducaoPorDependente; // VALOR of "DEDUCAO POR DEP.IRRF"; none: no row
    double INSS = 0, IMPOSTO = 0;
    QString obsPessoal;    // the personnel OBS ("N/PREV", "D/IRAP")
    DeducaoIrAp deducaoIrAp; // of the entity
};

// The payroll row's amounts of the base (SALARIO, VALAULAS, VALEXTRAS, VALEXTRA1, VALADNOT, POGIZ, VALFALTAS),
// each read by `coluna`.
void valoresDaFolha(EntradaBaseIRRF &e, const std::function<double(const char *coluna)> &coluna);

// Earnings + incident events + classes + overtime + night work + chalk − absences, − dependants × the
// dependant deduction, − INSS, − IMPOSTO unless "N/PREV", − the "[DES_IR_AP]" amount when "D/IRAP" and the
// marker holds a number.
double baseIRRF(const EntradaBaseIRRF &e);

// ---- The financial record's income-tax passes (one month T of the year) ----

// An event of a month's slot, with its catalogue row's NATUREZA, INCIDEIRRF and OBS.
struct EventoMes {
    double VALOR = 0;
    QString NATUREZA, INCIDEIRRF, OBS;
};
// The month's payroll values the passes read.
struct MesFicha {
    double SALARIO = 0, VALEXTRA1 = 0, VALEXTRAS = 0, VALADNOT = 0, POGIZ = 0, VALAULAS = 0, VALFALTAS = 0,
           IMPOSTO = 0, INSS = 0;
    int dependentesIR = 0;  // d(T): see dependentesDoTexto
    QString ObsFolha;       // the payroll row's OBS
    QString ObsFuncionario; // the personnel row's OBS
    QList<EventoMes> eventos; // the slots that took part (1-9, and 11-17 where that month has them)
};
// d(T): the month's dependants text trimmed as an integer; 0 when empty, "-" or not a number.
int dependentesDoTexto(const QString &texto);
// The events' share: incident earnings added unless "/DECIMO", other incident natures subtracted unless
// "/INSS" or "/PENSAO".
double eventosIncidentesFicha(const QList<EventoMes> &eventos);
// The termination's 13th-salary and vacation bases, each 0 when negative.
struct BasesRescisao {
    double base13 = 0, baseFerias = 0;
};
BasesRescisao basesRescisao(double SAL13PROP, double INSS13, double IMPOSTO13, double FERIASVEN,
                            double FERIASPROP, double ADICFERIAS, int dependentes, double deducaoDependente);
// The month's income-tax base: events + pay − (dependants × deduction + IMPOSTO + absences + INSS); 0 with
// "S/IR"; − the IRAP deduction with "D/IRAP"; + the termination bases in the termination month; 0 when
// negative.
double baseIRRFFicha(const MesFicha &t, double deducaoDependente, double deducaoIRAP,
                     const BasesRescisao *rescisaoDoMes = nullptr);
// The month's taxable income: pay − absences (0 when negative), − the IRAP deduction with "D/IRAP"; with
// "S/IR" nothing; + the events; + the termination's vacation amounts when given; 0 when negative.
double rendimentosIRRFFicha(const MesFicha &t, double deducaoIRAP, std::optional<double> feriasDaRescisao = {});

// The income statement's taxable amount of one month: pay − absences (0 when negative), − the IRAP deduction
// with "D/IRAP", + the events' share; "S/IR" zeroes both parts unless the registrations of one person are
// declared apart (`descontaMatriculasAgregadas`). Not clamped: the year's total becomes 0 when negative.
double rendimentoTributavelDeclaracao(const MesFicha &t, double deducaoIRAP, bool descontaMatriculasAgregadas);

// A row of a tax table (INSS or IR brackets) in physical order.
struct FaixaImposto {
    double VALINF = 0, VALSUP = 0, ALIQUOTA = 0;
};
// The bracket of the first four rows holding the base (VALINF <= base <= VALSUP, bounds included as in the
// rate of the main window), else the fourth row, or the last when the table has fewer; -1 for an empty
// table.
int faixaDasQuatroPrimeiras(const QList<FaixaImposto> &faixas, double base);

// Overtime quantities are stored in thousandths of an hour below 1. How each document prints them.
enum class VarianteHorasExtras {
    FolhaPagamento, // the column when 1 or more, else ×1000; above 999 prints 0; general number text
    Contracheque,   // below 1 ×1000 first; "######"
    FichaFinanceira, // ×1000; above 998 three blanks (and no total); else "###" right-aligned in 3
    ListaEventos,   // ×1000; "999999" or 0 prints nothing; else "######"
    Rescisao,       // the column when 1 or more, else ×1000; general number text
    DecimoTerceiro, // rounded to a whole number; "######"
};
QString horasExtras(double coluna, VarianteHorasExtras v);
// The financial record's total takes the hours only when they printed.
bool horasExtrasEntramNoTotal(double coluna);

// The social-security guide's due date: day 2 of the month after the competence month "01".."12"
// ("12" → "02/01/" + the next year); empty for any other month text or a year that is not a number.
QString vencimentoGuia(const QString &mesCompetencia, const QString &ano);

// ---- Signatures ----

// A signer: the first line (title or name) and the second.
struct ParAssinatura {
    QString linha1, linha2;
};
struct Assinantes {
    ParAssinatura esquerda, direita;
};
// A department's signers (Qry_ConSecretario: ASSINA1A/1B, ASSINA2A/2B).
struct AssinantesLotacao {
    QString ASSINA1A, ASSINA1B, ASSINA2A, ASSINA2B;
};
// The payroll sheet's group signers: the entity's pairs (RODAPE1A/1B left, RODAPE2A/2B right), overridden by
// the secretaria's row (the first three characters of LOTACAO + "000") and then by the department's own row,
// each pair only where the row's second line is filled.
Assinantes assinantesDoGrupo(const QString &lotacao, const Assinantes &entidade,
                             const QHash<QString, AssinantesLotacao> &lotacoes);

// The 13th-salary sheet's signers: the department's own row when it names a signer on either side (both
// sides taken from it); when it names none, the secretaria's row the same way; else, and also when the
// department or its secretaria has no row, the entity's footers (never the previous group's signers).
Assinantes assinantesDecimoTerceiro(const QString &lotacao, const Assinantes &entidade,
                                    const QHash<QString, AssinantesLotacao> &lotacoes);

// A signature line: five blanks and the text fitted to 35 characters.
QString linhaAssinatura(const QString &texto);
// The signing rule: 30 underscores as a signature line.
QString reguaAssinatura();
// The extra signer's line: five blanks, then (30 − length) / 2 blanks (none when negative), then the text.
QString linhaAssinaturaCentrada(const QString &texto);

// The place and date a declaration is signed on: "CRATO, em 05 de março de 2008".
QString localEData(const QString &cidade, const QDate &data);

} // namespace krd::reports
