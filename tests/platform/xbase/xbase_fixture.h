// Shared helpers of the table engine's tests: a temporary folder, raw file access and table builders.
#pragma once

#include "platform/xbase/table.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace xbase_test {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Overwrites bytes of a file at `offset`.
inline void patch(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(offset);
    f.write(bytes);
}

class TempDir : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }

    // A small table of every writable type: NAME C(20), QTY N(8,2), WHEN D, OK L, NOTE M.
    static QList<xbase::FieldDef> sampleFields()
    {
        using xbase::FieldType;
        return {{QStringLiteral("NAME"), FieldType::Character, 20, 0},
                {QStringLiteral("QTY"), FieldType::Numeric, 8, 2},
                {QStringLiteral("WHEN"), FieldType::Date, 8, 0},
                {QStringLiteral("OK"), FieldType::Logical, 1, 0},
                {QStringLiteral("NOTE"), FieldType::Memo, 10, 0}};
    }
};

} // namespace xbase_test
