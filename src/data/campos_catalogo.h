// Persistent fields of a data module's dataset, typed as the schema catalogue types the table's columns.
#pragma once

#include <QString>
#include <QStringList>

namespace ds {
class DataSet;
}

namespace krd {

// Adds to `dataSet` one persistent data field per name, with the type, size and decimals of that column of
// the catalogue table `model` ("KRDW0001.DBF"). Throws std::invalid_argument when the catalogue has no such
// table or column (a slip in the module's own definition, not a run-time condition).
void addCatalogFields(ds::DataSet &dataSet, const QString &model, const QStringList &names);
// The same for every column of the table, in catalogue order.
void addCatalogFields(ds::DataSet &dataSet, const QString &model);

} // namespace krd
