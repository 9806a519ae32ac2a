// The court's SIAI personnel export: one 160-column text file per period with a header (0), the positions (2)
// and departments (3) the selected servants use, the functional level (4), one record per servant (7), one pay
// record per servant with the period's totals (8) and a trailer (9). Records 0, 7, 8 and 9 carry a sequence
// number in columns 151-160; the trailer's is their count.
//
//   ResultadoSIAI r = GerarArquivoSIAI(ctx, pessoal, arquivo);   // ctx.criticas open
//
// The period of the page's item k is January to month 2(k+1) of the working year. Every record is checked as it
// is built: an error goes to the critique log (one block per section) and keeps the record out; a servant
// left out of the servants' section fails again in the pay section.
#pragma once

#include "files/contexto.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace krd::kinds {
struct Context;
}

namespace krd::files::court {

inline constexpr const char *kSiaiKind = "SIAI";

struct ResultadoSIAI {
    int cargos = 0, lotacoes = 0, servidores = 0, folhas = 0, erros = 0, avisos = 0;
    int sequencia = 0; // the trailer's number
};

// The forma de ingresso of a servant's PARAMTCM (its second character: "A".."J" "01".."10", "L" "11",
// "M" "12"); empty when it gives none.
QString FormaIngressoSIAI(const QString &paramTcm);
// The situação of a bond code in the SIAI lists of the settings: "1" active, "2" retired, "3" pensioner;
// empty for none (a blank bond is in no list).
QString SituacaoSIAI(const PrintSettings &config, const QString &sistema);

// Writes `arquivo` from the selected servants `pessoal` (rows of the selection: MATRICULA, NOME, CPF,
// IDENTIDADE, TITELEITOR, DTNASC, SEXO, GRINSTR, SISTEMA, FUNCAO, LOTACAO, DTADMISSAO) and the tables of the
// context's folder: the positions and departments of the run's month, KRDW9915 (PARAMTCM), the termination
// acts of the year (KRDW9928), the event catalogue and the period's payroll tables. Options from
// c.selection.siai, the organ and bond lists from c.config.
ResultadoSIAI GerarArquivoSIAI(const Context &c, const QList<QVariantMap> &pessoal, const QString &arquivo);

// The page's values a file cannot be made with: Recusa with the operator's message.
void confereOpcoesSIAI(const Context &c);

// The kind "SIAI" of the Arquivos menu, and its run: the page checked, the selection, the file and its
// critique log (CRITICAS/SIAI_<AM>.TXT).
void GerarSIAI(kinds::Context &c);

} // namespace krd::files::court
