// What a kind's Office documents are made of: the document (the member whose data workbook it appends to) and
// one row of it, a value per column, an absent value leaving that cell as it was.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace krd::kinds {

enum class MembroOffice { Contrato, Aditivo, Portarias, Diarias, Declaracao, Recibos, Ferias };
using LinhaDocumento = std::vector<std::optional<QString>>;

} // namespace krd::kinds
