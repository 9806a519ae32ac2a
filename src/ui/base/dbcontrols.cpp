#include "ui/base/dbcontrols.h"

#include "data/texto_erro.h"

#include "common/messages.h"
#include "platform/dataset/datasetmodel.h"
#include "ui/base/run_action.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMultiHash>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace krd {

namespace {

QMultiHash<const ds::DataSource *, FieldDataLink *> &registry()
{
    static QMultiHash<const ds::DataSource *, FieldDataLink *> links;
    return links;
}

// A key handler of the form; true when the key must not reach the control (the event is then accepted).
bool keyDown(const KeyDownHandler &handler, QWidget *sender, QKeyEvent *event)
{
    if (!handler)
        return false;
    int key = event->key();
    bool swallowed = true;
    try {
        handler(sender, key);
        swallowed = key == 0;
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        Mensagem(6, TextoErro(e));
    }
    if (swallowed)
        event->accept();
    return swallowed;
}

// The operator changed the control: false, with the field shown again, when the dataset cannot take it.
bool enterEdit(FieldDataLink &link)
{
    if (link.edit())
        return true;
    link.reset();
    return false;
}

// As enterEdit; the control's value is then the one to write.
bool beginChange(FieldDataLink &link)
{
    if (!enterEdit(link))
        return false;
    link.setModified();
    return true;
}

// A click writes at once; a refusal (already shown) puts the field back in the control.
void changeAndWrite(FieldDataLink &link)
{
    if (beginChange(link) && !runAction([&] { link.updateRecord(); }))
        link.reset();
}

void disconnectAll(QList<QMetaObject::Connection> &connections)
{
    for (const auto &c : connections)
        QObject::disconnect(c);
    connections.clear();
}

// Leaving a control writes its text; a refusal (already shown) brings the focus back to it. Focus lost to
// another window (a message, a pop-up) is not leaving.
void leave(FieldDataLink &link, QWidget *control, QFocusEvent *event)
{
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!link.modified())
        return;
    if (!runAction([&] { link.updateRecord(); }))
        QTimer::singleShot(0, control, [control] { control->setFocus(); });
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b || a.toString().trimmed() == b.toString().trimmed();
}

} // namespace

// ---- FieldDataLink ----

FieldDataLink::FieldDataLink(QWidget *control) : m_control(control) {}

FieldDataLink::~FieldDataLink()
{
    registry().remove(m_source.data(), this);
    registry().remove(nullptr, this);
}

void FieldDataLink::setDataSource(ds::DataSource *source)
{
    if (source == m_source)
        return;
    disconnectAll(m_connections);
    registry().remove(m_source.data(), this);
    m_source = source;
    if (source) {
        registry().insert(source, this);
        m_connections << connect(source, &ds::DataSource::dataChanged, this, &FieldDataLink::dataChanged)
                      << connect(source, &ds::DataSource::stateChanged, this, &FieldDataLink::stateChanged)
                      << connect(source, &ds::DataSource::updateData, this, &FieldDataLink::updateDataNotice)
                      << connect(source, &ds::DataSource::focusControl, this,
                                 [this](ds::Field *f) {
                                     if (f && f == field() && m_control && m_control->isEnabled())
                                         m_control->setFocus(Qt::OtherFocusReason);
                                 })
                      << connect(source, &QObject::destroyed, this, [this, source] {
                             registry().remove(source, this);
                             m_connections.clear();
                             reset();
                         });
    }
    stateChanged();
    reset();
}

void FieldDataLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    stateChanged();
    reset();
}

ds::Field *FieldDataLink::field() const
{
    ds::DataSet *d = dataSet();
    if (!d || !d->active() || m_fieldName.isEmpty())
        return nullptr;
    return d->findField(m_fieldName);
}

bool FieldDataLink::editing() const
{
    ds::DataSet *d = dataSet();
    return d && (d->state() == ds::State::Edit || d->state() == ds::State::Insert);
}

bool FieldDataLink::canModify() const
{
    ds::Field *f = field();
    return f && !f->readOnly && f->kind() == ds::FieldKind::Data && !dataSet()->readOnly();
}

bool FieldDataLink::edit()
{
    if (!canModify())
        return false;
    if (editing())
        return true;
    if (!m_source->autoEdit)
        return false;
    m_editing = true;
    const bool ok = runAction([this] { dataSet()->edit(); });
    m_editing = false;
    return ok && editing();
}

void FieldDataLink::updateRecord()
{
    if (!m_modified)
        return;
    if (onUpdateData)
        onUpdateData();
    m_modified = false;
}

void FieldDataLink::reset()
{
    m_modified = false;
    if (onDataChange)
        onDataChange();
}

void FieldDataLink::dataChanged(ds::Field *changed)
{
    if (m_editing)
        return;
    if (!changed || changed == field())
        reset();
}

void FieldDataLink::updateDataNotice()
{
    // Reached from inside the dataset's post: nothing may be thrown back through the notice. A refusal is
    // shown, and the column keeps its value.
    try {
        updateRecord();
    } catch (const SilentAbort &) {
        reset();
    } catch (const std::exception &e) {
        Mensagem(6, QString::fromUtf8(e.what()));
        reset();
    }
}

void FieldDataLink::stateChanged()
{
    if (onStateChange)
        onStateChange();
}

void updateRecord(ds::DataSource *source)
{
    const QList<FieldDataLink *> links = registry().values(source);
    for (FieldDataLink *link : links)
        link->updateRecord();
}

// ---- DBEdit ----

DBEdit::DBEdit(QWidget *parent) : DataAwareControl(parent)
{
    m_link.onDataChange = [this] { showField(); };
    m_link.onUpdateData = [this] { writeField(); };
    connect(this, &QLineEdit::textEdited, this, [this] { beginChange(m_link); });
}

void DBEdit::showField()
{
    ds::Field *f = m_link.field();
    const EditMask mask(f ? f->editMask : QString());
    if (mask.inputMask() != inputMask())
        setInputMask(mask.inputMask());
    m_mask = mask;
    // Typing is limited to the column's width; a translated column shows and takes captions of any length.
    if (f && f->type() == ds::FieldType::String && f->size() > 0 && mask.isEmpty() && !f->onGetText &&
        !f->onSetText)
        setMaxLength(f->size());
    else if (mask.isEmpty())
        setMaxLength(32767);
    QString text;
    if (f)
        text = hasFocus() || !mask.isEmpty() ? f->text() : f->displayText();
    setText(text);
    setReadOnly(!m_link.canModify());
}

void DBEdit::writeField()
{
    if (ds::Field *f = m_link.field())
        f->setText(m_mask.isEmpty() ? text() : m_mask.value(displayText()));
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!m_link.modified())
        showField();
    // Entered by the keyboard, the field's text is selected (its edit form was shown above), so that what is
    // typed replaces it.
    const Qt::FocusReason r = event->reason();
    if ((r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason) &&
        inputMask().isEmpty())
        selectAll();
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    leave(m_link, this, event);
    if (!m_link.modified())
        showField();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (!keyDown(OnKeyDown, this, event))
        QLineEdit::keyPressEvent(event);
}

// ---- DBMemo ----

DBMemo::DBMemo(QWidget *parent) : DataAwareControl(parent)
{
    m_link.onDataChange = [this] { showField(); };
    // Memo columns keep the original's line breaks.
    m_link.onUpdateData = [this] {
        if (ds::Field *f = m_link.field())
            f->setText(toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            beginChange(m_link);
    });
}

void DBMemo::showField()
{
    ds::Field *f = m_link.field();
    m_showing = true;
    QString text = f ? f->text() : QString();
    setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_showing = false;
    setReadOnly(!m_link.canModify());
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    leave(m_link, this, event);
}

// ---- DBCheckBox ----

DBCheckBox::DBCheckBox(QWidget *parent) : DataAwareControl(parent)
{
    m_link.onDataChange = [this] { showField(); };
    m_link.onUpdateData = [this] {
        ds::Field *f = m_link.field();
        if (!f)
            return;
        if (f->type() == ds::FieldType::Boolean)
            f->setValue(isChecked());
        else
            f->setText((isChecked() ? ValueChecked : ValueUnchecked).section(QLatin1Char(';'), 0, 0));
    };
    connect(this, &QCheckBox::clicked, this, [this] { changeAndWrite(m_link); });
}

void DBCheckBox::showField()
{
    ds::Field *f = m_link.field();
    bool on = false;
    if (f && f->type() == ds::FieldType::Boolean) {
        on = f->asBoolean();
    } else if (f) {
        const QString text = f->text().trimmed();
        for (const QString &v : ValueChecked.split(QLatin1Char(';')))
            if (text.compare(v.trimmed(), Qt::CaseInsensitive) == 0)
                on = true;
    }
    setChecked(on);
    setEnabled(f != nullptr);
}

// ---- DBComboBox ----

DBComboBox::DBComboBox(QWidget *parent) : DataAwareControl(parent)
{
    m_link.onDataChange = [this] { showField(); };
    m_link.onUpdateData = [this] {
        if (ds::Field *f = m_link.field())
            f->setText(currentText());
    };
    connect(this, &QComboBox::activated, this, [this] {
        if (!m_showing)
            changeAndWrite(m_link);
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!m_showing && isEditable())
            beginChange(m_link);
    });
}

void DBComboBox::showField()
{
    ds::Field *f = m_link.field();
    const QString text = f ? f->text() : QString();
    m_showing = true;
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text));
    m_showing = false;
    setEnabled(f != nullptr);
}

void DBComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    leave(m_link, this, event);
}

void DBComboBox::keyPressEvent(QKeyEvent *event)
{
    if (!keyDown(OnKeyDown, this, event))
        QComboBox::keyPressEvent(event);
}

// ---- DBLookupComboBox ----

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : DataAwareControl(parent)
{
    m_link.onDataChange = [this] { showField(); };
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_showing || !enterEdit(m_link))
            return;
        const QVariant key = itemData(index);
        if (!runAction([&] { m_link.field()->setValue(key); }))
            m_link.reset();
    });
}

void DBLookupComboBox::setListSource(ds::DataSource *source)
{
    disconnect(m_listConnection);
    m_listSource = source;
    if (source)
        m_listConnection = connect(source, &ds::DataSource::dataSetChanged, this, [this] { fillList(); });
    fillList();
}

void DBLookupComboBox::setKeyField(const QString &name)
{
    m_keyField = name;
    fillList();
}

void DBLookupComboBox::setListField(const QString &name)
{
    m_listField = name;
    fillList();
}

void DBLookupComboBox::fillList()
{
    m_showing = true;
    clear();
    ds::DataSet *list = m_listSource ? m_listSource->dataSet() : nullptr;
    ds::Field *key = list && list->active() ? list->findField(m_keyField) : nullptr;
    ds::Field *shown = list && list->active() ? list->findField(m_listField) : nullptr;
    if (key && shown)
        for (int row = 0; row < list->recordCount(); ++row)
            addItem(list->displayTextAt(row, shown->index()), list->valueAt(row, key->index()));
    m_showing = false;
    showField();
}

void DBLookupComboBox::showField()
{
    ds::Field *f = m_link.field();
    int index = -1;
    if (f && !f->isNull())
        for (int i = 0; i < count() && index < 0; ++i)
            if (sameValue(itemData(i), f->value()))
                index = i;
    m_showing = true;
    setCurrentIndex(index);
    m_showing = false;
    setEnabled(f != nullptr);
}

void DBLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    if (!keyDown(OnKeyDown, this, event))
        QComboBox::keyPressEvent(event);
}

// ---- RadioGroup ----

RadioGroup::RadioGroup(QWidget *parent) : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

void RadioGroup::setItems(const QStringList &captions)
{
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_captions = captions;
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), this);
        layout()->addWidget(b);
        m_group->addButton(b, i);
    }
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(m_group->id(b) == index);
    m_group->setExclusive(true);
}

QAbstractButton *RadioGroup::button(int index) const
{
    return m_group->button(index);
}

// ---- DBRadioGroup ----

DBRadioGroup::DBRadioGroup(QWidget *parent) : DataAwareControl(parent)
{
    m_link.onDataChange = [this] { showField(); };
    m_link.onUpdateData = [this] {
        if (ds::Field *f = m_link.field())
            f->setText(valueOf(itemIndex()));
    };
    connect(this, &RadioGroup::itemClicked, this, [this] { changeAndWrite(m_link); });
}

void DBRadioGroup::setItems(const QStringList &captions, const QStringList &values)
{
    m_values = values;
    RadioGroup::setItems(captions);
    showField();
}

QString DBRadioGroup::valueOf(int index) const
{
    if (index < 0)
        return {};
    return index < m_values.size() ? m_values.at(index) : items().value(index);
}

void DBRadioGroup::showField()
{
    ds::Field *f = m_link.field();
    int index = -1;
    if (f) {
        const QString text = f->text();
        for (int i = 0; i < items().size() && index < 0; ++i)
            if (valueOf(i) == text)
                index = i;
    }
    setItemIndex(index);
    setEnabled(f != nullptr);
}

// ---- DBText ----

DBText::DBText(QWidget *parent) : QLabel(parent), m_link(this)
{
    m_link.onDataChange = [this] {
        ds::Field *f = m_link.field();
        setText(f ? f->displayText() : QString());
    };
}

// ---- DBGrid ----

DBGrid::DBGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setReadOnly(false);
}

void DBGrid::setReadOnly(bool on)
{
    m_readOnly = on;
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void DBGrid::setDataSource(ds::DataSource *source)
{
    disconnectAll(m_connections);
    m_source = source;
    if (source) {
        m_connections << connect(source, &ds::DataSource::dataSetChanged, this, &DBGrid::rebind)
                      << connect(source, &ds::DataSource::dataChanged, this, [this](ds::Field *f) {
                             if (!f)
                                 followCursor();
                         });
    }
    rebind();
}

void DBGrid::rebind()
{
    ds::DataSet *d = m_source ? m_source->dataSet() : nullptr;
    if (!m_model || m_model->dataSet() != d) {
        ds::DataSetModel *old = m_model;
        m_model = d ? new ds::DataSetModel(d, this) : nullptr;
        setModel(m_model);
        delete old;
        if (m_model) {
            connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::followCursor);
            connect(m_model, &QAbstractItemModel::rowsInserted, this, &DBGrid::followCursor);
            connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DBGrid::followCursor);

            m_model->errorText = [](const std::exception &e) { return TextoErro(e); };
            connect(m_model, &ds::DataSetModel::editFailed, this,
                    [](const QString &msg) { Mensagem(6, msg); });
        }
    }
    followCursor();
}

void DBGrid::followCursor()
{
    ds::DataSet *d = m_model ? m_model->dataSet() : nullptr;
    if (!d || !d->active() || m_following)
        return;
    const bool inserindo = d->state() == ds::State::Insert; // the new record is the grid's last row
    if (d->isEmpty() && !inserindo)
        return;
    const int row = inserindo ? m_model->rowCount() - 1 : d->recNo() - 1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (currentIndex().row() == row)
        return;
    m_following = true;
    setCurrentIndex(m_model->index(row, std::max(currentIndex().column(), 0)));
    m_following = false;
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    ds::DataSet *d = m_model ? m_model->dataSet() : nullptr;
    if (m_following || !d || !d->active() || !current.isValid() || current.row() + 1 == d->recNo())
        return;
    if (d->state() == ds::State::Insert && current.row() == m_model->rowCount() - 1)
        return; // the row of the record being inserted
    if (m_source)
        if (!runAction([&] { updateRecord(m_source); }))
            return followCursor();
    m_following = true;
    runAction([&] { d->setRecNo(current.row() + 1); });
    m_following = false;
    followCursor();
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    Q_EMIT dblClick();
}

// ---- DataSetAction ----

DataSetAction::DataSetAction(Kind kind, const QString &text, QObject *parent)
    : QAction(text, parent), m_kind(kind)
{
    connect(this, &QAction::triggered, this, [this] { execute(); });
    updateTarget();
}

void DataSetAction::setDataSource(ds::DataSource *source)
{
    disconnectAll(m_connections);
    m_source = source;
    if (source) {
        m_connections << connect(source, &ds::DataSource::stateChanged, this, &DataSetAction::updateTarget)
                      << connect(source, &ds::DataSource::dataChanged, this, &DataSetAction::updateTarget)
                      << connect(source, &ds::DataSource::dataSetChanged, this, &DataSetAction::updateTarget)
                      << connect(source, &ds::DataSource::rowInserted, this, &DataSetAction::updateTarget)
                      << connect(source, &ds::DataSource::rowRemoved, this, &DataSetAction::updateTarget);
    }
    updateTarget();
}

void DataSetAction::updateTarget()
{
    ds::DataSet *d = m_source ? m_source->dataSet() : nullptr;
    const bool active = d && d->active();
    const bool editing = active && (d->state() == ds::State::Edit || d->state() == ds::State::Insert);
    const bool writable = active && !d->readOnly();
    bool on = false;
    switch (m_kind) {
    case Insert:
        on = writable && !editing;
        break;
    case Edit:
        on = writable && !editing;
        break;
    case Delete:
        on = writable && !d->isEmpty();
        break;
    case Post:
    case Cancel:
        on = editing;
        break;
    case First:
    case Prior:
        on = active && !d->bof();
        break;
    case Next:
    case Last:
        on = active && !d->eof();
        break;
    case Refresh:
        on = active;
        break;
    }
    setEnabled(on);
}

void DataSetAction::executeTarget()
{
    ds::DataSet *d = m_source ? m_source->dataSet() : nullptr;
    if (!d)
        return;
    switch (m_kind) {
    case Insert:
        d->insert();
        break;
    case Delete:
        d->remove();
        break;
    case Edit:
        d->edit();
        break;
    case Post:
        d->post();
        break;
    case Cancel:
        d->cancel();
        break;
    case First:
        d->first();
        break;
    case Prior:
        d->prior();
        break;
    case Next:
        d->next();
        break;
    case Last:
        d->last();
        break;
    case Refresh:
        d->refresh();
        break;
    }
}

bool DataSetAction::execute()
{
    const bool ok = runAction([this] {
        // What the operator typed is written first, so that a refused entry stops the post or the move with
        // its message instead of being dropped.
        if (m_source && m_kind != Cancel && m_kind != Delete && m_kind != Edit)
            updateRecord(m_source);
        if (OnExecute)
            OnExecute();
        else
            executeTarget();
    });
    updateTarget();
    return ok;
}

} // namespace krd
