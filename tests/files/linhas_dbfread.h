// The line store KRDW9935 as python3-dbfread reads it, for the tests of what writes into it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace linhastest {

// The rows of KRDW9935 as an independent reader sees them: ID|AM|DT|LI|C1|C2|C3|C4 (texts right-trimmed by
// the reader), the deleted rows left out; the first line is the counts of live and deleted records.
inline QStringList lidoPeloDbfread(const QString &arquivo)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import dbfread,sys\n"
                             "t = dbfread.DBF(sys.argv[1], load=True, encoding='cp1252')\n"
                             "print(len(t.records), len(t.deleted))\n"
                             "for r in t.records: print('|'.join(r[c] for c in "
                             "('ID','AM','DT','LI','C1','C2','C3','C4')))"),
              arquivo});
    EXPECT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    return QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace linhastest
