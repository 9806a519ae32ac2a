// DataSource: the link between a DataSet and the controls bound to it. Controls listen to its signals; the
// dataset calls them as its state, cursor and rows change (nothing is sent while its controls are disabled).
#pragma once

#include "platform/dataset/dataset.h"

#include <QObject>

namespace ds {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~DataSource() override;

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);
    State state() const { return m_dataSet ? m_dataSet->state() : State::Inactive; }
    // Bound editors may put the dataset into edit state when the operator types.
    bool autoEdit = true;

Q_SIGNALS:
    void stateChanged();
    // The current record changed: another row, or values of this one (`field` when only that field changed).
    void dataChanged(ds::Field *field);
    // The rows were rebuilt (open, close, refresh, filter, order); everything shown must be read again.
    void dataSetChanged();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    // A post begins: editors write the text the operator is still typing.
    void updateData();
    // The controls showing `field` should take the focus.
    void focusControl(ds::Field *field);

private:
    friend class DataSet;
    void dataEvent(DataEvent event, int row, Field *field);
    DataSet *m_dataSet = nullptr;
};

} // namespace ds
