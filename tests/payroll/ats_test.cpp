#include "payroll/ats.h"

#include "mes_fixture.h"

#include "data/reserva_registro.h"
#include "platform/xbase/io.h"
#include "platform/dataset/dstable.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using payrolltest::Valores;

// The demo month of March with three servants, worked as March 2006, and an entity that pays the three
// bonuses: "04" yearly, "T3" three-yearly and "Q5" five-yearly, each to bonds 1 and 2. Every servant starts
// with bond 9 (no bonus), an empty OBS and no events; a test gives each what it needs.
class ATS : public payrolltest::DemoComModulos {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(preparaDemo({3, 3, 7}));
        ASSERT_EQ(demo.mes, "MAR");
        sessao.setAno("2006");
        complemento({{"CODANUENIO", "04"},
                     {"VINCANUENI", "12"},
                     {"CODTRIENIO", "T3"},
                     {"VINCTRIENI", "12"},
                     {"CODQUIQUEN", "Q5"},
                     {"VINCQUIQUE", "12"}});
        evento("T3", {{"DESCRICAO", "TRIENIO"}});
        evento("Q5", {{"DESCRICAO", "QUINQUENIO"}});
        for (int s = 0; s < 3; ++s) {
            servidor(s, {{"SISTEMA", "9"}, {"OBS", ""}});
            folha(s, {{"SALARIO", 1000.0}});
        }
    }
    void TearDown() override
    {
        xbase::io::setFaultHook({});
        DemoComModulos::TearDown();
    }

    QString arquivo(const char *tabela) const
    {
        return QStringLiteral("KRDD") + demo.entidade + QLatin1String(tabela) + QLatin1Char('.') + demo.mes;
    }
    // Writes columns of a row of a table of the database folder (row `linha`, 0-based), through a table of
    // its own so that the program's datasets read it afresh.
    void gravaLinha(const QString &nome, int linha, Valores valores, bool limpaSlots = false)
    {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName(nome);
        t.open();
        t.setRecNo(linha + 1);
        t.edit();
        if (limpaSlots)
            for (const auto &f : t.fields())
                for (const char *p : {"COD", "PERC", "VALOR", "QUANT", "TEMPO"})
                    if (f->name().startsWith(QLatin1String(p)) && f->name().size() <= int(qstrlen(p)) + 2 &&
                        f->name().mid(int(qstrlen(p))).toInt() > 0)
                        f->setValue(QVariant());
        for (const auto &[campo, valor] : valores)
            t.fieldByName(QLatin1String(campo))->setValue(valor);
        t.post();
    }
    void servidor(int s, Valores valores) { gravaLinha(arquivo("01"), s, valores); }
    // Sets the payroll row's columns after emptying every slot.
    void folha(int s, Valores valores) { gravaLinha(arquivo("02"), s, valores, true); }
    void complemento(Valores valores) { gravaLinha(QStringLiteral("KRDW9903.DBF"), 0, valores); }
    // Adds or changes an event of the catalogue.
    void evento(const char *codigo, Valores valores)
    {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName(QStringLiteral("KRDD9910.DBF"));
        t.open();
        if (!t.locate("CODIGO", QLatin1String(codigo))) {
            t.append();
            t.fieldByName("CODIGO")->setValue(QLatin1String(codigo));
            t.fieldByName("NATUREZA")->setValue(QStringLiteral("P"));
            t.fieldByName("INCIDEATS")->setValue(QStringLiteral("N"));
        } else {
            t.edit();
        }
        for (const auto &[campo, valor] : valores)
            t.fieldByName(QLatin1String(campo))->setValue(valor);
        t.post();
    }

    krd::ResultadoATS roda()
    {
        dm->Qry_Proventos.closeIfActive(); // the catalogue as the tests left it
        krd::ProcessamentoATS ats(krd::fontesATSDosModulos());
        return ats.ProcessaATS();
    }

    // The servant's slots as stored: "COD PERC% xQUANT =VALOR" for each slot with a code, in slot order.
    QStringList slotsDe(int s)
    {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName(arquivo("02"));
        t.open();
        t.setRecNo(s + 1);
        QStringList out;
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17}) {
            const QString cod = t.fieldByName(QStringLiteral("COD%1").arg(n))->asString().trimmed();
            if (cod.isEmpty())
                continue;
            out << QStringLiteral("%1 %2% x%3 =%4")
                       .arg(cod)
                       .arg(t.fieldByName(QStringLiteral("PERC%1").arg(n))->asFloat())
                       .arg(t.fieldByName(QStringLiteral("QUANT%1").arg(n))->asFloat())
                       .arg(t.fieldByName(QStringLiteral("VALOR%1").arg(n))->asFloat());
        }
        return out;
    }
    QByteArray bytesFolha()
    {
        QFile f(demo.databaseFolder + arquivo("02"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST(AnosDeServico, TheAnniversaryMonthCounts)
{
    const struct {
        int mesInicio, anoInicio, mes, ano, anos;
    } casos[] = {
        {3, 2001, 3, 2006, 5},  // admission 10/03/2001 in MAR 2006
        {3, 2001, 2, 2006, 4},  // ... in FEV 2006
        {3, 2001, 12, 2006, 5}, //
        {12, 2005, 1, 2006, 0}, //
        {1, 2007, 3, 2006, -1}, // a start after the working month
    };
    for (const auto &c : casos)
        EXPECT_EQ(krd::ProcessamentoATS::anosCompletos(c.mesInicio, c.anoInicio, c.mes, c.ano), c.anos)
            << c.mesInicio << "/" << c.anoInicio << " in " << c.mes << "/" << c.ano;
}

TEST(ParametrosATS, ReadFromTheCatalogueObs)
{
    const struct {
        const char *obs;
        int inicio, limite, ano;
    } casos[] = {
        {"", 0, 999, 0},
        {"/INI=02", 2, 999, 0},
        {"/LIM=010", 0, 10, 0},
        {"/HE /INI=01/LIM=035 /ANO=1995", 1, 35, 1995},
        {"/LIM=1X0 /INI=2", 0, 999, 0}, // not the fixed number of digits: the defaults
    };
    for (const auto &c : casos) {
        const auto p = krd::ProcessamentoATS::leParametros(QLatin1String(c.obs));
        EXPECT_EQ(p.inicio, c.inicio) << c.obs;
        EXPECT_EQ(p.limite, c.limite) << c.obs;
        EXPECT_EQ(p.ano, c.ano) << c.obs;
    }
}

TEST_F(ATS, YearlyBonusCountsCompletedYearsWithItsParameters)
{
    const struct {
        const char *admissao;
        const char *obsEvento;
        const char *esperado;
    } casos[] = {
        {"2001-03-10", "", "04 5% x5 =50"},            // MAR 2006: 5 years
        {"2001-04-10", "", "04 4% x4 =40"},            // the anniversary month not reached: 4
        {"1999-03-10", "/INI=02", "04 5% x5 =50"},     // 7 years, 2 not counted
        {"1992-03-10", "/LIM=010", "04 10% x10 =100"}, // 14 years, at most 10
        {"1999-03-10", "/ANO=2003", "04 3% x3 =30"},   // counting starts in 2003
        {"2005-03-10", "/INI=02", ""},                 // 1 year, 2 not counted: nothing
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.admissao) + " " + c.obsEvento);
        evento("04", {{"OBS", QLatin1String(c.obsEvento)}});
        servidor(0, {{"SISTEMA", "2"}, {"DTADMISSAO", QDate::fromString(c.admissao, Qt::ISODate)}});
        complemento({{"CODTRIENIO", ""}, {"CODQUIQUEN", ""}});
        const krd::ResultadoATS r = roda();
        EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_EQ(slotsDe(0).join(", "), QLatin1String(c.esperado));
    }
}

TEST_F(ATS, EightYearsGiveTheThreeAndFiveYearlyBonuses)
{
    servidor(0, {{"SISTEMA", "1"}, {"DTADMISSAO", QDate(1998, 1, 5)}});
    folha(0, {{"SALARIO", 2000.0}, {"COD1", "52"}, {"VALOR1", 30.0}});
    const krd::ResultadoATS r = roda();
    EXPECT_EQ(r.processados, 3); // the other two have no bond entitled
    EXPECT_EQ(r.gravados, 3);
    EXPECT_EQ(slotsDe(0), (QStringList{"52 0% x0 =30", "04 8% x8 =160", "T3 6% x2 =120", "Q5 5% x1 =100"}));
    EXPECT_TRUE(r.avisos.isEmpty()) << r.avisos.join("\n").toStdString();
}

TEST_F(ATS, TheBaseTakesTheMarkedColumnsAndTheEventsThatCount)
{
    // SALARIO 2000 with "/HE" and ValExtras 300 at 5 % gives 115.
    evento("04", {{"OBS", "/HE"}});
    complemento({{"CODTRIENIO", ""}, {"CODQUIQUEN", ""}});
    servidor(0, {{"SISTEMA", "2"}, {"DTADMISSAO", QDate(2001, 3, 10)}});
    folha(0, {{"SALARIO", 2000.0}, {"VALEXTRAS", 300.0}, {"VALAULAS", 500.0}});
    roda();
    EXPECT_EQ(slotsDe(0), QStringList{"04 5% x5 =115"});

    // Negative columns never lower it; an event whose catalogue says INCIDEATS "S" joins it.
    evento("04", {{"OBS", "/HE/AU"}});
    evento("01", {{"INCIDEATS", "S"}});
    folha(0, {{"SALARIO", 2000.0},
              {"VALEXTRAS", 300.0},
              {"VALEXTRA1", -50.0},
              {"VALAULAS", 500.0},
              {"COD1", "01"},
              {"VALOR1", 200.0},
              {"COD2", "52"},
              {"VALOR2", 1000.0}});
    roda();
    EXPECT_EQ(slotsDe(0), (QStringList{"01 0% x0 =200", "52 0% x0 =1000", "04 5% x5 =150"}));

    // ValorATS of the current row on its own.
    cad->ApolloTabFolhaDOS.setTableName(arquivo("02"));
    cad->ApolloTabFolhaDOS.open();
    krd::ProcessamentoATS ats(krd::fontesATSDosModulos());
    EXPECT_DOUBLE_EQ(ats.ValorATS("04", 10), 300.0); // the bonus slot itself does not count (INCIDEATS "N")
    cad->ApolloTabFolhaDOS.close();
}

TEST_F(ATS, ExemptServantsKeepTheirSlotsAndNothingDuplicates)
{
    // 0: "N/ATS" keeps an earlier yearly slot and gets nothing new.
    servidor(0, {{"SISTEMA", "2"}, {"DTADMISSAO", QDate(1998, 1, 5)}, {"OBS", "N/ATS"}});
    folha(0, {{"COD1", "04"}, {"PERC1", 2.0}, {"QUANT1", 2}, {"VALOR1", 20.0}});
    // 1: "N/ANU" keeps his earlier yearly slot; the other two are written once, however often the run goes.
    servidor(1, {{"SISTEMA", "2"}, {"DTADMISSAO", QDate(1998, 1, 5)}, {"OBS", "N/ANU"}});
    folha(1,
          {{"COD1", "04"}, {"PERC1", 2.0}, {"QUANT1", 2}, {"VALOR1", 20.0}, {"COD2", "T3"}, {"VALOR2", 9.0}});
    // 2: dismissed: his bonus slots go, none is written.
    servidor(2, {{"SISTEMA", "2"}, {"DTADMISSAO", QDate(1998, 1, 5)}, {"OBS", "DEMISSAO"}});
    folha(2, {{"COD1", "T3"}, {"VALOR1", 9.0}, {"COD2", "52"}, {"VALOR2", 15.0}});

    for (int vez = 1; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        const krd::ResultadoATS r = roda();
        EXPECT_EQ(r.processados, 1);
        EXPECT_EQ(slotsDe(0), QStringList{"04 2% x2 =20"});
        EXPECT_EQ(slotsDe(1), (QStringList{"04 2% x2 =20", "T3 6% x2 =60", "Q5 5% x1 =50"}));
        EXPECT_EQ(slotsDe(2), QStringList{"52 0% x0 =15"});
    }
}

TEST_F(ATS, ASecondRunLeavesThePayrollFileByteIdentical)
{
    evento("04", {{"OBS", "/LIM=010"}, {"INCIDEATS", "S"}});
    evento("01", {{"INCIDEATS", "S"}});
    servidor(0, {{"SISTEMA", "1"}, {"DTADMISSAO", QDate(1990, 7, 1)}});
    folha(0, {{"SALARIO", 1234.56}, {"COD1", "01"}, {"VALOR1", 77.77}, {"COD3", "52"}, {"VALOR3", 5.0}});
    servidor(1, {{"SISTEMA", "2"}, {"OBS", "#ATS=15022003 N/TRI"}});
    folha(1, {{"SALARIO", 987.65}, {"COD1", "T3"}, {"VALOR1", 11.0}, {"COD2", "04"}, {"VALOR2", 1.0}});
    servidor(2, {{"SISTEMA", "2"}, {"DTADMISSAO", QDate(2000, 3, 1)}});
    folha(2, {{"SALARIO", 3333.33}});

    roda();
    const QByteArray umaVez = bytesFolha();
    EXPECT_EQ(slotsDe(1), (QStringList{"T3 0% x0 =11", "04 3% x3 =29.63"})); // since 15/02/2003: 3 years
    const krd::ResultadoATS r = roda();
    EXPECT_EQ(r.linhasGravadas, 3);
    EXPECT_EQ(bytesFolha(), umaVez);

    // An independent reader sees the bonuses where they were written: servant 0 has 15 years (10 counted for
    // the yearly bonus, whose 131.233 joins the base of the other two: 1443.563 at 15 %).
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c",
              "import dbfread,sys\n"
              "for r in dbfread.DBF(sys.argv[1]):\n"
              "  print(' '.join('%s:%s:%s:%s' % (r['COD%d'%n], r['PERC%d'%n], r['QUANT%d'%n], r['VALOR%d'%n])"
              " for n in range(1,10) if r['COD%d'%n].strip()))\n",
              demo.databaseFolder + arquivo("02")});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(),
              "01:None:None:77.77 04:10.0:10:131.23 52:None:None:5.0 T3:15.0:5:216.53 Q5:15.0:3:216.53\n"
              "T3:None:None:11.0 04:3.0:3:29.63\n"
              "04:6.0:6:200.0 T3:6.0:2:212.0 Q5:5.0:1:176.67")
        << py.readAllStandardError().toStdString();
}

TEST_F(ATS, ServantsThatCannotGetTheirBonusAreListedAndLeftWhole)
{
    // No start date at all; a "#ATS=" that is no date; every slot taken.
    servidor(0, {{"SISTEMA", "2"}, {"DTADMISSAO", QVariant()}});
    folha(0, {{"COD1", "04"}, {"VALOR1", 20.0}});
    servidor(1, {{"SISTEMA", "2"}, {"OBS", "#ATS=3102AB01"}, {"DTADMISSAO", QDate(2000, 1, 1)}});
    servidor(2, {{"SISTEMA", "2"}, {"DTADMISSAO", QDate(1998, 1, 5)}});
    Valores cheia = {{"COD1", "52"}, {"COD2", "52"}, {"COD3", "52"}, {"COD4", "52"}, {"COD5", "52"},
                     {"COD6", "52"}, {"COD7", "52"}, {"COD8", "52"}, {"COD9", "52"}};
    folha(2, cheia);
    sessao.EventosEstendidos = false;

    krd::ResultadoATS r = roda();
    EXPECT_EQ(slotsDe(0), QStringList{"04 0% x0 =20"});
    EXPECT_TRUE(slotsDe(1).isEmpty());
    EXPECT_EQ(slotsDe(2).size(), 9);
    ASSERT_EQ(r.avisos.size(), 5) << r.avisos.join("\n").toStdString();
    EXPECT_TRUE(r.avisos[0].endsWith(": sem data de início do tempo de serviço"));
    EXPECT_TRUE(r.avisos[1].endsWith(": sem data de início do tempo de serviço"));
    EXPECT_TRUE(r.avisos[2].endsWith(": sem espaço para o evento 04"));
    EXPECT_TRUE(r.avisos[4].endsWith(": sem espaço para o evento Q5"));

    // With the extended slots the bonuses go to 11, 12 and 13.
    sessao.EventosEstendidos = true;
    r = roda();
    EXPECT_EQ(slotsDe(2).mid(9), (QStringList{"04 8% x8 =80", "T3 6% x2 =60", "Q5 5% x1 =50"}));
    EXPECT_EQ(r.avisos.size(), 2);
}

TEST_F(ATS, AnEntityWithoutBonusesChangesNothing)
{
    complemento({{"CODANUENIO", ""}, {"CODTRIENIO", ""}, {"CODQUIQUEN", ""}});
    servidor(0, {{"SISTEMA", "2"}, {"DTADMISSAO", QDate(1998, 1, 5)}});
    const QByteArray antes = bytesFolha();
    const krd::ResultadoATS r = roda();
    EXPECT_TRUE(r.semEventos);
    EXPECT_EQ(bytesFolha(), antes);
}

// All or nothing: a failure or a stop puts back every row already written; a row held elsewhere refuses the
// whole pass before any is written, naming the holder in the operator's words.
TEST_F(ATS, AStopAFailureOrAHeldRowLeavesThePayrollAsItWas)
{
    for (int s = 0; s < 3; ++s)
        servidor(s, {{"SISTEMA", "2"}, {"DTADMISSAO", QDate(1998, 1, 5)}});
    const QByteArray antes = bytesFolha();

    // One write to the payroll file fails once the third row is reached.
    bool falhar = false;
    const QString caminho = demo.databaseFolder + arquivo("02");
    xbase::io::setFaultHook([&](xbase::io::Op op, const QString &path) {
        if (falhar && op == xbase::io::Op::Write && path.compare(caminho, Qt::CaseInsensitive) == 0) {
            falhar = false;
            return xbase::io::Fault::Fail;
        }
        return xbase::io::Fault::None;
    });
    dm->Qry_Proventos.closeIfActive();
    krd::ProcessamentoATS ats(krd::fontesATSDosModulos());
    ats.progresso = [&](int feitos, int, const QString &) {
        if (feitos == 2)
            falhar = true;
    };
    krd::ResultadoATS r = ats.ProcessaATS();
    xbase::io::setFaultHook({});
    EXPECT_TRUE(r.interrompido);
    EXPECT_EQ(r.linhasGravadas, 0);
    EXPECT_FALSE(r.erro.isEmpty());
    EXPECT_EQ(bytesFolha(), antes);
    EXPECT_FALSE(cad->ApolloTabFolhaDOS.active()); // given back closed, as it was

    // A stop after the first row.
    krd::ProcessamentoATS parar(krd::fontesATSDosModulos());
    parar.interromper = [] { return true; };
    r = parar.ProcessaATS();
    EXPECT_TRUE(r.interrompido);
    EXPECT_EQ(r.linhasGravadas, 0);
    EXPECT_EQ(bytesFolha(), antes);

    // The third row held by another workstation's events page.
    {
        ds::Table outra;
        outra.setDatabaseName(demo.databaseFolder);
        outra.setTableName(arquivo("02"));
        outra.open();
        outra.setRecNo(3);
        krd::ReservaRegistro reserva;
        reserva.reserva(outra, QStringLiteral("MARIA"));
        r = roda();
        EXPECT_TRUE(r.erro.startsWith(QStringLiteral("Nada foi gravado: "))) << r.erro.toStdString();
        EXPECT_TRUE(r.erro.contains(QStringLiteral("está sendo alterado por MARIA na estação "))) << r.erro.toStdString();
        EXPECT_FALSE(r.erro.contains(QStringLiteral("in use"))) << r.erro.toStdString();
        EXPECT_EQ(r.linhasGravadas, 0);
        EXPECT_EQ(bytesFolha(), antes);
    }
    // Free again: every row gets its bonuses.
    r = roda();
    EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    EXPECT_EQ(r.linhasGravadas, 3);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(slotsDe(s).size(), 3);
}

// While the bonus runs, a refusal of any row of the payroll names who runs it; nobody once it ended.
TEST_F(ATS, WhileItRunsARefusalNamesWhoRunsIt)
{
    const QString caminho = demo.databaseFolder + arquivo("02");
    QStringList vistos;
    krd::ProcessamentoATS ats(krd::fontesATSDosModulos());
    ats.progresso = [&](int feitos, int, const QString &) {
        if (feitos == 1)
            vistos << krd::ReservaRegistro::detentor(caminho, 3).usuario;
    };
    EXPECT_TRUE(ats.ProcessaATS().erro.isEmpty());
    EXPECT_EQ(vistos, QStringList({"ADMIN"}));
    EXPECT_TRUE(krd::ReservaRegistro::detentor(caminho, 3).usuario.isEmpty());
}

} // namespace
