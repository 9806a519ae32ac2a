/*
 * Keeps a dataset's rows in memory behind the source hooks declared by DataSet. A Store holds the
 * columns, the rows, their natural order and a version count; opening makes a new one, or takes
 * the one cloneCursor() left in m_cloneFrom, and closing lets go of it. Datasets sharing a Store
 * change the same rows, so a change raises the version that rowsVersion() reports. The hooks that
 * read or write rows use m_store unchecked and need an open dataset.
 */
#include "platform/dataset/memdataset.h"

#include <QHash>

#include <vector>

namespace ds {

struct MemDataSet::Store {
    QList<FieldDef> defs;
    // The row of key k is rows[k - firstKey]; keys are handed out in order and never again, and a removed row
    // leaves its place empty (live 0) until the rows are emptied. When most places are empty, the rows move
    // to `scattered` by key until the rows are emptied, so that memory follows the rows there are.
    std::vector<QVariantList> rows;
    // Parallel to `rows`: both grow and empty together.
    std::vector<char> live;
    qsizetype removed = 0;
    // clear() moves it up to nextKey, so a key from before gives a negative place and is not
    // found.
    RowKey firstKey = 1;
    bool isScattered = false;
    QHash<RowKey, QVariantList> scattered;
    QList<RowKey> order; // natural order: order of appending
    RowKey nextKey = 1;
    quint64 version = 1; // counts every change of the rows, through any dataset sharing them

    // The pointer holds until the next insert, removal or clear, which may move the rows. Null for
    // a key that is gone.
    QVariantList *find(RowKey key)
    {
        if (isScattered) {
            const auto it = scattered.find(key);
            return it == scattered.end() ? nullptr : &*it;
        }
        // With firstKey 5, key 7 is place 2.
        const RowKey i = key - firstKey;
        return i >= 0 && i < RowKey(rows.size()) && live[size_t(i)] ? &rows[size_t(i)] : nullptr;
    }

    RowKey insert(const QVariantList &values)
    {
        const RowKey key = nextKey++;
        if (isScattered) {
            scattered.insert(key, values);
        } else {
            rows.push_back(values);
            live.push_back(1);
        }
        order.append(key);
        return key;
    }

    void remove(RowKey key)
    {
        if (isScattered) {
            scattered.remove(key);
        } else if (QVariantList *row = find(key)) {
            *row = QVariantList();
            live[size_t(key - firstKey)] = 0;
            // With 600 places the move comes at the 301st removal (602 > 600); with 300 it waits
            // for the 257th, so small tables stay in the vector.
            if (++removed > 256 && removed * 2 > qsizetype(rows.size())) {
                for (size_t i = 0; i < rows.size(); ++i)
                    if (live[i])
                        scattered.insert(firstKey + RowKey(i), std::move(rows[i]));
                rows = {};
                live = {};
                isScattered = true;
            }
        }
        order.removeOne(key);
    }

    void clear()
    {
        rows.clear();
        live.clear();
        removed = 0;
        scattered.clear();
        isScattered = false;
        firstKey = nextKey;
        order.clear();
    }
};

MemDataSet::MemDataSet(const QString &name) : DataSet(name) {}

MemDataSet::~MemDataSet()
{
    // Done here because the overrides of this class can no longer be reached from the base
    // destructor.
    closeOnDestroy();
}

void MemDataSet::addFieldDef(const QString &name, FieldType type, int size, int decimals)
{
    for (const FieldDef &d : std::as_const(m_defs))
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            throw Error(QStringLiteral("%1: Duplicate field name '%2'").arg(this->name(), name));
    m_defs.append(FieldDef{name, type, size, decimals});
}

void MemDataSet::createDataSet()
{
    closeIfActive();
    open();
}

void MemDataSet::emptyDataSet()
{
    if (!active())
        return;
    // A pending edit is dropped before the row under it goes.
    cancel();
    m_store->clear(); // a list emptied to be filled again keeps its room
    ++m_store->version;
    resync();
}

void MemDataSet::cloneCursor(MemDataSet &source)
{
    if (!source.active())
        throw Error(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(source.name()));
    closeIfActive();
    m_cloneFrom = source.m_store;
    try {
        open();
    } catch (...) {
        // Left set, it would make a later plain open share the rows of `source`.
        m_cloneFrom.reset();
        throw;
    }
}

QList<FieldDef> MemDataSet::openSource()
{
    // A clone takes the columns of the shared store; its own field defs are not looked at.
    if (m_cloneFrom) {
        m_store = std::move(m_cloneFrom);
        return m_store->defs;
    }
    m_store = std::make_shared<Store>();
    if (!m_defs.isEmpty()) {
        m_store->defs = m_defs;
    } else {
        for (const auto &f : fields())
            if (f->kind() == FieldKind::Data)
                m_store->defs.append(FieldDef{f->name(), f->type(), f->size(), f->decimals()});
    }
    if (m_store->defs.isEmpty()) {
        // Without a store, rowsVersion() gives 0 as for a closed dataset.
        m_store.reset();
        throw Error(QStringLiteral("%1: No fields defined").arg(name()));
    }
    return m_store->defs;
}

QList<RowKey> MemDataSet::sourceRows()
{
    return m_store->order;
}

QVariantList MemDataSet::readRow(RowKey key) const
{
    const QVariantList *row = m_store->find(key);
    return row ? *row : QVariantList();
}

const QVariantList *MemDataSet::rowInMemory(RowKey key) const
{
    return m_store->find(key);
}

RowKey MemDataSet::insertRow(const QVariantList &values)
{
    const RowKey key = m_store->insert(values);
    ++m_store->version;
    return key;
}

void MemDataSet::updateRow(RowKey key, const QVariantList &values)
{
    // The row may have been deleted through another dataset sharing the store.
    QVariantList *row = m_store->find(key);
    if (!row)
        throw Error(QStringLiteral("%1: Record not found").arg(name()));
    *row = values;
    ++m_store->version;
}

void MemDataSet::deleteRow(RowKey key)
{
    m_store->remove(key);
    ++m_store->version;
}

quint64 MemDataSet::rowsVersion() const
{
    return m_store ? m_store->version : 0;
}

void MemDataSet::closeSource()
{
    // The rows go with the last dataset that holds the store.
    m_store.reset();
}

} // namespace ds
