// The list report of a grid (reports/qz_tpl_rel_bas_lista.h) fed from a data grid's columns.
//
//   TfQZTPLRELBASLista lista;
//   lista.TituloRelatorio = "COMPETÊNCIA  " + mes + " / " + ano;
//   krd::GerarListaDaGrade(lista, DBGrid1);
//   krd::previewReport(lista.QzQRMain);
#pragma once

#include "reports/qz_tpl_rel_bas_lista.h"

namespace krd {

class DBGrid;

// The grid's columns in their visual order (hidden columns have width 0).
QList<TfQZTPLRELBASLista::ColunaGrade> colunasDaGrade(const DBGrid *grid);
// Lays the list out from the grid (its data set and columns).
void GerarListaDaGrade(TfQZTPLRELBASLista &lista, const DBGrid *grid);

} // namespace krd
