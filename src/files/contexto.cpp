/*
 * Turns a report context into the context of a file generation and answers what is derived from
 * it: the moment, the run's month and the selection's own conditions. The month is kept only as
 * its code, so its number and the year-month are worked out at each call.
 */
#include "files/contexto.h"

#include "kinds/registro.h"
#include "platform/xbase/io.h"

namespace krd::files {

// Leaves criticas, progresso and relogio at their defaults; the caller sets those it needs
// afterwards.
Context Context::from(const kinds::Context &c)
{
    Context f;
    f.connection = c.connection;
    f.folder = c.folder;
    f.entityCode = c.entityCode;
    f.year = c.year;
    f.selection = c.selection;
    f.config = c.config;
    // The run's files holding CPFs and accounts are no more readable than this database's tables.
    if (!f.folder.isEmpty())
        xbase::io::defineModoSigiloso(xbase::io::modoDasTabelas(f.folder));
    return f;
}

QDateTime Context::agora() const
{
    return relogio ? relogio() : QDateTime::currentDateTime();
}

void Context::progress(const QString &texto, int modo, int valor) const
{
    if (progresso)
        progresso(texto, modo, valor);
}

QString Context::mes() const
{
    return selection.periodo.ComboBoxMes;
}

QString Context::numeroMes() const
{
    return selection::monthNumber(mes());
}

QString Context::anoMes() const
{
    // An unknown code must give an empty text, not the bare year.
    const QString numero = numeroMes();
    return numero.isEmpty() ? QString() : year + numero;
}

QStringList condicoesDaSelecao(const selection::SelectionState &s, QVariantMap &parametros)
{
    QStringList linhas;
    // The mark in the SQL text tells that the admission period was asked for.
    if (s.condicoes.SQLSelecao.contains(QLatin1String(":DIAINI"))) {
        linhas << QStringLiteral("AND (PESSOAL.DTADMISSAO BETWEEN :DIAINI AND :DIAFIM)");
        parametros.insert(QStringLiteral("DIAINI"), s.periodo.DataDiaINI);
        parametros.insert(QStringLiteral("DIAFIM"), s.periodo.DataDiaFIM);
    }
    if (!s.condicoes.CondicaoSelecao.trimmed().isEmpty())
        linhas << QStringLiteral("AND (") + s.condicoes.CondicaoSelecao + QStringLiteral(")");
    return linhas;
}

} // namespace krd::files
