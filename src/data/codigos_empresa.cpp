/*
 * Reads and writes four code columns of one entity's row in KRDW9903.DBF. Both directions walk
 * kColunas by index and reach the matching member through campo, so that index is what ties a
 * column to a member. Reading accepts a missing table, row or column and leaves the texts empty;
 * writing throws for a missing table or column before any row changes.
 */
#include "data/codigos_empresa.h"

#include "platform/xbase/table.h"

#include <utility>

namespace krd {

namespace {

const char *const kArquivo = "KRDW9903.DBF";
// Same order as the members listed in campo: index 3 pairs column CODGPS with member GPS.
const char *const kColunas[4] = {"CNAE", "RAT", "FPAS", "CODGPS"};

QString *campo(CodigosEmpresa &k, int i)
{
    QString *campos[4] = {&k.CNAE, &k.RAT, &k.FPAS, &k.GPS};
    return campos[i];
}

} // namespace

CodigosEmpresa leCodigosEmpresa(const QString &pasta, const QString &entidade)
{
    CodigosEmpresa k;
    const QString caminho = xbase::resolvePath(pasta, QLatin1String(kArquivo));
    if (!xbase::Table::exists(caminho))
        return k;
    auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
    const QList<int> linhas = t->find({t->fieldIndex(QStringLiteral("CODIGO"))}, {entidade});
    if (linhas.isEmpty())
        return k;
    for (int i = 0; i < 4; ++i)
        if (const int f = t->fieldIndex(QLatin1String(kColunas[i])); f >= 0)
            *campo(k, i) = t->value(linhas.first(), f).toString().trimmed();
    return k;
}

void gravaCodigosEmpresa(const QString &pasta, const QString &entidade, const CodigosEmpresa &codigos)
{
    const QString caminho = xbase::resolvePath(pasta, QLatin1String(kArquivo));
    if (!xbase::Table::exists(caminho))
        throw xbase::Error(caminho, QStringLiteral("the entity complement does not exist"));
    auto t = xbase::Table::open(caminho);
    // campo needs a modifiable object, hence the copy of the const argument.
    CodigosEmpresa k = codigos;
    QList<std::pair<int, QVariant>> valores;
    for (int i = 0; i < 4; ++i) {
        const int f = t->fieldIndex(QLatin1String(kColunas[i]));
        if (f < 0)
            throw xbase::Error(caminho, QStringLiteral("column %1 missing").arg(QLatin1String(kColunas[i])));
        const QString texto = campo(k, i)->trimmed();
        valores.append({f, texto.isEmpty() ? QVariant() : QVariant(texto)});
    }
    const int fCodigo = t->fieldIndex(QStringLiteral("CODIGO"));
    const QList<int> linhas = t->find({fCodigo}, {entidade});
    if (linhas.isEmpty()) {
        QList<QVariant> registro(t->fields().size());
        registro[fCodigo] = entidade;
        for (const auto &[f, v] : std::as_const(valores))
            registro[f] = v;
        QString motivo;
        // The whole new row is tested, the entity code included, so a value that does not fit
        // throws while the table is still unchanged.
        for (int f = 0; f < int(registro.size()); ++f)
            if (!t->canStore(f, registro[f], &motivo))
                throw xbase::Error(caminho, motivo);
        t->append(registro);
        return;
    }
    t->setValues(linhas.first(), valores); // the other columns as stored; a value refused before any write
}

} // namespace krd
