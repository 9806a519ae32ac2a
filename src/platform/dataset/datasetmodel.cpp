/*
 * Turns the signals of a DataSource into Qt model notifications and answers a view's reads and
 * edits from the dataset behind it. The slots share three pieces of state: the stored row count,
 * the flag for the extra row of a record being inserted, and the pending step that ties an "about
 * to" signal to its confirmation. A row count changes only between the matching begin and end
 * calls, since views rely on that order. Cell reads go straight to the dataset, while setData()
 * opens, posts or cancels an edit there, and the resulting signals refresh the view.
 */
#include "platform/dataset/datasetmodel.h"

namespace ds {

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent)
{
    // Attached before the connections are made, so the signals this emits do not reach the slots
    // below; the reset() at the end does the first load.
    m_source.setDataSet(dataSet);
    connect(&m_source, &DataSource::dataSetChanged, this, &DataSetModel::reset);
    connect(&m_source, &DataSource::rowAboutToBeInserted, this, &DataSetModel::onRowAboutToBeInserted);
    connect(&m_source, &DataSource::rowInserted, this, &DataSetModel::onRowInserted);
    connect(&m_source, &DataSource::rowAboutToBeRemoved, this, &DataSetModel::onRowAboutToBeRemoved);
    connect(&m_source, &DataSource::rowRemoved, this, &DataSetModel::onRowRemoved);
    connect(&m_source, &DataSource::rowChanged, this, &DataSetModel::onRowChanged);
    connect(&m_source, &DataSource::dataChanged, this, &DataSetModel::onDataChanged);
    connect(&m_source, &DataSource::stateChanged, this, &DataSetModel::onStateChanged);
    reset();
}

// Rebuilds columns and row count from nothing; a missing or closed dataset leaves an empty model.
// The column pointers are borrowed from the dataset's fields, so they have to be collected again
// whenever the rows are announced as rebuilt.
void DataSetModel::reset()
{
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    m_newRow = false;
    if (DataSet *d = dataSet(); d && d->active()) {
        for (const auto &f : d->fields())
            if (f->visible)
                m_columns.append(f.get());
        m_rows = d->recordCount();
    }
    endResetModel();
}

// Rows come and go between an "about to" notice and its confirmation; a notice that does not fit the rows
// shown (the dataset changed while its controls were disabled) rebuilds everything at the confirmation.
void DataSetModel::onRowAboutToBeInserted(int row)
{
    removeNewRow(); // the posted record takes its place among the stored rows
    // A row equal to m_rows is an append: with 5 rows shown, 5 is accepted and 6 leads to a reset.
    if (row < 0 || row > m_rows) {
        m_pending = Pending::Reset;
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_pending = Pending::Insert;
}

void DataSetModel::onRowInserted(int)
{
    if (m_pending != Pending::Insert) {
        m_pending = Pending::None;
        reset();
        return;
    }
    // Cleared before endInsertRows(), because that call notifies views at once and
    // onStateChanged() adds its extra row only when nothing is pending.
    m_pending = Pending::None;
    ++m_rows;
    endInsertRows();
}

void DataSetModel::onRowAboutToBeRemoved(int row)
{
    // Unlike an insertion, a row equal to m_rows is out of range here, as no stored row has that
    // number.
    if (row < 0 || row >= m_rows) {
        m_pending = Pending::Reset;
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_pending = Pending::Remove;
}

void DataSetModel::onRowRemoved(int)
{
    if (m_pending != Pending::Remove) {
        m_pending = Pending::None;
        reset();
        return;
    }
    m_pending = Pending::None;
    --m_rows;
    endRemoveRows();
}

void DataSetModel::onRowChanged(int row)
{
    if (row >= 0 && row < m_rows && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DataSetModel::onDataChanged(Field *)
{
    // The current row may show edited or recalculated values.
    DataSet *d = dataSet();
    // recNo() counts from 1 and model rows from 0, so record 1 refreshes row 0; a result of -1 is
    // dropped by onRowChanged().
    if (d && d->active() && d->state() == State::Edit)
        onRowChanged(d->recNo() - 1);
    else if (m_newRow && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(m_rows, 0), index(m_rows, int(m_columns.size()) - 1));
}

void DataSetModel::onStateChanged()
{
    DataSet *d = dataSet();
    const bool inserting = d && d->active() && d->state() == State::Insert;
    // The extra row goes after the stored ones: with 5 of them it is row 5 and rowCount() gives 6.
    // It is not added twice, nor inside a begin/end pair still open for a stored row.
    if (inserting && !m_newRow && m_pending == Pending::None) {
        beginInsertRows(QModelIndex(), m_rows, m_rows);
        m_newRow = true;
        endInsertRows();
    } else if (!inserting) {
        removeNewRow();
    }
}

// Does nothing when no extra row is shown, so callers need not check. The flag falls between begin
// and end, as rowCount() includes the row while it is set.
void DataSetModel::removeNewRow()
{
    if (!m_newRow)
        return;
    beginRemoveRows(QModelIndex(), m_rows, m_rows);
    m_newRow = false;
    endRemoveRows();
}

Field *DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : nullptr;
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i)->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows + (m_newRow ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    Field *f = index.isValid() ? fieldAt(index.column()) : nullptr;
    DataSet *d = dataSet();
    if (!f || !d || index.row() >= rowCount())
        return {};
    // The row being inserted has no stored record to read by number, so its cells come from the
    // field's current value. Stored rows are asked for by f->index(), since view columns skip
    // hidden fields.
    const bool novo = isNewRow(index.row());
    // Nothing may throw into the event loop: a failing handler shows an empty cell.
    try {
        switch (role) {
        case Qt::DisplayRole:
            return novo ? f->displayText() : d->displayTextAt(index.row(), f->index());
        case Qt::EditRole:
            return novo ? f->text() : d->textAt(index.row(), f->index());
        case Qt::TextAlignmentRole:
            if (f->alignment != 0)
                return f->alignment;
            if (f->type() == FieldType::Float || f->type() == FieldType::Integer)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    } catch (const std::exception &) {
        return {};
    }
}

// Returns true only when the value was taken, and for a stored row whose edit was opened here,
// also posted. An Abort gives false without a message; other standard exceptions give false and
// editFailed.
bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *f = index.isValid() ? fieldAt(index.column()) : nullptr;
    DataSet *d = dataSet();
    if (role != Qt::EditRole || !f || !d || !d->active())
        return false;
    if (f->readOnly || f->kind() != FieldKind::Data)
        return false;
    if (isNewRow(index.row())) {
        // The record being inserted takes the value; it is posted by its owner.
        try {
            if (value.typeId() == QMetaType::QString)
                f->setText(value.toString());
            else
                f->setValue(value);
            return true;
        } catch (const Abort &) {
        } catch (const std::exception &e) {
            Q_EMIT editFailed(errorText ? errorText(e) : QString::fromUtf8(e.what()));
        }
        return false;
    }
    if (index.row() >= d->recordCount())
        return false;
    bool startedHere = false;
    try {
        // An edit already open on this row (a form bound to the same dataset) is left for its owner to post.
        if (d->state() != State::Edit || d->recNo() != index.row() + 1) {
            d->checkBrowseMode();
            // Model row 3 is record 4.
            d->setRecNo(index.row() + 1);
            d->edit();
            // Set only once edit() has succeeded, so a failure in the calls before it cancels
            // nothing.
            startedHere = true;
        }
        if (value.typeId() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(value);
        if (startedHere)
            d->post();
        return true;
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        // The edit is cancelled before the message goes out, so slots of editFailed run after it;
        // clearing the flag prevents a second cancel below.
        if (startedHere) {
            try {
                d->cancel();
            } catch (...) {
            }
            startedHere = false;
        }
        Q_EMIT editFailed(errorText ? errorText(e) : QString::fromUtf8(e.what()));
    }
    // Reached with the flag still set after an Abort, which ends the edit opened here silently.
    if (startedHere) {
        try {
            d->cancel();
        } catch (...) {
        }
    }
    return false;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        Field *f = fieldAt(section);
        return f ? QVariant(f->displayLabel()) : QVariant();
    }
    return section + 1;
}

// Offers editing on the same field conditions that setData() checks, so a calculated or read-only
// column does not open an editor.
Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    Field *f = index.isValid() ? fieldAt(index.column()) : nullptr;
    DataSet *d = dataSet();
    if (f && d && !f->readOnly && f->kind() == FieldKind::Data && d->modifiable())
        fl |= Qt::ItemIsEditable;
    return fl;
}

} // namespace ds
