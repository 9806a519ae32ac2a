#include "reports/registro.h"

#include "reports/folhas_geradas.h"

namespace krd::relatorios {

namespace {
QList<TipoRelatorio> &tipos()
{
    static QList<TipoRelatorio> t;
    return t;
}
} // namespace

void registraTipo(const TipoRelatorio &tipo)
{
    for (TipoRelatorio &t : tipos())
        if (t.tipo == tipo.tipo) {
            t = tipo;
            return;
        }
    tipos().append(tipo);
}

const QList<TipoRelatorio> &tiposRegistrados()
{
    return tipos();
}

const TipoRelatorio *tipoRegistrado(const QString &tipo)
{
    for (const TipoRelatorio &t : tipos())
        if (t.tipo == tipo)
            return &t;
    return nullptr;
}

void registraRelatoriosPadrao()
{
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    registraTipo({QString::fromLatin1(kTipoFolhasGeradas), QStringLiteral("Relação das Folhas Geradas"),
                  QStringLiteral("Relatórios"), [](Contexto &c) { RelatorioFolhasGeradas::executa(c); }});
}

} // namespace krd::relatorios
