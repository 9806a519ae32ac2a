// The month's SIM run (the ten files of the direct route, its critique log, its line-store rows and the
// payroll headers marked sent) against the floor the table engine sets for the same work: every table the run
// reads, each field of each record decoded once by the engine's typed readers, and as many bytes as the run
// writes (the ten files, the log, the line store's rows of the month) written through a reused buffer. Medians
// of three runs and three floors.
#include "bench_files_sim.h"

#include "engine_floor.h"

#include "common/messages.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "files/armazem_linhas.h"
#include "files/contexto.h"
#include "files/criticas.h"
#include "files/sim/sim_mensal.h"
#include "payroll/fechamento_folha.h"
#include "platform/sql/connection.h"
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

namespace {

double segundos(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The tables of the month the run reads (found by tracing a run's opens), those that exist.
QStringList tabelasLidas(const krd::DemoInstallation &demo, const QString &cbo)
{
    const QString e = demo.entidade, m = demo.mes, a = QString::number(demo.ano).right(2);
    QStringList nomes{QStringLiteral("KRDD%1%2.%3").arg(e, QStringLiteral("01"), m),
                      QStringLiteral("KRDD%1%2.%3").arg(e, QStringLiteral("02"), m),
                      QStringLiteral("KRDD%1%2.%3").arg(e, QStringLiteral("05"), m),
                      QStringLiteral("KRDD%1%2.C%3").arg(e, QStringLiteral("02"), krd::MesNumero(m)),
                      QStringLiteral("KRDD%128.DBF").arg(e),
                      QStringLiteral("KRDD%114.D%2").arg(e, a)};
    for (const char *t : {"KRDD9910.DBF", "KRDW9905.DBF", "KRDW9906.DBF",
                          "KRDW9910.DBF", "KRDW9915.DBF", "KRDW9919.DBF", "KRDW9927.DBF", "KRDW9928.DBF",
                          "KRDW9933.DBF", "KRDW9934.DBF", "KRDW9935.DBF"})
        nomes << QLatin1String(t);
    QStringList caminhos{cbo};
    for (const QString &n : std::as_const(nomes))
        if (const QString c = xbase::resolvePath(demo.databaseFolder, n); QFile::exists(c))
            caminhos << c;
    return caminhos;
}

struct Escrito {
    QList<QByteArray> arquivos; // the ten files' bytes and the log's
    QByteArray linhas;          // the month's rows of the line store, as stored
};

// The bytes the run wrote: its files, its log, and the line store's rows of the month.
Escrito escritoPelaExecucao(const krd::DemoInstallation &demo, const QMap<QString, QString> &arquivos,
                            const QString &log)
{
    Escrito e;
    for (const QString &a : arquivos) {
        QFile f(a);
        if (f.open(QIODevice::ReadOnly))
            e.arquivos << f.readAll();
    }
    QFile f(log);
    if (f.open(QIODevice::ReadOnly))
        e.arquivos << f.readAll();
    auto t = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDW9935.DBF")),
                                xbase::OpenMode::Shared);
    const xbase::TextReader am(*t, t->fieldIndex(QStringLiteral("AM")));
    const QString mes = QString::number(demo.ano) + krd::MesNumero(demo.mes);
    QString valor;
    std::string registro;
    for (int r = 1, n = t->recordCount(); r <= n; ++r) {
        if (t->isDeleted(r) || !am.read(t->recordData(r), valor) || valor != mes)
            continue;
        t->recordBytes(r, registro);
        e.linhas.append(registro.data(), qsizetype(registro.size()));
    }
    return e;
}

} // namespace

// The items the month's payroll pays granted to each servant, as the items' check grants them: each fixed
// column above zero and each event of the slots, when the servant does not have it yet (the check itself
// looks each servant up on its own, too slow for a month of this size).
void concedeItensDoMes(const krd::DemoInstallation &demo)
{
    static const char *const fixos[][2] = {
        {"K1", "SALARIO"}, {"K2", "VALAULAS"}, {"K3", "VALEXTRAS"}, {"K3", "VALEXTRA1"}, {"K4", "VALADNOT"},
        {"K5", "POGIZ"},   {"K6", "ADIANTA"},  {"K7", "VALFALTAS"}, {"K8", "INSS"},      {"K9", "IRRF"},
        {"W1", "IMPOSTO"}, {"W2", "ISS"},      {"W3", "VALVT"},     {"W4", "VALCS"},     {"W5", "SALFAM"}};
    auto itens = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDW9933.DBF")),
                                    xbase::OpenMode::Exclusive);
    const int matricula = itens->fieldIndex(QStringLiteral("MATRICULA")),
              coditem = itens->fieldIndex(QStringLiteral("CODITEM"));
    QSet<QString> concedidos;
    for (int r = 1, n = itens->recordCount(); r <= n; ++r)
        concedidos.insert(itens->value(r, matricula).toString().trimmed() + u' ' +
                          itens->value(r, coditem).toString().trimmed());
    auto folha = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD") + demo.entidade +
                                                                              QStringLiteral("02.") + demo.mes),
                                    xbase::OpenMode::Shared);
    QList<QVariant> linha(itens->fields().size());
    for (int r = 1, n = folha->recordCount(); r <= n; ++r) {
        const QString m = folha->value(r, folha->fieldIndex(QStringLiteral("MATRICULA"))).toString().trimmed();
        QStringList codigos;
        for (const auto &f : fixos)
            if (folha->value(r, folha->fieldIndex(QLatin1String(f[1]))).toDouble() > 0)
                codigos << QLatin1String(f[0]);
        for (int slot = 1; slot <= 9; ++slot)
            codigos << folha->value(r, folha->fieldIndex(QStringLiteral("COD%1").arg(slot))).toString().trimmed();
        for (const QString &c : std::as_const(codigos)) {
            if (c.isEmpty() || concedidos.contains(m + u' ' + c))
                continue;
            concedidos.insert(m + u' ' + c);
            linha[matricula] = m;
            linha[coditem] = c;
            itens->append(linha);
        }
    }
}

double simMensal(const krd::DemoInstallation &demo, const QDateTime &agora)
{
    const QString pasta = demo.databaseFolder;
    TPrincipal sessao;
    Frm_Principal = &sessao;
    if (!sessao.abrePasta(pasta, demo.mes)) {
        std::fprintf(stderr, "the demo folder did not open\n");
        std::exit(1);
    }
    sessao.PrefixoIntegracao = demo.prefixo;
    krd::ScriptedMessages mensagens;

    // The month closed, and the items its payroll pays granted to each servant.
    QElapsedTimer t;
    t.start();
    {
        sql::Connection db(pasta);
        krd::FechamentoFolha fechamento(sessao, db);
        fechamento.VinculosAtivo = QStringLiteral("12");
        fechamento.VinculosPensionista = QStringLiteral("3");
        fechamento.VinculosInativo = QStringLiteral("4");
        fechamento.FormShow();
        if (!fechamento.SBFOLHA_GERALClick()) {
            std::fprintf(stderr, "the closing failed: %s\n", qPrintable(mensagens.texts().join(u'|')));
            std::exit(1);
        }
    }
    concedeItensDoMes(demo);
    // The line store as the month's delivery finds it: the rows the other cases of this benchmark left there
    // (their kind's lines of the month, written twice) are not the SIM run's and would only lengthen its reads.
    xbase::Table::open(xbase::resolvePath(pasta, krd::files::ArmazemLinhas::kTabela), xbase::OpenMode::Exclusive)->zap();
    std::printf("SIM: month closed and items granted in %.0f ms\n", segundos(t));

    QMap<QString, QString> arquivos;
    const QString saida = pasta + QStringLiteral("SIM/");
    QDir().mkpath(saida);
    const QString caminhoLog = pasta + QStringLiteral("SIM.TXT");
    int erros = 0;
    // The occupations' table is the installation's, as the program's connection has it.
    const QString cbo = xbase::resolvePath(demo.pastaRaiz + QStringLiteral("/EXE"), QStringLiteral("CBOTOTAL.DBF"));
    auto roda = [&] {
        sql::Connection db(pasta);
        db.registerTable(QStringLiteral("CBOTOTAL.DBF"), cbo);
        krd::files::Context c;
        c.connection = &db;
        c.folder = pasta;
        c.entityCode = demo.entidade;
        c.year = QString::number(demo.ano);
        c.selection.periodo.ComboBoxMes = demo.mes;
        c.selection.sim.EditCodMunicipio = QStringLiteral("123");
        c.selection.sim.EditVERSAOORCAMENTO = QString::number(demo.ano) + QStringLiteral("00");
        c.selection.sim.Check_ERROS = true;
        c.selection.sim.Check_AVISOS = true;
        c.relogio = [&] { return agora; };
        krd::files::ArquivoCriticas log;
        log.abre(caminhoLog);
        c.criticas = &log;
        QElapsedTimer r;
        r.start();
        arquivos = krd::files::geraSIM(c, sessao.MemoVinculos, saida);
        erros = log.QtdErrosCritica;
        log.fecha();
        return segundos(r);
    };
    roda();
    std::vector<double> execucoes;
    for (int i = 0; i < 3; ++i)
        execucoes.push_back(roda());
    const double execucao = median(execucoes);
    Frm_Principal = nullptr;

    const Escrito escrito = escritoPelaExecucao(demo, arquivos, caminhoLog);
    const QStringList tabelas = tabelasLidas(demo, cbo);
    qint64 bytes = escrito.linhas.size();
    for (const QByteArray &b : escrito.arquivos)
        bytes += b.size();
    std::vector<double> pisos;
    for (int i = 0; i < 3; ++i)
        pisos.push_back(1e3 * honestFloor(tabelas, bytes, pasta + QStringLiteral("PISO_SIM.TMP")));
    const double chao = median(pisos);

    std::printf("floor (%lld tables read by the typed readers, %lld bytes written): %.0f ms\n",
                qint64(tabelas.size()), bytes, chao);
    std::printf("SIM run (%lld files, %d critique errors, %lld line-store bytes): %.0f ms\n",
                qint64(arquivos.size()), erros, qint64(escrito.linhas.size()), execucao);
    const double razao = chao > 0 ? execucao / chao : 0.0;
    std::printf("SIM run / floor: %.2f\n", razao);
    return razao;
}

} // namespace bench
