#include "payroll/codigos.h"

#include "platform/dataset/dataset.h"

#include <cstring>
#include <iterator>
#include <vector>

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
    // The slot columns are named for every value a servant's row reads or writes: made once.
    static const char *const kPrefixos[] = {"COD", "PERC", "VALOR", "QUANT", "TEMPO"};
    constexpr int kMaior = 17;
    static const std::vector<QString> feitas = [] {
        std::vector<QString> v;
        for (const char *p : kPrefixos)
            for (int n = 0; n <= kMaior; ++n)
                v.push_back(QLatin1String(p) + QString::number(n));
        return v;
    }();
    if (slot >= 0 && slot <= kMaior)
        for (size_t i = 0; i < std::size(kPrefixos); ++i)
            if (std::strcmp(prefixo, kPrefixos[i]) == 0)
                return feitas[i * (kMaior + 1) + size_t(slot)];
    return QLatin1String(prefixo) + QString::number(slot);
}

bool SlotEvento::livre(const ds::DataSet &folha, int slot)
{
    const ds::Field *cod = folha.findField(coluna("COD", slot));
    const ds::Field *valor = folha.findField(coluna("VALOR", slot));
    return cod && valor && cod->asString().trimmed().isEmpty() && valor->asString().trimmed().isEmpty();
}

} // namespace krd
