// The selected servants as the summaries, lists and 13th-salary sheets read them: one map per row, every
// column by its name in upper case (the payroll row's columns that repeat a personnel name end in "_1").
//
//   auto linhas = krd::reports::linhasDaSelecao(c);          // the month: personnel joined with payroll
//   auto decimo = krd::reports::linhasDoDecimo(c);           // the year's 13th-salary rows of those servants
//   krd::reports::ordenaPorChave(linhas, [](auto &l) { return l.value("LOTACAO").toString(); });
#pragma once

#include "selection/estado_selecao.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace sql {
class Connection;
}

namespace krd::reports {

struct Context;

// The selected rows of the month as the selection's query returns them, with their column names.
struct LinhasSelecionadas {
    QStringList colunas;
    QList<QVariantList> linhas;
    QVariant valor(int linha, const QString &coluna) const;
    QString texto(int linha, const QString &coluna) const { return valor(linha, coluna).toString(); }
    // One map per row, every column by its name in upper case.
    QList<QVariantMap> mapas() const;
};
// The selection's rows in the selection's order (by name). Runs the selection first when the state holds none
// (a report built without the window); a selection that stops shows its warning and ends the command quietly.
// Nobody selected gives no rows and no message.
LinhasSelecionadas linhasSelecionadas(Context &c);

// The same rows, one map per row (column names in upper case). Runs the selection first when the state holds none
// (a report built without the window); a selection that stops or finds nobody shows its warning and ends the
// command quietly.
QList<QVariantMap> linhasDaSelecao(Context &c);

// The year's 13th-salary table ("KRDD" + entity + "14.D" + two-digit year) joined with the month's personnel
// table, restricted by the selection's condition, ordered by name. A missing table or no row: a warning and
// the command ends quietly.
QList<QVariantMap> linhasDoDecimo(Context &c);
// The SELECT of those rows without its WHERE part (every 13th-salary column, then the personnel columns).
QString sqlBaseDecimo(const QString &entidade, const QString &mes, const QString &ano);

// A stable sort by the key (rows of one key stay in the selection's order).
void ordenaPorChave(QList<QVariantMap> &linhas, const std::function<QString(const QVariantMap &)> &chave);

// A column of a row: its text trimmed, its number (0 when null or not a number).
QString texto(const QVariantMap &linha, const char *coluna);
double numero(const QVariantMap &linha, const char *coluna);

} // namespace krd::reports
