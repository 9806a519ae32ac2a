// The processing of an incoming value file and the consignment margin: every record read from the file is
// matched with a servant of the working month, checked, and its value written as an event into the first free
// slot of the servant's payroll row; the answer file lists what was accepted and the critique file
// "CRIT_" + name what was refused or cut down. The verification of the month's consignments (VERPERC.TXT)
// lives here too.
//
//   krd::valores::Opcoes o;                       // kind, event, consignment codes, percentage, month
//   krd::valores::Processamento p(o);
//   p.progresso = [&](int feitos, int total, const QString &matricula) { ...; processEvents(); };
//   const krd::valores::Resultado r = p.executa(pastaDados, entidade, arquivoEntrada, nomeSaida);
//
// The run works in three steps, so that the payroll is never half-written: every record is decided on the
// month's rows held in memory (with running totals of consignments and free slots per servant); then each
// payroll row that receives events is written whole, in one post; last, the answer and critique files are
// written (under a temporary name, renamed when complete). A row that cannot be written refuses its records
// in the critique file and Resultado::naoGravadas names it; rows already written stay written.
#pragma once

#include "payroll/arquivo_valores_leitura.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace krd::valores {

// Texts of the run (the system's own).
inline constexpr char kSemEspaco[] = "SEM ESPAÇO PARA EVENTO";
inline constexpr char kNaoGravada[] = "FOLHA NÃO GRAVADA: ";

struct Opcoes {
    int tipo = 0;                   // layout 0..6
    QString codigoEvento;           // the event every accepted value is written under
    QStringList codigosConsignacao; // MECOD1..MECOD5 as typed (blank ones are skipped)
    QString percentual;             // MaskEditPercRemuntot: an integer; empty or 0 means 100
    QString mes;                    // working month code, "MAR"
    QString ano;                    // working year, "2007"
    bool estendidos = false;        // slots 11-17 exist (EventosEstendidos)
    QDateTime agora;                // the time printed in the critique file (now when null)
};

// One slot of a payroll row: code and value in centavos.
struct Slot {
    QString codigo;
    qint64 centavos = 0;
};

// The working month's rows the run reads: table 01 in its order, and the payroll rows of table 02.
struct Pessoa {
    QString matricula, nome, cpf, pispasep, obs, lotacao;
};
struct LinhaFolha {
    QString matricula;
    double salario = 0, horaulas = 0, remuntot = 0;
    qint64 liquido = 0; // centavos
    QString obs;
    QMap<int, Slot> slots; // the slots the table has
};
struct DadosMes {
    QList<Pessoa> pessoal;
    QList<LinhaFolha> folha;
};

// Reads tables 01 and 02 of the month `mes` of the entity in the database folder (throws ds::Error or
// xbase::Error when one is missing).
DadosMes carregaDadosMes(const QString &pasta, const QString &entidade, const QString &mes, bool estendidos);

// The percentage p of the margin: the integer typed; empty, 0 or not a number means 100.
int percentualMargem(const QString &texto);
// ListaCodigosConsignacao: the non-blank codes joined with "-".
QString listaCodigosConsignacao(const QStringList &codigos);

// The consignment margin M in centavos for net pays L1..L3 and existing consignments S:
// (L1 + L2 + L3 + S) x p / 100 - S, rounded to the centavo.
qint64 margemConsignavel(qint64 l1, qint64 l2, qint64 l3, qint64 s, int percentual);

// What the run decided for one record.
struct Decisao {
    Registro registro;
    QString matricula; // registration written (kinds 3 and 5: the servant's)
    QString nome;      // printed in the critique file
    QString critica;   // TextoCritica
    bool recusado = false;
    bool parcial = false;
    qint64 valor = 0;         // centavos accepted (the margin when cut down)
    qint64 naoProcessado = 0; // centavos the margin left out
    QString linhaFolha;       // the payroll row the event goes to
    int slot = 0;             // its slot
};

// Totals of the critique file: count and centavos.
struct Total {
    int quantidade = 0;
    qint64 centavos = 0;
};

struct Resultado {
    bool parado = false;     // the kind-6 header names another month: nothing was read or written
    QString mensagem;        // the message of the stop
    QList<Decisao> decisoes; // in file order
    QList<LinhaIgnorada> ignoradas;
    Total recusados, parciais, aceitos;
    QStringList gravadas;                 // payroll rows written
    QStringList naoGravadas;              // "MATRICULA: reason" of rows that could not be written
    QStringList memo;                     // Memo1: one line per accepted record
    QString arquivoSaida, arquivoCritica; // full paths written
};

class Processamento {
public:
    explicit Processamento(const Opcoes &opcoes);

    // Called before each record: records done, their total and the registration.
    std::function<void(int feitos, int total, const QString &matricula)> progresso;

    // The whole run on the database folder: reads the input file, decides, writes the payroll rows, then the
    // answer file pasta + nome + ".txt" and the critique file pasta + "CRIT_" + nome + ".txt". `nome` must be
    // a plain file name (nomeArquivoValido). Throws krd::FileError when the input cannot be read or an output
    // cannot be written, and ds::Error / xbase::Error when the month's tables cannot be read.
    Resultado executa(const QString &pasta, const QString &entidade, const QString &arquivoEntrada,
                      const QString &nome);

    // The steps, for tests on data in memory.
    Resultado decide(const Leitura &leitura, DadosMes &dados) const;
    // Writes the decided events into the payroll table (a ds::Table over `pasta` + `tabela`); refuses the
    // records of a row that cannot be written.
    void gravaFolha(Resultado &r, const QString &pasta, const QString &tabela) const;
    // The lines of the answer and critique files; fills the totals and Memo1.
    void compoe(Resultado &r, const QString &arquivoEntrada, QStringList &saida, QStringList &critica) const;

private:
    Opcoes m_o;
};

// A name typed for an output file is a plain file name, inside the data folder: not empty, no folder
// separator, no drive, no "..", no control character.
bool nomeArquivoValido(const QString &nome);

// The verification of the month's consignments: the report lines of VERPERC.TXT for the servants of `dados`,
// and the count of irregular servants.
struct Verificacao {
    QStringList linhas;
    int processados = 0;
    int irregulares = 0;
};
Verificacao verificaPercentual(const DadosMes &dados, const QStringList &codigosConsignacao,
                               const QString &percentual, bool estendidos, const QString &mes,
                               const QString &ano, const QDateTime &agora,
                               const std::function<void(int, const QString &)> &progresso = {});

// "dd/mmm/yyyy hh:nn" with the month's short Portuguese name ("16/dez/2026 10:05").
QString dataHoraRelatorio(const QDateTime &quando);

// Writes lines as Windows-1252 with CR LF under a temporary name, renamed over `caminho` when complete.
// Throws krd::FileError naming the file when it cannot be written.
void gravaTexto(const QString &caminho, const QStringList &linhas);

} // namespace krd::valores
