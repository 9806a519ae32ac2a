// A demo month as a recalculation leaves it, for the benchmarks of the reports and files that read it.
#pragma once

#include "data/demo.h"
#include "platform/xbase/table.h"

#include <QString>

#include <cmath>
#include <utility>

namespace bench {

// Every payroll row of the demo's month with three earnings and three deductions of the catalogue, its
// remuneration, INSS, income tax (the higher salaries), family allowance (one in five, when asked) and net pay.
inline void preencheFolhaCalculada(const krd::DemoInstallation &demo, bool salarioFamilia = false)
{
    auto t = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD") + demo.entidade +
                                                                            QStringLiteral("02.") + demo.mes),
                                xbase::OpenMode::Exclusive);
    auto campo = [&](const QString &nome) { return t->fieldIndex(nome); };
    const int sal = campo(QStringLiteral("SALARIO")), rem = campo(QStringLiteral("REMUNTOT")),
              liq = campo(QStringLiteral("LIQUIDO")), inss = campo(QStringLiteral("INSS")),
              irrf = campo(QStringLiteral("IRRF")), salfam = campo(QStringLiteral("SALFAM"));
    int cod[6], val[6];
    for (int e = 0; e < 6; ++e) {
        cod[e] = campo(QStringLiteral("COD%1").arg(e + 1));
        val[e] = campo(QStringLiteral("VALOR%1").arg(e + 1));
    }
    const std::pair<const char *, double> eventos[] = {{"01", 120}, {"02", 80}, {"03", 45},
                                                       {"50", 60},  {"51", 90}, {"52", 15}};
    for (int r = 1; r <= t->recordCount(); ++r) {
        QList<QVariant> linha = t->record(r);
        const double bruto = linha[sal].toDouble() + 200 + 12.34 * (r % 97);
        const double previdencia = std::round(bruto * 8.0) / 100.0;
        const double imposto = bruto > 2000 ? std::round(bruto * 5.0) / 100.0 : 0;
        for (int e = 0; e < 6; ++e) {
            linha[cod[e]] = QLatin1String(eventos[e].first);
            linha[val[e]] = eventos[e].second;
        }
        linha[rem] = bruto;
        linha[inss] = previdencia;
        linha[irrf] = imposto;
        if (salarioFamilia)
            linha[salfam] = r % 5 == 0 ? 23.08 : 0.0;
        linha[liq] = bruto + 245 - previdencia - imposto - 165;
        t->update(r, linha);
    }
}

} // namespace bench
