/*
 * Pads document and bank texts with leading zeros when a field is left, and clears all-zero bank
 * parts when one is entered.
 */
#include "registry/cadpessoal_campos.h"

namespace krd {

QString CompletaComZeros(const QString &texto, int tamanho)
{
    if (texto.isEmpty() || texto.size() >= tamanho)
        return texto;
    return QString(tamanho - texto.size(), QLatin1Char('0')) + texto;
}

QString SaidaBanco(const QString &texto, bool *ok)
{
    const QString t = texto.trimmed().isEmpty() ? QStringLiteral("000") : texto.trimmed();
    bool numero = false;
    const qlonglong n = t.toLongLong(&numero);
    if (ok)
        *ok = numero && n >= 0;
    if (!numero || n < 0)
        return texto;
    // Three digits are a minimum: "12" gives "012", "1234" stays whole and "0012" shrinks to
    // "012".
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

QString SaidaAgencia(const QString &texto)
{
    return texto.trimmed().isEmpty() ? QStringLiteral("00000") : CompletaComZeros(texto, 5);
}

QString SaidaConta(const QString &texto)
{
    return texto.trimmed().isEmpty() ? QString(12, QLatin1Char('0')) : CompletaComZeros(texto, 12);
}

QString EntradaBancaria(const QString &texto)
{
    // Only these exact lengths are cleared; "0000" stays as typed.
    for (const char *zeros : {"000", "00000", "000000000000"})
        if (texto == QLatin1String(zeros))
            return {};
    return texto;
}

} // namespace krd
