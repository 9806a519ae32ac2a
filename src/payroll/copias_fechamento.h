// CopiasFechamento: the closing's tables (KRDW9919, KRDW9934, KRDW0520, KRDW0540, KRDW0001) changed all or
// nothing. Each table taken is copied into the database folder's ".KRDFECHAMENTO.TMP" and changed there; only
// confirma() moves the copies over the folder's files, keeping links to the old ones while it does. A failure
// at any step, or an object dropped without confirma(), leaves the folder's files byte for byte as they were.
//
//   krd::OperacaoExclusiva operacao(pasta, usuario);      // the caller holds the folder alone
//   krd::CopiasFechamento copias(pasta);                  // undoes a run that died while moving its files
//   xbase::Table &cab = copias.copia("KRDW9919.DBF");
//   cab.setDeleted(r, true);
//   copias.confirma(db);                                  // packs nothing by itself
//
// The working folder, its marker and the names inside it are those of the payroll closing's run and of the
// login's recovery (data/recuperacao.h), so whichever of them comes next puts back what a run left half moved.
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

class CopiasFechamento {
public:
    // Cleans up what an earlier run left in the working folder (undoing a half-done move) and makes it.
    explicit CopiasFechamento(const QString &pasta);
    ~CopiasFechamento();
    CopiasFechamento(const CopiasFechamento &) = delete;
    CopiasFechamento &operator=(const CopiasFechamento &) = delete;

    // The working copy of a table of the folder, opened exclusively (copied on first use). A table the folder
    // does not hold throws xbase::Error when `obrigatoria`, and gives nullptr otherwise.
    xbase::Table *copia(const QString &nome, bool obrigatoria = true);
    // Whether the folder holds the table (it may not be copied yet).
    bool existe(const QString &nome) const;

    // Writes the copies to the disk and moves them over the folder's files. The connection lets go of the
    // files first; the processing module's month-control tables are closed (they reopen when next used).
    // A failure puts back every file already moved and throws.
    void confirma(sql::Connection &db);

    // Undoes a run that died while moving its copies (the marker is there) and removes the working folder.
    static void recupera(const QString &pasta);

private:
    void descarta();

    QString m_pasta;
    QString m_aparte;
    QStringList m_nomes;                                        // in the order they were copied
    QHash<QString, QString> m_origem;                           // name -> the folder's file
    std::map<QString, std::unique_ptr<xbase::Table>> m_tabelas; // name -> its working copy
    bool m_confirmado = false;
};

} // namespace krd
