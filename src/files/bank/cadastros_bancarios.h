// The registration files with which a bank opens the servants' salary accounts:
//   MCIF460     150 columns, Banco do Brasil: a header, six records per servant (identity, personal data,
//               parents, employment, home and employer address) and a trailer
//   CADASTRO    482 columns: a header, one record per servant, a trailer with the record count; the monthly
//               rows or the 13th-salary rows
//   com cônjuge 900 columns: a header and one record per servant with the spouse's name from the
//               dependants (no trailer)
//   FPG         130 columns, bank 035: a header, one record per servant (account and department), a trailer
//               with the servant count
//
//   const ParametrosArquivoBanco p = parametrosCadastro(ctx.selection.banco, FormatoCadastro::Mcif460);
//   GerarArquivoMCIF460(ctx, p, "/out/MCIF460.TXT");                    // shows its completion message
//
// The servants' bond code (SISTEMA) is classified by the three lists of bond codes of the page. A row whose
// values the layout cannot hold (a negative amount, a number wider than its field) is left out of the file
// and named to the operator at the end.
#pragma once

#include "files/bank/cnab240.h"

namespace krd::files::bank {

enum class FormatoCadastro { Mcif460, Cadastro, Conjuge, Fpg };

// The inputs of a registration file from the bank page (the monthly paying account), each checked against
// the width its layout gives it; MCIF460, CADASTRO and FPG refuse a run without any bond list ("Você não Informou
// nemhum Vínculo"). Throws Recusa with the operator's message.
ParametrosArquivoBanco parametrosCadastro(const selection::OpcoesArquivosBanco &o, FormatoCadastro f);

// The bond class of a bond code: 1, 2 or 3 for the first list that holds it, 0 for none.
int grupoVinculo(const ParametrosArquivoBanco &p, const QString &sistema);

// Each writes `arquivo` from the run's servants and shows its completion message; MCIF460 and the spouse
// file take the month's rows, CADASTRO those of `v`. Throws Recusa (nothing written) and FileError.
ResultadoArquivoBanco GerarArquivoMCIF460(const Context &c, const ParametrosArquivoBanco &p,
                                          const QString &arquivo);
ResultadoArquivoBanco GerarArquivoCadastro(const Context &c, const ParametrosArquivoBanco &p,
                                           const QString &arquivo,
                                           VarianteCredito v = VarianteCredito::Mensal);
ResultadoArquivoBanco GerarArquivoCadastroConjuge(const Context &c, const ParametrosArquivoBanco &p,
                                                  const QString &arquivo);
ResultadoArquivoBanco GerarArquivoCadastroFPG(const Context &c, const ParametrosArquivoBanco &p,
                                              const QString &arquivo);

} // namespace krd::files::bank
