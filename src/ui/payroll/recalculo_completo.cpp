#include "ui/payroll/recalculo_completo.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"

namespace krd {

namespace {

QString resumo(const ResultadoRecalculo &r)
{
    QStringList linhas;
    if (r.interrompido)
        linhas.append(QStringLiteral("Recálculo Completo INTERROMPIDO: %1 de %2 servidores recalculados.")
                          .arg(r.recalculados)
                          .arg(r.total));
    else
        linhas.append(QStringLiteral("Recálculo Completo concluído: %1 de %2 servidores recalculados.")
                          .arg(r.recalculados)
                          .arg(r.total));
    if (r.demitidos > 0)
        linhas.append(QStringLiteral("%1 servidor(es) demitido(s) não recalculado(s).").arg(r.demitidos));
    if (!r.falhas.isEmpty()) {
        linhas.append(QStringLiteral("Servidores NÃO recalculados:"));
        linhas.append(r.falhas);
    }
    if (!r.avisos.isEmpty()) {
        linhas.append(QStringLiteral("Avisos:"));
        linhas.append(r.avisos);
    }
    return linhas.join(QLatin1Char('\n'));
}

} // namespace

ResultadoRecalculo RecalculoCompleto(QWidget *parent, const TFrm_AguardeRecalculo::Relogio &relogio)
{
    ResultadoRecalculo r;
    const bool terminou = ExecutaPassoDoMes(
        parent, relogio, QStringLiteral("Nenhum mês de folha aberto para o Recálculo Completo."),
        QStringLiteral("Recálculo Completo da Folha de ") +
            TPrincipal::MesExtenso(Frm_Principal ? Frm_Principal->mes() : QString()),
        [&](const ProgressoDoPasso &progresso, const std::function<bool()> &interromper) {
            RecalculoMes run(fontesRecalculoDosModulos());
            run.progresso = progresso;
            run.interromper = interromper;
            r = run.executa();
        });
    if (terminou)
        Mensagem(r.falhas.isEmpty() && !r.interrompido ? 3 : 4, resumo(r));
    return r;
}

} // namespace krd
