// The file operations of the table engine, behind one seam so that tests can force a failure at any write,
// truncation, sync or rename, and prove that a failed operation leaves the table whole.
#pragma once

#include <QString>
#include <functional>

class QFile;

namespace xbase::io {

enum class Op { Write, Truncate, Sync, Rename, Remove, Link, Create };

enum class Fault {
    None,  // the operation runs
    Fail,  // the operation fails without touching the file
    Short, // a write stores its first half, then fails (a full disk or a lost connection)
};

// Called before each operation with the file it touches (for Rename, the target). Empty = no faults.
using FaultHook = std::function<Fault(Op op, const QString &path)>;
void setFaultHook(FaultHook hook);

// Positional I/O on a file descriptor; every failure throws xbase::Error naming `path`.
void writeAt(int fd, const QString &path, const void *data, qint64 length, qint64 offset);
// Reads up to `length` bytes; returns how many were read (fewer at the end of the file).
qint64 readAt(int fd, const QString &path, void *data, qint64 length, qint64 offset);
void truncate(int fd, const QString &path, qint64 length);
void sync(int fd, const QString &path);
void rename(const QString &from, const QString &to);
void remove(const QString &path);
qint64 size(int fd, const QString &path);
// Whether a file lies on a local disk, where a map of it shows every write at once and a file open may be
// replaced. Network file systems keep mapped pages without asking the server again; any file system not known
// here is taken as one.
bool onLocalDisk(int fd);

// Copies `from` to `to` through this seam (its writes and sync can be failed). The copy keeps the permissions
// and, where the user may, the group of its source. `replace` allows an existing target (otherwise it must
// not exist); without `syncData` the caller syncs the copy later (syncFile). On a failure the partial target
// is removed; xbase::Error names the file.
void copyFile(const QString &from, const QString &to, bool replace = false, bool syncData = true);
// Writes a file's data to the disk.
void syncFile(const QString &path);
// Writes a folder's entries (names made, renamed or removed in it) to the disk.
void syncFolder(const QString &path);
// A second name for a file (a hard link); fails where the file system has none.
void link(const QString &from, const QString &to);

// The permission bits every table (".DBF") of `pasta` allows, 0600 when it has none: the most a file holding
// CPFs, PIS or accounts made from that database may allow.
int modoDasTabelas(const QString &pasta);
// The mode of the files holding CPFs, PIS or accounts the process writes (AtomicFile's Sigiloso); 0600 until
// a run sets its database's (modoDasTabelas).
void defineModoSigiloso(int modo);
int modoSigiloso();

// Opens `path` for reading into `f` only when it is a regular file (a link is followed to what it names): a
// pipe, a device or a folder is refused at once, never waited on. Throws xbase::Error naming the file, with
// the operator's text.
void abreParaLeitura(QFile &f, const QString &path);

// How readable a file AtomicFile writes may be.
enum class Acesso {
    Usual,    // the former file's permissions; a new one gets the usual ones
    Sigiloso, // it holds CPFs, PIS or accounts: never more than modoSigiloso(), whatever the umask
};

// Removes the temporary files AtomicFile left beside `path` in a run that died (a process killed midway); a
// temporary file a live writer holds is kept. Every AtomicFile does so for its own target when it starts.
void removeTemporariosAbandonados(const QString &path);

// A small file replaced whole or not at all. The data goes to a temporary file beside the target; commit()
// writes it to the disk, checks that the file holds every byte, renames it over the target and writes the
// folder to the disk. Any shortfall (a full disk, an I/O error) throws xbase::Error naming the file, and the
// former file stays as it was; an object dropped without commit() removes its temporary file. The new file
// keeps the former one's permissions and group (a new one gets the usual ones). A symbolic link, a folder, a
// pipe or a device at the target is refused (xbase::Error), never followed nor replaced: what replaces the
// target is always the plain file written. The temporary file is held (an OFD lock) while it is written, so
// that the next writer of the same target removes those of a dead one, and only those.
// A large file's data is sent to the disk while it is written, so that commit() waits for its last part only;
// a large former file is given back to the system apart from the caller (see commit()).
//
//   xbase::io::AtomicFile f(path);   // throws when the temporary file cannot be made
//   f.write(bytes);
//   f.commit();
class AtomicFile {
public:
    explicit AtomicFile(const QString &path, Acesso acesso = Acesso::Usual);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    void write(const QByteArray &bytes);
    void commit();
    // Drops what was written; the former file stays.
    void discard();
    bool isOpen() const { return m_fd >= 0; }
    // The file it replaces.
    const QString &path() const { return m_path; }

private:
    QString m_path;
    QString m_target; // the absolute path
    QString m_temp;
    int m_fd = -1;
    qint64 m_written = 0;
    qint64 m_enviado = 0; // bytes whose writing to the disk has been started
    qint64 m_anterior = -1; // the size of the file it replaces; -1: none
};

// The whole file at once, through AtomicFile.
void writeFile(const QString &path, const QByteArray &bytes, Acesso acesso = Acesso::Usual);

} // namespace xbase::io
