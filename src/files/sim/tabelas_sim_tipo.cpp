// The SIM tables' kind of the selection window: the month's run, the differences check and the log shown.
#include "common/messages.h"
#include "common/numberformat.h"
#include "common/text.h"
#include "data/principal.h"
#include "files/criticas.h"
#include "files/geracao.h"
#include "files/sim/exportacao_sim.h"
#include "files/sim/listagens_sim.h"
#include "files/sim/tabelas_sim.h"
#include "kinds/registro.h"

namespace krd::files {

namespace {

// The amounts paid without a concession, for the operator to grant or correct.
void listaNaoConcedidos(ArquivoCriticas &log, const QList<ItemNaoConcedido> &itens)
{
    // With nothing unconceded the log gets no heading at all, so a reader can take the block's
    // presence as the finding itself.
    if (itens.isEmpty())
        return;
    const QString regua = QString(50, u'-');
    log.escreve(QString());
    log.escreve(regua);
    log.escreve(CentralizaTexto(QStringLiteral("ITENS PAGOS SEM CONCESSÃO (CR) - NÃO INCLUÍDOS NO AF"), 50));
    log.escreve(regua);
    for (const ItemNaoConcedido &i : itens)
        log.escreve(QStringLiteral("ÓRGÃO ") + i.CODORGAO + QStringLiteral(" UNIDADE ") + i.CODUNIDADE +
                    QStringLiteral(" CPF ") + i.CPF + QStringLiteral(" INGRESSO ") + i.FINGRESSO +
                    QStringLiteral(" VÍNCULO ") + i.TVINCULO + QStringLiteral(" ATO ") + i.NUMEXP +
                    QStringLiteral(" ITEM ") + i.CODTCM + QStringLiteral(" = ") + formatFloat(u"#,##0.00", i.valor));
    log.escreve(regua);
}

} // namespace

void GerarTabelasSIMDoMes(kinds::Context &rc)
{
    // The context is rebuilt from the window's own, and progress has to be handed over by hand for
    // the run to report to the same window.
    Context c = Context::from(rc);
    c.progresso = rc.progresso;
    OpcoesTabelasSIM o;
    o.pasta = c.selection.sim.PastaTabelasSIM;
    // Without the main window the options keep their defaults: no court lines, no extended slots,
    // no integration.
    if (Frm_Principal) {
        o.memoVinculos = Frm_Principal->MemoVinculos;
        o.eventosEstendidos = Frm_Principal->EventosEstendidos;
        o.integracaoAtiva = Frm_Principal->IntegracaoAtiva;
        // An empty stem leaves the prefix empty instead of passing on the bare folder. The two are
        // joined with no separator, so the folder must already end in one.
        if (!Frm_Principal->PrefixoIntegracao.isEmpty())
            o.prefixoContabil = c.folder + Frm_Principal->PrefixoIntegracao;
    }
    // The path and both results live outside the lambda because the closing message reads them
    // after it returns.
    QString caminhoLog;
    ResultadoTabelasSIM r;
    ResultadoExportacaoSIM x;
    const bool feito = executaGeracao(c, [&] {
        ExportacaoSIM exportacao(c, opcoesExportacaoSIM(c, o.pasta)); // its inputs refused before any change
        ArquivoCriticas log;
        caminhoLog = caminhoCriticas(c, QStringLiteral("SIMTAB"));
        log.abre(caminhoLog);
        // The pointer is good only while `log` lives, so calls that write critiques must stay
        // inside this lambda.
        c.criticas = &log;
        r = GerarTabelasSIM(c, o);
        // The listings read the month's terminations the run just wrote.
        ListarCriticasSIM(c, o);
        x = exportacao.exporta();
        // This comes after the run because it reads the FP and AF amounts just added. It also
        // raises a flag inside `r`, which an assignment of `r` placed later would overwrite.
        DemonstrarDiferencasSIM(c, c.anoMes(), o.pasta, r.DiferencasEncontradas);
        listaNaoConcedidos(log, r.naoConcedidos);
        // Closed here so that the log is complete on disk before the window is given its path.
        log.fecha();
    });
    if (!feito)
        return;
    QStringList linhas;
    // A QMap goes through its keys in order, so the tables are listed alphabetically, as in "AF:
    // 340  AP: 12".
    for (auto it = r.linhas.cbegin(); it != r.linhas.cend(); ++it)
        linhas << it.key() + QStringLiteral(": ") + QString::number(it.value());
    // The first call fills %1 to %4 together; each later one takes the lowest number left, so
    // their order must follow the text.
    Mensagem(3, QStringLiteral("Tabelas do SIM de %1/%2 geradas em %3\n"
                               "Linhas incluídas - %4\n"
                               "Itens pagos sem concessão: %5     Itens sem folha de pagamento: %6\n"
                               "%7\n"
                               "Críticas: %8")
                    .arg(c.numeroMes(), c.year, o.pasta, linhas.join(QStringLiteral("  ")))
                    .arg(r.naoConcedidos.size())
                    .arg(r.itensDescartados)
                    .arg(r.DiferencasEncontradas ? QStringLiteral("Foram encontradas diferenças: veja as críticas.")
                                                 : QStringLiteral("Nenhuma diferença encontrada."))
                    .arg(caminhoLog) +
                    resumoExportacaoSIM(x, c.selection.sim.PastaDestinoSIM));
    if (rc.criticas)
        rc.criticas(caminhoLog);
}

} // namespace krd::files
