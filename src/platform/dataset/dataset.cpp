#include "platform/dataset/dataset.h"

#include "platform/dataset/datasource.h"

#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

namespace ds {

namespace {

// Bounded so that walking a large table does not keep it all in memory.
constexpr int kRowCacheLimit = 2048;

QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

QStringView rightTrimmedView(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.first(n);
}

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo;
}

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Orders two stored values of one field: nulls first, texts by code, the rest by value.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool na = isNullValue(a), nb = isNullValue(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (a.typeId()) {
    case QMetaType::QString:
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    case QMetaType::QDate:
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    case QMetaType::QDateTime:
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    default: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

// Makes `buffer` the record the fields read until the end of the scope, even on a throw.
template <class T> class ActiveSwap {
public:
    ActiveSwap(T *&slot, T *buffer) : m_slot(slot), m_saved(slot) { slot = buffer; }
    ~ActiveSwap() { m_slot = m_saved; }
    ActiveSwap(const ActiveSwap &) = delete;
    ActiveSwap &operator=(const ActiveSwap &) = delete;

private:
    T *&m_slot;
    T *m_saved;
};

// The text of a value (toString()): a text value as it is held, any other converted into `storage`.
QStringView textOf(const QVariant &v, QString &storage)
{
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    storage = v.toString();
    return storage;
}

bool matches(const Field *f, const QVariant &stored, const QVariant &key, LocateOptions options)
{
    const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (isTextType(f->type())) {
        QString storedText, keyText;
        const QStringView s = rightTrimmedView(textOf(stored, storedText));
        if (key.typeId() == QMetaType::QDate)
            keyText = key.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        const QStringView k = key.typeId() == QMetaType::QDate ? QStringView(keyText) : textOf(key, keyText);
        if (options & PartialKey)
            return s.startsWith(k, cs);
        return s.compare(rightTrimmedView(k), cs) == 0;
    }
    if (isNullValue(key))
        return isNullValue(stored);
    if (isNullValue(stored))
        return false;
    QVariant converted;
    try {
        converted = f->convert(key);
    } catch (const Error &) {
        return false;
    }
    return compareValues(stored, converted) == 0;
}

// One field of a search and its key, prepared once for all the rows compared: matches() answers as
// matches(field, stored, key, options) does.
class KeyMatch {
public:
    KeyMatch() = default;
    KeyMatch(const Field *field, const QVariant &key, LocateOptions options)
        : m_field(field), m_key(&key),
          m_cs((options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive),
          m_partial(options & PartialKey), m_text(isTextType(field->type()))
    {
        if (m_text) {
            m_keyText = key.typeId() == QMetaType::QDate ? key.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                          : key.toString();
            m_keyTrimmed = rightTrimmedView(m_keyText).size();
        } else {
            m_keyNull = isNullValue(key);
        }
    }

    // Whether the key converts to a value of the field (Field::convert does not refuse it).
    bool converts() const
    {
        convert();
        return m_converts;
    }
    const QVariant &converted() const
    {
        convert();
        return m_converted;
    }

    bool matches(const QVariant &stored) const
    {
        if (m_text) {
            QString storage;
            const QStringView s = rightTrimmedView(textOf(stored, storage));
            if (m_partial)
                return s.startsWith(m_keyText, m_cs);
            return s.compare(QStringView(m_keyText).first(m_keyTrimmed), m_cs) == 0;
        }
        if (m_keyNull)
            return isNullValue(stored);
        if (isNullValue(stored) || !converts())
            return false;
        return compareValues(stored, m_converted) == 0;
    }

private:
    void convert() const
    {
        if (m_convertDone)
            return;
        m_convertDone = true;
        try {
            m_converted = m_field->convert(*m_key);
            m_converts = true;
        } catch (const Error &) {
            m_converts = false;
        }
    }

    const Field *m_field = nullptr;
    const QVariant *m_key = nullptr;
    Qt::CaseSensitivity m_cs = Qt::CaseSensitive;
    bool m_partial = false;
    bool m_text = false;
    bool m_keyNull = false;
    QString m_keyText;
    qsizetype m_keyTrimmed = 0;
    mutable bool m_convertDone = false;
    mutable bool m_converts = false;
    mutable QVariant m_converted;
};

// A text key longer than its field can equal no stored value (converting it would cut it to the field's
// size).
bool keyFits(const Field *f, const QVariant &key)
{
    return f->type() != FieldType::String || f->size() <= 0 || key.typeId() != QMetaType::QString ||
           rightTrimmedView(*static_cast<const QString *>(key.constData())).size() <= f->size();
}

QVariantList keyList(const QVariant &values, qsizetype count)
{
    if (count > 1 || values.typeId() == QMetaType::QVariantList)
        return values.toList();
    return QVariantList{values};
}

} // namespace

Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

DataSet::DataSet(const QString &name) : m_name(name) {}

DataSet::~DataSet()
{
    if (m_master)
        m_master->m_details.removeAll(this);
    for (DataSet *d : std::as_const(m_details))
        d->m_master = nullptr;
    for (DataSource *s : std::as_const(m_sources))
        s->m_dataSet = nullptr;
}

// ---- fields ----

Field *DataSet::makeField(const QString &name, FieldKind kind, FieldType type, int size, int decimals)
{
    if (active())
        throw Error(QStringLiteral("%1: Cannot add field '%2' to an open dataset").arg(m_name, name));
    if (findField(name))
        throw Error(QStringLiteral("%1: Duplicate field name '%2'").arg(m_name, name));
    m_fields.push_back(std::unique_ptr<Field>(new Field(this, name, kind, type, size, decimals)));
    Field *f = m_fields.back().get();
    f->m_persistent = true;
    renumberFields();
    return f;
}

Field *DataSet::addField(const QString &name, FieldType type, int size, int decimals)
{
    return makeField(name, FieldKind::Data, type, size, decimals);
}

Field *DataSet::addCalcField(const QString &name, FieldType type, int size, int decimals)
{
    return makeField(name, FieldKind::Calculated, type, size, decimals);
}

Field *DataSet::addLookupField(const QString &name, FieldType type, int size, DataSet *lookupDataSet,
                               const QString &keyFields, const QString &lookupKeyFields,
                               const QString &lookupResultField)
{
    Field *f = makeField(name, FieldKind::Lookup, type, size, 0);
    f->lookupDataSet = lookupDataSet;
    f->keyFields = keyFields;
    f->lookupKeyFields = lookupKeyFields;
    f->lookupResultField = lookupResultField;
    return f;
}

void DataSet::renumberFields()
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = int(i);
    m_nameIndexValid = false;
    m_hasCalculated = -1;
    m_requiredCount = int(std::count_if(m_fields.begin(), m_fields.end(), [](const auto &f) {
        return f->kind() == FieldKind::Data && f->m_required;
    }));
    static std::atomic<quint64> versions{0};
    m_fieldsVersion = ++versions;
}

namespace {

// The characters of a name as UTF-16 code units, whatever the view holds.
inline char16_t unitAt(QStringView name, qsizetype i)
{
    return name[i].unicode();
}

inline char16_t unitAt(QLatin1String name, qsizetype i)
{
    return char16_t(uchar(name[i].toLatin1()));
}

inline char16_t upperAscii(char16_t u)
{
    return u >= 'a' && u <= 'z' ? char16_t(u - ('a' - 'A')) : u;
}

// Whether `size` bytes at `a` and at `b` are the same; names of a few characters compare without a call.
inline bool sameBytes(const void *a, const void *b, size_t size)
{
    const auto *x = static_cast<const unsigned char *>(a);
    const auto *y = static_cast<const unsigned char *>(b);
    if (size >= 8 && size <= 16) {
        quint64 x0, x1, y0, y1;
        std::memcpy(&x0, x, 8);
        std::memcpy(&y0, y, 8);
        std::memcpy(&x1, x + size - 8, 8);
        std::memcpy(&y1, y + size - 8, 8);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    if (size >= 4 && size < 8) {
        quint32 x0, x1, y0, y1;
        std::memcpy(&x0, x, 4);
        std::memcpy(&y0, y, 4);
        std::memcpy(&x1, x + size - 4, 4);
        std::memcpy(&y1, y + size - 4, 4);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    if (size < 4) {
        for (size_t i = 0; i < size; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    }
    return std::memcmp(x, y, size) == 0;
}

// A hash that two ASCII names equal but for letter case share; false for a name beyond ASCII.
template <class Name> bool hashAscii(Name name, size_t &hash)
{
    size_t h = 14695981039346656037ull;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = unitAt(name, i);
        if (u >= 128)
            return false;
        h = (h ^ upperAscii(u)) * 1099511628211ull;
    }
    hash = h;
    return true;
}

// Case-insensitive equality of a field's name and an ASCII name.
template <class Name> bool sameAsciiName(QStringView a, Name b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upperAscii(a[i].unicode()) != upperAscii(unitAt(b, i)))
            return false;
    return true;
}

} // namespace

Field *DataSet::findField(const QString &name) const
{
    return findFieldNamed(QStringView(name));
}

Field *DataSet::findField(QLatin1String name) const
{
    return findFieldNamed(name);
}

template <class Name> Field *DataSet::findFieldNamed(Name name) const
{
    constexpr size_t kHits = 128;
    constexpr bool wide = std::is_same_v<Name, QStringView>;
    const qsizetype bytes = name.size() * (wide ? 2 : 1);
    const size_t hitSlot =
        size_t(((quint64(reinterpret_cast<quintptr>(name.data())) ^ quint64(bytes)) * 0x9E3779B97F4A7C15ull) >> 57);
    static_assert(kHits == 128);
    if (m_nameIndexValid) {
        const NameHit &hit = m_nameHits[hitSlot];
        if (hit.text == name.data() && hit.bytes == bytes && hit.wide == wide &&
            sameBytes(hit.copy, name.data(), size_t(bytes)))
            return hit.field;
    }
    Field *found = findFieldUncached(name);
    if (found && m_nameIndexValid && bytes <= kNameHitBytes) {
        NameHit &hit = m_nameHits[hitSlot];
        hit.text = name.data();
        hit.field = found;
        hit.bytes = int(bytes);
        hit.wide = wide;
        std::memcpy(hit.copy, name.data(), size_t(bytes));
    }
    return found;
}

template <class Name> Field *DataSet::findFieldUncached(Name name) const
{
    size_t hash = 0;
    if (!hashAscii(name, hash)) {
        for (const auto &f : m_fields)
            if (f->name().compare(name, Qt::CaseInsensitive) == 0)
                return f.get();
        return nullptr;
    }
    if (!m_nameIndexValid) {
        size_t slots = 16;
        while (slots < 2 * m_fields.size())
            slots *= 2;
        m_nameSlots.assign(slots, 0);
        m_nameHits.assign(128, NameHit{});
        m_nameHashes.assign(m_fields.size(), 0);
        m_otherNames.clear();
        for (size_t i = 0; i < m_fields.size(); ++i) {
            size_t h = 0;
            if (!hashAscii(QStringView(m_fields[i]->name()), h)) {
                m_otherNames.push_back(int(i));
                continue;
            }
            m_nameHashes[i] = h;
            size_t s = h & (slots - 1);
            while (m_nameSlots[s] != 0)
                s = (s + 1) & (slots - 1);
            m_nameSlots[s] = int(i) + 1;
        }
        m_nameIndexValid = true;
    }
    // The first field in order that matches, as a plain scan would find it.
    int first = -1;
    const size_t mask = m_nameSlots.size() - 1;
    for (size_t s = hash & mask; m_nameSlots[s] != 0; s = (s + 1) & mask) {
        const int i = m_nameSlots[s] - 1;
        if (m_nameHashes[size_t(i)] == hash && (first < 0 || i < first) &&
            sameAsciiName(m_fields[size_t(i)]->name(), name))
            first = i;
    }
    for (const int i : m_otherNames) {
        if (first >= 0 && i > first)
            break;
        if (m_fields[size_t(i)]->name().compare(name, Qt::CaseInsensitive) == 0) {
            first = i;
            break;
        }
    }
    return first < 0 ? nullptr : m_fields[size_t(first)].get();
}

Field *DataSet::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    throw Error(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
}

Field *DataSet::fieldByName(QLatin1String name) const
{
    if (Field *f = findField(name))
        return f;
    throw Error(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
}

QList<Field *> DataSet::fieldList(const QString &names) const
{
    if (!names.contains(QLatin1Char(';'))) { // one name, as most searches give
        const QString name = names.trimmed();
        return name.isEmpty() ? QList<Field *>() : QList<Field *>{fieldByName(name)};
    }
    QList<Field *> out;
    for (const QString &n : splitNames(names))
        out.append(fieldByName(n));
    return out;
}

void DataSet::bindFields()
{
    const bool persistentData = std::any_of(m_fields.begin(), m_fields.end(),
                                            [](const auto &f) { return f->kind() == FieldKind::Data; });
    if (!persistentData) {
        std::vector<std::unique_ptr<Field>> made;
        for (int c = 0; c < m_sourceDefs.size(); ++c) {
            const FieldDef &def = m_sourceDefs.at(c);
            if (findField(def.name))
                continue; // a calculated field of the same name wins
            auto f = std::unique_ptr<Field>(
                new Field(this, def.name, FieldKind::Data, def.type, def.size, def.decimals));
            f->m_sourceColumn = c;
            made.push_back(std::move(f));
        }
        m_fields.insert(m_fields.begin(), std::make_move_iterator(made.begin()),
                        std::make_move_iterator(made.end()));
    } else {
        for (const auto &f : m_fields) {
            if (f->kind() != FieldKind::Data)
                continue;
            f->m_sourceColumn = -1;
            for (int c = 0; c < m_sourceDefs.size(); ++c)
                if (m_sourceDefs.at(c).name.compare(f->name(), Qt::CaseInsensitive) == 0)
                    f->m_sourceColumn = c;
            if (f->m_sourceColumn < 0)
                throw Error(QStringLiteral("%1: Field '%2' not found").arg(m_name, f->name()));
        }
    }
    renumberFields();
    const qsizetype columns = m_sourceDefs.size();
    m_columnsInOrder = columns <= qsizetype(m_fields.size());
    for (size_t i = 0; i < m_fields.size() && m_columnsInOrder; ++i) {
        const Field &f = *m_fields[i];
        m_columnsInOrder = qsizetype(i) < columns ? f.kind() == FieldKind::Data && f.m_sourceColumn == int(i)
                                                  : f.kind() != FieldKind::Data;
    }
}

// ---- rows and buffers ----

DataSet::Buffer DataSet::loadBuffer(RowKey key, bool calculateNow) const
{
    Buffer b;
    b.key = key;
    QVariantList row = readRow(key);
    if (m_columnsInOrder && row.size() >= m_sourceDefs.size()) {
        // The row as read is the record; calculated values follow it (what a source that keeps rows in
        // memory holds after the columns is worked out again before it is read).
        b.values = std::move(row);
        if (b.values.size() != qsizetype(m_fields.size()))
            b.values.resize(m_fields.size());
    } else {
        b.values.resize(m_fields.size());
        for (const auto &f : m_fields)
            if (f->kind() == FieldKind::Data && f->m_sourceColumn >= 0 && f->m_sourceColumn < row.size())
                b.values[f->m_index] = row.at(f->m_sourceColumn);
    }
    if (calculateNow)
        calculate(b);
    else
        b.calculationPending = hasCalculated();
    return b;
}

void DataSet::loadLazyBuffer(Buffer &b, RowKey key, std::shared_ptr<const StoredRow> stored) const
{
    if (!stored) {
        // The buffer's stored row, when no one else holds it, takes the bytes of the new one in place.
        if (b.stored && b.stored.use_count() == 1 && rereadStoredRow(key, const_cast<StoredRow &>(*b.stored)))
            stored = b.stored;
        else
            stored = readStoredRow(key);
    }
    if (!stored) {
        b = loadBuffer(key, false);
        return;
    }
    if (m_lazyFieldsVersion != m_fieldsVersion) {
        m_lazyFields.assign(m_fields.size(), 0);
        m_lazyCount = 0;
        for (const auto &f : m_fields)
            if (f->kind() == FieldKind::Data && f->m_sourceColumn >= 0 && f->m_sourceColumn < m_sourceDefs.size()) {
                m_lazyFields[size_t(f->m_index)] = 1;
                ++m_lazyCount;
            }
        m_lazyFieldsVersion = m_fieldsVersion;
    }
    b.key = key;
    if (b.values.size() == qsizetype(m_fields.size()) && b.values.isDetached()) {
        // The buffer's own storage is used again: only the values it holds are dropped (a column never
        // decoded holds none).
        const bool flagged = b.undecoded.size() == size_t(b.values.size());
        // Only the columns not flagged can hold a value: when none is left to clear, the rest is passed over
        // (a row none of whose columns was decoded needs no clearing at all).
        qsizetype held = flagged ? b.values.size() - qsizetype(b.undecodedCount) : b.values.size();
        for (qsizetype i = 0; held > 0 && i < b.values.size(); ++i)
            if (!flagged || !b.undecoded[size_t(i)]) {
                b.values[i].clear();
                --held;
            }
    } else {
        b.values = QVariantList(m_fields.size());
    }
    b.undecoded = m_lazyFields;
    b.undecodedCount = m_lazyCount;
    b.stored = b.undecodedCount > 0 ? std::move(stored) : nullptr;
    b.calculationPending = hasCalculated();
}

void DataSet::decodeOne(const Buffer &buffer, int index) const
{
    const Field *f = m_fields[size_t(index)].get();
    buffer.values[index] = readColumn(*buffer.stored, buffer.key, f->m_sourceColumn);
    buffer.undecoded[size_t(index)] = 0;
    if (--buffer.undecodedCount == 0)
        const_cast<Buffer &>(buffer).stored.reset();
}

void DataSet::decodeAll(const Buffer &buffer) const
{
    for (size_t i = 0; i < buffer.undecoded.size() && buffer.undecodedCount > 0; ++i)
        if (buffer.undecoded[i])
            decodeOne(buffer, int(i));
}

std::shared_ptr<const DataSet::StoredRow> DataSet::readStoredRow(RowKey) const
{
    return nullptr;
}

bool DataSet::rereadStoredRow(RowKey, StoredRow &) const
{
    return false;
}

QVariant DataSet::readColumn(const StoredRow &, RowKey key, int column) const
{
    return readRow(key).value(column);
}

bool DataSet::hasCalculated() const
{
    if (m_hasCalculated < 0)
        m_hasCalculated = std::any_of(m_fields.begin(), m_fields.end(),
                                      [](const auto &f) { return f->kind() != FieldKind::Data; });
    return m_hasCalculated;
}

const DataSet::Buffer &DataSet::cachedBuffer(RowKey key) const
{
    // The current row was read when the cursor came to it (or was last written) and stands for itself.
    if (key >= 0 && key == m_current.key) {
        decodeAll(m_current);
        if (m_current.calculationPending && !m_calculating)
            calculate(const_cast<Buffer &>(m_current));
        return m_current;
    }
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return *it;
    if (m_cache.size() >= kRowCacheLimit)
        m_cache.clear();
    return *m_cache.insert(key, loadBuffer(key));
}

void DataSet::clearRowCache() const
{
    m_cache.clear();
    ++m_rowsStamp;
}

void DataSet::calculatePending() const
{
    if (m_active && m_active->calculationPending && !m_calculating)
        calculate(*m_active);
}

void DataSet::calculate(Buffer &buffer) const
{
    buffer.calculationPending = false;
    if (m_hasCalculated < 0)
        m_hasCalculated = std::any_of(m_fields.begin(), m_fields.end(),
                                      [](const auto &f) { return f->kind() != FieldKind::Data; });
    if (!m_hasCalculated)
        return;
    bool any = false;
    for (const auto &f : m_fields)
        if (f->kind() != FieldKind::Data) {
            buffer.values[f->m_index] = QVariant();
            any = true;
        }
    if (!any)
        return;
    auto *self = const_cast<DataSet *>(this);
    ActiveSwap swap(m_active, &buffer);
    const bool wasCalculating = m_calculating;
    self->m_calculating = true;
    struct Restore {
        DataSet *d;
        bool v;
        ~Restore() { d->m_calculating = v; }
    } restore{self, wasCalculating};

    for (const auto &f : m_fields) {
        if (f->kind() != FieldKind::Lookup || !f->lookupDataSet || !f->lookupDataSet->active())
            continue;
        QVariantList keys;
        for (Field *k : fieldList(f->keyFields)) {
            decodeField(buffer, k->m_index);
            keys.append(buffer.values.at(k->m_index));
        }
        const QVariant key = keys.size() == 1 ? keys.first() : QVariant(keys);
        buffer.values[f->m_index] =
            f->convert(f->lookupDataSet->lookup(f->lookupKeyFields, key, f->lookupResultField));
    }
    if (onCalcFields)
        onCalcFields(*self);
}

void DataSet::loadPosted(RowKey key)
{
    if (!readsBackAsWritten() || m_view.value(m_pos, -1) != key) {
        loadCurrent();
        return;
    }
    // The row just written, as the source would give it back.
    m_edit.key = key;
    m_current = std::move(m_edit);
    m_edit = Buffer{};
    m_current.calculationPending = hasCalculated();
    m_currentVersion = rowsVersion();
}

void DataSet::loadCurrent()
{
    if (m_pos < 0 || m_pos >= m_view.size()) {
        m_current = Buffer{};
        m_current.values.resize(m_fields.size());
        m_currentVersion = 0;
        return;
    }
    const RowKey key = m_view.at(m_pos);
    m_cache.remove(key); // the current row is always read afresh
    // Its calculated values are worked out when first read: a row passed over or only written is never
    // calculated.
    loadLazyBuffer(m_current, key);
    m_currentVersion = rowsVersion();
}

void DataSet::readCurrentAgain()
{
    if (m_state != State::Browse)
        return;
    clearRowCache();
    loadCurrent();
    notify(DataEvent::RecordChange);
}

bool DataSet::currentIsStored(RowKey key) const
{
    return key >= 0 && m_current.key == key && m_currentVersion != 0 && readsBackAsWritten() &&
           rowsChangeOnlyThroughDataSet() && m_currentVersion == rowsVersion();
}

bool DataSet::acceptsRow(RowKey key) const
{
    if (!m_filtered || !onFilterRecord)
        return true;
    Buffer b = loadBuffer(key);
    ActiveSwap swap(m_active, &b);
    return onFilterRecord(*const_cast<DataSet *>(this));
}

QList<RowKey> DataSet::rowsEqualTo(const QList<Field *> &fields, const QVariantList &key) const
{
    // Exact match on every field; an index answers when the subclass has one.
    QList<int> cols;
    QVariantList converted;
    bool indexable = true;
    for (int i = 0; i < fields.size(); ++i) {
        Field *f = fields.at(i);
        if (f->kind() != FieldKind::Data || !keyFits(f, key.at(i)))
            indexable = false;
        cols.append(f->m_sourceColumn);
        try {
            converted.append(f->convert(key.at(i)));
        } catch (const Error &) {
            indexable = false;
            converted.append(key.at(i));
        }
    }
    std::optional<QList<RowKey>> found;
    if (indexable && findsRows())
        found = findRows(cols, converted);
    if (found)
        return *found;
    QList<RowKey> rows;
    for (RowKey k : std::as_const(m_sourceRows)) {
        const QVariantList row = indexable ? readRow(k) : QVariantList();
        const Buffer b = indexable ? Buffer{} : loadBuffer(k);
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const Field *f = fields.at(i);
            const QVariant stored = indexable ? row.value(f->m_sourceColumn) : b.values.at(f->m_index);
            match = matches(f, stored, key.at(i), 0);
        }
        if (match)
            rows.append(k);
    }
    return rows;
}

void DataSet::rebuildView(RowKey stayOn)
{
    clearRowCache();
    QList<RowKey> candidates = m_sourceRows;
    if (m_master && !splitNames(m_detailFields).isEmpty()) {
        candidates.clear();
        const QList<Field *> detail = fieldList(m_detailFields);
        if (m_master->active() && !m_master->isEmpty()) {
            QVariantList key;
            for (const QString &n : splitNames(m_masterFields))
                key.append(m_master->fieldByName(n)->value());
            if (key.size() != detail.size())
                throw Error(QStringLiteral("%1: master and detail fields differ in number").arg(m_name));
            candidates = rowsEqualTo(detail, key);
        }
    }
    if (!m_rangeFields.isEmpty()) {
        const QList<Field *> fields = fieldList(m_rangeFields);
        if (fields.size() != m_rangeValues.size())
            throw Error(QStringLiteral("%1: range fields and values differ in number").arg(m_name));
        const QList<RowKey> inRange = rowsEqualTo(fields, m_rangeValues);
        if (candidates.size() == m_sourceRows.size()) {
            candidates = inRange;
        } else {
            const QSet<RowKey> allowed(candidates.cbegin(), candidates.cend());
            candidates.clear();
            for (RowKey k : inRange)
                if (allowed.contains(k))
                    candidates.append(k);
        }
    }
    // Every row accepted: the view shares the candidates' list (a large source's keys are held once).
    qsizetype accepted = 0;
    while (accepted < candidates.size() && acceptsRow(candidates.at(accepted)))
        ++accepted;
    if (accepted == candidates.size()) {
        m_view = candidates;
    } else {
        m_view.clear();
        m_view.reserve(candidates.size() - 1);
        for (qsizetype i = 0; i < candidates.size(); ++i)
            if (i < accepted || (i > accepted && acceptsRow(candidates.at(i))))
                m_view.append(candidates.at(i));
        m_view.squeeze();
    }
    sortView();
    m_pos = stayOn >= 0 ? int(m_view.indexOf(stayOn)) : -1;
    const bool stayed = m_pos >= 0;
    if (m_pos < 0)
        m_pos = m_view.isEmpty() ? -1 : 0;
    m_bof = m_view.isEmpty() || !stayed;
    m_eof = m_view.isEmpty();
}

void DataSet::sortView()
{
    QString names = m_indexFields;
    bool descending = false;
    if (!m_indexName.isEmpty()) {
        for (const IndexDef &i : std::as_const(m_indexes))
            if (i.name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
                names = i.fields;
                descending = i.descending;
            }
    }
    if (names.isEmpty() || m_view.size() < 2)
        return;
    const QList<Field *> keys = fieldList(names);
    struct Item {
        RowKey key;
        QVariantList values;
    };
    std::vector<Item> items;
    items.reserve(size_t(m_view.size()));
    const bool dataOnly =
        std::all_of(keys.begin(), keys.end(), [](Field *f) { return f->kind() == FieldKind::Data; });
    for (RowKey k : std::as_const(m_view)) {
        Item item{k, {}};
        if (dataOnly) { // no need to compute the calculated fields of every row
            const QVariantList row = readRow(k);
            for (Field *f : keys)
                item.values.append(row.value(f->m_sourceColumn));
        } else {
            const Buffer b = loadBuffer(k);
            for (Field *f : keys)
                item.values.append(b.values.at(f->m_index));
        }
        items.push_back(std::move(item));
    }
    std::stable_sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
        for (int i = 0; i < a.values.size(); ++i) {
            const int c = compareValues(a.values.at(i), b.values.at(i));
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return false;
    });
    for (size_t i = 0; i < items.size(); ++i)
        m_view[qsizetype(i)] = items[i].key;
}

// ---- open / close ----

void DataSet::requireActive() const
{
    if (!active())
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(m_name));
}

void DataSet::open()
{
    if (active())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    m_sourceDefs = openSource();
    try {
        bindFields();
        m_sourceRows = sourceRows();
        m_state = State::Browse;
        m_active = &m_current;
        m_modified = false;
        rebuildView(-1);
        loadCurrent();
    } catch (...) {
        m_state = State::Inactive;
        m_view.clear();
        m_sourceRows.clear();
        closeSource();
        std::erase_if(m_fields, [](const auto &f) { return !f->m_persistent; });
        renumberFields();
        throw;
    }
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
    notifyDetails();
    if (afterOpen) {
        afterOpen(*this);
        // The handler may have given the fields their texts, formats and masks: the bound controls show the
        // current record again as they now read it.
        if (active())
            notify(DataEvent::DataSetChange);
    }
    if (!isEmpty() && afterScroll)
        afterScroll(*this);
}

void DataSet::close()
{
    if (!active())
        return;
    if (beforeClose)
        beforeClose(*this);
    m_state = State::Inactive;
    m_active = &m_current;
    m_modified = false;
    std::exception_ptr failure;
    try {
        closeSource();
    } catch (...) {
        failure = std::current_exception();
    }
    m_view.clear();
    m_sourceRows.clear();
    m_sourceDefs.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    clearRowCache();
    std::erase_if(m_fields, [](const auto &f) { return !f->m_persistent; });
    renumberFields();
    m_current = Buffer{};
    m_currentVersion = 0;
    m_edit = Buffer{};
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
    notifyDetails();
    if (afterClose)
        afterClose(*this);
    if (failure)
        std::rethrow_exception(failure);
}

void DataSet::closeOnDestroy()
{
    if (!active())
        return;
    m_state = State::Inactive;
    m_active = &m_current;
    try {
        closeSource();
    } catch (...) {
        // nothing can be reported from a destructor
    }
    m_view.clear();
    m_sourceRows.clear();
    clearRowCache();
}

void DataSet::resync(bool keepPosition)
{
    requireActive();
    const RowKey key = keepPosition ? rowKey() : -1;
    m_sourceRows = sourceRows();
    rebuildView(key);
    loadCurrent();
    notify(DataEvent::DataSetChange);
    notifyDetails();
}

void DataSet::refresh()
{
    requireActive();
    checkBrowseMode();
    resync();
}

// ---- cursor ----

void DataSet::moveTo(int pos, bool events)
{
    if (events && beforeScroll)
        beforeScroll(*this);
    m_pos = pos;
    loadCurrent();
    notify(DataEvent::Scroll, m_pos);
    notifyDetails();
    if (events && afterScroll)
        afterScroll(*this);
}

void DataSet::first()
{
    requireActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    m_pos = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    moveTo(m_pos, false);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::last()
{
    requireActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    m_pos = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.isEmpty();
    moveTo(m_pos, false);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

int DataSet::moveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    int moved = 0;
    if (m_view.isEmpty()) {
        m_bof = m_eof = true;
    } else if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
        const int lastPos = int(m_view.size()) - 1;
        qint64 target = qint64(m_pos) + distance;
        m_bof = m_eof = false;
        if (target > lastPos) {
            target = lastPos;
            m_eof = true;
        } else if (target < 0) {
            target = 0;
            m_bof = true;
        }
        moved = int(target) - m_pos;
        if (moved != 0)
            moveTo(int(target), false);
    }
    if (afterScroll)
        afterScroll(*this);
    return moved;
}

void DataSet::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    if (m_view.isEmpty())
        return;
    const int pos = std::clamp(recNo, 1, int(m_view.size())) - 1;
    if (pos == m_pos)
        return;
    m_bof = m_eof = false;
    moveTo(pos, true);
}

bool DataSet::bookmarkValid(const Bookmark &b) const
{
    return active() && b.isValid() && m_view.contains(b.key);
}

void DataSet::gotoBookmark(const Bookmark &b)
{
    requireActive();
    checkBrowseMode();
    const int pos = b.isValid() ? int(m_view.indexOf(b.key)) : -1;
    if (pos < 0)
        throw Error(QStringLiteral("%1: Record not found").arg(m_name));
    m_bof = m_eof = false;
    moveTo(pos, true);
}

// ---- editing ----

void DataSet::requireModifiable() const
{
    if (!modifiable())
        throw Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
}

void DataSet::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_view.isEmpty()) {
        insert();
        return;
    }
    requireModifiable();
    if (beforeEdit)
        beforeEdit(*this);
    const RowKey key = rowKey();
    holdRow(key);
    try {
        if (currentIsStored(key)) {
            // The row held is the stored one; its calculated values are worked out again when read, as for a
            // row read afresh.
            m_current.calculationPending = hasCalculated();
        } else {
            forgetRow(key);
            loadCurrent(); // another workstation may have written the row meanwhile
        }
    } catch (...) {
        releaseRow(key);
        throw;
    }
    m_edit = m_current;
    m_edit.changed.clear();
    m_active = &m_edit;
    m_state = State::Edit;
    m_modified = false;
    notify(DataEvent::StateChange);
    notify(DataEvent::RecordChange);
    if (afterEdit)
        afterEdit(*this);
}

void DataSet::append()
{
    beginNew(true);
}

void DataSet::insert()
{
    beginNew(false);
}

void DataSet::beginNew(bool appendAtEnd)
{
    requireActive();
    checkBrowseMode();
    requireModifiable();
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    m_edit = Buffer{};
    m_edit.values.resize(m_fields.size());
    m_insertPos = appendAtEnd || m_pos < 0 ? int(m_view.size()) : m_pos;
    m_active = &m_edit;
    m_state = State::Insert;
    try {
        if (m_master && m_master->active() && !m_master->isEmpty()) {
            const QStringList masterNames = splitNames(m_masterFields);
            const QList<Field *> detail = fieldList(m_detailFields);
            for (int i = 0; i < detail.size() && i < masterNames.size(); ++i)
                m_edit.values[detail.at(i)->m_index] =
                    detail.at(i)->convert(m_master->fieldByName(masterNames.at(i))->value());
        }
        calculate(m_edit);
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        m_state = State::Browse;
        m_active = &m_current;
        m_modified = false;
        throw;
    }
    m_modified = false;
    notify(DataEvent::StateChange);
    notify(DataEvent::RecordChange);
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::post()
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        throw Error(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_name));
    notify(DataEvent::UpdateData);
    if (beforePost)
        beforePost(*this);
    for (size_t i = 0; m_requiredCount > 0 && i < m_fields.size(); ++i)
        if (const Field *f = m_fields[i].get(); f->kind() == FieldKind::Data && f->m_required) {
            decodeField(m_edit, f->m_index);
            if (isNullValue(m_edit.values.at(f->m_index)))
                throw Error(QStringLiteral("Field '%1' must have a value").arg(f->displayLabel()));
        }

    const bool inserting = m_state == State::Insert;
    const auto wholeRow = [&] {
        decodeAll(m_edit); // the columns nobody read or wrote are written as they were
        QVariantList row;
        if (m_columnsInOrder && m_edit.values.size() == qsizetype(m_fields.size())) {
            // Every column has its field, in order: the record is the row (whole, for rows kept in memory).
            row = m_edit.values.size() == m_sourceDefs.size() || readsBackAsWritten()
                      ? m_edit.values
                      : m_edit.values.first(m_sourceDefs.size());
            return row;
        }
        row.resize(m_sourceDefs.size());
        QList<bool> bound(m_sourceDefs.size(), false);
        qsizetype boundCount = 0;
        for (const auto &f : m_fields)
            if (f->kind() == FieldKind::Data && f->m_sourceColumn >= 0 && f->m_sourceColumn < row.size()) {
                row[f->m_sourceColumn] = m_edit.values.at(f->m_index);
                if (!bound[f->m_sourceColumn]) {
                    bound[f->m_sourceColumn] = true;
                    ++boundCount;
                }
            }
        if (!inserting && boundCount < row.size()) {
            // Columns without a field keep their stored values.
            const QVariantList stored = readRow(m_edit.key);
            for (qsizetype c = 0; c < row.size() && c < stored.size(); ++c)
                if (!bound[c])
                    row[c] = stored.at(c);
        }
        return row;
    };

    RowKey key = m_edit.key;
    if (inserting) {
        key = insertRow(wholeRow());
    } else if (updatesColumns()) {
        // Only what the edit set is written: a column another workstation changed meanwhile keeps its change.
        QList<std::pair<int, QVariant>> columns;
        columns.reserve(std::count(m_edit.changed.begin(), m_edit.changed.end(), 1));
        for (size_t i = 0; i < m_edit.changed.size(); ++i) {
            const Field *f = m_fields[i].get();
            if (m_edit.changed[i] && f->kind() == FieldKind::Data && f->m_sourceColumn >= 0 &&
                f->m_sourceColumn < m_sourceDefs.size())
                columns.append({f->m_sourceColumn, m_edit.values.at(f->m_index)});
        }
        updateColumns(key, columns);
        releaseRow(key);
    } else {
        updateRow(key, wholeRow());
        releaseRow(key);
    }

    clearRowCache();
    m_state = State::Browse;
    m_active = &m_current;
    m_modified = false;
    const bool ordered = !m_indexFields.isEmpty() || !m_indexName.isEmpty();
    if (inserting) {
        m_sourceRows.append(key);
        if (ordered) {
            rebuildView(key);
            if (m_view.indexOf(key) < 0) { // hidden by the filter or the master: still show where it went
                m_view.append(key);
                m_pos = int(m_view.size()) - 1;
            }
            m_bof = m_eof = false;
            loadCurrent();
            notify(DataEvent::DataSetChange);
        } else {
            const int at = std::clamp(m_insertPos, 0, int(m_view.size()));
            notify(DataEvent::RowAboutToBeInserted, at);
            m_view.insert(at, key);
            m_pos = at;
            m_bof = m_eof = false;
            loadPosted(key);
            notify(DataEvent::RowInserted, m_pos);
        }
    } else if (ordered) {
        rebuildView(key);
        loadCurrent();
        notify(DataEvent::DataSetChange);
    } else {
        loadPosted(key);
        notify(DataEvent::RowChanged, m_pos);
    }
    notify(DataEvent::StateChange);
    notify(DataEvent::RecordChange);
    notifyDetails();
    if (afterPost)
        afterPost(*this);
}

void DataSet::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (beforeCancel)
        beforeCancel(*this);
    if (m_state == State::Edit)
        releaseRow(m_edit.key);
    m_state = State::Browse;
    m_active = &m_current;
    m_modified = false;
    m_edit = Buffer{};
    notify(DataEvent::StateChange);
    notify(DataEvent::RecordChange);
    if (afterCancel)
        afterCancel(*this);
}

void DataSet::remove()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_view.isEmpty())
        throw Error(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(m_name));
    requireModifiable();
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    const RowKey key = m_view.at(m_pos);
    deleteRow(key);

    const bool wasEditing = m_state == State::Edit;
    if (wasEditing)
        releaseRow(m_edit.key);
    m_state = State::Browse;
    m_active = &m_current;
    m_modified = false;
    m_edit = Buffer{};
    m_sourceRows.removeOne(key);
    const int row = m_pos;
    notify(DataEvent::RowAboutToBeRemoved, row);
    m_view.removeAt(row);
    clearRowCache();
    if (m_pos >= m_view.size())
        m_pos = int(m_view.size()) - 1;
    m_bof = m_view.isEmpty();
    m_eof = m_view.isEmpty();
    loadCurrent();
    if (wasEditing)
        notify(DataEvent::StateChange);
    notify(DataEvent::RowRemoved, row);
    notify(DataEvent::Scroll, m_pos);
    notifyDetails();
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::checkBrowseMode()
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    notify(DataEvent::UpdateData);
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::appendRecord(const QVariantList &values)
{
    append();
    try {
        int i = 0;
        for (const auto &f : m_fields) {
            if (i >= values.size())
                break;
            if (f->kind() != FieldKind::Data)
                continue;
            f->setValue(values.at(i++));
        }
        post();
    } catch (...) {
        if (m_state == State::Insert)
            cancel();
        throw;
    }
}

void DataSet::updateCurrent(const QList<std::pair<Field *, QVariant>> &values)
{
    requireActive();
    const auto direct = [&] {
        if (!updatesCurrentDirectly())
            return false;
        for (const auto &[f, v] : values)
            if (!updatesFieldDirectly(f))
                return false;
        return true;
    };
    if (!direct()) {
        edit();
        try {
            for (const auto &[f, v] : values)
                f->setValue(v);
            post();
        } catch (...) {
            cancel();
            throw;
        }
        return;
    }
    requireModifiable();
    // Each value as setValue() would keep it; one that does not convert refuses all before anything is held.
    QList<std::pair<int, QVariant>> columns(values.size());
    auto column = columns.begin();
    for (const auto &[f, v] : values) {
        column->first = f->m_sourceColumn;
        if (v.isValid() && !v.isNull())
            column->second = f->takesAsItIs(v) ? v : f->convert(v);
        ++column;
    }
    const RowKey key = rowKey();
    holdRow(key);
    try {
        updateColumns(key, columns);
    } catch (...) {
        releaseRow(key);
        throw;
    }
    releaseRow(key);
    updatedDirectly(key);
}

bool DataSet::updatesCurrentDirectly() const
{
    if (m_state != State::Browse || m_view.isEmpty() || m_calculating || !updatesColumns() || beforeEdit ||
        afterEdit || beforePost || afterPost)
        return false;
    return m_requiredCount == 0;
}

void DataSet::updatedDirectly(RowKey key, std::shared_ptr<const StoredRow> written)
{
    clearRowCache();
    m_modified = false;
    if (!m_indexFields.isEmpty() || !m_indexName.isEmpty()) {
        rebuildView(key);
        loadCurrent();
        notify(DataEvent::DataSetChange);
    } else {
        if (written && m_pos >= 0 && m_pos < m_view.size() && m_view.at(m_pos) == key) {
            m_cache.remove(key);
            loadLazyBuffer(m_current, key, std::move(written));
            m_currentVersion = rowsVersion();
        } else {
            loadCurrent();
        }
        notify(DataEvent::RowChanged, m_pos);
    }
    notify(DataEvent::RecordChange);
    notifyDetails();
}

void DataSet::fieldChanged(Field *field)
{
    m_modified = true;
    // Calculated values are worked out when read, not on every write of a data value.
    if (field->kind() == FieldKind::Data) {
        if (m_active == &m_edit) {
            m_edit.changed.resize(m_fields.size());
            m_edit.changed[size_t(field->m_index)] = 1;
        }
        if (m_hasCalculated < 0)
            m_hasCalculated = std::any_of(m_fields.begin(), m_fields.end(),
                                          [](const auto &f) { return f->kind() != FieldKind::Data; });
        if (m_hasCalculated)
            m_active->calculationPending = true;
    }
    notify(DataEvent::RecordChange, m_state == State::Edit ? m_pos : -1, field);
}

// ---- searching ----

int DataSet::findInView(const QList<Field *> &fields, const QVariantList &values, LocateOptions options) const
{
    if (fields.isEmpty() || values.size() != fields.size())
        throw Error(QStringLiteral("%1: search fields and values differ in number").arg(m_name));
    return findInView(fields.constData(), values.constData(), fields.size(), options);
}

int DataSet::findInView(Field *const *fields, const QVariant *values, qsizetype count, LocateOptions options) const
{
    static const QVariant kNull;
    QVarLengthArray<KeyMatch, 4> keys;
    keys.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        keys.append(KeyMatch(fields[i], values[i], options));
    if (options == 0) {
        bool indexable = true;
        for (qsizetype i = 0; i < count && indexable; ++i) {
            indexable = fields[i]->kind() == FieldKind::Data;
            if (!keyFits(fields[i], values[i]) || !keys[i].converts())
                return -1; // a key that cannot be a value of the field matches nothing
        }
        if (indexable) {
            if (findsRows()) {
                QList<int> cols;
                QVariantList key;
                for (qsizetype i = 0; i < count; ++i) {
                    cols.append(fields[i]->m_sourceColumn);
                    key.append(keys[i].converted());
                }
                if (auto found = findRows(cols, key)) {
                    if (found->isEmpty())
                        return -1;
                    const QSet<RowKey> hits(found->cbegin(), found->cend());
                    for (int i = 0; i < m_view.size(); ++i)
                        if (hits.contains(m_view.at(i)))
                            return i;
                    return -1;
                }
            }
            if (count == 1) {
                const int at = findIndexed(fields[0], values[0]);
                if (at != -2)
                    return at;
            }
        }
    }
    const bool dataOnly =
        std::all_of(fields, fields + count, [](const Field *f) { return f->kind() == FieldKind::Data; });
    QVariantList storage;
    for (int i = 0; i < m_view.size(); ++i) {
        const RowKey k = m_view.at(i);
        bool ok = true;
        if (dataOnly) { // no need to compute the calculated fields of every row
            const QVariantList &row = sourceRow(k, storage);
            for (qsizetype j = 0; j < count && ok; ++j) {
                const int column = fields[j]->m_sourceColumn;
                ok = keys[j].matches(column >= 0 && column < row.size() ? row.at(column) : kNull);
            }
        } else {
            const Buffer &b = cachedBuffer(k);
            for (qsizetype j = 0; j < count && ok; ++j)
                ok = keys[j].matches(b.values.at(fields[j]->m_index));
        }
        if (ok)
            return i;
    }
    return -1;
}

int DataSet::findIndexed(const Field *field, const QVariant &key) const
{
    const int column = field->m_sourceColumn;
    // A short list is scanned faster than an index is built.
    constexpr qsizetype kIndexFrom = 32;
    if (m_view.size() < kIndexFrom || column < 0 || field->kind() != FieldKind::Data ||
        !isTextType(field->type()) || key.typeId() == QMetaType::QDate || !rowsChangeOnlyThroughDataSet())
        return -2;
    SearchIndex &ix = m_search;
    const quint64 version = rowsVersion();
    if (ix.column != column || ix.stamp != m_rowsStamp || ix.version != version) {
        // The first search of these rows scans; the index is built if they are searched again unchanged.
        ix.column = column;
        ix.stamp = m_rowsStamp;
        ix.version = version;
        ix.built = false;
        ix.first.clear();
        return -2;
    }
    if (!ix.built) {
        ix.first.reserve(m_view.size());
        QString storage;
        QVariantList rowStorage;
        // Backwards, so that each text keeps its first position.
        for (qsizetype i = m_view.size() - 1; i >= 0; --i) {
            const QVariantList &row = sourceRow(m_view.at(i), rowStorage);
            static const QVariant kNull;
            const QStringView text =
                rightTrimmedView(textOf(column < row.size() ? row.at(column) : kNull, storage));
            ix.first.insert(text.toString(), int(i));
        }
        ix.built = true;
    }
    QString storage;
    const QStringView text = textOf(key, storage);
    const QStringView trimmed = rightTrimmedView(text);
    const auto it = trimmed.size() == text.size() && key.typeId() == QMetaType::QString
                         ? ix.first.constFind(*static_cast<const QString *>(key.constData()))
                         : ix.first.constFind(trimmed.toString());
    return it == ix.first.constEnd() ? -1 : *it;
}

Field *DataSet::singleField(const QString &names) const
{
    if (names.contains(QLatin1Char(';')))
        return nullptr;
    const bool blankAround = !names.isEmpty() && (names.front().isSpace() || names.back().isSpace());
    if (names.isEmpty() || (blankAround && names.trimmed().isEmpty()))
        return nullptr;
    return blankAround ? fieldByName(names.trimmed()) : fieldByName(names);
}

bool DataSet::locate(const QString &fields, const QVariant &values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    int row = -1;
    Field *one = values.typeId() == QMetaType::QVariantList ? nullptr : singleField(fields);
    if (one) { // one name and one value, as most searches give
        row = findInView(&one, &values, 1, options);
    } else {
        const QList<Field *> list = fieldList(fields);
        row = findInView(list, keyList(values, list.size()), options);
    }
    if (row < 0)
        return false;
    m_bof = m_eof = false;
    moveTo(row, true);
    return true;
}

QVariant DataSet::lookup(const QString &fields, const QVariant &values, const QString &resultFields)
{
    if (!active())
        return {};
    Field *one = values.typeId() == QMetaType::QVariantList ? nullptr : singleField(fields);
    if (one) {
        if (Field *result = singleField(resultFields)) {
            const int row = findInView(&one, &values, 1, 0);
            if (row < 0)
                return {};
            return cachedBuffer(m_view.at(row)).values.at(result->m_index);
        }
    }
    const QList<Field *> list = fieldList(fields);
    const QList<Field *> results = fieldList(resultFields);
    const int row = findInView(list, keyList(values, list.size()), 0);
    if (row < 0)
        return {};
    const Buffer &b = cachedBuffer(m_view.at(row));
    if (results.size() == 1)
        return b.values.at(results.first()->m_index);
    QVariantList out;
    for (Field *f : results)
        out.append(b.values.at(f->m_index));
    return out;
}

bool DataSet::findKey(const QVariantList &values)
{
    requireActive();
    QString names = m_indexFields;
    for (const IndexDef &i : std::as_const(m_indexes))
        if (!m_indexName.isEmpty() && i.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
            names = i.fields;
    QList<Field *> list = fieldList(names);
    if (list.isEmpty())
        throw Error(QStringLiteral("%1: No index is active").arg(m_name));
    if (values.isEmpty() || values.size() > list.size())
        throw Error(QStringLiteral("%1: search fields and values differ in number").arg(m_name));
    list = list.mid(0, values.size());
    checkBrowseMode();
    const int row = findInView(list, values, 0);
    if (row < 0)
        return false;
    m_bof = m_eof = false;
    moveTo(row, true);
    return true;
}

std::optional<QList<RowKey>> DataSet::findRows(const QList<int> &, const QVariantList &) const
{
    return std::nullopt;
}

// ---- order, filter, master-detail ----

void DataSet::setIndexFieldNames(const QString &fields)
{
    if (active()) {
        checkBrowseMode();
        fieldList(fields); // unknown names fail before anything changes
    }
    m_indexFields = fields;
    m_indexName.clear();
    if (active()) {
        rebuildView(rowKey());
        loadCurrent();
        notify(DataEvent::DataSetChange);
    }
}

void DataSet::addIndex(const QString &name, const QString &fields, bool descending)
{
    m_indexes.removeIf([&](const IndexDef &i) { return i.name.compare(name, Qt::CaseInsensitive) == 0; });
    m_indexes.append(IndexDef{name, fields, descending});
}

void DataSet::setIndexName(const QString &name)
{
    if (!name.isEmpty() && std::none_of(m_indexes.begin(), m_indexes.end(), [&](const IndexDef &i) {
            return i.name.compare(name, Qt::CaseInsensitive) == 0;
        }))
        throw Error(QStringLiteral("%1: Index '%2' not found").arg(m_name, name));
    if (active())
        checkBrowseMode();
    m_indexName = name;
    m_indexFields.clear();
    if (active()) {
        rebuildView(rowKey());
        loadCurrent();
        notify(DataEvent::DataSetChange);
    }
}

void DataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (active())
        checkBrowseMode();
    m_filtered = on;
    if (active())
        refilter();
}

void DataSet::refilter()
{
    requireActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    rebuildView(-1);
    loadCurrent();
    notify(DataEvent::DataSetChange);
    notifyDetails();
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::setMaster(DataSet *master, const QString &masterFields, const QString &detailFields)
{
    for (DataSet *m = master; m; m = m->m_master)
        if (m == this)
            throw Error(QStringLiteral("%1: Circular master-detail link").arg(m_name));
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    m_masterFields = masterFields;
    m_detailFields = detailFields;
    if (m_master)
        m_master->m_details.append(this);
    if (active())
        masterChanged();
}

void DataSet::setRange(const QString &fields, const QVariantList &values)
{
    m_rangeFields = fields;
    m_rangeValues = values;
    if (active()) {
        checkBrowseMode();
        refilter();
    }
}

void DataSet::masterChanged()
{
    if (!active())
        return;
    checkBrowseMode();
    refilter();
}

void DataSet::notifyDetails()
{
    if (m_disableCount > 0) {
        m_pendingChange = true;
        return;
    }
    if (m_details.isEmpty())
        return;
    const QList<DataSet *> details = m_details;
    for (DataSet *d : details)
        d->masterChanged();
}

// ---- bound controls ----

void DataSet::disableControls()
{
    ++m_disableCount;
}

void DataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0 || !m_pendingChange)
        return;
    m_pendingChange = false;
    notify(DataEvent::DataSetChange);
    notifyDetails();
}

void DataSet::notify(DataEvent event, int row, Field *field)
{
    if (m_disableCount > 0) {
        m_pendingChange = true;
        return;
    }
    if (m_sources.isEmpty())
        return;
    const QList<DataSource *> sources = m_sources;
    for (DataSource *s : sources)
        s->dataEvent(event, row, field);
}

// Sent even while controls are disabled: it changes nothing they would show.
void DataSet::requestFocus(Field *field)
{
    const QList<DataSource *> sources = m_sources;
    for (DataSource *s : sources)
        s->dataEvent(DataEvent::FocusControl, -1, field);
}

// ---- reading any row ----

QVariant DataSet::valueAt(int row, int field) const
{
    if (!active() || row < 0 || row >= m_view.size() || field < 0 || field >= fieldCount())
        return {};
    if (m_state == State::Edit && row == m_pos) {
        if (m_fields.at(size_t(field))->kind() != FieldKind::Data && m_edit.calculationPending && !m_calculating)
            calculate(const_cast<Buffer &>(m_edit));
        decodeField(m_edit, field);
        return m_edit.values.at(field);
    }
    const RowKey key = m_view.at(row);
    if (m_columnsInOrder && !hasCalculated() && key != m_current.key && !m_cache.contains(key)) {
        // A row kept in memory is read where it is (every field is its column).
        if (const QVariantList *stored = rowInMemory(key))
            return field < stored->size() ? stored->at(field) : QVariant();
    }
    return cachedBuffer(key).values.at(field);
}

QString DataSet::displayTextAt(int row, int field) const
{
    if (!active() || row < 0 || row >= m_view.size() || field < 0 || field >= fieldCount())
        return {};
    if (m_state == State::Edit && row == m_pos)
        return this->field(field)->displayText();
    Buffer b = cachedBuffer(m_view.at(row));
    ActiveSwap swap(m_active, &b);
    return this->field(field)->displayText();
}

QString DataSet::textAt(int row, int field) const
{
    if (!active() || row < 0 || row >= m_view.size() || field < 0 || field >= fieldCount())
        return {};
    if (m_state == State::Edit && row == m_pos)
        return this->field(field)->text();
    Buffer b = cachedBuffer(m_view.at(row));
    ActiveSwap swap(m_active, &b);
    return this->field(field)->text();
}

// ---- default writers ----

RowKey DataSet::insertRow(const QVariantList &)
{
    throw Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
}

void DataSet::updateColumns(RowKey, const QList<std::pair<int, QVariant>> &)
{
    throw Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
}

void DataSet::updateRow(RowKey, const QVariantList &)
{
    throw Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
}

void DataSet::deleteRow(RowKey)
{
    throw Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
}

// ---- Cursor ----

QVariant Cursor::value(const QString &field) const
{
    return m_dataSet->valueAt(m_pos, m_dataSet->fieldByName(field)->index());
}

QString Cursor::displayText(const QString &field) const
{
    return m_dataSet->displayTextAt(m_pos, m_dataSet->fieldByName(field)->index());
}

} // namespace ds
