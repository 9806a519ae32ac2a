// The employee listings, the event listing, the attendance sheets and the vacation reports: their rules on
// plain values, and the listings laid out on a small demo database whose rows the cases adjust.
#include "kinds/registro.h"
#include "reports/ferias_frequencia.h"
#include "reports/listagens.h"
#include "reports/listagens_funcionarios.h"
#include "reports/preview.h"
#include "reports/regras_listagens.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/tablenames.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include "apoio_relatorios.h"
#include "reports/tipos_relatorios.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;
namespace sel = krd::selection;

namespace {

using reportstest::ensureApp;

// Empty text gives an invalid QDate, which the cases below use as a date that was not informed.
QDate d(const char *texto)
{
    return QDate::fromString(QLatin1String(texto), QStringLiteral("dd/MM/yyyy"));
}

// A day list of `n` days: "01 TEXTO 1" ...
QStringList diasDoMes(int n)
{
    QStringList l;
    // Both places in the pattern take the same padded number, so day 3 reads "03 DIA 03" and is
    // found at index 2.
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("%1 DIA %1").arg(i, 2, 10, QLatin1Char('0'));
    return l;
}

// Returns the text printed for a day counted from 1. It skips 11 characters, the leading blank,
// the two digits and the eight blanks, and trims the padding behind the text.
QString textoDoDia(const FolhaFreqCalculada &f, int dia)
{
    return f.dias[size_t(dia - 1)].mid(11).trimmed();
}

} // namespace

// ---- Attendance sheets ----

TEST(FolhaFrequencia, VacationDaysOfTheMonthReadFeriasAndTheOthersTheDayList)
{
    // One input serves all the cases; only the vacation part is replaced in the loop, so the month
    // stays July 2006 with its 31 days.
    EntradaFolhaFreq e;
    e.marcaFerias = true;
    e.diasDoMes = diasDoMes(31);
    e.mesFolhaFreq = QStringLiteral("JUL");
    e.numeroMesFolhaFreq = QStringLiteral("07");
    e.anoTrabalho = QStringLiteral("2006");
    e.admissao = d("10/04/2003");
    // The expected range is the part of the leave that falls inside July. A leave from 20/06 to
    // 10/07 is cut to days 1 to 10, and one from 15/06 to 14/08 has both ends outside the month
    // and still marks all 31 days.
    struct Caso {
        const char *gozo1, *gozo2;
        int primeiro, ultimo; // vacation days; 0: none
    } casos[] = {
        {"20/07/2006", "31/07/2006", 20, 31},
        {"20/06/2006", "10/07/2006", 1, 10},
        {"01/01/2006", "15/01/2006", 0, 0},
        {"15/06/2006", "14/08/2006", 1, 31}, // covers the whole month
    };
    for (const Caso &c : casos) {
        // The fields are, in order: a vacation record exists, the end of the last acquisition
        // period, and the first and last day of the leave.
        e.ferias = {true, d("09/04/2005"), d(c.gozo1), d(c.gozo2)};
        const FolhaFreqCalculada f = folhaFrequencia(e);
        for (int dia = 1; dia <= 31; ++dia) {
            const bool ferias = c.primeiro && dia >= c.primeiro && dia <= c.ultimo;
            // Every day is checked, not just the edges, so a vacation mark that spills onto a
            // neighbouring day is caught as well.
            EXPECT_EQ(textoDoDia(f, dia), ferias ? QStringLiteral("FÉRIAS") : QStringLiteral("DIA %1").arg(dia, 2, 10, QLatin1Char('0')))
                << c.gozo1 << " day " << dia;
        }
    }
    // " " + day + 8 blanks + 20 characters.
    e.ferias = {true, d("09/04/2005"), d("20/07/2006"), d("31/07/2006")};
    // The full 31 characters are compared once, because textoDoDia trims the padding and would not
    // notice a wrong width.
    EXPECT_EQ(folhaFrequencia(e).dias[19], QStringLiteral(" 20        FÉRIAS              "));
}

TEST(FolhaFrequencia, AcquisitionPeriodsUpToTheAttendanceMonth)
{
    // April 2007 is the attendance month throughout this test; admission, vacation record and year
    // limit are changed step by step, so each block starts from the state left by the one before.
    EntradaFolhaFreq e;
    e.marcaFerias = true;
    e.diasDoMes = diasDoMes(30);
    e.mesFolhaFreq = QStringLiteral("ABR");
    e.numeroMesFolhaFreq = QStringLiteral("04");
    e.anoTrabalho = QStringLiteral("2007");

    // Admission on 29 February, no vacation rows: the periods whose end is not after the attendance month.
    e.admissao = d("29/02/2004");
    // An admission on 29 February is counted from the 28th, and each period ends the day before
    // the next begins. The fourth would end on 27/02/2008, after April 2007, so three remain.
    FolhaFreqCalculada f = folhaFrequencia(e);
    // The notes are an optional value, and the test must stop here if they are absent, since the
    // next line dereferences it.
    ASSERT_TRUE(f.observacoes);
    EXPECT_EQ(*f.observacoes, (QStringList{QStringLiteral("Período Aquisitivo de Férias :28/02/2004 a 27/02/2005"),
                                           QStringLiteral("Período Aquisitivo de Férias :28/02/2005 a 27/02/2006"),
                                           QStringLiteral("Período Aquisitivo de Férias :28/02/2006 a 27/02/2007")}));
    // Periods ending in the chosen year or earlier are left out.
    e.anoLimite = QStringLiteral("2006");
    // With 2006 as the limit, the periods ending in 2005 and 2006 drop out and only the one ending
    // on 27/02/2007 is left.
    f = folhaFrequencia(e);
    EXPECT_EQ(*f.observacoes, QStringList{QStringLiteral("Período Aquisitivo de Férias :28/02/2006 a 27/02/2007")});
    // The limit has to be lifted again: the period expected next ends in 2006 and would otherwise
    // be left out.
    e.anoLimite.clear();

    // The end of the last acquisition period on record: the next one starts the day after.
    e.ferias = {true, d("14/03/2005"), QDate(), QDate()};
    // A recorded period takes precedence over the admission date: its end on 14/03/2005 leads to a
    // first period from 15/03/2005 to 14/03/2006.
    f = folhaFrequencia(e);
    ASSERT_FALSE(f.observacoes->isEmpty());
    EXPECT_EQ(f.observacoes->first(), QStringLiteral("Período Aquisitivo de Férias :15/03/2005 a 14/03/2006"));

    // A 30-day list leaves day 31 empty.
    EXPECT_TRUE(f.dias[30].isEmpty());
    // Index 29 is day 30, the last one the list provides.
    EXPECT_FALSE(f.dias[29].isEmpty());

    // Missing dates.
    e.ferias = {};
    e.admissao = QDate();
    // Without a vacation record the periods are counted from the admission, so it is the admission
    // date that is reported as not informed.
    EXPECT_EQ(*folhaFrequencia(e).observacoes, QStringList{QStringLiteral("Data de Admissão não informada")});
    e.ferias = {true, QDate(), QDate(), QDate()};
    // Once a record exists the message concerns the acquisition period, even though the admission
    // date is still invalid here.
    EXPECT_EQ(*folhaFrequencia(e).observacoes, QStringList{QStringLiteral("Período Aquisitivo não informado!")});

    // Without the vacation marking: the day texts only, the notes as designed.
    e.marcaFerias = false;
    // The leave covers the whole of April, so day 1 would read FÉRIAS if the marking were still
    // applied.
    e.ferias = {true, d("14/03/2005"), d("01/04/2007"), d("30/04/2007")};
    f = folhaFrequencia(e);
    // An absent value differs from an empty list: it tells the sheet to leave its designed notes
    // alone.
    EXPECT_FALSE(f.observacoes);
    EXPECT_EQ(textoDoDia(f, 1), QStringLiteral("DIA 01"));
}

// ---- Vacation listing ----

TEST(ListaFerias, PeriodOrAdmissionDate)
{
    // Option 0 asks for the acquisition period and option 1 for the admission date. A vacation
    // record without its acquisition date gives the message under both options, although the
    // admission date is known.
    struct Caso {
        const char *admissao;
        bool temFerias;
        const char *aquis2;
        int opcao;
        const char *esperado;
    } casos[] = {
        {"10/04/2003", false, "", 0, "10/04/2003 a 09/04/2004"},
        {"10/04/2003", true, "09/04/2004", 0, "09/04/2004 a 08/04/2005"},
        {"29/02/2004", false, "", 0, "28/02/2004 a 27/02/2005"},
        {"10/04/2003", true, "09/04/2004", 1, "10/04/2003"},
        {"10/04/2003", true, "", 0, "Data de Aquisição não informada"},
        {"10/04/2003", true, "", 1, "Data de Aquisição não informada"},
        {"", false, "", 0, "Data Admissão não informada"},
        {"", false, "", 1, "Data Admissão não informada"},
    };
    // The recorded end itself opens the next period here, 09/04/2004 giving 09/04/2004 a
    // 08/04/2005, while the attendance sheet starts one day later. The leave dates are passed as
    // invalid, since the result does not depend on them.
    for (const Caso &c : casos)
        EXPECT_EQ(periodoListaFerias(d(c.admissao), {c.temFerias, d(c.aquis2), QDate(), QDate()}, c.opcao),
                  QString::fromUtf8(c.esperado))
            << c.admissao << " " << c.aquis2 << " " << c.opcao;
}

// ---- Vacation calculation ----

TEST(CalculoFerias, AveragesOfTheMonthsAndTheirPercentages)
{
    // Index 11 is the latest month. With an average over 3 months the entries 9, 10 and 11 are
    // read, so the values set below are spread over these.
    std::array<MesCalcFerias, 12> meses;
    meses[9].VALEXTRAS = 300;
    meses[10].VALEXTRAS = 0;
    meses[11].VALEXTRAS = 150;
    // Code and value are parallel arrays: the amount at a position belongs to the event code at
    // the same position.
    meses[11].cod[3] = QStringLiteral("05");
    meses[11].valor[3] = 90;
    meses[10].cod[8] = QStringLiteral("07"); // slot 9 counts
    meses[10].valor[8] = 30;
    meses[10].cod[0] = QStringLiteral("99"); // not in the catalogue: counts nothing
    meses[10].valor[0] = 1000;
    // An item with a code is looked for in the code slots of each month; one without a code is
    // read from the payroll column it names. The last field is the percentage applied to the
    // average.
    const std::vector<sel::ItemCalcFerias> itens = {
        {1, QString(), QStringLiteral("HORAS EXTRAS"), QStringLiteral("VALEXTRAS"), 100},
        {2, QStringLiteral("05"), QStringLiteral("GRATIFICAÇÃO"), QString(), 50},
        {3, QStringLiteral("06"), QStringLiteral("NÃO PAGO"), QString(), 100},
        {4, QStringLiteral("07"), QStringLiteral("SLOT NOVE"), QString(), 100},
        {5, QStringLiteral("99"), QStringLiteral("FORA DO CATÁLOGO"), QString(), 100},
        {6, QString(), QStringLiteral("NADA"), QStringLiteral("SALARIO"), 100}, // no line
    };
    // The last argument is the catalogue of known event codes. 99 is absent from it, so its 1000
    // in the month before last must not count.
    const CalcFerias r = calculaFerias(itens, meses, 3, {QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07")});
    // Items that yield nothing still take their place, so the position in the result matches the
    // position in the list of items.
    ASSERT_EQ(r.linhas.size(), 6);
    for (const QString &l : r.linhas)
        EXPECT_EQ(l.size(), 100) << l.toStdString();
    // Overtime is 300 + 0 + 150 = 450, divided by 3 months gives 150, and 100% of that leaves 150.
    // The blank code still takes its four characters at the start.
    EXPECT_EQ(r.linhas[0], QStringLiteral("    HORAS EXTRAS                                       450,00       150,00      "
                                          "100,00%       150,00"));
    EXPECT_EQ(r.linhas[1].mid(0, 4), QStringLiteral("05  "));
    // The first 49 characters hold code and description. simplified() reduces the padding between
    // the figures, so what is compared is total, average, percentage and result: 90 / 3 = 30, and
    // half of it is 15.
    EXPECT_EQ(r.linhas[1].mid(49).simplified(), QStringLiteral("90,00 30,00 50,00% 15,00"));
    // Code 06 is in the catalogue but was not paid in these months, which gives a line of zeros
    // and not a line left out.
    EXPECT_EQ(r.linhas[2].mid(49).simplified(), QStringLiteral("0,00 0,00 100,00% 0,00"));
    EXPECT_EQ(r.linhas[3].mid(49).simplified(), QStringLiteral("30,00 10,00 100,00% 10,00"));
    EXPECT_EQ(r.linhas[4].mid(49).simplified(), QStringLiteral("0,00 0,00 100,00% 0,00"));
    // A column that the calculation does not handle gives a line of dashes, without figures, and
    // adds nothing to the sum.
    EXPECT_TRUE(r.linhas[5].startsWith(QStringLiteral("--- ---")));
    // The sum takes the last column of each line, after the percentage, 175 in all; the averages
    // themselves would add up to 190.
    EXPECT_NEAR(r.soma, 150 + 15 + 10, 1e-9);

    // One month has its own wording in the singular, with two blanks at the end that belong to the
    // text.
    EXPECT_EQ(notaMediaFerias(1), QStringLiteral("Obs.: Cálculo de Médias Apuradas do último mes  "));
    EXPECT_EQ(notaMediaFerias(3), QStringLiteral("Obs.: Cálculo de Médias Apuradas dos últimos 3 meses"));
}

TEST(CalculoFerias, TheSheetPrintsTheBaseAndItsThird)
{
    ensureApp();
    sel::SelectionState e;
    // With one month the average equals the amount of that month, so only index 11 has to be
    // filled.
    e.listagens.NumeroMesesMedia = 1;
    e.listagens.DescricaoMesesMedia = QStringLiteral("Meses: DEZ / 2006");
    e.listagens.CamposCalFerias = {{1, QString(), QStringLiteral("HORAS EXTRAS"), QStringLiteral("VALEXTRAS"), 100}};
    TRel_CalcFerias rel(e, DadosRelatorio{}, {});
    // The third text is the functional code and the 1200 is the salary. The months are left at
    // their defaults and filled below.
    TRel_CalcFerias::Linha l{QStringLiteral("123456-7"), QStringLiteral("MARIA"), QStringLiteral("77"), {}, {}, {},
                             {}, 1200, {}};
    l.meses[11].VALEXTRAS = 300;
    rel.adiciona(l);
    // The same object is changed and added a second time. The totals expected further on, 1.500,00
    // and then 900,00, require the first row to keep its own values.
    l.MATRICULA = QStringLiteral("234567-8");
    l.SALARIO = 900;
    l.meses[11].VALEXTRAS = 0;
    rel.adiciona(l);
    // Both switches must be set before prepare(), which lays out the pages and collects the texts.
    rel.TrocaMatricula = true;
    rel.captureTexts = true;
    const report::Document doc = rel.prepare();
    ASSERT_EQ(doc.pageCount(), 2); // one employee per page
    const QList<QStringList> detalhes = rel.capturedTextsOf(QStringLiteral("DetailBand1"));
    ASSERT_EQ(detalhes.size(), 2);
    EXPECT_TRUE(detalhes[0].contains(QStringLiteral("77 - MARIA"))); // the functional code in the registration's place
    const QList<QStringList> totais = rel.capturedTextsOf(QStringLiteral("QRBand1"));
    ASSERT_EQ(totais.size(), 2);
    // The average of 300 and the salary of 1200 make a base of 1500, and the constitutional third
    // of it is 500.
    EXPECT_TRUE(totais[0].contains(QStringLiteral("300,00")));
    EXPECT_TRUE(totais[0].contains(QStringLiteral("1.500,00")));
    EXPECT_TRUE(totais[0].contains(QStringLiteral("500,00")));
    // The sum starts again for the next employee.
    EXPECT_TRUE(totais[1].contains(QStringLiteral("0,00")));
    EXPECT_TRUE(totais[1].contains(QStringLiteral("900,00")));
    // For the second employee 300,00 is the third of 900, not the overtime of the first, which
    // also happened to be 300.
    EXPECT_TRUE(totais[1].contains(QStringLiteral("300,00")));
    // The two notes about the months used are printed in the page header, not in the employee's
    // band.
    const QList<QStringList> cab = rel.capturedTextsOf(QStringLiteral("PageHeaderBand1"));
    ASSERT_FALSE(cab.isEmpty());
    EXPECT_TRUE(cab[0].contains(QStringLiteral("Obs.: Cálculo de Médias Apuradas do último mes  ")));
    EXPECT_TRUE(cab[0].contains(QStringLiteral("Meses: DEZ / 2006")));
}

// ---- Event listing ----

TEST(ListaEventos, ValueAndQuantityOfTheItem)
{
    // A payroll row keyed by column name. Event 05 sits in slot 4, so its amount and quantity have
    // to be taken from VALOR4 and QUANT4.
    QHash<QString, QVariant> linha{{QStringLiteral("VALEXTRAS"), 123.45}, {QStringLiteral("NUMEXTRAS"), 0.010},
                                   {QStringLiteral("VALFALTAS"), 60.0},   {QStringLiteral("NUMFALTAS"), 3.0},
                                   {QStringLiteral("COD4"), QStringLiteral("05")}, {QStringLiteral("VALOR4"), 80.0},
                                   {QStringLiteral("QUANT4"), 2.0},       {QStringLiteral("TIPAULAS"), QStringLiteral("A")}};
    // Captures the row by reference, so the NUMEXTRAS that each case writes into it is what the
    // function reads.
    auto coluna = [&](const QString &n) { return linha.value(n); };
    // Type 0 names a payroll column, type 1 an event code to be found in the slots. A numeric
    // value (V) is right-aligned in 11 characters, while a text (T) comes out as it stands; a code
    // that is in no slot gives two empty texts.
    struct Caso {
        int tipo;
        const char *valor, *tipoValor, *quantidade;
        double numextras;
        const char *esperadoValor, *esperadoQtd;
    } casos[] = {
        {0, "VALEXTRAS", "V", "NUMEXTRAS", 0.010, "     123,45", "10"},
        {0, "VALEXTRAS", "V", "NUMEXTRAS", 999.999, "     123,45", ""},
        {0, "VALEXTRAS", "V", "NUMEXTRAS", 0, "     123,45", ""},
        {0, "VALEXTRAS", "V", "", 0.010, "     123,45", ""},
        {0, "VALFALTAS", "V", "NUMFALTAS", 0, "      60,00", "3"},
        {0, "TIPAULAS", "T", "", 0, "A", ""},
        {1, "05", "V", "", 0, "      80,00", "2"},
        {1, "06", "V", "", 0, "", ""},
    };
    for (const Caso &c : casos) {
        // Overtime quantities are stored in thousandths, so 0.010 prints as 10, whereas the 3
        // absences print unchanged. Both 0 and 999.999 leave the quantity blank.
        linha[QStringLiteral("NUMEXTRAS")] = c.numextras;
        sel::OpcoesListagens o;
        o.RadioGroupTipoEvento_ListEventos = c.tipo;
        o.ColunaValorItem = QLatin1String(c.valor);
        o.TipoValorItem = QLatin1String(c.tipoValor);
        o.ColunaQuantidadeItem = QLatin1String(c.quantidade);
        const ValorItem v = valorItemListagem(coluna, o);
        EXPECT_EQ(v.valor, QLatin1String(c.esperadoValor)) << c.valor << " " << c.numextras;
        EXPECT_EQ(v.quantidade, QLatin1String(c.esperadoQtd)) << c.valor << " " << c.numextras;
    }
}

TEST(ListaEventos, DepartmentAndSchoolCaption)
{
    // The keys are plain three-digit codes, so the blanks in front of a servant's school code must
    // be removed before the lookup.
    const QHash<QString, QString> escolas{{QStringLiteral("012"), QStringLiteral("ESCOLA DOZE")},
                                          {QStringLiteral("030"), QStringLiteral("ESCOLA TRINTA")}};
    EXPECT_EQ(calcNovoCampo(QStringLiteral("001002"), QStringLiteral("   012"), escolas),
              QStringLiteral("001.002 012-ESCOLA DOZE"));
    EXPECT_EQ(calcNovoCampo(QStringLiteral("001002"), QStringLiteral("      030"), escolas),
              QStringLiteral("001.002 030-ESCOLA TRINTA"));
    // 099012 ends in 012 but is not that school. With no match, or with no school code, only the
    // department remains, followed by its separating blank.
    EXPECT_EQ(calcNovoCampo(QStringLiteral("001002"), QStringLiteral("099012"), escolas), QStringLiteral("001.002 "));
    EXPECT_EQ(calcNovoCampo(QStringLiteral("002000"), QString(), escolas), QStringLiteral("002.000 "));
}

// ---- Simple and grouped listings: rules ----

TEST(Listagens, CalendarAgeAndRemuneration)
{
    // The current day is passed in, so the ages do not depend on the day the test runs.
    const QDate hoje(2026, 12, 16);
    EXPECT_DOUBLE_EQ(*idadeAniversario(QDate(1986, 12, 16), 0, true, false, hoje), 40.0);
    // The age carries a fraction of a year: one day before the birthday it lies between 39.99 and
    // 40, not yet 40 and not cut down to 39.
    const double vespera = *idadeAniversario(QDate(1986, 12, 17), 0, true, false, hoje);
    EXPECT_LT(vespera, 40.0);
    EXPECT_GT(vespera, 39.99);
    // Leap days do not make the age run ahead: born 29/02/1988, on 28/02/2026 still 37.
    EXPECT_LT(*idadeAniversario(QDate(1988, 2, 29), 0, true, false, QDate(2026, 2, 27)), 38.0);
    // The two flags choose between age and remuneration. With neither set there is no value at
    // all, which differs from a value of zero.
    EXPECT_DOUBLE_EQ(*idadeAniversario(QDate(1986, 12, 16), 2500.5, false, true, hoje), 2500.5);
    EXPECT_FALSE(idadeAniversario(QDate(1986, 12, 16), 2500.5, false, false, hoje));
}

TEST(Listagens, PositionNameAndReferenceOfTheFgtsListing)
{
    // The position takes the first 33 characters and the reference the 7 after them. The
    // 27-character name is padded so that the reference starts exactly at its place.
    const QString nome = QStringLiteral("AUXILIAR DE SERVICOS GERAIS").leftJustified(33) + QStringLiteral("REF-03A");
    ASSERT_EQ(nome.size(), 40);
    // The name is returned with its padding; a caller that wants it without the blanks has to trim
    // it.
    EXPECT_EQ(funcaoEReferencia(nome).funcao, nome.left(33));
    EXPECT_EQ(funcaoEReferencia(nome).referencia, QStringLiteral("REF-03A"));
    // A text shorter than 33 characters is accepted and simply has no reference.
    EXPECT_EQ(funcaoEReferencia(QStringLiteral("PROFESSOR")).referencia, QString());
}

TEST(Listagens, LinesWithASecondPositionAreTwiceAsHigh)
{
    ensureApp();
    sel::SelectionState e;
    // Each column is given as title, field name, left edge and width; the rows added below are
    // keyed by the field names.
    TRel_Listagens rel(QStringLiteral("Rel_Teste"), QStringLiteral("TESTE"), e, DadosRelatorio{},
                       {{QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA"), 0, 60},
                        {QStringLiteral("NOME"), QStringLiteral("NOME"), 64, 200}});
    rel.adiciona({{QStringLiteral("MATRICULA"), QStringLiteral("000001-1")}, {QStringLiteral("NOME"), QStringLiteral("A")}});
    // The double line is placed between two plain ones, so the distance to the line before it and
    // to the line after it can be measured separately.
    rel.adiciona({{QStringLiteral("MATRICULA"), QStringLiteral("000002-2")},
                  {QStringLiteral("NOME"), QStringLiteral("B")},
                  {QStringLiteral("LINHADUPLA"), QStringLiteral("S")},
                  {QStringLiteral("SEGUNDALINHA"), QStringLiteral("COORDENADOR")}});
    rel.adiciona({{QStringLiteral("MATRICULA"), QStringLiteral("000003-3")}, {QStringLiteral("NOME"), QStringLiteral("C")}});
    const report::Document doc = rel.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    QList<double> topos;
    bool segunda = false;
    // The registration numbers serve as markers: one is printed per row, and the pattern of six
    // digits, hyphen and digit keeps titles and names out of the measurement.
    for (const report::PageItem &i : doc.pages[0].items) {
        const QString t = doc.pages[0].text(i).toString();
        if (i.kind == report::PageItem::Text && QRegularExpression(QStringLiteral("^\\d{6}-\\d$")).match(t).hasMatch())
            topos << i.rect.top();
        segunda |= t == QLatin1String("COORDENADOR");
    }
    ASSERT_EQ(topos.size(), 3);
    // The distance between two tops is the height of the upper row. The first gap therefore
    // measures the plain row and the second the double one.
    EXPECT_DOUBLE_EQ(topos[1] - topos[0], TRel_Listagens::AlturaLinha);
    EXPECT_DOUBLE_EQ(topos[2] - topos[1], TRel_Listagens::AlturaDupla);
    EXPECT_TRUE(segunda);
}

// ---- The kinds on a demo database ----

namespace {

// Common ground for the listings run as a user would start them. A test changes rows with altera
// or tabela, gets a selection from contexto and passes it to roda, which runs the kind and returns
// the pages that the preview handler stored.
class ListagensNaDemo : public ::testing::Test {
protected:
    // Destruction runs in reverse order of declaration, so the connection goes before the
    // temporary folder that holds its tables.
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    sql::Connection conexao;
    // Collects the messages shown during a run; the tests read them through texts() to see why a
    // kind gave up.
    krd::ScriptedMessages mensagens;
    // Registration and functional code of the first record of the January table, by which the
    // tests find that servant's line.
    QString matricula, codigofun;
    QList<QList<QStringList>> previews; // per preview: each page's lines
    report::Document documento;         // the last preview's

    void SetUp() override
    {
        ensureApp();
        // Called without options, the demo supplies the January tables that the fixture and its
        // tests open as JAN.
        demo = krd::createDemoInstallation(dir.path());
        auto pessoal = tabela("KRDD0101.JAN");
        const int iMat = pessoal->fieldIndex(QStringLiteral("MATRICULA"));
        matricula = pessoal->value(1, iMat).toString().trimmed();
        codigofun = pessoal->value(1, pessoal->fieldIndex(QStringLiteral("CODIGOFUN"))).toString().trimmed();
        // Stands in for the preview window: it lays out the report and stores the result, so a run
        // ends without anyone having to close a window.
        setPreviewHandler([this](report::Report &r) {
            const report::Document doc = r.prepare();
            documento = doc;
            QList<QStringList> paginas;
            for (int p = 0; p < doc.pageCount(); ++p) {
                QStringList t;
                // The texts on one line are joined with bars, which lets a test check neighbouring
                // columns together, as in "|10|".
                for (const QStringList &linha : doc.pageLines(p))
                    t << linha.join(QLatin1Char('|'));
                paginas << t;
            }
            previews << paginas;
        });
    }
    // The handler holds a pointer to this fixture and must not remain installed once the fixture
    // is destroyed.
    void TearDown() override { setPreviewHandler({}); }

    // Opens a fresh table object that the caller owns. Used as a temporary it is closed at the end
    // of the statement, and one kept in a variable stays open until that goes out of scope.
    std::unique_ptr<xbase::Table> tabela(const char *nome)
    {
        return xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QLatin1String(nome)));
    }
    // Changes columns of the first servant's row in a month table.
    void altera(const char *arquivo, const QHash<QString, QVariant> &valores)
    {
        auto t = tabela(arquivo);
        // Rows are matched by registration, so the same call works on personnel and payroll tables
        // alike, whatever the order of their records.
        const int iMat = t->fieldIndex(QStringLiteral("MATRICULA"));
        for (int r = 1; r <= t->recordCount(); ++r)
            if (t->value(r, iMat).toString().trimmed() == matricula)
                for (auto it = valores.begin(); it != valores.end(); ++it)
                    t->setValue(r, t->fieldIndex(it.key()), it.value());
    }
    // Builds a selection for January 2007 with everything else at its defaults. It holds a pointer
    // to the fixture's connection, so it is valid only while the fixture lives.
    Context contexto(const char *tipo)
    {
        // A test may ask for several contexts; the connection is opened for the first and shared
        // by the others.
        if (!conexao.isOpen())
            conexao.open(demo.databaseFolder);
        Context c;
        c.connection = &conexao;
        c.folder = demo.databaseFolder;
        c.entityCode = demo.entidade;
        c.year = QStringLiteral("2007");
        c.selection.TipoRelatorio = QLatin1String(tipo);
        c.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
        c.selection.periodo.ComboBoxMesIndice = 0;
        c.selection.periodo.Ano = c.year;
        return c;
    }
    // The run's pages; the line of the first servant.
    QList<QStringList> roda(Context c)
    {
        // The context arrives by value, so what the run writes into the selection does not reach
        // the caller, who can change one option and run the same context again.
        registerStandardKinds();
        const Kind *k = findKind(c.selection.TipoRelatorio);
        EXPECT_NE(k, nullptr);
        // The run must add exactly one preview. Without this count, a run that stopped early would
        // go unnoticed and the pages of the previous one would be returned.
        const qsizetype antes = previews.size();
        // With an unknown kind nothing is run, and the count check below then fails in place of a
        // null pointer being used.
        if (k)
            k->run(c);
        EXPECT_EQ(previews.size(), antes + 1) << mensagens.texts().join('\n').toStdString();
        return previews.isEmpty() ? QList<QStringList>() : previews.last();
    }
    // Gives the first line that holds the text, or an empty string when there is none; the tests
    // rely on isEmpty() to assert that something is not printed.
    static QString linhaCom(const QList<QStringList> &paginas, const QString &texto)
    {
        for (const QStringList &p : paginas)
            for (const QString &l : p)
                if (l.contains(texto))
                    return l;
        return {};
    }
};

} // namespace

TEST_F(ListagensNaDemo, BankAccountListingMasksTheAccountAndAsksWhichRegistration)
{
    // Set to a known value that cannot be confused with the registration, since the second half of
    // the test checks which of the two is printed.
    codigofun = QStringLiteral("7788");
    // The 20 digits are split as 3, 4, 1, 11 and 1, which gives 001.1234-5*00000004567-8. FUNCAO2
    // refers to the position appended to KRDD0125 just below, whose name becomes the second line.
    altera("KRDD0101.JAN", {{QStringLiteral("CONTABANCO"), QStringLiteral("00112345000000045678")},
                            {QStringLiteral("FUNCAO2"), QStringLiteral("001")},
                            {QStringLiteral("CODIGOFUN"), codigofun}});
    tabela("KRDD0125.JAN")->append({QStringLiteral("001"), QStringLiteral("COORDENADOR PEDAGOGICO"), 0.0, QString()});
    Context c = contexto(kListContasKind);
    // Value 2 selects the general order, recognised by the heading GERAL checked further on.
    c.selection.listagens.RG_OrdemImp_ListContaCor = 2;
    QList<QStringList> p = roda(c);
    const QString linha = linhaCom(p, matricula);
    EXPECT_TRUE(linha.contains(QStringLiteral("001.1234-5*00000004567-8"))) << linha.toStdString();
    EXPECT_FALSE(linhaCom(p, QStringLiteral("COORDENADOR PEDAGOGICO")).isEmpty());
    EXPECT_TRUE(p.first().join('\n').contains(QStringLiteral("GERAL")));

    // The print-option dialog's swap: the functional code in the registration's place.
    c.selection.listagens.TrocaMatriculaOpImpressao = true;
    p = roda(c);
    // The account identifies the line now that the registration is gone from it, and the next
    // check makes sure that the registration appears nowhere else in the listing.
    EXPECT_TRUE(linhaCom(p, QStringLiteral("001.1234-5*00000004567-8")).startsWith(codigofun));
    EXPECT_TRUE(linhaCom(p, matricula).isEmpty());
}

TEST_F(ListagensNaDemo, FgtsListingByDepartmentOrGeneral)
{
    // Matches the headings of secretaria and setor: three digits, a dot and a blank at the start
    // of a line.
    const QRegularExpression setor(QStringLiteral("^\\d{3}\\. "));
    Context c = contexto(kListFgtsKind);
    // Order 0 groups by department: each page has to repeat both headings and must not carry the
    // general one.
    c.selection.opcoes.RG_OrdemImp = 0;
    QList<QStringList> p = roda(c);
    ASSERT_GE(p.size(), 2);
    for (const QStringList &pagina : p) {
        EXPECT_TRUE(pagina.filter(QRegularExpression(QStringLiteral("^GERAL"))).isEmpty());
        EXPECT_GE(pagina.filter(setor).size(), 2) << pagina.join('\n').toStdString(); // secretaria and setor
        EXPECT_TRUE(pagina.join('\n').contains(QStringLiteral("01")));
    }
    // Order 2 is the reverse: the general heading on each page and no department heading on any.
    c.selection.opcoes.RG_OrdemImp = 2;
    p = roda(c);
    for (const QStringList &pagina : p) {
        EXPECT_FALSE(pagina.filter(QRegularExpression(QStringLiteral("^GERAL\\|\\d\\d$"))).isEmpty())
            << pagina.join('\n').toStdString();
        EXPECT_TRUE(pagina.filter(setor).isEmpty()) << pagina.join('\n').toStdString();
    }
    // The demo has 40 servants, so none is lost when the grouping is switched off.
    EXPECT_FALSE(linhaCom(p, QStringLiteral("TOTAL DE REGISTROS: 40")).isEmpty());
}

TEST_F(ListagensNaDemo, EventListingPrintsTheItemOfEachServant)
{
    // The quantity is stored in thousandths, so 0.010 has to appear as 10 in the line.
    altera("KRDD0102.JAN", {{QStringLiteral("VALEXTRAS"), 123.45}, {QStringLiteral("NUMEXTRAS"), 0.010}});
    Context c = contexto(kListEventosKind);
    c.selection.opcoes.RG_OrdemImp = 2;
    c.selection.listagens.ColunaValorItem = QStringLiteral("VALEXTRAS");
    c.selection.listagens.TipoValorItem = QStringLiteral("V");
    c.selection.listagens.ColunaQuantidadeItem = QStringLiteral("NUMEXTRAS");
    QList<QStringList> p = roda(c);
    QString linha = linhaCom(p, matricula);
    EXPECT_TRUE(linha.contains(QStringLiteral("|10|")) && linha.endsWith(QStringLiteral(" 123,45"))) << linha.toStdString();

    // A blank working-hours text prints the position's hours.
    altera("KRDD0101.JAN", {{QStringLiteral("HORTRAB"), QString()}});
    // The expected hours are read from the tables and not written into the test, so they follow
    // whatever the demo assigns to the position.
    QString funcao, horasCargo;
    {
        // The block limits the life of the two tables, which are closed again before the listing
        // runs.
        auto pessoal = tabela("KRDD0101.JAN");
        funcao = pessoal->value(1, pessoal->fieldIndex(QStringLiteral("FUNCAO"))).toString().trimmed();
        auto cargos = tabela("KRDD0105.JAN");
        for (int r = 1; r <= cargos->recordCount(); ++r)
            if (cargos->value(r, cargos->fieldIndex(QStringLiteral("CODIGO"))).toString().trimmed() == funcao)
                horasCargo = cargos->value(r, cargos->fieldIndex(QStringLiteral("HORATRAB"))).toString().trimmed();
    }
    // With no hours the text searched for would shrink to "||10|", which a blank column would also
    // satisfy, so the test has to stop here.
    ASSERT_FALSE(horasCargo.isEmpty());
    p = roda(c);
    linha = linhaCom(p, matricula);
    EXPECT_TRUE(linha.contains(QLatin1Char('|') + horasCargo + QStringLiteral("|10|"))) << linha.toStdString();

    // Swapped registration.
    c.selection.opcoes.CheckBoxTrocaMatricula = true;
    p = roda(c);
    EXPECT_TRUE(linhaCom(p, matricula).isEmpty());

    // Without an item there is nothing to list.
    c.selection.listagens.ColunaValorItem.clear();
    // Run directly and not through roda, which expects a preview. The kind first shows its message
    // and then leaves with SilentAbort, so both are checked.
    EXPECT_THROW(findKind(QLatin1String(kListEventosKind))->run(c), krd::SilentAbort);
    EXPECT_TRUE(mensagens.texts().contains(QStringLiteral("Informe o item a ser listado.")));
}

TEST_F(ListagensNaDemo, VacationListingAndAttendanceSheetReadTheVacationsTable)
{
    // The row holds registration, year, month, the acquisition period from 10/04/2003 to
    // 09/04/2004 and a leave from 20/01/2007 to 31/01/2007. The listing uses the end of the
    // period, the attendance sheet uses the leave as well.
    tabela("KRDD0116.DBF")->append({matricula, QStringLiteral("2007"), QStringLiteral("01"), QDate(2003, 4, 10),
                                    QDate(2004, 4, 9), QDate(2007, 1, 20), QDate(2007, 1, 31), QString()});
    Context c = contexto(kListFeriasKind);
    c.selection.opcoes.RG_OrdemImp = 2;
    QList<QStringList> p = roda(c);
    // The period shown is the one after the recorded one, and in this listing it begins on the
    // recorded end date itself.
    EXPECT_TRUE(linhaCom(p, matricula).contains(QStringLiteral("09/04/2004 a 08/04/2005")))
        << linhaCom(p, matricula).toStdString();
    EXPECT_FALSE(linhaCom(p, QStringLiteral("Período Aquisitivo")).isEmpty());
    c.selection.listagens.RadioGroupOpFerias = 1;
    p = roda(c);
    // Option 1 changes the column title along with the content; the double blanks are part of the
    // title.
    EXPECT_FALSE(linhaCom(p, QStringLiteral("Data  de  Admissão")).isEmpty());

    Context f = contexto(kFolhaFreqKind);
    f.selection.listagens.CheckBoxFerias = true;
    f.selection.listagens.MemoFeriado = diasDoMes(31);
    // The attendance sheet has a month of its own, set apart from the payroll month of the
    // selection.
    f.selection.periodo.ComboBoxMesFolhaFreq = QStringLiteral("JAN");
    p = roda(f);
    ASSERT_EQ(p.size(), 40); // a sheet per servant
    QStringList folha;
    for (const QStringList &pagina : p)
        if (pagina.join('\n').contains(matricula))
            folha = pagina;
    ASSERT_FALSE(folha.isEmpty());
    for (int dia = 1; dia <= 31; ++dia) {
        // Blank, two digits and eight blanks form the start of a day line. The whole prefix is
        // needed, as the digits alone would match many other texts on the page.
        const QString prefixo = QStringLiteral(" %1        ").arg(dia, 2, 10, QLatin1Char('0'));
        const QStringList l = folha.filter(prefixo);
        ASSERT_EQ(l.size(), 1) << dia;
        // The leave ends on the last day of January, so from day 20 onwards each line is marked
        // and none before it.
        EXPECT_EQ(l.first().contains(QStringLiteral("FÉRIAS")), dia >= 20) << l.first().toStdString();
    }
    // The sheet starts the next period one day after the recorded end, on 10/04/2004, unlike the
    // vacation listing above.
    EXPECT_FALSE(folha.filter(QStringLiteral("Período Aquisitivo de Férias :10/04/2004 a 09/04/2005")).isEmpty())
        << folha.join('\n').toStdString();
}

TEST_F(ListagensNaDemo, VacationCalculationAveragesTheMonthsOfThePayroll)
{
    altera("KRDD0102.JAN", {{QStringLiteral("VALEXTRAS"), 123.45}});
    Context c = contexto(kCalcFeriasKind);
    c.selection.listagens.NumeroMesesMedia = 1;
    // The percentage of 99.6 is chosen to be rounded: it has to come out as 100,00% together with
    // the message checked below.
    c.selection.listagens.CamposCalFerias = {{1, QString(), QStringLiteral("HORAS EXTRAS"), QStringLiteral("VALEXTRAS"), 99.6}};
    const QList<QStringList> p = roda(c);
    ASSERT_EQ(p.size(), 40); // a page per servant
    // The lambda is called on the spot so that the page can be a constant; without a match it
    // gives an empty text and the checks fail.
    const QString pagina = [&] {
        for (const QStringList &pg : p)
            if (pg.join('\n').contains(matricula))
                return pg.join('\n');
        return QString();
    }();
    EXPECT_TRUE(pagina.contains(QStringLiteral("HORAS EXTRAS"))) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("123,45"))) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("Obs.: Cálculo de Médias Apuradas do último mes")));
    // A percentage with decimals is rounded, and the operator told so.
    EXPECT_TRUE(pagina.contains(QStringLiteral("100,00%")));
    EXPECT_TRUE(mensagens.texts().contains(
        QStringLiteral("Percentuais com casas decimais foram arredondados para números inteiros.")));

    // An empty list of items leaves nothing to calculate, and the kind aborts before any preview.
    c.selection.listagens.CamposCalFerias.clear();
    EXPECT_THROW(findKind(QLatin1String(kCalcFeriasKind))->run(c), krd::SilentAbort);
}

TEST_F(ListagensNaDemo, SimpleListingsHeadTheirPagesWithTheEntity)
{
    Context c = contexto(kListAdmitidosKind);
    QList<QStringList> p = roda(c);
    ASSERT_FALSE(p.isEmpty());
    // The heading starts with the entity code of the demo, followed by a hyphen and its name.
    EXPECT_TRUE(p.first().join('\n').contains(demo.entidade + QStringLiteral(" - ")));
    EXPECT_TRUE(p.first().join('\n').contains(QStringLiteral("RELAÇÃO DE ADMITIDOS")));
    EXPECT_FALSE(linhaCom(p, QStringLiteral("TOTAL DE REGISTROS: 40")).isEmpty());

    // Birthdays of the month, ages or remunerations.
    auto pessoal = tabela("KRDD0101.JAN");
    const int iNasc = pessoal->fieldIndex(QStringLiteral("DTNASC"));
    int nascidosEmJaneiro = 0;
    // Each comparison adds 1 or 0. An invalid birth date has month 0 and is not counted, so the
    // total equals the number of servants the listing has to print.
    for (int r = 1; r <= pessoal->recordCount(); ++r)
        nascidosEmJaneiro += pessoal->value(r, iNasc).toDate().month() == 1;
    c = contexto(kListAniversariantesKind);
    c.selection.listagens.CheckBoxIdade = true;
    p = roda(c);
    EXPECT_FALSE(linhaCom(p, QStringLiteral("TOTAL DE REGISTROS: %1").arg(nascidosEmJaneiro)).isEmpty());
}

TEST(FolhaFrequencia, TheOtherDesignsHeadTheSheetWithSecretariaAndSetor)
{
    ensureApp();
    sel::SelectionState e;
    e.periodo.ComboBoxMes = QStringLiteral("FEV");
    e.periodo.Ano = QStringLiteral("2007");
    DadosRelatorio dados;
    // The servant's department 001002 needs both entries: its first three digits with 000 lead to
    // the secretaria, the full code to the setor.
    dados.lotacoes = {{QStringLiteral("001000"), QStringLiteral("EDUCAÇÃO")}, {QStringLiteral("001002"), QStringLiteral("ESCOLAS")}};
    // The last argument selects the design of the sheet; number 2 prints the two department names
    // in its heading.
    TRel_FolhaFreq rel(e, dados, 2);
    rel.adiciona({QStringLiteral("123456-7"), QStringLiteral("MARIA"), QStringLiteral("PROFESSOR"),
                  QStringLiteral("001002"), QStringLiteral("1"), QDate(2003, 4, 10), {}});
    rel.captureTexts = true;
    rel.prepare();
    const QList<QStringList> t = rel.capturedTextsOf(QStringLiteral("DetailBand1"));
    ASSERT_EQ(t.size(), 1);
    // Each level is shown with its own three digits, 001 and 002, and not with the complete code.
    EXPECT_TRUE(t[0].contains(QStringLiteral("001 - EDUCAÇÃO / 002 - ESCOLAS")));
    // February 2007: 28 numbered days.
    EXPECT_TRUE(t[0].contains(QStringLiteral(" 28")));
    // The sheet numbers its days by the length of the month, so a common year must stop at 28. The
    // texts are compared whole, which is why the leading blank is written out.
    EXPECT_FALSE(t[0].contains(QStringLiteral(" 29")));
}

TEST_F(ListagensNaDemo, TerminationsOfTheMonthsWithTheirCauseAndNet)
{
    // The listing needs two sources: the payroll row marked RESCISAO, which gives the net amount,
    // and the row in KRDD0128, which gives date and cause.
    altera("KRDD0102.JAN", {{QStringLiteral("OBS"), QStringLiteral("RESCISAO")}, {QStringLiteral("LIQUIDO"), 1234.5}});
    auto t = tabela("KRDD0128.DBF");
    // As many slots as the table has fields, filled by name, so the test does not depend on the
    // order of the columns.
    QList<QVariant> linha(t->fields().size());
    linha[t->fieldIndex(QStringLiteral("MATRICULA"))] = matricula;
    linha[t->fieldIndex(QStringLiteral("ANORESC"))] = QStringLiteral("2007");
    linha[t->fieldIndex(QStringLiteral("MESRESC"))] = QStringLiteral("01");
    linha[t->fieldIndex(QStringLiteral("DTAFAST"))] = QDate(2007, 1, 15);
    linha[t->fieldIndex(QStringLiteral("CODAFAST"))] = QStringLiteral("J");
    linha[t->fieldIndex(QStringLiteral("CAUSAFAST"))] = QStringLiteral("PEDIDO");
    t->append(linha);
    // The table is closed here, before the kind reads the same file through its own connection.
    t.reset();
    Context c = contexto(kListRescisoesKind);
    const QList<QStringList> p = roda(c);
    const QString l = linhaCom(p, matricula);
    // Code and text of the cause are joined by a hyphen in one column, directly after the date.
    EXPECT_TRUE(l.contains(QStringLiteral("15/01/2007|J-PEDIDO"))) << l.toStdString();
    EXPECT_TRUE(l.endsWith(QStringLiteral("1.234,50"))) << l.toStdString();
    EXPECT_FALSE(linhaCom(p, QStringLiteral("TOTAL DE REGISTROS: 1")).isEmpty());
    // With a single termination the total equals its net amount.
    EXPECT_FALSE(linhaCom(p, QStringLiteral("TOTAL LÍQUIDO: 1.234,50")).isEmpty());

    // A month range without terminations.
    c = contexto(kListRescisoesKind);
    c.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
    // Only the mark in the payroll is removed; the row in KRDD0128 stays. The listing must
    // nevertheless find nothing, so the mark decides who is listed.
    altera("KRDD0102.JAN", {{QStringLiteral("OBS"), QString()}});
    EXPECT_THROW(findKind(QLatin1String(kListRescisoesKind))->run(c), krd::SilentAbort);
    EXPECT_TRUE(mensagens.texts().contains(QStringLiteral("Não Existem Registros a Serem Listados")));
}

TEST(CriticaEventos, WhatChangedBetweenTheMonths)
{
    // The inputs are the formatted texts of both months. An amount that is blank or 0,00 counts as
    // absent, so going from 0,00 to 100,00 is an inclusion. A quantity going from 2 to 3 is a
    // change even when the amount stays the same, and the last case shows that the padding is
    // ignored.
    struct Caso {
        const char *valorAnt, *qtdAnt, *valorAtu, *qtdAtu, *critica;
    } casos[] = {
        {"", "", "  100,00", "", "INCLUÍDO"},     {"  0,00", "", "  100,00", "", "INCLUÍDO"},
        {"  100,00", "", "", "", "EXCLUÍDO"},     {"  100,00", "2", "  100,00", "3", "ALTERADO"},
        {"  100,00", "", "  120,00", "", "ALTERADO"}, {"  100,00", "2", "100,00", "2", ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(criticaDoItem(QLatin1String(c.valorAnt), QLatin1String(c.qtdAnt), QLatin1String(c.valorAtu),
                                QLatin1String(c.qtdAtu)),
                  QString::fromUtf8(c.critica))
            << c.valorAnt << " " << c.valorAtu;
}

TEST_F(ListagensNaDemo, EventCritiqueComparesTheItemWithThePreviousMonth)
{
    // February: a copy of January in which the first servant got overtime.
    for (const char *t : {"KRDD0101", "KRDD0102", "KRDD0105", "KRDD0106", "KRDD0125"}) {
        // Five tables are copied, not just the payroll, because February needs its own set under
        // the new extension before it can be listed as a month.
        const QString jan = xbase::resolvePath(demo.databaseFolder, QLatin1String(t) + QStringLiteral(".JAN"));
        ASSERT_TRUE(QFile::copy(jan, demo.databaseFolder + QLatin1String(t) + QStringLiteral(".FEV"))) << t;
    }
    // January is set to zero explicitly, so the item counts as new in February whatever overtime
    // the demo generated.
    altera("KRDD0102.JAN", {{QStringLiteral("VALEXTRAS"), 0.0}});
    altera("KRDD0102.FEV", {{QStringLiteral("VALEXTRAS"), 200.0}, {QStringLiteral("NUMEXTRAS"), 0.012}});
    Context c = contexto(kCriticaEventosKind);
    // ComboBoxMes is the month under review and ComboBoxMesImp the one it is compared with.
    c.selection.periodo.ComboBoxMes = QStringLiteral("FEV");
    c.selection.periodo.ComboBoxMesIndice = 1;
    c.selection.periodo.ComboBoxMesImp = QStringLiteral("JAN");
    c.selection.listagens.ColunaValorItem = QStringLiteral("VALEXTRAS");
    c.selection.listagens.TipoValorItem = QStringLiteral("V");
    c.selection.listagens.ColunaQuantidadeItem = QStringLiteral("NUMEXTRAS");
    c.selection.listagens.RG_OrdemImp_EventoValor = 2;
    const QList<QStringList> p = roda(c);
    const QString l = linhaCom(p, matricula);
    // The end of the line holds the February quantity, 0.012 printed as 12, the amount in its 11
    // characters and the verdict.
    EXPECT_TRUE(l.endsWith(QStringLiteral("|12|     200,00|INCLUÍDO"))) << l.toStdString();
    EXPECT_FALSE(linhaCom(p, QStringLiteral("QTD JAN")).isEmpty());

    // The previous month must exist.
    c.selection.periodo.ComboBoxMesImp = QStringLiteral("MAR");
    // March has no tables in the demo, so the comparison cannot start and the kind aborts with its
    // message.
    EXPECT_THROW(findKind(QLatin1String(kCriticaEventosKind))->run(c), krd::SilentAbort);
    EXPECT_TRUE(mensagens.texts().contains(QStringLiteral("Mês não inicializado !!!")));
}

TEST_F(ListagensNaDemo, EventCritiqueOfJanuaryComparesWithDecemberOfThePreviousYear)
{
    Context c = contexto(kCriticaEventosKind);
    c.selection.periodo.ComboBoxMesImp = QStringLiteral("JAN"); // what the window offers in January
    c.selection.listagens.ColunaValorItem = QStringLiteral("VALEXTRAS");
    c.selection.listagens.TipoValorItem = QStringLiteral("V");
    c.selection.listagens.ColunaQuantidadeItem = QStringLiteral("NUMEXTRAS");
    c.selection.listagens.RG_OrdemImp_EventoValor = 2;
    // No folder of 2006: nothing to compare with, said so (January is never compared with itself).
    registerStandardKinds();
    // Here the kind is called directly before any use of roda, so the test registers the kinds
    // itself and confirms that this one is found.
    ASSERT_NE(findKind(QLatin1String(kCriticaEventosKind)), nullptr);
    EXPECT_THROW(findKind(QLatin1String(kCriticaEventosKind))->run(c), krd::SilentAbort);
    EXPECT_TRUE(mensagens.texts().contains(QStringLiteral(
        "Não há mês anterior para comparar: a folha de dezembro do ano anterior não foi encontrada.")))
        << mensagens.texts().join('\n').toStdString();

    // December 2006 in the previous year's folder, where the first servant had no overtime; January has 200,00.
    const QString pasta2006 = krd::PastaAnoAnterior(demo.databaseFolder, 2007);
    ASSERT_TRUE(QDir().mkpath(pasta2006));
    // The folder text is joined to the file name without a separator, so it has to end with one.
    // Only the payroll table is provided for December.
    const QString dez = pasta2006 + QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.DEZ");
    ASSERT_TRUE(QFile::copy(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD0102.JAN")), dez));
    {
        // Opened by its path, since altera looks only in the folder of the current year. The block
        // closes the table before the kind reads it.
        auto t = xbase::Table::open(dez);
        const int iMat = t->fieldIndex(QStringLiteral("MATRICULA"));
        for (int r = 1; r <= t->recordCount(); ++r)
            if (t->value(r, iMat).toString().trimmed() == matricula)
                t->setValue(r, t->fieldIndex(QStringLiteral("VALEXTRAS")), 0.0);
    }
    // Changed after the copy was taken, so December does not receive January's new amounts.
    altera("KRDD0102.JAN", {{QStringLiteral("VALEXTRAS"), 200.0}, {QStringLiteral("NUMEXTRAS"), 0.012}});
    const QList<QStringList> p = roda(c);
    const QString l = linhaCom(p, matricula);
    // The context still names JAN as the month to compare with; that the item counts as included
    // shows that December was read, where its amount is zero.
    EXPECT_TRUE(l.endsWith(QStringLiteral("|12|     200,00|INCLUÍDO"))) << l.toStdString();
    // The title carries the year here because the compared month lies in another year; within the
    // same year it is the month alone.
    EXPECT_FALSE(linhaCom(p, QStringLiteral("QTD DEZ/06")).isEmpty());
}

// The texts of a page as drawn: each text's extent (its width in its font, placed by its alignment in its
// box and cut at the box, as the page is painted) and whether it was cut.
namespace {
// r is the area the text really covers after cutting, not the box it was given, so two boxes may
// overlap without their texts doing so.
struct TextoDesenhado {
    QRectF r;
    QString t;
    bool cortado;
};
QList<TextoDesenhado> textosDesenhados(const report::Document &doc, int pagina)
{
    QList<TextoDesenhado> out;
    const report::Page &p = doc.pages[size_t(pagina)];
    for (const report::PageItem &i : p.items) {
        const QString t = p.text(i).toString();
        // Wrapped texts are skipped because a width measured on one line says nothing about the
        // area they fill.
        if (i.kind != report::PageItem::Text || t.trimmed().isEmpty() || i.wordWrap)
            continue;
        const double w = report::textWidth(doc.fonts[i.font], t);
        // Left alignment is the default; the other two shift the start by the measured width. A
        // text 50 wide, right-aligned in a box from 10 to 50, starts at 0, is cut to 10 to 50 and
        // counts as cut.
        double x = i.rect.left();
        if (i.alignment & Qt::AlignRight)
            x = i.rect.right() - w;
        else if (i.alignment & Qt::AlignHCenter)
            x = i.rect.center().x() - w / 2;
        const QRectF desenho = QRectF(x, i.rect.top(), w, i.rect.height()).intersected(i.rect);
        // Half a unit is allowed for rounding in the font measurement before a text is reported as
        // cut.
        out.append({desenho, t.trimmed(), w > i.rect.width() + 0.5});
    }
    return out;
}
// Pairs of texts drawn over each other, and the column titles (the texts on the line of the title "NOME")
// cut at their box.
QStringList defeitosDeLayout(const report::Document &doc, int pagina)
{
    // Works on the areas actually drawn, so blank and wrapped texts take no part in either check.
    const QList<TextoDesenhado> ext = textosDesenhados(doc, pagina);
    QStringList out;
    // The inner loop starts after the outer index, so each pair is reported once and no text is
    // compared with itself. The areas are shrunk by 0.5 on each side, which lets neighbours
    // overlap by up to one unit.
    for (qsizetype a = 0; a < ext.size(); ++a)
        for (qsizetype b = a + 1; b < ext.size(); ++b)
            if (ext[a].r.adjusted(0.5, 0.5, -0.5, -0.5).intersects(ext[b].r.adjusted(0.5, 0.5, -0.5, -0.5)))
                out << ext[a].t + QStringLiteral(" sobre ") + ext[b].t;
    // The title NOME locates the heading line, and texts whose top lies within one unit of it are
    // taken as titles. On a page without that title only the overlap check has any effect.
    for (const TextoDesenhado &nome : ext)
        if (nome.t == QLatin1String("NOME"))
            for (const TextoDesenhado &t : ext)
                if (qAbs(t.r.top() - nome.r.top()) < 1 && t.cortado)
                    out << QStringLiteral("título cortado: ") + t.t;
    return out;
}
} // namespace

TEST_F(ListagensNaDemo, ColumnTitlesAndTextsOfTheListingsDoNotOverlap)
{
    // The loop covers listings with different column layouts; the trace below names the one that
    // failed.
    for (const char *tipo : {kListAniversariantesKind, kListAdmitidosKind, kListContasKind, kListSalariosKind,
                             kListFeriasKind}) {
        SCOPED_TRACE(tipo);
        Context c = contexto(tipo);
        // Switches on the age column, so that the birthday listing is checked with that column
        // filled.
        if (QLatin1String(tipo) == QLatin1String(kListAniversariantesKind))
            c.selection.listagens.CheckBoxIdade = true;
        // The pages returned serve only to confirm that something was printed; the geometry comes
        // from documento, which the preview handler filled during this run.
        const QList<QStringList> p = roda(c);
        ASSERT_FALSE(p.isEmpty());
        // Only the first page is examined. Comparing the joined texts with an empty one makes a
        // failure print all the defects at once.
        EXPECT_EQ(defeitosDeLayout(documento, 0).join(QLatin1Char('\n')).toStdString(), "");
    }
}
