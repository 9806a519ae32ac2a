// The SIM text files of a month, one generator a kind (the frame is gerador_sim.h): daily allowances
// (DA805), public agents (AP951, once a year), terminations (DS952), re-admissions (RA953), pay items
// (IR954, once a year), extinct pay items (ER955), concessions of items (CR956, once a year), suspensions
// (SR957), payroll headers (FP958) and the payroll's agents with their items (AF959, last). Each takes the run
// and the full path of its file, writes its block into the run's critique log and stores what it wrote in
// the line store (AF959 excepted); a kind that writes no line leaves no file.
#pragma once

#include "files/sim/gerador_sim.h"
#include "files/sim/leitura_sim.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <future>
#include <optional>
#include <vector>

namespace krd::files {

void GerarArquivoDA805(ExecucaoSIM &e, const QString &arquivo);
void GerarArquivoAP951(ExecucaoSIM &e, const QString &arquivo);
void GerarArquivoDS952(ExecucaoSIM &e, const QString &arquivo);
void GerarArquivoRA953(ExecucaoSIM &e, const QString &arquivo);
void GerarArquivoIR954(ExecucaoSIM &e, const QString &arquivo);
void GerarArquivoER955(ExecucaoSIM &e, const QString &arquivo);
void GerarArquivoCR956(ExecucaoSIM &e, const QString &arquivo);
void GerarArquivoSR957(ExecucaoSIM &e, const QString &arquivo);
// Marks each header it writes as sent (the third character of FLAGFOLHA).
void GerarArquivoFP958(ExecucaoSIM &e, const QString &arquivo);
// AF959's reads of the month's payroll lists and amounts by the typed readers (nullopt where they could not
// read them).
struct LidosAF959 {
    QStringList tabelas; // the payroll tables, in the order of the passes
    std::optional<QHash<QString, QList<ListaFolhaSIM>>> listas; // by registration
    std::vector<std::optional<FolhaPorMatricula>> folhas;       // those of each table
};
// Those reads made on another thread, from the tables alone, while the kinds before AF959 run (none of them
// writes those tables); AF959 reads what they could not.
std::future<LidosAF959> leituraAF959(const ExecucaoSIM &e);
// When no line could be written over both payroll passes, the month is undone: every file of the run goes and
// the month's rows of the ten kinds leave the line store; returns false then (after telling the operator).
// `lidos`: the reads above, started before.
bool GerarArquivoAF959(ExecucaoSIM &e, const QString &arquivo, std::future<LidosAF959> *lidos = nullptr);

// The court's two letters of a payroll type "A".."I" ("AN", "AC", ... "PD"); empty for another.
QString TipoFolhaTCM(const QString &tipoFolha);

// The once-a-year key of an AP951 line: its first 63 characters with the appointment act's number compared
// without its padding (blanks or leading zeros), as either route writes it.
QString chaveAgenteSIM(const QString &fatia);
// The same made of the slice in its place.
void formaAgenteSIM(QString &fatia);

// The court's item kind ("R" earning, "D" deduction) and class of an event's court data.
QString TipoItemTCM(const QString &flags, const QString &natureza);
QString ClasseItemTCM(const QString &flags, const QString &natureza);

// The court title of a position: the fourth letter of its TCMDADOS through the title table ("90" when none).
QString TituloCargoSIM(const QString &tcmDados);

} // namespace krd::files
