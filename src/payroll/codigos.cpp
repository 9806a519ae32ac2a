#include "payroll/codigos.h"

#include "platform/dataset/dataset.h"

namespace krd {

bool CodigoItemFixo::pertence(const QString &codigo, const char *grupo)
{
    return codigo.size() == 2 && QLatin1String(grupo).contains(codigo);
}

QList<int> SlotEvento::numeros(bool estendidos)
{
    QList<int> slots;
    for (int n = 1; n <= 9; ++n)
        slots.append(n);
    if (estendidos)
        for (int n = 11; n <= 17; ++n)
            slots.append(n);
    return slots;
}

QString SlotEvento::coluna(const char *prefixo, int slot)
{
    return QLatin1String(prefixo) + QString::number(slot);
}

bool SlotEvento::livre(const ds::DataSet &folha, int slot)
{
    const ds::Field *cod = folha.findField(coluna("COD", slot));
    const ds::Field *valor = folha.findField(coluna("VALOR", slot));
    return cod && valor && cod->asString().trimmed().isEmpty() && valor->asString().trimmed().isEmpty();
}

} // namespace krd
