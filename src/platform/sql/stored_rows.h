// sql::StoredRows: the rows of a result kept as SQLite gave them, made into Qt values only when read.
//
// A query's rows are read when it opens, but a window or a report reads few of their values (a grid the rows
// on screen, a report the columns it prints, row after row). Each row is kept as one run of bytes in a large
// block: per column a tag, then its number (8 bytes) or its text's length and bytes. value() and row() make
// exactly the QVariants Statement::value() and row() make of the same values.
//
//     std::shared_ptr<sql::StoredRows> rows = statement.readStored();
//     QVariant v = rows->value(12, 3);
#pragma once

#include <QByteArray>
#include <QVariant>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace sql {

class StoredRows {
public:
    // `kinds`: per column its values::Kind.
    explicit StoredRows(const QByteArray &kinds);
    ~StoredRows();
    StoredRows(const StoredRows &) = delete;
    StoredRows &operator=(const StoredRows &) = delete;

    int columnCount() const { return int(m_kinds.size()); }
    qsizetype size() const { return qsizetype(m_rows.size()); }

    // Appends the row the statement stands on: its first columnCount() columns, and the `keys` columns that
    // follow them as the values to order the rows by (see sortByKeys).
    void append(sqlite3_stmt *stmt, int keys = 0);
    // Puts the rows in the order of their keys as SQLite's ORDER BY puts them (a key's value compared as
    // SQLite compares values of the BINARY collation, one `descending` entry per key); rows of equal keys
    // keep the order they came in, as they do in SQLite's sorter.
    void sortByKeys(const std::vector<bool> &descending);

    QVariant value(qsizetype row, int column) const;
    // The values of a row from column `from` on.
    QVariantList row(qsizetype row, int from = 0) const;
    // Where each column of a row starts, for reading several of its values one at a time (columnCount()
    // entries).
    void cellsOf(qsizetype row, std::vector<const char *> &cells) const;
    QVariant valueAt(const char *cell, int column) const;
    // A text's bytes as SQLite gave them, for a caller that makes its texts itself; false for other values.
    bool textAt(const char *cell, const char *&bytes, int &length) const;

private:
    struct Block;
    // A new block with room for `n` more bytes of the row being appended, whose first `rowSoFar` bytes
    // (just before m_write) move along.
    void grow(size_t n, size_t rowSoFar);

    QByteArray m_kinds;
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<const char *> m_rows; // where each row starts
    std::vector<const char *> m_keys; // where each row's keys start (sortByKeys)
    char *m_write = nullptr;          // the current block's free bytes
    char *m_end = nullptr;
    size_t m_blockBytes = 0; // the size of the last block made
};

} // namespace sql
