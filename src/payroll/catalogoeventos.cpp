// The event catalogue as the calculation reads it: a code's row, kept while the catalogue stays as it was.
#include "payroll/calculo_p.h"
#include "payroll/calculoeventos.h"

#include "platform/dataset/dataset.h"

#include <optional>
#include <type_traits>

namespace krd {

using calculo::Aberto;
using calculo::ColunasEvento;
using calculo::colunasEvento;
using calculo::texto;

const CalculoEventos::LinhaCatalogo *CalculoEventos::linhaCatalogo(const QString &codigo,
                                                                   std::optional<LinhaCatalogo> &lida)
{
    ds::DataSet &cat = *m_f.catalogo;
    // Kept rows hold while the catalogue stays open over the same rows.
    auto mantidas = [&] {
        const ds::DataSet::RowsState linhas = cat.rowsState();
        return CatalogoFixo && cat.active() && linhas.kept && cat.fieldsVersion() == m_catalogoCampos &&
               linhas.stamp == m_catalogoLinhas[0] && linhas.version == m_catalogoLinhas[1];
    };
    const quint64 curta = chaveCurta(codigo);
    if (mantidas()) {
        if (curta) {
            const auto guardada = m_catalogoCurto.constFind(curta);
            if (guardada != m_catalogoCurto.cend())
                return &*guardada;
        } else {
            const auto guardada = m_catalogo.constFind(codigo);
            if (guardada != m_catalogo.cend())
                return &*guardada;
        }
    }
    Aberto aberto(&cat);
    if (!cat.locate(QStringLiteral("CODIGO"), codigo))
        return nullptr;
    using C = ColunasEvento;
    const ColunasEvento doCatalogo = colunasEvento(cat);
    static_assert(std::extent_v<decltype(LinhaCatalogo::textos)> == C::kDoCatalogo);
    LinhaCatalogo &linha = lida.emplace();
    for (int i = 0; i < C::kDoCatalogo; ++i)
        if (const ds::Field *origem = doCatalogo.campo[i]) {
            const QVariant v = origem->value();
            if (!v.isNull())
                linha.textos[i] = v.toString();
        }
    const QString natureza = texto(doCatalogo[C::Natureza]);
    linha.provento = natureza == QLatin1String("P");
    linha.desconto = natureza == QLatin1String("D");
    linha.remunera = texto(doCatalogo[C::Incide]) == QLatin1String("R");
    linha.tributa = texto(doCatalogo[C::IncideIrrf]) == QLatin1String("S");
    linha.descontaIrrf = linha.textos[Evento::IncideIrrf].trimmed() == QLatin1String("S");
    if (!CatalogoFixo || !cat.active() || !cat.rowsState().kept)
        return &linha;
    if (!mantidas()) {
        m_catalogoCurto.clear();
        m_catalogo.clear();
        const ds::DataSet::RowsState linhas = cat.rowsState();
        m_catalogoCampos = cat.fieldsVersion();
        m_catalogoLinhas[0] = linhas.stamp;
        m_catalogoLinhas[1] = linhas.version;
    }
    return curta ? &*m_catalogoCurto.insert(curta, linha) : &*m_catalogo.insert(codigo, linha);
}

} // namespace krd
