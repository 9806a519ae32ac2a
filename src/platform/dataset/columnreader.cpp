#include "platform/dataset/columnreader.h"

namespace ds {

ColumnReader::ColumnReader(const Field *field) : m_field(field)
{
    const auto *table = field ? dynamic_cast<const Table *>(field->dataSet()) : nullptr;
    const xbase::Table *engine = table ? table->engine() : nullptr;
    const int column = table ? table->engineField(field) : -1;
    if (!engine || column < 0 || column >= engine->fields().size())
        return;
    const xbase::FieldType type = engine->fields().at(column).type;
    if (field->type() == FieldType::String && type == xbase::FieldType::Character)
        m_text.emplace(*engine, column);
    else if (field->type() == FieldType::Float &&
             (type == xbase::FieldType::Numeric || type == xbase::FieldType::Float))
        m_number.emplace(*engine, column);
    else
        return;
    m_table = table;
}

} // namespace ds
