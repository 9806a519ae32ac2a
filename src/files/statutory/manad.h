// The MANAD file: the payroll records the federal social-security inspection asks for, one line per register,
// fields joined by "|": block 0 (the entity and the party responsible for the file), block I and block L
// (empty), block K (servants K050, departments K100, pay items K150, one pay summary K250 per servant and
// competence with its items K300) and block 9 (the line count of every register).
//
//   DadosMANAD d = leDadosMANAD(ctx, servidores);     // what the run reads, servants of the selection
//   ResultadoMANAD r = GerarArquivoMANAD(ctx, d, arquivo, log);
//
// A servant with a problem never stops the file: he becomes a line of the critique log and is left out of
// K050 and of every K250/K300. Every pay summary lies inside the file's period, which runs from the first day
// of its first month to the last day of its last month.
#pragma once

#include "files/contexto.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace krd::kinds {
struct Context;
}

namespace krd::files {
class ArquivoCriticas;
}

namespace krd::files::statutory {

inline constexpr const char *kManadKind = "MANAD";

// The MANAD category of a bond code: the first MANAD list of the settings that holds the code gives the
// indicator and the category (effective "3"/"21", political agent "7"/"19", commissioned "5"/"20", celetista
// "4"/"01", other bonds "9"/"12"); none gives both empty.
struct CategoriaVinculoMANAD {
    QString indicador, categoria;
};
CategoriaVinculoMANAD CategoriaMANAD(const PrintSettings &config, const QString &vinculo);

// A servant of the selection (OBS_1 the month's payroll note).
struct ServidorMANAD {
    QString MATRICULA, NOME, CPF, PISPASEP, SISTEMA, OBS_1, FUNCAO, LOTACAO;
    QDate DTNASC, DTADMISSAO;
    int NumDepIR = 0, NUMDEPSF = 0;
};

struct EntidadeMANAD {
    QString DESCRICAO, CGC, UF, CGF, CODIBGE;
};

// An event of the catalogue.
struct EventoMANAD {
    QString CODIGO, DESCRICAO, NATUREZA, INCIDE, INCIDEIRRF;
};

// One month's payroll row of a servant, with his department and position of that month; `valores` holds the
// payroll columns by name (SALARIO, VALAULAS, ..., REMUNTOT), `eventos` the filled slots in order.
struct FolhaMANAD {
    int mes = 0;
    QString MATRICULA, LOTACAO, FUNCAO, OBS;
    QHash<QString, double> valores;
    QList<std::pair<QString, double>> eventos;
    double valor(const char *coluna) const { return valores.value(QLatin1String(coluna)); }
};

// A servant's 13th salary of the year (rows with a net above zero).
struct DecimoMANAD {
    double SALARIO13 = 0, SALARIO2 = 0, OUTRASVANT = 0, OUTROSDESC = 0, ADIANTA13 = 0, INSS13 = 0, IRRF13 = 0,
           IMPOSTO13 = 0;
};

struct CargoMANAD {
    QString CBO, CARGO;
};

// What a run reads.
struct DadosMANAD {
    EntidadeMANAD entidade;
    QList<ServidorMANAD> servidores;
    QHash<QString, QDate> rescisoes;                 // the terminations, by registration number
    QList<std::pair<QString, QString>> lotacoes;     // code and name of the run month's departments
    QList<EventoMANAD> eventos;                      // the catalogue
    QList<FolhaMANAD> folhas;                        // the period's rows, by registration number and month
    std::optional<QHash<QString, DecimoMANAD>> decimo; // none when the year has no 13th-salary table
    QHash<QString, CargoMANAD> cargos;               // the run month's positions, by code
    double deducaoDependente = 0;                    // the income-tax deduction per dependant of the run month
};

struct ResultadoMANAD {
    int linhas = 0, K050 = 0, K100 = 0, K150 = 0, K250 = 0, K300 = 0, criticas = 0;
    QStringList avisos; // what the operator is told beside the file (no payroll, the 13th left out)
};

// The page's period and responsible party a file cannot be made with (the party's name, CNPJ, date and
// address are required): Recusa with the operator's message.
void confereOpcoesMANAD(const selection::OpcoesMANAD &o);

// Reads the run's tables for `servidores` (the selection): the entity, the terminations, the run month's
// departments and positions, the catalogue, the period's payroll rows, the year's 13th salary and the run
// month's deduction per dependant. Throws Recusa when the entity or the month's values are missing.
DadosMANAD leDadosMANAD(const Context &c, const QList<ServidorMANAD> &servidores);

// Writes the file `arquivo` from the page's options (c.selection.manad) and the critique log into `log`
// (opened by the caller; its heading, the refused servants and the totals). An entity without a valid CNPJ
// is refused before any file; a servant whose CPF or PIS/PASEP is wrong is refused in the log.
ResultadoMANAD GerarArquivoMANAD(const Context &c, const DadosMANAD &d, const QString &arquivo,
                                 ArquivoCriticas &log);

// The critique log's name: the database folder, the year, "01", the first counter 01..99 with no file of
// that name ("99" is replaced when all exist), "." and the extension.
QString nomeCriticaMANAD(const QString &pasta, const QString &ano, const QString &extensao);

// The kind "MANAD" of the Arquivos menu and its run.
void GerarMANAD(kinds::Context &c);

} // namespace krd::files::statutory
