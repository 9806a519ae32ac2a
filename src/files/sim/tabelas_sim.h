// The court's SIM tables route: one run fills the nine tables "AP.DBF" .. "AF.DBF" of a folder with the rows of
// the run's month (pay items in force and extinguished, public agents with their terminations, re-admissions and
// concessions, payroll headers and each agent's pay items in each payroll), and the differences check compares
// the payroll headers with their items. The tables belong to the court's program: a run never creates them;
// it replaces the rows of its own month in the eight tables it writes (suspensions come from outside) and
// appends the month's rows, adding FP and AF amounts of one key together.
//
//   OpcoesTabelasSIM o{pasta, Frm_Principal->MemoVinculos, eventosEstendidos, integracao, prefixoContabil};
//   ResultadoTabelasSIM r = GerarTabelasSIM(contexto, o);          // contexto.criticas open
//   DemonstrarDiferencasSIM(contexto, contexto.anoMes(), o.pasta, r.DiferencasEncontradas);
#pragma once

#include "files/contexto.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace krd::kinds {
struct Context;
}

namespace krd::files {

inline constexpr const char *kTabelasSimKind = "GERATABELASSIM";

struct OpcoesTabelasSIM {
    QString pasta;                // the folder of the nine tables
    QStringList memoVinculos;     // the entity's court lines ("[VINCn]=...")
    bool eventosEstendidos = false; // payroll rows carry event slots 11-17
    bool integracaoAtiva = false; // the accounting system's files are read
    QString prefixoContabil;      // the database folder and the accounting files' stem ("/dados/01230107")
};

// An amount paid to an agent for an item he was not conceded: the concession key looked for.
struct ItemNaoConcedido {
    QString CODORGAO, CODUNIDADE, CPF, FINGRESSO, TVINCULO, NUMEXP, CODTCM;
    double valor = 0;
};

struct ResultadoTabelasSIM {
    QMap<QString, int> linhas;    // rows added per table ("AP" -> 12)
    QList<ItemNaoConcedido> naoConcedidos;
    int itensDescartados = 0;     // amounts left out for want of a payroll header (logged)
    bool DiferencasEncontradas = false;
};

// The weekly hours of a servant's HORTRAB: blank, 0 or above 40 give 40; 1 to 8 are daily hours (times 5);
// 9 to 40 are weekly. Two digits.
QString HorasSemanais(const QString &hortrab);
// The court's group of a position from the fourth character of its TCMDADOS ("90" when it has none).
QString GrupoCargo(const QString &tcmDados);
// FLAGFOLHA of a header sent to the court: its third character becomes "1", the others stay ("0" -> "01").
QString MarcaFolhaEnviada(const QString &flagFolha);

// Runs the month `contexto.anoMes()`: refuses (Recusa) before writing anything when the court code, the
// tables folder, one of the nine tables or the month's tables are missing. Errors go to contexto.criticas
// (which must be open); the dropped amounts are logged there and the unconceded ones returned.
ResultadoTabelasSIM GerarTabelasSIM(const Context &contexto, const OpcoesTabelasSIM &opcoes);

// Writes to contexto.criticas, for every payroll header of `am` in FP.DBF of `pasta` whose budget,
// extra-budget or deduction total differs from the sum of its AF items, a statement of both sides; raises
// `diferencas` when it writes one.
void DemonstrarDiferencasSIM(const Context &contexto, const QString &am, const QString &pasta, bool &diferencas);

// The selection window's kind: runs the tables of the selected month and shows the critique log.
void GerarTabelasSIMDoMes(kinds::Context &c);

} // namespace krd::files
