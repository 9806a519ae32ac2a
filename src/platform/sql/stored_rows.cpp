#include "platform/sql/stored_rows.h"

#include "platform/sql/capture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace sql {

namespace {

// A value's tag. Texts and blobs of fewer than 255 bytes carry their length in one byte, longer ones in four;
// SQLite gives no pointer for an empty text or blob, which a value made of it keeps (a null QByteArray).
enum Tag : unsigned char {
    TNull,
    TFalse,
    TTrue,
    TDouble,
    TInt32,
    TInt64,
    TText,
    TTextLong,
    TTextNoData,
    TBlob,
    TBlobLong,
    TBlobNoData,
};

constexpr size_t kBlockBytes = size_t(1) << 20;
constexpr size_t kFirstBlockBytes = size_t(1) << 12;
constexpr size_t kMaxFixed = 9; // a tag and eight bytes: the most a value takes besides its text
constexpr size_t kShortText = 255;

size_t cellSize(const char *p)
{
    switch (static_cast<unsigned char>(*p)) {
    case TDouble:
    case TInt32:
    case TInt64:
        return 9;
    case TText:
    case TBlob:
        return 2 + static_cast<unsigned char>(p[1]);
    case TTextLong:
    case TBlobLong: {
        quint32 n;
        std::memcpy(&n, p + 1, 4);
        return 5 + n;
    }
    default:
        return 1;
    }
}

} // namespace

struct StoredRows::Block {
    std::unique_ptr<char[]> bytes;
    explicit Block(size_t n) : bytes(new char[n]) {}
};

StoredRows::StoredRows(const QByteArray &kinds) : m_kinds(kinds) {}

StoredRows::~StoredRows() = default;

void StoredRows::grow(size_t n, size_t rowSoFar)
{
    // The row so far moves along: a row always lies in one block.
    const char *start = m_write - rowSoFar;
    // Blocks grow from small ones (most results are a few rows) to kBlockBytes.
    m_blockBytes = std::min(kBlockBytes, std::max(kFirstBlockBytes, 2 * m_blockBytes));
    const size_t size = std::max(m_blockBytes, 2 * (rowSoFar + n));
    auto block = std::make_unique<Block>(size);
    if (rowSoFar > 0)
        std::memcpy(block->bytes.get(), start, rowSoFar);
    m_write = block->bytes.get() + rowSoFar;
    m_end = block->bytes.get() + size;
    m_blocks.push_back(std::move(block));
}

void StoredRows::append(sqlite3_stmt *stmt, int keys)
{
    const int columns = columnCount();
    const int n = columns + keys;
    const char *kinds = m_kinds.constData();
    // Room for every value but the texts' bytes is made at once; a text's bytes are made room for when met.
    if (size_t(m_end - m_write) < size_t(n) * kMaxFixed)
        grow(size_t(n) * kMaxFixed, 0);
    char *w = m_write;
    char *row = w;
    size_t keysAt = 0;
    const values::RowValues taken(stmt, n);
    for (int i = 0; i < n; ++i) {
        // A key keeps its value's storage class: a key is compared as SQLite compares it.
        if (i == columns)
            keysAt = size_t(w - row);
        const values::Kind kind = i < columns ? values::Kind(kinds[i]) : values::Kind::Storage;
        const values::Captured c = values::inspect(taken[i], kind);
        switch (c.tag) {
        case values::Cell::Null:
            *w++ = char(TNull);
            break;
        case values::Cell::Bool:
            *w++ = char(c.integer ? TTrue : TFalse);
            break;
        case values::Cell::Double:
            *w++ = char(TDouble);
            std::memcpy(w, &c.real, 8);
            w += 8;
            break;
        case values::Cell::Int32:
        case values::Cell::Int64:
            *w++ = char(c.tag == values::Cell::Int32 ? TInt32 : TInt64);
            std::memcpy(w, &c.integer, 8);
            w += 8;
            break;
        case values::Cell::Text:
        case values::Cell::Blob: {
            const bool text = c.tag == values::Cell::Text;
            if (!c.data) {
                *w++ = char(text ? TTextNoData : TBlobNoData);
                break;
            }
            const size_t length = size_t(c.length);
            const size_t need = 5 + length + size_t(n - i - 1) * kMaxFixed;
            if (size_t(m_end - w) < need) {
                const size_t done = size_t(w - row);
                m_write = w;
                grow(need, done);
                w = m_write;
                row = w - done;
            }
            if (length < kShortText) {
                *w++ = char(text ? TText : TBlob);
                *w++ = char(length);
            } else {
                *w++ = char(text ? TTextLong : TBlobLong);
                const quint32 l = quint32(length);
                std::memcpy(w, &l, 4);
                w += 4;
            }
            std::memcpy(w, c.data, length);
            w += length;
            break;
        }
        }
    }
    m_rows.push_back(row);
    if (keys > 0)
        m_keys.push_back(row + keysAt);
    m_write = w;
}

namespace {

// SQLite's comparison of an integer with a real, without the rounding of either to the other.
int compareIntReal(qint64 i, double r)
{
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const qint64 y = qint64(r);
    if (i != y)
        return i < y ? -1 : 1;
    const double s = double(i);
    return s < r ? -1 : s > r ? 1 : 0;
}

// A key as SQLite orders values: NULL, then numbers by value, then texts, then blobs, bytes compared.
struct Key {
    enum Class { Null, Numeric, Text, Blob } cls = Null;
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;
    const char *bytes = nullptr;
    quint32 length = 0;
};

Key keyAt(const char *p)
{
    Key k;
    switch (static_cast<unsigned char>(*p)) {
    case TDouble:
        k.cls = Key::Numeric;
        std::memcpy(&k.real, p + 1, 8);
        break;
    case TInt32:
    case TInt64:
        k.cls = Key::Numeric;
        k.isInteger = true;
        std::memcpy(&k.integer, p + 1, 8);
        break;
    case TText:
    case TBlob:
        k.cls = *p == char(TText) ? Key::Text : Key::Blob;
        k.bytes = p + 2;
        k.length = static_cast<unsigned char>(p[1]);
        break;
    case TTextLong:
    case TBlobLong:
        k.cls = *p == char(TTextLong) ? Key::Text : Key::Blob;
        k.bytes = p + 5;
        std::memcpy(&k.length, p + 1, 4);
        break;
    case TTextNoData:
        k.cls = Key::Text;
        break;
    case TBlobNoData:
        k.cls = Key::Blob;
        break;
    default: // keys are captured by storage class: no logicals
        break;
    }
    return k;
}

int compareKeys(const Key &a, const Key &b)
{
    if (a.cls != b.cls)
        return a.cls < b.cls ? -1 : 1;
    switch (a.cls) {
    case Key::Null:
        return 0;
    case Key::Numeric:
        if (a.isInteger && b.isInteger)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        if (a.isInteger)
            return compareIntReal(a.integer, b.real);
        if (b.isInteger)
            return -compareIntReal(b.integer, a.real);
        return a.real < b.real ? -1 : a.real > b.real ? 1 : 0;
    case Key::Text:
    case Key::Blob: {
        const int c =
            std::memcmp(a.bytes ? a.bytes : "", b.bytes ? b.bytes : "", std::min(a.length, b.length));
        if (c != 0)
            return c < 0 ? -1 : 1;
        return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
    }
    }
    return 0;
}

} // namespace

void StoredRows::sortByKeys(const std::vector<bool> &descending)
{
    if (m_keys.size() != m_rows.size() || descending.empty() || m_rows.size() < 2)
        return;
    // The first keys are compared most: each is worked out once, its text copied next to the others (the rows
    // lie far apart), and its first eight bytes kept with the row's place as a number that orders as the text
    // does when the numbers differ (a shorter text is padded with zero bytes, which sort first).
    const size_t n = m_rows.size();
    std::vector<Key> first(n);
    std::string texts;
    std::vector<size_t> at(n, 0);
    struct Item {
        quint64 prefix;
        quint32 index;
        quint32 cls;
    };
    std::vector<Item> items(n);
    for (size_t i = 0; i < n; ++i) {
        first[i] = keyAt(m_keys[i]);
        quint64 prefix = 0;
        if (first[i].bytes) {
            at[i] = texts.size();
            texts.append(first[i].bytes, first[i].length);
            for (quint32 j = 0; j < 8; ++j)
                prefix = (prefix << 8) |
                         (j < first[i].length ? static_cast<unsigned char>(first[i].bytes[j]) : 0u);
        }
        items[i] = {prefix, quint32(i), quint32(first[i].cls)};
    }
    for (size_t i = 0; i < n; ++i)
        if (first[i].bytes)
            first[i].bytes = texts.data() + at[i];
    std::stable_sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
        int c;
        if (a.cls != b.cls)
            c = a.cls < b.cls ? -1 : 1;
        else if (a.prefix != b.prefix && (a.cls == Key::Text || a.cls == Key::Blob))
            c = a.prefix < b.prefix ? -1 : 1;
        else
            c = compareKeys(first[a.index], first[b.index]);
        if (c != 0)
            return descending[0] ? c > 0 : c < 0;
        const char *pa = m_keys[a.index];
        const char *pb = m_keys[b.index];
        for (size_t k = 1; k < descending.size(); ++k) {
            pa += cellSize(pa);
            pb += cellSize(pb);
            c = compareKeys(keyAt(pa), keyAt(pb));
            if (c != 0)
                return descending[k] ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<const char *> rows(n), keys(n);
    for (size_t i = 0; i < n; ++i) {
        rows[i] = m_rows[items[i].index];
        keys[i] = m_keys[items[i].index];
    }
    m_rows = std::move(rows);
    m_keys = std::move(keys);
}

void StoredRows::cellsOf(qsizetype row, std::vector<const char *> &cells) const
{
    const int n = columnCount();
    cells.resize(size_t(n));
    const char *p = m_rows[size_t(row)];
    for (int i = 0; i < n; ++i) {
        cells[size_t(i)] = p;
        p += cellSize(p);
    }
}

QVariant StoredRows::valueAt(const char *p, int column) const
{
    values::Cell cell;
    const values::Kind kind = values::Kind(m_kinds[column]);
    switch (static_cast<unsigned char>(*p)) {
    case TNull:
        return QVariant();
    case TFalse:
    case TTrue:
        cell.tag = values::Cell::Bool;
        cell.integer = *p == char(TTrue);
        break;
    case TDouble:
        cell.tag = values::Cell::Double;
        std::memcpy(&cell.real, p + 1, 8);
        break;
    case TInt32:
    case TInt64:
        cell.tag = *p == char(TInt32) ? values::Cell::Int32 : values::Cell::Int64;
        std::memcpy(&cell.integer, p + 1, 8);
        break;
    case TText:
    case TBlob:
        cell.tag = *p == char(TText) ? values::Cell::Text : values::Cell::Blob;
        cell.text.offset = 2;
        cell.text.length = static_cast<unsigned char>(p[1]);
        break;
    case TTextLong:
    case TBlobLong:
        cell.tag = *p == char(TTextLong) ? values::Cell::Text : values::Cell::Blob;
        cell.text.offset = 5;
        std::memcpy(&cell.text.length, p + 1, 4);
        break;
    case TTextNoData:
        // An empty text of a plain column is an empty text, not a null one, as Statement::row() gives it.
        cell.tag = values::Cell::Text;
        cell.noData = kind != values::Kind::Storage;
        cell.text.offset = 0;
        cell.text.length = 0;
        break;
    case TBlobNoData:
        cell.tag = values::Cell::Blob;
        cell.noData = true;
        cell.text.offset = 0;
        cell.text.length = 0;
        break;
    }
    return values::convert(cell, p, kind);
}

bool StoredRows::textAt(const char *p, const char *&bytes, int &length) const
{
    switch (static_cast<unsigned char>(*p)) {
    case TText:
        bytes = p + 2;
        length = static_cast<unsigned char>(p[1]);
        return true;
    case TTextLong: {
        quint32 n;
        std::memcpy(&n, p + 1, 4);
        bytes = p + 5;
        length = int(n);
        return true;
    }
    case TTextNoData:
        bytes = p; // no bytes: an empty text
        length = 0;
        return true;
    default:
        return false;
    }
}

QVariant StoredRows::value(qsizetype row, int column) const
{
    const char *p = m_rows[size_t(row)];
    for (int i = 0; i < column; ++i)
        p += cellSize(p);
    return valueAt(p, column);
}

QVariantList StoredRows::row(qsizetype row, int from) const
{
    const int n = columnCount();
    QVariantList out(std::max(n - from, 0));
    QVariant *v = out.data();
    const char *p = m_rows[size_t(row)];
    for (int i = 0; i < n; ++i) {
        if (i >= from)
            v[i - from] = valueAt(p, i);
        p += cellSize(p);
    }
    return out;
}

} // namespace sql
