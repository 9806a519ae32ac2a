// What an interrupted month opening or rebuild left in a database folder, finished or undone before anything
// else uses the folder.
//
// The month opening prepares the new month's files in a folder of its own (kPastaAbertura). Once every file
// is on the disk it writes there the list of names it is about to move into the database folder
// (kListaPublicar) and moves them, the payroll table 02 of the new month last: that table is what marks a
// month as opened, for the opening and for the session alike. An undo renames the list to kListaDesfazer
// first.
//   - list to publish present: the move is completed (the month ends fully open), and the files it names
//     after kPrefixoRetirar (a December that a new year's January replaces) are removed from the folder;
//   - undo list present: the names already moved are removed from the database folder again;
//   - no list: only copies are there, the working month's files are untouched: the folder is removed.
//
// The rebuild copies the next month's tables aside (kPastaReconstrucao) and writes kListaCopias (copy and
// original names) once every copy is on the disk, before it changes any table; it removes the list when it is
// done. A list left there means the rebuild died half way: the copies are put back over the tables.
// Without the list the tables were never changed and the copies are removed.
//
// The payroll closing and the removals of generated payrolls change copies of their tables in
// kClosingFolder ("NOVO." + name) and, at their end, commit them (commitClosingFiles): every file about to be
// replaced is set aside there as "ANTIGO." + name (a second link, or a copy where the file system has none),
// written to the disk and its size checked; then the marker kClosingMarker lists each file with its size, or
// as new when the folder did not hold it; then the copies are moved over the files. The marker left there
// means the run died while moving: the old files are put back, each only when it has the size the marker
// gives, and the files the run added are removed. Without the marker the folder's files were never touched
// and the working folder is removed.
//
// The restore of a backup extracts the archive into a folder beside the database folder ("<pasta>.restaura-
// <pid>"), moves the folder's files into another one beside it ("<pasta>.anterior-<pid>") and the restored
// ones in. Before the first move it writes kListaRestauracao in the database folder: the two folders' names,
// the names it moves out ("A") and in ("N"); it removes the list once every file is in place. The list left
// there means the restore died while moving: the restored files go back out and the old ones come back.
// Folders beside the database of a restore that is not running are removed.
//
// Every operation goes through the table engine's I/O seam (platform/xbase/io.h). The caller holds the
// database folder exclusively (OperacaoExclusiva).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace krd {

inline constexpr char kPastaAbertura[] = ".KRDABERTURA.TMP";
inline constexpr char kPastaReconstrucao[] = ".KRDRECONSTRUCAO.TMP";
inline constexpr char kListaPublicar[] = "PUBLICAR.LST";
inline constexpr char kListaDesfazer[] = "DESFAZER.LST";
inline constexpr char kListaCopias[] = "COPIAS.LST";
// A line of kListaPublicar naming a file of the database folder that the run moves aside once its own files
// are in (the completed run removes it, an undone one puts it back).
inline constexpr char kPrefixoRetirar[] = "-";
inline constexpr char kClosingFolder[] = ".KRDFECHAMENTO.TMP";
inline constexpr char kClosingMarker[] = "CONFIRMANDO";
inline constexpr char kClosingOldPrefix[] = "ANTIGO.";
inline constexpr char kClosingNewPrefix[] = "NOVO.";
inline constexpr char kListaRestauracao[] = ".KRDRESTAURA.LST";
inline constexpr char kSufixoRestaura[] = ".restaura-";
inline constexpr char kSufixoAnterior[] = ".anterior-";

// Whether `pasta` holds a leftover of an interrupted opening, rebuild, closing or removal of payrolls.
bool HaOperacaoInterrompida(const QString &pasta);

// Finishes or undoes the leftovers (see above). Returns the operator's texts of what was done (empty when
// there was nothing). Throws xbase::Error when a file cannot be moved; the leftover then stays for a later
// run, never removed with the only copy of a file.
QStringList RecuperaOperacaoInterrompida(const QString &pasta);

// What an operation of an upper layer left half done in a database folder and undoes itself (the payroll's
// mass update and its journal): registered once by the program, run by the session's opening of a folder after
// the leftovers above. Each returns the operator's texts.
using RecuperacaoAoAbrir = std::function<QStringList(const QString &pasta)>;
void registraRecuperacaoAoAbrir(RecuperacaoAoAbrir recupera);
QStringList RecuperaAoAbrir(const QString &pasta);

// The restore's part of RecuperaOperacaoInterrompida alone (the backup and the restore run it first).
QStringList recoverInterruptedRestore(const QString &pasta);

// The closing's part of RecuperaOperacaoInterrompida alone (the closing and the removals run it first).
QStringList recoverInterruptedClosing(const QString &pasta);

// One file of a closing's commit: the copy "NOVO." + `nome` in the working folder replaces `destino`, a file
// of the database folder (which may not exist yet).
struct ClosingFile {
    QString nome;
    QString destino;
};

// Moves the copies in the working folder of `pasta` over their files, all or nothing (see above). A failure
// puts back what was moved and throws xbase::Error; a run that dies is undone by recoverInterruptedClosing.
// The working folder is removed once the files are in place.
void commitClosingFiles(const QString &pasta, const QList<ClosingFile> &arquivos);

// Writes a list of lines into `caminho` (a new file) and puts it on the disk, through the I/O seam.
void GravaLista(const QString &caminho, const QStringList &linhas);

} // namespace krd
