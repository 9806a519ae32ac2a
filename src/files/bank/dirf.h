// The yearly income-tax withholding declaration (DIRF): records of 730 columns, one declarant record, two
// records per beneficiary (income and tax withheld month by month and of the 13th salary; deductions,
// dependants deduction and alimony) and a totals record.
//
//   const ParametrosDirf p = parametrosDirf(ctx.selection.banco);        // throws Recusa
//   const ResultadoDirf r = GerarArquivoDIRF(ctx, p, "/saida/DIRF.TXT");  // shows its message
//
// The servants are the selection's, one beneficiary per CPF (registrations of one CPF are summed, the name of
// the last one written). A servant without a CPF cannot be declared: he is never merged with another, he is
// left out and named to the operator, as is one whose CPF is wrong (letters, length, check digits). The
// entity (declarant) must have a right CNPJ and a name, or the run is refused before the file exists. The year is gathered from the month tables, the 13th-salary table and
// the terminations table as the financial record gathers it.
#pragma once

#include "files/bank/arquivo_banco.h"

#include <QStringList>

namespace krd::kinds {
struct Context;
}

namespace krd::files::bank {

inline constexpr const char *kDirfKind = "DIRF";

// The page's inputs, checked.
struct ParametrosDirf {
    int ano = 0;      // calendar year
    QString tipo;     // "O" first declaration, "R" rectifying
    QString natureza; // the declarant's nature code (one character)
    QString cpfResponsavel, numeroRecibo, cpfDeclarante, nomeDeclarante, email;
    qint64 ddd = 0, telefone = 0, ramal = 0, fax = 0;
    bool acimaDoLimite = false; // also declare servants whose taxable income reaches the threshold
    qint64 limiteCentavos = 0;
};

// Throws Recusa with the operator's message for a year that is not four digits, a responsible's or
// declarant's CPF missing or wrong (check digits included), a declarant's name missing, a phone, extension or fax that is not a number, or, with the threshold option ticked, a threshold
// that is not a number.
ParametrosDirf parametrosDirf(const selection::OpcoesArquivosBanco &o);

struct ResultadoDirf {
    int beneficiarios = 0; // written (two records each)
    QStringList semCPF;    // "MATRICULA NOME: CPF ..." of the servants left out for a missing or wrong CPF
    QStringList recusados; // beneficiaries whose amounts the layout cannot hold
    QString mensagem;      // the completion message shown
};

// Writes the declaration of the selection's servants into `arquivo` (a temporary name renamed when
// complete), names the servants left out (kind 4) and shows "Gerados = " + type-2 records + " Registros"
// (kind 3). Throws Recusa (nothing written) when the month's personnel table is missing.
ResultadoDirf GerarArquivoDIRF(const Context &c, const ParametrosDirf &p, const QString &arquivo);

// The "DIRF" kind of the Arquivos menu: the DIRF page of the selection window.
void GerarDirf(kinds::Context &c);

} // namespace krd::files::bank
