// The database map: the text files that list an installation's databases (FP0000.BNC, KRDMAP.TMP, KRD.MAP,
// KRDD9999.PH), one item a line, Windows-1252 with CRLF:
//
//   *VILA DEMONSTRACAO CE =                                            title (municipality and state)
//   #2007 =                                                            year
//   PREFEITURA MUNICIPAL=C:\TORVAN\EXE\2007\KRD.BAT 2007 C:\TORVAN CE0123 PM01     entry
//
// The entry's command line: program, year folder, root, municipality folder, entity folder. No widgets here:
// the launcher window drives these routines and tests call them directly.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace krd {

// ---- Files ----

// The lines of a map file; false (and `lines` empty) when it cannot be read.
bool LeArquivoMapa(const QString &path, QStringList &lines);
// Writes the lines (CRLF after each) under a temporary name and renames it over `path`, so a failure never
// leaves half a map. Throws FileError naming the file.
void GravaArquivoMapa(const QString &path, const QStringList &lines);

// ---- Words of a line ----

// Entry number at the start of a tree text, as text ("-1" for a title or year text, or no "-").
QString NumeroDoItem(const QString &texto);
// The n-th word (1-based) of the command line after the first "=", trimmed; "" when there is none.
QString ParametroDaLinha(int n, const QString &linha);

// ---- Building KRDMAP.TMP and sorting FP0000.BNC ----

// One database of FP0000.BNC (a record of CDS_OrdenaMapa).
struct RegistroMapa {
    QString Cidade, UF;     // from the title line
    QString Ano;            // from the year line
    QString Apelido;        // title of the entry (text before "=", blanks kept)
    QString KRD;            // program path through "BAT"
    QString Ano_Pasta;      // year folder
    QString Diretorio;      // root: "C:\TORVAN" or "L:"
    QString CodigoMun;      // municipality folder, "CE0123"
    QString Entidade;       // entity folder, "PM01"
    QString Munic, MunicUF; // name and state from the municipality table (or Cidade and UF)
    bool Status = true;     // false: dropped by the sort
    int linha = 0;          // 1-based line of the source file
};

// A municipality of MUNICBR.DBF.
struct Municipio {
    QString cidade;
    QString uf;
};
// CDMUNI (four digits) -> municipality.
using TabelaMunicipios = QHash<QString, Municipio>;

// What could not be read of a source map: 1-based line numbers and the lines.
struct LinhaRecusada {
    int linha;
    QString texto;
};

struct FonteMapa {
    QList<RegistroMapa> registros; // one municipality and year next to each other
    QList<LinhaRecusada> recusadas;
};

// Reads the lines of FP0000.BNC into records. An entry line without "BAT" after its "=" or without " PM"/"
// CM" and the six characters before it is refused (listed in `recusadas`), as is a title line too short for a
// name and state. The records come ordered by state, municipality folder, year folder and title, keeping the
// file order among equals, so that the writers meet one municipality and year in one run.
FonteMapa LeFonteMapa(const QStringList &linhas, const TabelaMunicipios &municipios);

// The lines of KRDMAP.TMP: the records of state `estado` ("TODOS" for every state), each municipality block
// opened by an empty line, its title and its first year line. No year is left out.
QStringList MontaMapaTemporario(const QList<RegistroMapa> &registros, const QString &estado);

// Marks dropped records: a database whose users table (root/KRD/municipality/entity/year/KRDD9904.DBF) does
// not exist according to `existe`, or one equal (year, entity, municipality) to the record before it.
using ExisteArquivo = std::function<bool(const QString &caminhoGravado)>;
void MarcaRegistrosOrdenacao(QList<RegistroMapa> &registros, const ExisteArquivo &existe);
// The sorted FP0000.BNC: the records kept, every state, no year limit; titles from the municipality table.
QStringList MontaMapaOrdenado(const QList<RegistroMapa> &registros);

// ---- Reading a map into the tree ----

// The state position of a line: 1-based position of the first of " CE", " PB", " PA", " PE", " PI", " RN",
// " MA" found (tried in that order), 0 when none.
int PosicaoEstado(const QString &linha);

struct NoMapa {
    QString texto;
    QList<NoMapa> filhos;
};

struct LeituraMapa {
    QStringList ListItems; // per line with "=": the text before it
    QStringList ListPath;  // per line with "=": the text after it
    QList<NoMapa> raizes;  // municipality nodes (and any year or entry met before a municipality)
    int linhasMostradas = 0;
    int entradasMostradas = 0; // LabeltotInstal
    int registrosOrdena = 0;   // records of CDS_ORDENA (only its emptiness is used)
    QStringList adaptacao;     // lines with " CM0": chamber entities of the older folder naming
};

// Reads map lines as the launcher's tree shows them; `estado` "TODOS" shows every state.
LeituraMapa LeMapa(const QStringList &linhas, const QString &estado);

// ---- Chamber folders (CM0n -> CM4n) ----

struct AdaptacaoCamara {
    QString pastaMunicipio; // stored: root\KRD\municipality
    QString de;             // "CM01"
    QString para;           // "CM41"
};
// The entity folders of `linhas` (lines with " CM0") whose entity register exists
// (root\KRD\municipality\entity\year\KRDD9903.DBF, stored form, asked through `existe`), each once.
QList<AdaptacaoCamara> AdaptacoesPendentes(const QStringList &linhas, const ExisteArquivo &existe);
// KRD.MAP after an adaptation: every line containing "CM0", upper-cased, with "CM0" replaced by "CM4".
QStringList AdaptaLinhasMapa(const QStringList &linhas);

} // namespace krd
