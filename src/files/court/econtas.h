// The eContas file: the court's fixed-width file of the entity's personnel for one four-month period. Record
// 000 (header), then for each unidade gestora its 010, and for each of its unidades orçamentárias the 020, the
// 030 records of the positions its selected servants hold and, per servant, the 040 followed by his payments
// (041: monthly pay, 13th-salary advance and final payment) and daily allowances (042); last the trailer 999.
// Each record has its own length, the type in columns 1-3, a sequence number without gaps in 4-10 and "*" last;
// the trailer's number is the count of lines.
//
//   ResultadoEContas r = GerarArquivoEContas(ctx, pessoal, arquivo);   // ctx.criticas open
//
// The structure comes from the departments' court data: a secretaria whose NUMCONTAB holds "UG=" + seven
// digits is a unidade gestora; its departments with that "UG=" form its unidades orçamentárias ("UO=" + seven
// digits, or the unidade gestora's code). Every field is checked as its record is built: an error goes to the
// critique log and keeps the record out, with what hangs below it.
#pragma once

#include "files/contexto.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace krd::kinds {
struct Context;
}

namespace krd::files::court {

inline constexpr const char *kEContasKind = "ECONTAS";

struct ResultadoEContas {
    int registros010 = 0, registros020 = 0, registros030 = 0, registros040 = 0, registros041 = 0,
        registros042 = 0, erros = 0, avisos = 0;
    int linhas = 0; // the trailer's number
};

// The position category of a position's TCMDADOS: exactly "A" "31", "B" "32", "C" "33", "Z" "34"; else "00".
QString CategoriaCargoEContas(const QString &tcmDados);
// The situation code of a servant: the position category when not "00"; else, with a PARAMTCM, its first
// letter (B "10", A "20", D "40", E "51", F "52", L "61", M "62", H "71", I "72", J "73", K "74", another "00");
// else the first eContas bond list holding the bond (efetivo "20", comissionado "10", inativo "40",
// pensionista "51", temporário com vínculo "62", sem vínculo "61"); "00" for none.
QString SituacaoEContas(const QString &categoria, const QString &paramTcm, const QString &sistema,
                        const PrintSettings &config);

// Writes `arquivo` from the selected servants `pessoal` (rows of the selection: MATRICULA, SISTEMA) and the
// tables of the context's folder for the months of the period of c.selection.econtas (those whose tables
// exist). The critique log (c.criticas, open) gets the run's heading, the messages and the totals.
ResultadoEContas GerarArquivoEContas(const Context &c, const QList<QVariantMap> &pessoal, const QString &arquivo);

// The page's values a file cannot be made with (codes that are no numbers, a payment date that is no date, a
// period without tables): Recusa with the operator's message.
void confereOpcoesEContas(const Context &c);

// The kind "ECONTAS" of the Arquivos menu, and its run: the page checked, the selection, the file and its
// critique log (CRITICAS/ECONTAS_<AM>.TXT).
void GerarEContas(kinds::Context &c);

} // namespace krd::files::court
