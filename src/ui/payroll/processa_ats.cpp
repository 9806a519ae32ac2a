#include "ui/payroll/processa_ats.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"

namespace krd {

namespace {

QString resumo(const ResultadoATS &r)
{
    QStringList linhas;
    if (r.interrompido)
        linhas.append(
            QStringLiteral("Processamento do ATS INTERROMPIDO: %1 de %2 registros da folha gravados.")
                .arg(r.linhasGravadas)
                .arg(r.total));
    else
        linhas.append(
            QStringLiteral("Processamento do ATS concluído: %1 servidores processados, %2 adicionais "
                           "gravados.")
                .arg(r.processados)
                .arg(r.gravados));
    if (!r.erro.isEmpty())
        linhas.append(QStringLiteral("Erro ao gravar: ") + r.erro);
    if (!r.avisos.isEmpty()) {
        linhas.append(QStringLiteral("Servidores com ATS NÃO gravado:"));
        linhas.append(r.avisos);
    }
    return linhas.join(QLatin1Char('\n'));
}

} // namespace

ResultadoATS ProcessaATSDoMes(QWidget *parent, const TFrm_AguardeRecalculo::Relogio &relogio)
{
    ResultadoATS r;
    const bool terminou = ExecutaPassoDoMes(
        parent, relogio, QStringLiteral("Nenhum mês de folha aberto para o Processamento do ATS."),
        QStringLiteral("Processando ATS"),
        [&](const ProgressoDoPasso &progresso, const std::function<bool()> &interromper) {
            ProcessamentoATS ats(fontesATSDosModulos());
            ats.progresso = progresso;
            ats.interromper = interromper;
            r = ats.ProcessaATS();
        });
    if (!terminou)
        return r;
    if (r.semEventos)
        Mensagem(4, QStringLiteral("Nenhum evento de ATS (anuênio, triênio ou quinquênio) informado no "
                                   "cadastro da entidade."));
    else
        Mensagem(!r.erro.isEmpty() ? 6 : (r.interrompido || !r.avisos.isEmpty() ? 4 : 3), resumo(r));
    return r;
}

} // namespace krd
