// The table engine: header and record layout, value conversion, memo files, locks, in-memory key indexes.
#include "table.h"
#include "readers.h"

#include "codepage.h"
#include "io.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <ctime>
#include <climits>
#include <limits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <set>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <atomic>
#include <condition_variable>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xbase {


namespace {

// Limits of what we read (liberal: other programs write wider fields than dBase allowed).
constexpr int kHeaderPrefix = 32;             // fixed part of the header
constexpr int kFieldDescriptor = 32;          // one field's descriptor
constexpr int kMaxNumberWidthRead = 32;       // N/F wider than this is not a number field we understand
constexpr qint64 kMaxRecords = INT_MAX - 1;   // record numbers are int
constexpr int kVfpBacklink = 263;             // Visual FoxPro's database backlink after the field list

// Limits of what we write (strict: what dBase III / FoxPro and the independent readers accept).
constexpr int kMaxFieldsWrite = 255;
constexpr int kMaxCharWidthWrite = 254;
constexpr int kMaxNumberWidthWrite = 20;
constexpr int kMaxRecordLengthWrite = 65535;
constexpr int kMaxFieldNameLength = 10;
constexpr int kMaxDecimalsWrite = 15;         // beyond this a double has no digits left to give

// Memo files.
constexpr int kMemoHeaderSize = 512;
constexpr int kDbtBlockSize = 512;   // dBase III: fixed
constexpr int kFptBlockSize = 64;    // FoxPro default
constexpr qint64 kMaxMemoLength = 16 * 1024 * 1024; // a longer memo is a corrupt block header, not text

// Read-ahead: a miss right after the buffered records (a scan) fills this many bytes of consecutive records;
// any other miss (a look-up, the inner side of a join) reads only a small block around the record.
constexpr qint64 kReadAheadBytes = 256 * 1024;
constexpr qint64 kMapResidentBytes = 4 * 1024 * 1024;
constexpr qint64 kRandomReadBytes = 4 * 1024;

// OFD lock regions, far beyond the end of any DBF file so that they never cover data another program locks.
constexpr off_t kLockBase = off_t(1) << 40;
constexpr off_t kLockOpen = kLockBase;         // shared by shared/read-only opens, exclusive by exclusive ones
constexpr off_t kLockHeader = kLockBase + 1;   // record count and memo block allocation
constexpr off_t kLockSequence = kLockBase + 2; // SequenceLock: a number taken and its row appended
constexpr off_t kLockRecords = kLockBase + 16; // + record number: one record's bytes
constexpr int kOpenAttempts = 3;               // a pack/zap of another process may replace the file under us

// Header byte 28: bit 0 declares a production index (.MDX/.CDX); Visual FoxPro keeps "has memo" (bit 1) and
// "part of a database" (bit 2) beside it.
constexpr int kFlagsOffset = 28;
constexpr unsigned char kProductionIndexFlag = 0x01;
constexpr unsigned char kVfpMemoFlag = 0x02;

const QString kInUse = QStringLiteral("table in use by another process/workstation");

enum class MemoKind { None, Dbt3, Dbt4, Fpt };

struct Layout {
    int offset = 0;
    int length = 0;
    char type = 'C';
    int decimals = 0;
    // The kinds of FieldValue writeFields() stores in the field, one bit each: a blank and a text in 'C', a
    // blank and a number in 'N' and 'F', none in any other.
    quint8 typedKinds = 0;
    bool zeroFits = false; // 'N' and 'F': 0 fits the field, its text kept in TableImpl::zeros
};

quint8 typedKindsOf(char type)
{
    constexpr quint8 blank = 1 << FieldValue::Blank, number = 1 << FieldValue::Number,
                     text = 1 << FieldValue::Text;
    return type == 'C'                  ? quint8(blank | text)
           : type == 'N' || type == 'F' ? quint8(blank | number)
                                        : quint8(0);
}

quint16 le16(const unsigned char *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const unsigned char *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
quint32 be32(const unsigned char *p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]); }
void putLe16(unsigned char *p, quint32 v) { p[0] = uchar(v); p[1] = uchar(v >> 8); }
void putLe32(unsigned char *p, quint32 v) { for (int i = 0; i < 4; ++i) p[i] = uchar(v >> (8 * i)); }
void putBe32(unsigned char *p, quint32 v) { for (int i = 0; i < 4; ++i) p[i] = uchar(v >> (24 - 8 * i)); }

bool lockRange(int fd, short type, off_t start, bool wait, off_t length = 1)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// A write lock on one region for the length of a scope (nothing when the table is open exclusively).
class RegionLock {
public:
    RegionLock(int fd, off_t start, bool active, const QString &path) : m_fd(active ? fd : -1), m_start(start)
    {
        if (m_fd >= 0 && !lockRange(m_fd, F_WRLCK, m_start, true))
            throw Error(path, QStringLiteral("lock failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    ~RegionLock()
    {
        if (m_fd >= 0)
            lockRange(m_fd, F_UNLCK, m_start, false);
    }
    RegionLock(const RegionLock &) = delete;
    RegionLock &operator=(const RegionLock &) = delete;

private:
    int m_fd;
    off_t m_start;
};

void validatePlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        throw Error(name, QStringLiteral("not a plain file name"));
}

QString memoPathFor(const QString &dbfPath, MemoKind kind)
{
    const QFileInfo fi(dbfPath);
    QString base = fi.fileName();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? base.mid(dot + 1) : QString();
    if (dot >= 0)
        base.truncate(dot);
    const bool lower = !ext.isEmpty() && ext == ext.toLower() && ext != ext.toUpper();
    QString memoExt = kind == MemoKind::Fpt ? QStringLiteral("FPT") : QStringLiteral("DBT");
    if (lower)
        memoExt = memoExt.toLower();
    return resolvePath(fi.path(), base + QLatin1Char('.') + memoExt);
}

int openFile(const QString &path, int flags)
{
    for (;;) {
        const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

// Decimal rounding half away from zero of value * 10^decimals; false when it does not fit in 18 digits.
bool scaleRound(double value, int decimals, long long &out)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    if (decimals < 0 || decimals > 18)
        return false;
    const double scaled = value * kPowers[decimals];
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e18)
        return false;
    // Below 1e18 the conversion truncates exactly, as std::trunc() would (without its library call).
    double whole = double(static_cast<long long>(scaled));
    const double frac = std::fabs(scaled - whole);
    // A half that binary arithmetic moved by a few ulps (2.675 * 100 = 267.49999...) is still a half.
    // About five ulps; none where the ulps themselves approach a half.
    double tolerance = std::fabs(scaled) * 1e-15;
    if (tolerance > 0.01)
        tolerance = 0;
    if (frac >= 0.5 - tolerance)
        whole += scaled < 0 ? -1.0 : 1.0;
    out = static_cast<long long>(whole);
    return true;
}

// Writes a number as dBase text of the field's decimals, right-aligned in the `width` bytes at `out`; false, with
// nothing written, when it does not fit.
[[gnu::always_inline]] inline bool formatNumber(double value, int width, int decimals, char *out)
{
    long long scaled = 0;
    if (!scaleRound(value, decimals, scaled))
        return false;
    const bool negative = scaled < 0;
    unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(scaled) : static_cast<unsigned long long>(scaled);
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // The text is laid out from its last digit back, two digits at a time, in blanks: the decimals (zeros
    // where the number has none), the point, the whole part (at least one digit), the sign. It is at most 21
    // characters.
    char text[32];
    std::memset(text, ' ', sizeof text);
    char *const end = text + sizeof text;
    char *p = end;
    // In 32 bits where the number fits them (cheaper divisions).
    const auto digits = [&p, decimals](auto m) {
        const auto pair = [&p](unsigned twoDigits) {
            p -= 2;
            std::memcpy(p, kPairs + 2 * twoDigits, 2);
        };
        int left = decimals;
        for (; left >= 2; left -= 2) {
            pair(unsigned(m % 100));
            m /= 100;
        }
        if (left == 1) {
            *--p = char('0' + m % 10);
            m /= 10;
        }
        if (decimals > 0)
            *--p = '.';
        for (; m >= 100; m /= 100)
            pair(unsigned(m % 100));
        if (m >= 10)
            pair(unsigned(m));
        else
            *--p = char('0' + m);
    };
    if (mag <= 0xFFFFFFFFULL)
        digits(quint32(mag));
    else
        digits(mag);
    if (negative)
        *--p = '-';
    const int length = int(end - p);
    if (length > width)
        return false;
    const char *from = end - width;
    if (width > int(sizeof text)) {
        std::memset(out, ' ', size_t(width - length));
        std::memcpy(out + (width - length), p, size_t(length));
    } else if (width >= 8) {
        // The field's last `width` bytes of the blank-filled text, eight at a time (the last eight
        // overlapping).
        std::memcpy(out + width - 8, from + width - 8, 8);
        if (width > 8)
            std::memcpy(out, from, 8);
        if (width > 16)
            std::memcpy(out + 8, from + 8, 8);
        if (width > 24)
            std::memcpy(out + 16, from + 16, 8);
    } else if (width >= 4) {
        std::memcpy(out + width - 4, from + width - 4, 4);
        std::memcpy(out, from, 4);
    } else {
        out[0] = from[0];
        if (width > 1)
            out[1] = from[1];
        if (width > 2)
            out[2] = from[2];
    }
    return true;
}

using detail::Parse;

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

} // namespace

// Reads dBase number text liberally: blanks around, "+"/"-", "." decimals; blank and overflow stars are null.
Parse detail::parseNumberInFull(const char *p, int length, double &out)
{
    const char *end = p + length;
    while (p < end && (*p == ' ' || *p == '\0'))
        ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\0'))
        --end;
    if (p == end)
        return Parse::Null;
    if (std::memchr(p, '*', size_t(end - p)))
        return Parse::Null;
    bool negative = false;
    const char *q = p;
    if (*q == '-' || *q == '+') {
        negative = *q == '-';
        ++q;
    }
    // Fast path: plain integers, the bulk of numeric fields.
    if (end - q > 0 && end - q <= 15) {
        long long v = 0;
        const char *r = q;
        for (; r < end && *r >= '0' && *r <= '9'; ++r)
            v = v * 10 + (*r - '0');
        if (r == end) {
            out = double(negative ? -v : v);
            return Parse::Ok;
        }
    }
    // And numbers with decimals of at most 15 digits in all: the whole digits divided by a power of ten is the
    // correctly rounded value, as from_chars gives it.
    if (end - q > 2 && end - q <= 16) {
        long long v = 0;
        const char *r = q;
        for (; r < end && *r >= '0' && *r <= '9'; ++r)
            v = v * 10 + (*r - '0');
        if (r > q && r < end - 1 && *r == '.') {
            const char *dot = r++;
            for (; r < end && *r >= '0' && *r <= '9'; ++r)
                v = v * 10 + (*r - '0');
            if (r == end) {
                const double d = double(v) / kPowersOfTen[end - dot - 1];
                out = negative ? -d : d;
                return Parse::Ok;
            }
        }
    }
    if (q == end || *q == '-' || *q == '+')
        return Parse::Garbage;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(q, end, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) // "nan", "inf" are no dBase numbers
        return Parse::Garbage;
    out = negative ? -v : v;
    return Parse::Ok;
}

namespace {

// parseNumberInFull() in one pass for what nearly every field holds: blanks, then an optional sign and at most 15
// digits with or without decimals (at least one digit on each side of the point), then blanks. The same values
// for the same texts; anything else goes the full way.
[[gnu::always_inline]] inline Parse parseNumberOnePass(const char *p, int length, double &out)
{
    const char *end = p + length;
    const char *s = p;
    if constexpr (std::endian::native == std::endian::little) {
        for (quint64 w; end - s >= 8;) { // leading blanks eight at a time
            std::memcpy(&w, s, 8);
            const quint64 x = w ^ 0x2020202020202020ull;
            if (x != 0) {
                s += std::countr_zero(x) / 8;
                break;
            }
            s += 8;
        }
    }
    while (s < end && *s == ' ')
        ++s;
    if (s == end)
        return Parse::Null;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    const char *first = s;
    unsigned long long v = 0; // wraps harmlessly on long texts, which go the full way
    while (s < end && static_cast<unsigned char>(*s - '0') < 10)
        v = v * 10 + unsigned(*s++ - '0');
    const long long whole = s - first;
    long long decimals = -1;
    if (s < end && *s == '.') {
        const char *point = s++;
        while (s < end && static_cast<unsigned char>(*s - '0') < 10)
            v = v * 10 + unsigned(*s++ - '0');
        decimals = s - point - 1;
    }
    const char *digitsEnd = s;
    while (s < end && *s == ' ')
        ++s;
    if (s == end && whole >= 1) {
        const auto value = static_cast<long long>(v);
        if (decimals < 0 && whole <= 15) {
            out = double(negative ? -value : value);
            return Parse::Ok;
        }
        if (decimals >= 1 && digitsEnd - first <= 16) {
            const double d = double(value) / kPowersOfTen[decimals];
            out = negative ? -d : d;
            return Parse::Ok;
        }
    }
    return detail::parseNumberInFull(p, length, out);
}

bool isBlank(const char *p, int length)
{
    for (int i = 0; i < length; ++i)
        if (p[i] != ' ' && p[i] != '\0')
            return false;
    return true;
}

int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Today's date for a header. The clock's date is taken at most once a second: taking it reads the time zone
// again, which costs more than the append that stamps it.
void todayBytes(unsigned char *p)
{
    thread_local std::time_t asked = -1;
    thread_local QDate today;
    if (const std::time_t now = std::time(nullptr); now != asked) {
        today = QDate::currentDate();
        asked = now;
    }
    p[0] = uchar(std::clamp(today.year() - 1900, 0, 255));
    p[1] = uchar(today.month());
    p[2] = uchar(today.day());
}

using detail::textLength;

// Records written to a new file in large sequential writes (pack and the column addition).
class RecordWriter {
public:
    RecordWriter(int fd, const QString &path, qint64 at) : m_fd(fd), m_path(path), m_at(at)
    {
        m_out.reserve(size_t(kReadAheadBytes));
    }
    void add(const char *record, qint64 length)
    {
        m_out.insert(m_out.end(), record, record + length);
        if (qint64(m_out.size()) >= kReadAheadBytes)
            flush();
    }
    // Writes what is left; returns the offset after the last record.
    qint64 finish()
    {
        flush();
        return m_at;
    }

private:
    void flush()
    {
        if (m_out.empty())
            return;
        io::writeAt(m_fd, m_path, m_out.data(), qint64(m_out.size()), m_at);
        m_at += qint64(m_out.size());
        m_out.clear();
    }
    int m_fd;
    QString m_path;
    qint64 m_at;
    std::vector<char> m_out;
};

} // namespace

Error::Error(const QString &file, const QString &message)
    : std::runtime_error((file + QStringLiteral(": ") + message).toStdString()), m_file(file), m_message(message)
{
}

RecordInUse::RecordInUse(const QString &file, int record)
    : Error(file, QStringLiteral("record %1 in use by another workstation").arg(record)), m_record(record)
{
}

QString resolvePath(const QString &folder, const QString &name)
{
    validatePlainName(name);
    const QDir dir(folder);
    const QString direct = dir.filePath(name);
    if (QFileInfo::exists(direct))
        return direct;
    QStringList matches;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            matches.append(entry);
    if (matches.isEmpty())
        return direct;
    if (matches.size() > 1)
        qWarning("xbase: %s matches several files differing only in letter case; using %s",
                 qPrintable(dir.filePath(name)), qPrintable(matches.first()));
    return dir.filePath(matches.first());
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// An in-memory key index: encoded key -> ascending record numbers. A large table's indexes are kept between
// opens, so it is held in few blocks: the distinct keys' bytes one after the other, an open-addressing table of
// key numbers, and each key's records as a list linked through two arrays by record number (a record is in one
// list at most).
class KeyIndex {
public:
    void reserveRecords(qint64 count)
    {
        next.reserve(size_t(count) + 1);
        prev.reserve(size_t(count) + 1);
    }
    // After the build: the blocks at their size.
    void settle()
    {
        keys.shrink_to_fit();
        bytes.shrink_to_fit();
    }

    // Adds `recno` under `key` in its place among the key's records; a record listed elsewhere leaves there first.
    void add(std::string_view key, int recno)
    {
        if (recno <= 0)
            return;
        remove(recno);
        const quint32 k = intern(key);
        Key &e = keys[k];
        const qint32 end = -qint32(k) - 1;
        if (e.first == 0) {
            e.first = e.last = recno;
            prev[size_t(recno)] = next[size_t(recno)] = end;
        } else if (recno > e.last) {
            next[size_t(e.last)] = recno;
            prev[size_t(recno)] = e.last;
            next[size_t(recno)] = end;
            e.last = recno;
        } else {
            qint32 r = e.first;
            while (r < recno)
                r = next[size_t(r)];
            // r is the first record after recno
            const qint32 before = prev[size_t(r)];
            prev[size_t(recno)] = before;
            next[size_t(recno)] = r;
            prev[size_t(r)] = recno;
            if (before < 0)
                e.first = recno;
            else
                next[size_t(before)] = recno;
        }
    }
    // Takes `recno` out of whatever list holds it.
    void remove(int recno)
    {
        if (recno <= 0)
            return;
        if (size_t(recno) >= next.size()) {
            next.resize(size_t(recno) + 1, 0);
            prev.resize(size_t(recno) + 1, 0);
            return;
        }
        const qint32 p = prev[size_t(recno)], n = next[size_t(recno)];
        if (p == 0)
            return;
        if (p < 0)
            keys[size_t(-p - 1)].first = n < 0 ? 0 : n;
        else
            next[size_t(p)] = n;
        if (n < 0)
            keys[size_t(-n - 1)].last = p < 0 ? 0 : p;
        else
            prev[size_t(n)] = p;
        prev[size_t(recno)] = next[size_t(recno)] = 0;
    }
    QList<int> records(std::string_view key) const
    {
        QList<int> out;
        const qint64 k = lookUp(key, hashOf(key));
        if (k < 0)
            return out;
        for (qint32 r = keys[size_t(k)].first; r > 0; r = next[size_t(r)])
            out.append(r);
        return out;
    }

private:
    struct Key {
        quint32 at = 0;   // of its bytes; they end where the next key's begin
        quint32 hash = 0;
        qint32 first = 0; // its records' first and last, 0 when it has none
        qint32 last = 0;
    };

    static quint32 hashOf(std::string_view key) { return quint32(std::hash<std::string_view>{}(key)); }
    std::string_view keyAt(size_t k) const
    {
        const size_t end = k + 1 < keys.size() ? keys[k + 1].at : bytes.size();
        return std::string_view(bytes).substr(keys[k].at, end - keys[k].at);
    }
    qint64 lookUp(std::string_view key, quint32 h) const
    {
        if (slots.empty())
            return -1;
        const size_t mask = slots.size() - 1;
        for (size_t s = h & mask;; s = (s + 1) & mask) {
            const quint32 v = slots[s];
            if (v == 0)
                return -1;
            if (keys[v - 1].hash == h && keyAt(v - 1) == key)
                return qint64(v - 1);
        }
    }
    quint32 intern(std::string_view key)
    {
        const quint32 h = hashOf(key);
        if (const qint64 k = lookUp(key, h); k >= 0)
            return quint32(k);
        if (bytes.size() + key.size() > std::numeric_limits<quint32>::max())
            throw std::length_error("key index too large");
        if ((keys.size() + 1) * 10 > slots.size() * 7)
            grow();
        const auto k = quint32(keys.size());
        keys.push_back(Key {quint32(bytes.size()), h, 0, 0});
        bytes.append(key);
        const size_t mask = slots.size() - 1;
        size_t s = h & mask;
        while (slots[s] != 0)
            s = (s + 1) & mask;
        slots[s] = k + 1;
        return k;
    }
    void grow()
    {
        std::vector<quint32> bigger(std::max<size_t>(64, slots.size() * 2), 0);
        const size_t mask = bigger.size() - 1;
        for (size_t k = 0; k < keys.size(); ++k) {
            size_t s = keys[k].hash & mask;
            while (bigger[s] != 0)
                s = (s + 1) & mask;
            bigger[s] = quint32(k + 1);
        }
        slots = std::move(bigger);
    }

    std::string bytes;
    std::vector<Key> keys;
    std::vector<quint32> slots; // key number + 1, 0 where free
    // By record number: the next and previous record of its key; at a list's ends minus (key number + 1); 0 for
    // a record in no list.
    std::vector<qint32> next, prev;
};

// What tells that a file changed: its size and times (another process or host wrote it).
struct FileStamp {
    off_t size = -1;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(int fd)
{
    FileStamp s;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        s.size = st.st_size;
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    }
    return s;
}

// A file changed this recently may change again without its times moving (they advance by a clock tick, and
// some file systems keep whole seconds): what was read of it is not kept for later opens.
constexpr qint64 kSettledNs = 2'000'000'000;

bool settled(const FileStamp &s)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    return s.size >= 0 && nowNs - s.mtimeNs > kSettledNs;
}

struct HeldBlock;

// One file (by device and inode) as every table object of this process that opens it shares it: the count of
// this process's writes to it, and the key indexes and the list of records not deleted that an object read
// of it, kept for the next object while the file stays as it was read (its stamp, record count and write
// count unchanged). Any write of this process drops them.
class SharedFile : public std::enable_shared_from_this<SharedFile> {
public:
    // A write of this process begins or ends.
    void wrote()
    {
        writes.fetch_add(1);
        if (hasKept.load()) {
            std::lock_guard lock(m);
            dropKept();
        }
    }
    quint64 writeCount() const { return writes.load(); }

    // The held blocks of this file's objects (see HeldBlock). Before an object reads the file, the records
    // another object's block holds and has not written yet go to the file: no object of this process reads a
    // record older than another one wrote.
    void addBlock(const std::shared_ptr<HeldBlock> &block)
    {
        std::lock_guard lock(blocksMutex);
        blocks.push_back(block);
    }
    void removeBlock(const HeldBlock *block)
    {
        std::lock_guard lock(blocksMutex);
        std::erase_if(blocks, [block](const auto &b) { return b.get() == block; });
    }
    void writeBackOthers(const HeldBlock *own);
    std::atomic<int> dirtyBlocks {0}; // blocks with records not written yet

    // What an object of this process is reading of the file to keep it (the index over a list of fields; the list
    // of records not deleted for no fields), marked so that another object that needs the same waits for that
    // read and takes what it kept, rather than reading the file a second time (an IndexPreparation on another
    // thread reads ahead of the window's look-ups). Held while reading, from after the other object's read.
    class Reading {
    public:
        Reading(SharedFile &file, std::vector<int> what)
            : m_file(file), m_what(std::move(what))
        {
            std::unique_lock lock(m_file.readingMutex);
            m_file.readingDone.wait(lock, [this] { return !m_file.reading.contains(m_what); });
            m_file.reading.insert(m_what);
        }
        ~Reading()
        {
            {
                std::lock_guard lock(m_file.readingMutex);
                m_file.reading.erase(m_what);
            }
            m_file.readingDone.notify_all();
        }
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;

    private:
        SharedFile &m_file;
        std::vector<int> m_what;
    };

    std::shared_ptr<KeyIndex> index(const std::vector<int> &fields, const FileStamp &now, qint64 count)
    {
        std::lock_guard lock(m);
        if (!current(now, count))
            return nullptr;
        const auto it = indexes.find(fields);
        return it == indexes.end() ? nullptr : it->second;
    }
    std::shared_ptr<const std::vector<int>> liveRecords(const FileStamp &now, qint64 count)
    {
        std::lock_guard lock(m);
        return current(now, count) ? live : nullptr;
    }
    // Keeps what was read between `before` (stamp and write count taken first) and now, when the file did not
    // change meanwhile and had settled.
    void keep(const FileStamp &before, quint64 writesBefore, const FileStamp &after, qint64 count,
              const std::vector<int> *fields, std::shared_ptr<KeyIndex> index,
              std::shared_ptr<const std::vector<int>> records)
    {
        if (!(before == after) || !settled(after))
            return;
        {
            std::lock_guard lock(m);
            if (writes.load() != writesBefore)
                return;
            if (!current(after, count)) {
                dropKept();
                stamp = after;
                atWrites = writesBefore;
                keptCount = count;
            }
            if (fields)
                indexes[*fields] = std::move(index);
            if (records)
                live = std::move(records);
            hasKept.store(true);
            weight.store(qint64(indexes.size()) * count + (live ? count / 16 : 0));
        }
        // Only the files kept last hold their indexes, within a bound on their records: a run over many large
        // tables must not pile them up.
        constexpr qint64 kKeptRecords = 1'500'000;
        static std::mutex orderMutex;
        static std::deque<std::weak_ptr<SharedFile>> order; // most recent first
        std::vector<std::shared_ptr<SharedFile>> dropped;
        {
            std::lock_guard lock(orderMutex);
            std::erase_if(order, [this](const std::weak_ptr<SharedFile> &w) {
                const auto f = w.lock();
                return !f || f.get() == this;
            });
            order.push_front(weak_from_this());
            qint64 total = 0;
            for (auto it = order.begin(); it != order.end();) {
                const auto f = it->lock();
                const qint64 w = f ? f->weight.load() : 0;
                if (f && it != order.begin() && total + w > kKeptRecords) {
                    dropped.push_back(f);
                    it = order.erase(it);
                } else {
                    total += w;
                    ++it;
                }
            }
        }
        for (const auto &f : dropped) {
            std::lock_guard lock(f->m);
            f->dropKept();
        }
    }

private:
    bool current(const FileStamp &now, qint64 count) const
    {
        return hasKept.load() && stamp == now && atWrites == writes.load() && keptCount == count;
    }
    void dropKept()
    {
        indexes.clear();
        live.reset();
        hasKept.store(false);
        weight.store(0);
    }

    std::atomic<quint64> writes {0};
    std::atomic<bool> hasKept {false};
    std::atomic<qint64> weight {0}; // the records of what is kept, an index counting whole
    std::mutex m;
    FileStamp stamp;
    quint64 atWrites = 0;
    qint64 keptCount = -1;
    std::map<std::vector<int>, std::shared_ptr<KeyIndex>> indexes;
    std::shared_ptr<const std::vector<int>> live;
    std::mutex blocksMutex;
    std::vector<std::shared_ptr<HeldBlock>> blocks;
    std::mutex readingMutex;
    std::condition_variable readingDone;
    std::set<std::vector<int>> reading;
};

// Bytes a vector leaves as they are when it grows, for storage filled at once after (no zeros written first).
template <class T> struct Unfilled : std::allocator<T> {
    template <class U> struct rebind {
        using other = Unfilled<U>;
    };
    template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <class U, class... A> void construct(U *p, A &&...a)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
};

// The records of a run held by lockRecords(), read in one block when the run is taken (under its lock, so as the
// file holds them) and kept while it is held: the holder's reads and writes of them are served by the block, and
// the records written go to the file when the run is let go, one write per stretch of consecutive ones, before
// the lock goes. A crash before that leaves them as they were. Its own lock: another object of the file, perhaps
// on another thread, may have it written back before reading the file.
struct HeldBlock {
    std::mutex m;
    SharedFile *shared = nullptr;
    int fd = -1;
    QString path;
    qint64 first = 0, count = 0;
    qint64 at = 0; // where record `first` lies in the file
    qint64 recordLength = 0;
    std::vector<char, Unfilled<char>> bytes, original; // the records now, and as they were held
    std::vector<char> dirty, written;  // per record: not written yet; written at least once
    std::atomic<bool> anyDirty {false};
    QString failure; // of a write-back: every record was put back as held, and nothing is written any more

    char *record(qint64 recno) { return bytes.data() + (recno - first) * recordLength; }
    // Called with `m` held.
    void changed(qint64 recno, const char *data)
    {
        std::memcpy(record(recno), data, size_t(recordLength));
        dirty[size_t(recno - first)] = 1;
        if (!anyDirty.exchange(true))
            shared->dirtyBlocks.fetch_add(1);
    }
    // Called with `m` held. Never throws: a failure is kept in `failure` for the release to report.
    void writeBack()
    {
        if (!anyDirty.exchange(false))
            return;
        shared->dirtyBlocks.fetch_sub(1);
        if (!failure.isEmpty())
            return;
        const auto stretches = [this](const std::vector<char> &marks, const auto &write) {
            for (qint64 i = 0; i < count;) {
                if (!marks[size_t(i)]) {
                    ++i;
                    continue;
                }
                qint64 j = i;
                while (j < count && marks[size_t(j)])
                    ++j;
                write(i, j);
                i = j;
            }
        };
        shared->wrote();
        try {
            stretches(dirty, [this](qint64 i, qint64 j) {
                std::fill(written.begin() + i, written.begin() + j, 1); // a short write changes part of it
                io::writeAt(fd, path, bytes.data() + i * recordLength, (j - i) * recordLength, at + i * recordLength);
                std::fill(dirty.begin() + i, dirty.begin() + j, 0);
            });
        } catch (const Error &e) {
            failure = e.message();
            // The run's records go back together to what they held: none of them counts as written.
            stretches(written, [this](qint64 i, qint64 j) {
                try {
                    io::writeAt(fd, path, original.data() + i * recordLength, (j - i) * recordLength, at + i * recordLength);
                } catch (...) {
                }
            });
            bytes = original;
            std::fill(dirty.begin(), dirty.end(), 0);
        }
        shared->wrote();
    }
};

void SharedFile::writeBackOthers(const HeldBlock *own)
{
    std::lock_guard lock(blocksMutex);
    for (const auto &b : blocks)
        if (b.get() != own) {
            std::lock_guard blockLock(b->m);
            b->writeBack();
        }
}

// The files an IndexPreparation of this process is reading (by device and inode, with the number of reads): an
// exclusive open of this process that finds one of them held waits for those reads, short and of its own, to end
// rather than being refused.
struct Preparations {
    std::mutex m;
    std::condition_variable ended;
    std::map<std::pair<dev_t, ino_t>, int> files;
};

Preparations &preparations()
{
    static Preparations p;
    return p;
}

// Whether the file open as `fd` was being read by a preparation, which has ended now (or a long wait did).
bool waitForPreparations(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    Preparations &p = preparations();
    std::unique_lock lock(p.m);
    const auto reading = [&p, key = std::pair(st.st_dev, st.st_ino)] { return p.files.contains(key); };
    if (!reading())
        return false;
    p.ended.wait_for(lock, std::chrono::seconds(10), [&reading] { return !reading(); });
    return true;
}

// The shared state of the file open as `fd`. One per file for as long as any table object holds it, so that
// every object counts its writes in the same place.
std::shared_ptr<SharedFile> sharedFileOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::make_shared<SharedFile>(); // nothing is shared with other objects then
    static std::mutex registryMutex;
    static std::map<std::pair<dev_t, ino_t>, std::shared_ptr<SharedFile>> registry;
    std::lock_guard lock(registryMutex);
    // Files no object holds any more keep their indexes for the next open; only when many files were seen are
    // those let go.
    constexpr size_t kFilesKept = 64;
    if (registry.size() > kFilesKept)
        std::erase_if(registry, [](const auto &entry) { return entry.second.use_count() == 1; });
    auto &entry = registry[{st.st_dev, st.st_ino}];
    if (!entry)
        entry = std::make_shared<SharedFile>();
    return entry;
}

} // namespace

class TableImpl {
public:
    QString path;
    QString memoPath;
    OpenMode mode = OpenMode::Shared;
    int fd = -1;
    int memoFd = -1;

    quint8 version = 0x03;
    int headerLength = 0;
    int recordLength = 0;
    const CodePage *codePage = nullptr;
    char16_t unicode[256] = {}; // the code page's character of every byte, for the typed text reads
    // All ones when the code page's bytes 0xA0-0xFF are their own characters (Latin-1), as in the Windows code
    // page: a text read then looks up only bytes 0x80-0x9F and widens most texts without any look-up.
    quint64 latin1Above9F = 0;
    QList<FieldDef> fields;
    std::vector<Layout> layout;
    // A record with the text of 0 in each numeric field it fits: the many zeros a row is written with are
    // copied from it.
    std::string zeros;
    quint64 fieldsId = 0; // Table::fieldsId()
    // writeFields() of `first`'s values (when given) followed by `values`.
    void writeTyped(qint64 recno, const Table::PreparedFields *first, const std::vector<FieldValue> &values,
                    std::string *written);
    // Stores one typed value into `record`.
    void encodeTyped(char *record, const FieldValue &v, qint64 recno) const
    {
        if (v.kind == FieldValue::Number) {
            encodeNumber(record, v.field, v.number, recno);
        } else if (v.kind == FieldValue::Text && !v.text.isEmpty()) {
            encodeText(record, v.field, v.text, recno);
        } else {
            const Layout &l = layout[size_t(v.field)];
            std::memset(record + l.offset, ' ', size_t(l.length));
        }
    }
    // Refuses a list with a value its field does not take.
    void checkTyped(const std::vector<FieldValue> &values) const
    {
        const Layout *const l = layout.data();
        const size_t n = layout.size();
        for (const FieldValue &v : values)
            if (size_t(v.field) >= n || !(l[v.field].typedKinds >> v.kind & 1))
                fail(QStringLiteral("field %1 takes no such value").arg(v.field));
    }
    bool hasSystemFields = false;
    MemoKind memoKind = MemoKind::None;
    bool memoBinary = false; // Visual FoxPro: 4-byte block numbers
    int memoBlockSize = 0;
    bool indexFlagChecked = false;

    // Records visible (header count, bounded by the file size) and the complete records the file held.
    mutable qint64 count = 0;
    mutable qint64 sizeRecords = 0;

    // Read-ahead buffer.
    mutable std::vector<char> cache;
    mutable qint64 cacheFirst = 0;
    mutable qint64 cacheCount = 0;
    mutable std::chrono::nanoseconds cacheTime{0}; // CLOCK_MONOTONIC_COARSE when the buffer was read
    mutable qint64 lastRecno = 0;
    mutable const char *lastRecord = nullptr;

    // On a local disk the records are read through a read-only map of the file instead of the read-ahead
    // buffer: the map shows the file as it is now (the system's page cache, which every write goes through), so
    // it is never older than the buffer may be. Files on network shares are read, as they are there kept
    // current, with pread(). The map reaches beyond the file's end, so that the file can grow into it; only
    // bytes the file was seen to hold are read through it (reading a page beyond the end would kill the
    // process), and a record beyond them asks for the file's size first.
    mutable bool mappable = false;
    mutable bool inBlocks = false; // readInBlocks(): the map is left aside
    mutable const char *map = nullptr;
    mutable qint64 mapLength = 0;  // of the map
    mutable qint64 mappedSize = 0; // of the file, when last asked
    // Record bytes read through the map since its pages last went back to the system (see mappedRecord).
    mutable qint64 mapRead = 0;
    mutable qint64 mapLastRecno = 0;

    // Records held for an edit (lockRecord()), and runs of consecutive records held by one lock (lockRecords():
    // first record -> count). A record held both ways keeps its lock until both let it go.
    std::set<qint64> held;
    std::map<qint64, qint64> heldRuns;
    bool inHeldRun(qint64 recno) const
    {
        auto it = heldRuns.upper_bound(recno);
        return it != heldRuns.begin() && recno < std::prev(it)->first + std::prev(it)->second;
    }
    bool holds(qint64 recno) const { return held.count(recno) || inHeldRun(recno); }
    // The first run held by lockRecords() kept in memory (see HeldBlock); none for tables with memo files.
    std::shared_ptr<HeldBlock> block;
    char *inBlock(qint64 recno) const
    {
        return block && recno >= block->first && recno < block->first + block->count ? block->record(recno) : nullptr;
    }
    // Before this object reads records from the file.
    void beforeFileRead() const
    {
        if (sharing && sharing->dirtyBlocks.load() > (block && block->anyDirty.load() ? 1 : 0)) [[unlikely]]
            sharing->writeBackOthers(block.get());
    }
    // A record as this object last wrote it or the file holds it, into `old` (recordLength bytes).
    void readOld(qint64 recno, std::string &old) const;
    // A record this object holds the write lock of.
    void readLocked(qint64 recno, std::string &old) const;
    // Changes a record under its write lock: `change(record, old)` edits a copy of the record as it stands
    // (made in `record`, whose storage is used again), which is then written: `record` is the record as
    // written.
    template <class Change> void rewrite(qint64 recno, std::string &record, Change &&change);
    std::string rewriteOld; // rewrite()'s record as it stood, kept for its storage
    void takeBlock(qint64 first, qint64 count);
    // Writes the block back and lets it go; the failure of the write-back, if any.
    QString endBlock();

    // In-memory indexes over lists of fields; shared with other objects of the same file while unchanged
    // (an index another object also holds is copied before this object's write changes it).
    mutable std::map<std::vector<int>, std::shared_ptr<KeyIndex>> indexes;
    mutable qint64 indexedCount = -1;
    std::shared_ptr<SharedFile> sharing;
    // Tells every object of the file about a write of this one, before and after it.
    void wrote() const
    {
        if (sharing)
            sharing->wrote();
    }

    ~TableImpl()
    {
        if (block)
            endBlock();
        closeFiles();
    }

    void closeFiles()
    {
        unmap();
        if (memoFd >= 0)
            ::close(memoFd);
        if (fd >= 0)
            ::close(fd);
        memoFd = fd = -1;
    }

    bool shared() const { return mode == OpenMode::Shared; }
    bool lockWrites() const { return mode != OpenMode::Exclusive; }

    [[noreturn]] void fail(const QString &message) const { throw Error(path, message); }
    [[noreturn]] void failField(qint64 recno, int field, const QString &message) const
    {
        throw Error(path, QStringLiteral("record %1, field %2: %3").arg(recno).arg(fields[field].name, message));
    }

    void openLocked(const QString &resolved, OpenMode m, bool withMemo = true);
    void load();
    void openMemo();
    qint64 headerCount() const;
    qint64 freshCount() const;
    void dropCache() const
    {
        cacheCount = 0;
        lastRecno = 0;
        lastRecord = nullptr;
    }
    const char *recordPtr(qint64 recno) const;
    const char *mappedRecord(qint64 recno) const;
    void unmap() const
    {
        if (map)
            ::munmap(const_cast<char *>(map), size_t(mapLength));
        map = nullptr;
        mapLength = mappedSize = 0;
    }
    void checkRecno(qint64 recno) const;

    QVariant decode(const char *record, int field, qint64 recno) const;
    // The layout of a field the typed reads take: its type must be `a` or `b`. Runs on every field read, so
    // the check stays inline and the message is built out of line.
    [[gnu::always_inline]] inline const Layout &typedField(int field, char a, char b) const
    {
        if (size_t(field) >= layout.size()) [[unlikely]]
            failTypedField(field);
        const Layout &l = layout[size_t(field)];
        if (l.type != a && l.type != b) [[unlikely]]
            failTypedField(field);
        return l;
    }
    [[noreturn, gnu::cold, gnu::noinline]] void failTypedField(int field) const
    {
        if (field < 0 || size_t(field) >= layout.size())
            fail(QStringLiteral("field %1 out of range").arg(field));
        fail(QStringLiteral("field %1 is of type %2").arg(fields[field].name, QString(QLatin1Char(layout[size_t(field)].type))));
    }
    // A date field's year, month and day; false when it is blank (value() null); throws as value() does.
    [[gnu::always_inline]] inline bool dateParts(const char *record, qint64 recno, int field, int &y, int &m, int &d) const;
    QString readMemo(const char *fieldBytes, int field, qint64 recno) const;
    quint32 memoBlock(const char *fieldBytes, bool *valid) const;
    void encode(char *record, int field, const QVariant &value, qint64 recno, std::vector<QString> *memos) const;
    // The 'C' and 'N'/'F' cases of encode(), for values already typed (writeFields).
    void encodeText(char *record, int field, QStringView text, qint64 recno) const;
    void encodeNumber(char *record, int field, double value, qint64 recno) const;
    [[noreturn, gnu::cold, gnu::noinline]] void refuseNumber(qint64 recno, int field, double value) const;
    void writeMemos(char *record, const std::vector<QString> &memos, const char *oldRecord, bool haveHeaderLock);
    quint32 writeMemo(const QString &text);
    bool sameMemo(const char *fieldBytes, int field, const QString &text) const;

    void requireWritable() const
    {
        if (mode == OpenMode::ReadOnly)
            fail(QStringLiteral("table opened read-only"));
    }
    void clearIndexFlag();
    void buildRecord(std::string &record, const QList<QVariant> &values, qint64 recno, std::vector<QString> &memos) const;
    void writeRecord(qint64 recno, const char *record, const char *oldRecord);
    int appendRecords(std::string &records, qint64 n, const std::vector<std::vector<QString>> &memos);

    // Indexes.
    bool keyOf(const char *record, const std::vector<int> &fields, std::string &key) const;
    bool keyOfValues(const std::vector<int> &fields, const QList<QVariant> &values, std::string &key) const;
    void indexRemove(qint64 recno, const char *record) const;
    void indexAdd(qint64 recno, const char *record) const;

    // Whole-file rewrites.
    QByteArray headerBytes(quint8 ver, const QList<FieldDef> &defs, qint64 records) const;
    // `writeRecords` writes the records after the header, counts them and returns where they end.
    using RecordWriter = std::function<qint64(int fd, const QString &temp, qint64 &records)>;
    void replaceFile(const QByteArray &header, const RecordWriter &writeRecords, const QString &newMemoTemp);
};

namespace {

// The write lock of one record (or of `count` consecutive ones, none of them held by this object) for the length
// of a scope. Nothing when the table is open exclusively or this object holds the record for an edit. Waits at
// most kRecordWaitMs for another writer or an edit elsewhere.
class RecordWriteLock {
public:
    RecordWriteLock(const TableImpl &t, qint64 recno, qint64 count = 1)
        : m_start(kLockRecords + recno), m_length(off_t(count))
    {
        if (!t.lockWrites() || (count == 1 && t.holds(recno)))
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRecordWaitMs);
        while (!lockRange(t.fd, F_WRLCK, m_start, false, m_length)) {
            if (errno != EAGAIN && errno != EACCES)
                throw Error(t.path, QStringLiteral("lock failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            if (std::chrono::steady_clock::now() >= until)
                throw RecordInUse(t.path, int(recno));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_fd = t.fd;
    }
    ~RecordWriteLock()
    {
        if (m_fd >= 0)
            lockRange(m_fd, F_UNLCK, m_start, false, m_length);
    }
    RecordWriteLock(const RecordWriteLock &) = delete;
    RecordWriteLock &operator=(const RecordWriteLock &) = delete;

private:
    int m_fd = -1;
    off_t m_start;
    off_t m_length;
};

} // namespace

void TableImpl::openLocked(const QString &resolved, OpenMode m, bool withMemo)
{
    path = resolved;
    mode = m;
    const int flags = m == OpenMode::ReadOnly ? O_RDONLY : O_RDWR;
    bool waited = false;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        fd = openFile(path, flags);
        if (fd < 0) {
            if (errno == ENOENT)
                fail(QStringLiteral("file not found"));
            fail(QStringLiteral("cannot open: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (!lockRange(fd, m == OpenMode::Exclusive ? F_WRLCK : F_RDLCK, kLockOpen, false)) {
            const int error = errno;
            const bool again = (error == EAGAIN || error == EACCES) && m == OpenMode::Exclusive && !waited &&
                               waitForPreparations(fd);
            ::close(fd);
            fd = -1;
            if (again) {
                waited = true;
                --attempt;
                continue;
            }
            if (error == EAGAIN || error == EACCES)
                fail(kInUse);
            // A file system without byte-range locks cannot share a table safely.
            fail(QStringLiteral("cannot lock: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
        }
        // A pack or zap of another process renames a new file over the name while we opened the old one.
        struct stat byFd {}, byName {};
        if (::fstat(fd, &byFd) == 0 && ::stat(QFile::encodeName(path).constData(), &byName) == 0
            && byFd.st_ino == byName.st_ino && byFd.st_dev == byName.st_dev)
            break;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        fail(QStringLiteral("the file keeps being replaced by another process"));
    sharing = sharedFileOf(fd);
    load();
    if (withMemo)
        openMemo();
}

void TableImpl::load()
{
    unsigned char head[kHeaderPrefix];
    if (io::readAt(fd, path, head, kHeaderPrefix, 0) < kHeaderPrefix)
        fail(QStringLiteral("truncated header (not a DBF table)"));
    version = head[0];
    switch (version) {
    case 0x03: case 0x83: case 0x8B: case 0xF5: case 0x30: case 0x31:
        break;
    default:
        fail(QStringLiteral("not a dBase/FoxPro table (version byte 0x%1)").arg(version, 2, 16, QLatin1Char('0')));
    }
    headerLength = le16(head + 8);
    recordLength = le16(head + 10);
    if (headerLength < kHeaderPrefix + 1 || recordLength < 1)
        fail(QStringLiteral("corrupt header (header length %1, record length %2)").arg(headerLength).arg(recordLength));
    codePage = CodePage::forLanguageByte(head[29]);
    if (!codePage)
        fail(QStringLiteral("code page of language byte 0x%1 not supported").arg(head[29], 2, 16, QLatin1Char('0')));
    latin1Above9F = ~quint64(0);
    for (int b = 0; b < 256; ++b) {
        unicode[b] = codePage->charOf(static_cast<unsigned char>(b));
        if (b >= 0xA0 && unicode[b] != char16_t(b))
            latin1Above9F = 0;
    }

    std::vector<unsigned char> header(static_cast<size_t>(headerLength));
    if (io::readAt(fd, path, header.data(), headerLength, 0) < headerLength)
        fail(QStringLiteral("truncated header"));
    fields.clear();
    layout.clear();
    hasSystemFields = false;
    const bool fox = version == 0x30 || version == 0x31 || version == 0xF5;
    int offset = 1;
    bool terminated = false;
    for (int pos = kHeaderPrefix; pos < headerLength; pos += kFieldDescriptor) {
        const unsigned char *d = header.data() + pos;
        if (d[0] == 0x0D) {
            terminated = true;
            break;
        }
        if (pos + kFieldDescriptor > headerLength)
            break;
        int nameLength = 0;
        while (nameLength < 11 && d[nameLength] != 0)
            ++nameLength;
        FieldDef def;
        def.name = QString::fromLatin1(reinterpret_cast<const char *>(d), nameLength).trimmed().toUpper();
        const char type = char(d[11]);
        int length = d[16];
        int decimals = d[17];
        bool ok = true;
        switch (type) {
        case 'C':
            length += decimals * 256; // FoxPro and Clipper keep wide character fields' high byte here
            decimals = 0;
            ok = length >= 1;
            break;
        case 'N': case 'F':
            ok = length >= 1 && length <= kMaxNumberWidthRead && decimals < length;
            break;
        case 'D': ok = length == 8; break;
        case 'L': ok = length == 1; break;
        case 'M': ok = length == 10 || (length == 4 && fox); break;
        case 'I': ok = length == 4; break;
        case 'B': case 'Y': case 'T': ok = length == 8; break;
        case '0': break; // Visual FoxPro's hidden null flags
        default:
            fail(QStringLiteral("field %1: type '%2' not supported").arg(def.name, QString(QLatin1Char(type))));
        }
        if (!ok)
            fail(QStringLiteral("field %1: corrupt width %2.%3 for type %4")
                     .arg(def.name).arg(length).arg(decimals).arg(QLatin1Char(type)));
        if (type == '0') {
            hasSystemFields = true;
        } else {
            def.type = FieldType(type);
            def.length = length;
            def.decimals = type == 'N' || type == 'F' ? decimals : 0;
            fields.append(def);
            layout.push_back(Layout{offset, length, type, def.decimals, typedKindsOf(type)});
        }
        offset += length;
    }
    if (!terminated && fields.isEmpty())
        fail(QStringLiteral("corrupt header (no field list)"));
    // The records start at the header length: a field list running past it would put them over it, and a
    // write would then overwrite the records.
    if (!terminated)
        fail(QStringLiteral("damaged header: the field list runs past the header length %1").arg(headerLength));
    if (fields.isEmpty())
        fail(QStringLiteral("table has no fields"));
    if (offset > recordLength)
        fail(QStringLiteral("corrupt header (record length %1 cannot hold fields of %2 bytes)").arg(recordLength).arg(offset));
    static std::atomic<quint64> layouts{0};
    fieldsId = ++layouts;
    zeros.assign(size_t(recordLength), ' ');
    for (Layout &l : layout)
        if (l.type == 'N' || l.type == 'F')
            l.zeroFits = formatNumber(0.0, l.length, l.decimals, zeros.data() + l.offset);
    memoKind = MemoKind::None;
    for (const auto &l : layout)
        if (l.type == 'M') {
            memoKind = fox ? MemoKind::Fpt : version == 0x8B ? MemoKind::Dbt4 : MemoKind::Dbt3;
            memoBinary = l.length == 4;
        }
    unmap();
    mappable = io::onLocalDisk(fd);
    sizeRecords = 0;
    count = 0;
    freshCount();
    dropCache();
    indexes.clear();
    indexedCount = -1;
}

void TableImpl::openMemo()
{
    if (memoFd >= 0)
        ::close(memoFd);
    memoFd = -1;
    memoPath.clear();
    if (memoKind == MemoKind::None)
        return;
    memoPath = memoPathFor(path, memoKind);
    memoFd = openFile(memoPath, mode == OpenMode::ReadOnly ? O_RDONLY : O_RDWR);
    if (memoFd < 0)
        fail(QStringLiteral("memo file %1 missing").arg(QFileInfo(memoPath).fileName()));
    unsigned char head[32];
    if (io::readAt(memoFd, memoPath, head, sizeof head, 0) < qint64(sizeof head))
        throw Error(memoPath, QStringLiteral("truncated memo header"));
    if (memoKind == MemoKind::Fpt)
        memoBlockSize = (head[6] << 8) | head[7];
    else if (memoKind == MemoKind::Dbt4)
        memoBlockSize = le16(head + 20);
    else
        memoBlockSize = kDbtBlockSize;
    if (memoBlockSize <= 0)
        memoBlockSize = memoKind == MemoKind::Fpt ? kFptBlockSize : kDbtBlockSize;
}

qint64 TableImpl::headerCount() const
{
    unsigned char b[4];
    if (io::readAt(fd, path, b, 4, 4) < 4)
        fail(QStringLiteral("truncated header"));
    return qint64(le32(b));
}

qint64 TableImpl::freshCount() const
{
    const qint64 header = headerCount();
    if (header > sizeRecords) {
        const qint64 size = io::size(fd, path);
        sizeRecords = size > headerLength ? (size - headerLength) / recordLength : 0;
    }
    const qint64 visible = std::min({header, sizeRecords, kMaxRecords});
    if (visible < count) // records went away (another program rewrote the file in place): ask its size again
        mappedSize = sizeRecords = 0;
    if (visible != count) {
        count = visible;
        dropCache();
    }
    return count;
}

void TableImpl::checkRecno(qint64 recno) const
{
    if (recno < 1 || recno > count) {
        freshCount();
        if (recno < 1 || recno > count)
            fail(QStringLiteral("record %1 out of range (1..%2)").arg(recno).arg(count));
    }
}

const char *TableImpl::mappedRecord(qint64 recno) const
{
    checkRecno(recno);
    const qint64 end = headerLength + recno * recordLength;
    if (end > mappedSize) {
        const qint64 size = io::size(fd, path);
        if (size < end)
            return nullptr; // cut short: the buffered read says so
        if (size > mapLength) {
            unmap();
            const qint64 length = size + std::max<qint64>(size, kReadAheadBytes);
            void *m = ::mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fd, 0);
            if (m == MAP_FAILED) {
                mappable = false; // read with pread() from now on
                return nullptr;
            }
            map = static_cast<const char *>(m);
            mapLength = length;
        }
        mappedSize = size;
    }
    // Every page a scan reads would stay resident in this process until the table closes; every few megabytes
    // the pages behind the scan are handed back (the system keeps them cached, so a page read again costs a
    // fault). Look-ups keep theirs: they tend to come back to the same records.
    if (recno == mapLastRecno + 1) {
        mapRead += recordLength;
        if (mapRead >= kMapResidentBytes) {
            static const qint64 page = ::sysconf(_SC_PAGESIZE);
            const qint64 behind = (headerLength + (recno - 1) * recordLength) / page * page;
            ::madvise(const_cast<char *>(map), size_t(behind), MADV_DONTNEED);
            mapRead = 0;
        }
    }
    mapLastRecno = recno;
    return map + headerLength + (recno - 1) * recordLength;
}

const char *TableImpl::recordPtr(qint64 recno) const
{
    if (const char *record = inBlock(recno))
        return record;
    beforeFileRead();
    if (mappable && !inBlocks) {
        if (const char *record = mappedRecord(recno))
            return record;
    }
    // The coarse clock costs a memory read where the precise one may cost a system call, on every field read.
    // It runs up to one tick behind, so a buffer counts as fresh only while that tick cannot make it too old.
    static const std::chrono::nanoseconds tick = [] {
        timespec r{};
        ::clock_getres(CLOCK_MONOTONIC_COARSE, &r);
        return std::chrono::seconds(r.tv_sec) + std::chrono::nanoseconds(r.tv_nsec);
    }();
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const auto now = std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    const bool fresh = mode == OpenMode::Exclusive || now - cacheTime + tick < std::chrono::milliseconds(kReadAheadMaxAgeMs);
    if (fresh && recno == lastRecno && lastRecord)
        return lastRecord;
    checkRecno(recno);
    if (!(fresh && recno >= cacheFirst && recno < cacheFirst + cacheCount)) {
        const bool sequential = cacheCount > 0 && recno == cacheFirst + cacheCount;
        const qint64 span = sequential ? kReadAheadBytes : kRandomReadBytes;
        const qint64 want = std::max<qint64>(1, std::min<qint64>(span / recordLength, count - recno + 1));
        cache.resize(size_t(want * recordLength));
        const qint64 got = io::readAt(fd, path, cache.data(), want * recordLength, headerLength + (recno - 1) * recordLength);
        cacheFirst = recno;
        cacheCount = got / recordLength;
        cacheTime = now;
        if (cacheCount < 1) {
            cacheCount = 0;
            fail(QStringLiteral("record %1 missing: the file was cut short").arg(recno));
        }
    }
    lastRecno = recno;
    lastRecord = cache.data() + (recno - cacheFirst) * recordLength;
    return lastRecord;
}

// The memo block a field points to; 0 for none. Throws for a pointer that is no block number (its text when
// `valid` is not wanted: sameMemo() asks with valid == nullptr and gets 0).
quint32 TableImpl::memoBlock(const char *p, bool *valid) const
{
    if (valid)
        *valid = true;
    if (memoBinary)
        return le32(reinterpret_cast<const unsigned char *>(p));
    double v = 0;
    const Parse r = parseNumberOnePass(p, 10, v);
    if (r == Parse::Null && !std::memchr(p, '*', 10))
        return 0;
    if (r != Parse::Ok || v < 0 || v > 4294967295.0 || v != std::trunc(v)) {
        if (valid)
            *valid = false;
        return 0;
    }
    return quint32(v);
}

QString TableImpl::readMemo(const char *p, int field, qint64 recno) const
{
    bool valid = true;
    const quint32 block = memoBlock(p, &valid);
    if (!valid)
        failField(recno, field, QStringLiteral("memo pointer \"%1\" is not a block number").arg(QString::fromLatin1(p, 10)));
    if (block == 0)
        return {};
    const qint64 at = qint64(block) * memoBlockSize;
    if (at < kMemoHeaderSize)
        failField(recno, field, QStringLiteral("memo block %1 lies in the header of %2").arg(block).arg(QFileInfo(memoPath).fileName()));
    if (at >= io::size(memoFd, memoPath))
        failField(recno, field, QStringLiteral("memo block %1 beyond the end of %2").arg(block).arg(QFileInfo(memoPath).fileName()));
    std::string data;
    if (memoKind == MemoKind::Dbt3) {
        // Text up to the first end-of-file mark.
        char buf[kDbtBlockSize];
        qint64 pos = at;
        for (;;) {
            const qint64 n = io::readAt(memoFd, memoPath, buf, sizeof buf, pos);
            if (n <= 0)
                break;
            const void *stop = std::memchr(buf, 0x1A, size_t(n));
            if (stop) {
                data.append(buf, size_t(static_cast<const char *>(stop) - buf));
                break;
            }
            data.append(buf, size_t(n));
            pos += n;
            if (qint64(data.size()) > kMaxMemoLength)
                failField(recno, field, QStringLiteral("memo block %1 has no end mark").arg(block));
        }
    } else {
        unsigned char h[8];
        if (io::readAt(memoFd, memoPath, h, 8, at) < 8)
            failField(recno, field, QStringLiteral("memo block %1 beyond the end of %2").arg(block).arg(QFileInfo(memoPath).fileName()));
        qint64 length = 0;
        if (memoKind == MemoKind::Fpt) {
            length = be32(h + 4);
        } else {
            if (!(h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00))
                failField(recno, field, QStringLiteral("memo block %1 is not a memo").arg(block));
            length = qint64(le32(h + 4)) - 8;
        }
        if (length < 0 || length > kMaxMemoLength)
            failField(recno, field, QStringLiteral("memo block %1 has a corrupt length").arg(block));
        data.resize(size_t(length));
        if (io::readAt(memoFd, memoPath, data.data(), length, at + 8) < length)
            failField(recno, field, QStringLiteral("memo block %1 cut short").arg(block));
    }
    qsizetype n = qsizetype(data.size());
    while (n > 0 && (data[size_t(n) - 1] == ' ' || data[size_t(n) - 1] == '\0' || data[size_t(n) - 1] == 0x1A))
        --n;
    return codePage->decode(data.data(), n);
}

inline bool TableImpl::dateParts(const char *record, qint64 recno, int field, int &y, int &m, int &d) const
{
    const Layout &l = typedField(field, 'D', 'D');
    const char *p = record + l.offset;
    quint64 w;
    std::memcpy(&w, p, 8);
    // Eight digits, checked at once: each byte's high half is 3 and adding 6 leaves it so.
    constexpr quint64 kZeros = 0x3030303030303030ull, kHighHalves = 0xF0F0F0F0F0F0F0F0ull;
    const bool allDigits = (w & kHighHalves) == kZeros && ((w + 0x0606060606060606ull) & kHighHalves) == kZeros;
    if (!allDigits && isBlank(p, 8))
        return false;
    if (allDigits && w == kZeros) // "00000000"
        return false;
    if (allDigits) {
        auto at = [p](int i) { return p[i] - '0'; };
        y = at(0) * 1000 + at(1) * 100 + at(2) * 10 + at(3);
        m = at(4) * 10 + at(5);
        d = at(6) * 10 + at(7);
        // The calendar QDate keeps (no year 0, leap years of the Gregorian rule).
        if (y >= 1 && m >= 1 && m <= 12 && d >= 1) {
            if (d <= 28)
                return true;
            static constexpr signed char kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
            if (d <= kDays[m - 1] + (m == 2 && leap))
                return true;
        }
    }
    failField(recno, field, QStringLiteral("\"%1\" is not a date").arg(QString::fromLatin1(p, 8)));
}

QVariant TableImpl::decode(const char *record, int field, qint64 recno) const
{
    const Layout &l = layout[size_t(field)];
    const char *p = record + l.offset;
    switch (l.type) {
    case 'C': {
        const int n = textLength(p, l.length);
        if (n == 0)
            return {};
        return codePage->decode(p, n);
    }
    case 'N':
    case 'F': {
        double v = 0;
        switch (parseNumberOnePass(p, l.length, v)) {
        case Parse::Ok: return v;
        case Parse::Null: return {};
        case Parse::Garbage:
            failField(recno, field, QStringLiteral("\"%1\" is not a number").arg(QString::fromLatin1(p, l.length)));
        }
        return {};
    }
    case 'D': {
        if (isBlank(p, 8) || std::memcmp(p, "00000000", 8) == 0)
            return {};
        const int y = digits(p, 4), m = digits(p + 4, 2), d = digits(p + 6, 2);
        const QDate date(y, m, d);
        if (y < 0 || m < 0 || d < 0 || !date.isValid())
            failField(recno, field, QStringLiteral("\"%1\" is not a date").arg(QString::fromLatin1(p, 8)));
        return date;
    }
    case 'L':
        switch (*p) {
        case 'T': case 't': case 'Y': case 'y': return true;
        case 'F': case 'f': case 'N': case 'n': return false;
        case ' ': case '?': case '\0': return {};
        default:
            failField(recno, field, QStringLiteral("\"%1\" is not a logical value").arg(QLatin1Char(*p)));
        }
        return {};
    case 'M': {
        QString text = readMemo(p, field, recno);
        if (text.isEmpty())
            return {};
        return text;
    }
    case 'I':
        return int(qint32(le32(reinterpret_cast<const unsigned char *>(p))));
    case 'B': {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    case 'Y': {
        qint64 v;
        std::memcpy(&v, p, 8);
        return double(v) / 10000.0;
    }
    case 'T': {
        const auto *u = reinterpret_cast<const unsigned char *>(p);
        const qint32 day = qint32(le32(u));
        const qint32 ms = qint32(le32(u + 4));
        if (day == 0 && ms == 0)
            return {};
        if (ms < 0 || ms >= 86400000 || !QDate::fromJulianDay(day).isValid())
            failField(recno, field, QStringLiteral("day %1, millisecond %2 is not a date and time").arg(day).arg(ms));
        return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms));
    }
    }
    return {};
}

void TableImpl::encodeText(char *record, int field, QStringView text, qint64 recno) const
{
    const Layout &l = layout[size_t(field)];
    char *p = record + l.offset;
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    // Straight into the field: a character the code page lacks refuses the text wherever it lies, before its
    // width does (the record is a copy, thrown away on a refusal).
    const char16_t *u16 = text.utf16();
    const qsizetype n = text.size();
    const qsizetype inField = std::min<qsizetype>(n, l.length);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = u16[i];
        const int b = u < 0x80 ? int(u) : codePage->byteOf(u);
        if (b < 0)
            failField(recno, field,
                      QStringLiteral("\"%1\" has a character code page %2 cannot hold")
                          .arg(text.toString())
                          .arg(codePage->number()));
        if (i < inField)
            p[i] = char(b);
    }
    if (n > l.length)
        failField(recno, field,
                  QStringLiteral("text of %1 characters does not fit width %2").arg(n).arg(l.length));
    std::memset(p + inField, ' ', size_t(l.length - inField));
}

void TableImpl::encodeNumber(char *record, int field, double v, qint64 recno) const
{
    const Layout &l = layout[size_t(field)];
    if (v == 0 && l.zeroFits) {
        std::memcpy(record + l.offset, zeros.data() + l.offset, size_t(l.length));
        return;
    }
    if (!std::isfinite(v) || !formatNumber(v, l.length, l.decimals, record + l.offset)) [[unlikely]]
        refuseNumber(recno, field, v);
}

void TableImpl::refuseNumber(qint64 recno, int field, double v) const
{
    const Layout &l = layout[size_t(field)];
    if (!std::isfinite(v))
        failField(recno, field, QStringLiteral("\"%1\" is not a number").arg(QVariant(v).toString()));
    failField(recno, field,
              QStringLiteral("%1 does not fit N(%2,%3)")
                  .arg(QString::number(v, 'g', 17))
                  .arg(l.length)
                  .arg(l.decimals));
}

void TableImpl::encode(char *record, int field, const QVariant &value, qint64 recno, std::vector<QString> *memos) const
{
    const Layout &l = layout[size_t(field)];
    char *p = record + l.offset;
    const bool null = !value.isValid() || value.isNull();
    switch (l.type) {
    case 'C':
        if (null)
            std::memset(p, ' ', size_t(l.length));
        else
            encodeText(record, field, value.toString(), recno);
        return;
    case 'N':
    case 'F': {
        if (null || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())) {
            std::memset(p, ' ', size_t(l.length));
            return;
        }
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            failField(recno, field, QStringLiteral("\"%1\" is not a number").arg(value.toString()));
        encodeNumber(record, field, v, recno);
        return;
    }
    case 'D': {
        QDate date;
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (!null && !(value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            failField(recno, field, QStringLiteral("\"%1\" is not a date").arg(value.toString()));
        if (!date.isValid()) {
            std::memset(p, ' ', 8);
            return;
        }
        if (date.year() < 1 || date.year() > 9999)
            failField(recno, field, QStringLiteral("year %1 out of range").arg(date.year()));
        int parts[3] = {date.year(), date.month(), date.day()};
        const int widths[3] = {4, 2, 2};
        char *out = p + 8;
        for (int i = 2; i >= 0; --i)
            for (int k = 0; k < widths[i]; ++k, parts[i] /= 10)
                *--out = char('0' + parts[i] % 10);
        return;
    }
    case 'L': {
        char c = ' ';
        if (!null) {
            if (value.typeId() == QMetaType::QString) {
                const QString s = value.toString().trimmed().toUpper();
                if (s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("S") || s == QLatin1String(".T."))
                    c = 'T';
                else if (s == QLatin1String("F") || s == QLatin1String("N") || s == QLatin1String(".F."))
                    c = 'F';
                else if (!s.isEmpty() && s != QLatin1String("?"))
                    failField(recno, field, QStringLiteral("\"%1\" is not a logical value").arg(value.toString()));
            } else {
                c = value.toBool() ? 'T' : 'F';
            }
        }
        *p = c;
        return;
    }
    case 'M': {
        const QString text = null ? QString() : value.toString();
        std::string check;
        if (!codePage->encode(text, check))
            failField(recno, field, QStringLiteral("memo has a character code page %1 cannot hold").arg(codePage->number()));
        if (qint64(check.size()) > kMaxMemoLength)
            failField(recno, field, QStringLiteral("memo longer than %1 bytes").arg(kMaxMemoLength));
        if (memos)
            (*memos)[size_t(field)] = text;
        if (memoBinary)
            std::memset(p, 0, 4);
        else
            std::memset(p, ' ', 10);
        return;
    }
    case 'I': {
        bool ok = true;
        const qlonglong v = null ? 0 : value.toLongLong(&ok);
        if (!ok || v < INT_MIN || v > INT_MAX)
            failField(recno, field, QStringLiteral("\"%1\" is not a 32-bit integer").arg(value.toString()));
        putLe32(reinterpret_cast<unsigned char *>(p), quint32(qint32(v)));
        return;
    }
    case 'B': {
        bool ok = true;
        const double v = null ? 0.0 : value.toDouble(&ok);
        if (!ok)
            failField(recno, field, QStringLiteral("\"%1\" is not a number").arg(value.toString()));
        std::memcpy(p, &v, 8);
        return;
    }
    case 'Y': {
        bool ok = true;
        const double v = null ? 0.0 : value.toDouble(&ok);
        long long scaled = 0;
        if (!ok || !scaleRound(v, 4, scaled))
            failField(recno, field, QStringLiteral("\"%1\" is not a currency value").arg(value.toString()));
        const qint64 s = scaled;
        std::memcpy(p, &s, 8);
        return;
    }
    case 'T': {
        const QDateTime dt = null ? QDateTime() : value.toDateTime();
        auto *u = reinterpret_cast<unsigned char *>(p);
        if (!dt.isValid()) {
            std::memset(p, 0, 8);
            return;
        }
        putLe32(u, quint32(qint32(dt.date().toJulianDay())));
        putLe32(u + 4, quint32(dt.time().msecsSinceStartOfDay()));
        return;
    }
    }
}

// Appends one memo at the end of the memo file; returns its block number. The caller holds the header lock.
quint32 TableImpl::writeMemo(const QString &text)
{
    std::string bytes;
    codePage->encode(text, bytes);
    unsigned char head[8];
    if (io::readAt(memoFd, memoPath, head, 8, 0) < 8)
        throw Error(memoPath, QStringLiteral("truncated memo header"));
    quint32 next = memoKind == MemoKind::Fpt ? be32(head) : le32(head);
    const qint64 fileSize = io::size(memoFd, memoPath);
    // Never reuse blocks: a next-free pointer behind the file end comes from a writer that died half way.
    const qint64 minBlock = (std::max<qint64>(fileSize, kMemoHeaderSize) + memoBlockSize - 1) / memoBlockSize;
    if (next < minBlock)
        next = quint32(minBlock);
    // Ahead of the end by more than one memo can be: a garbled pointer, which would grow the file to gigabytes.
    if (qint64(next) > minBlock + kMaxMemoLength / memoBlockSize + 1)
        throw Error(memoPath, QStringLiteral("damaged memo header: next free block %1 lies far beyond the file's end (block %2)")
                                  .arg(next).arg(minBlock));
    std::string block;
    if (memoKind == MemoKind::Fpt) {
        block.resize(8);
        putBe32(reinterpret_cast<unsigned char *>(block.data()), 1);
        putBe32(reinterpret_cast<unsigned char *>(block.data()) + 4, quint32(bytes.size()));
        block += bytes;
    } else if (memoKind == MemoKind::Dbt4) {
        block.resize(8);
        auto *b = reinterpret_cast<unsigned char *>(block.data());
        b[0] = 0xFF; b[1] = 0xFF; b[2] = 0x08; b[3] = 0x00;
        putLe32(b + 4, quint32(bytes.size() + 8));
        block += bytes;
    } else {
        block = bytes;
        block += "\x1A\x1A";
    }
    const qint64 blocks = (qint64(block.size()) + memoBlockSize - 1) / memoBlockSize;
    block.resize(size_t(blocks * memoBlockSize), memoKind == MemoKind::Dbt3 ? '\x1A' : '\0');
    if (qint64(next) + blocks > 0xFFFFFFFFLL)
        throw Error(memoPath, QStringLiteral("memo file full"));
    try {
        io::writeAt(memoFd, memoPath, block.data(), qint64(block.size()), qint64(next) * memoBlockSize);
        unsigned char newNext[4];
        if (memoKind == MemoKind::Fpt)
            putBe32(newNext, quint32(next + blocks));
        else
            putLe32(newNext, quint32(next + blocks));
        io::writeAt(memoFd, memoPath, newNext, 4, 0);
    } catch (...) {
        try {
            io::writeAt(memoFd, memoPath, head, 4, 0);
            io::truncate(memoFd, memoPath, fileSize);
        } catch (...) {
        }
        throw;
    }
    return next;
}

bool TableImpl::sameMemo(const char *fieldBytes, int field, const QString &text) const
{
    try {
        return readMemo(fieldBytes, field, 0) == text;
    } catch (const Error &) {
        return false;
    }
}

void TableImpl::writeMemos(char *record, const std::vector<QString> &memos, const char *oldRecord, bool haveHeaderLock)
{
    if (memoKind == MemoKind::None)
        return;
    std::optional<RegionLock> lock;
    for (size_t i = 0; i < layout.size(); ++i) {
        const Layout &l = layout[i];
        if (l.type != 'M' || memos[i].isEmpty())
            continue;
        if (oldRecord && sameMemo(oldRecord + l.offset, int(i), memos[i])) {
            std::memcpy(record + l.offset, oldRecord + l.offset, size_t(l.length));
            continue;
        }
        if (!lock)
            lock.emplace(fd, kLockHeader, lockWrites() && !haveHeaderLock, path);
        const quint32 block = writeMemo(memos[i]);
        if (memoBinary) {
            putLe32(reinterpret_cast<unsigned char *>(record + l.offset), block);
        } else {
            formatNumber(double(block), 10, 0, record + l.offset);
        }
    }
}

void TableImpl::clearIndexFlag()
{
    if (indexFlagChecked)
        return;
    unsigned char flags = 0;
    io::readAt(fd, path, &flags, 1, kFlagsOffset);
    if (flags & kProductionIndexFlag) {
        // Our writes do not maintain .MDX/.CDX files, so the header must stop declaring one.
        RegionLock lock(fd, kLockHeader, lockWrites(), path);
        flags &= uchar(~kProductionIndexFlag);
        wrote();
        io::writeAt(fd, path, &flags, 1, kFlagsOffset);
        wrote();
    }
    indexFlagChecked = true;
}

void TableImpl::buildRecord(std::string &record, const QList<QVariant> &values, qint64 recno, std::vector<QString> &memos) const
{
    if (values.size() > fields.size())
        fail(QStringLiteral("%1 values for %2 fields").arg(values.size()).arg(fields.size()));
    record.assign(size_t(recordLength), ' ');
    for (const auto &l : layout)
        if (l.type == 'I' || l.type == 'B' || l.type == 'Y' || l.type == 'T')
            std::memset(record.data() + l.offset, 0, size_t(l.length));
    memos.assign(size_t(fields.size()), QString());
    static const QVariant blank;
    for (int i = 0; i < fields.size(); ++i)
        encode(record.data(), i, i < values.size() ? values[i] : blank, recno, &memos); // no copy of the value
}

// Writes one record in one write; on failure puts the old bytes back. The caller holds the record lock.
void TableImpl::writeRecord(qint64 recno, const char *record, const char *oldRecord)
{
    if (inBlock(recno)) {
        {
            std::lock_guard lock(block->m);
            block->changed(recno, record);
        }
        wrote();
        indexRemove(recno, oldRecord);
        indexAdd(recno, record);
        return;
    }
    const qint64 at = headerLength + (recno - 1) * recordLength;
    wrote();
    try {
        io::writeAt(fd, path, record, recordLength, at);
    } catch (...) {
        try {
            io::writeAt(fd, path, oldRecord, recordLength, at);
        } catch (...) {
        }
        wrote();
        dropCache();
        throw;
    }
    wrote();
    indexRemove(recno, oldRecord);
    indexAdd(recno, record);
    if (recno >= cacheFirst && recno < cacheFirst + cacheCount)
        std::memcpy(cache.data() + (recno - cacheFirst) * recordLength, record, size_t(recordLength));
}

void TableImpl::readLocked(qint64 recno, std::string &old) const
{
    // Under the lock the map of a local file shows the record as every writer left it, without a read.
    const char *mapped = nullptr;
    if (!inBlock(recno) && mappable) {
        beforeFileRead();
        mapped = mappedRecord(recno);
    }
    if (mapped)
        old.assign(mapped, size_t(recordLength));
    else
        readOld(recno, old);
}

template <class Change> void TableImpl::rewrite(qint64 recno, std::string &record, Change &&change)
{
    clearIndexFlag();
    RecordWriteLock lock(*this, recno);
    readLocked(recno, rewriteOld);
    record.assign(rewriteOld);
    change(record.data(), rewriteOld.data());
    writeRecord(recno, record.data(), rewriteOld.data());
}

void TableImpl::readOld(qint64 recno, std::string &old) const
{
    old.resize(size_t(recordLength));
    if (const char *record = inBlock(recno)) {
        std::memcpy(old.data(), record, size_t(recordLength));
        return;
    }
    beforeFileRead();
    if (io::readAt(fd, path, old.data(), recordLength, headerLength + (recno - 1) * recordLength) < recordLength)
        fail(QStringLiteral("record %1 missing: the file was cut short").arg(recno));
}

void TableImpl::takeBlock(qint64 first, qint64 count)
{
    auto b = std::make_shared<HeldBlock>();
    b->shared = sharing.get();
    b->fd = fd;
    b->path = path;
    b->first = first;
    b->count = count;
    b->at = headerLength + (first - 1) * recordLength;
    b->recordLength = recordLength;
    b->bytes.resize(size_t(count * recordLength));
    beforeFileRead();
    if (io::readAt(fd, path, b->bytes.data(), count * recordLength, b->at) < count * recordLength)
        fail(QStringLiteral("record %1 missing: the file was cut short").arg(first + count - 1));
    b->original = b->bytes;
    b->dirty.assign(size_t(count), 0);
    b->written.assign(size_t(count), 0);
    sharing->addBlock(b);
    block = std::move(b);
}

QString TableImpl::endBlock()
{
    sharing->removeBlock(block.get());
    QString failure;
    {
        std::lock_guard lock(block->m);
        block->writeBack();
        failure = block->failure;
    }
    block.reset();
    dropCache();
    if (!failure.isEmpty()) { // the indexes followed the records the file does not hold
        indexes.clear();
        indexedCount = -1;
    }
    return failure;
}

// ---- indexes ----------------------------------------------------------------------------------------------------

namespace {
constexpr char kNullKey = '\x01';
void appendComponent(std::string &key, const char *p, size_t n)
{
    key.push_back('\x02');
    key.push_back(char(n & 0xFF));
    key.push_back(char((n >> 8) & 0xFF));
    key.append(p, n);
}
} // namespace

bool TableImpl::keyOf(const char *record, const std::vector<int> &keyFields, std::string &key) const
{
    key.clear();
    for (int f : keyFields) {
        const Layout &l = layout[size_t(f)];
        const char *p = record + l.offset;
        switch (l.type) {
        case 'C': {
            const int n = textLength(p, l.length);
            if (n == 0)
                key.push_back(kNullKey);
            else
                appendComponent(key, p, size_t(n));
            break;
        }
        case 'N': case 'F': {
            double v = 0;
            const Parse r = parseNumberOnePass(p, l.length, v);
            long long scaled = 0;
            if (r == Parse::Null)
                key.push_back(kNullKey);
            else if (r == Parse::Garbage || !scaleRound(v, l.decimals, scaled))
                return false;
            else
                appendComponent(key, reinterpret_cast<const char *>(&scaled), sizeof scaled);
            break;
        }
        case 'D':
            if (isBlank(p, 8) || std::memcmp(p, "00000000", 8) == 0)
                key.push_back(kNullKey);
            else
                appendComponent(key, p, 8);
            break;
        case 'L': {
            const char c = *p;
            if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
                appendComponent(key, "T", 1);
            else if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
                appendComponent(key, "F", 1);
            else
                key.push_back(kNullKey);
            break;
        }
        default:
            appendComponent(key, p, size_t(l.length));
        }
    }
    return true;
}

bool TableImpl::keyOfValues(const std::vector<int> &keyFields, const QList<QVariant> &values, std::string &key) const
{
    // One text field (the usual look-up: a registration, a code): its key straight from the encoded text, as
    // encode() and keyOf() below would make it.
    if (keyFields.size() == 1 && layout[size_t(keyFields[0])].type == 'C' &&
        values[0].typeId() == QMetaType::QString) {
        const Layout &l = layout[size_t(keyFields[0])];
        QString text = values[0].toString();
        qsizetype n = text.size();
        while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
            --n;
        text.truncate(n);
        std::string bytes;
        if (!codePage->encode(text, bytes) || int(bytes.size()) > l.length)
            return false; // a text the field cannot hold matches no record
        key.clear();
        const int stored = textLength(bytes.data(), int(bytes.size()));
        if (stored == 0)
            key.push_back(kNullKey);
        else
            appendComponent(key, bytes.data(), size_t(stored));
        return true;
    }
    // Encode the key as a record would hold it, then normalise it like the stored records.
    std::string record(size_t(recordLength), ' ');
    for (size_t i = 0; i < keyFields.size(); ++i) {
        const int f = keyFields[i];
        const QVariant &v = values[qsizetype(i)];
        if (layout[size_t(f)].type == 'N' || layout[size_t(f)].type == 'F') {
            // A value between two steps of the field's decimals equals no stored value.
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (v.isValid() && !v.isNull() && ok) {
                long long scaled = 0;
                if (!scaleRound(d, layout[size_t(f)].decimals, scaled))
                    return false;
                double back = double(scaled);
                for (int k = 0; k < layout[size_t(f)].decimals; ++k)
                    back /= 10.0;
                if (std::fabs(back - d) > 1e-9 * std::max(1.0, std::fabs(d)))
                    return false;
            }
        }
        try {
            encode(record.data(), f, v, 0, nullptr);
        } catch (const Error &) {
            return false; // a value the field cannot hold matches no record
        }
    }
    return keyOf(record.data(), keyFields, key);
}

void TableImpl::indexRemove(qint64 recno, const char *record) const
{
    if (indexes.empty() || record[0] == '*')
        return;
    for (auto &entry : indexes) {
        auto &index = entry.second;
        if (index.use_count() > 1)
            index = std::make_shared<KeyIndex>(*index);
        index->remove(int(recno));
    }
}

void TableImpl::indexAdd(qint64 recno, const char *record) const
{
    if (indexes.empty() || record[0] == '*')
        return;
    std::string key;
    for (auto &[keyFields, index] : indexes) {
        if (!keyOf(record, keyFields, key))
            continue;
        if (index.use_count() > 1)
            index = std::make_shared<KeyIndex>(*index);
        index->add(key, int(recno));
    }
}

// ---- whole-file rewrites -----------------------------------------------------------------------------------------

QByteArray TableImpl::headerBytes(quint8 ver, const QList<FieldDef> &defs, qint64 records) const
{
    const bool vfp = ver == 0x30 || ver == 0x31;
    const int length = kHeaderPrefix + kFieldDescriptor * int(defs.size()) + 1 + (vfp ? kVfpBacklink : 0);
    QByteArray h(length, '\0');
    auto *u = reinterpret_cast<unsigned char *>(h.data());
    u[0] = ver;
    todayBytes(u + 1);
    putLe32(u + 4, quint32(records));
    putLe16(u + 8, quint32(length));
    int recLength = 1;
    for (const auto &d : defs)
        recLength += d.length;
    putLe16(u + 10, quint32(recLength));
    u[29] = codePage ? codePage->languageByte() : CodePage::cp1252().languageByte();
    if (vfp && std::any_of(defs.begin(), defs.end(), [](const FieldDef &f) { return f.type == FieldType::Memo; }))
        u[kFlagsOffset] = kVfpMemoFlag;
    int offset = 1;
    for (qsizetype i = 0; i < defs.size(); ++i) {
        unsigned char *d = u + kHeaderPrefix + kFieldDescriptor * i;
        const QByteArray name = defs[i].name.toLatin1();
        std::memcpy(d, name.constData(), size_t(std::min<qsizetype>(name.size(), kMaxFieldNameLength)));
        d[11] = uchar(char(defs[i].type));
        if (vfp)
            putLe32(d + 12, quint32(offset));
        if (defs[i].type == FieldType::Character) {
            d[16] = uchar(defs[i].length & 0xFF);
            d[17] = uchar(defs[i].length >> 8);
        } else {
            d[16] = uchar(defs[i].length);
            d[17] = uchar(defs[i].decimals);
        }
        offset += defs[i].length;
    }
    u[kHeaderPrefix + kFieldDescriptor * defs.size()] = 0x0D;
    return h;
}

namespace {

QString tempPathFor(const QString &path)
{
    const QFileInfo fi(path);
    return fi.dir().filePath(QStringLiteral(".%1.%2.tmp").arg(fi.fileName()).arg(::getpid()));
}

// Gives a replacement file the permission bits and group of the file it replaces (the owner cannot be given
// away; a group we are not a member of stays ours).
void copyMode(int fromFd, int toFd)
{
    struct stat st {};
    if (fromFd < 0 || ::fstat(fromFd, &st) != 0)
        return;
    if (::fchown(toFd, uid_t(-1), st.st_gid) != 0) {
        // not a member of that group
    }
    ::fchmod(toFd, st.st_mode & 07777);
}

// Removes the temporaries of replacements of `path` (".NAME.<pid>.tmp") that a process which died left behind.
// The caller holds the table exclusively, so no other process is replacing it; a temporary still locked by its
// writer is left alone all the same.
void removeStaleTemps(const QString &path)
{
    const QFileInfo fi(path);
    const QString prefix = QLatin1Char('.') + fi.fileName() + QLatin1Char('.');
    const QStringList entries = fi.dir().entryList({prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        const QString middle = entry.mid(prefix.size(), entry.size() - prefix.size() - 4);
        bool numeric = !middle.isEmpty();
        for (const QChar c : middle)
            numeric = numeric && c.isDigit();
        if (!numeric)
            continue;
        const QString temp = fi.dir().filePath(entry);
        const int tfd = openFile(temp, O_RDWR);
        if (tfd < 0)
            continue;
        if (lockRange(tfd, F_WRLCK, kLockOpen, false))
            ::unlink(QFile::encodeName(temp).constData());
        ::close(tfd);
    }
}

QList<FieldDef> validatedDefs(const QList<FieldDef> &in, bool vfp)
{
    QList<FieldDef> out;
    int recLength = 1;
    for (FieldDef d : in) {
        d.name = d.name.trimmed().toUpper();
        const QString what = QStringLiteral("field \"%1\": ").arg(d.name);
        if (d.name.isEmpty() || d.name.size() > kMaxFieldNameLength || !d.name.at(0).isLetter())
            throw Error(QString(), what + QStringLiteral("name must be 1-%1 letters, digits or _ starting with a letter").arg(kMaxFieldNameLength));
        for (const QChar c : d.name)
            if (c.unicode() > 0x7F || !(c.isLetterOrNumber() || c == QLatin1Char('_')))
                throw Error(QString(), what + QStringLiteral("name must be 1-%1 letters, digits or _ starting with a letter").arg(kMaxFieldNameLength));
        for (const auto &o : out)
            if (o.name == d.name)
                throw Error(QString(), what + QStringLiteral("duplicate name"));
        switch (d.type) {
        case FieldType::Character:
            if (d.length < 1 || d.length > kMaxCharWidthWrite)
                throw Error(QString(), what + QStringLiteral("width must be 1-%1").arg(kMaxCharWidthWrite));
            d.decimals = 0;
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            if (d.length < 1 || d.length > kMaxNumberWidthWrite || d.decimals < 0 || d.decimals > kMaxDecimalsWrite
                || (d.decimals > 0 && d.decimals > d.length - 2))
                throw Error(QString(), what + QStringLiteral("width 1-%1 and decimals at most width - 2").arg(kMaxNumberWidthWrite));
            break;
        case FieldType::Date: d.length = 8; d.decimals = 0; break;
        case FieldType::Logical: d.length = 1; d.decimals = 0; break;
        case FieldType::Memo: d.length = vfp ? 4 : 10; d.decimals = 0; break;
        default:
            throw Error(QString(), what + QStringLiteral("new tables hold only C, N, F, D, L and M fields"));
        }
        recLength += d.length;
        out.append(d);
    }
    if (out.isEmpty() || out.size() > kMaxFieldsWrite)
        throw Error(QString(), QStringLiteral("a table has 1-%1 fields").arg(kMaxFieldsWrite));
    if (recLength > kMaxRecordLengthWrite)
        throw Error(QString(), QStringLiteral("record of %1 bytes exceeds %2").arg(recLength).arg(kMaxRecordLengthWrite));
    return out;
}

// Writes an empty memo file of `kind` at `path` (which must not exist), with the mode and group of the file
// open as `likeFd` when there is one.
void writeEmptyMemo(const QString &path, MemoKind kind, int likeFd = -1)
{
    const int fd = openFile(path, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0)
        throw Error(path, QStringLiteral("cannot create: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    copyMode(likeFd, fd);
    try {
        unsigned char h[kMemoHeaderSize] = {};
        if (kind == MemoKind::Fpt) {
            putBe32(h, kMemoHeaderSize / kFptBlockSize);
            h[6] = uchar(kFptBlockSize >> 8);
            h[7] = uchar(kFptBlockSize & 0xFF);
        } else {
            putLe32(h, 1);
            h[16] = 0x03;
        }
        io::writeAt(fd, path, h, kMemoHeaderSize, 0);
        io::sync(fd, path);
    } catch (...) {
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        throw;
    }
    ::close(fd);
}

} // namespace

// Writes header + records into a new file beside the table, then renames it over the table. The new file is
// locked exclusively before the rename so that no other process can slip in. `newMemoTemp`, when given, is an
// already written memo file renamed over the memo name after the table (the table never points into a memo file
// it does not match: the old table's memo blocks stay valid until the new table replaced it).
void TableImpl::replaceFile(const QByteArray &header, const RecordWriter &writeRecords, const QString &newMemoTemp)
{
    const QString temp = tempPathFor(path);
    removeStaleTemps(path);
    const int tfd = openFile(temp, O_RDWR | O_CREAT | O_EXCL);
    if (tfd < 0)
        fail(QStringLiteral("cannot create %1: %2").arg(temp, QString::fromLocal8Bit(std::strerror(errno))));
    try {
        if (!lockRange(tfd, F_WRLCK, kLockOpen, false))
            fail(kInUse);
        copyMode(fd, tfd);
        qint64 records = 0;
        io::writeAt(tfd, temp, header.constData(), header.size(), 0);
        const qint64 end = writeRecords(tfd, temp, records);
        unsigned char countBytes[4];
        putLe32(countBytes, quint32(records));
        io::writeAt(tfd, temp, countBytes, 4, 4);
        const char eof = 0x1A;
        io::writeAt(tfd, temp, &eof, 1, end);
        io::sync(tfd, temp);
        io::rename(temp, path);
    } catch (...) {
        ::close(tfd);
        ::unlink(QFile::encodeName(temp).constData());
        if (!newMemoTemp.isEmpty())
            ::unlink(QFile::encodeName(newMemoTemp).constData());
        throw;
    }
    wrote();
    ::close(fd);
    fd = tfd;
    sharing = sharedFileOf(fd);
    indexFlagChecked = false;
    load();
    if (!newMemoTemp.isEmpty()) {
        try {
            io::rename(newMemoTemp, memoPathFor(path, memoKind));
        } catch (const Error &e) {
            // The table is already replaced and points into no block of the old memo file, which stays.
            qWarning("xbase: %s", e.what());
            ::unlink(QFile::encodeName(newMemoTemp).constData());
        }
    }
    openMemo();
}

// ---- Table ------------------------------------------------------------------------------------------------------

Table::Table(std::unique_ptr<TableImpl> impl) : d(std::move(impl)) {}
Table::~Table() = default;

namespace {
QString resolveTablePath(const QString &path)
{
    const QFileInfo fi(path);
    return resolvePath(fi.path(), fi.fileName());
}
} // namespace

std::unique_ptr<Table> Table::open(const QString &path, OpenMode mode)
{
    auto impl = std::make_unique<TableImpl>();
    impl->openLocked(resolveTablePath(path), mode);
    return std::unique_ptr<Table>(new Table(std::move(impl)));
}

std::unique_ptr<Table> Table::create(const QString &path, const QList<FieldDef> &fields, Format format, OpenMode mode)
{
    const QString resolved = resolveTablePath(path);
    if (QFileInfo::exists(resolved))
        throw Error(resolved, QStringLiteral("table already exists"));
    QList<FieldDef> defs;
    try {
        defs = validatedDefs(fields, format == Format::FoxPro);
    } catch (const Error &e) {
        throw Error(resolved, e.message());
    }
    const bool memo = std::any_of(defs.begin(), defs.end(), [](const FieldDef &f) { return f.type == FieldType::Memo; });
    quint8 ver = 0x03;
    MemoKind kind = MemoKind::None;
    switch (format) {
    case Format::DBase3: ver = memo ? 0x83 : 0x03; kind = memo ? MemoKind::Dbt3 : MemoKind::None; break;
    case Format::FoxPro: ver = 0x30; kind = memo ? MemoKind::Fpt : MemoKind::None; break;
    case Format::FoxPro2: ver = 0xF5; kind = memo ? MemoKind::Fpt : MemoKind::None; break;
    }
    TableImpl shape;
    shape.path = resolved;
    shape.codePage = &CodePage::cp1252();
    QByteArray header = shape.headerBytes(ver, defs, 0);
    header.append('\x1A');
    QString memoPath;
    if (kind != MemoKind::None) {
        memoPath = memoPathFor(resolved, kind);
        if (QFileInfo::exists(memoPath))
            throw Error(resolved, QStringLiteral("memo file %1 already exists").arg(QFileInfo(memoPath).fileName()));
        writeEmptyMemo(memoPath, kind);
    }
    const int fd = openFile(resolved, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) {
        const int error = errno;
        if (!memoPath.isEmpty())
            ::unlink(QFile::encodeName(memoPath).constData());
        throw Error(resolved, QStringLiteral("cannot create: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    try {
        io::writeAt(fd, resolved, header.constData(), header.size(), 0);
    } catch (...) {
        ::close(fd);
        ::unlink(QFile::encodeName(resolved).constData());
        if (!memoPath.isEmpty())
            ::unlink(QFile::encodeName(memoPath).constData());
        throw;
    }
    ::close(fd);
    return open(resolved, mode);
}

bool Table::exists(const QString &path)
{
    return QFileInfo::exists(resolveTablePath(path));
}

void Table::remove(const QString &path)
{
    // A table whose memo file is already gone can still be removed.
    TableImpl impl;
    impl.openLocked(resolveTablePath(path), OpenMode::Exclusive, false);
    if (impl.memoKind != MemoKind::None) {
        const QString memo = memoPathFor(impl.path, impl.memoKind);
        if (QFileInfo::exists(memo))
            io::remove(memo);
    }
    io::remove(impl.path);
}

QString Table::path() const { return d->path; }
OpenMode Table::mode() const { return d->mode; }
int Table::codePage() const { return d->codePage->number(); }
const QList<FieldDef> &Table::fields() const { return d->fields; }

int Table::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int Table::recordCount() const
{
    return int(d->freshCount());
}

bool Table::isDeleted(int recno) const
{
    return d->recordPtr(recno)[0] == '*';
}

QVariant Table::value(int recno, int field) const
{
    if (field < 0 || field >= d->fields.size())
        d->fail(QStringLiteral("field %1 out of range").arg(field));
    return d->decode(d->recordPtr(recno), field, recno);
}

QList<QVariant> Table::record(int recno) const
{
    const char *rec = d->recordPtr(recno);
    QList<QVariant> values;
    values.reserve(d->fields.size());
    for (int i = 0; i < d->fields.size(); ++i)
        values.append(d->decode(rec, i, recno));
    return values;
}

const char *Table::recordData(int recno) const
{
    return d->recordPtr(recno);
}

void Table::recordBytes(int recno, std::string &out) const
{
    const char *rec = d->recordPtr(recno);
    out.assign(rec, size_t(d->recordLength));
}

QVariant Table::decode(const char *record, int recno, int field) const
{
    if (field < 0 || field >= d->fields.size())
        d->fail(QStringLiteral("field %1 out of range").arg(field));
    return d->decode(record, field, recno);
}

bool Table::text(const char *record, int field, QString &out) const
{
    return TextReader(*this, field).read(record, out);
}

bool Table::utf8(const char *record, int field, std::string &utf8) const
{
    const Layout &l = d->typedField(field, 'C', 'C');
    const char *p = record + l.offset;
    const int n = textLength(p, l.length);
    int ascii = 0;
    while (ascii < n && static_cast<unsigned char>(p[ascii]) < 0x80)
        ++ascii;
    if (ascii == n) { // the usual case: the bytes are the text
        utf8.assign(p, size_t(n));
        return n > 0;
    }
    utf8.resize(size_t(n) * 3); // at most three bytes a character
    char *out = utf8.data();
    for (int i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(p[i]);
        const char16_t c = d->codePage->charOf(byte);
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    utf8.resize(size_t(out - utf8.data()));
    return n > 0;
}

bool Table::textBytes(const char *record, int field, const char *&data, int &length) const
{
    const Layout &l = d->typedField(field, 'C', 'C');
    data = record + l.offset;
    length = textLength(data, l.length);
    return length > 0;
}

bool Table::plainText(const char *record, int field, const char *&data, int &length) const
{
    const Layout &l = d->typedField(field, 'C', 'C');
    const char *p = record + l.offset;
    const int n = textLength(p, l.length);
    int i = 0;
    for (; i + 8 <= n; i += 8) { // eight bytes at a time: none above ASCII, none zero
        quint64 w;
        std::memcpy(&w, p + i, 8);
        constexpr quint64 ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        if ((w & highs) || ((w - ones) & ~w & highs))
            return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) - 1u >= 0x7Fu) // a zero byte or one above ASCII
            return false;
    data = p;
    length = n;
    return true;
}

bool Table::number(const char *record, int recno, int field, double &out) const
{
    return NumberReader(*this, field).read(record, recno, out);
}

bool Table::date(const char *record, int recno, int field, int &yyyymmdd) const
{
    return DateReader(*this, field).read(record, recno, yyyymmdd);
}

bool DateReader::readOther(const char *record, int recno, int &yyyymmdd) const
{
    int y = 0, m = 0, day = 0;
    if (!m_table->d->dateParts(record, recno, m_field, y, m, day))
        return false;
    yyyymmdd = y * 10000 + m * 100 + day;
    return true;
}

bool Table::isoDate(const char *record, int recno, int field, char (&iso)[10]) const
{
    int y = 0, m = 0, day = 0;
    if (!d->dateParts(record, recno, field, y, m, day))
        return false;
    const char *p = record + d->layout[size_t(field)].offset; // the digits as stored, checked above
    std::memcpy(iso, p, 4);
    iso[4] = '-';
    std::memcpy(iso + 5, p + 4, 2);
    iso[7] = '-';
    std::memcpy(iso + 8, p + 6, 2);
    return true;
}

Table::Logical Table::logical(const char *record, int recno, int field) const
{
    return LogicalReader(*this, field).read(record, recno);
}

Table::FieldPlace Table::fieldPlace(int field, FieldType a, FieldType b) const
{
    const Layout &l = d->typedField(field, char(a), char(b));
    return {l.offset, l.length, l.decimals, d->unicode, d->latin1Above9F};
}

void Table::refuseField(const char *record, int recno, int field) const
{
    d->decode(record, field, recno);
    d->fail(QStringLiteral("field %1 read as a value of another type").arg(d->fields[field].name));
}

Parse detail::parseNumber(const char *p, int length, double &out)
{
    return parseNumberOnePass(p, length, out);
}

int Table::append(const QList<QVariant> &values)
{
    return appendRows({values});
}

int Table::appendRows(const QList<QList<QVariant>> &rows)
{
    d->requireWritable();
    if (rows.isEmpty())
        return int(d->count) + 1;
    // Every record is encoded before anything is written, so that a value the table cannot hold fails here.
    std::string records;
    records.reserve(size_t(rows.size()) * size_t(d->recordLength) + 1);
    // Each row's memo texts are kept to be written under the header's hold; a table without memos keeps none.
    const bool hasMemo =
        std::any_of(d->fields.begin(), d->fields.end(), [](const FieldDef &f) { return f.type == FieldType::Memo; });
    std::vector<std::vector<QString>> memos(hasMemo ? size_t(rows.size()) : 0);
    {
        std::string record;
        std::vector<QString> scratch;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            d->buildRecord(record, rows[i], d->count + i + 1, hasMemo ? memos[size_t(i)] : scratch);
            records += record;
        }
    }
    return d->appendRecords(records, rows.size(), memos);
}

std::string Table::blankRecord() const
{
    std::string record;
    std::vector<QString> memos;
    d->buildRecord(record, {}, 0, memos);
    return record;
}

void Table::putText(char *record, int field, QStringView text) const
{
    const Layout &l = d->typedField(field, 'C', 'C');
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    if (text.size() > l.length)
        d->fail(QStringLiteral("field %1: text of %2 characters does not fit width %3")
                    .arg(d->fields[field].name).arg(text.size()).arg(l.length));
    char *p = record + l.offset;
    // Plain ASCII (every code page keeps it) checked and copied many characters at a time.
    const char16_t *u16 = text.utf16();
    char16_t todos = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        todos |= u16[i];
    if (todos < 0x80) {
        for (qsizetype i = 0; i < text.size(); ++i)
            p[i] = char(u16[i]);
    } else {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = u16[i];
            const int b = u < 0x80 ? int(u) : d->codePage->byteOf(u);
            if (b < 0)
                d->fail(QStringLiteral("field %1: \"%2\" has a character code page %3 cannot hold")
                            .arg(d->fields[field].name, text.toString()).arg(d->codePage->number()));
            p[i] = char(b);
        }
    }
    std::memset(p + text.size(), ' ', size_t(l.length - text.size()));
}

int Table::appendRecords(std::string records)
{
    d->requireWritable();
    if (std::any_of(d->fields.begin(), d->fields.end(), [](const FieldDef &f) { return f.type == FieldType::Memo; }))
        d->fail(QStringLiteral("records appended whole to a table with memo fields"));
    if (records.size() % size_t(d->recordLength) != 0)
        d->fail(QStringLiteral("%1 bytes are not whole records of %2").arg(records.size()).arg(d->recordLength));
    const qint64 n = qint64(records.size()) / d->recordLength;
    if (n == 0)
        return int(d->count) + 1;
    return d->appendRecords(records, n, {});
}

// Appends `n` encoded records (`records`, which gets the end mark) with their memo texts, in one write.
int TableImpl::appendRecords(std::string &records, qint64 n, const std::vector<std::vector<QString>> &memos)
{
    clearIndexFlag();
    RegionLock headerLock(fd, kLockHeader, lockWrites(), path);
    const qint64 stored = headerCount();
    const qint64 size = io::size(fd, path);
    const qint64 complete = size > headerLength ? (size - headerLength) / recordLength : 0;
    if (stored > complete)
        fail(QStringLiteral("damaged: the header counts %1 records, the file holds %2").arg(stored).arg(complete));
    if (stored + n > kMaxRecords)
        fail(QStringLiteral("table full"));
    for (qsizetype i = 0; i < qsizetype(memos.size()); ++i)
        if (!memos[size_t(i)].empty())
            writeMemos(records.data() + i * recordLength, memos[size_t(i)], nullptr, true);
    const qint64 at = headerLength + stored * recordLength;
    // Keep what the append overwrites (the end mark, or bytes of an append that failed before) to put it back.
    std::string saved(size_t(std::max<qint64>(0, std::min<qint64>(size - at, qint64(records.size()) + 1))), '\0');
    if (!saved.empty())
        io::readAt(fd, path, saved.data(), qint64(saved.size()), at);
    records.push_back('\x1A');
    unsigned char head[7];
    todayBytes(head);
    putLe32(head + 3, quint32(stored + n));
    wrote();
    try {
        io::writeAt(fd, path, records.data(), qint64(records.size()), at);
        io::writeAt(fd, path, head, 7, 1);
    } catch (...) {
        try {
            if (!saved.empty())
                io::writeAt(fd, path, saved.data(), qint64(saved.size()), at);
            io::truncate(fd, path, size);
        } catch (...) {
        }
        wrote();
        dropCache();
        throw;
    }
    wrote();
    const qint64 first = stored + 1, last = stored + n;
    sizeRecords = std::max(sizeRecords, last);
    const bool indexesCurrent = indexedCount == stored;
    count = last;
    dropCache();
    if (indexesCurrent) {
        for (qint64 r = first; r <= last; ++r)
            indexAdd(r, records.data() + (r - first) * recordLength);
        indexedCount = last;
    }
    return int(first);
}

void Table::update(int recno, const QList<QVariant> &values)
{
    d->requireWritable();
    d->checkRecno(recno);
    std::string record;
    std::vector<QString> memos;
    d->buildRecord(record, values, recno, memos);
    d->clearIndexFlag();
    RecordWriteLock lock(*d, recno);
    std::string old;
    d->readOld(recno, old);
    record[0] = old[0];
    d->writeMemos(record.data(), memos, old.data(), false);
    d->writeRecord(recno, record.data(), old.data());
}

void Table::setValue(int recno, int field, const QVariant &value)
{
    setValues(recno, {{field, value}});
}

void Table::setValues(int recno, const QList<std::pair<int, QVariant>> &values)
{
    d->requireWritable();
    for (const auto &v : values)
        if (v.first < 0 || v.first >= d->fields.size())
            d->fail(QStringLiteral("field %1 out of range").arg(v.first));
    d->checkRecno(recno);
    if (values.isEmpty())
        return;
    std::string written;
    d->rewrite(recno, written, [&](char *record, const char *old) {
        std::vector<QString> memos(d->memoKind == MemoKind::None ? 0 : size_t(d->fields.size()));
        for (const auto &v : values)
            d->encode(record, v.first, v.second, recno, memos.empty() ? nullptr : &memos);
        d->writeMemos(record, memos, old, false);
    });
}

void Table::writeFields(int recno, const std::vector<FieldValue> &values, std::string *written)
{
    d->writeTyped(recno, nullptr, values, written);
}

void Table::writeFields(int recno, const PreparedFields &first, const std::vector<FieldValue> &values,
                        std::string *written)
{
    if (first.m_fields != d->fieldsId)
        d->fail(QStringLiteral("values prepared for other fields"));
    d->writeTyped(recno, &first, values, written);
}

void TableImpl::writeTyped(qint64 recno, const Table::PreparedFields *first,
                           const std::vector<FieldValue> &values, std::string *written)
{
    requireWritable();
    checkTyped(values);
    checkRecno(recno);
    if (values.empty() && (!first || first->m_runs.empty()))
        return;
    std::string local;
    std::string &record = written ? *written : local;
    rewrite(recno, record, [&](char *bytes, const char *) {
        if (first)
            for (const auto &[offset, length] : first->m_runs)
                std::memcpy(bytes + offset, first->m_bytes.data() + offset, size_t(length));
        for (const FieldValue &v : values)
            encodeTyped(bytes, v, recno);
    });
}

quint64 Table::fieldsId() const
{
    return d->fieldsId;
}

void Table::prepareFields(const std::vector<FieldValue> &values, PreparedFields &out) const
{
    out.m_fields = 0;
    d->checkTyped(values);
    const size_t length = size_t(d->recordLength);
    out.m_bytes.assign(length, ' ');
    std::vector<char> covered(length, 0);
    for (const FieldValue &v : values) {
        d->encodeTyped(out.m_bytes.data(), v, 0);
        const Layout &l = d->layout[size_t(v.field)];
        std::memset(covered.data() + l.offset, 1, size_t(l.length));
    }
    out.m_runs.clear();
    for (size_t i = 0; i < length;) {
        if (!covered[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < length && covered[end])
            ++end;
        out.m_runs.emplace_back(int(i), int(end - i));
        i = end;
    }
    out.m_fields = d->fieldsId;
}

void Table::restoreRecord(int recno, const std::string &bytes)
{
    d->requireWritable();
    d->checkRecno(recno);
    if (qint64(bytes.size()) != qint64(d->recordLength))
        d->fail(QStringLiteral("record image of %1 bytes for records of %2").arg(bytes.size()).arg(d->recordLength));
    RecordWriteLock lock(*d, recno);
    std::string old;
    d->readOld(recno, old);
    d->writeRecord(recno, bytes.data(), old.data());
}

bool Table::canStore(int field, const QVariant &value, QString *reason) const
{
    if (field < 0 || field >= d->fields.size())
        d->fail(QStringLiteral("field %1 out of range").arg(field));
    std::string record(size_t(d->recordLength), ' ');
    std::vector<QString> memos(size_t(d->fields.size()));
    try {
        d->encode(record.data(), field, value, 0, &memos);
        std::string bytes;
        if (!memos[size_t(field)].isEmpty() && !d->codePage->encode(memos[size_t(field)], bytes))
            d->fail(QStringLiteral("memo has a character code page %1 cannot hold").arg(d->codePage->number()));
    } catch (const Error &e) {
        if (reason)
            *reason = e.message();
        return false;
    }
    return true;
}

void Table::setDeleted(int recno, bool deleted)
{
    d->requireWritable();
    d->checkRecno(recno);
    d->clearIndexFlag();
    RecordWriteLock lock(*d, recno);
    std::string old;
    d->readOld(recno, old);
    std::string record = old;
    record[0] = deleted ? '*' : ' ';
    d->writeRecord(recno, record.data(), old.data());
}

void Table::setDeletedRows(const QList<int> &recnos, bool deleted)
{
    d->requireWritable();
    for (const int recno : recnos)
        d->checkRecno(recno);
    d->clearIndexFlag();
    constexpr qsizetype kRun = 1024; // records per write
    std::string old, records;
    // From the last run to the first, each from its last record: the indexes' lists then shrink from their ends.
    for (qsizetype j = recnos.size(); j > 0;) {
        // A run of consecutive records, none held by this object; a held one goes alone.
        qsizetype i = j - 1;
        if (d->inBlock(recnos[i])) { // kept in memory while held
            setDeleted(recnos[i], deleted);
            j = i;
            continue;
        }
        if (!d->holds(recnos[i]))
            while (i > 0 && j - i < kRun && recnos[i - 1] == recnos[i] - 1 && !d->holds(recnos[i - 1]))
                --i;
        const qint64 first = recnos[i], count = j - i, bytes = count * d->recordLength;
        const qint64 at = d->headerLength + (first - 1) * d->recordLength;
        RecordWriteLock lock(*d, first, count);
        d->beforeFileRead();
        records.resize(size_t(bytes));
        if (io::readAt(d->fd, d->path, records.data(), bytes, at) < bytes)
            d->fail(QStringLiteral("record %1 missing: the file was cut short").arg(first + count - 1));
        // Only the marks change: they are all that is kept of the records as they were.
        old.resize(size_t(count));
        const char mark = deleted ? '*' : ' ';
        for (qint64 k = 0; k < count; ++k)
            old[size_t(k)] = std::exchange(records[size_t(k * d->recordLength)], mark);
        // A reader sees each record whole, before or after.
        d->wrote();
        try {
            io::writeAt(d->fd, d->path, records.data(), bytes, at);
        } catch (...) {
            for (qint64 k = 0; k < count; ++k)
                records[size_t(k * d->recordLength)] = old[size_t(k)];
            try {
                io::writeAt(d->fd, d->path, records.data(), bytes, at);
            } catch (...) {
            }
            d->wrote();
            d->dropCache();
            throw;
        }
        d->wrote();
        for (qint64 k = count - 1; k >= 0; --k) {
            char *record = records.data() + k * d->recordLength;
            record[0] = old[size_t(k)];
            d->indexRemove(first + k, record);
            record[0] = mark;
            d->indexAdd(first + k, record);
        }
        d->dropCache();
        j = i;
    }
}

void Table::modify(int recno, const std::function<void(QList<QVariant> &values)> &change)
{
    d->requireWritable();
    d->checkRecno(recno);
    d->clearIndexFlag();
    RecordWriteLock lock(*d, recno);
    std::string old;
    d->readOld(recno, old);
    QList<QVariant> values;
    values.reserve(d->fields.size());
    for (int i = 0; i < d->fields.size(); ++i)
        values.append(d->decode(old.data(), i, recno));
    const QList<QVariant> before = values;
    change(values);
    if (values == before)
        return;
    std::string record;
    std::vector<QString> memos;
    d->buildRecord(record, values, recno, memos);
    record[0] = old[0];
    d->writeMemos(record.data(), memos, old.data(), false);
    d->writeRecord(recno, record.data(), old.data());
}

void Table::lockRecord(int recno)
{
    d->requireWritable();
    d->checkRecno(recno);
    if (!d->lockWrites() || d->held.count(recno))
        return;
    // A record of a held run is locked already.
    if (!d->inHeldRun(recno) && !lockRange(d->fd, F_WRLCK, kLockRecords + recno, false)) {
        if (errno == EAGAIN || errno == EACCES)
            throw RecordInUse(d->path, recno);
        d->fail(QStringLiteral("lock failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    d->held.insert(recno);
}

void Table::unlockRecord(int recno)
{
    if (d->held.erase(recno) && d->fd >= 0 && !d->inHeldRun(recno))
        lockRange(d->fd, F_UNLCK, kLockRecords + recno, false);
}

bool Table::holdsRecord(int recno) const
{
    return d->holds(recno);
}

bool Table::lockRecords(int first, int count)
{
    d->requireWritable();
    if (count < 1)
        d->fail(QStringLiteral("no records to hold"));
    d->checkRecno(first);
    d->checkRecno(first + count - 1);
    if (!d->lockWrites())
        return true;
    const auto next = d->heldRuns.lower_bound(first);
    if ((next != d->heldRuns.end() && next->first < first + count) || d->inHeldRun(first))
        d->fail(QStringLiteral("records %1 to %2 overlap a run already held").arg(first).arg(first + count - 1));
    if (!lockRange(d->fd, F_WRLCK, kLockRecords + first, false, count)) {
        if (errno == EAGAIN || errno == EACCES)
            return false;
        d->fail(QStringLiteral("lock failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    d->heldRuns.emplace(first, count);
    if (!d->block && d->memoKind == MemoKind::None) {
        try {
            d->takeBlock(first, count);
        } catch (...) {
            unlockRecords(first);
            throw;
        }
    }
    return true;
}

void Table::unlockRecords(int first)
{
    const auto run = d->heldRuns.find(first);
    if (run == d->heldRuns.end())
        return;
    const qint64 end = run->first + run->second;
    // The records written while held go to the file before anyone else may write them.
    const QString failure = d->block && d->block->first == first ? d->endBlock() : QString();
    d->heldRuns.erase(run);
    if (d->fd >= 0) {
        // The records held by lockRecord() as well keep their lock: the run is let go around them.
        auto it = d->held.lower_bound(first);
        for (qint64 from = first; from < end;) {
            const qint64 to = it != d->held.end() && *it < end ? *it++ : end;
            if (to > from)
                lockRange(d->fd, F_UNLCK, kLockRecords + from, false, to - from);
            from = to + 1;
        }
    }
    if (!failure.isEmpty())
        d->fail(failure);
}

void Table::pack()
{
    if (d->mode != OpenMode::Exclusive)
        d->fail(QStringLiteral("pack needs the table opened exclusively"));
    const qint64 count = d->freshCount();
    QByteArray header(d->headerLength, '\0');
    io::readAt(d->fd, d->path, header.data(), d->headerLength, 0);
    auto *u = reinterpret_cast<unsigned char *>(header.data());
    todayBytes(u + 1);
    u[28] &= uchar(~kProductionIndexFlag);
    // The memo file stays as it is: the kept records' block numbers remain valid.
    d->replaceFile(header, [&](int tfd, const QString &temp, qint64 &records) {
        RecordWriter out(tfd, temp, d->headerLength);
        for (qint64 r = 1; r <= count; ++r) {
            const char *rec = d->recordPtr(r);
            if (rec[0] == '*')
                continue;
            out.add(rec, d->recordLength);
            ++records;
        }
        return out.finish();
    }, QString());
}

void Table::rewrite(const std::function<bool(int recno)> &keep, const QList<QList<QVariant>> &rows)
{
    if (d->mode != OpenMode::Exclusive)
        d->fail(QStringLiteral("rewrite needs the table opened exclusively"));
    if (d->memoKind != MemoKind::None)
        d->fail(QStringLiteral("rewrite of a table with memo fields"));
    const qint64 count = d->freshCount();
    QByteArray header(d->headerLength, '\0');
    io::readAt(d->fd, d->path, header.data(), d->headerLength, 0);
    auto *u = reinterpret_cast<unsigned char *>(header.data());
    todayBytes(u + 1);
    u[28] &= uchar(~kProductionIndexFlag);
    // Every new record is encoded before the file is made, so that a value the table cannot hold fails here.
    std::string added;
    added.reserve(size_t(rows.size()) * size_t(d->recordLength));
    std::string record;
    std::vector<QString> memos;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        d->buildRecord(record, rows[i], count + i + 1, memos);
        added += record;
    }
    d->replaceFile(header, [&](int tfd, const QString &temp, qint64 &records) {
        RecordWriter out(tfd, temp, d->headerLength);
        for (qint64 r = 1; r <= count; ++r) {
            // keep() may read records itself: the record is fetched again after it.
            if (d->recordPtr(r)[0] == '*' || !keep(int(r)))
                continue;
            out.add(d->recordPtr(r), d->recordLength);
            ++records;
        }
        if (records + rows.size() > kMaxRecords)
            d->fail(QStringLiteral("table full"));
        out.add(added.data(), qint64(added.size()));
        records += rows.size();
        return out.finish();
    }, QString());
}

void Table::zap()
{
    if (d->mode != OpenMode::Exclusive)
        d->fail(QStringLiteral("zap needs the table opened exclusively"));
    QByteArray header(d->headerLength, '\0');
    io::readAt(d->fd, d->path, header.data(), d->headerLength, 0);
    auto *u = reinterpret_cast<unsigned char *>(header.data());
    todayBytes(u + 1);
    u[28] &= uchar(~kProductionIndexFlag);
    QString memoTemp;
    if (d->memoKind == MemoKind::Fpt || d->memoKind == MemoKind::Dbt3) {
        memoTemp = tempPathFor(d->memoPath);
        removeStaleTemps(d->memoPath);
        writeEmptyMemo(memoTemp, d->memoKind, d->memoFd);
    }
    const qint64 end = header.size();
    d->replaceFile(header, [end](int, const QString &, qint64 &) { return end; }, memoTemp);
}

void Table::addField(const FieldDef &field)
{
    addFields({field});
}

void Table::addFields(const QList<FieldDef> &fields)
{
    if (d->mode != OpenMode::Exclusive)
        d->fail(QStringLiteral("adding a field needs the table opened exclusively"));
    if (d->hasSystemFields)
        d->fail(QStringLiteral("adding a field to a table with null flags is not supported"));
    if (fields.isEmpty())
        return;
    const bool vfp = d->version == 0x30 || d->version == 0x31;
    QList<FieldDef> checked;
    try {
        // Existing fields may be wider than we would create; validate only the new ones, among themselves.
        checked = validatedDefs(fields, vfp);
    } catch (const Error &e) {
        d->fail(e.message());
    }
    for (const FieldDef &f : checked)
        if (fieldIndex(f.name) >= 0)
            d->fail(QStringLiteral("field \"%1\" already exists").arg(f.name));
    QList<FieldDef> defs = d->fields;
    defs += checked;
    bool addsMemo = false;
    for (const FieldDef &f : checked)
        addsMemo = addsMemo || (f.type == FieldType::Memo && d->memoKind == MemoKind::None);
    quint8 ver = d->version;
    if (addsMemo && ver == 0x03)
        ver = 0x83;
    if (addsMemo && ver == 0x8B)
        d->fail(QStringLiteral("adding a memo field to a dBase IV table is not supported"));
    MemoKind newKind = d->memoKind;
    if (addsMemo)
        newKind = (ver == 0x30 || ver == 0xF5 || ver == 0x31) ? MemoKind::Fpt : MemoKind::Dbt3;
    if (addsMemo) {
        // The new memo file goes in place first: no table points into it yet.
        const QString memoPath = memoPathFor(d->path, newKind);
        if (QFileInfo::exists(memoPath))
            io::remove(memoPath);
        writeEmptyMemo(memoPath, newKind, d->fd);
    }
    const qint64 count = d->freshCount();
    QByteArray header = d->headerBytes(ver, defs, 0);
    const std::vector<Layout> oldLayout = d->layout;
    int oldLength = 1;
    for (const auto &l : oldLayout)
        oldLength += l.length;
    int newLength = oldLength;
    for (const auto &f : checked)
        newLength += f.length;
    // The new columns follow the old ones: blanks, or zero block numbers for a Visual FoxPro memo.
    std::vector<char> tail;
    for (const auto &f : checked)
        tail.insert(tail.end(), size_t(f.length), f.type == FieldType::Memo && vfp ? char(0) : ' ');
    d->replaceFile(header, [&](int tfd, const QString &temp, qint64 &records) {
        RecordWriter out(tfd, temp, header.size());
        std::vector<char> rec(size_t(newLength), ' ');
        for (qint64 r = 1; r <= count; ++r) {
            const char *old = d->recordPtr(r);
            rec[0] = old[0];
            int offset = 1;
            for (const auto &l : oldLayout) {
                std::memcpy(rec.data() + offset, old + l.offset, size_t(l.length));
                offset += l.length;
            }
            std::memcpy(rec.data() + oldLength, tail.data(), tail.size());
            out.add(rec.data(), qint64(rec.size()));
            ++records;
        }
        return out.finish();
    }, QString());
}

QList<int> Table::find(const QList<int> &fields, const QList<QVariant> &key) const
{
    return find(fields, key, true);
}

QList<int> Table::findCounted(const QList<int> &fields, const QList<QVariant> &key) const
{
    return find(fields, key, false);
}

QList<int> Table::liveRecords() const
{
    const qint64 count = d->freshCount();
    d->beforeFileRead();
    const bool ownChanges = d->block && d->block->anyDirty.load(); // not in the file yet: not kept for others
    const FileStamp before = stampOf(d->fd);
    std::shared_ptr<const std::vector<int>> live = ownChanges ? nullptr : d->sharing->liveRecords(before, count);
    std::optional<SharedFile::Reading> reading;
    if (!live && !ownChanges) {
        reading.emplace(*d->sharing, std::vector<int>());
        live = d->sharing->liveRecords(before, count);
    }
    if (!live) {
        const quint64 writes = d->sharing->writeCount();
        auto read = std::make_shared<std::vector<int>>();
        read->reserve(size_t(count));
        // The marks are read in large blocks, not through the map: the first pass of an object over a file
        // through its map costs a page fault every few pages, several times the price of reading the blocks.
        const qint64 perBlock = std::max<qint64>(1, kReadAheadBytes / d->recordLength);
        std::vector<char> block(size_t(std::min(perBlock, std::max<qint64>(count, 1)) * d->recordLength));
        for (qint64 first = 1; first <= count; first += perBlock) {
            const qint64 n = std::min(perBlock, count - first + 1), bytes = n * d->recordLength;
            if (io::readAt(d->fd, d->path, block.data(), bytes, d->headerLength + (first - 1) * d->recordLength) < bytes)
                d->fail(QStringLiteral("record %1 missing: the file was cut short").arg(first + n - 1));
            for (qint64 k = 0; k < n; ++k)
                if (block[size_t(k * d->recordLength)] != '*')
                    read->push_back(int(first + k));
        }
        if (!ownChanges)
            d->sharing->keep(before, writes, stampOf(d->fd), count, nullptr, nullptr, read);
        live = std::move(read);
    }
    QList<int> out(live->begin(), live->end());
    if (ownChanges) { // the marks of the records held in memory are theirs
        const HeldBlock &b = *d->block;
        const auto from = std::lower_bound(out.begin(), out.end(), b.first);
        const auto to = std::lower_bound(from, out.end(), b.first + b.count);
        QList<int> marked;
        for (qint64 r = b.first; r < b.first + b.count; ++r)
            if (d->inBlock(r)[0] != '*')
                marked.append(int(r));
        const qsizetype at = from - out.begin();
        out.remove(at, to - from);
        out.insert(at, marked.size(), 0);
        std::copy(marked.cbegin(), marked.cend(), out.begin() + at);
    }
    return out;
}

QList<int> Table::find(const QList<int> &fields, const QList<QVariant> &key, bool recount) const
{
    if (fields.isEmpty() || fields.size() != key.size())
        d->fail(QStringLiteral("find needs one value per field"));
    for (int f : fields) {
        if (f < 0 || f >= d->fields.size())
            d->fail(QStringLiteral("field %1 out of range").arg(f));
        if (d->layout[size_t(f)].type == 'M')
            d->fail(QStringLiteral("find on memo field %1 not supported").arg(d->fields[f].name));
    }
    const qint64 count = recount || d->indexedCount < 0 ? d->freshCount() : d->indexedCount;
    if (count != d->indexedCount) {
        d->indexes.clear();
        d->indexedCount = count;
    }
    // A table keeps few indexes: the one over these fields is looked for without making a key of them.
    auto it = std::find_if(d->indexes.begin(), d->indexes.end(), [&fields](const auto &entry) {
        return std::equal(entry.first.begin(), entry.first.end(), fields.begin(), fields.end());
    });
    if (it == d->indexes.end()) {
        const std::vector<int> keyFields(fields.begin(), fields.end());
        // Another object may have read it from the file as it stands.
        const FileStamp before = stampOf(d->fd);
        const bool ownChanges = d->block && d->block->anyDirty.load(); // not in the file yet: not kept for others
        std::shared_ptr<KeyIndex> index = ownChanges ? nullptr : d->sharing->index(keyFields, before, count);
        std::optional<SharedFile::Reading> reading;
        if (!index && !ownChanges) {
            reading.emplace(*d->sharing, keyFields);
            index = d->sharing->index(keyFields, before, count);
        }
        if (!index) {
            const quint64 writes = d->sharing->writeCount();
            index = std::make_shared<KeyIndex>();
            index->reserveRecords(count);
            std::string k;
            // One pass over every record: read in large blocks, not through the map, whose first pass over a
            // file costs a page fault every few pages.
            const bool blocks = d->inBlocks;
            readInBlocks(true);
            const auto restore = qScopeGuard([this, blocks] { readInBlocks(blocks); });
            for (qint64 r = 1; r <= count; ++r) {
                const char *rec = d->recordPtr(r);
                if (rec[0] == '*' || !d->keyOf(rec, keyFields, k))
                    continue;
                index->add(k, int(r));
            }
            index->settle();
            if (!ownChanges)
                d->sharing->keep(before, writes, stampOf(d->fd), count, &keyFields, index, nullptr);
        }
        it = d->indexes.emplace(keyFields, std::move(index)).first;
    }
    std::string k;
    if (!d->keyOfValues(it->first, key, k))
        return {};
    return it->second->records(k);
}

void Table::readInBlocks(bool on) const
{
    if (d->inBlocks != on)
        d->dropCache();
    d->inBlocks = on;
}

void Table::forgetBufferedRecords()
{
    d->dropCache();
}

void Table::refresh()
{
    d->mappedSize = 0; // the file's size is asked again before the next read through the map
    d->dropCache();
    d->cacheCount = 0;
    d->indexes.clear();
    d->indexedCount = -1;
    d->freshCount();
}

// ---- IndexPreparation ----

struct IndexPreparation::Threads {
    std::vector<std::thread> list;
};

IndexPreparation::IndexPreparation(const QList<Indexes> &tables) : m_threads(std::make_unique<Threads>())
{
    for (const Indexes &t : tables) {
        struct stat st {};
        if (::stat(QFile::encodeName(t.path).constData(), &st) != 0)
            continue;
        const std::pair key(st.st_dev, st.st_ino);
        Preparations &p = preparations();
        {
            std::lock_guard lock(p.m);
            ++p.files[key];
        }
        const auto ended = [&p, key] {
            {
                std::lock_guard lock(p.m);
                if (--p.files[key] == 0)
                    p.files.erase(key);
            }
            p.ended.notify_all();
        };
        try {
            m_threads->list.emplace_back([t, ended] {
                const auto end = qScopeGuard(ended);
                try {
                    const auto table = Table::open(t.path, OpenMode::ReadOnly);
                    for (const QStringList &names : t.fields) {
                        QList<int> fields;
                        for (const QString &name : names)
                            fields.append(table->fieldIndex(name));
                        if (!names.isEmpty() && !fields.contains(-1))
                            table->find(fields, QList<QVariant>(fields.size()));
                    }
                    if (t.liveRecords)
                        table->liveRecords();
                } catch (...) { // the look-up does it itself
                }
            });
        } catch (const std::system_error &) { // no thread to be had: the look-ups read what they need
            ended();
        }
    }
}

IndexPreparation::~IndexPreparation()
{
    for (std::thread &t : m_threads->list)
        t.join();
}

// ---- SequenceLock ----

SequenceLock::SequenceLock(const QString &path, int timeoutMs)
{
    const QFileInfo fi(path);
    const QString resolved = resolvePath(fi.path(), fi.fileName());
    m_fd = openFile(resolved, O_RDWR);
    if (m_fd < 0)
        throw Error(resolved, QStringLiteral("cannot open: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Polled rather than waited for, so that the wait has an end: the holder keeps it for one post.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        if (lockRange(m_fd, F_WRLCK, kLockSequence, false))
            return;
        const int error = errno;
        if ((error != EAGAIN && error != EACCES) || std::chrono::steady_clock::now() >= deadline) {
            ::close(m_fd);
            m_fd = -1;
            throw Error(resolved, error == EAGAIN || error == EACCES
                                      ? kInUse
                                      : QStringLiteral("lock failed: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
        }
        ::usleep(5000);
    }
}

SequenceLock::~SequenceLock()
{
    if (m_fd >= 0) {
        lockRange(m_fd, F_UNLCK, kLockSequence, false);
        ::close(m_fd);
    }
}

} // namespace xbase
