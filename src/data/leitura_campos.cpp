#include "data/leitura_campos.h"

#include "platform/dataset/dataset.h"

namespace krd {

QString texto(const ds::DataSet &d, const char *campo)
{
    const ds::Field *f = d.findField(QString::fromLatin1(campo));
    return f ? f->asString() : QString();
}

double numero(const ds::DataSet &d, const char *campo)
{
    const ds::Field *f = d.findField(QString::fromLatin1(campo));
    return f ? f->asFloat() : 0.0;
}

QString texto(const QVariantMap &linha, const char *coluna)
{
    return linha.value(QLatin1String(coluna)).toString().trimmed();
}

double numero(const QVariantMap &linha, const char *coluna)
{
    return linha.value(QLatin1String(coluna)).toDouble();
}

} // namespace krd
