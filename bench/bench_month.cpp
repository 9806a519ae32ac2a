// The whole month of a large entity, one step after the other as the operator runs them, on a demo month of
// 200,000 servants (aim: under 20 s on a quiet 8-core machine):
//   recalc_s    Folha › Cálculo da Folha (every servant computed and saved);
//   closing_s   the month's general closing;
//   cnab240_s   the salary credit file, CNAB 240 of bank 001 (Arquivos › Arquivos Bancários, its selection);
//   sefip_s     the SEFIP file (Arquivos › SEFIP, its selection);
//   sim_s       the SIM files of the direct route (Arquivos › SIM), once the month's items are granted (the
//               grant is the installation's data, not timed).
// Each step runs once, in this process, on what the former left; the last line is total_s=<their sum>.
//
//   bench_month [--servants N]
#include "bench_files_sim.h"

#include "common/messages.h"
#include "common/settings_imp.h"
#include "data/demo.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "files/armazem_linhas.h"
#include "files/bank/arquivos_bancarios.h"
#include "files/contexto.h"
#include "files/criticas.h"
#include "files/sim/sim_mensal.h"
#include "files/statutory/sefip.h"
#include "files/tipos_arquivos.h"
#include "kinds/registro.h"
#include "payroll/fechamento_folha.h"
#include "payroll/recalculaservidor.h"
#include "payroll/recalculomes.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"
#include "reports/tipos_relatorios.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int servants = 200000;
    const QStringList args = app.arguments();
    // The option counts only when a value follows it: a trailing --servants leaves the 200000,
    // since i + 1 would run past the list.
    if (const qsizetype i = args.indexOf(QStringLiteral("--servants")); i >= 0 && i + 1 < args.size())
        servants = args[i + 1].toInt();
    // dir holds the demo installation and saida receives the bank, SEFIP and SIM files. Both
    // folders are deleted with their objects. Being declared before the session and the modules,
    // they are destroyed after them, so the tables are still there while those shut down.
    QTemporaryDir dir, saida;
    QElapsedTimer t;
    t.start();
    // The 1 asks for January as the working month; the dates and month names given to the steps
    // below rely on it. This creation is printed as demo_s and stays out of the total.
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.filePath(QStringLiteral("root")), {servants, 1, 2007});
    const QString pasta = demo.databaseFolder;
    double carga[1] = {0};
    getloadavg(carga, 1);
    std::printf("servants=%d demo_s=%.1f load=%.1f\n", servants, seconds(t), carga[0]);
    std::fflush(stdout);

    // The steps share this message log: passo empties it before each one, and tipo reads its last
    // entry to tell whether a kind completed.
    krd::ScriptedMessages mensagens;
    auto modulos = std::make_unique<krd::ModulosDados>();
    TPrincipal sessao;
    if (!sessao.abrePasta(pasta, demo.mes)) {
        std::fprintf(stderr, "the demo folder did not open\n");
        return 1;
    }
    // The global points at a local object, so it is set back to nullptr before main returns.
    Frm_Principal = &sessao;
    sessao.PrefixoIntegracao = demo.prefixo;
    krd::ApontaModulos(pasta);
    sessao.printSettings = krd::PrintSettings::read(krd::imp::leArquivo(krd::imp::caminhoArquivo(pasta)));
    // Registration has to come before the first tipo call, which uses the result of findKind
    // directly.
    krd::reports::registerStandardKinds();
    krd::files::registerFileKinds();
    // A fixed clock, 31 January at 10:30, given to the SIM step so that its output does not depend
    // on the day of the run.
    const QDateTime agora(QDate(demo.ano, 1, 31), QTime(10, 30));

    double total = 0;
    bool ok = true;
    // Times one step with a timer of its own. A failed step still adds its seconds to the total
    // and the following steps still run; only ok remembers the failure, and the printed line
    // carries the step's messages cut to 300 characters.
    auto passo = [&](const char *nome, const std::function<bool()> &corre) {
        mensagens.clear();
        QElapsedTimer r;
        r.start();
        const bool feito = corre();
        const double s = seconds(r);
        total += s;
        getloadavg(carga, 1);
        std::printf("%s=%.2f load=%.1f%s\n", nome, s, carga[0],
                    feito ? "" : qPrintable(QStringLiteral(" FAILED: ") + mensagens.texts().join(u'|').left(300)));
        std::fflush(stdout);
        ok = ok && feito;
    };
    // A kind of the Arquivos menu as the selection window runs it; true when it ended with its completion message.
    auto tipo = [&](const char *kind, const std::function<void(krd::selection::SelectionState &)> &pagina) {
        // Connection and context are built anew in each call, so no option set for one kind
        // reaches the next. Their construction is part of the measured time.
        sql::Connection db(pasta);
        krd::kinds::Context c;
        c.connection = &db;
        c.folder = pasta;
        c.entityCode = demo.entidade;
        c.year = QString::number(demo.ano);
        c.config = sessao.printSettings;
        c.selection.TipoRelatorio = QLatin1String(kind);
        c.selection.periodo.ComboBoxMes = demo.mes;
        c.selection.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
        c.selection.periodo.NumeroMesSelecionado = krd::MesNumero(demo.mes);
        c.selection.periodo.Ano = c.year;
        // The caller's options go in after the common ones, so a page can also override the period
        // set above.
        pagina(c.selection);
        // An exception ends only this step: it is printed and turned into false, which passo
        // reports as FAILED. The second handler takes whatever is not derived from std::exception.
        try {
            krd::kinds::findKind(QLatin1String(kind))->run(c);
        } catch (const std::exception &e) {
            std::printf("%s: %s\n", kind, e.what());
            return false;
        } catch (...) {
            std::printf("%s: stopped\n", kind);
            return false;
        }
        // Only the last message decides, and an empty log is a failure. This relies on passo
        // having cleared the log, or an earlier step's completion message could be taken for this
        // one's.
        return !mensagens.log().isEmpty() && mensagens.log().constLast().kind == 3;
    };

    passo("recalc_s", [&] {
        krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
        const krd::ResultadoRecalculo r = run.executa();
        std::printf("recalculated=%d dismissed=%d payroll_rows=%d\n", r.recalculados, r.demitidos, r.total);
        // Every payroll row must be accounted for: with 200000 rows, 199990 recalculated and 10
        // dismissed pass, while 199989 and 10 fail even with no failure listed.
        return r.falhas.isEmpty() && r.recalculados + r.demitidos == r.total;
    });
    passo("closing_s", [&] {
        sql::Connection db(pasta);
        krd::FechamentoFolha fechamento(sessao, db);
        // The three lists are filled before FormShow and the click, so both find them set.
        fechamento.VinculosAtivo = QStringLiteral("12");
        fechamento.VinculosPensionista = QStringLiteral("3");
        fechamento.VinculosInativo = QStringLiteral("4");
        fechamento.FormShow();
        return fechamento.SBFOLHA_GERALClick();
    });
    passo("cnab240_s", [&] {
        return tipo(krd::files::bank::kArquivosBancariosKind, [&](krd::selection::SelectionState &s) {
            krd::selection::OpcoesArquivosBanco &o = s.banco;
            o.OpcaoArquivoBanco = QString::fromUtf8(krd::files::bank::kFormatoFebraban);
            o.MaskEditCodBancoPAGTOonline = QStringLiteral("001");
            o.MaskEditCodAgenciaPAGTOonline = QStringLiteral("1234-5");
            o.MaskEditContacorrentePAGTOonline = QStringLiteral("12345-6");
            o.LabelNomeBanco = QStringLiteral("BANCO DO BRASIL S.A.");
            o.MaskEditConvenioPAGTOonline = QStringLiteral("123456");
            o.MaskEditRemessaPAGTOonline = QStringLiteral("1");
            // Dates are typed as day, month and year without separators: the file is dated 25
            // January 2007 and the payment 31 January 2007, inside the demo month.
            o.MaskEditDataArquivoPAGTOonline = QStringLiteral("25012007");
            o.MaskEditDataPagtoPAGTOonline = QStringLiteral("31012007");
            o.EditPastaArquivoBanco = saida.path();
            o.EditNomeArquivoBanco = QStringLiteral("CNAB240.REM");
        });
    });
    passo("sefip_s", [&] {
        return tipo(krd::files::statutory::kSefipKind, [&](krd::selection::SelectionState &s) {
            krd::selection::OpcoesSEFIP &o = s.sefip;
            o.MaskEditNomeRespSEFIP = QStringLiteral("RESPONSAVEL");
            o.CBCodRecSEFIP = krd::files::statutory::codigosRecolhimentoSEFIP().first();
            o.MaskEditCOD_CNAE_SEFIP = QStringLiteral("8411600");
            o.MaskEditCOD_FPASGPS_SEFIP = QStringLiteral("582");
            o.MaskEditCOD_GPS_SEFIP = QStringLiteral("2402");
            o.MaskEditAliqRAT = QStringLiteral("10");
            o.MemoCaminhoSEFIP = saida.path();
            o.EditSEFIP = QStringLiteral("SEFIP.RE");
        });
    });
    bench::concedeItensDoMes(demo);
    // Emptying the line table removes what the earlier steps may have left there. It is opened
    // exclusively because a zap drops all records at once. This also runs outside passo, so it is
    // not timed.
    xbase::Table::open(xbase::resolvePath(pasta, krd::files::ArmazemLinhas::kTabela), xbase::OpenMode::Exclusive)
        ->zap();
    passo("sim_s", [&] {
        sql::Connection db(pasta);
        // This table is taken from the EXE folder under the demo root, not from the database
        // folder the connection was opened on, so its path is registered before the generation
        // starts.
        db.registerTable(QStringLiteral("CBOTOTAL.DBF"),
                         xbase::resolvePath(demo.pastaRaiz + QStringLiteral("/EXE"), QStringLiteral("CBOTOTAL.DBF")));
        krd::files::Context c;
        c.connection = &db;
        c.folder = pasta;
        c.entityCode = demo.entidade;
        c.year = QString::number(demo.ano);
        c.config = sessao.printSettings;
        c.selection.periodo.ComboBoxMes = demo.mes;
        c.selection.sim.EditCodMunicipio = QStringLiteral("123");
        // The year followed by two zeros, 200700 for 2007.
        c.selection.sim.EditVERSAOORCAMENTO = QString::number(demo.ano) + QStringLiteral("00");
        c.selection.sim.Check_ERROS = true;
        c.selection.sim.Check_AVISOS = true;
        c.relogio = [&] { return agora; };
        krd::files::ArquivoCriticas log;
        // The log is opened before the context gets its address, and it must outlive geraSIM,
        // which receives that context.
        log.abre(pasta + QStringLiteral("SIM.TXT"));
        c.criticas = &log;
        const QString destino = saida.filePath(QStringLiteral("SIM/"));
        QDir().mkpath(destino);
        const QMap<QString, QString> arquivos = krd::files::geraSIM(c, sessao.MemoVinculos, destino);
        // Closed inside the step, so the time spent finishing the log counts in sim_s.
        log.fecha();
        return !arquivos.isEmpty();
    });
    Frm_Principal = nullptr;
    if (!ok)
        std::printf("a step failed\n");
    std::printf("total_s=%.2f\n", total);
    // The total is printed even after a failure, so a caller should check this exit code before
    // using the figure.
    return ok ? 0 : 1;
}
