// The selected servants of a statutory file with only the columns the file takes.
#pragma once

#include <QStringList>

namespace krd::kinds {
struct Context;
class LinhasSelecionadas;
} // namespace krd::kinds

namespace krd::files::statutory {

// The selected rows as kinds::linhasSelecionadas gives them (the selection run first when the state holds none;
// nobody selected then warns and ends quietly), but with only the columns `nomes`, each as the whole row names
// it (OBS_1 the payroll's OBS): the same rows in the same order with the same values, without reading every
// column of both tables. The whole rows when a column is no plain column of a table of the query.
kinds::LinhasSelecionadas selecaoComColunas(kinds::Context &rc, const QStringList &nomes);

} // namespace krd::files::statutory
