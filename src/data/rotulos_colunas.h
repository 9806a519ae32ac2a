// The captions of the column names that grids and labels show: the registry tables' columns, in readable
// Portuguese words. Installed once by the program for every field without a label of its own.
#pragma once

#include <QString>

namespace krd {

// The caption of a column name (any letter case); empty for a column without one.
QString RotuloColuna(const QString &coluna);

// Makes RotuloColuna the fields' caption of their column names.
void instalaRotulosColunas();

} // namespace krd
