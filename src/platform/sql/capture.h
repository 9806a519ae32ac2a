// What a value of a result is, as the SQL layer hands it to the program: the one place that decides it, for
// values made at once (values::capture) and for rows kept for later (StoredRows). Internal to the SQL layer.
#pragma once

#include "platform/sql/values.h"

#include <cstddef>
#include <sqlite3.h>

namespace sql::values {

struct Captured {
    Cell::Tag tag = Cell::Null;
    qint64 integer = 0;         // Bool, Int32, Int64
    double real = 0;            // Double
    const void *data = nullptr; // Blob, Text: SQLite's bytes, valid until the statement steps again
    int length = 0;
};

inline Captured inspect(sqlite3_value *value, Kind declared)
{
    Captured c;
    const int kind = sqlite3_value_type(value);
    // Nearly every value is one of the first three.
    if (kind == SQLITE_NULL) {
        c.tag = Cell::Null;
    } else if (declared == Kind::Number && (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT)) {
        c.tag = Cell::Double;
        c.real = sqlite3_value_double(value);
    } else if (kind == SQLITE_TEXT && declared != Kind::Logical) {
        // A text's bytes as SQLite holds them (UTF-8, the database's encoding): asked for as text, SQLite
        // would first copy a text read from a sorted result to give it a closing zero.
        c.tag = Cell::Text;
        c.data = sqlite3_value_blob(value);
        c.length = sqlite3_value_bytes(value);
    } else if (declared == Kind::Date || declared == Kind::DateTime) {
        c.tag = Cell::Text;
        c.data = sqlite3_value_text(value); // a number in a date column: its text
        c.length = sqlite3_value_bytes(value);
    } else if (declared == Kind::Logical) {
        c.tag = Cell::Bool;
        c.integer = sqlite3_value_int64(value) != 0;
    } else if (declared == Kind::Integer && kind == SQLITE_INTEGER) {
        c.tag = Cell::Int32;
        c.integer = sqlite3_value_int64(value);
    } else if (kind == SQLITE_INTEGER) {
        c.tag = Cell::Int64;
        c.integer = sqlite3_value_int64(value);
    } else if (kind == SQLITE_FLOAT) {
        c.tag = Cell::Double;
        c.real = sqlite3_value_double(value);
    } else {
        c.tag = Cell::Blob;
        c.data = sqlite3_value_blob(value);
        c.length = sqlite3_value_bytes(value);
    }
    return c;
}

// The values of the row a statement stands on. SQLite hands them out from one array, in column order: where
// the first, the second and the last are tell where every one is, and the call per value (a third of the time
// taken to take a large result out of SQLite) is saved. A row whose values are not where that says is read
// value by value.
class RowValues {
public:
    RowValues(sqlite3_stmt *stmt, int n) : m_stmt(stmt)
    {
        if (n > 2) {
            char *const base = reinterpret_cast<char *>(sqlite3_column_value(stmt, 0));
            const ptrdiff_t stride = reinterpret_cast<char *>(sqlite3_column_value(stmt, 1)) - base;
            if (stride > 0 &&
                reinterpret_cast<char *>(sqlite3_column_value(stmt, n - 1)) == base + (n - 1) * stride) {
                m_base = base;
                m_stride = stride;
            }
        }
    }
    sqlite3_value *operator[](int i) const
    {
        sqlite3_value *const v = m_base ? reinterpret_cast<sqlite3_value *>(m_base + i * m_stride)
                                        : sqlite3_column_value(m_stmt, i);
        Q_ASSERT(v == sqlite3_column_value(m_stmt, i));
        return v;
    }

private:
    sqlite3_stmt *m_stmt;
    char *m_base = nullptr;
    ptrdiff_t m_stride = 0;
};

} // namespace sql::values
