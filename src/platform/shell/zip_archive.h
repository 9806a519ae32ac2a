// Zip archives of a whole folder, made and read in-process (libzip): the backup and restore of a database.
//
//   shell::ZipWriteOptions o;
//   o.password = senha;                         // empty: no encryption; else AES-256 for every entry
//   o.progress = [](shell::ZipStage, int feito, int total, const QString &entrada) { return !parar; };
//   shell::ZipResult r = shell::writeZip(pasta, "/backup/x.KRD", o);
//   if (!r.ok()) ...                            // r.status says failed or cancelled, r.error why
//
// writeZip writes the archive under a temporary name beside the target, reads it back and compares every
// entry with its source file byte for byte, and only then renames it over the target: a failure or a cancel
// leaves an existing target as it was. extractZip writes into a folder that must not exist yet and removes it
// again on any failure or cancel. The password is used in memory only; it never reaches a file or a process's
// command line. Error texts are the operator's (Portuguese), with the library's detail after them.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace shell {

enum class ZipStage { Writing, Checking, Extracting };

// Called before each file of a stage (`done` files of `total` finished) and once at its end (done == total,
// empty entry). Returning false stops the operation as cancelled.
using ZipProgress = std::function<bool(ZipStage stage, int done, int total, const QString &entry)>;

struct ZipWriteOptions {
    QByteArray password;
    QString comment; // the archive's comment, UTF-8
    // Relative path ("/" separated) -> whether the file goes into the archive; null: every file.
    std::function<bool(const QString &relative)> include;
    bool recursive = true; // false: the folder's own files only
    ZipProgress progress;
};

struct ZipResult {
    enum Status { Ok, Cancelled, Failed };
    Status status = Ok;
    QString error;
    int files = 0; // files written or extracted
    bool ok() const { return status == Ok; }
};

// Every regular file below `folder` (with `recursive`, subfolders included and empty ones kept as folder
// entries; without, the folder's own files only) into the zip `target`. Symbolic links and other special
// files are left out.
ZipResult writeZip(const QString &folder, const QString &target, const ZipWriteOptions &options);

// Every entry of `archive` into `folder`, which must not exist (its parent must). Each entry's CRC is
// checked while it is read; entry names that would leave the folder (absolute, "..", backslashes, drive
// letters) refuse the whole archive. Files get the modification time the archive holds.
ZipResult extractZip(const QString &archive, const QString &folder, const QByteArray &password,
                     const ZipProgress &progress = {});

// The comment of `archive`; empty (with `error` set) when it cannot be read as a zip archive.
QString zipComment(const QString &archive, QString *error = nullptr);

} // namespace shell
