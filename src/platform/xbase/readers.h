// xbase readers: one field of a table's records decoded inline, for loops that read many fields of many records
// (full scans, the SQL layer's column reads).
//
// A reader is made once per field, which checks the field's type then (Error for another type), and decodes that
// field of any record's bytes (Table::recordData(), or a copy made by Table::recordBytes()) without a call and
// without checks per field. It gives exactly what Table::value() gives for the same bytes, as the typed reads of
// Table do (they go through these readers): false or Logical::Null where value() is null, the same double bit for
// bit, and the Error value() throws where value() throws. A reader holds the field's place and the table's code
// page; it stays valid while the table object lives and its fields stay as they are (make it again after
// addField() or addFields()).
//
// Kept apart from table.h, which nearly everything includes: only the loops that decode many fields need this.
#pragma once

#include "platform/xbase/table.h"

#include <QString>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xbase {

namespace detail {

enum class Parse { Ok, Null, Garbage };

// dBase number text read liberally (blanks around, "+"/"-", "." decimals; blank and overflow stars are null),
// the whole way: the reference the quicker paths below must agree with.
Parse parseNumberInFull(const char *p, int length, double &out);
// The same values in one pass for most forms other programs write (blanks, a sign, at most 15 digits).
Parse parseNumber(const char *p, int length, double &out);

inline quint64 load8(const char *p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return w;
}

// Eight ASCII digits (the most significant first in memory) as their number; any other bytes give garbage.
inline quint64 eightDigits(quint64 w)
{
    w = ((w & 0x0F0F0F0F0F0F0F0Full) * (10 * 256 + 1)) >> 8;
    w = ((w & 0x00FF00FF00FF00FFull) * (100 * 65536 + 1)) >> 16;
    return ((w & 0x0000FFFF0000FFFFull) * (10000 * 4294967296ull + 1)) >> 32;
}

// The length of a character field without its trailing blanks (and NUL padding some programs write).
[[gnu::always_inline]] inline int textLength(const char *p, int length)
{
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time from the end: blanks and zero bytes are the bytes that bit 5 off makes zero,
        // so the last byte to keep is the highest non-zero byte of the word with bit 5 off.
        for (; length >= 8; length -= 8) {
            const quint64 x = load8(p + length - 8) & 0xDFDFDFDFDFDFDFDFull;
            if (x != 0)
                return length - std::countl_zero(x) / 8;
        }
    }
    while (length > 0 && (p[length - 1] == ' ' || p[length - 1] == '\0'))
        --length;
    return length;
}

// Eight bytes into eight characters: widened as Latin-1, then the bytes above ASCII through `unicode`, only
// those in 0x80-0x9F when `latin1Above9F` (all ones) says the others are Latin-1.
[[gnu::always_inline]] inline void widenEight(const char *p, char16_t *o, const char16_t *unicode,
                                              quint64 latin1Above9F)
{
    const quint64 w = load8(p);
#if defined(__SSE2__)
    const __m128i bytes = _mm_cvtsi64_si128(qint64(w));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
    for (int i = 0; i < 8; ++i)
        o[i] = char16_t(static_cast<unsigned char>(p[i]));
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // A byte is in 0x80-0x9F when its bit 7 is set and bits 6 and 5 are not (shifted up within the byte).
        const quint64 above9F = ((w << 1) | (w << 2)) & latin1Above9F;
        for (quint64 high = w & ~above9F & 0x8080808080808080ull; high != 0; high &= high - 1) {
            const int i = std::countr_zero(high) / 8;
            o[i] = unicode[static_cast<unsigned char>(p[i])];
        }
    } else {
        for (int i = 0; i < 8; ++i)
            if (static_cast<unsigned char>(p[i]) >= 0x80)
                o[i] = unicode[static_cast<unsigned char>(p[i])];
    }
}

// A logical field's byte: 1 true, 0 false, -1 null, -2 no logical value.
inline constexpr auto kLogicalOf = [] {
    struct Bytes {
        signed char of[256];
    } t{};
    for (auto &v : t.of)
        v = -2;
    for (unsigned char c : {'T', 't', 'Y', 'y'})
        t.of[c] = 1;
    for (unsigned char c : {'F', 'f', 'N', 'n'})
        t.of[c] = 0;
    for (unsigned char c : {' ', '?', '\0'})
        t.of[c] = -1;
    return t;
}();

} // namespace detail

// C fields: the right-trimmed text, through the table's code page, into `out` (its buffer is reused when `out`
// is not shared); false when blank.
class TextReader {
public:
    TextReader(const Table &table, int field)
        : m_place(table.fieldPlace(field, FieldType::Character, FieldType::Character))
    {
    }

    bool read(const char *record, QString &out) const
    {
        const char *p = record + m_place.offset;
        const int n = detail::textLength(p, m_place.length);
        if (out.size() != n) {
            if (out.capacity() < m_place.length)
                out.reserve(m_place.length);
            out.resize(n);
        }
        if (n == 0)
            return false;
        widen(p, n, reinterpret_cast<char16_t *>(out.data()));
        return true;
    }

    // Whether the field holds nothing but blanks and zero bytes: read() gives an empty text.
    bool blank(const char *record) const
    {
        return detail::textLength(record + m_place.offset, m_place.length) == 0;
    }

    // The same into `out`, which has room for length() characters: how many were written (0 when blank).
    int read(const char *record, char16_t *out) const
    {
        const int n = size(record);
        read(record, n, out);
        return n;
    }
    // Or in two steps, for a text written straight into a place of its size: how many characters the read
    // gives (0 when blank), then those into `out`, which has room for `n` of them and gets nothing beyond.
    //   const int n = reader.size(record);  reader.read(record, n, room(n));
    int size(const char *record) const { return detail::textLength(record + m_place.offset, m_place.length); }
    void read(const char *record, int n, char16_t *out) const
    {
        if (n > 0)
            widen(record + m_place.offset, n, out);
    }
    // The field's length in bytes, the most characters a read gives.
    int length() const { return m_place.length; }

private:
    void widen(const char *p, int n, char16_t *o) const
    {
        const char16_t *unicode = m_place.unicode;
        if (n < 8) {
            for (int i = 0; i < n; ++i)
                o[i] = unicode[static_cast<unsigned char>(p[i])];
            return;
        }
        // Eight bytes at a time, the last eight overlapping the ones before.
        for (int i = 0;; i += 8) {
            if (i > n - 8)
                i = n - 8;
            detail::widenEight(p + i, o + i, unicode, m_place.latin1Above9F);
            if (i == n - 8)
                break;
        }
    }

    Table::FieldPlace m_place;
};

// N and F fields: the value; false when blank (or overflow stars).
//
// Fields of 8 to 16 bytes with at most 7 decimals are read at once in what nearly all of them hold, the form
// this engine and every dBase program write: right-justified, blanks, an optional sign, digits, and exactly the
// field's decimals after the point. The digits then make one integer. With decimals it has at most 15 digits, so
// it and the power of ten are exact doubles and their quotient is the correctly rounded value of the text; without
// them its conversion is correctly rounded itself: either way the double any exact decimal reading gives.
// Everything else goes through detail::parseNumber().
class NumberReader {
public:
    NumberReader(const Table &table, int field)
        : m_table(&table), m_field(field), m_place(table.fieldPlace(field, FieldType::Numeric, FieldType::Float))
    {
        const int length = m_place.length, decimals = m_place.decimals;
        // 0 as the engine writes it: right-justified, with the field's decimals ("0" or "0.00"); it does not
        // fit every field.
        m_zeroLength = decimals > 0 ? decimals + 2 : 1;
        if (length >= 8 && length <= 16 && m_zeroLength <= length) {
            char zero[16];
            std::memset(zero, ' ', sizeof zero);
            zero[length - m_zeroLength] = '0';
            for (int i = length - m_zeroLength + 1; i < length; ++i)
                zero[i] = i == length - m_zeroLength + 1 ? '.' : '0';
            m_zeroHead = detail::load8(zero);
            m_zeroTail = detail::load8(zero + length - 8);
        }
#if defined(__SSE2__)
        m_atOnce = std::endian::native == std::endian::little && length >= 8 && length <= 16 && decimals <= 7 &&
                   decimals <= length - 2;
#endif
        if (!m_atOnce)
            return;
        // The field is taken as the last `length` bytes of 16, the ones before it blanks: positions 0-7 are the
        // first word, 8-15 the second. The point stands at 15 - decimals.
        const int pad = 16 - length;
        m_padShift = 4 * pad;
        m_padFill = pad == 0 ? 0 : ~0ull >> (64 - 8 * pad) & 0x2020202020202020ull;
        m_point = decimals > 0 ? 15 - decimals : 16;
        m_fraction = decimals > 0 ? (0xFFFFu << (m_point + 1)) & 0xFFFFu : 0;
        // Taking the point out: the bytes before it move up by one place, those after it stay.
        m_keep = decimals > 0 ? ~0ull << (8 * (8 - decimals)) : ~0ull;
        m_shift = decimals > 0 ? 8 : 0;
    }

    // Whether the field is blank or holds 0 as the engine writes it, the two forms most numbers of a payroll
    // are in: read() gives no number or +0 for both. Told from the bytes alone; false for any other text
    // (another form of 0 included), which read() tells.
    [[gnu::always_inline]] bool zero(const char *record) const
    {
        const char *p = record + m_place.offset;
        const int length = m_place.length;
        if (length >= 8 && length <= 16) { // most numeric fields: two words each way
            const quint64 head = detail::load8(p), tail = detail::load8(p + length - 8);
            return (head == kBlanks && tail == kBlanks) || (head == m_zeroHead && tail == m_zeroTail);
        }
        return zeroOfAnyWidth(p);
    }

    bool read(const char *record, int recno, double &out) const
    {
        const char *p = record + m_place.offset;
#if defined(__SSE2__)
        if (m_atOnce) {
            const int length = m_place.length;
            const quint64 a = ((detail::load8(p) << m_padShift) << m_padShift) | m_padFill;
            const quint64 b = detail::load8(p + length - 8);
            const __m128i w = _mm_set_epi64x(qint64(b), qint64(a));
            const __m128i values = _mm_sub_epi8(w, _mm_set1_epi8('0'));
            const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
            const unsigned digits = unsigned(_mm_movemask_epi8(isDigit));
            const unsigned blanks = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8(' '))));
            if (blanks == 0xFFFFu) // a blank field, as common as any value in many tables
                return false;
            const unsigned whole = (1u << m_point) - 1; // positions before the point
            const unsigned used = ~blanks & whole;
            // The first byte that is no blank: a digit or a sign, every byte after it up to the point a digit
            // (the last one before the point too), every byte after the point a digit.
            // (With no such byte, `first` is the last place before the point, a blank, which fails the test.)
            const int first = std::countr_zero(used | (1u << (m_point - 1)));
            const unsigned after = whole & ~((2u << first) - 1);
            const char lead = p[first - (16 - length)];
            const bool sign = lead == '-' || lead == '+';
            const bool shaped = (digits & (after | m_fraction)) == (after | m_fraction) &&
                                (((digits >> first) & 1) != 0 || (sign && after != 0)) &&
                                (m_point == 16 || p[length - m_place.decimals - 1] == '.');
            if (shaped) {
                const __m128i kept = _mm_and_si128(values, isDigit); // blanks, sign and point as zeros
                const quint64 x = quint64(_mm_cvtsi128_si64(kept));
                const quint64 y = quint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(kept, kept)));
                const quint64 high = x << m_shift;
                const quint64 low = (y & m_keep) | (((y << m_shift) | ((x >> 1) >> (63 - m_shift))) & ~m_keep);
                const quint64 v = detail::eightDigits(high) * 100000000ull + detail::eightDigits(low);
                // The sign as the full parser sets it: on the integer when there are no decimals (so "-0" is
                // zero), on the quotient when there are ("-0.00" is negative zero).
                const bool minus = lead == '-', integer = m_point == 16;
                const double d = double(minus && integer ? -qint64(v) : qint64(v)) / kPowersOfTen[m_place.decimals];
                out = minus && !integer ? -d : d;
                return true;
            }
        }
#endif
        switch (detail::parseNumber(p, m_place.length, out)) {
        case detail::Parse::Ok:
            return true;
        case detail::Parse::Null:
            return false;
        case detail::Parse::Garbage:
            break;
        }
        m_table->refuseField(record, recno, m_field);
    }

private:
    // zero() for a field of another width, byte by byte: blanks, then nothing or 0 as written.
    bool zeroOfAnyWidth(const char *p) const
    {
        const int length = m_place.length;
        int i = 0;
        while (i < length && p[i] == ' ')
            ++i;
        if (i == length)
            return true;
        if (i != length - m_zeroLength || p[i] != '0')
            return false;
        for (int k = i + 1; k < length; ++k)
            if (p[k] != (k == i + 1 ? '.' : '0'))
                return false;
        return true;
    }

    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    const Table *m_table;
    int m_field;
    Table::FieldPlace m_place;
    static constexpr quint64 kBlanks = 0x2020202020202020ull;
    int m_zeroLength = 1; // the length of 0 as written ("0", "0.00")
    quint64 m_zeroHead = kBlanks,
            m_zeroTail = kBlanks; // its field's first and last eight bytes (8 to 16 bytes)
    bool m_atOnce = false;
    int m_padShift = 0;
    quint64 m_padFill = 0;
    int m_point = 16;
    unsigned m_fraction = 0;
    quint64 m_keep = 0;
    int m_shift = 0;
};

// D fields: the date as yyyymmdd (20070131); false when blank or "00000000".
class DateReader {
public:
    DateReader(const Table &table, int field)
        : m_table(&table), m_field(field), m_place(table.fieldPlace(field, FieldType::Date, FieldType::Date))
    {
    }

    bool read(const char *record, int recno, int &yyyymmdd) const
    {
        const char *p = record + m_place.offset;
        if constexpr (std::endian::native == std::endian::little) {
            const quint64 w = detail::load8(p);
            // Eight digits, checked at once: each byte's high half is 3 and adding 6 leaves it so.
            constexpr quint64 kZeros = 0x3030303030303030ull, kHighHalves = 0xF0F0F0F0F0F0F0F0ull;
            const bool allDigits =
                ((w & kHighHalves) == kZeros) & (((w + 0x0606060606060606ull) & kHighHalves) == kZeros);
            const quint64 v = detail::eightDigits(w);
            const quint64 d = w & 0x0F0F0F0F0F0F0F0Full;
            const unsigned month = unsigned((d >> 32) & 0xFF) * 10 + unsigned((d >> 40) & 0xFF);
            const unsigned day = unsigned((d >> 48) & 0xFF) * 10 + unsigned(d >> 56);
            // The calendar QDate keeps: no year 0, February 29 only in leap years of the Gregorian rule.
            static constexpr unsigned char kDays[16] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0, 0, 0};
            if (allDigits & (v >= 10000) & (day - 1 < kDays[month & 15]) & (month <= 12)) [[likely]] {
                if (month == 2 && day == 29) [[unlikely]] {
                    const unsigned year = unsigned(v / 10000);
                    if (!((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
                        m_table->refuseField(record, recno, m_field);
                }
                yyyymmdd = int(v);
                return true;
            }
            if (w == 0x2020202020202020ull) // blank
                return false;
        }
        return readOther(record, recno, yyyymmdd);
    }

private:
    // Blank and zero dates, and everything the test above does not take.
    bool readOther(const char *record, int recno, int &yyyymmdd) const;
    const Table *m_table;
    int m_field;
    Table::FieldPlace m_place;
};

// L fields: True, False or Null.
class LogicalReader {
public:
    LogicalReader(const Table &table, int field)
        : m_table(&table), m_field(field), m_offset(table.fieldPlace(field, FieldType::Logical, FieldType::Logical).offset)
    {
    }

    Table::Logical read(const char *record, int recno) const
    {
        const signed char v = detail::kLogicalOf.of[static_cast<unsigned char>(record[m_offset])];
        if (v < -1) [[unlikely]]
            m_table->refuseField(record, recno, m_field);
        return Table::Logical(v);
    }

private:
    const Table *m_table;
    int m_field;
    int m_offset;
};

} // namespace xbase
