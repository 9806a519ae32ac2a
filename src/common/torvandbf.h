// TTorvanDBF: small FoxPro working tables of the file generators (line pieces and keys), described by text
// lines, filled value by value and searched by key.
//
//   TTorvanDBF dbf;
//   dbf.DefinirIndice("inda", "C1");
//   dbf.CriarOuAbrirTabela(folder, "TAB_AP.DBF", {"\"C1\",\"CHAR\",\"64\""});
//   dbf.LimparValores(); dbf.IncluirValor(line); dbf.GravarRegistro();
//   if (dbf.LocalizarChave("inda", line)) ...
//   dbf.ApagarTabela(folder, "TAB_AP.DBF");
//
// The database is the folder holding the tables; a table name is a plain file name found there without regard
// to letter case (".DBF" is added when it has no extension). The index is kept in memory by the table engine
// (no index file is written): its fields are those given to DefinirIndice, and a key of several fields is their
// values one after the other at their full widths.
#pragma once

#include "platform/xbase/table.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace krd {

class TTorvanDBF {
public:
    TTorvanDBF();
    ~TTorvanDBF();
    TTorvanDBF(const TTorvanDBF &) = delete;
    TTorvanDBF &operator=(const TTorvanDBF &) = delete;

    // The index a new table will get; its fields are separated by ";" or "+".
    void DefinirIndice(const QString &indexName, const QString &indexFields);
    // Opens the table when it exists ("Erro ao Abrir Tabela!" when it cannot be opened), otherwise creates it
    // from the definition lines, closed ("Erro ao Criar Tabela" when it cannot be created). A definition line
    // without name, type or size, or with a type other than CHAR, NUMERIC or DATE, shows its message and throws
    // SilentAbort.
    void CriarOuAbrirTabela(const QString &databaseName, const QString &tableName, const QStringList &definitions);
    void LimparValores();
    void IncluirValor(const QString &value);
    // Appends the values as a record (numbers as decimal text with "." or ",", dates as dd/mm/yyyy). Throws
    // xbase::Error for more values than columns, a value its column cannot hold, or a table that is not there.
    void GravarRegistro();
    // Whether a record has the key; throws xbase::Error for an index other than the defined one.
    bool LocalizarChave(const QString &indexName, const QString &key);
    // Deletes the table (and memo); throws xbase::Error when it is missing or in use.
    void ApagarTabela(const QString &databaseName, const QString &tableName);
    // Forgets the index; throws xbase::Error when it is not the defined one.
    void ApagarIndice(const QString &indexName);

    QString tablePath() const { return m_path; }
    bool isOpen() const { return m_table != nullptr; }
    const QStringList &valores() const { return m_values; }

private:
    void openTable();

    std::unique_ptr<xbase::Table> m_table;
    QString m_path;
    QStringList m_values;
    QString m_indexName;
    QString m_indexFields;
};

} // namespace krd
