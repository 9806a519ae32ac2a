// How a generation runs, the same for every layout:
//
//   bool feito = executaGeracao(ctx, [&] {
//       if (ctx.selection.sim.EditCodMunicipio.isEmpty())
//           throw Recusa(QStringLiteral("Código do Município não informado."));   // before any file exists
//       TTorvanTXT txt;
//       txt.AbrirArquivo(caminho);                                                 // a temporary name
//       ... records ...
//       concluiArquivo(txt, caminho, true);                                        // renamed, or no file
//   });
//
// A refusal is told to the operator (kind 4) and nothing is written; any other failure propagates to the
// window's action after the writer dropped its temporary file, so nothing new is left under the final name.
// The progress is cleared at the end either way.
#pragma once

#include "files/contexto.h"

#include <QString>

#include <functional>

namespace krd {
class TTorvanTXT;
}

namespace krd::files {

// Runs `gera`; false when it was refused (Recusa), after showing the refusal.
bool executaGeracao(const Context &c, const std::function<void()> &gera);

// Completes the file `caminho` the writer was opened on. With `removeSemLinhas`, a file of no line is not left:
// the name holds no file afterwards (a former one of the same name goes too, as it would have been replaced).
// Returns whether a file is left.
bool concluiArquivo(TTorvanTXT &txt, const QString &caminho, bool removeSemLinhas);

// The file a page names by its folder and a plain file name: refused (Recusa) when the name is not a plain
// file name or the folder does not exist; never inside the database folder (told), and an existing file
// replaced only after the operator's yes. On a refusal told there or a no, the run ends silently (SilentAbort).
QString arquivoDaPagina(const Context &c, const QString &pasta, const QString &nome);

// The folder `relativa` ("SIM/202403") of the database folder, made when missing, with its trailing separator.
// A part of it that is a link (or no folder) is refused (Recusa): what a run writes there never lands
// elsewhere.
QString pastaNoBanco(const Context &c, const QString &relativa);

// Where a run keeps its critique log: the database folder's "CRITICAS" folder (created when missing), the
// kind and the run's year and month ("CRITICAS/SIM_202403.TXT").
QString caminhoCriticas(const Context &c, const QString &tipo);

} // namespace krd::files
