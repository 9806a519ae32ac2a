// The build of the year's remuneration items on a small folder of its own.
#include "registry/itens_remuneratorios.h"
#include "data/tablenames.h"

#include "platform/xbase/table.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using xbase::FieldDef;
using xbase::FieldType;

FieldDef c(const char *n, int len)
{
    return {QString::fromLatin1(n), FieldType::Character, len, 0};
}
// Amount columns are 12 wide with 2 decimals, so values such as 1000.0 or 80.0 keep their cents.
FieldDef n(const char *nome)
{
    return {QString::fromLatin1(nome), FieldType::Numeric, 12, 2};
}

// Fixture with a temporary directory per test, so no test sees the tables of another. SetUp leaves
// a catalogue and an empty items table; a test adds its payroll, termination and 13th tables, runs
// executa, then reads the items table back from disk.
class Itens : public ::testing::Test {
public:
    QTemporaryDir dir;
    QString pasta;

    void SetUp() override
    {
        // The year is a subfolder, which leaves room for a sibling 2006 folder holding last year's
        // items. File names are appended straight to this string, so the trailing slash has to
        // stay.
        pasta = dir.path() + QStringLiteral("/2007/");
        QDir().mkpath(pasta);
        // K9, W7 and W8 are left out of the catalogue. The tests rely on those gaps, because an
        // amount whose fixed code has no row here must propose nothing; adding one of them changes
        // the expected counts.
        auto cat = xbase::Table::create(pasta + "KRDD9910.DBF", {c("CODIGO", 2), c("DESCRICAO", 30)});
        for (const char *codigo : {"K1", "K8", "W6", "Y0", "Y7", "Y8", "Y9", "01"})
            cat->append({QString::fromLatin1(codigo), QStringLiteral("EVENTO ") + QLatin1String(codigo)});
        // Tests read these columns by position from 0: 1 is CODITEM, 3 NUMEXPCON, 4 DATEXPCON and
        // 5 OBS. Inserting a column in between would shift what they check.
        xbase::Table::create(pasta + "KRDW9933.DBF",
                             {c("MATRICULA", 8), c("CODITEM", 2), c("TIPEXPCON", 1), c("NUMEXPCON", 10),
                              {QStringLiteral("DATEXPCON"), FieldType::Date, 8, 0}, c("OBS", 20)});
    }
    // A payroll month with the fixed columns and the event slots given.
    void folha(const char *arquivo, const QList<QList<QVariant>> &linhas, bool estendida = false)
    {
        QList<FieldDef> campos = {c("MATRICULA", 8), n("SALARIO"), n("INSS"), n("IRRF")};
        // There is no slot 10: a normal month has 4 fixed columns plus COD1 to COD9, 13 in all,
        // and an extended one adds COD11 to COD17 for 20. The tenth code in a row of values
        // therefore lands in COD11.
        for (int s = 1; s <= (estendida ? 17 : 9); ++s)
            if (s != 10)
                campos << c(QStringLiteral("COD%1").arg(s).toLatin1().constData(), 2);
        auto t = xbase::Table::create(pasta + QLatin1String(arquivo), campos);
        for (QList<QVariant> l : linhas) {
            // Rows may stop early; the remaining columns are filled with null values. A row of
            // only a matricula and a salary thus has zero or blank taxes and no event codes.
            while (l.size() < campos.size())
                l << QVariant();
            t->append(l);
        }
    }
    // Codes of one employee in record order, which is the order the run appended them, so the
    // tests check sequence as well as content. Records count from 1 and columns from 0. Deleted
    // rows are skipped, and opening the table afresh on each call reads what was stored.
    QStringList codigos(const QString &mat)
    {
        QStringList out;
        auto t = xbase::Table::open(pasta + "KRDW9933.DBF", xbase::OpenMode::ReadOnly);
        for (int r = 1; r <= t->recordCount(); ++r)
            if (!t->isDeleted(r) && t->value(r, 0).toString().trimmed() == mat)
                out << t->value(r, 1).toString().trimmed();
        return out;
    }
    // The work month is 3, which decides whether an advance row of the 13th table counts:
    // MESADIANT "3" does, "5" does not. The extended slots and the integration are not set here,
    // and a test that needs them switches them on itself.
    krd::ParametrosItens parametros(const QStringList &matriculas)
    {
        krd::ParametrosItens p;
        p.pasta = pasta;
        p.entidade = QStringLiteral("01");
        p.ano = 2007;
        p.mesTrabalho = 3;
        p.matriculas = matriculas;
        return p;
    }
};

TEST_F(Itens, EachCodeIsProposedOnceFromEveryPayrollSource)
{
    // January and February, and a complementary payroll: K1 in every month, K8 once; IRRF (K9) is not in the
    // catalogue; slot "01" twice, slot "77" without a catalogue row; slot 11 only counts in extended tables.
    folha("KRDD0102.JAN", {{"000001-9", 1000.0, 80.0, 0.0, "01"}, {"000002-7", 900.0, 0.0, 10.0}});
    folha("KRDD0102.FEV", {{"000001-9", 1000.0, 0.0, 5.0, "01", "77"}});
    folha("KRDD0102.C02", {{"000001-9", 100.0}});
    xbase::Table::create(pasta + "KRDD0128.DBF", {c("MATRICULA", 8), n("AVISOPREV"), n("FERIASPROP")})
        ->append({QStringLiteral("000002-7"), 500.0, 300.0}); // W7 has no catalogue row
    auto decimo = xbase::Table::create(pasta + "KRDD0114.D07",
                                       {c("MATRICULA", 8), n("SALARIO13"), n("OUTROSDESC"), n("DESCADIANT"),
                                        n("ADIANTA13"), c("MESADIANT", 2)});
    decimo->append({QStringLiteral("000001-9"), 0.0, 0.0, 40.0, 500.0, QStringLiteral("3")}); // month 3: counts
    decimo->append({QStringLiteral("000002-7"), 1000.0, 20.0, 40.0, 0.0, QStringLiteral("11")});
    // Drops the handle so that the run finds the table closed, as with the tables above whose
    // handles end with their statement.
    decimo.reset();

    krd::ConstrucaoItens construcao;
    QStringList etapas;
    construcao.etapa = [&](const QString &t) { etapas << t; };
    const krd::ResultadoItens r = construcao.executa(parametros({"000001-9", "000002-7"}));
    EXPECT_EQ(etapas, (QStringList{" abrindo folhas.", " aguarde o final do processo."}));
    EXPECT_FALSE(r.abortado);
    // K1, K8, 01 and 77 come from the payrolls. The advance row then gives Y7 from DESCADIANT 40
    // and both Y8 and Y9 from ADIANTA13 500.
    EXPECT_EQ(codigos("000001-9"), (QStringList{"K1", "K8", "01", "77", "Y7", "Y8", "Y9"}));
    // Salary gives K1 and AVISOPREV gives W6; SALARIO13 1000 gives Y0 and OUTROSDESC 20 gives Y7.
    // The 10 of IRRF and the 300 of FERIASPROP leave nothing, as their codes are not in the
    // catalogue.
    EXPECT_EQ(codigos("000002-7"), (QStringList{"K1", "W6", "Y0", "Y7"}));
    // Seven codes for the first employee and four for the second.
    EXPECT_EQ(r.adicionados, 11);
    EXPECT_EQ(r.alterados, 0);

    // A second run adds nothing.
    const krd::ResultadoItens segunda = construcao.executa(parametros({"000001-9", "000002-7"}));
    EXPECT_EQ(segunda.adicionados, 0);
    EXPECT_EQ(codigos("000001-9").size(), 7);
}


TEST_F(Itens, ExtendedSlotsLastYearsActsAndTheAbort)
{
    // Nine blanks fill slots 1 to 9, so "11" and "12" fall in COD11 and COD12. The fixed amounts
    // are zero and propose nothing, which leaves these two slots as the only source.
    folha("KRDD0102.JAN", {{"000001-9", 0.0, 0.0, 0.0, "", "", "", "", "", "", "", "", "", "11", "12"}}, true);
    // Last year: the act of item "11".
    const QString anterior = dir.path() + QStringLiteral("/2006/");
    QDir().mkpath(anterior);
    xbase::Table::create(anterior + "KRDW9933.DBF",
                         {c("MATRICULA", 8), c("CODITEM", 2), c("TIPEXPCON", 1), c("NUMEXPCON", 10),
                          {QStringLiteral("DATEXPCON"), FieldType::Date, 8, 0}, c("OBS", 20)})
        ->append({QStringLiteral("000001-9"), QStringLiteral("11"), QStringLiteral("2"),
                  QStringLiteral("45/2006"), QDate(2006, 5, 2)});
    EXPECT_EQ(krd::PastaAnoAnterior(pasta, 2007), anterior);

    krd::ParametrosItens p = parametros({"000001-9"});
    krd::ConstrucaoItens construcao;
    // The columns exist in the table, yet the parameter alone decides whether they are read.
    EXPECT_EQ(construcao.executa(p).adicionados, 0); // slots 11-17 only in extended tables
    p.eventosEstendidos = true;
    const krd::ResultadoItens r = construcao.executa(p);
    EXPECT_EQ(r.adicionados, 2);
    auto t = xbase::Table::open(pasta + "KRDW9933.DBF", xbase::OpenMode::ReadOnly);
    ASSERT_EQ(t->recordCount(), 2);
    // Item 11 has a row last year and takes its number and date; item 12 has none and is still
    // added, with the act left blank. Neither code is in the catalogue, which slot codes do not
    // need.
    EXPECT_EQ(t->value(1, 1).toString().trimmed(), QStringLiteral("11"));
    EXPECT_EQ(t->value(1, 3).toString().trimmed(), QStringLiteral("45/2006"));
    EXPECT_EQ(t->value(1, 4).toDate(), QDate(2006, 5, 2));
    EXPECT_TRUE(t->value(2, 3).toString().trimmed().isEmpty());
    t.reset();
    // The next run takes the act again only where it is empty now, and counts the row as changed.
    EXPECT_EQ(construcao.executa(p).alterados, 1);

    // Aborted before the first employee: nothing is written.
    krd::ConstrucaoItens abortada;
    // This member is the callback the run polls, while the field of the same name in the result
    // tells whether the run stopped.
    abortada.abortado = [] { return true; };
    const krd::ResultadoItens a = abortada.executa(parametros({"000002-7"}));
    EXPECT_TRUE(a.abortado);
    EXPECT_EQ(a.adicionados, 0);
}

// Every source of the year at once, rows of the employees and of another one stored before, last year's acts:
// the whole table and the log after the run, row by row.
TEST_F(Itens, TheTableAndTheLogAfterARunOverEverySource)
{
    const QList<FieldDef> campos = {c("MATRICULA", 8),  c("CODITEM", 2),    c("TIPEXPCON", 1),
                                    c("NUMEXPCON", 10), {QStringLiteral("DATEXPCON"), FieldType::Date, 8, 0},
                                    {QStringLiteral("PUBEXPCON"), FieldType::Date, 8, 0},
                                    c("TIPEXPSUSP", 1), c("NUMEXPSUSP", 10),
                                    {QStringLiteral("DATEXPSUSP"), FieldType::Date, 8, 0},
                                    {QStringLiteral("PUBEXPSUSP"), FieldType::Date, 8, 0}, c("OBS", 20)};
    // SetUp already made a six-column table under this name; it goes first so that the wider one,
    // with publication dates and suspension acts, can take its place.
    xbase::Table::remove(pasta + "KRDW9933.DBF");
    {
        auto t = xbase::Table::create(pasta + "KRDW9933.DBF", campos);
        t->append({QStringLiteral("000001-9"), QStringLiteral("K1"), {}, {}, {}, {}, {}, {}, {}, {},
                   QStringLiteral("CADASTRADO")});
        t->append({QStringLiteral("000003-5"), QStringLiteral("02"), QStringLiteral("1"), QStringLiteral("10/2007")});
        // A half-filled act: the number is this year's and the date is blank. The run must keep
        // 99/2007 and take only the date 2006-04-01, not replace it with 50/2006.
        t->append({QStringLiteral("000002-7"), QStringLiteral("01"), {}, QStringLiteral("99/2007")});
        t->append({QStringLiteral("000001-9"), QStringLiteral("03")});
        t->setDeleted(4, true); // a deleted row counts for nothing
        auto cat = xbase::Table::open(pasta + "KRDD9910.DBF");
        for (const char *codigo : {"K9", "W1", "Y1", "Y6", "02", "03"})
            cat->append({QString::fromLatin1(codigo), QStringLiteral("EVENTO ") + QLatin1String(codigo)});
    }
    const QString anterior = dir.path() + QStringLiteral("/2006/");
    QDir().mkpath(anterior);
    {
        auto t = xbase::Table::create(anterior + "KRDW9933.DBF", campos);
        t->append({QStringLiteral("000001-9"), QStringLiteral("K1"), QStringLiteral("2"), QStringLiteral("12/2006"),
                   QDate(2006, 3, 1), QDate(2006, 3, 5)});
        t->append({QStringLiteral("000002-7"), QStringLiteral("01"), {}, QStringLiteral("50/2006"),
                   QDate(2006, 4, 1)});
        t->append({QStringLiteral("000001-9"), QStringLiteral("02"), {}, {}, {}, {}, QStringLiteral("3"),
                   QStringLiteral("7/2006"), QDate(2006, 9, 9), {}, QStringLiteral("NAO COPIADA")});
        t->append({QStringLiteral("000002-7"), QStringLiteral("W6"), QStringLiteral("4")});
    }
    // The table lists 000002-7 first, but the results follow the order of the matriculas given to
    // executa. Its code 01 is already stored, so only 02 is new from the slots of this row.
    folha("KRDD0102.JAN", {{"000002-7", 900.0, 70.0, 0.0, "01", "02"}, {"000001-9", 1000.0, 0.0, 5.0, "02"}});
    folha("KRDD0102.FEV", {{"000001-9", 1000.0, 80.0, 0.0, "", "", "03"}});
    // The slot value has a leading blank and must be stored as "4". The salary of 50 proposes K1
    // again, which January has already done.
    folha("KRDD0102.C01", {{"000002-7", 50.0, 0.0, 0.0, " 4"}});
    xbase::Table::create(pasta + "KRDD0128.DBF",
                         {c("MATRICULA", 8), n("AVISOPREV"), n("FERIASVEN"), n("SAL13PROP")})
        ->append({QStringLiteral("000002-7"), 500.0, 100.0, 300.0}); // W8 has no catalogue row
    {
        auto d = xbase::Table::create(pasta + "KRDD0114.D07",
                                      {c("MATRICULA", 8), n("SALARIO13"), n("OUTRASVANT"), n("OUTROSDESC"),
                                       n("DESCADIANT"), n("ADIANTA13"), n("INSS13"), n("IRRF13"), n("IMPOSTO13"),
                                       c("MESADIANT", 2)});
        d->append({QStringLiteral("000001-9"), 0.0, 0.0, 0.0, 40.0, 500.0, 30.0, 10.0, 20.0, QStringLiteral("3")});
        d->append({QStringLiteral("000002-7"), 0.0, 70.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, QStringLiteral("5")});
        // SALARIO13 is filled, so this row counts although its month is 11. Y6 shows 50 in the log
        // and not the 70 of the row above, which has neither a 13th salary nor the work month.
        d->append({QStringLiteral("000002-7"), 1000.0, 50.0, 20.0, 40.0, 0.0, 0.0, 0.0, 0.0, QStringLiteral("11")});
    }

    krd::ConstrucaoItens construcao;
    // 000004-3 has no row in any table: it adds no item but still gets its header and an empty
    // list of stored codes in the log.
    const krd::ResultadoItens r = construcao.executa(parametros({"000001-9", "000004-3", "000002-7"}));
    // Eight new rows for 000001-9 and nine for 000002-7.
    EXPECT_EQ(r.adicionados, 17);
    EXPECT_EQ(r.alterados, 2); // the stored K1 and 01, which take last year's acts where empty

    QStringList linhas;
    auto t = xbase::Table::open(pasta + "KRDW9933.DBF", xbase::OpenMode::ReadOnly);
    for (int i = 1; i <= t->recordCount(); ++i) {
        QStringList v;
        // Text is compared untrimmed, so a leading blank kept from the slot " 4" would show up
        // here. An empty date becomes an empty string.
        for (const QVariant &x : t->record(i))
            v << (x.metaType().id() == QMetaType::QDate ? x.toDate().toString(Qt::ISODate) : x.toString());
        linhas << (t->isDeleted(i) ? QStringLiteral("*") : QString()) + v.join(QLatin1Char('|'));
    }
    // Slot codes are proposed without a catalogue row, the fixed and termination ones only with one (IRRF13's
    // K9 was proposed by January's IRRF already, W8 has no row); 000002-7's first 13th row is of another
    // month and pays no 13th; new rows take last year's acts, never its other columns.
    const QStringList esperadas = {
        "000001-9|K1|2|12/2006|2006-03-01|2006-03-05|||||CADASTRADO",
        "000003-5|02|1|10/2007|||||||",
        "000002-7|01||99/2007|2006-04-01||||||",
        "*000001-9|03|||||||||",
        "000001-9|K9|||||||||",
        "000001-9|02|||||3|7/2006|2006-09-09||",
        "000001-9|K8|||||||||",
        "000001-9|03|||||||||",
        "000001-9|Y7|||||||||",
        "000001-9|Y8|||||||||",
        "000001-9|Y9|||||||||",
        "000001-9|W1|||||||||",
        "000002-7|K1|||||||||",
        "000002-7|K8|||||||||",
        "000002-7|02|||||||||",
        "000002-7|4|||||||||",
        "000002-7|W6|4||||||||",
        "000002-7|Y1|||||||||",
        "000002-7|Y0|||||||||",
        "000002-7|Y6|||||||||",
        "000002-7|Y7|||||||||",
    };
    EXPECT_EQ(linhas, esperadas) << linhas.join(QLatin1Char('\n')).toStdString();
    QStringList log = r.log;
    // The employee headers end in the time of the run, the one part that differs between runs; the
    // pattern is anchored to the end and leaves the other lines as they are.
    log.replaceInStrings(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d$")), QStringLiteral("hh:mm:ss"));
    // The payrolls opened come first. Each employee then has a header, the codes stored before, a
    // line for each payroll with a row of theirs, and the new items. Termination and 13th items
    // also show amount and source. The deleted 03 is not among the stored codes.
    const QStringList logEsperado = {
        " KRDD0102.JAN",
        " KRDD0102.FEV",
        " KRDD0102.C01",
        "MATRICULA = 000001-9  - hh:mm:ss",
        "  itens_cad  cadastrados => K1_",
        "Folha JAN - o.k.",
        "Folha FEV - o.k.",
        " K9  EVENTO K9                  ",
        " 02  EVENTO 02                  ",
        " K8  EVENTO K8                  ",
        " 03  EVENTO 03                  ",
        " Y7  EVENTO Y7                      40,00     13o",
        " Y8  EVENTO Y8                     500,00     13o",
        " Y9  EVENTO Y9                     500,00     13o",
        " W1  EVENTO W1                      20,00     13o",
        "MATRICULA = 000004-3  - hh:mm:ss",
        "  itens_cad  cadastrados => ",
        "MATRICULA = 000002-7  - hh:mm:ss",
        "  itens_cad  cadastrados => 01_",
        "Folha JAN - o.k.",
        "Folha C01 - o.k.",
        " K1  EVENTO K1                  ",
        " K8  EVENTO K8                  ",
        " 02  EVENTO 02                  ",
        " 4                             ",
        " W6  EVENTO W6                     500,00     Resc",
        " Y1  EVENTO Y1                     300,00     Resc",
        " Y0  EVENTO Y0                   1.000,00     13o",
        " Y6  EVENTO Y6                      50,00     13o",
        " Y7  EVENTO Y7                      20,00     13o",
    };
    EXPECT_EQ(log, logEsperado) << log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Itens, AnotherWorkstationsRowAddedMeanwhileStaysAlone)
{
    folha("KRDD0102.JAN", {{"000001-9", 1000.0, 80.0}, {"000002-7", 900.0}});
    krd::ConstrucaoItens construcao;
    int chamadas = 0;
    // The poll doubles as a hook into the running build: its first call writes through a second
    // handle, and it returns false each time so the run goes on to the end.
    construcao.abortado = [&] {
        if (++chamadas == 1) // before the first employee, another workstation grants 000002-7's K1
            xbase::Table::open(pasta + "KRDW9933.DBF")
                ->append({QStringLiteral("000002-7"), QStringLiteral("K1"), {}, {}, {}, QStringLiteral("OUTRA")});
        return false;
    };
    const krd::ResultadoItens r = construcao.executa(parametros({"000001-9", "000002-7"}));
    // Only K1 and K8 of 000001-9 count; the K1 of 000002-7 is found in the table and not added
    // again.
    EXPECT_EQ(r.adicionados, 2);
    auto t = xbase::Table::open(pasta + "KRDW9933.DBF", xbase::OpenMode::ReadOnly);
    ASSERT_EQ(t->recordCount(), 3);
    // The foreign row was appended before any of the run's own, so it is record 1, and its OBS
    // must be untouched.
    EXPECT_EQ(t->value(1, 5).toString(), QStringLiteral("OUTRA"));
    EXPECT_EQ(codigos("000001-9"), (QStringList{"K1", "K8"}));
    EXPECT_EQ(codigos("000002-7"), QStringList{"K1"});
}

TEST_F(Itens, AnAbortKeepsTheRowsOfTheEmployeesDone)
{
    folha("KRDD0102.JAN", {{"000001-9", 1000.0}, {"000002-7", 900.0}});
    struct Caso {
        int chamada;            // the poll that aborts: 1 before the first employee, 2 in its payroll row...
        bool naFolha;
        QStringList primeiro;   // the codes of 000001-9 after the abort
    };
    // Stopping at poll 2 falls inside the first employee's payroll, before anything of theirs is
    // written. Poll 3 comes once their K1 is stored, so that row stays and abortadoNaFolha is
    // false.
    for (const Caso &caso : {Caso{2, true, {}}, Caso{3, false, {"K1"}}}) {
        // Empties the table between the two cases; otherwise the K1 stored by one would count as
        // already present in the next.
        xbase::Table::open(pasta + "KRDW9933.DBF", xbase::OpenMode::Exclusive)->zap();
        krd::ConstrucaoItens construcao;
        int chamadas = 0;
        construcao.abortado = [&] { return ++chamadas == caso.chamada; };
        const krd::ResultadoItens r = construcao.executa(parametros({"000001-9", "000002-7"}));
        EXPECT_TRUE(r.abortado);
        EXPECT_EQ(r.abortadoNaFolha, caso.naFolha);
        EXPECT_EQ(r.adicionados, caso.primeiro.size());
        EXPECT_EQ(codigos("000001-9"), caso.primeiro);
        EXPECT_TRUE(codigos("000002-7").isEmpty());
    }
}

TEST_F(Itens, TheIntegrationScansTheExportedMonthsAndStampsTheirCheck)
{
    folha("KRDD0102.JAN", {{"000001-9", 1000.0}});
    // February holds only an INSS amount, which would propose K8. The absence of K8 below is what
    // shows that this month was not read.
    folha("KRDD0102.FEV", {{"000001-9", 0.0, 50.0}});
    auto controle = xbase::Table::create(pasta + "KRDW0001.DBF",
                                         {c("ANO_MES", 6), {QStringLiteral("INIEXPORT"), FieldType::Date, 8, 0},
                                          {QStringLiteral("FPCHQITEM"), FieldType::Date, 8, 0}});
    // FPCHQITEM starts blank in both rows, so a date found there afterwards can only come from the
    // run.
    controle->append({QStringLiteral("200701"), QVariant(), QVariant()});
    controle->append({QStringLiteral("200702"), QVariant(), QVariant()}); // February not exported yet
    controle.reset();
    krd::ParametrosItens p = parametros({"000001-9"});
    p.integracaoAtiva = true;
    krd::ConstrucaoItens construcao;
    construcao.executa(p);
    EXPECT_EQ(codigos("000001-9"), QStringList{"K1"}); // only January read
    auto t = xbase::Table::open(pasta + "KRDW0001.DBF", xbase::OpenMode::ReadOnly);
    EXPECT_EQ(t->value(1, 2).toDate(), QDate::currentDate());
    // A blank date field reads back as an invalid date, so February's check was not stamped.
    EXPECT_FALSE(t->value(2, 2).toDate().isValid());
}

} // namespace
