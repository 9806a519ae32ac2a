/*
 * Decides by event code what the employee record and the event picker may do with a month event.
 * The callers pass plain strings and get a yes or no, a page index or a list, so nothing here
 * opens a table or keeps state. The refusal checks share one list search, and the picker's
 * condition text is built from the same code list that the picker can ask for directly.
 */
#include "registry/eventos_mes.h"

#include "common/numberformat.h"

namespace krd {

namespace {

// The list is split before the search, so only a whole code matches: "W" is not found in "W6,W7".
bool em(const char *lista, const QString &codigo)
{
    return !codigo.isEmpty() && QString::fromLatin1(lista).split(QLatin1Char(',')).contains(codigo);
}

} // namespace

bool TributoNaoConfigurado(const QString &codigo, const ChavesTributos &c)
{
    // Only "S" counts as on, so a blank switch blocks its event as "N" does.
    const auto desligado = [](const QString &chave) { return chave.trimmed() != QLatin1String("S"); };
    return (codigo == QLatin1String("K8") && desligado(c.inss)) ||
           (codigo == QLatin1String("K9") && desligado(c.irrf)) ||
           (codigo == QLatin1String("W1") && desligado(c.prev)) ||
           (codigo == QLatin1String("W5") && desligado(c.salFam));
}

bool EventoDaRescisao(const QString &codigo)
{
    return em("W6,W7,W8,W9,Y1,Y2,Y3,Y4,Y5", codigo);
}

bool EventoReservado(const QString &codigo)
{
    return em("W6,W7,W8,W9,Y1,Y2,Y3,Y4,Y5,Y0,Y8,Y6,Y7,YA,YB,YC,Y9", codigo);
}

bool EventoFixoDaAtualizacao(const QString &codigo)
{
    return em("K1,K2,K3,K4,K5,K6,K7,K8,K9,W1,W2,W3,W4,W5,W6,W7,W8,W9,Y1,Y2,Y3,Y4,Y5,Y6,Y7,Y8,Y9", codigo);
}

bool EventoFixo(const QString &abrevia)
{
    return abrevia.contains(QLatin1String("*FIXO*"));
}

int PaginaDoEvento(const QString &codigo, const QString &permanen, const QString &tipo)
{
    static const std::pair<const char *, int> fixos[] = {{"K1", 0},  {"K3", 1},  {"K2", 2},  {"K4", 3},
                                                         {"K5", 4},  {"K7", 5},  {"K6", 14}, {"K8", 12},
                                                         {"K9", 12}, {"W1", 12}, {"W5", 12}, {"W4", 13}};
    // The fixed codes are tried first; `permanen` and `tipo` matter only for a code not in the
    // table.
    for (const auto &[c, pagina] : fixos)
        if (codigo == QLatin1String(c))
            return pagina;
    const QString p = permanen.trimmed(), t = tipo.trimmed();
    if (p == QLatin1String("P"))
        return t == QLatin1String("V") ? 9 : t == QLatin1String("P") ? 10 : -1;
    if (p == QLatin1String("T"))
        return t == QLatin1String("V") ? 8 : t == QLatin1String("P") ? 11 : -1;
    return -1;
}

DiasHoras DivideFaltas(double qtd)
{
    // The text is split rather than the number, which avoids binary fractions: 2.005 becomes
    // "2,005", then 2 days and "005" = 5 hours.
    const QString t = formatFloat(u"0.000", qtd);
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    DiasHoras r;
    r.dias = (virgula < 0 ? t : t.left(virgula)).toInt();
    r.horas = virgula < 0 ? 0 : t.mid(virgula + 1).toInt();
    return r;
}

QStringList CodigosDaLista(int tag, bool *exclui)
{
    const char *lista = tag == 2   ? "W6,W7,W8,W9,Y0,Y1,Y2,Y3,Y4,Y6,Y7,Y8,Y9,YA,YB,YC"
                        : tag == 3 ? "Y9,Y7"
                        : tag == 4 ? "Y0,Y6,Y7,Y8,YA,YB,YC"
                                   : "";
    if (exclui)
        *exclui = tag == 2;
    return QString::fromLatin1(lista).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString CondicaoDaLista(int tag)
{
    bool exclui = false;
    const QStringList codigos = CodigosDaLista(tag, &exclui);
    QStringList termos;
    for (const QString &c : codigos)
        termos << (exclui ? QStringLiteral("CODIGO<>\"%1\"") : QStringLiteral("CODIGO=\"%1\"")).arg(c);
    if (termos.isEmpty())
        return QString();
    // The brackets keep the "or" group whole when the caller joins it to another condition with
    // "and".
    return exclui ? termos.join(QLatin1String(" and ")) : QLatin1Char('(') + termos.join(QLatin1String(" or ")) + QLatin1Char(')');
}

} // namespace krd
