// File generators' base over a month: a demo installation of N servants (50,000 by default), then
//   1. the floor: the month's personnel table read once through the table engine, the same log bytes and the
//      same output bytes written in one piece each, and the same line-store rows appended to KRDW9935;
//   2. a generator run through the base: the personnel rows through SQL, one critique block per servant
//      (heading and a warning) into the critique log, one line per servant through TTorvanTXT and its
//      line-store row through ArmazemLinhas (the kind's rows of the month cleared first, the keys of the
//      stored months loaded).
// and the month's salary credit file (CNAB 240 of bank 001: a segment A for every servant; with a segment B
// as well, banks 104 and 399 number at most 49,999 servants in their one batch):
//   3. the floor: the month's personnel and payroll tables read once through the table engine and the same
//      file bytes written in one piece (median of three);
//   4. the generator as the Arquivos Bancários kind runs it: its query of the month's servants (the join with
//      the positions, the selection's order), every record laid out and written through TTorvanTXT (median
//      of three);
// and the month's SEFIP file (the payroll rows given their INSS, remuneration and family allowance first):
//   5. the floor: the same two tables read once, the file's and its critique log's bytes written in one piece;
//   6. the generator as the SEFIP kind runs it: the month's selection, the worker list, every record checked
//      into the critique log and written through TTorvanTXT.
// and, last, the month's SIM run (bench_files_sim.cpp): the month closed, its items granted, the ten files of the
// direct route against the tables it reads decoded by the typed readers and the bytes it writes.
// Prints the times and each ratio; the last line is ratio=<the largest> (aim: 3 or less).
//
//   bench_files [--servants N]
#include "common/cp1252.h"
#include "common/messages.h"
#include "common/torvantxt.h"
#include "data/demo.h"
#include "files/bank/cnab240.h"
#include "files/armazem_linhas.h"
#include "files/contexto.h"
#include "files/criticas.h"
#include "files/statutory/sefip.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include "bench_files_sim.h"
#include "engine_floor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const QString kId = QStringLiteral("AP951");

struct Saida {
    QByteArray log, arquivo;
    QList<QVariantList> linhas; // the line-store rows
};

// The run through the base; fills `saida` with what it wrote, read back, for the floor.
qint64 geracao(const QString &pasta, const krd::DemoInstallation &demo, const QDateTime &agora, int *servidores)
{
    QElapsedTimer t;
    t.start();
    sql::Connection db(pasta);
    krd::files::Context c;
    c.connection = &db;
    c.folder = pasta;
    c.entityCode = demo.entidade;
    c.year = QString::number(demo.ano);
    c.selection.periodo.ComboBoxMes = demo.mes;
    c.relogio = [&] { return agora; };
    krd::files::ArquivoCriticas log;
    log.abre(pasta + QStringLiteral("CRITICAS.TXT"));
    c.criticas = &log;

    krd::files::ArmazemLinhas armazem(c);
    armazem.limpaTipo(kId);
    krd::files::ChavesLinhas chaves = armazem.chaves(kId, 1, 20);

    const QString saida = pasta + QStringLiteral("AP") + c.anoMes() + QStringLiteral(".CPF");
    krd::TTorvanTXT txt;
    txt.AbrirArquivo(saida);
    txt.DefinirTamanho(120);
    krd::files::Critica critica(log, true, true);
    critica.abreBloco(QStringLiteral("ARQUIVO: AGENTES PÚBLICOS"), saida);
    sql::Statement st = db.prepare(QStringLiteral("SELECT MATRICULA, NOME, CPF, LOTACAO FROM \"KRDD") + demo.entidade +
                                   QStringLiteral("01.") + demo.mes + QStringLiteral("\" PESSOAL ORDER BY MATRICULA"));
    int n = 0;
    while (st.next()) {
        const QString matricula = st.value(0).toString(), nome = st.value(1).toString(), cpf = st.value(2).toString();
        critica.abreRegistro(matricula + QStringLiteral(" / ") + nome + QStringLiteral(" / CPF: ") + cpf);
        critica.GravarCritica(2, QStringLiteral("Número do PIS/PASEP não informado."));
        txt.NovaLinha();
        txt.IncluirTexto(matricula, 1, 20);
        txt.IncluirTexto(nome, 21, 60);
        txt.IncluirTexto(cpf, 81, 11);
        txt.IncluirTexto(st.value(3).toString(), 92, 6);
        txt.IncluirNumero(98, 6, ++n);
        critica.GravarProblemas(txt);
        if (!critica.fechaRegistro(QStringLiteral("  >>> Agente não gerado")))
            continue;
        if (!chaves.adiciona(chaves.chave(txt.linha())))
            continue;
        txt.GravarLinha();
        critica.registroGravado();
        armazem.GravarLinhaSIM(kId, QStringLiteral("%1").arg(critica.RegistrosGravados, 6, 10, QLatin1Char('0')),
                               txt.linha());
    }
    critica.fechaBloco();
    txt.FecharArquivo();
    log.fecha();
    *servidores = n;
    return t.elapsed();
}

// The same bytes and rows, written by the engine alone after one read of the table.
qint64 piso(const QString &pasta, const krd::DemoInstallation &demo, const Saida &s)
{
    QElapsedTimer t;
    t.start();
    qint64 soma = 0;
    {
        auto p = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("KRDD") + demo.entidade +
                                                                  QStringLiteral("01.") + demo.mes),
                                    xbase::OpenMode::Shared);
        for (int r = 1; r <= p->recordCount(); ++r)
            soma += p->record(r).size();
    }
    for (const auto &[nome, bytes] : {std::pair{QStringLiteral("PISO.TXT"), &s.log},
                                      std::pair{QStringLiteral("PISO.CPF"), &s.arquivo}}) {
        QFile f(pasta + nome);
        if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size())
            std::abort();
    }
    {
        auto t9935 = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("PISO9935.DBF")),
                                        xbase::OpenMode::Exclusive);
        for (const QVariantList &r : s.linhas)
            t9935->append(r);
    }
    const qint64 ms = t.elapsed();
    return soma >= 0 ? ms : 0;
}

// The net pay the month's recalculation would leave, so that every servant has something to credit.
void preencheLiquidos(const QString &pasta, const krd::DemoInstallation &demo)
{
    auto f = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("KRDD") + demo.entidade +
                                                              QStringLiteral("02.") + demo.mes),
                                xbase::OpenMode::Exclusive);
    const int liquido = f->fieldIndex(QStringLiteral("LIQUIDO"));
    for (int r = 1; r <= f->recordCount(); ++r)
        f->setValue(r, liquido, 900.0 + (r * 37 % 500000) / 100.0);
}

qint64 arquivoBanco(const QString &pasta, const krd::DemoInstallation &demo, const QDateTime &agora,
                    const QString &arquivo, int *servidores)
{
    namespace bank = krd::files::bank;
    QElapsedTimer t;
    t.start();
    sql::Connection db(pasta);
    krd::files::Context c;
    c.connection = &db;
    c.folder = pasta;
    c.entityCode = demo.entidade;
    c.year = QString::number(demo.ano);
    c.selection.periodo.ComboBoxMes = demo.mes;
    c.relogio = [&] { return agora; };
    krd::selection::OpcoesArquivosBanco o;
    o.MaskEditCodBancoPAGTOonline = QStringLiteral("001");
    o.MaskEditCodAgenciaPAGTOonline = QStringLiteral("01234-5");
    o.MaskEditContacorrentePAGTOonline = QStringLiteral("98765-4");
    o.LabelNomeBanco = QStringLiteral("BANCO DO BRASIL S.A.");
    o.MaskEditConvenioPAGTOonline = QStringLiteral("123456");
    o.MaskEditRemessaPAGTOonline = QStringLiteral("1");
    o.MaskEditDataArquivoPAGTOonline = QStringLiteral("25012007");
    o.MaskEditDataPagtoPAGTOonline = QStringLiteral("31012007");
    const bank::ResultadoArquivoBanco r =
        bank::GerarArquivoFebraban(c, bank::parametrosArquivoBanco(o, bank::VarianteCredito::Mensal), arquivo);
    *servidores = r.servidores;
    return t.elapsed();
}

// The tables the file is made of, read once by the engine, and the file's bytes written in one piece.
qint64 pisoArquivoBanco(const QString &pasta, const krd::DemoInstallation &demo, const QByteArray &bytes)
{
    QElapsedTimer t;
    t.start();
    qint64 soma = 0;
    for (const char *tabela : {"01.", "02."}) {
        auto p = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("KRDD") + demo.entidade +
                                                                  QLatin1String(tabela) + demo.mes),
                                    xbase::OpenMode::Shared);
        for (int r = 1; r <= p->recordCount(); ++r)
            soma += p->record(r).size();
    }
    QFile f(pasta + QStringLiteral("PISO.REM"));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
    f.close();
    const qint64 ms = t.elapsed();
    return soma >= 0 ? ms : 0;
}

// The month's payroll as a recalculation leaves it, enough for the SEFIP: INSS, REMUNTOT and SALFAM.
void folhaCalculada(const QString &pasta, const krd::DemoInstallation &demo)
{
    auto f = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("KRDD") + demo.entidade +
                                                              QStringLiteral("02.") + demo.mes),
                                xbase::OpenMode::Exclusive);
    const int salario = f->fieldIndex(QStringLiteral("SALARIO")), inss = f->fieldIndex(QStringLiteral("INSS")),
              remuntot = f->fieldIndex(QStringLiteral("REMUNTOT")),
              salfam = f->fieldIndex(QStringLiteral("SALFAM"));
    for (int r = 1; r <= f->recordCount(); ++r) {
        const double v = f->value(r, salario).toDouble();
        f->setValue(r, remuntot, v);
        f->setValue(r, inss, std::round(v * 8.0) / 100.0);
        f->setValue(r, salfam, r % 5 == 0 ? 23.08 : 0.0);
    }
}

// The SEFIP run as its kind makes it; the file and the log are `arquivo` and `criticas`.
qint64 sefip(const QString &pasta, const krd::DemoInstallation &demo, const QDateTime &agora,
             const QString &arquivo, const QString &criticas, int *trabalhadores)
{
    namespace st = krd::files::statutory;
    QElapsedTimer t;
    t.start();
    sql::Connection db(pasta);
    krd::files::Context c;
    c.connection = &db;
    c.folder = pasta;
    c.entityCode = demo.entidade;
    c.year = QString::number(demo.ano);
    c.selection.periodo.ComboBoxMes = demo.mes;
    c.relogio = [&] { return agora; };
    c.config.Ed_Celetista = QStringLiteral("1");
    c.config.Ed_Comissionado = QStringLiteral("3");
    c.config.Ed_DemaisAg = QStringLiteral("4");
    c.config.Ed_Agente = QStringLiteral("7");
    krd::selection::OpcoesSEFIP &o = c.selection.sefip;
    o.MaskEditNomeRespSEFIP = QStringLiteral("RESPONSAVEL");
    o.CBCodRecSEFIP = st::codigosRecolhimentoSEFIP().first();
    o.MaskEditCOD_CNAE_SEFIP = QStringLiteral("8411600");
    o.MaskEditCOD_FPASGPS_SEFIP = QStringLiteral("582");
    o.MaskEditCOD_GPS_SEFIP = QStringLiteral("2402");
    o.MaskEditAliqRAT = QStringLiteral("10");
    krd::files::ArquivoCriticas log;
    log.abre(criticas);
    c.criticas = &log;
    const st::ResultadoSEFIP r = st::geraSEFIP(c, st::leDadosSEFIP(c), arquivo);
    log.fecha();
    *trabalhadores = r.registros30;
    return t.elapsed();
}

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int servants = 50000;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--servants")); i >= 0 && i + 1 < args.size())
        servants = args[i + 1].toInt();
    QTemporaryDir dir;
    krd::DemoOptions o;
    o.servants = servants;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path(), o);
    const QString pasta = demo.databaseFolder;
    std::printf("servants=%d folder=%s\n", servants, qPrintable(pasta));
    const QDateTime agora(QDate(demo.ano, 1, 31), QTime(10, 30));

    // Twice, so the second run also clears the first one's rows: that is the run measured.
    int n = 0;
    geracao(pasta, demo, agora, &n);
    const qint64 run = geracao(pasta, demo, agora, &n);

    Saida s;
    s.log = conteudo(pasta + QStringLiteral("CRITICAS.TXT"));
    s.arquivo = conteudo(pasta + QStringLiteral("AP") + QString::number(demo.ano) + QStringLiteral("01.CPF"));
    {
        sql::Connection db(pasta);
        s.linhas = db.select(QStringLiteral("SELECT ID, AM, DT, LI, C1, C2, C3, C4 FROM \"KRDW9935.DBF\" K")).rows;
    }
    QFile::copy(xbase::resolvePath(pasta, QStringLiteral("KRDW9935.DBF")), pasta + QStringLiteral("PISO9935.DBF"));
    {
        auto t = xbase::Table::open(pasta + QStringLiteral("PISO9935.DBF"), xbase::OpenMode::Exclusive);
        t->zap();
    }
    const qint64 floor = piso(pasta, demo, s);
    std::printf("floor (table read once, the same log, file and rows written): %lld ms\n", floor);
    std::printf("generator run (%d servants, log %lld bytes, %lld line-store rows): %lld ms\n", n,
                qint64(s.log.size()), qint64(s.linhas.size()), run);
    const double ratio = floor > 0 ? double(run) / double(floor) : 0.0;
    std::printf("generator base ratio=%.2f\n", ratio);

    // The salary credit file: a first run to warm up, then the median of three runs and of three floors (a
    // few seconds each, so that one slow moment of a busy machine does not decide the ratio).
    preencheLiquidos(pasta, demo);
    krd::ScriptedMessages mensagens; // its completion message, without a window
    const QString rem = dir.path() + QStringLiteral("/CNAB240.REM");
    arquivoBanco(pasta, demo, agora, rem, &n);
    std::vector<double> runs, floors;
    QByteArray bytes;
    for (int i = 0; i < 3; ++i) {
        runs.push_back(double(arquivoBanco(pasta, demo, agora, rem, &n)));
        bytes = conteudo(rem);
        floors.push_back(double(pisoArquivoBanco(pasta, demo, bytes)));
    }
    QFile::remove(rem);
    const double runBanco = bench::median(runs), floorBanco = bench::median(floors);
    std::printf("floor (personnel and payroll read once, the same file written): %.0f ms\n", floorBanco);
    std::printf("CNAB 240 of bank 001 (%d servants, %lld bytes): %.0f ms\n", n, qint64(bytes.size()), runBanco);
    const double ratioBanco = floorBanco > 0 ? runBanco / floorBanco : 0.0;
    std::printf("CNAB 240 ratio=%.2f\n", ratioBanco);

    // The SEFIP file: twice as well, the second run measured.
    folhaCalculada(pasta, demo);
    const QString re = dir.path() + QStringLiteral("/SEFIP.RE"), log = dir.path() + QStringLiteral("/SEFIP.TXT");
    sefip(pasta, demo, agora, re, log, &n);
    const qint64 runSefip = sefip(pasta, demo, agora, re, log, &n);
    const QByteArray bytesSefip = conteudo(re) + conteudo(log);
    const qint64 floorSefip = pisoArquivoBanco(pasta, demo, bytesSefip);
    std::printf("floor (personnel and payroll read once, the same file and log written): %lld ms\n", floorSefip);
    std::printf("SEFIP (%d records 30, %lld bytes with the log): %lld ms\n", n, qint64(bytesSefip.size()),
                runSefip);
    const double ratioSefip = floorSefip > 0 ? double(runSefip) / double(floorSefip) : 0.0;
    std::printf("SEFIP ratio=%.2f\n", ratioSefip);

    // The SIM run of the month, on the payroll the SEFIP case left.
    const double ratioSim = bench::simMensal(demo, agora);
    std::printf("ratio=%.2f\n", std::max({ratio, ratioBanco, ratioSefip, ratioSim}));
    return 0;
}
