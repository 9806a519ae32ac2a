// The FEBRABAN CNAB 240 salary credit remittance: one batch of credits into current accounts (service "30"),
// records of 240 columns: file header, batch header, per servant a segment A and, for banks 104 and 399, a
// segment B, batch trailer, file trailer. Banks 104 (agreement fields) and 399 (currency, amounts) differ
// where the layouts below say so.
//
//   auto p = krd::files::bank::parametrosArquivoBanco(ctx.selection.banco, VarianteCredito::Mensal);
//   auto r = krd::files::bank::GerarArquivoFebraban(ctx, p, "/out/CNAB.REM");   // shows its message
//
// A run checks its rows before the file exists: a negative amount refuses the run (Recusa naming the
// servants). The file is written under a temporary name and takes its name only when complete.
#pragma once

#include "files/bank/arquivo_banco.h"

namespace krd::files::bank {

struct ResultadoArquivoBanco {
    int servidores = 0;           // servants written
    int registros = 0;            // records in the file
    qint64 ValorTotalArquivo = 0; // sum of the amounts written, in cents
    QString mensagem;             // the completion message shown
};

// The three generators: monthly net pay, 13th salary, 13th-salary advance. Each opens its own query of the
// run's servants, writes `arquivo`, shows its completion message (kind 3) and leaves the progress idle.
// Throws Recusa (nothing written) for a refused run and FileError when the file cannot be written.
ResultadoArquivoBanco GerarArquivoFebraban(const Context &c, const ParametrosArquivoBanco &p,
                                           const QString &arquivo);
ResultadoArquivoBanco GerarArquivoFebraban13(const Context &c, const ParametrosArquivoBanco &p,
                                             const QString &arquivo);
ResultadoArquivoBanco GerarArquivoFebrabanAdiant13(const Context &c, const ParametrosArquivoBanco &p,
                                                   const QString &arquivo);
ResultadoArquivoBanco GerarArquivoFebraban(const Context &c, const ParametrosArquivoBanco &p,
                                           const QString &arquivo, VarianteCredito v);

} // namespace krd::files::bank
