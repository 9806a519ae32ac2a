// Rows of a catalogue table added by column name in the SIM tests; the table is made when it is missing.
#pragma once

#include "data/catalog.h"
#include "platform/xbase/table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace krd::testes {

using Row = QHash<QString, QVariant>;

inline void acrescentaLinhas(const QString &pasta, const QString &tabela, const QList<Row> &rows)
{
    const QString caminho = xbase::resolvePath(pasta, tabela);
    auto t = xbase::Table::exists(caminho) ? xbase::Table::open(caminho) : createTable(pasta, tabela);
    for (const Row &row : rows) {
        QList<QVariant> v(t->fields().size());
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            const int f = t->fieldIndex(it.key());
            if (f < 0)
                throw std::logic_error("no column " + it.key().toStdString());
            v[f] = it.value();
        }
        t->append(v);
    }
}

} // namespace krd::testes
