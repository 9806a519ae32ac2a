// The "Arquivos Bancários" kind of the Arquivos menu: the bank page of the selection window chooses the
// format and the payroll (monthly net pay, 13th salary, its advance); the kind checks the page and the output
// file before any file exists and runs the format's generator on the selected servants.
#pragma once

#include <QString>

namespace krd::kinds {
struct Context;
}

namespace krd::files::bank {

inline constexpr const char *kArquivosBancariosKind = "ARQUIVOSBANCARIOS";
// The formats the page offers, in its order.
inline constexpr const char *kFormatoFebraban = "FEBRABAN CNAB 240";
inline constexpr const char *kFormatoBB = "Banco do Brasil (200 posições)";
inline constexpr const char *kFormatoBradesco = "Bradesco (200 posições)";
inline constexpr const char *kFormato500 = "Crédito em 500 posições";
inline constexpr const char *kFormato120 = "Crédito em 120 posições";
inline constexpr const char *kFormatoFPG = "FPG - pagamento (banco 035)";
inline constexpr const char *kFormatoMcif460 = "MCIF460 - cadastro de clientes (banco 001)";
inline constexpr const char *kFormatoCadastro = "CADASTRO - cadastro de servidores";
inline constexpr const char *kFormatoConjuge = "Cadastro com cônjuge (900 posições)";
inline constexpr const char *kFormatoContracheque = "Contracheque - dados (EDO001)";
inline constexpr const char *kFormatoImpressao = "Contracheque - impressão (555 posições)";
inline constexpr const char *kFormatoCadastroFPG = "FPG - cadastro (banco 035)";
inline constexpr const char *kFormatosBanco[] = {
    kFormatoFebraban, kFormatoBB,       kFormatoBradesco, kFormato500,          kFormato120,      kFormatoFPG,
    kFormatoMcif460,  kFormatoCadastro, kFormatoConjuge,  kFormatoContracheque, kFormatoImpressao,
    kFormatoCadastroFPG};

// The kind's run (what the registry calls).
void GerarArquivosBancarios(kinds::Context &c);

} // namespace krd::files::bank
