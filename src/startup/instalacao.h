// Where the installation is on this machine. Three settings, each an environment variable that a command-line
// option overrides:
//
//   KRD_UNIDADES / --unidade C=/pasta   drive letters of the stored Windows paths (repeatable; the variable
//                                       takes "C=/a;L=/b"); an unmapped letter X goes to
//                                       ~/.local/share/krdwin/x
//   KRD_RAIZ     / --raiz <pasta>       the installation root (PastaRaiz), stored form or local folder;
//                                       default "C:\TORVAN" through the drive mapping
//   KRD_PROGRAMA / --programa <pasta>   the program folder of the older arrangement (its KRDD9999.PH);
//                                       default the root's EXE folder
//
// The new folder arrangement (NovaEstrutura) is in use when the root's EXE folder holds FP0000.BNC.
#pragma once

#include "startup/mapa_banco.h"

#include <QString>
#include <QStringList>

class TPrincipal;

namespace krd {

inline constexpr char kVariavelRaiz[] = "KRD_RAIZ";
inline constexpr char kVariavelPrograma[] = "KRD_PROGRAMA";
// The installation root as the map files store it.
inline const QString kRaizGravadaPadrao = QStringLiteral("C:\\TORVAN");

struct OpcoesInstalacao {
    QStringList unidades; // "C=/pasta", after those of the environment
    QString raiz;         // empty: KRD_RAIZ, else the default
    QString programa;     // empty: KRD_PROGRAMA, else root/EXE
};

// Sets the program's drive mapping and the main window's PastaRaiz, PastaPrograma (local folders) and
// NovaEstrutura. False, with the reason in `erro` and nothing changed, for a malformed drive mapping or a
// root that cannot be mapped.
bool ConfiguraInstalacao(TPrincipal &principal, const OpcoesInstalacao &opcoes, QString *erro);

// The installation's EXE folder (PastaRaiz + "/EXE", letter case resolved).
QString PastaExe(const TPrincipal &principal);

// MUNICBR.DBF of `pastaExe`: CDMUNI -> CIDADE, UFMUNI (deleted rows left out). False, with an empty table,
// when the file is missing or unreadable; `erro` then says why.
bool LeMunicipios(const QString &pastaExe, TabelaMunicipios &municipios, QString *erro);

// The stored database folder of a command line, as the login will connect it: new arrangement root + "\KRD\"
// + municipality + "\" + entity + "\" + year; older arrangement the program word's folder. "" when the line
// lacks those words.
QString PastaBancoGravada(const QString &linhaComando, bool novaEstrutura);

} // namespace krd

namespace krd {

// Opens, in the main window, the database folder of a map entry's command line (mapped to this machine), as
// the login will once it has checked the user. False, after telling the operator, when the folder is not
// there.
bool AbreBancoDaEntrada(TPrincipal &principal, const QString &linhaComando);

} // namespace krd
