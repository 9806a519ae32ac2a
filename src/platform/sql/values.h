// Values between Qt and SQLite. Dates live in SQLite as ISO text so that =, <, BETWEEN and ORDER BY compare
// them chronologically; a date-time at midnight is written as a plain date, so a date-time parameter equals
// the date column it was taken from.
#pragma once

#include <QVariant>
#include <string>

struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace sql::values {

QString isoDate(const QDate &date);
QString isoDateTime(const QDateTime &dateTime);

// Binds `value` to parameter `index`; returns an SQLite result code.
int bind(sqlite3_stmt *stmt, int index, const QVariant &value);
// Sets the result of a function or of a virtual-table column.
void result(sqlite3_context *ctx, const QVariant &value);
void resultNumber(sqlite3_context *ctx, double value);
// Reads a result column as the declared type asks (see decltypes in dbf_vtab.h); expressions by storage
// class.
QVariant column(sqlite3_stmt *stmt, int index);
// The same with the column's declared type worked out once per statement (kindOf its decltype, which may be
// null).
enum class Kind : unsigned char { Storage, Date, DateTime, Logical, Number, Integer };
Kind kindOf(const char *declType);
QVariant column(sqlite3_stmt *stmt, int index, Kind kind);

// column() in two steps, so that the QVariant can be made later or on another thread: capture() takes what the
// conversion needs out of SQLite (texts and blobs appended to `bytes`), convert() makes the value.
struct Cell {
    union {
        qint64 integer; // Bool, Int32, Int64
        double real;    // Double
        struct {
            quint32 offset; // Blob, Text: where in `bytes`
            quint32 length;
        } text;
    };
    enum Tag : unsigned char { Null, Bool, Double, Int32, Int64, Blob, Text } tag = Null;
    bool noData = false; // Blob: SQLite gave no pointer (an empty blob)
};
void capture(sqlite3_value *value, Kind kind, Cell &cell, std::string &bytes);
QVariant convert(const Cell &cell, const std::string &bytes, Kind kind);
// The same with the texts' offsets counted from `base`.
QVariant convert(const Cell &cell, const char *base, Kind kind);

} // namespace sql::values
