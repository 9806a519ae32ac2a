// The `dbf` virtual-table module: SQLite reads and writes our DBF files through xbase::Table.
#pragma once

#include <QtGlobal>

struct sqlite3;

namespace sql {

// Registers the module "dbf" on `db`. `statements` counts the statements the connection started: a table
// looks at its file again (changed by someone else? replaced?) once per statement. Returns an SQLite result
// code.
int registerDbfModule(sqlite3 *db, const quint64 *statements);

// Declared column types, followed by "(length,decimals)": SQLite takes its affinity from them, and the result
// layer its value type.
namespace decltypes {
inline constexpr const char *Text = "TEXT";       // C: right-trimmed text, blank = NULL
inline constexpr const char *Memo = "MEMOTEXT";   // M: as C, without a width
inline constexpr const char *Number = "NUMINT";   // N without decimals: INTEGER affinity, read as double
inline constexpr const char *Real = "REAL";       // N with decimals, F, B, Y: read as double
inline constexpr const char *Integer = "INTEGER"; // I
inline constexpr const char *Date = "DATETEXT";   // D: 'yyyy-mm-dd', TEXT affinity, read as QDate
inline constexpr const char *DateTime = "DATETIMETEXT"; // T: 'yyyy-mm-dd hh:mm:ss', read as QDateTime
inline constexpr const char *Logical = "LOGICALINT";    // L: 1/0, read as bool
} // namespace decltypes

} // namespace sql
