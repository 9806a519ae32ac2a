// One fuzz input run through the table reader: the first two bytes give the length of the table file, the
// rest is its memo file. Every value of every record is decoded and the first field looked up. Only
// xbase::Error may come out of the engine; anything else (a crash, a sanitizer report) is a fault.
#pragma once

#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace xbase_fuzz {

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
        for (int r = 1; r <= count; ++r) {
            (void)t->isDeleted(r);
            for (int f = 0; f < t->fields().size(); ++f) {
                try {
                    (void)t->value(r, f);
                } catch (const xbase::Error &) {
                }
            }
        }
        for (int f = 0; f < std::min<int>(kMaxFindFields, int(t->fields().size())); ++f)
            if (t->fields()[f].type != xbase::FieldType::Memo)
                (void)t->find({f}, {t->recordCount() > 0 ? t->value(1, f) : QVariant()});
    } catch (const xbase::Error &) {
    }
}

} // namespace xbase_fuzz
