#include "files/contexto.h"

#include "reports/registro.h"

namespace krd::files {

Context Context::from(const reports::Context &c)
{
    Context f;
    f.connection = c.connection;
    f.folder = c.folder;
    f.entityCode = c.entityCode;
    f.year = c.year;
    f.selection = c.selection;
    f.config = c.config;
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
    const QString numero = numeroMes();
    return numero.isEmpty() ? QString() : year + numero;
}

} // namespace krd::files
