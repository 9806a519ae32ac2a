// Controls bound to a field of a dataset through a ds::DataSource, as the program's forms use them.
//
//   auto *ed = new krd::DBEdit(this);  ed->setDataSource(Ds_LocalCad);  ed->setDataField("NOME");
//
// Every bound control shows the field of the current record and follows the cursor and the state: the display
// text while it does not have the focus, the entry text (Field::text) while it has it. When the operator
// changes it, the dataset goes into edit first (DataSource::autoEdit); a dataset that cannot be edited puts
// the old text back. The typed text goes into the field through the field's entry translation
// (Field::setText): when the control is left, when a post begins (the UpdateData notice), and through
// krd::updateRecord, which the record actions call before they post or move. A refused entry keeps the
// column's value and shows why; leaving the control after a refusal puts the focus back on it.
//
// Key handlers of the forms (OnKeyDown) receive the Qt key code and may set it to 0 to swallow it; a silent
// abort thrown from one also swallows the key.
#pragma once

#include "platform/dataset/datasource.h"
#include "ui/base/editmask.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>

#include <functional>

class QAbstractButton;
class QButtonGroup;

namespace ds {
class DataSetModel;
}

namespace krd {

// The binding of one control to one field; the controls below own one each.
class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QWidget *control);
    ~FieldDataLink() override;

    ds::DataSource *dataSource() const { return m_source; }
    void setDataSource(ds::DataSource *source);
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The bound field of the open dataset; nullptr when closed, unbound or absent.
    ds::Field *field() const;
    ds::DataSet *dataSet() const { return m_source ? m_source->dataSet() : nullptr; }
    // The dataset is open and its current record can take a new value of the field.
    bool canModify() const;
    bool editing() const;

    // The operator changed the control: puts the dataset into edit when allowed. False (the control must show
    // the field again) when it cannot; a refusal of the dataset's before-edit is shown as any other action's.
    bool edit();
    bool modified() const { return m_modified; }
    void setModified() { m_modified = true; }
    // Writes the control's value when it was changed (throws what the field throws; the control then keeps
    // the operator's text).
    void updateRecord();
    // Shows the field again, dropping what the operator typed.
    void reset();

    std::function<void()> onDataChange;  // show the field in the control
    std::function<void()> onUpdateData;  // write the control's value into the field
    std::function<void()> onStateChange; // optional: the dataset's state or binding changed

private:
    void dataChanged(ds::Field *field);
    void updateDataNotice();
    void stateChanged();

    QWidget *m_control;
    QPointer<ds::DataSource> m_source;
    QString m_fieldName;
    bool m_modified = false;
    bool m_editing = false; // inside edit(): the dataset's own notices must not overwrite the typed text
    QList<QMetaObject::Connection> m_connections;
};

// Writes what every control bound to `source` still holds (throws the first refusal).
void updateRecord(ds::DataSource *source);

// Common behaviour of the key handlers of the bound controls.
using KeyDownHandler = std::function<void(QWidget *sender, int &key)>;

// The binding every data-aware control below shares: its link and the accessors of the form's code.
template <class Control> class DataAwareControl : public Control {
public:
    explicit DataAwareControl(QWidget *parent) : Control(parent), m_link(this) {}
    FieldDataLink *dataLink() { return &m_link; }
    void setDataSource(ds::DataSource *source) { m_link.setDataSource(source); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    ds::Field *field() const { return m_link.field(); }

protected:
    FieldDataLink m_link;
};

class DBEdit : public DataAwareControl<QLineEdit> {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    KeyDownHandler OnKeyDown;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showField();
    void writeField();
    EditMask m_mask;
};

class DBMemo : public DataAwareControl<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();
    bool m_showing = false;
};

// Ticked when the field holds one of ValueChecked's texts (";"-separated, letters without regard to case), or
// true for a Boolean field. A click writes at once: the first text of ValueChecked or ValueUnchecked.
class DBCheckBox : public DataAwareControl<QCheckBox> {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

private:
    void showField();
};

// A combo of captions; the field takes the chosen caption through its entry translation. Editable combos
// write the typed text when left.
class DBComboBox : public DataAwareControl<QComboBox> {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    KeyDownHandler OnKeyDown;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showField();
    bool m_showing = false;
};

// A combo of the rows of a list dataset: shows ListField, writes KeyField's value into the data field.
class DBLookupComboBox : public DataAwareControl<QComboBox> {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    void setListSource(ds::DataSource *source);
    void setKeyField(const QString &name);
    void setListField(const QString &name);
    KeyDownHandler OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillList();
    void showField();
    QPointer<ds::DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    QMetaObject::Connection m_listConnection;
    bool m_showing = false;
};

// A group of radio buttons, one per caption; itemIndex -1 when none is checked.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget *parent = nullptr);
    void setItems(const QStringList &captions);
    const QStringList &items() const { return m_captions; }
    int itemIndex() const;
    void setItemIndex(int index);
    QAbstractButton *button(int index) const;

Q_SIGNALS:
    // The operator clicked the button of this item.
    void itemClicked(int index);

private:
    QButtonGroup *m_group;
    QStringList m_captions;
};

// The field stores the Values entry of the checked item (the caption itself when Values is shorter). A value
// that matches none leaves no button checked.
class DBRadioGroup : public DataAwareControl<RadioGroup> {
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget *parent = nullptr);
    void setItems(const QStringList &captions, const QStringList &values = {});

private:
    void showField();
    QString valueOf(int index) const;
    QStringList m_values;
};

// The display text of the field, read-only.
class DBText : public QLabel {
    Q_OBJECT
public:
    explicit DBText(QWidget *parent = nullptr);
    void setDataSource(ds::DataSource *source) { m_link.setDataSource(source); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }

private:
    FieldDataLink m_link;
};

// A grid over the rows of the data source's dataset: the current cell follows the cursor and moves it. Cells
// are edited by typing over them (a double click is left to the form); ReadOnly grids only show.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ds::DataSource *dataSource() const { return m_source; }
    void setDataSource(ds::DataSource *source);
    ds::DataSetModel *dataSetModel() const { return m_model; }
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

Q_SIGNALS:
    // A double click anywhere on the grid, rows or not.
    void dblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void rebind();
    void followCursor();
    QPointer<ds::DataSource> m_source;
    ds::DataSetModel *m_model = nullptr;
    QList<QMetaObject::Connection> m_connections;
    bool m_readOnly = false;
    bool m_following = false;
};

// One of the standard record actions over a data source; enabled as the dataset's state allows. Triggering it
// writes the bound controls' pending texts, then runs OnExecute when set, else the standard operation; errors
// are shown through the message service.
class DataSetAction : public QAction {
    Q_OBJECT
public:
    enum Kind { Insert, Delete, Edit, Post, Cancel, First, Prior, Next, Last, Refresh };
    DataSetAction(Kind kind, const QString &text, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    ds::DataSource *dataSource() const { return m_source; }
    void setDataSource(ds::DataSource *source);
    std::function<void()> OnExecute;

    // Runs the action as a click does; true when it ran to its end.
    bool execute();
    // The standard operation on the dataset (throws as the dataset does).
    void executeTarget();
    void updateTarget();

private:
    Kind m_kind;
    QPointer<ds::DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace krd
