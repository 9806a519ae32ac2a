// Table engine speed: writes and fully scans a table of 50,000 records of 100 fields (C, N, D, L mixed),
// decoding every field, then looks up 50,000 keys.
//
// The ratio compares the typed scan with reading the same file's bytes sequentially in 1 MiB chunks into one reused
// buffer (what any reader of the file must at least do; a single readAll into a fresh buffer of the file's size
// would mostly measure the page faults of that buffer). The typed scan is how the program scans: each record's bytes
// taken once (Table::recordData), every field of it decoded into the caller's storage by the field's reader
// (readers.h, made once per field): texts into a reused QString (Unicode, through the table's code page), numbers
// into doubles, dates into yyyymmdd, logicals into true/false/null, in the table's field order (the types are mixed,
// as in the program's tables). Both scans tally what they decoded exactly (every number's bits, every date's
// yyyymmdd, the trues, the texts' lengths, the nulls), and the typed scan's tally must equal that of the scan
// through Table::value (one QVariant per field), which is timed too and printed for information only. Reads, typed
// scans and QVariant scans alternate, three of each, in the same run; the ratio is the median typed scan over the
// median read.
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace xbase;

namespace {

constexpr int kRecords = 50000;
constexpr int kFieldsPerType = 25; // 4 types: 100 fields

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : kRecords;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BENCH.DBF"));
    QList<FieldDef> defs;
    for (int i = 0; i < kFieldsPerType; ++i) {
        defs.append({QStringLiteral("C%1").arg(i), FieldType::Character, 20, 0});
        defs.append({QStringLiteral("N%1").arg(i), FieldType::Numeric, 12, 2});
        defs.append({QStringLiteral("D%1").arg(i), FieldType::Date, 8, 0});
        defs.append({QStringLiteral("L%1").arg(i), FieldType::Logical, 1, 0});
    }

    QElapsedTimer timer;
    timer.start();
    {
        auto t = Table::create(path, defs, Format::DBase3, OpenMode::Exclusive);
        QList<QVariant> row(defs.size());
        for (int r = 0; r < records; ++r) {
            for (int i = 0; i < kFieldsPerType; ++i) {
                row[4 * i] = i == 0 ? QStringLiteral("K%1").arg(r, 7, 10, QLatin1Char('0')) : QStringLiteral("Conceição %1").arg(r % 1000);
                row[4 * i + 1] = (r * 37 + i) / 100.0;
                row[4 * i + 2] = QDate(2000, 1, 1).addDays((r + i) % 9000);
                row[4 * i + 3] = (r + i) % 3 == 0 ? QVariant() : QVariant((r + i) % 2 == 0);
            }
            t->append(row);
        }
    }
    const double writeTime = seconds(timer);
    const qint64 size = QFile(path).size();

    // Baseline: the file's bytes read sequentially in chunks into one reused buffer.
    std::vector<char> chunk(1 << 20);
    auto chunkedRead = [&]() -> double {
        QElapsedTimer t;
        t.start();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            std::exit(1);
        qint64 total = 0, n = 0;
        while ((n = f.read(chunk.data(), qint64(chunk.size()))) > 0)
            total += n;
        if (total != QFile(path).size())
            std::exit(1);
        return seconds(t);
    };

    // What a scan decoded, exactly: the sum of every number's bits (wrapping), of every date as yyyymmdd, the
    // trues, the texts' lengths (in UTF-16 units) and the nulls.
    struct Tally {
        quint64 numberBits = 0;
        qint64 dates = 0, trues = 0, textLength = 0, nulls = 0;
        bool operator==(const Tally &) const = default;
    };
    const auto bitsOf = [](double v) {
        quint64 b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };

    // Full decoded scan through Table::value: one QVariant per field (for information, not in the ratio).
    Tally tally;
    int count = 0, fields = 0;
    auto scan = [&]() -> double {
        QElapsedTimer timer;
        timer.start();
        tally = {};
        auto t = Table::open(path, OpenMode::Shared);
        count = t->recordCount();
        fields = int(t->fields().size());
        for (int r = 1; r <= count; ++r) {
            for (int f = 0; f < fields; ++f) {
                const QVariant v = t->value(r, f);
                switch (v.typeId()) {
                case QMetaType::Double: tally.numberBits += bitsOf(v.toDouble()); break;
                case QMetaType::QString: tally.textLength += v.toString().size(); break;
                case QMetaType::QDate: {
                    const QDate d = v.toDate();
                    tally.dates += d.year() * 10000 + d.month() * 100 + d.day();
                    break;
                }
                case QMetaType::Bool: tally.trues += v.toBool(); break;
                default: ++tally.nulls;
                }
            }
        }
        return seconds(timer);
    };

    // The same scan through the field readers.
    Tally typedTally;
    auto typedScan = [&]() -> double {
        QElapsedTimer timer;
        timer.start();
        auto t = Table::open(path, OpenMode::Shared);
        const int n = t->recordCount();
        // One reader per field, kept in the field's place: the record is decoded in the table's field order.
        struct Reader {
            FieldType type;
            int index; // into the vector of its type's readers
        };
        std::vector<Reader> order;
        std::vector<TextReader> texts;
        std::vector<NumberReader> numbers;
        std::vector<DateReader> dates;
        std::vector<LogicalReader> logicals;
        for (int f = 0; f < int(t->fields().size()); ++f) {
            const FieldType type = t->fields()[f].type;
            switch (type) {
            case FieldType::Character: order.push_back({type, int(texts.size())}); texts.emplace_back(*t, f); break;
            case FieldType::Numeric: order.push_back({type, int(numbers.size())}); numbers.emplace_back(*t, f); break;
            case FieldType::Date: order.push_back({type, int(dates.size())}); dates.emplace_back(*t, f); break;
            case FieldType::Logical: order.push_back({type, int(logicals.size())}); logicals.emplace_back(*t, f); break;
            default: std::exit(1); // the table holds only these four types
            }
        }
        Tally sum;
        QString text;
        for (int r = 1; r <= n; ++r) {
            const char *rec = t->recordData(r);
            for (const Reader &reader : order) {
                switch (reader.type) {
                case FieldType::Character:
                    if (texts[reader.index].read(rec, text))
                        sum.textLength += text.size();
                    else
                        ++sum.nulls;
                    break;
                case FieldType::Numeric: {
                    double number;
                    if (numbers[reader.index].read(rec, r, number))
                        sum.numberBits += bitsOf(number);
                    else
                        ++sum.nulls;
                    break;
                }
                case FieldType::Date: {
                    int date;
                    if (dates[reader.index].read(rec, r, date))
                        sum.dates += date;
                    else
                        ++sum.nulls;
                    break;
                }
                default: {
                    const Table::Logical value = logicals[reader.index].read(rec, r);
                    sum.trues += value == Table::Logical::True;
                    sum.nulls += value == Table::Logical::Null;
                }
                }
            }
        }
        typedTally = sum;
        return seconds(timer);
    };

    // The old baseline, printed for comparison only: one readAll into a fresh buffer.
    timer.restart();
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = f.readAll();
        if (bytes.size() != size)
            return 1;
    }
    const double readAllTime = seconds(timer);

    std::vector<double> reads, typedScans, scans;
    for (int run = 0; run < 3; ++run) {
        reads.push_back(chunkedRead());
        typedScans.push_back(typedScan());
        scans.push_back(scan());
    }
    const double rawTime = median(reads);
    const double typedTime = median(typedScans);
    const double scanTime = median(scans);
    auto t = Table::open(path, OpenMode::Shared);

    // Look-ups: the first builds the index, the rest are hash probes.
    timer.restart();
    qint64 found = 0;
    found += t->find({0}, {QStringLiteral("K%1").arg(0, 7, 10, QLatin1Char('0'))}).size();
    const double buildTime = seconds(timer);
    timer.restart();
    for (int r = 1; r < records; ++r)
        found += t->find({0}, {QStringLiteral("K%1").arg((r * 7919) % records, 7, 10, QLatin1Char('0'))}).size();
    const double lookupTime = seconds(timer);

    std::printf("records=%d fields=%d file_bytes=%lld\n", count, fields, static_cast<long long>(size));
    std::printf("write_s=%.3f readall_fresh_buffer_s=%.4f (old baseline, not in the ratio)\n", writeTime, readAllTime);
    std::printf("chunked_read_s=%.4f %.4f %.4f typed_scan_s=%.4f %.4f %.4f qvariant_scan_s=%.3f %.3f %.3f\n",
                reads[0], reads[1], reads[2], typedScans[0], typedScans[1], typedScans[2], scans[0], scans[1],
                scans[2]);
    const double perField = 1e9 / (double(count) * fields);
    const auto print = [](const Tally &t) {
        std::printf("numbers=%016llx dates=%lld trues=%lld text=%lld nulls=%lld\n",
                    static_cast<unsigned long long>(t.numberBits), static_cast<long long>(t.dates),
                    static_cast<long long>(t.trues), static_cast<long long>(t.textLength), static_cast<long long>(t.nulls));
    };
    std::printf("median qvariant_scan_s=%.3f (%.1f ns/field, not in the ratio) ", scanTime, scanTime * perField);
    print(tally);
    std::printf("median chunked_read_s=%.4f typed_scan_s=%.4f (%.1f ns/field) ", rawTime, typedTime, typedTime * perField);
    print(typedTally);
    const bool same = typedTally == tally;
    if (!same)
        std::printf("the typed scan decoded other values than the QVariant scan\n");
    std::printf("index_build_s=%.3f lookups=%d lookup_us=%.2f found=%lld\n", buildTime, records - 1,
                lookupTime * 1e6 / std::max(1, records - 1), static_cast<long long>(found));
    std::printf("ratio=%.2f\n", typedTime / rawTime);
    return found == records && same ? 0 : 1;
}
