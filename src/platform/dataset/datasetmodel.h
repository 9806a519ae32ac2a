// DataSetModel: a dataset's visible rows as a table model for grids. Columns are the visible fields; cells
// are read by row number on demand, so a large table costs nothing until it is scrolled to. Edits go through
// the dataset (edit, the field's entry text, post): its checks run, and a refused edit leaves the stored
// value. While the dataset inserts a record, the record being made shows as a last row until it is posted or
// cancelled.
#pragma once

#include "platform/dataset/datasource.h"

#include <QAbstractTableModel>

#include <exception>
#include <functional>

namespace ds {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_source.dataSet(); }
    DataSource *dataSource() { return &m_source; }
    Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const; // -1 when not shown

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The operator's text of a refused edit (the program's own wording); empty = the exception's text.
    std::function<QString(const std::exception &)> errorText;

Q_SIGNALS:
    // An edit was refused with a message for the operator (a silent abort sends nothing).
    void editFailed(const QString &message);

private:
    void reset();
    void onRowAboutToBeInserted(int row);
    void onRowInserted(int row);
    void onRowAboutToBeRemoved(int row);
    void onRowRemoved(int row);
    void onRowChanged(int row);
    void onDataChanged(Field *field);
    void onStateChanged();
    void removeNewRow();
    bool isNewRow(int row) const { return m_newRow && row == m_rows; }

    DataSource m_source;
    QList<Field *> m_columns;
    int m_rows = 0;      // stored rows
    bool m_newRow = false; // the record being inserted is shown after them
    enum class Pending { None, Insert, Remove, Reset } m_pending = Pending::None;
};

} // namespace ds
