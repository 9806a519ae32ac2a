// One fuzz input run through the table reader: the first two bytes give the length of the table file, the
// rest is its memo file. Every value of every record is decoded, also through the field readers (on a copy of
// the record of its exact size, so that a read beyond it shows), and the first field looked up. Only
// xbase::Error may come out of the engine, and the readers must give what value() gives; anything else (a
// crash, a sanitizer report, std::logic_error) is a fault.
#pragma once

#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace xbase_fuzz {

// The field's value read through its reader from `record`, as value() gives it; thrown when the reader throws.
inline QVariant readerValue(const xbase::Table &t, const std::string &record, int recno, int field)
{
    using xbase::FieldType;
    switch (t.fields()[field].type) {
    case FieldType::Character: {
        const xbase::TextReader reader(t, field);
        QString text;
        const bool read = reader.read(record.data(), text);
        // The read into a buffer of the field's length gives the same characters; so does the read into a
        // place of the size it tells, which writes nothing beyond.
        std::u16string buffer(size_t(reader.length()), u'\0');
        const int lidos = reader.read(record.data(), buffer.data());
        const int n = reader.size(record.data());
        std::u16string lugar(size_t(n) + 8, u'\xfffe');
        reader.read(record.data(), n, lugar.data());
        if (lidos != (read ? text.size() : 0) || QStringView(buffer.data(), lidos) != QStringView(text) ||
            n != lidos || QStringView(lugar.data(), n) != QStringView(text) ||
            lugar.find_first_not_of(u'\xfffe', size_t(n)) != std::u16string::npos)
            return QStringLiteral("(the reads of a text differ)");
        return read ? QVariant(text) : QVariant();
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        double v = 0;
        return xbase::NumberReader(t, field).read(record.data(), recno, v) ? QVariant(v) : QVariant();
    }
    case FieldType::Date: {
        int ymd = 0;
        return xbase::DateReader(t, field).read(record.data(), recno, ymd) ? QVariant(QDate(ymd / 10000, ymd / 100 % 100, ymd % 100))
                                                                           : QVariant();
    }
    case FieldType::Logical: {
        const xbase::Table::Logical l = xbase::LogicalReader(t, field).read(record.data(), recno);
        return l == xbase::Table::Logical::Null ? QVariant() : QVariant(l == xbase::Table::Logical::True);
    }
    default:
        return t.value(recno, field);
    }
}

// Values equal, numbers bit for bit.
inline bool same(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a.isValid() == b.isValid() && a == b;
}

inline void writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
}

// `folder` receives the files F.DBF, F.DBT and F.FPT.
inline void runOne(const uint8_t *data, size_t size, const QString &folder)
{
    constexpr int kMaxRecordsVisited = 2000;
    constexpr int kMaxFindFields = 1;
    if (size < 2)
        return;
    const size_t split = std::min(size - 2, size_t(data[0] | (data[1] << 8)));
    const QString dbf = folder + QStringLiteral("/F.DBF");
    writeFile(dbf, data + 2, split);
    writeFile(folder + QStringLiteral("/F.DBT"), data + 2 + split, size - 2 - split);
    writeFile(folder + QStringLiteral("/F.FPT"), data + 2 + split, size - 2 - split);
    try {
        auto t = xbase::Table::open(dbf, xbase::OpenMode::ReadOnly);
        const int count = std::min(t->recordCount(), kMaxRecordsVisited);
        std::string record;
        for (int r = 1; r <= count; ++r) {
            (void)t->isDeleted(r);
            try {
                t->recordBytes(r, record);
            } catch (const xbase::Error &) {
                record.clear();
            }
            for (int f = 0; f < t->fields().size(); ++f) {
                QVariant value;
                bool failed = false;
                try {
                    value = t->value(r, f);
                } catch (const xbase::Error &) {
                    failed = true;
                }
                if (record.empty())
                    continue;
                QVariant read;
                bool readFailed = false;
                try {
                    read = readerValue(*t, record, r, f);
                } catch (const xbase::Error &) {
                    readFailed = true;
                }
                if (readFailed != failed || (!failed && !same(read, value)))
                    throw std::logic_error("a field reader differs from value()");
            }
        }
        for (int f = 0; f < std::min<int>(kMaxFindFields, int(t->fields().size())); ++f)
            if (t->fields()[f].type != xbase::FieldType::Memo)
                (void)t->find({f}, {t->recordCount() > 0 ? t->value(1, f) : QVariant()});
    } catch (const xbase::Error &) {
    }
}

} // namespace xbase_fuzz
