// Readable gtest output for Qt values.
#pragma once

#include <QDebug>
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QVariant &v, std::ostream *os)
{
    QString text;
    QDebug(&text).nospace() << v;
    *os << text.toStdString();
}

inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << l.join(" | ").toStdString();
}
