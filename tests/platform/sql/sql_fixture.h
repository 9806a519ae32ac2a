// Small DBF folders built by code for the SQL tests.
#pragma once

#include "platform/xbase/table.h"

#include <QDate>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace sqltest {

// "MATRICULA C 8; SALARIO N 12 2; DTADMISSAO D" -> field definitions (D 8, L 1 and M 10 implied).
inline QList<xbase::FieldDef> fieldsOf(const QString &layout)
{
    QList<xbase::FieldDef> out;
    for (const QString &column : layout.split(u';', Qt::SkipEmptyParts)) {
        const QStringList w = column.simplified().split(u' ');
        xbase::FieldDef f;
        f.name = w.value(0);
        f.type = xbase::FieldType(w.value(1).at(0).toLatin1());
        f.length = w.size() > 2 ? w[2].toInt()
                                : (f.type == xbase::FieldType::Date   ? 8
                                   : f.type == xbase::FieldType::Memo ? 10
                                                                      : 1);
        f.decimals = w.value(3).toInt();
        out.append(f);
    }
    return out;
}

inline void makeTable(const QString &folder, const QString &file, const QString &layout,
                      const QList<QVariantList> &rows)
{
    auto t = xbase::Table::create(QDir(folder).filePath(file), fieldsOf(layout));
    for (const QVariantList &r : rows)
        t->append(r);
}

inline QVariant d(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A value as the tests compare it: NULL, ISO dates, numbers in shortest form, booleans 1/0.
inline QString show(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

inline QString showRow(const QVariantList &row)
{
    QStringList parts;
    for (const QVariant &v : row)
        parts.append(show(v));
    return parts.join(u'|');
}

} // namespace sqltest
