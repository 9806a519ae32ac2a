// What a benchmark's measuring child prints: "key=value" pairs separated by blanks or lines.
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>

namespace bench {

// The pairs by key (a key printed twice keeps its last value).
inline QHash<QString, QString> paresMedida(const QString &saida)
{
    QHash<QString, QString> pares;
    static const QRegularExpression brancos(QStringLiteral("\\s+"));
    for (const QString &par : saida.split(brancos, Qt::SkipEmptyParts))
        if (const qsizetype igual = par.indexOf(QLatin1Char('=')); igual > 0)
            pares.insert(par.left(igual), par.mid(igual + 1));
    return pares;
}

} // namespace bench
