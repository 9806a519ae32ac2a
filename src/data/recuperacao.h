// What an interrupted month opening or rebuild left in a database folder, finished or undone before anything
// else uses the folder.
//
// The month opening prepares the new month's files in a folder of its own (kPastaAbertura). Once every file
// is on the disk it writes there the list of names it is about to move into the database folder
// (kListaPublicar) and moves them, the payroll table 02 of the new month last: that table is what marks a
// month as opened, for the opening and for the session alike. An undo renames the list to kListaDesfazer
// first.
//   - list to publish present: the move is completed (the month ends fully open);
//   - undo list present: the names already moved are removed from the database folder again;
//   - no list: only copies are there, the working month's files are untouched: the folder is removed.
//
// The rebuild copies the next month's tables aside (kPastaReconstrucao) and writes kListaCopias (copy and
// original names) once every copy is on the disk, before it changes any table; it removes the list when it is
// done. A list left there means the rebuild died half way: the copies are put back over the tables.
// Without the list the tables were never changed and the copies are removed.
//
// The payroll closing and the removals of generated payrolls change copies of their tables in
// kClosingFolder and, at their end, write kClosingMarker, link the old files there as "ANTIGO." + name
// and move the copies over them. The marker left there means the run died while moving: the old files are put
// back. Without it the folder's files were never touched and the copies are removed.
//
// Every operation goes through the table engine's I/O seam (platform/xbase/io.h). The caller holds the
// database folder exclusively (OperacaoExclusiva).
#pragma once

#include <QString>
#include <QStringList>

namespace krd {

inline constexpr char kPastaAbertura[] = ".KRDABERTURA.TMP";
inline constexpr char kPastaReconstrucao[] = ".KRDRECONSTRUCAO.TMP";
inline constexpr char kListaPublicar[] = "PUBLICAR.LST";
inline constexpr char kListaDesfazer[] = "DESFAZER.LST";
inline constexpr char kListaCopias[] = "COPIAS.LST";
inline constexpr char kClosingFolder[] = ".KRDFECHAMENTO.TMP";
inline constexpr char kClosingMarker[] = "CONFIRMANDO";
inline constexpr char kClosingOldPrefix[] = "ANTIGO.";

// Whether `pasta` holds a leftover of an interrupted opening, rebuild, closing or removal of payrolls.
bool HaOperacaoInterrompida(const QString &pasta);

// Finishes or undoes the leftovers (see above). Returns the operator's texts of what was done (empty when
// there was nothing). Throws xbase::Error when a file cannot be moved; the leftover then stays for a later
// run, never removed with the only copy of a file.
QStringList RecuperaOperacaoInterrompida(const QString &pasta);

// The closing's part of RecuperaOperacaoInterrompida alone (the closing and the removals run it first).
QStringList recoverInterruptedClosing(const QString &pasta);

// Writes a list of lines into `caminho` (a new file) and puts it on the disk, through the I/O seam.
void GravaLista(const QString &caminho, const QStringList &linhas);

} // namespace krd
