#include "ui/base/propriedades.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/numberformat.h"
#include "ui/base/vcl_color.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QWidget>

namespace krd {

namespace {

const char *const kNaoAchada = "Propriedade não achada";
const char *const kNaoSuportado = "Este tipo não é suportado por este programa";
const char *const kCorGuardada = "krdVclColor";

QMetaProperty findProperty(const QObject *object, const QString &name)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (name.compare(QLatin1String(p.name()), Qt::CaseInsensitive) == 0)
            return p;
    }
    return {};
}

// The Qt property that stands for "Caption" on this object.
const char *captionProperty(const QObject *object)
{
    if (qobject_cast<const QLabel *>(object) || qobject_cast<const QAbstractButton *>(object) ||
        qobject_cast<const QLineEdit *>(object))
        return "text";
    if (qobject_cast<const QGroupBox *>(object))
        return "title";
    if (auto *w = qobject_cast<const QWidget *>(object); w && w->isWindow())
        return "windowTitle";
    return nullptr;
}

QPalette::ColorRole backgroundRole(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractScrollArea *>(w)
               ? QPalette::Base
               : QPalette::Window;
}

qlonglong toInteger(const QString &value)
{
    bool ok = false;
    const qlonglong n = value.trimmed().toLongLong(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(value));
    return n;
}

double toFloat(const QString &value)
{
    bool ok = false;
    const double d = QString(value.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' não é um valor numérico válido").arg(value));
    return d;
}

void setColor(QWidget *w, const QString &value)
{
    const qlonglong number = toInteger(value);
    const QPalette::ColorRole role = backgroundRole(w);
    QPalette p = w->palette();
    if (number < 0 || number > 0xFFFFFF)
        p.setColor(role, QApplication::palette(w).color(role)); // a system colour: the usual one
    else
        p.setColor(role, vclColor(quint32(number)));
    w->setPalette(p);
    if (role == QPalette::Window)
        w->setAutoFillBackground(true);
    w->setProperty(kCorGuardada, int(number));
}

// Writes through a Qt property by its type; false when the type has no text form.
bool writeTyped(QObject *object, const QMetaProperty &p, const QString &value)
{
    QVariant v;
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        bool ok = false;
        const int n = p.isFlagType() ? e.keysToValue(value.toLatin1().constData(), &ok)
                                     : e.keyToValue(value.toLatin1().constData(), &ok);
        if (!ok)
            throw ConversionError(QStringLiteral("'%1' não é um valor válido de %2").arg(value, p.name()));
        v = n;
    } else {
        switch (p.metaType().id()) {
        case QMetaType::Bool:
            if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                v = true;
            else if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                v = false;
            else
                throw ConversionError(
                    QStringLiteral("'%1' não é um valor válido de %2").arg(value, p.name()));
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            v = toInteger(value);
            break;
        case QMetaType::QChar:
        case QMetaType::Char:
            v = value.isEmpty() ? QChar() : value.at(0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            v = toFloat(value);
            break;
        case QMetaType::QString:
            v = value;
            break;
        case QMetaType::QVariant:
            v = QVariant(value);
            break;
        default:
            return false;
        }
    }
    p.write(object, v);
    return true;
}

// Reads a Qt property as text; false when the type has no text form.
bool readTyped(const QObject *object, const QMetaProperty &p, QString &out)
{
    const QVariant v = p.read(object);
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        out = QString::fromLatin1(p.isFlagType() ? e.valueToKeys(v.toInt())
                                                 : QByteArray(e.valueToKey(v.toInt())));
        return true;
    }
    switch (p.metaType().id()) {
    case QMetaType::Bool:
        out = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        out = QString::number(v.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        out = QString::number(v.toULongLong());
        return true;
    case QMetaType::QChar:
    case QMetaType::Char:
        out = v.toChar().isNull() ? QString() : QString(v.toChar());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        out = floatToStr(v.toDouble());
        return true;
    case QMetaType::QString:
    case QMetaType::QVariant:
        out = v.toString();
        return true;
    default:
        return false;
    }
}

bool isName(const QString &property, const char *name)
{
    return property.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

QObject *AchaComponente(const QString &name, const QObject *owner)
{
    if (!owner)
        return nullptr;
    const QString wanted = name.toUpper();
    const QList<QObject *> all = owner->findChildren<QObject *>();
    for (QObject *o : all)
        if (!o->objectName().isEmpty() && o->objectName().toUpper() == wanted)
            return o;
    return nullptr;
}

void AtribuiProp(QObject *object, const QString &property, const QString &value)
{
    if (!object) {
        ShowMessage(QString::fromUtf8(kNaoAchada));
        return;
    }
    if (const QMetaProperty p = findProperty(object, property); p.isValid() && p.isWritable()) {
        if (!writeTyped(object, p, value))
            ShowMessage(QString::fromUtf8(kNaoSuportado));
        return;
    }
    if (isName(property, "Caption")) {
        if (const char *name = captionProperty(object)) {
            object->setProperty(name, value);
            return;
        }
    } else if (isName(property, "Hint")) {
        if (auto *w = qobject_cast<QWidget *>(object)) {
            w->setToolTip(value);
            return;
        }
    } else if (isName(property, "Tag")) {
        object->setProperty("Tag", int(toInteger(value)));
        return;
    } else if (isName(property, "Color")) {
        if (auto *w = qobject_cast<QWidget *>(object)) {
            setColor(w, value);
            return;
        }
    }
    ShowMessage(QString::fromUtf8(kNaoAchada));
}

QString LeProp(const QObject *object, const QString &property)
{
    if (!object) {
        ShowMessage(QString::fromUtf8(kNaoAchada));
        return {};
    }
    if (const QMetaProperty p = findProperty(object, property); p.isValid()) {
        QString out;
        if (!readTyped(object, p, out))
            ShowMessage(QString::fromUtf8(kNaoSuportado));
        return out;
    }
    if (isName(property, "Caption")) {
        if (const char *name = captionProperty(object))
            return object->property(name).toString();
    } else if (isName(property, "Hint")) {
        if (auto *w = qobject_cast<const QWidget *>(object))
            return w->toolTip();
    } else if (isName(property, "Tag")) {
        return QString::number(object->property("Tag").toInt());
    } else if (isName(property, "Color")) {
        if (qobject_cast<const QWidget *>(object)) {
            const QVariant stored = object->property(kCorGuardada);
            return QString::number(stored.isValid() ? stored.toInt() : clWindow);
        }
    }
    ShowMessage(QString::fromUtf8(kNaoAchada));
    return {};
}

} // namespace krd
