#include "platform/dataset/memdataset.h"

#include <QHash>

namespace ds {

struct MemDataSet::Store {
    QList<FieldDef> defs;
    QHash<RowKey, QVariantList> rows;
    QList<RowKey> order; // natural order: order of appending
    RowKey nextKey = 1;
    quint64 version = 1; // counts every change of the rows, through any dataset sharing them
};

MemDataSet::MemDataSet(const QString &name) : DataSet(name) {}

MemDataSet::~MemDataSet()
{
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
    cancel();
    // A list emptied to be filled again (once per run of a routine) keeps its room.
    const qsizetype count = m_store->rows.size();
    m_store->rows.clear();
    if (count > 0)
        m_store->rows.reserve(count);
    m_store->order.clear();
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
        m_cloneFrom.reset();
        throw;
    }
}

QList<FieldDef> MemDataSet::openSource()
{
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
    return m_store->rows.value(key);
}

const QVariantList *MemDataSet::rowInMemory(RowKey key) const
{
    const auto it = m_store->rows.constFind(key);
    return it == m_store->rows.constEnd() ? nullptr : &*it;
}

RowKey MemDataSet::insertRow(const QVariantList &values)
{
    const RowKey key = m_store->nextKey++;
    m_store->rows.insert(key, values);
    m_store->order.append(key);
    ++m_store->version;
    return key;
}

void MemDataSet::updateRow(RowKey key, const QVariantList &values)
{
    auto it = m_store->rows.find(key);
    if (it == m_store->rows.end())
        throw Error(QStringLiteral("%1: Record not found").arg(name()));
    *it = values;
    ++m_store->version;
}

void MemDataSet::deleteRow(RowKey key)
{
    m_store->rows.remove(key);
    m_store->order.removeOne(key);
    ++m_store->version;
}

quint64 MemDataSet::rowsVersion() const
{
    return m_store ? m_store->version : 0;
}

void MemDataSet::closeSource()
{
    m_store.reset();
}

} // namespace ds
