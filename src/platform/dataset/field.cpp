/*
 * Gives one dataset column its typed reads, its display texts and its checked writes. A field
 * holds no value itself: reads go through current(), which finds the column's slot in the
 * dataset's active buffer after running pending calculations and decoding the column if needed.
 * Writes enter by setValue(), which needs an open dataset in edit or insert mode (or a running
 * calculation), brings the value to the column's type with convert(), stores it in that same
 * buffer and then reports the change. The caption lookup and the text formatter are shared by all
 * fields of the program.
 */
#include "platform/dataset/field.h"

#include "platform/dataset/dataset.h"

#include <cmath>
#include <utility>

namespace ds {

namespace {

// Built at the first call, so it can be set whatever the order in which static objects start.
// Until then it is empty, which displayLabel() tests before calling it.
std::function<QString(const QString &)> &columnCaptions()
{
    static std::function<QString(const QString &)> captions;
    return captions;
}

} // namespace

void setColumnCaptions(std::function<QString(const QString &column)> captions)
{
    columnCaptions() = std::move(captions);
}

// The field's own label wins, then the shared caption of its column, then the column name. An
// empty caption counts as none.
QString Field::displayLabel() const
{
    if (!m_displayLabel.isEmpty())
        return m_displayLabel;
    if (const auto &captions = columnCaptions()) {
        const QString caption = captions(m_name);
        if (!caption.isEmpty())
            return caption;
    }
    return m_name;
}

namespace {

Field::TextFormatter &formatterHook()
{
    static Field::TextFormatter hook;
    return hook;
}

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
const QString kDateTimeFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", not
// "0.30000000000000004". The decimal sign is a point, whatever the locale.
QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

// Accepts "1234.5" and "1234,5"; blanks around are ignored.
std::optional<double> parseNumber(const QString &text)
{
    QString t = text.trimmed();
    if (!t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// An edit mask left unfilled, such as "__/__/____", counts as blank, and so does an empty text.
// convert() turns both into a null instead of refusing them.
bool isBlankDateText(const QString &text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('/') && c != QLatin1Char('_') && c != QLatin1Char(':'))
            return false;
    return true;
}

// Case and outer blanks don't matter. Text outside this list is false, not an error.
bool textIsTrue(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    return t == QLatin1String("T") || t == QLatin1String("TRUE") || t == QLatin1String("S") ||
           t == QLatin1String("Y") || t == QLatin1String("1") || t == QLatin1String("SIM");
}

// Goes by the type of the value, not of a field, so convert() can use it for a value of another
// type and for its messages.
QString variantText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(kDateFormat);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(kDateTimeFormat);
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

} // namespace

// Replaces the one formatter of all fields; an empty function brings back asString(). A field's
// own onGetText still goes first.
void Field::setTextFormatter(TextFormatter formatter)
{
    formatterHook() = std::move(formatter);
}

Field::Field(DataSet *dataSet, const QString &name, FieldKind kind, FieldType type, int size, int decimals)
    : m_dataSet(dataSet), m_name(name), m_kind(kind), m_type(type), m_size(size), m_decimals(decimals)
{
}

// The reference points into the active buffer (or to the shared null), so it holds only until that
// buffer changes. Calculated columns are brought up to date before the buffer is looked at, and
// the column is decoded before its slot is returned.
const QVariant &Field::current() const
{
    static const QVariant null;
    if (!m_dataSet->active() || m_index < 0)
        return null;
    if (m_kind != FieldKind::Data)
        m_dataSet->calculatePending();
    const auto &buffer = m_dataSet->activeBuffer();
    if (m_index >= buffer.values.size())
        return null;
    m_dataSet->decodeField(buffer, m_index);
    return buffer.values.at(m_index);
}

QVariant Field::value() const
{
    return current();
}

bool Field::isNull() const
{
    const QVariant &v = current();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    const QVariant &v = current();
    // Without this a null number would read as "0" and a null boolean as "False".
    if (!v.isValid())
        return {};
    switch (m_type) {
    case FieldType::Date:
        return v.toDate().toString(kDateFormat);
    case FieldType::DateTime:
        return v.toDateTime().toString(kDateTimeFormat);
    case FieldType::Float:
        return numberText(v.toDouble());
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::String:
    case FieldType::Memo:
        // Copies the string held by the variant without a conversion; a value of another type goes
        // through variantText() below.
        if (v.typeId() == QMetaType::QString)
            return *static_cast<const QString *>(v.constData());
        break;
    }
    return variantText(v);
}

double Field::asFloat() const
{
    return floatOf(current());
}

// Rounds to the nearest, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Field::asInteger() const
{
    return int(std::lround(asFloat()));
}

QDate Field::asDate() const
{
    return dateOf(current());
}

// A date gives the start of its day. Text must carry the time too: "05/03/2024" alone gives an
// invalid result here, though dateOf() reads it.
QDateTime Field::asDateTime() const
{
    const QVariant &v = current();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QString:
        return QDateTime::fromString(v.toString().trimmed(), kDateTimeFormat);
    default:
        return {};
    }
}

bool Field::asBoolean() const
{
    const QVariant &v = current();
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return textIsTrue(v.toString());
    return v.toDouble() != 0;
}

// Differs from text() only in the flag, true for display and false for editing. An onGetText
// handler should read asString() or value(), since calling back the method that invoked it would
// recurse without end.
QString Field::displayText() const
{
    if (onGetText)
        return onGetText(*this, true);
    if (formatterHook())
        return formatterHook()(*this, true);
    return asString();
}

QString Field::text() const
{
    if (onGetText)
        return onGetText(*this, false);
    if (formatterHook())
        return formatterHook()(*this, false);
    return asString();
}

// Returns a value of the column's type or an invalid QVariant for null, and throws Error for what
// it can't read. It never touches the buffer, so a refusal leaves the row as it was.
QVariant Field::convert(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    if (takesAsItIs(value))
        return value;
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = isText ? value.toString() : QString();
    // What the operator typed reaches these messages: they are shown to him as they stand.
    auto refuse = [&](const char *what) {
        return Error(QString::fromUtf8(what).arg(variantText(value)));
    };
    const char *const notANumber = "'%1' não é um valor numérico válido.";
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo: {
        // Other types become text first, a date as "05/03/2024". Text longer than the column is
        // cut without an error: size 5 keeps "ABCDE" of "ABCDEFG". A size of 0 sets no limit.
        QString s = variantText(value);
        if (m_type == FieldType::String && m_size > 0 && s.size() > m_size)
            s.truncate(m_size);
        if (s.isEmpty())
            return {};
        return s;
    }
    case FieldType::Integer:
    case FieldType::Float: {
        double v = 0;
        if (isText) {
            if (text.trimmed().isEmpty())
                return {};
            auto parsed = parseNumber(text);
            if (!parsed)
                throw refuse(m_type == FieldType::Integer ? "'%1' não é um número inteiro válido." : notANumber);
            v = *parsed;
        } else if (value.typeId() == QMetaType::Bool) {
            v = value.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            v = value.toDouble(&ok);
            if (!ok)
                throw refuse(notANumber);
        }
        // A fraction is rounded, not refused: "2,5" becomes 3.
        if (m_type == FieldType::Integer)
            return int(std::lround(v));
        return v;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate) {
            if (!value.toDate().isValid())
                return {};
            dt = value.toDate().startOfDay();
        } else if (value.typeId() == QMetaType::QDateTime) {
            dt = value.toDateTime();
            if (!dt.isValid())
                return {};
        } else if (isText) {
            if (isBlankDateText(text))
                return {};
            const QString t = text.trimmed();
            // The formats are tried from the fullest down: date with time, date alone, ISO
            // ("2024-03-05"), then eight characters without separators ("05032024" is 5 March
            // 2024).
            dt = QDateTime::fromString(t, kDateTimeFormat);
            if (!dt.isValid()) {
                QDate d = QDate::fromString(t, kDateFormat);
                if (!d.isValid())
                    d = QDate::fromString(t, Qt::ISODate);
                // Typed without its separators, as the program's other date fields take it.
                if (!d.isValid() && t.size() == 8)
                    d = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
                if (d.isValid())
                    dt = d.startOfDay();
            }
            if (!dt.isValid())
                throw refuse("'%1' não é uma data válida. Informe a data como dd/mm/aaaa ou ddmmaaaa.");
        } else {
            throw refuse("'%1' não é uma data válida. Informe a data como dd/mm/aaaa ou ddmmaaaa.");
        }
        if (m_type == FieldType::Date)
            return dt.date();
        return dt;
    }
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        if (isText) {
            if (text.trimmed().isEmpty())
                return {};
            return textIsTrue(text);
        }
        return value.toDouble() != 0;
    }
    return value;
}

// True when convert() would give back the same value, so it must stay in step with it. Empty text
// (which becomes null) and text over the size (which is cut) are left to convert(). Callers rule
// out nulls first, since a null variant can still carry a matching type.
bool Field::takesAsItIs(const QVariant &value) const
{
    switch (m_type) {
    case FieldType::Float:
        return value.typeId() == QMetaType::Double;
    case FieldType::Integer:
        return value.typeId() == QMetaType::Int;
    case FieldType::Boolean:
        return value.typeId() == QMetaType::Bool;
    case FieldType::String:
    case FieldType::Memo: {
        if (value.typeId() != QMetaType::QString)
            return false;
        const qsizetype size = static_cast<const QString *>(value.constData())->size();
        return size > 0 && (m_type == FieldType::Memo || m_size <= 0 || size <= m_size);
    }
    case FieldType::Date:
    case FieldType::DateTime:
        break;
    }
    return false;
}

void Field::setRequired(bool on)
{
    // Setting the same state twice must not count twice: the dataset's m_requiredCount is the
    // number of its required data fields.
    if (on == m_required)
        return;
    m_required = on;
    if (m_kind == FieldKind::Data)
        m_dataSet->m_requiredCount += on ? 1 : -1;
}

void Field::focusControl()
{
    if (m_dataSet)
        m_dataSet->requestFocus(this);
}

void Field::setValue(const QVariant &value)
{
    DataSet *d = m_dataSet;
    if (m_index < 0 || !d->active())
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(d->name()));
    // While the dataset calculates, only calculated columns can be written. They go straight into
    // the buffer, in any state, with neither validation nor change events.
    if (d->m_calculating) {
        if (m_kind == FieldKind::Data)
            throw Error(QStringLiteral("Field '%1' cannot be modified").arg(m_name));
        d->activeBuffer().values[m_index] = convert(value);
        return;
    }
    if (d->state() != State::Edit && d->state() != State::Insert)
        throw Error(QStringLiteral("%1: Dataset not in edit or insert mode").arg(d->name()));
    if (readOnly && m_kind == FieldKind::Data)
        throw Error(QStringLiteral("Field '%1' cannot be modified").arg(m_name));
    if (m_kind != FieldKind::Data)
        d->calculatePending(); // a value set by hand stays until a data value changes again

    auto &buffer = d->activeBuffer();
    if (onValidate) {
        // Converted before the buffer is touched. The handler gets only the field, so the new
        // value has to be in its slot already for the handler to read it.
        QVariant newValue = convert(value);
        d->decodeField(buffer, m_index); // the value a refusal puts back
        QVariant &slot = buffer.values[m_index];
        const QVariant old = std::exchange(slot, std::move(newValue));
        try {
            onValidate(*this);
        } catch (...) {
            // The slot is looked up again, as the handler may have changed the buffer since. The
            // rethrow skips the change events below.
            d->activeBuffer().values[m_index] = old;
            throw;
        }
    } else {
        // Put straight into the record when no conversion is needed; a conversion refused leaves it as it was.
        const bool null = !value.isValid() || value.isNull();
        const bool asItIs = !null && takesAsItIs(value);
        QVariant converted;
        if (!null && !asItIs)
            converted = convert(value);
        // The flag must be cleared, or a later decodeField() would put the stored value over the
        // new one. undecodedCount follows the flags; at 0 no column needs the stored record any
        // more, and it is let go.
        if (buffer.undecodedCount > 0 && buffer.undecoded[size_t(m_index)]) {
            buffer.undecoded[size_t(m_index)] = 0; // written over: never decoded
            if (--buffer.undecodedCount == 0)
                buffer.stored.reset();
        }
        QVariant &slot = buffer.values[m_index];
        if (null)
            slot.clear();
        else if (asItIs)
            slot = value;
        else
            slot = std::move(converted);
    }
    // Runs even when the new value equals the old one. The dataset is told first, so onChange runs
    // after it has taken note of the change.
    d->fieldChanged(this);
    if (onChange)
        onChange(*this);
}

void Field::setAsString(const QString &text)
{
    setValue(text);
}

// The counterpart of text(). An onSetText handler takes over the whole write: nothing is stored
// unless it sets the value itself.
void Field::setText(const QString &text)
{
    if (onSetText)
        onSetText(*this, text);
    else
        setAsString(text);
}

// A double, tested first, is read in place without a conversion. Text goes through parseNumber(),
// so "12,5" gives 12.5; null and text that is no number both give 0.
double floatOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double *>(v.constData());
    if (!v.isValid())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return parseNumber(v.toString()).value_or(0);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v.toDouble();
}

// Takes less than convert() does: text must be dd/MM/yyyy, and ISO or unseparated dates give an
// invalid QDate. A date with time loses its time.
QDate dateOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QString:
        return QDate::fromString(v.toString().trimmed(), kDateFormat);
    default:
        return {};
    }
}

} // namespace ds
