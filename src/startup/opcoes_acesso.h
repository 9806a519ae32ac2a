// What the launcher's option pages do, without their widgets: the new work folder, the start of the older
// program, the help file, the desktop shortcut and the packing of a table of a database folder.
//
// Installation settings read here (environment variables):
//   KRD_PROGRAMA_ANTIGO  the program that runs the older version (for instance an emulator); it receives the
//                        mapped program file of the entry, the entry's other words and the start key
//   KRD_CHAVE_ANTIGO     the start key the older version expects as its last argument
//   KRD_AJUDA            the viewer of the help file (default: xdg-open)
#pragma once

#include "startup/acesso_login.h"

#include <QString>
#include <QStringList>

#include <functional>

class TPrincipal;

namespace krd {

inline constexpr char kVariavelProgramaAntigo[] = "KRD_PROGRAMA_ANTIGO";
inline constexpr char kVariavelChaveAntigo[] = "KRD_CHAVE_ANTIGO";
inline constexpr char kVariavelAjuda[] = "KRD_AJUDA";
// The folder under which work folders are created, stored form.
inline const QString kPastaSistemas = QStringLiteral("C:\\SISTEMAS\\");
// The longest work folder name.
inline constexpr int kMaxNomePasta = 8;

// ---- New work folder ----

// "" when `nome` may name a work folder; otherwise the operator's message: empty, longer than 8 characters,
// or not a plain name (separators, "." or "..", a drive, control characters).
QString RecusaNomePasta(const QString &nome);

struct CopiaPasta {
    int copiados = 0;
    QStringList falhas; // "Erro ao copiar <origem> para <destino>"
};
// Copies every file (not the folders) of `origem` into `destino` under the same name, never over an existing
// file; `status` hears each file name before it is copied, `falha` each failure (the copy goes on).
CopiaPasta CopiaArquivos(const QString &origem, const QString &destino,
                         const std::function<void(const QString &)> &status,
                         const std::function<void(const QString &)> &falha);

// ---- The older program ----

struct ComandoExterno {
    QString programa;
    QStringList argumentos;
};
// The command that starts the older version of an entry: the configured program, then the local path of the
// entry's program file, the other words of its command line and, when configured, the start key. An empty
// programa when KRD_PROGRAMA_ANTIGO is not set.
ComandoExterno ComandoProgramaAntigo(const QString &linhaComando);
bool ProgramaAntigoConfigurado();

// ---- Help ----

// The help file: new arrangement, the program folder's text up to and including the separator before "EXE"
// + "HLP/HELPKRD.HLP" ("" when the folder has no "EXE" component); older arrangement, the program folder +
// "/HELPKRD.HLP". Letter case resolved.
QString ArquivoAjuda(bool novaEstrutura, const QString &pastaPrograma);
// Opens a help file with the configured viewer; false after the message when it cannot be opened.
bool AbreAjuda(const QString &arquivo);

// ---- Desktop shortcut ----

// The shortcut `nome` of the special folder `pastaEspecial` (0: the desktop) starting `comando` in the
// folder of its program. A shortcut of that name already there: the plain message "Atalho já existe!" and
// it is left. Returns true when a new shortcut was written.
bool CriaAtalho(const QString &nome, const QStringList &comando, int pastaEspecial);

// ---- Packing ----

// Packs the table `tabela` (a plain file name) of `pasta`, opened exclusively. When it cannot be opened or
// packed: message kind 6 "Necessário Abertura Exclusiva!", repeated while the message answers other than 1.
// False when it was not packed.
bool ApagarArquivo(const QString &pasta, const QString &tabela);

} // namespace krd
