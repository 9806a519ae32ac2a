// The selected servants, or any statement of the run, read with only the columns a file takes: the same rows in
// the same order with the same values, without reading every column of the tables it joins.
//
//   const kinds::LinhasSelecionadas sel = selecaoComColunas(rc, {QStringLiteral("MATRICULA"), QStringLiteral("CPF")});
//   q.setSql(consultaComColunas(db, consulta.sql, {QStringLiteral("NOME"), QStringLiteral("OBS_1")}));
#pragma once

#include <QString>
#include <QStringList>

namespace sql {
class Connection;
}

namespace krd::kinds {
struct Context;
class LinhasSelecionadas;
} // namespace krd::kinds

namespace krd::files {

// The statement `texto` (a SELECT whose FROM starts a line) with only the columns `nomes` in its select list,
// each as the whole row names it ("FOLHA.OBS AS OBS_1"); a name the whole row lacks is left out (it reads as
// null either way). The statement itself when a name is no plain column of one of its tables, or when none is.
QString consultaComColunas(sql::Connection &db, const QString &texto, const QStringList &nomes);

// The selected rows as kinds::linhasSelecionadas gives them (the selection run first when the state holds none),
// with only the columns `nomes` (and NOME, their order). Nobody selected shows the warning and ends the command
// quietly when the selection was run here, or always with `avisaVazia`.
kinds::LinhasSelecionadas selecaoComColunas(kinds::Context &rc, const QStringList &nomes, bool avisaVazia = false);

} // namespace krd::files
