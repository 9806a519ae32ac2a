// The floor the table engine sets for a run over a month, shared by the month-level benchmarks: one
// sequential read of the month's personnel and payroll tables (every record decoded) and one write of every
// payroll record through xbase::Table, either in place (what a recalculation saves) or into a new table of
// the same fields (what a month opening creates).
#pragma once

#include "platform/xbase/table.h"

#include <QElapsedTimer>
#include <QFile>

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

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace bench
