// The two structure upgrades the employee window makes when it is shown: KRDW9915.DBF of an older database
// gets the tax switches (CalcINSS, CalcIRRF, CalcPREV, CalcSalFam) and the working month's personnel table
// gets NIVEL and CLASSE.
//
// Each upgrade opens its table exclusively (refused while another workstation has it open) and writes every
// new column in one new file renamed over the table, so a failure leaves the old file whole; no other file of
// the folder is touched. The caller lets go of its own handles on the table first (the SQL connection's
// shared hold included).
#pragma once

#include <QString>

namespace krd {

enum class ResultadoAtualizacao {
    EmDia,      // the columns were there: nothing done, nothing said
    Atualizada, // the columns were added, after the messages of the upgrade
    Falhou,     // the table was left as it was, after an error message (kind 6)
};

// KRDW9915.DBF of `pasta` without CalcINSS: "Sua Base de Dados está desatualizada. Será feita atualização
// automática" (kind 3), the four columns CHAR(1), then "Seu Programa será fechado após abra o programa
// novamente" (kind 3). The caller ends the program when it gets Atualizada.
ResultadoAtualizacao AtualizaComplementoPessoal(const QString &pasta);
// The personnel table `tabela01` (a file name of `pasta`) without NIVEL: the same first message, NIVEL and
// CLASSE CHAR(5), then "Seu Programa foi atualizado com sucesso" (kind 3).
ResultadoAtualizacao AtualizaPessoalDoMes(const QString &pasta, const QString &tabela01);

} // namespace krd
