// ClosingCopies: the closing's tables (KRDW9919, KRDW9934, KRDW0520, KRDW0540, KRDW0001) changed all or
// nothing. Each table taken is copied into the database folder's ".KRDFECHAMENTO.TMP" and changed there; only
// commit() moves the copies over the folder's files, keeping links to the old ones while it does. A failure
// at any step, or an object dropped without commit(), leaves the folder's files byte for byte as they were.
//
//   krd::OperacaoExclusiva operacao(pasta, usuario);   // the caller holds the folder alone
//   krd::ClosingCopies copies(pasta);                  // undoes a run that died while moving its files
//   xbase::Table *cab = copies.copy("KRDW9919.DBF");
//   cab->setDeleted(r, true);
//   copies.commit(db);                                 // packs nothing by itself
//
// The working folder, its marker and the names inside it are those of the payroll closing's run and of the
// login's recovery (data/recuperacao.h), so whichever of them comes next puts back what a run left half
// moved.
//
// Every write goes through the table engine's I/O seam (platform/xbase/io.h).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace sql {
class Connection;
}
namespace xbase {
class Table;
}

namespace krd {

class ClosingCopies {
public:
    // Cleans up what an earlier run left in the working folder (undoing a half-done move) and makes it.
    explicit ClosingCopies(const QString &pasta);
    ~ClosingCopies();
    ClosingCopies(const ClosingCopies &) = delete;
    ClosingCopies &operator=(const ClosingCopies &) = delete;

    // The working copy of a table of the folder, opened exclusively (copied on first use). A table the folder
    // does not hold throws xbase::Error when `obrigatoria`, and gives nullptr otherwise.
    xbase::Table *copy(const QString &nome, bool obrigatoria = true);
    // Whether the folder holds the table (it may not be copied yet).
    bool exists(const QString &nome) const;

    // Writes the copies to the disk and moves them over the folder's files. The connection lets go of the
    // files first; the processing module's month-control tables are closed (they reopen when next used).
    // A failure puts back every file already moved and throws.
    void commit(sql::Connection &db);

    // Undoes a run that died while moving its copies (the marker is there) and removes the working folder.
    static void recover(const QString &pasta);

private:
    void discard();

    QString m_folder;
    QString m_workFolder;
    QStringList m_names;                                       // in the order they were copied
    QHash<QString, QString> m_origin;                          // name -> the folder's file
    std::map<QString, std::unique_ptr<xbase::Table>> m_tables; // name -> its working copy
    bool m_committed = false;
};

} // namespace krd
