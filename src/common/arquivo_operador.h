// The file an operator names for the program to write (a report saved from the preview, a text-mode print
// sent to a file, the income statement's text file, a backup archive): always a plain file, never inside the
// database folder nor in the system's device folders, and an existing file is replaced only after the
// operator confirms it. Every such name goes through here.
//
//   const QString caminho = krd::arquivoDoOperador(digitado, pastaBanco, QDir::homePath());
//   if (caminho.isEmpty())
//       return;                      // refused (told) or the operator kept the existing file
//   ... write `caminho` (under a temporary name, renamed at the end)
#pragma once

#include <QString>

namespace krd {

// Why `digitado` may not be written ("" when it may): empty, a control character in it, not a file, or inside
// `pastaBanco` (links resolved). A relative name is taken inside `pastaBase`.
QString recusaArquivoDoOperador(const QString &digitado, const QString &pastaBanco, const QString &pastaBase);

// The absolute path to write, after the checks above (a refusal is told with message kind 4) and, for an
// existing file, the operator's confirmation (kind 11); an empty text when nothing is to be written.
QString arquivoDoOperador(const QString &digitado, const QString &pastaBanco, const QString &pastaBase);

// Where a page asks for the folder and the file name apart: why they may not be joined ("" when they may):
// a name that is not a plain file name, a folder that does not exist.
QString recusaNomeNaPasta(const QString &pasta, const QString &nome);

// `digitado` as a clean absolute path (relative names inside `pastaBase`).
QString caminhoDoOperador(const QString &digitado, const QString &pastaBase);

// The folder a page proposes for the files the operator writes: his documents folder, or his home folder
// when he has none.
QString pastaPropostaArquivos();

} // namespace krd
