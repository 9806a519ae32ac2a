#include "data/campos_catalogo.h"

#include "data/catalog.h"
#include "platform/dataset/dataset.h"

#include <stdexcept>

namespace krd {

namespace {

ds::FieldType fieldType(xbase::FieldType type)
{
    switch (type) {
    case xbase::FieldType::Character:
        return ds::FieldType::String;
    case xbase::FieldType::Memo:
        return ds::FieldType::Memo;
    case xbase::FieldType::Integer:
        return ds::FieldType::Integer;
    case xbase::FieldType::Date:
        return ds::FieldType::Date;
    case xbase::FieldType::DateTime:
        return ds::FieldType::DateTime;
    case xbase::FieldType::Logical:
        return ds::FieldType::Boolean;
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Double:
    case xbase::FieldType::Currency:
        break;
    }
    return ds::FieldType::Float;
}

const TableDef &tableOf(const QString &model)
{
    const TableDef *table = catalogTable(model);
    if (!table)
        throw std::invalid_argument("no catalogue table " + model.toStdString());
    return *table;
}

void addOne(ds::DataSet &dataSet, const xbase::FieldDef &def)
{
    dataSet.addField(def.name, fieldType(def.type), def.length, def.decimals);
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
