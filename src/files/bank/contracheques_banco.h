// The payslip files with which a bank prints or publishes the servants' payslips, each in a monthly, a
// 13th-salary and an advance variant:
//   EDO001     100 columns: a header, per servant an identification record and the payslip's text lines
//              as they are shown (entity, servant, one line per earning and deduction, the totals), a trailer
//   impressão  555 columns: per servant one item record per earning and deduction (code, description,
//              reference, cents) and a servant record with everything else the payslip shows; a trailer
//
//   const ParametrosArquivoBanco p = parametrosContracheque(ctx.selection.banco, VarianteCredito::Mensal);
//   GerarArquivoContracheque(ctx, p, "/out/EDO001.TXT", VarianteCredito::Mensal);
//   GerarArquivoImpressaoContracheque(ctx, "/out/CONTRACHEQUE.TXT", VarianteCredito::Mensal);
//
// The monthly items are those of the payslip (fixed columns, terminations, event slots 1-9 and 11-17) read
// with its data (DadosContracheque). An event the catalogue lacks is written with its code as description
// on the earnings side and named to the operator; in the 555-column file, whose amounts carry no sign, a
// servant with a negative amount is left out and named to the operator.
#pragma once

#include "files/bank/cnab240.h"

namespace krd::files::bank {

// The EDO001 inputs from the bank page: the paying agency (4 digits) and account (11) of the variant, the
// agreement (12 digits), the remittance (6), the payment date and the reference complement (2 digits; blank
// is 0); the reference year and month are the run's. Throws Recusa with the operator's message.
ParametrosArquivoBanco parametrosContracheque(const Context &c, VarianteCredito v);

// Each writes `arquivo` from the run's servants of `v` and shows its completion message. Throws Recusa
// (nothing written) and FileError.
ResultadoArquivoBanco GerarArquivoContracheque(const Context &c, const ParametrosArquivoBanco &p,
                                               const QString &arquivo, VarianteCredito v);
ResultadoArquivoBanco GerarArquivoImpressaoContracheque(const Context &c, const QString &arquivo,
                                                        VarianteCredito v);

} // namespace krd::files::bank
