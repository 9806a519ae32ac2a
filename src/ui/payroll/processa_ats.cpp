#include "ui/payroll/processa_ats.h"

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
    if (g_emCurso)
        return r;
    if (!Frm_Principal || !DM || !DM_Cad || !DM_Apollo || !Frm_Principal->sessao().aberta() ||
        Frm_Principal->mes().isEmpty()) {
        Mensagem(4, QStringLiteral("Nenhum mês de folha aberto para o Processamento do ATS."));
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
    janela->LabelAcompanha->setText(QStringLiteral("Processando ATS"));
    janela->show();
    QCoreApplication::processEvents();

    ProcessamentoATS ats(fontesATSDosModulos());
    ats.progresso = [&](int feitos, int total, const QString &servidor) {
        if (!aguarde)
            return;
        aguarde->Gauge1->setMaximum(total);
        aguarde->Gauge1->setValue(feitos);
        if (!servidor.isEmpty())
            aguarde->Label_Funcionario->setText(servidor);
        QCoreApplication::processEvents();
    };
    ats.interromper = [&] { return !aguarde || aguarde->Interrompido; };
    const bool terminou = runAction([&] { r = ats.ProcessaATS(); });
    janela.reset();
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
