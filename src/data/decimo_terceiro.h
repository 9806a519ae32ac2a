// The amounts of an employee's 13th-salary row (the year's table KRDDXX14.DYY): the advance, the gross 13th
// salary, its INSS and IRRF deductions and the net, as the row's post computes them. Pure: the rates and the
// month's tables come as arguments.
//
//   krd::DecimoTerceiro v{...};                       // the row's values
//   krd::CalculaAdiantamentoDecimo(v, 50.0, false, 3); // 50 % typed, working month March
//   if (auto t = krd::CalculaFinalDecimo(v, tabelas))  // *t: an IRRF rate that no bracket of the table has
//       ...
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace krd {

struct DecimoTerceiro {
    double salario1 = 0; // salary of the advance
    double salario2 = 0; // salary of the final payment
    double avos1 = 0;    // twelfths at the advance
    double avos2 = 0;    // twelfths at the final payment
    double salario13 = 0;
    double inss13 = 0;
    double irrf13 = 0;
    double imposto13 = 0; // municipal pension (entered)
    double adianta13 = 0;
    double outrosDesc = 0;
    double outrasVant = 0;
    double liquido13 = 0;
    int fgts13a = 0; // month of the advance (0: none)
    int fgts13b = 0; // month of the final payment (0: none)
};

// What the final payment reads of the working month's tax tables.
struct TabelasDecimo {
    double deduMax = 0;                              // ceiling of the INSS deduction (DeduMax of CDS_TabINSS)
    double aliquota[3] = {};                         // IRRF brackets: rate in percent (Aliq1..3)
    double deducao[3] = {};                          // and fixed deduction (Deduc1..3)
    std::function<double(double base)> aliquotaINSS; // rate in percent for a base
    std::function<double(double base)> aliquotaIRRF;
};

// Step 1. With a salary and a percentage `p` (percent; nullopt when none was typed): the advance is AVOS1 ×
// SALARIO1 × p / 100 / 12, unless `mantem` (the row is posted again with the inputs it was read with, whose
// advance is kept), and FGTS13A, when 0, becomes `mesTrabalho`. Without either: the advance and FGTS13A are
// 0.
void CalculaAdiantamentoDecimo(DecimoTerceiro &v, std::optional<double> p, bool mantem, int mesTrabalho);

// Step 2. With SALARIO2 > 0: SALARIO13 = SALARIO2 / 12 × AVOS2 + OUTRASVANT; INSS13 = its rate, capped at
// DeduMax and never negative; IRRF13 = rate × (SALARIO13 − INSS13 − IMPOSTO13) − the deduction of the bracket
// of that rate (the last bracket with the rate wins), 0 when the rate is 0; LIQUIDO13 = SALARIO13 − ADIANTA13
// − OUTROSDESC − the three deductions. Returns the IRRF rate when it is not 0 and no bracket has it; the
// amounts are then left as they were. SALARIO2 of 0 or less zeroes FGTS13B, the deductions and the net and
// keeps SALARIO13 (the tables are not read). No amount is rounded.
std::optional<double> CalculaFinalDecimo(DecimoTerceiro &v, const TabelasDecimo &t);

// The advance as the percentage of the salary it was taken with, for the percentage control: ADIANTA13 /
// (AVOS1 × SALARIO1 / 12) × 100 (ADIANTA13 / SALARIO1 × 100 without twelfths), to two decimals, written
// without the decimals when whole ("50", "33,33"); empty without a salary.
QString TextoPercentualAdiantamento(double adianta13, double salario1, double avos1);

// A number as the operator types it, as the windows show it or as a rate routine writes it: "50", "7,65",
// "1.234,00", "7.65"; nullopt otherwise.
std::optional<double> LeNumeroDigitado(const QString &texto);

// The OBS without the first occurrence of a situation word that stands as a word of its own: not inside a
// longer word ("DISPOSICAO2") nor the tail of a tax tag ("R/INSS"), though it may follow a marker
// ("/2MEDICA") and be followed by one ("MEDICA/2"). Unchanged when the word is empty or absent.
QString RetiraPalavraSituacao(const QString &obs, const QString &palavra);

} // namespace krd
