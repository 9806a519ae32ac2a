// The salary credit remittances of the banks that take their own layouts, each a header, one detail per
// servant and a trailer, in monthly, 13th-salary and advance variants:
//   Banco do Brasil   200 columns, every record numbered (195-200), no total
//   Bradesco          200 columns, numbered, total in the trailer; the monthly file takes the accounts marked
//                     "0" in CONTABANCO column 9 only
//   500 columns       numbered (495-500), record count and total; the accounts marked "1" only
//   120 columns       "CREDITO", no paying account, record count and total
//   FPG (bank 035)    130 columns, servants by registration or account number, count and total
//
//   const ParametrosArquivoBanco p = parametrosCredito(ctx.selection.banco, VarianteCredito::Mensal,
//                                                      FormatoCredito::BancoDoBrasil);
//   GerarArquivoBB(ctx, p, "/out/BB.REM");                       // shows its completion message
//
// Like the CNAB 240 files, a run checks its inputs and rows before the file exists (Recusa naming what is
// wrong: a negative amount, a CPF, CNPJ or identifier that is no number) and the file takes its name only
// when complete.
#pragma once

#include "files/bank/cnab240.h"

namespace krd::files::bank {

enum class FormatoCredito { BancoDoBrasil, Bradesco, Colunas500, Colunas120, Fpg };

// The inputs of a format from the bank page, each checked against the width its layout gives it. Throws
// Recusa with the operator's message.
ParametrosArquivoBanco parametrosCredito(const selection::OpcoesArquivosBanco &o, VarianteCredito v,
                                         FormatoCredito f);

// The FPG payment file takes its own controls of the page (none of ParametrosArquivoBanco).
struct ParametrosFPG {
    qint64 Convenio = 0;
    QString Remessa;          // two characters, as typed
    QString Servico;          // three characters, as typed
    QString DataPagamento;    // DDMMYYYY
    QString DataFim;          // DDMMYYYY
    bool DigitoJunto = false; // RadioGroupDigito 1: the check digit inside the identifier, "0" apart
    bool PorConta = false;    // RadioGroupTipo_PagtoonLine 1: the account identifies, else the registration
    bool Decimo = false;      // a 13th-salary run ("S" in the header)
};
ParametrosFPG parametrosFPG(const selection::OpcoesArquivosBanco &o, VarianteCredito v);

// Each generator opens its own query of the run's servants, writes `arquivo`, shows its completion message
// (kind 3) and leaves the progress idle; the monthly Bradesco and 500-column files then list the servants
// whose account mark puts them in neither file (kind 4). Throws Recusa (nothing written) and FileError.
ResultadoArquivoBanco GerarArquivoBB(const Context &c, const ParametrosArquivoBanco &p,
                                     const QString &arquivo, VarianteCredito v = VarianteCredito::Mensal);
ResultadoArquivoBanco GerarArquivoBradesco(const Context &c, const ParametrosArquivoBanco &p,
                                           const QString &arquivo,
                                           VarianteCredito v = VarianteCredito::Mensal);
ResultadoArquivoBanco GerarArquivoPagamento500(const Context &c, const ParametrosArquivoBanco &p,
                                               const QString &arquivo,
                                               VarianteCredito v = VarianteCredito::Mensal);
ResultadoArquivoBanco GerarArquivoCredito(const Context &c, const ParametrosArquivoBanco &p,
                                          const QString &arquivo,
                                          VarianteCredito v = VarianteCredito::Mensal);
ResultadoArquivoBanco GerarArquivoFPG(const Context &c, const ParametrosFPG &p, const QString &arquivo,
                                      VarianteCredito v = VarianteCredito::Mensal);

} // namespace krd::files::bank
