#include "data/campos_catalogo.h"

#include "data/catalog.h"
#include "platform/dataset/dstable.h"

#include <stdexcept>

namespace krd {

namespace {

const TableDef &tableOf(const QString &model)
{
    const TableDef *table = catalogTable(model);
    if (!table)
        throw std::invalid_argument("no catalogue table " + model.toStdString());
    return *table;
}

void addOne(ds::DataSet &dataSet, const xbase::FieldDef &def)
{
    dataSet.addField(def.name, ds::fieldTypeOf(def.type), def.length, def.decimals);
}

} // namespace

void addCatalogFields(ds::DataSet &dataSet, const QString &model, const QStringList &names)
{
    const TableDef &table = tableOf(model);
    for (const QString &name : names) {
        const int i = table.fieldIndex(name);
        if (i < 0)
            throw std::invalid_argument("no column " + name.toStdString() + " in " + model.toStdString());
        addOne(dataSet, table.fields.at(i));
    }
}

void addCatalogFields(ds::DataSet &dataSet, const QString &model)
{
    for (const xbase::FieldDef &def : tableOf(model).fields)
        addOne(dataSet, def);
}

} // namespace krd
