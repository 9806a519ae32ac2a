/*
 * Keeps itself registered in the source list of at most one dataset and turns the events that
 * dataset sends into Qt signals. Attaching, switching and destruction each update that list, so
 * the dataset does not keep a pointer to a source that has left it.
 */
#include "platform/dataset/datasource.h"

namespace ds {

DataSource::DataSource(DataSet *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet) // no signals: the listeners may be going away with this source
        m_dataSet->m_sources.removeAll(this);
}

void DataSource::setDataSet(DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->m_sources.removeAll(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->m_sources.append(this);
    // Sent after the switch, so listeners calling dataSet() get the new one, or null when
    // detached. Rows come before state: a listener that rebuilds on the first signal can then add
    // what the state calls for.
    Q_EMIT dataSetChanged();
    Q_EMIT stateChanged();
}

void DataSource::dataEvent(DataEvent event, int row, Field *field)
{
    switch (event) {
    case DataEvent::StateChange:
        Q_EMIT stateChanged();
        break;
    case DataEvent::Scroll:
        // Null stands for the whole record rather than one field.
        Q_EMIT dataChanged(nullptr);
        break;
    case DataEvent::RecordChange:
        Q_EMIT dataChanged(field);
        break;
    case DataEvent::DataSetChange:
        Q_EMIT dataSetChanged();
        Q_EMIT dataChanged(nullptr);
        break;
    case DataEvent::RowAboutToBeInserted:
        Q_EMIT rowAboutToBeInserted(row);
        break;
    case DataEvent::RowAboutToBeRemoved:
        Q_EMIT rowAboutToBeRemoved(row);
        break;
    case DataEvent::RowInserted:
        Q_EMIT rowInserted(row);
        break;
    case DataEvent::RowRemoved:
        Q_EMIT rowRemoved(row);
        break;
    case DataEvent::RowChanged:
        Q_EMIT rowChanged(row);
        break;
    case DataEvent::UpdateData:
        Q_EMIT updateData();
        break;
    case DataEvent::FocusControl:
        Q_EMIT focusControl(field);
        break;
    }
}

} // namespace ds
