#include "platform/sql/values.h"

#include "platform/sql/capture.h"
#include "platform/sql/dbf_vtab.h"

#include <QDate>
#include <QDateTime>
#include <cstring>
#include <sqlite3.h>

namespace sql::values {

QString isoDate(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

QString isoDateTime(const QDateTime &dateTime)
{
    if (dateTime.time() == QTime(0, 0))
        return isoDate(dateTime.date());
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// The text form of a value, or a null QString for values SQLite holds natively (and for nulls).
QString textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return isoDate(value.toDate());
    case QMetaType::QDateTime:
        return isoDateTime(value.toDateTime());
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

bool isNull(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::QDate)
        return !value.toDate().isValid();
    if (value.typeId() == QMetaType::QDateTime)
        return !value.toDateTime().isValid();
    return false;
}

} // namespace

int bind(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (isNull(value))
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::ULongLong:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    default: {
        const QByteArray utf8 = textOf(value).toUtf8();
        return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

void resultNumber(sqlite3_context *ctx, double d)
{
    // Whole numbers travel as integers: 3 and 3.0 then print and compare alike.
    if (d == double(qint64(d)) && d > -9.0e15 && d < 9.0e15)
        sqlite3_result_int64(ctx, qint64(d));
    else
        sqlite3_result_double(ctx, d);
}

void result(sqlite3_context *ctx, const QVariant &value)
{
    if (isNull(value)) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_result_int(ctx, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_result_int64(ctx, value.toLongLong());
        return;
    case QMetaType::Double:
        resultNumber(ctx, value.toDouble());
        return;
    default: {
        const QByteArray utf8 = textOf(value).toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

Kind kindOf(const char *decl)
{
    if (!decl)
        return Kind::Storage;
    // Declared types carry the width: "DATETEXT(8,0)".
    auto is = [decl](const char *type) {
        const size_t n = std::strlen(type);
        return !std::strncmp(decl, type, n) && (decl[n] == 0 || decl[n] == '(');
    };
    if (is(decltypes::Date))
        return Kind::Date;
    if (is(decltypes::DateTime))
        return Kind::DateTime;
    if (is(decltypes::Logical))
        return Kind::Logical;
    if (is(decltypes::Number) || is(decltypes::Real))
        return Kind::Number;
    if (is(decltypes::Integer))
        return Kind::Integer;
    return Kind::Storage;
}

QVariant column(sqlite3_stmt *stmt, int index)
{
    return column(stmt, index, kindOf(sqlite3_column_decltype(stmt, index)));
}

QVariant column(sqlite3_stmt *stmt, int index, Kind declared)
{
    Cell cell;
    std::string bytes;
    // The column's value taken once and read through the value calls, which are cheaper than the column calls
    // (a connection serves one thread, so the unprotected value is safe to read).
    capture(sqlite3_column_value(stmt, index), declared, cell, bytes);
    return convert(cell, bytes, declared);
}

void capture(sqlite3_value *value, Kind declared, Cell &cell, std::string &bytes)
{
    const Captured c = inspect(value, declared);
    cell.tag = c.tag;
    switch (c.tag) {
    case Cell::Null:
        break;
    case Cell::Double:
        cell.real = c.real;
        break;
    case Cell::Bool:
    case Cell::Int32:
    case Cell::Int64:
        cell.integer = c.integer;
        break;
    case Cell::Text:
    case Cell::Blob:
        cell.noData = c.data == nullptr;
        cell.text.offset = quint32(bytes.size());
        cell.text.length = quint32(c.length);
        if (c.length > 0)
            bytes.append(static_cast<const char *>(c.data), size_t(c.length));
        break;
    }
}

QVariant convert(const Cell &cell, const std::string &bytes, Kind declared)
{
    return convert(cell, bytes.data(), declared);
}

QVariant convert(const Cell &cell, const char *base, Kind declared)
{
    const bool hasBytes = cell.tag == Cell::Text || cell.tag == Cell::Blob;
    const char *z = !hasBytes || cell.noData ? nullptr : base + cell.text.offset;
    const int n = hasBytes ? int(cell.text.length) : 0;
    auto text = [&] { return QString::fromUtf8(z, n); };
    switch (cell.tag) {
    case Cell::Null:
        return QVariant();
    case Cell::Bool:
        return QVariant(cell.integer != 0);
    case Cell::Double:
        return QVariant(cell.real);
    case Cell::Int32:
        return QVariant(int(cell.integer));
    case Cell::Int64:
        return QVariant(qlonglong(cell.integer));
    case Cell::Blob:
        return QVariant(QByteArray(z, n));
    case Cell::Text:
        break;
    }
    if (declared == Kind::Date) {
        // The usual 'yyyy-mm-dd' read straight from its digits; anything else as Qt reads it.
        auto digit = [z](int i) { return z[i] >= '0' && z[i] <= '9'; };
        if (n == 10 && z[4] == '-' && z[7] == '-' && digit(0) && digit(1) && digit(2) && digit(3) && digit(5) &&
            digit(6) && digit(8) && digit(9)) {
            auto number = [z](int i, int k) {
                int v = 0;
                for (int j = i; j < i + k; ++j)
                    v = v * 10 + (z[j] - '0');
                return v;
            };
            const QDate d(number(0, 4), number(5, 2), number(8, 2));
            if (d.isValid())
                return QVariant(d);
        }
        const QDate d = QDate::fromString(text().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(text());
    }
    if (declared == Kind::DateTime) {
        const QString t = text();
        QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDate::fromString(t, Qt::ISODate).startOfDay();
        return dt.isValid() ? QVariant(dt) : QVariant(t);
    }
    return QVariant(text());
}

} // namespace sql::values
