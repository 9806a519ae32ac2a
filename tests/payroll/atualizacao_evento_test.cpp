#include "payroll/atualizacao_evento.h"

#include "mes_fixture.h"

#include "data/reserva_registro.h"
#include "data/texto_erro.h"
#include "platform/dataset/dstable.h"
#include "platform/xbase/interrupcao.h"
#include "platform/xbase/table.h"
#include "platform/xbase/io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using payrolltest::Valores;

TEST(NumeroInformado, OnlyNumbersPass)
{
    const struct {
        const char *texto;
        bool aceito;
        double numero;
    } casos[] = {
        {"10", true, 10},     {" 15 ", true, 15},          {"-15", true, -15},  {"+2,5", true, 2.5},
        {"12.5", true, 12.5}, {"1.234,56", true, 1234.56}, {"0", true, 0},      {"", false, 0},
        {"abc", false, 0},    {"10%", false, 0},           {"1,2,3", false, 0}, {"1.234.5", false, 0},
        {"1e3", false, 0},    {"nan", false, 0},           {",5", false, 0},
    };
    for (const auto &c : casos) {
        double v = -999;
        EXPECT_EQ(krd::AtualizacaoEventoMes::leNumero(QString::fromUtf8(c.texto), &v), c.aceito) << c.texto;
        if (c.aceito) {
            EXPECT_DOUBLE_EQ(v, c.numero) << c.texto;
        }
    }
}

// The demo month with three servants, each holding the events the test gives.
class AtualizacaoEvento : public payrolltest::DemoComModulos {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(preparaDemo({3, 1, 7}));
        sessao.EventosEstendidos = true;
        for (int s = 0; s < 3; ++s)
            folha(s, {});
    }
    void TearDown() override
    {
        xbase::io::setFaultHook({});
        DemoComModulos::TearDown();
    }
    QString caminho() const
    {
        return demo.databaseFolder + QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.") +
               demo.mes;
    }
    // Empties every slot of the servant's payroll row and sets the given columns.
    void folha(int s, Valores valores)
    {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName(QFileInfo(caminho()).fileName());
        t.open();
        t.setRecNo(s + 1);
        t.edit();
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17})
            for (const char *p : {"COD", "PERC", "VALOR", "QUANT", "TEMPO"})
                t.fieldByName(QLatin1String(p) + QString::number(n))->setValue(QVariant());
        for (const auto &[campo, valor] : valores)
            t.fieldByName(QLatin1String(campo))->setValue(valor);
        t.post();
    }
    static QByteArray bytes(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    double valor(int s, const char *campo)
    {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName(QFileInfo(caminho()).fileName());
        t.open();
        t.setRecNo(s + 1);
        return t.fieldByName(QLatin1String(campo))->asFloat();
    }
    // The journals of passes not ended, beside the payroll file (a half-written one is a temporary file).
    QStringList diarios() const
    {
        QStringList d = QDir(demo.databaseFolder)
                            .entryList({QStringLiteral(".KRDATUALIZA.") + QFileInfo(caminho()).fileName() +
                                        QLatin1Char('*')},
                                       QDir::Files | QDir::Hidden);
        d.removeIf([](const QString &n) { return n.endsWith(QLatin1String(".tmp")); });
        return d;
    }
    // A pass of `codigo` killed once it has written `linhas` rows.
    void mataPassagem(const char *codigo, int linhas)
    {
        const pid_t filho = ::fork();
        if (filho == 0) {
            krd::AtualizacaoEventoMes a(cad->ApolloTabFolhaDOS, sessao);
            a.progresso = [linhas](int feitos, int) {
                if (feitos == linhas)
                    ::_exit(9);
            };
            a.executa(QLatin1String(codigo), krd::TipoAtualizacao::Valor, 5);
            ::_exit(0);
        }
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        ASSERT_EQ(WEXITSTATUS(estado), 9);
    }
    krd::ResultadoAtualizacaoEvento roda(const char *codigo, krd::TipoAtualizacao tipo, double numero)
    {
        krd::AtualizacaoEventoMes a(cad->ApolloTabFolhaDOS, sessao);
        return a.executa(QLatin1String(codigo), tipo, numero);
    }
};

TEST_F(AtualizacaoEvento, APercentageOrAnAmountRaisesEverySlotOfTheEvent)
{
    using krd::TipoAtualizacao;
    const struct {
        TipoAtualizacao tipo;
        double numero;
        double esperado;
    } casos[] = {
        {TipoAtualizacao::Percentual, 10, 220}, // 10 % on 200
        {TipoAtualizacao::Valor, 15, 215},
        {TipoAtualizacao::Valor, -50, 150}, // a negative amount lowers it
        {TipoAtualizacao::Percentual, -10, 180},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.numero);
        // Servant 0 in slot 1, servant 1 in slot 9 and in slot 13, servant 2 with another event and K1 in
        // its fixed column.
        folha(0, {{"COD1", "01"}, {"VALOR1", 200.0}, {"COD2", "52"}, {"VALOR2", 200.0}});
        folha(1, {{"COD9", "01"}, {"VALOR9", 200.0}, {"COD13", "01"}, {"VALOR13", 200.0}});
        folha(2, {{"COD1", "02"}, {"VALOR1", 200.0}, {"SALARIO", 200.0}});
        const krd::ResultadoAtualizacaoEvento r = roda("01", c.tipo, c.numero);
        EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_EQ(r.atualizacoes, 3);
        EXPECT_DOUBLE_EQ(r.total, 3 * c.esperado);
        EXPECT_EQ(r.linhasGravadas, 2);
        EXPECT_DOUBLE_EQ(valor(0, "VALOR1"), c.esperado);
        EXPECT_DOUBLE_EQ(valor(0, "VALOR2"), 200);
        EXPECT_DOUBLE_EQ(valor(1, "VALOR9"), c.esperado);
        EXPECT_DOUBLE_EQ(valor(1, "VALOR13"), c.esperado);
        EXPECT_DOUBLE_EQ(valor(2, "VALOR1"), 200);
    }

    // Without the extended slots, slot 13 is not looked at; fixed items are never changed.
    sessao.EventosEstendidos = false;
    folha(1, {{"COD9", "01"}, {"VALOR9", 200.0}, {"COD13", "01"}, {"VALOR13", 200.0}});
    EXPECT_EQ(roda("01", krd::TipoAtualizacao::Valor, 1).atualizacoes, 2);
    EXPECT_DOUBLE_EQ(valor(1, "VALOR13"), 200);
    EXPECT_EQ(roda("K1", krd::TipoAtualizacao::Valor, 1).atualizacoes, 0);
    EXPECT_DOUBLE_EQ(valor(2, "SALARIO"), 200);

    // An independent reader sees the written values.
    QProcess py;
    py.start("/usr/bin/python3", {"-c",
                                  "import dbfread,sys\n"
                                  "print(' '.join(str(r['VALOR1']) for r in dbfread.DBF(sys.argv[1])))",
                                  caminho()});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(), "181.0 None 200.0")
        << py.readAllStandardError().toStdString();
}

TEST_F(AtualizacaoEvento, NobodyHoldingTheEventGivesZero)
{
    const krd::ResultadoAtualizacaoEvento r = roda("05", krd::TipoAtualizacao::Percentual, 10);
    EXPECT_EQ(r.atualizacoes, 0);
    EXPECT_EQ(r.linhasGravadas, 0);
    EXPECT_EQ(krd::AtualizacaoEventoMes::mensagemConcluido(r),
              "Atualização de Evento concluído!! 0 Atualizações - Total = 0,00");
    krd::ResultadoAtualizacaoEvento grande;
    grande.atualizacoes = 40;
    grande.total = 12345.675;
    EXPECT_EQ(krd::AtualizacaoEventoMes::mensagemConcluido(grande),
              "Atualização de Evento concluído!! 40 Atualizações - Total = 12.345,68");
}

TEST_F(AtualizacaoEvento, AFailureOrAStopPutsBackWhatWasWritten)
{
    for (int s = 0; s < 3; ++s)
        folha(s, {{"COD1", "01"}, {"VALOR1", 100.0}, {"COD2", "01"}, {"VALOR2", 100.0}});
    const QByteArray antes = bytes(caminho());
    bool falhar = false;
    const QString arquivo = caminho();
    int escritas = 0;
    xbase::io::setFaultHook([&](xbase::io::Op op, const QString &path) {
        // The second row's write fails; the writes that put the first row back go through.
        return falhar && op == xbase::io::Op::Write && path.compare(arquivo, Qt::CaseInsensitive) == 0 &&
                       ++escritas == 2
                   ? xbase::io::Fault::Fail
                   : xbase::io::Fault::None;
    });
    krd::AtualizacaoEventoMes a(cad->ApolloTabFolhaDOS, sessao);
    a.progresso = [&](int, int) { falhar = true; };
    const krd::ResultadoAtualizacaoEvento r = a.executa("01", krd::TipoAtualizacao::Valor, 5);
    xbase::io::setFaultHook({});
    EXPECT_FALSE(r.erro.isEmpty());
    EXPECT_EQ(r.linhasGravadas, 0);
    EXPECT_EQ(r.atualizacoes, 0);
    EXPECT_EQ(bytes(caminho()), antes);
    EXPECT_FALSE(cad->ApolloTabFolhaDOS.active());

    // A stop asked during the pass puts back the rows done; a run to the end afterwards raises each once.
    krd::AtualizacaoEventoMes parar(cad->ApolloTabFolhaDOS, sessao);
    parar.interromper = [] { return true; };
    const krd::ResultadoAtualizacaoEvento p = parar.executa("01", krd::TipoAtualizacao::Valor, 5);
    EXPECT_TRUE(p.interrompido);
    EXPECT_EQ(p.linhasGravadas, 0);
    EXPECT_EQ(bytes(caminho()), antes);
    EXPECT_EQ(roda("01", krd::TipoAtualizacao::Valor, 5).linhasGravadas, 3);
    for (int s = 0; s < 3; ++s) {
        EXPECT_DOUBLE_EQ(valor(s, "VALOR1"), 105);
        EXPECT_DOUBLE_EQ(valor(s, "VALOR2"), 105);
    }
}

// A row held by another window or workstation refuses the whole pass before anything is written, naming the
// holder when it noted itself; run again once the row is free, every row is raised once.
TEST_F(AtualizacaoEvento, AHeldRowRefusesThePassAndARerunRaisesEachRowOnce)
{
    for (int s = 0; s < 3; ++s)
        folha(s, {{"COD1", "01"}, {"VALOR1", 100.0}});
    const QByteArray antes = bytes(caminho());
    ds::Table outra;
    outra.setDatabaseName(demo.databaseFolder);
    outra.setTableName(QFileInfo(caminho()).fileName());
    outra.open();
    outra.setRecNo(3);
    {
        krd::ReservaRegistro reserva;
        reserva.reserva(outra, QStringLiteral("MARIA"));
        const krd::ResultadoAtualizacaoEvento r = roda("01", krd::TipoAtualizacao::Valor, 5);
        EXPECT_EQ(r.linhasGravadas, 0);
        EXPECT_TRUE(r.erro.contains(QStringLiteral("está sendo alterado por MARIA na estação "))) << r.erro.toStdString();
        EXPECT_EQ(bytes(caminho()), antes);
    }
    const krd::ResultadoAtualizacaoEvento r = roda("01", krd::TipoAtualizacao::Valor, 5);
    EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    EXPECT_EQ(r.linhasGravadas, 3);
    for (int s = 0; s < 3; ++s)
        EXPECT_DOUBLE_EQ(valor(s, "VALOR1"), 105);
}

// While a pass runs, whoever is refused one of its rows is told who runs it; a row it does not hold, or one
// noted by its own holder, is not put on it; after the pass nobody is named.
TEST_F(AtualizacaoEvento, WhileThePassHoldsItsRowsARefusalNamesWhoRunsIt)
{
    folha(0, {{"COD1", "01"}, {"VALOR1", 100.0}});
    folha(2, {{"COD1", "01"}, {"VALOR1", 100.0}});
    const QString arquivo = caminho();
    const krd::NotaReserva maria(arquivo, QStringLiteral("MARIA"), 3);
    QStringList vistos;
    krd::AtualizacaoEventoMes a(cad->ApolloTabFolhaDOS, sessao);
    a.progresso = [&](int feitos, int) {
        if (feitos == 0)
            for (int registro : {1, 2, 3})
                vistos << krd::ReservaRegistro::detentor(arquivo, registro).usuario;
    };
    EXPECT_TRUE(a.executa(QStringLiteral("01"), krd::TipoAtualizacao::Valor, 5).erro.isEmpty());
    EXPECT_EQ(vistos, QStringList({"ADMIN", "", "MARIA"}));
    EXPECT_TRUE(krd::ReservaRegistro::detentor(arquivo, 1).usuario.isEmpty());
    EXPECT_TRUE(krd::TextoErro(xbase::RecordInUse(arquivo, 3)).contains(QStringLiteral("por MARIA na estação ")));
}

// A pass killed at any write of the disk is undone by the next one before it runs, so that every row ends
// raised once; a row another changed after the kill keeps that change and is told.
TEST_F(AtualizacaoEvento, APassKilledHalfWayIsUndoneByTheNext)
{
    for (int s = 0; s < 3; ++s)
        folha(s, {{"COD1", "01"}, {"VALOR1", 100.0}, {"COD2", "01"}, {"VALOR2", 100.0}});
    const QString pasta = demo.databaseFolder;
    const interrupcao::Arquivos inicio = interrupcao::instantaneo(pasta);
    bool completou = false;
    int mortes = 0;
    for (int alvo = 1; !completou && alvo < 100; ++alvo) {
        SCOPED_TRACE(alvo);
        completou = interrupcao::mataNaOperacao(alvo, [&] {
            return roda("01", krd::TipoAtualizacao::Valor, 5).erro.isEmpty();
        });
        mortes += !completou;
        const krd::ResultadoAtualizacaoEvento r = roda("01", krd::TipoAtualizacao::Valor, 5);
        EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_EQ(r.linhasGravadas, 3);
        EXPECT_TRUE(diarios().isEmpty());
        const double esperado = completou ? 110 : 105;
        for (int s = 0; s < 3; ++s)
            for (const char *campo : {"VALOR1", "VALOR2"})
                EXPECT_DOUBLE_EQ(valor(s, campo), esperado) << s << campo;
        ASSERT_NO_FATAL_FAILURE(interrupcao::volta(pasta, inicio));
    }
    EXPECT_TRUE(completou);
    EXPECT_GE(mortes, 4); // the journal, then each of the three rows

    // Killed with two rows written; the first is changed by another before the rerun.
    ASSERT_NO_FATAL_FAILURE(mataPassagem("01", 2));
    ASSERT_EQ(diarios().size(), 1);
    folha(0, {{"COD1", "01"}, {"VALOR1", 500.0}});
    const krd::ResultadoAtualizacaoEvento r = roda("01", krd::TipoAtualizacao::Valor, 5);
    EXPECT_EQ(r.desfeita.toStdString(),
              "A Atualização de Evento 01 interrompida antes foi desfeita: 1 registro(s) da folha voltaram ao que "
              "eram. 1 registro(s) alterados depois dela foram mantidos como estão; confira-os.");
    EXPECT_DOUBLE_EQ(valor(0, "VALOR1"), 505);
    for (int s = 1; s < 3; ++s)
        for (const char *campo : {"VALOR1", "VALOR2"})
            EXPECT_DOUBLE_EQ(valor(s, campo), 105) << s << campo;
    EXPECT_TRUE(diarios().isEmpty());
}

// A pass killed half way is undone when a session next opens the folder, not only by the next pass.
TEST_F(AtualizacaoEvento, APassKilledHalfWayIsUndoneAtTheNextLogin)
{
    for (int s = 0; s < 3; ++s)
        folha(s, {{"COD1", "01"}, {"VALOR1", 100.0}});
    ASSERT_NO_FATAL_FAILURE(mataPassagem("01", 2));
    ASSERT_EQ(diarios().size(), 1);
    krd::registraDesfazAtualizacoesAoAbrir();
    krd::registraDesfazAtualizacoesAoAbrir(); // once, however often it is asked
    mensagens.clear();
    ASSERT_TRUE(sessao.abrePasta(demo.databaseFolder));
    EXPECT_TRUE(diarios().isEmpty());
    for (int s = 0; s < 3; ++s)
        EXPECT_DOUBLE_EQ(valor(s, "VALOR1"), 100) << s;
    QStringList textos;
    for (const auto &m : mensagens.log())
        if (m.text.contains(QStringLiteral("interrompida antes foi desfeita")))
            textos << m.text;
    EXPECT_EQ(textos, QStringList{QStringLiteral("A Atualização de Evento 01 interrompida antes foi desfeita: 2 "
                                                 "registro(s) da folha voltaram ao que eram.")});
}

// Two passes of different events killed at once (each began before the other's journal was on the disk) leave a
// journal each; the next pass undoes both.
TEST_F(AtualizacaoEvento, TwoPassesKilledAtOnceAreBothUndone)
{
    folha(0, {{"COD1", "01"}, {"VALOR1", 100.0}});
    folha(1, {{"COD1", "01"}, {"VALOR1", 100.0}, {"COD2", "02"}, {"VALOR2", 300.0}});
    folha(2, {{"COD1", "02"}, {"VALOR1", 200.0}});
    ASSERT_NO_FATAL_FAILURE(mataPassagem("01", 1));
    // The first pass's journal out of the way while the second runs, as if written just after it looked.
    const QStringList primeiro = diarios();
    ASSERT_EQ(primeiro.size(), 1);
    const QString pasta = demo.databaseFolder;
    ASSERT_TRUE(QFile::rename(pasta + primeiro[0], pasta + QStringLiteral("fora")));
    ASSERT_NO_FATAL_FAILURE(mataPassagem("02", 1));
    ASSERT_TRUE(QFile::rename(pasta + QStringLiteral("fora"), pasta + primeiro[0]));
    ASSERT_EQ(diarios().size(), 2);
    EXPECT_DOUBLE_EQ(valor(0, "VALOR1"), 105);
    EXPECT_DOUBLE_EQ(valor(1, "VALOR2"), 305);

    const krd::ResultadoAtualizacaoEvento r = roda("03", krd::TipoAtualizacao::Valor, 5);
    EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    EXPECT_EQ(r.desfeita.count(QStringLiteral("interrompida antes foi desfeita: 1 registro(s)")), 2)
        << r.desfeita.toStdString();
    EXPECT_TRUE(diarios().isEmpty());
    EXPECT_DOUBLE_EQ(valor(0, "VALOR1"), 100);
    EXPECT_DOUBLE_EQ(valor(1, "VALOR1"), 100);
    EXPECT_DOUBLE_EQ(valor(1, "VALOR2"), 300);
    EXPECT_DOUBLE_EQ(valor(2, "VALOR1"), 200);
}

// A pass that ended but could not remove its journal (removals refused on the folder) leaves it empty, and the
// next pass does not take it for a killed one: nothing it wrote is put back.
TEST_F(AtualizacaoEvento, AFinishedPassWhoseJournalCannotBeRemovedIsNotUndone)
{
    for (int s = 0; s < 2; ++s)
        folha(s, {{"COD1", "01"}, {"VALOR1", 100.0}});
    const interrupcao::Falha f = interrupcao::falhaNaChamada(
        demo.databaseFolder, KRD_FALHA_UNLINK, -1, EPERM, 0,
        [&] { return roda("01", krd::TipoAtualizacao::Valor, 5).erro.isEmpty(); }, [] { return QString(); });
    EXPECT_TRUE(f.alcancada);
    EXPECT_TRUE(f.ok);
    ASSERT_EQ(diarios().size(), 1);
    EXPECT_EQ(QFileInfo(demo.databaseFolder + diarios()[0]).size(), 0);

    const krd::ResultadoAtualizacaoEvento r = roda("01", krd::TipoAtualizacao::Valor, 5);
    EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    EXPECT_TRUE(r.desfeita.isEmpty()) << r.desfeita.toStdString();
    EXPECT_TRUE(diarios().isEmpty());
    for (int s = 0; s < 2; ++s)
        EXPECT_DOUBLE_EQ(valor(s, "VALOR1"), 110) << s;
}

} // namespace
