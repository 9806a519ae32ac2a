// Field: one column of a DataSet, read and written through the dataset's current record.
//
// A data field maps a source column; a calculated field is filled by the dataset's onCalcFields; a lookup
// field takes `lookupResultField` of the row of `lookupDataSet` whose `lookupKeyFields` equal this dataset's
// `keyFields`. Values are QVariant; a null (invalid) QVariant is an empty column.
//
// Texts: displayText() is what a grid shows, text() what an editor starts from, setText() what an editor
// writes. onGetText/onSetText translate coded columns; a refused entry is a throw from onSetText and the
// column keeps its value. Without onGetText, the text comes from the formatter hook (displayFormat/editMask
// are interpreted there, by the layer that knows the masks) or, without a hook, from asString().
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <utility>

namespace ds {

class DataSet;

enum class FieldType {
    String, // text of at most `size` characters
    Memo,   // text of any length
    Integer,
    Float, // amounts and every dBase N column
    Date,
    DateTime,
    Boolean,
};

enum class FieldKind { Data, Calculated, Lookup };

namespace detail {
inline std::atomic<quint64> writeRulesSet{0};
}

// How many times a rule on the writes of a field (Field::readOnly, onValidate, onChange) was set in the
// program: a writer that found a set of fields free of them looks at them again only once this changed.
inline quint64 writeRulesSet()
{
    return detail::writeRulesSet.load(std::memory_order_relaxed);
}

// A rule on the writes of a field, counted each time it is set (writeRulesSet()).
template <class T> class WriteRule {
public:
    WriteRule() = default;
    WriteRule(const WriteRule &) = delete;
    WriteRule &operator=(const WriteRule &) = delete;
    template <class U> WriteRule &operator=(U &&value)
    {
        m_value = std::forward<U>(value);
        detail::writeRulesSet.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    explicit operator bool() const { return bool(m_value); }
    template <class... A> void operator()(A &&...args) const { m_value(std::forward<A>(args)...); }

private:
    T m_value{};
};

// A column as a source describes it.
struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters of a String; digits of a Float (0 when unknown)
    int decimals = 0;
    bool operator==(const FieldDef &) const = default;
};

class Field {
public:
    // Display (display == true) or edit text of a field when it has no onGetText; set by the layer that knows
    // display formats and masks. Without a hook, the text is asString().
    using TextFormatter = std::function<QString(const Field &field, bool display)>;
    static void setTextFormatter(TextFormatter formatter);

    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    DataSet *dataSet() const { return m_dataSet; }
    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind != FieldKind::Data; }
    int size() const { return m_size; }
    int decimals() const { return m_decimals; }
    int index() const { return m_index; } // position in DataSet::fields()

    // Properties the windows and grids read.
    // The label set for this field, else the program's caption of the column name, else the name itself.
    QString displayLabel() const;
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    WriteRule<bool> readOnly;
    // A data field that must have a value when its record is posted.
    bool required() const { return m_required; }
    void setRequired(bool on);
    bool visible = true;
    int tag = 0;
    int displayWidth = 0;  // characters; 0 = from size
    int alignment = 0;     // Qt::Alignment value; 0 = by type
    QString displayFormat; // e.g. "#,##0.00"; read by the formatter hook
    QString editMask;      // e.g. "!99/99/0000;1;_"; read by the formatter hook and editors

    // Lookup definition (kind Lookup); field lists are separated by ';'.
    DataSet *lookupDataSet = nullptr;
    QString keyFields;
    QString lookupKeyFields;
    QString lookupResultField;

    // Events.
    std::function<QString(const Field &field, bool display)> onGetText;
    std::function<void(Field &field, const QString &text)> onSetText; // throws to refuse
    WriteRule<std::function<void(Field &field)>> onValidate;          // throws to refuse; value already set
    WriteRule<std::function<void(Field &field)>> onChange;

    // Reading the current record. Inactive dataset or empty dataset: null.
    QVariant value() const;
    bool isNull() const;
    QString
    asString() const; // text as stored; dates "dd/MM/yyyy", numbers without grouping, booleans "True"/"False"
    double asFloat() const; // null -> 0; text converted, invalid text -> 0
    int asInteger() const;  // rounds a Float
    QDate asDate() const;
    QDateTime asDateTime() const;
    bool asBoolean() const; // text "T"/"S"/"Y"/"True"/"1" -> true
    QString displayText() const;
    QString text() const;

    // Writing: only while the dataset edits or inserts (calculated fields also inside onCalcFields). The
    // value is converted to the field's type (text longer than `size` is cut, as the original's text fields
    // did); then onValidate runs (a throw restores the previous value and propagates), then onChange. Throws
    // ds::Error when the dataset is not editing, the field is read-only or the value does not convert.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }
    void setAsString(const QString &text); // converts the text by type; no onSetText
    void setAsFloat(double v) { setValue(v); }
    void setAsInteger(int v) { setValue(v); }
    void setAsDate(const QDate &v) { setValue(v.isValid() ? QVariant(v) : QVariant()); }
    void setAsBoolean(bool v) { setValue(v); }
    void setText(const QString &text); // through onSetText when set, else setAsString

    // Converts `value` to this field's type; an invalid conversion throws ds::Error. Used by the dataset too.
    QVariant convert(const QVariant &value) const;

    // Asks the controls bound to this field to take the focus (a check that refuses a record points the
    // operator at the column in fault). Nothing happens while no control shows the field.
    void focusControl();

private:
    friend class DataSet;
    Field(DataSet *dataSet, const QString &name, FieldKind kind, FieldType type, int size, int decimals);
    // The current record's value as the buffer holds it (a null value when there is none); valid until the
    // record or its values change.
    const QVariant &current() const;
    // Whether convert(value) gives `value` itself: a value of the column's own type that needs no cutting.
    bool takesAsItIs(const QVariant &value) const;

    DataSet *m_dataSet;
    QString m_name;
    QString m_displayLabel;
    FieldKind m_kind;
    FieldType m_type;
    int m_size;
    int m_decimals;
    int m_index = -1;
    int m_sourceColumn = -1; // data fields: column of the source row
    bool m_persistent = false;
    bool m_required = false;
};

// The program's captions of column names (a name it has none for gives an empty text), used by every field
// without a label of its own: grid headers and labels show words, not column names.
void setColumnCaptions(std::function<QString(const QString &column)> captions);

// A value as a field's asFloat() and asDate() read it, for code that reads a result's values without a field.
double floatOf(const QVariant &v);
QDate dateOf(const QVariant &v);

} // namespace ds
