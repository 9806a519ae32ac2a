#include "payroll/recalculomes.h"

#include "mes_fixture.h"

#include "platform/dataset/dstable.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace payrolltest {
namespace {

// The demo month as the program has it after the login, with nothing recomputed yet.
class MesDemo : public DemoComModulos {
protected:
    QString tabela(const char *numero) const
    {
        return QStringLiteral("KRDD") + demo.entidade + QLatin1String(numero) + QLatin1Char('.') + demo.mes;
    }

    // MATRICULA -> LIQUIDO of the month's payroll file as python3-dbfread reads it.
    QHash<QString, double> liquidosLidos()
    {
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import dbfread,sys\n"
                                 "for r in dbfread.DBF(sys.argv[1]):\n"
                                 "  print(r['MATRICULA'] + '=' + repr(r['LIQUIDO'] or 0))\n"),
                  demo.databaseFolder + tabela("02")});
        EXPECT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        QHash<QString, double> out;
        for (const QString &linha : QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const qsizetype igual = linha.indexOf(QLatin1Char('='));
            if (igual > 0)
                out.insert(linha.left(igual).trimmed(), linha.mid(igual + 1).toDouble());
        }
        return out;
    }

    // The net pay of a demo servant worked out by hand from the registry: the salary and the servant's
    // events, INSS by the 2007 brackets with its ceiling or the institute's flat 11 % for bond "2", income
    // tax by the 2007 table and the family allowance by its bands.
    struct Servidor {
        QString sistema;
        double salario = 0, numDepSf = 0, numDepIr = 0;
        QList<std::pair<QString, std::pair<double, double>>> eventos; // code -> (PERC, VALOR)
    };
    static double liquidoEsperado(const Servidor &s)
    {
        double remuneracao = s.salario;
        double consignado = 0;
        for (const auto &[codigo, pv] : s.eventos) {
            if (codigo == QLatin1String("02") || codigo == QLatin1String("03"))
                remuneracao += pv.first / 100 * s.salario; // percentage events of the salary
            else if (codigo == QLatin1String("01"))
                remuneracao += pv.second;
            else if (codigo == QLatin1String("50"))
                consignado += pv.second;
        }
        double contribuicao = 0;
        if (s.sistema == QLatin1String("2")) {
            contribuicao = remuneracao * 0.11;
        } else {
            const double taxa = remuneracao <= 868.29    ? 7.65
                                : remuneracao <= 1140.00 ? 8.65
                                : remuneracao <= 1447.14 ? 9.00
                                                         : 11.00;
            contribuicao = std::min(remuneracao * taxa / 100, 318.37);
        }
        const double baseIr = std::max(remuneracao - contribuicao - s.numDepIr * 132.05, 0.0);
        double ir = 0;
        if (baseIr > 2625.12)
            ir = baseIr * 0.275 - 525.19;
        else if (baseIr > 1313.69)
            ir = baseIr * 0.15 - 197.05;
        double familia = 0;
        if (s.sistema != QLatin1String("2") || s.numDepSf > 0) {
            if (remuneracao > 0 && remuneracao <= 449.93)
                familia = s.numDepSf * 23.08;
            else if (remuneracao > 449.93 && remuneracao <= 676.27)
                familia = s.numDepSf * 16.26;
        }
        return remuneracao + familia - contribuicao - ir - consignado;
    }
    // The registrations of the general regime's servants (bond other than "2"), in file order.
    QStringList servidoresDoRegimeGeral()
    {
        QStringList gerais;
        ds::Table p;
        p.setDatabaseName(demo.databaseFolder);
        p.setTableName(tabela("01"));
        p.open();
        for (p.first(); !p.eof(); p.next())
            if (p.fieldByName("SISTEMA")->asString().trimmed() != QLatin1String("2"))
                gerais.append(p.fieldByName("MATRICULA")->asString().trimmed());
        return gerais;
    }
    QHash<QString, Servidor> registro()
    {
        QHash<QString, Servidor> out;
        ds::Table p;
        p.setDatabaseName(demo.databaseFolder);
        p.setTableName(tabela("01"));
        p.open();
        ds::Table c;
        c.setDatabaseName(demo.databaseFolder);
        c.setTableName(tabela("05"));
        c.open();
        ds::Table f;
        f.setDatabaseName(demo.databaseFolder);
        f.setTableName(tabela("02"));
        f.open();
        for (p.first(); !p.eof(); p.next()) {
            Servidor s;
            const QString m = p.fieldByName("MATRICULA")->asString().trimmed();
            s.sistema = p.fieldByName("SISTEMA")->asString().trimmed();
            s.numDepSf = p.fieldByName("NUMDEPSF")->asFloat();
            EXPECT_TRUE(c.locate("CODIGO", p.fieldByName("FUNCAO")->asString().trimmed()));
            s.salario = c.fieldByName("SALARIO")->asFloat();
            EXPECT_TRUE(f.locate("MATRICULA", m));
            s.numDepIr = f.fieldByName("NUMDEPIR")->asFloat();
            for (int n = 1; n <= 9; ++n) {
                const QString cod = f.fieldByName(QStringLiteral("COD%1").arg(n))->asString().trimmed();
                if (!cod.isEmpty())
                    s.eventos.append({cod,
                                      {f.fieldByName(QStringLiteral("PERC%1").arg(n))->asFloat(),
                                       f.fieldByName(QStringLiteral("VALOR%1").arg(n))->asFloat()}});
            }
            out.insert(m, s);
        }
        return out;
    }
};

TEST_F(MesDemo, EveryServantIsRecomputedAndSavedWithTheNetWorkedOutByHand)
{
    const QHash<QString, Servidor> servidores = registro();
    ASSERT_EQ(servidores.size(), 40);

    krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
    QList<int> passos;
    run.progresso = [&](int feitos, int total, const QString &) {
        EXPECT_EQ(total, 40);
        passos.append(feitos);
    };
    const krd::ResultadoRecalculo r = run.executa();

    EXPECT_EQ(r.total, 40);
    EXPECT_EQ(r.recalculados, 40);
    EXPECT_FALSE(r.interrompido);
    EXPECT_TRUE(r.falhas.isEmpty()) << r.falhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(passos.size(), 41);
    EXPECT_EQ(passos.last(), 40);
    EXPECT_TRUE(mensagens.log().isEmpty());

    const QHash<QString, double> liquidos = liquidosLidos();
    ASSERT_EQ(liquidos.size(), 40);
    for (auto it = servidores.cbegin(); it != servidores.cend(); ++it) {
        const double esperado = liquidoEsperado(it.value());
        EXPECT_GT(esperado, 0) << it.key().toStdString();
        // The file keeps two decimals.
        EXPECT_NEAR(liquidos.value(it.key()), esperado, 0.006) << it.key().toStdString();
    }

    // The tables the run borrowed are given back closed, as they were.
    EXPECT_FALSE(cad->ApolloTabFolhaDOS.active());
    EXPECT_FALSE(cad->ApolloTabPessoalDOS.active());
    EXPECT_FALSE(dm->Qry_Cargo.active());
}

// A second registration adds the pay its row has at the aggregating servant's turn: the row the run has
// just saved for it, not what the file held when the run began.
TEST_F(MesDemo, AnAggregatedRegistrationCountsWithThePayTheRunSavedForIt)
{
    const QHash<QString, Servidor> servidores = registro();
    const QStringList gerais = servidoresDoRegimeGeral();
    ASSERT_GE(gerais.size(), 4);
    // Two aggregating servants, each with a second registration; the second registrations are placed after
    // them in the file, so only the run's order (R/INSS first) computes them before their aggregators.
    const QString agregador1 = gerais.at(0), agregador2 = gerais.at(1);
    const QString agregada1 = gerais.at(2), agregada2 = gerais.at(3);
    {
        ds::Table p;
        p.setDatabaseName(demo.databaseFolder);
        p.setTableName(tabela("01"));
        p.open();
        const QList<std::pair<QString, QString>> obs{{agregador1, "#MAT2#" + agregada1},
                                                     {agregador2, "#MAT3#" + agregada2},
                                                     {agregada1, "S/D S/IR R/INSS"},
                                                     {agregada2, "S/D S/IR R/INSS"}};
        for (const auto &[m, o] : obs) {
            ASSERT_TRUE(p.locate("MATRICULA", m));
            p.edit();
            p.fieldByName("OBS")->setValue(o);
            p.post();
        }
        // A stale total on the second registrations: it must not be what is added.
        ds::Table f;
        f.setDatabaseName(demo.databaseFolder);
        f.setTableName(tabela("02"));
        f.open();
        for (const QString &m : {agregada1, agregada2}) {
            ASSERT_TRUE(f.locate("MATRICULA", m));
            f.edit();
            f.fieldByName("REMUNTOT")->setValue(99999.0);
            f.post();
        }
    }

    krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
    const krd::ResultadoRecalculo r = run.executa();
    EXPECT_TRUE(r.falhas.isEmpty()) << r.falhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.recalculados, 40);

    ds::Table f;
    f.setDatabaseName(demo.databaseFolder);
    f.setTableName(tabela("02"));
    f.open();
    auto coluna = [&](const QString &m, const char *campo) {
        EXPECT_TRUE(f.locate("MATRICULA", m)) << m.toStdString();
        return f.fieldByName(campo)->asFloat();
    };
    for (const auto &[agregador, agregada] :
         {std::pair{agregador1, agregada1}, std::pair{agregador2, agregada2}}) {
        const double propria = coluna(agregador, "REMUNTOT");
        const double daOutra = coluna(agregada, "REMUNTOT");
        EXPECT_LT(daOutra, 99999.0);
        EXPECT_GT(daOutra, 0);
        const double base = propria + daOutra;
        const double taxa = base <= 868.29 ? 7.65 : base <= 1140.00 ? 8.65 : base <= 1447.14 ? 9.00 : 11.00;
        EXPECT_NEAR(coluna(agregador, "INSS"), std::min(base * taxa / 100, 318.37), 0.006)
            << agregador.toStdString();
        // The second registration itself pays no INSS (S/D).
        EXPECT_EQ(coluna(agregada, "INSS"), 0);
    }
}

// A dismissed servant is left as he is; a payroll row without its personnel row is listed; a registration
// named as a second one without being marked "R/INSS" adds nothing to the one that names it.
TEST_F(MesDemo, DismissedUnregisteredAndUnmarkedSecondRegistrationsAreToldApart)
{
    const QStringList gerais = servidoresDoRegimeGeral();
    ASSERT_GE(gerais.size(), 4);
    const QString demitido = gerais.at(0), semCadastro = gerais.at(1);
    const QString agregador = gerais.at(2), naoMarcada = gerais.at(3);
    const QHash<QString, double> antes = liquidosLidos();
    {
        ds::Table p;
        p.setDatabaseName(demo.databaseFolder);
        p.setTableName(tabela("01"));
        p.open();
        const QList<std::pair<QString, QString>> obs{
            {demitido, "DEMISSAO"}, {agregador, "#MAT2#" + naoMarcada}, {naoMarcada, "S/D S/IR"}};
        for (const auto &[m, o] : obs) {
            ASSERT_TRUE(p.locate("MATRICULA", m));
            p.edit();
            p.fieldByName("OBS")->setValue(o);
            p.post();
        }
        ASSERT_TRUE(p.locate("MATRICULA", semCadastro));
        p.remove();
    }

    krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
    const krd::ResultadoRecalculo r = run.executa();
    EXPECT_EQ(r.total, 40);
    EXPECT_EQ(r.recalculados, 38);
    EXPECT_EQ(r.demitidos, 1);
    EXPECT_EQ(r.falhas, QStringList{semCadastro + QStringLiteral(" - : Servidor não encontrado no cadastro")});

    const QHash<QString, double> depois = liquidosLidos();
    EXPECT_EQ(depois.value(demitido), antes.value(demitido));
    EXPECT_EQ(depois.value(semCadastro), antes.value(semCadastro));
    ds::Table f;
    f.setDatabaseName(demo.databaseFolder);
    f.setTableName(tabela("02"));
    f.open();
    ASSERT_TRUE(f.locate("MATRICULA", agregador));
    const double base = f.fieldByName("REMUNTOT")->asFloat();
    const double taxa = base <= 868.29 ? 7.65 : base <= 1140.00 ? 8.65 : base <= 1447.14 ? 9.00 : 11.00;
    EXPECT_NEAR(f.fieldByName("INSS")->asFloat(), std::min(base * taxa / 100, 318.37), 0.006);
}

// Each payroll row is joined to the personnel rows of the same registration, whatever blanks surround it in
// either table and however many registrations the payroll has that the personnel does not know (each of those
// is listed); the name and the marks are those of the registration's last personnel row.
TEST_F(MesDemo, EachPayrollRowIsJoinedToItsRegistrationsPersonnelRows)
{
    const QStringList gerais = servidoresDoRegimeGeral();
    ASSERT_GE(gerais.size(), 3);
    const QString comBrancos = gerais.at(1), repetido = gerais.at(2);
    QString semCadastro;
    const QString novaMatricula = QStringLiteral("77-1");
    constexpr int kSemCadastro = 150; // more registrations than the personnel has rows
    {
        ds::Table p;
        p.setDatabaseName(demo.databaseFolder);
        p.setTableName(tabela("01"));
        p.open();
        // A deleted row before the others: the rows that follow are no longer at their record's number.
        p.first();
        semCadastro = p.fieldByName("MATRICULA")->asString().trimmed();
        ASSERT_NE(semCadastro, comBrancos);
        ASSERT_NE(semCadastro, repetido);
        p.remove();
        ASSERT_TRUE(p.locate("MATRICULA", comBrancos));
        p.edit();
        p.fieldByName("MATRICULA")->setValue(QStringLiteral(" ") + novaMatricula);
        p.post();
        // A second personnel row of the same registration, at the end: his name and his marks are its.
        ASSERT_TRUE(p.locate("MATRICULA", repetido));
        const QString funcao = p.fieldByName("FUNCAO")->asString();
        p.append();
        p.fieldByName("MATRICULA")->setValue(repetido);
        p.fieldByName("FUNCAO")->setValue(funcao);
        p.fieldByName("NOME")->setValue(QStringLiteral("NOME DA ÚLTIMA FICHA"));
        p.fieldByName("OBS")->setValue(QStringLiteral("DEMISSAO"));
        p.post();

        ds::Table f;
        f.setDatabaseName(demo.databaseFolder);
        f.setTableName(tabela("02"));
        f.open();
        // His payroll row comes after all the others, and the row he had is left to a registration nobody
        // has.
        ASSERT_TRUE(f.locate("MATRICULA", comBrancos));
        QVariantList linha;
        for (int i = 0; i < f.fieldCount(); ++i)
            linha.append(f.field(i)->value());
        f.edit();
        f.fieldByName("MATRICULA")->setValue(QStringLiteral("X-VELHA"));
        f.post();
        for (int i = 0; i < kSemCadastro; ++i) {
            f.append();
            f.fieldByName("MATRICULA")->setValue(QStringLiteral("X%1").arg(i, 4, 10, QLatin1Char('0')));
            f.post();
        }
        f.appendRecord(linha);
        f.edit();
        f.fieldByName("MATRICULA")->setValue(novaMatricula + QStringLiteral("  "));
        f.post();
    }
    // What the screen shows of each servant: MATRICULA - NOME of the last personnel row of his registration.
    QHash<QString, QString> nomes;
    {
        ds::Table p;
        p.setDatabaseName(demo.databaseFolder);
        p.setTableName(tabela("01"));
        p.open();
        for (p.first(); !p.eof(); p.next())
            nomes.insert(p.fieldByName("MATRICULA")->asString().trimmed(),
                         p.fieldByName("NOME")->asString().trimmed());
    }
    ASSERT_EQ(nomes.value(repetido), QStringLiteral("NOME DA ÚLTIMA FICHA"));
    QStringList esperados,
        falhasEsperadas{semCadastro + QStringLiteral(" - : Servidor não encontrado no cadastro")};
    {
        ds::Table f;
        f.setDatabaseName(demo.databaseFolder);
        f.setTableName(tabela("02"));
        f.open();
        for (f.first(); !f.eof(); f.next()) {
            const QString m = f.fieldByName("MATRICULA")->asString().trimmed();
            esperados.append(m + QStringLiteral(" - ") + nomes.value(m));
            if (m.startsWith(QLatin1Char('X')))
                falhasEsperadas.append(m + QStringLiteral(" - : Servidor não encontrado no cadastro"));
        }
    }

    krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
    QStringList mostrados;
    run.progresso = [&](int, int, const QString &servidor) {
        if (!servidor.isEmpty())
            mostrados.append(servidor);
    };
    const krd::ResultadoRecalculo r = run.executa();

    EXPECT_EQ(r.total, 40 + kSemCadastro + 1);
    EXPECT_EQ(r.demitidos, 1);
    EXPECT_EQ(r.recalculados, 38);
    QStringList falhas = r.falhas;
    falhas.sort();
    falhasEsperadas.sort();
    EXPECT_EQ(falhas, falhasEsperadas);
    EXPECT_EQ(mostrados, esperados);
    const QHash<QString, double> liquidos = liquidosLidos();
    EXPECT_GT(liquidos.value(novaMatricula), 0);
}

TEST_F(MesDemo, AFailingServantIsListedAndTheOthersAreStillSaved)
{
    // The first servant carries an event the catalogue does not know: his save is refused.
    ds::Table f;
    f.setDatabaseName(demo.databaseFolder);
    f.setTableName(tabela("02"));
    f.open();
    f.first();
    const QString ruim = f.fieldByName("MATRICULA")->asString().trimmed();
    f.edit();
    f.fieldByName("COD9")->setValue(QStringLiteral("ZZ"));
    f.fieldByName("VALOR9")->setValue(10.0);
    f.post();
    f.close();

    krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
    const krd::ResultadoRecalculo r = run.executa();

    EXPECT_EQ(r.recalculados, 39);
    ASSERT_EQ(r.falhas.size(), 1);
    EXPECT_TRUE(r.falhas.at(0).startsWith(ruim)) << r.falhas.at(0).toStdString();
    // The refusal goes to the summary with his name, not to a message box in the middle of the run.
    EXPECT_TRUE(r.falhas.at(0).contains(QLatin1String("ZZ"))) << r.falhas.at(0).toStdString();
    EXPECT_TRUE(mensagens.log().isEmpty()) << mensagens.texts().join("\n").toStdString();

    const QHash<QString, double> liquidos = liquidosLidos();
    EXPECT_EQ(liquidos.value(ruim), 0);
    EXPECT_EQ(std::count_if(liquidos.cbegin(), liquidos.cend(), [](double v) { return v > 0; }), 39);
}

// The run holds the payroll records of the servants it is computing, so that another workstation cannot change
// one between its read and its save; a record another workstation holds before the run costs only that servant,
// and nothing stays held afterwards.
TEST_F(MesDemo, TheRunHoldsThePayrollRecordsItSavesAndGivesThemBack)
{
    auto outra = xbase::Table::open(demo.databaseFolder + tabela("02"));
    const int registros = outra->recordCount();
    const auto livres = [&] {
        QList<int> out;
        for (int r = 1; r <= registros; ++r)
            try {
                outra->lockRecord(r);
                outra->unlockRecord(r);
                out << r;
            } catch (const xbase::RecordInUse &) {
            }
        return out;
    };
    const QString presa = outra->value(3, outra->fieldIndex("MATRICULA")).toString();
    std::string antes, depois;
    outra->recordBytes(3, antes);
    outra->lockRecord(3);
    {
        krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
        const krd::ResultadoRecalculo r = run.executa();
        EXPECT_EQ(r.recalculados, 39);
        ASSERT_EQ(r.falhas.size(), 1);
        EXPECT_TRUE(r.falhas.at(0).startsWith(presa)) << r.falhas.at(0).toStdString();
        outra->forgetBufferedRecords();
        outra->recordBytes(3, depois);
        EXPECT_EQ(depois, antes);
    }
    outra->unlockRecord(3);
    EXPECT_EQ(livres().size(), registros);

    krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
    QList<int> livresNoMeio;
    run.progresso = [&](int feitos, int total, const QString &) {
        if (feitos == total / 2)
            livresNoMeio = livres();
    };
    const krd::ResultadoRecalculo r = run.executa();
    EXPECT_EQ(r.recalculados, 40);
    EXPECT_EQ(livresNoMeio, QList<int>());
    EXPECT_EQ(livres().size(), registros);
    EXPECT_GT(liquidosLidos().value(presa), 0);
}

// The saves of a batch reach the file together when the batch is let go. When that write fails, none of the
// batch's servants counts as recalculated: each is listed with the error and keeps his stored row (the demo's
// forty servants make one batch). Started again, the run recalculates everyone.
TEST_F(MesDemo, ABatchWhoseWriteFailsIsNotCountedAsRecalculated)
{
    const QString folha = demo.databaseFolder + tabela("02");
    QHash<QString, std::string> antes;
    {
        auto t = xbase::Table::open(folha);
        for (int r = 1; r <= t->recordCount(); ++r)
            t->recordBytes(r, antes[t->value(r, t->fieldIndex("MATRICULA")).toString()]);
    }
    bool falhou = false;
    xbase::io::setFaultHook([&](xbase::io::Op op, const QString &p) {
        if (op != xbase::io::Op::Write || falhou || QFileInfo(p).fileName() != QFileInfo(folha).fileName())
            return xbase::io::Fault::None;
        falhou = true;
        return xbase::io::Fault::Fail;
    });
    struct Solta {
        ~Solta() { xbase::io::setFaultHook({}); }
    } solta;
    krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
    const krd::ResultadoRecalculo r = run.executa();
    ASSERT_TRUE(falhou);
    ASSERT_FALSE(r.falhas.isEmpty());
    EXPECT_EQ(r.recalculados + r.demitidos + int(r.falhas.size()), r.total);
    auto t = xbase::Table::open(folha);
    for (const QString &falha : r.falhas) {
        EXPECT_TRUE(falha.contains(QLatin1String("Erro ao ler ou gravar")) && falha.contains(QLatin1String("write failed")))
            << falha.toStdString();
        const QString matricula = falha.section(QStringLiteral(" - "), 0, 0);
        const QList<int> registro = t->find({t->fieldIndex("MATRICULA")}, {matricula});
        ASSERT_EQ(registro.size(), 1) << matricula.toStdString();
        std::string agora;
        t->recordBytes(registro.at(0), agora);
        EXPECT_EQ(agora, antes.value(matricula)) << matricula.toStdString();
    }
    for (const QString &aviso : r.avisos)
        EXPECT_FALSE(std::any_of(r.falhas.cbegin(), r.falhas.cend(), [&aviso](const QString &f) {
            return aviso.section(QLatin1Char(':'), 0, 0) == f.section(QLatin1Char(':'), 0, 0);
        })) << aviso.toStdString();

    krd::RecalculoMes again(krd::fontesRecalculoDosModulos());
    const krd::ResultadoRecalculo r2 = again.executa();
    EXPECT_EQ(r2.recalculados, r.total - r.demitidos);
    EXPECT_TRUE(r2.falhas.isEmpty());
}

TEST_F(MesDemo, AStopKeepsTheServantsAlreadyDone)
{
    krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
    int feitos = 0;
    run.progresso = [&](int n, int, const QString &) { feitos = n; };
    run.interromper = [&] { return feitos + 1 == 5; };
    const krd::ResultadoRecalculo r = run.executa();

    EXPECT_TRUE(r.interrompido);
    EXPECT_EQ(r.recalculados, 5);
    const QHash<QString, double> liquidos = liquidosLidos();
    EXPECT_EQ(std::count_if(liquidos.cbegin(), liquidos.cend(), [](double v) { return v > 0; }), 5);
}

TEST_F(MesDemo, AMonthWithoutItsINSSTableStopsBeforeAnyServant)
{
    ASSERT_TRUE(QFile::remove(demo.databaseFolder + QStringLiteral("KRDD9907.") + demo.mes));
    krd::RecalculoMes run(krd::fontesRecalculoDosModulos());
    int chamadas = 0;
    run.progresso = [&](int, int, const QString &) { ++chamadas; };
    EXPECT_THROW(run.executa(), krd::SilentAbort);
    EXPECT_EQ(chamadas, 0);
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().at(0).kind, 6);
    EXPECT_FALSE(cad->ApolloTabFolhaDOS.active());
}

} // namespace
} // namespace payrolltest
