#include "payroll/codigos.h"

#include "platform/dataset/dataset.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace krd {

bool CodigoItemFixo::pertence(const QString &codigo, const char *grupo)
{
    // A plain search of the two characters among the literal's Latin-1 bytes (each the character of its own
    // number), as QLatin1String::contains() finds them without making a text of the literal each time.
    if (codigo.size() != 2)
        return false;
    const char16_t a = codigo.front().unicode(), b = codigo.back().unicode();
    for (const char *p = grupo; p[0] != '\0' && p[1] != '\0'; ++p)
        if (uchar(p[0]) == a && uchar(p[1]) == b)
            return true;
    return false;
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
