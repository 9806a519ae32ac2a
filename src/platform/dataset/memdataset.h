// MemDataSet: a dataset whose rows live in memory only (working tables filled by code, sorted by an index).
//
// Columns come from addFieldDef(), or, without field defs, from the persistent data fields. Closing drops the
// rows unless another MemDataSet shares them through cloneCursor().
#pragma once

#include "platform/dataset/dataset.h"

#include <memory>

namespace ds {

class MemDataSet : public DataSet {
public:
    explicit MemDataSet(const QString &name = QString());
    ~MemDataSet() override;

    void addFieldDef(const QString &name, FieldType type, int size = 0, int decimals = 0);
    void clearFieldDefs() { m_defs.clear(); }
    const QList<FieldDef> &fieldDefs() const { return m_defs; }

    // Opens with no rows.
    void createDataSet();
    // Removes every row.
    void emptyDataSet();
    // Opens this dataset over the rows of `source` (open): both see and write the same rows, each with its
    // own cursor, filter and order.
    void cloneCursor(MemDataSet &source);

protected:
    QList<FieldDef> openSource() override;
    QList<RowKey> sourceRows() override;
    QVariantList readRow(RowKey key) const override;
    RowKey insertRow(const QVariantList &values) override;
    void updateRow(RowKey key, const QVariantList &values) override;
    void deleteRow(RowKey key) override;
    void closeSource() override;
    bool readsBackAsWritten() const override { return true; }
    bool rowsChangeOnlyThroughDataSet() const override { return true; }
    quint64 rowsVersion() const override;
    const QVariantList *rowInMemory(RowKey key) const override;

private:
    struct Store;
    QList<FieldDef> m_defs;
    std::shared_ptr<Store> m_store;
    std::shared_ptr<Store> m_cloneFrom;
};

} // namespace ds
