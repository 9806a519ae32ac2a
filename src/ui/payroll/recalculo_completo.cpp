#include "ui/payroll/recalculo_completo.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "ui/base/operacao_longa.h"
#include "ui/base/run_action.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <memory>

namespace krd {

namespace {

bool g_emCurso = false;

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
    if (g_emCurso)
        return r;
    if (!Frm_Principal || !DM || !DM_Cad || !DM_Apollo || !Frm_Principal->sessao().aberta() ||
        Frm_Principal->mes().isEmpty()) {
        Mensagem(4, QStringLiteral("Nenhum mês de folha aberto para o Recálculo Completo."));
        return r;
    }
    g_emCurso = true;
    struct Fim {
        ~Fim() { g_emCurso = false; }
    } fim;

    QPointer<TFrm_AguardeRecalculo> aguarde;
    const OperacaoLonga emCurso([&] {
        if (aguarde)
            aguarde->Interrompido = true;
    });
    auto janela = std::make_unique<TFrm_AguardeRecalculo>(parent, relogio);
    aguarde = janela.get();
    janela->setInterrompivel(true);
    janela->LabelAcompanha->setText(QStringLiteral("Recálculo Completo da Folha de ") +
                                    TPrincipal::MesExtenso(Frm_Principal->mes()));
    janela->show();
    QCoreApplication::processEvents();

    RecalculoMes run(fontesRecalculoDosModulos());
    run.progresso = [&](int feitos, int total, const QString &servidor) {
        if (!aguarde)
            return;
        aguarde->Gauge1->setMaximum(total);
        aguarde->Gauge1->setValue(feitos);
        aguarde->Label_Funcionario->setText(servidor);
        QCoreApplication::processEvents();
    };
    run.interromper = [&] { return !aguarde || aguarde->Interrompido; };
    const bool terminou = runAction([&] { r = run.executa(); });
    janela.reset();
    if (terminou)
        Mensagem(r.falhas.isEmpty() && !r.interrompido ? 3 : 4, resumo(r));
    return r;
}

} // namespace krd
