// One field read by its name, from the current row of a data set or from a row held as a map, by the reports,
// documents and file generators alike.
//
//   const QString nome = krd::texto(Qry_Pessoal, "NOME");   // the field's text; empty when there is no such field
//   const double liquido = krd::numero(linha, "LIQUIDO");   // 0 when absent, null or not a number
#pragma once

#include <QString>
#include <QVariantMap>

namespace ds {
class DataSet;
}

namespace krd {

// The current row's field as text (as the field gives it) and as a number; empty or 0 without such a field.
QString texto(const ds::DataSet &d, const char *campo);
double numero(const ds::DataSet &d, const char *campo);

// A column of a row held as a map: its text trimmed, its number (0 when absent, null or not a number).
QString texto(const QVariantMap &linha, const char *coluna);
double numero(const QVariantMap &linha, const char *coluna);

} // namespace krd
