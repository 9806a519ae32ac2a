// The RAIS file: the entity's yearly return of employment data, records of 428 columns (the party
// responsible for the file, the entity as establishment, one record per servant with the year's monthly pay,
// a closing record), each beginning with its sequence number.
//
//   DadosRAIS d = leDadosRAIS(ctx, servidores);                       // what the run reads
//   TabelasRAIS t = GerarTabelasRAIS(ctx, d, titulo, log);           // work rows, checked into the report
//   if (t.estabelecimentoValido) GravarArquivoRAIS(ctx, t, arquivo);  // only the rows marked "S"
//
// The lookup tables (terminations, 13th salary, court data) are read into memory: no index of a shared table
// is built or touched. A servant's bad data never stops the run: its lines go to the report and the servant is
// left out; a fault of the establishment stops the run before any file exists.
#pragma once

#include "files/contexto.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace krd::kinds {
struct Context;
}

namespace krd::files {
class ArquivoCriticas;
}

namespace krd::files::statutory {

inline constexpr const char *kRaisKind = "RAIS";

// The RAIS bond of a bond code: the first RAIS list of the settings that holds it (celetista "10", effective
// under the municipal regime "30", effective under the general regime "31", commissioned "35", hired "97");
// "00" for none.
QString VinculoRAIS(const PrintSettings &config, const QString &vinculo);

// Weekly hours from the registry's HORTRAB: empty or "0" gives "40"; below 10 daily hours (times 5); 10 to 44
// weekly; above 44 monthly hours (divided by 4, the quotient's first two characters). None when the text is
// not a whole number.
std::optional<QString> horasSemanaisRAIS(const QString &hortrab);

// A servant of the selection (OBS the personnel note, OBS_1 the payroll note, LOOKCBO his position's CBO).
struct ServidorRAIS {
    QString MATRICULA, NOME, SISTEMA, CPF, PISPASEP, GRINSTR, CARTPROF, HORTRAB, LOOKCBO, SEXO, OBS, OBS_1, FUNCAO;
    QDate DTNASC, DTADMISSAO;
};

struct EntidadeRAIS {
    QString CGC, DESCRICAO, ENDERECO, BAIRRO, CEP, CIDADE, UF, FONE, CODIBGE, CNAE, NATJUR;
};

// A servant's payroll row of a month.
struct MesRAIS {
    double SALARIO = 0, REMUNTOT = 0, NUMEXTRAS = 0, NUMEXTRA1 = 0, ValCs = 0;
};

struct RescisaoRAIS {
    QString CODAFAST;
    QDate DTAFAST;
};

struct DecimoRAIS {
    double FGTS13A = 0, ADIANTA13 = 0, FGTS13B = 0, LIQUIDO13 = 0, SALARIO13 = 0;
};

// What a run reads; lookups by registration number (the first row of a registration counts, the others are
// listed in `repetidas`).
struct DadosRAIS {
    EntidadeRAIS entidade;
    QList<ServidorRAIS> servidores;
    std::array<std::optional<QHash<QString, MesRAIS>>, 12> meses; // none: the month has no table
    QHash<QString, RescisaoRAIS> rescisoes;
    QHash<QString, DecimoRAIS> decimo;
    QHash<QString, QString> cores; // RAISCOR of the court data
    QStringList repetidas;         // "KRDD0128.DBF: 000010-1" for a registration found twice
};

// A work row: its fields by name, as texts, a field never set reading as empty. The names are numbered once
// for the process, so that a row keeps its values in one list instead of a node per field; a name given as a
// `const char *` must be a literal (its number is kept by its address).
class LinhaRAIS {
public:
    QString value(const QString &campo) const { return de(numero(campo, false)); }
    QString value(const char *campo) const { return de(numero(campo)); }
    void insert(const QString &campo, const QString &valor) { define(numero(campo, true), valor); }
    void insert(const char *campo, const QString &valor) { define(numero(campo), valor); }
    bool isEmpty() const { return m_definidos == 0; }
    void clear();

private:
    static int numero(const QString &campo, bool acrescenta);
    static int numero(const char *campo);
    QString de(int campo) const { return campo >= 0 && campo < m_valores.size() ? m_valores[campo] : QString(); }
    void define(int campo, const QString &valor);
    QList<QString> m_valores;
    std::vector<bool> m_definido;
    int m_definidos = 0;
};

struct TabelasRAIS {
    LinhaRAIS tipo1;           // the establishment
    QList<LinhaRAIS> tipo2;    // one per servant not skipped, in the selection's order
    bool estabelecimentoValido = false;
    int RegistrosGravados = 0; // rows marked GERAR "S"
};

// The page's inputs a file cannot be made with (the base month, the union's CNPJ, the responsible party's
// numbers): Recusa with the operator's message.
void confereOpcoesRAIS(const selection::OpcoesRAIS &o);

// Reads the entity, the year's twelve months, terminations, 13th salary and court data for `servidores`.
// Throws Recusa when the entity is missing.
DadosRAIS leDadosRAIS(const Context &c, const QList<ServidorRAIS> &servidores);

// Builds and checks the work rows, writing the critique report into `log` (opened by the caller).
TabelasRAIS GerarTabelasRAIS(const Context &c, const DadosRAIS &d, const QString &titulo, ArquivoCriticas &log);

// Writes the file from the work rows: the responsible party (c.selection.rais.responsavel), the
// establishment, the rows marked "S", the closing record.
void GravarArquivoRAIS(const Context &c, const TabelasRAIS &t, const QString &arquivo);

// The report's name: database folder, year, two-digit month, the first counter 01..98 with no file of that
// name (else 99, replaced), ".RAI".
QString nomeCriticaRAIS(const QString &pasta, const QString &ano, const QString &mes);

// The kind "RAIS" of the Arquivos menu and its run.
void GerarRAIS(kinds::Context &c);

} // namespace krd::files::statutory
