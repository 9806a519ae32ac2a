// The floors the month-level benchmarks measure against, in the same run as the operation.
//
// engineFloor(), the old baseline (still printed beside the honest one): one sequential read of the month's
// personnel and payroll tables through xbase::Table::record() (every field a QVariant) and one write of every
// payroll record through xbase::Table, either in place (what a recalculation saves) or into a new table of the
// same fields (what a month opening creates).
#pragma once

#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace bench {

// Seconds for the read of both tables and the write of the payroll. With an empty `newPayroll` the payroll
// records are written back in place; otherwise they go to a new table at that path (removed afterwards).
inline double engineFloor(const QString &personnel, const QString &payroll, const QString &newPayroll = {})
{
    QElapsedTimer t;
    t.start();
    qint64 checksum = 0;
    {
        auto p = xbase::Table::open(personnel, xbase::OpenMode::Shared);
        const int n = p->recordCount();
        for (int r = 1; r <= n; ++r)
            checksum += p->record(r).size();
    }
    auto f = xbase::Table::open(payroll, xbase::OpenMode::Shared);
    const int n = f->recordCount();
    std::vector<QList<QVariant>> rows;
    rows.reserve(size_t(n));
    for (int r = 1; r <= n; ++r)
        rows.push_back(f->record(r));
    if (newPayroll.isEmpty()) {
        for (int r = 1; r <= n; ++r)
            f->update(r, rows[size_t(r - 1)]);
    } else {
        auto out = xbase::Table::create(newPayroll, f->fields(), xbase::Format::DBase3, xbase::OpenMode::Exclusive);
        for (const auto &row : rows)
            out->append(row);
    }
    const double s = double(t.nsecsElapsed()) / 1e9;
    if (!newPayroll.isEmpty())
        xbase::Table::remove(newPayroll);
    return checksum >= 0 ? s : 0;
}

// ---- The honest floor: the least work that gives the same output ----
//
// Every field of every record of the tables an operation reads, decoded through the typed readers of the table
// engine (platform/xbase/readers.h), plus plain writes of the bytes the operation writes. A benchmark prints
// its time against this last.

// Decodes every field of every record (deleted ones skipped) of the table at `path`; returns a checksum so that
// nothing is optimised away.
inline qint64 typedScan(const QString &path)
{
    auto t = xbase::Table::open(path, xbase::OpenMode::ReadOnly);
    std::vector<xbase::TextReader> texts;
    std::vector<xbase::NumberReader> numbers;
    std::vector<xbase::DateReader> dates;
    std::vector<xbase::LogicalReader> logicals;
    std::vector<int> others;
    const QList<xbase::FieldDef> &fields = t->fields();
    for (int i = 0; i < fields.size(); ++i) {
        switch (fields[i].type) {
        case xbase::FieldType::Character:
            texts.emplace_back(*t, i);
            break;
        case xbase::FieldType::Numeric:
        case xbase::FieldType::Float:
            numbers.emplace_back(*t, i);
            break;
        case xbase::FieldType::Date:
            dates.emplace_back(*t, i);
            break;
        case xbase::FieldType::Logical:
            logicals.emplace_back(*t, i);
            break;
        default:
            others.push_back(i);
        }
    }
    qint64 sum = 0;
    QString text;
    const int n = t->recordCount();
    for (int r = 1; r <= n; ++r) {
        const char *rec = t->recordData(r);
        if (rec[0] == '*')
            continue;
        for (const auto &x : texts)
            sum += x.read(rec, text) ? text.size() : 0;
        for (const auto &x : numbers) {
            double v = 0;
            sum += x.read(rec, r, v) ? qint64(v) : 0;
        }
        for (const auto &x : dates) {
            int v = 0;
            sum += x.read(rec, r, v) ? v : 0;
        }
        for (const auto &x : logicals)
            sum += int(x.read(rec, r));
        for (int i : others)
            sum += t->decode(rec, r, i).isValid() ? 1 : 0;
    }
    return sum;
}

// The buffer the plain writes and copies go through: 1 MiB, made once and reused, as a writer that streams its
// output does (one buffer of a whole file would cost its allocation and page faults, which no writer pays).
inline QByteArray &bufferPlano()
{
    static QByteArray b(1 << 20, ' ');
    return b;
}

// Writes `bytes` bytes into a new file at `path` through the reused buffer (no sync).
inline void plainWrite(const QString &path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QByteArray &b = bufferPlano();
    for (qint64 resta = bytes; resta > 0;) {
        const qint64 n = std::min<qint64>(resta, b.size());
        if (f.write(b.constData(), n) != n)
            return;
        resta -= n;
    }
}

// Reads the files at `from` and writes them into the existing folder `to` through the reused buffer (plain
// copies, no sync); returns the bytes written.
inline qint64 plainCopy(const QStringList &from, const QString &to)
{
    qint64 bytes = 0;
    QByteArray &b = bufferPlano();
    for (const QString &path : from) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        QFile out(to + QLatin1Char('/') + QFileInfo(path).fileName());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        for (qint64 n; (n = in.read(b.data(), b.size())) > 0;)
            bytes += out.write(b.constData(), n);
    }
    return bytes;
}

// Seconds of the honest floor: the typed scans of `read`, a plain write of `written` bytes (into the file
// `scratch`, removed afterwards) and plain copies of `copied` into the folder `copies` (emptied afterwards).
inline double honestFloor(const QStringList &read, qint64 written, const QString &scratch,
                          const QStringList &copied = {}, const QString &copies = {})
{
    QElapsedTimer t;
    t.start();
    qint64 sum = 0;
    for (const QString &path : read)
        sum += typedScan(path);
    if (written > 0)
        plainWrite(scratch, written);
    if (!copied.isEmpty())
        sum += plainCopy(copied, copies);
    const double s = double(t.nsecsElapsed()) / 1e9;
    if (written > 0)
        QFile::remove(scratch);
    for (const QString &path : copied)
        QFile::remove(copies + QLatin1Char('/') + QFileInfo(path).fileName());
    return sum != -1 ? s : 0;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return 0;
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

} // namespace bench
