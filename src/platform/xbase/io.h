// The file operations of the table engine, behind one seam so that tests can force a failure at any write,
// truncation, sync or rename, and prove that a failed operation leaves the table whole.
#pragma once

#include <QString>
#include <functional>

namespace xbase::io {

enum class Op { Write, Truncate, Sync, Rename, Remove };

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

// Copies `from` to `to` through this seam (its writes and sync can be failed). The copy keeps the permissions
// and, where the user may, the group of its source. `replace` allows an existing target (otherwise it must
// not exist); without `syncData` the caller syncs the copy later (syncFile). On a failure the partial target
// is removed; xbase::Error names the file.
void copyFile(const QString &from, const QString &to, bool replace = false, bool syncData = true);
// Writes a file's data to the disk.
void syncFile(const QString &path);

} // namespace xbase::io
