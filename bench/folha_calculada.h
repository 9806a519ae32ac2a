// A demo month as a recalculation leaves it, for the benchmarks of the reports that print it.
#pragma once

#include "platform/xbase/table.h"

#include <QString>

#include <cmath>
#include <utility>

namespace bench {

// Every payroll row of the month's table (KRDD0102.JAN of `pastaBanco`) with three earnings and three deductions
// of the catalogue, its remuneration, INSS, income tax (the higher salaries) and net pay.
inline void preencheFolhaCalculada(const QString &pastaBanco)
{
    auto t = xbase::Table::open(xbase::resolvePath(pastaBanco, QStringLiteral("KRDD0102.JAN")),
                                xbase::OpenMode::Exclusive);
    auto campo = [&](const QString &nome) { return t->fieldIndex(nome); };
    const int sal = campo(QStringLiteral("SALARIO")), rem = campo(QStringLiteral("REMUNTOT")),
              liq = campo(QStringLiteral("LIQUIDO")), inss = campo(QStringLiteral("INSS")),
              irrf = campo(QStringLiteral("IRRF"));
    const std::pair<const char *, double> eventos[] = {{"01", 120}, {"02", 80}, {"03", 45},
                                                       {"50", 60},  {"51", 90}, {"52", 15}};
    for (int r = 1; r <= t->recordCount(); ++r) {
        QList<QVariant> linha = t->record(r);
        const double bruto = linha[sal].toDouble() + 200 + 12.34 * (r % 97);
        const double previdencia = std::round(bruto * 8.0) / 100.0;
        const double imposto = bruto > 2000 ? std::round(bruto * 5.0) / 100.0 : 0;
        for (int e = 0; e < 6; ++e) {
            linha[campo(QStringLiteral("COD%1").arg(e + 1))] = QLatin1String(eventos[e].first);
            linha[campo(QStringLiteral("VALOR%1").arg(e + 1))] = eventos[e].second;
        }
        linha[rem] = bruto;
        linha[inss] = previdencia;
        linha[irrf] = imposto;
        linha[liq] = bruto + 245 - previdencia - imposto - 165;
        t->update(r, linha);
    }
}

} // namespace bench
