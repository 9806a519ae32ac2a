// The RAIS file on a year made by code: the work rows, the file and its critique report byte for byte against
// their golden files and read back by the reader written from the record tables
// (tests/files/statutory/rais_reader.py); the servants' cases, the establishment that stops the run, the
// weekly hours, the bonds, the report's counter and the page's refusals.
#include "files/statutory/rais.h"

#include "common/cp1252.h"
#include "files/bank/banco_teste.h"
#include "files/criticas.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>
#include "krd_test_source_dir.h"

using namespace krd::files;
using namespace krd::files::statutory;
namespace selection = krd::selection;

namespace {

// The macro must expand to a plain string literal: the compiler joins it to the path that follows
// before QStringLiteral sees the result, so a variable would not build here.
const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/statutory/rais_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/statutory/golden/");

// Each field is a list of bond codes, one code apiece here. SISTEMA is looked up in them to get
// the bond of the file: "2" ends as 30 and "1" as 10, which the golden test checks on Ana and
// Fabio.
krd::PrintSettings configuracao()
{
    krd::PrintSettings c;
    c.Ed_CeletistaRAIS = QStringLiteral("1");
    c.Ed_EfetivoPREVRAIS = QStringLiteral("2");
    c.Ed_EfetivoINSSRAIS = QStringLiteral("5");
    c.Ed_ComissionadoRAIS = QStringLiteral("3");
    c.Ed_ContratadoRAIS = QStringLiteral("4");
    return c;
}

// Builds a servant who passes the checks unless an argument or a later change spoils him, so each
// refusal in a test comes from what that test set. The names go through UTF-8 because they may
// hold accents; the other arguments are plain ASCII. The two notes are separate: obs is the
// registry's, obs1 the payroll's.
ServidorRAIS servidor(const char *matricula, const char *nome, const char *cpf, const char *hortrab,
                      const char *obs = "", const char *obs1 = "")
{
    ServidorRAIS s;
    s.MATRICULA = QLatin1String(matricula);
    s.NOME = QString::fromUtf8(nome);
    s.SISTEMA = QStringLiteral("2");
    s.CPF = QLatin1String(cpf);
    // A PIS/PASEP with a right check digit: weights 3 and 2 fall on its two ones, 3 + 2 = 5, and
    // 11 - 5 = 6. Changing the last digit to 7 is how a later test makes it wrong.
    s.PISPASEP = QStringLiteral("10000000016");
    s.GRINSTR = QStringLiteral("7");
    // Seven digits of number, four of series, then the state. The file pads both parts on the
    // left: 1234567 becomes 01234567 and 0012 becomes 00012.
    s.CARTPROF = QStringLiteral("12345670012CE");
    s.HORTRAB = QLatin1String(hortrab);
    s.LOOKCBO = QStringLiteral("411010");
    s.SEXO = QStringLiteral("2");
    s.OBS = QLatin1String(obs);
    s.OBS_1 = QLatin1String(obs1);
    s.DTNASC = QDate(1970, 5, 17);
    s.DTADMISSAO = QDate(2001, 3, 1);
    return s;
}

// REMUNTOT of servant `i` in month `m` (0-based), as the fixture pays it; 0 where he has no row.
double remuneracao(int i, int m)
{
    // Index 3 is Davi. He gets a row in each month with zero pay, unlike Ana's December, which has
    // no row at all; dados() keeps the two cases apart.
    if (i == 3)
        return 0;           // all twelve zero
    if (i == 0 && m == 11)
        return 0;           // no December row
    // Each non-zero pay differs from the others, so a swapped month or servant shows up. For
    // example, i = 5 and m = 2 gives 1000 + 51.25 + 2 = 1053.25. Quarters are exact in binary, so
    // the conversion to cents cannot be off by rounding.
    return 1000 + 10.25 * i + m;
}

// The year 2007: the servants of every case.
DadosRAIS dados()
{
    DadosRAIS d;
    // The values are assigned by position, so their order must follow the fields of the entity. In
    // the address the street is padded to 35 characters and the number starts right after it.
    d.entidade = {QStringLiteral("07654321000159"),
                  QStringLiteral("PREFEITURA MUNICIPAL DE SÃO JOÃO"),
                  QStringLiteral("RUA CORONEL JOAQUIM BEZERRA").leftJustified(35) + QStringLiteral("00120"),
                  QStringLiteral("CENTRO"),
                  QStringLiteral("63500000"),
                  QStringLiteral("SÃO JOÃO"),
                  QStringLiteral("CE"),
                  QStringLiteral("8835210100"),
                  QStringLiteral("2312908"),
                  QStringLiteral("8411600"),
                  QStringLiteral("1244")};
    // The order matters: the lines below, remuneracao() and the golden test address servants by
    // index (0 Ana, 1 her second bond, 3 Davi, 5 Fabio, 7 Helena). Insert new servants at the end,
    // or renumber those uses.
    d.servidores = {
        servidor("000010-1", "ANA MARIA DE SOUZA", "12345678909", "8"),
        // Same CPF and admission as Ana: one day later. Monthly hours. Dismissed, code 71.
        servidor("000020-4", "ANA MARIA DE SOUZA", "12345678909", "180", "DEMISSAO"),
        // "N/R": no trace.
        servidor("000030-1", "CARLA DIAS", "11111111111", "40", "N/R"),
        // No pay in the year: left out silently, whatever its checks found.
        servidor("000040-9", "DAVI ROCHA", "22233344405", "40"),
        // No CPF and a bad work-card series.
        servidor("000050-6", "ELZA PIRES", "", "40"),
        // No CPF, a good work card; 44 weekly hours; terminated by the payroll note.
        servidor("000060-3", "FABIO NUNES", "", "44", "", "RESCISAO"),
        // Hours that are no number.
        servidor("000070-0", "GIL SOUTO", "33344455508", "8H"),
        // A remuneration wider than its field.
        servidor("000080-8", "HELENA MOTA", "44455566619", "40"),
    };
    // Davi has no pay, so he is left out anyway. The wrong sex shows that his checks still run and
    // reach the report, without the marker of an incomplete servant.
    d.servidores[3].SEXO = QStringLiteral("X");
    // Letters stand where the series should be; the report then prints the series as 00000.
    d.servidores[4].CARTPROF = QStringLiteral("1234567ABCDE");
    // Bond "1" makes Fabio the one written servant whose bond is 10 instead of 30.
    d.servidores[5].SISTEMA = QStringLiteral("1");
    // Keyed by registration number, with the termination code and its date. For code 71 the file
    // is expected to carry 0000 as the date although one is given here; Fabio's code 11 does carry
    // his, as 1506.
    d.rescisoes.insert(QStringLiteral("000020-4"), {QStringLiteral("71"), QDate(2007, 9, 30)});
    d.rescisoes.insert(QStringLiteral("000060-3"), {QStringLiteral("11"), QDate(2007, 6, 15)});
    for (int m = 0; m < 12; ++m) {
        QHash<QString, MesRAIS> mes;
        for (int i = 0; i < d.servidores.size(); ++i) {
            // Skips the row just for Ana in December. Without the test on i, Davi's zero months
            // would lose their rows too and the case of rows with zero pay would be gone.
            if (remuneracao(i, m) == 0 && i == 0)
                continue;
            MesRAIS f;
            f.REMUNTOT = remuneracao(i, m);
            // Ana's salary rises from 800 to 900.50 in July. The file must show 000090050, the
            // salary of her last month with a row, November.
            f.SALARIO = i == 0 && m >= 6 ? 900.5 : 800;
            f.NUMEXTRAS = 0.5;
            // Ana has this amount in each of her eleven months, yet VALSIND is expected as
            // 00001234, that is 12.34 once and not the sum.
            f.ValCs = i == 0 ? 12.34 : 0;
            // Helena's June pay is 1,000,000,000 in cents, more than the field takes, so the
            // report names REMUNJUN and she gets no record. Her other months are ordinary.
            if (i == 7 && m == 5)
                f.REMUNTOT = 10000000;
            mes.insert(d.servidores[i].MATRICULA, f);
        }
        d.meses[size_t(m)] = mes;
    }
    // Advance month and amount, final month, an amount of 450, and the year's total. The final
    // instalment expected in the file is the total less the advance, 1000 - 500 = 500.00, and not
    // the 450.
    d.decimo.insert(QStringLiteral("000010-1"), {6, 500, 12, 450, 1000});
    // Colour codes are translated on the way to the work rows: 3 becomes 4 and 6 becomes 9. A
    // servant with no entry here gets 8.
    d.cores.insert(QStringLiteral("000010-1"), QStringLiteral("3"));
    d.cores.insert(QStringLiteral("000020-4"), QStringLiteral("6"));
    return d;
}

// Holds a valid run for 2007 that a test may spoil before calling gera(). GoogleTest builds a new
// object for each test, so changes to the context and files in the folder do not pass from one
// test to the next.
class Rais : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        c.year = QStringLiteral("2007");
        c.selection.periodo.ComboBoxMes = QStringLiteral("DEZ");
        c.config = configuracao();
        // A fixed clock keeps the output the same on whatever day the tests run; the golden files
        // are compared byte for byte and could not follow the real date.
        c.relogio = [] { return QDateTime(QDate(2008, 2, 20), QTime(9, 30)); };
        selection::OpcoesRAIS &o = c.selection.rais;
        o.ComboBox_MesBaseRAIS = QStringLiteral("JAN");
        // This is the union's CNPJ: it comes back as CNPJSIND in the work rows, where the golden
        // test looks for it.
        o.MaskEdit_CNPJGerarRais = QStringLiteral("11222333000181");
        selection::ResponsavelArquivos &r = o.responsavel;
        r.cnpj = QStringLiteral("11222333000181");
        r.razaoSocial = QStringLiteral("CONTABILIDADE EXEMPLO LTDA");
        r.logradouro = QStringLiteral("RUA DAS FLORES");
        r.numero = QStringLiteral("45");
        r.complemento = QStringLiteral("SALA 2");
        r.bairro = QStringLiteral("CENTRO");
        r.cep = QStringLiteral("60000000");
        r.codigoMunicipio = QStringLiteral("2304400");
        r.municipio = QStringLiteral("FORTALEZA");
        r.uf = QStringLiteral("CE");
        r.ddd = QStringLiteral("85");
        r.fone = QStringLiteral("32100000");
        r.email = QStringLiteral("rais@exemplo.com.br");
        r.nome = QStringLiteral("JOSÉ DA CONCEIÇÃO");
    }

    QString arquivo() const { return dir.filePath(QStringLiteral("RAIS.TXT")); }

    // Runs the two stages in order: the tables with their report, then the file made from those
    // tables. The report is taken before the file is written, so it holds what the table stage
    // logged, including the count of records. The pointer is dereferenced unchecked and must not
    // be null.
    TabelasRAIS gera(const DadosRAIS &d, QByteArray *relatorio)
    {
        ArquivoCriticas log;
        log.abreEmMemoria();
        const TabelasRAIS t = GerarTabelasRAIS(c, d, QStringLiteral("RAIS Ano-Base 2007"), log);
        *relatorio = log.conteudo();
        // With a faulty establishment the tables come back empty and there is nothing to write.
        // The tests of a stopped run rely on this condition when they expect no file.
        if (t.estabelecimentoValido)
            GravarArquivoRAIS(c, t, arquivo());
        return t;
    }

    QTemporaryDir dir;
    Context c;
};

} // namespace

TEST_F(Rais, TheYearsFileAndReportMatchTheirGoldenFiles)
{
    QByteArray relatorio;
    const TabelasRAIS t = gera(dados(), &relatorio);
    ASSERT_TRUE(t.estabelecimentoValido);
    QFile f(arquivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    krd::testes::confereGolden(kGolden + QStringLiteral("rais.txt"), f.readAll());
    krd::testes::confereGolden(kGolden + QStringLiteral("rais_criticas.txt"), relatorio);

    // The reader is given the golden file; the comparison above has already held the generated
    // bytes to it.
    const krd::testes::Leitura l = krd::testes::le(kReader, {kGolden + QStringLiteral("rais.txt")});
    // Stops here on a reader failure, since the summary used below would not be reliable.
    ASSERT_TRUE(l.falhas.isEmpty()) << l.falhas.toStdString();
    const QJsonObject r = l.resumo;
    const QJsonArray servidores = r.value(QStringLiteral("servants")).toArray();
    // Ana, her second bond and Fabio: three records, the closing counts them, the last sequence is 6.
    ASSERT_EQ(servidores.size(), 3);
    EXPECT_EQ(r.value(QStringLiteral("closing")).toObject().value(QStringLiteral("records_2")).toString(),
              QStringLiteral("000003"));
    EXPECT_EQ(t.RegistrosGravados, 3);
    // Work rows outnumber records: the refused servants and the one without pay keep their rows in
    // the table, and seven rows end as three records.
    EXPECT_EQ(t.tipo2.size(), 7); // all but "N/R"

    const QStringList meses = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    // Maps the place in the file to the index in dados(): the third record is Fabio, who is
    // servant 5 of the fixture.
    const int indices[] = {0, 1, 5};
    for (int k = 0; k < 3; ++k) {
        const QJsonObject s = servidores[k].toObject();
        for (int m = 0; m < 12; ++m) {
            // The file carries cents without a decimal point. Fabio's March, 1053.25, must read
            // 105325, and Ana's December, which has no row, must read 0.
            const qint64 esperado = qRound64(remuneracao(indices[k], m) * 100);
            EXPECT_EQ(s.value(QStringLiteral("remuneration_") + meses[m]).toString().toLongLong(), esperado)
                << k << ' ' << m;
        }
    }
    const QJsonObject ana = servidores[0].toObject(), segunda = servidores[1].toObject(),
                      fabio = servidores[2].toObject();
    // Registered as "8", taken as hours a day: 8 x 5 = 40 a week.
    EXPECT_EQ(ana.value(QStringLiteral("hours")).toString(), QStringLiteral("40"));
    EXPECT_EQ(ana.value(QStringLiteral("salary")).toString(), QStringLiteral("000090050"));
    EXPECT_EQ(ana.value(QStringLiteral("bond")).toString(), QStringLiteral("30"));
    EXPECT_EQ(ana.value(QStringLiteral("advance_13")).toString(), QStringLiteral("000050000"));
    EXPECT_EQ(ana.value(QStringLiteral("advance_13_month")).toString(), QStringLiteral("06"));
    EXPECT_EQ(ana.value(QStringLiteral("final_13")).toString(), QStringLiteral("000050000"));
    EXPECT_EQ(ana.value(QStringLiteral("final_13_month")).toString(), QStringLiteral("12"));
    EXPECT_EQ(ana.value(QStringLiteral("termination_code")).toString(), QStringLiteral("00"));
    EXPECT_EQ(ana.value(QStringLiteral("ctps_number")).toString(), QStringLiteral("01234567"));
    EXPECT_EQ(ana.value(QStringLiteral("ctps_series")).toString(), QStringLiteral("00012"));
    // The bond has the CPF and the admission of Ana's first one, 01/03/2001, so it is declared one
    // day later to keep the two records distinct.
    EXPECT_EQ(segunda.value(QStringLiteral("admission")).toString(), QStringLiteral("02032001"));
    // Registered as "180", taken as hours a month: 180 / 4 = 45 a week.
    EXPECT_EQ(segunda.value(QStringLiteral("hours")).toString(), QStringLiteral("45"));
    EXPECT_EQ(segunda.value(QStringLiteral("termination_code")).toString(), QStringLiteral("71"));
    EXPECT_EQ(segunda.value(QStringLiteral("termination_date")).toString(), QStringLiteral("0000"));
    // The registration number is followed by an R on this bond; Fabio's, checked below, has none.
    EXPECT_EQ(segunda.value(QStringLiteral("company_info")).toString(), QStringLiteral("000020-4R"));
    EXPECT_EQ(fabio.value(QStringLiteral("hours")).toString(), QStringLiteral("44"));
    EXPECT_EQ(fabio.value(QStringLiteral("bond")).toString(), QStringLiteral("10"));
    EXPECT_EQ(fabio.value(QStringLiteral("termination_code")).toString(), QStringLiteral("11"));
    EXPECT_EQ(fabio.value(QStringLiteral("termination_date")).toString(), QStringLiteral("1506"));
    EXPECT_EQ(fabio.value(QStringLiteral("company_info")).toString(), QStringLiteral("000060-3"));

    // The work rows keep what the file does not carry: the union, the colour, the overtime.
    EXPECT_EQ(t.tipo2[0].value(QStringLiteral("CNPJSIND")), QStringLiteral("11222333000181"));
    // Cents padded to eight digits: 12.34 becomes 00001234.
    EXPECT_EQ(t.tipo2[0].value(QStringLiteral("VALSIND")), QStringLiteral("00001234"));
    EXPECT_EQ(t.tipo2[0].value(QStringLiteral("COR")), QStringLiteral("4"));
    EXPECT_EQ(t.tipo2[1].value(QStringLiteral("COR")), QStringLiteral("9"));
    EXPECT_EQ(t.tipo2[2].value(QStringLiteral("COR")), QStringLiteral("8"));
    // The overtime of 0.5 is kept with three decimals and no point, hence 500.
    EXPECT_EQ(t.tipo2[0].value(QStringLiteral("HEXTRAJAN")), QStringLiteral("500"));
}

TEST_F(Rais, TheReportNamesEachRefusedServantAndTheMovedAdmission)
{
    QByteArray relatorio;
    gera(dados(), &relatorio);
    // The report is in Windows-1252 while this source is UTF-8. Both sides become QString before
    // they are compared, or the accented messages would not match.
    const QString texto = krd::fromCp1252(relatorio);
    // The expected lines cover one fault of each kind in the fixture and the closing totals. The
    // moved admission is reported too, but does not cost the servant her record.
    for (const char *linha : {
             "RELATÓRIO DE CRÍTICAS DA RAIS",
             "000020-4 - ANA MARIA DE SOUZA",
             "DATA DE ADMISSÃO DECLARADA UM DIA DEPOIS (02/03/2001)",
             "CPF INVÁLIDO. = ",
             "SÉRIE CTPS INVÁLIDA. = 00000",
             "HORAS SEMANAIS INVÁLIDA. = 8H",
             "VALOR QUE O CAMPO REMUNJUN NÃO COMPORTA.",
             "Erros: 0007     Avisos: 0001     Registros Gravados: 0003",
         })
        EXPECT_TRUE(texto.contains(QString::fromUtf8(linha))) << linha << "\n" << texto.toStdString();
    // Nothing of the "N/R" servant, no marker for the one without pay although his sex is wrong.
    EXPECT_FALSE(texto.contains(QStringLiteral("CARLA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("SEXO INVÁLIDA. = X")));
    // The marker stands once for each servant refused: Elza for her CPF and series, Gil for his
    // hours, Helena for her June pay. Elza has two faults and still one marker.
    EXPECT_EQ(texto.count(QStringLiteral("FUNCIONÁRIO COM DADOS INCOMPLETOS.")), 3);
}

// Four items are spoiled at once, and the report must name the four and total them: the checks go
// on after the first fault instead of leaving the user to correct one at a time.
TEST_F(Rais, AFaultyEstablishmentStopsTheRunWithItsReasons)
{
    DadosRAIS d = dados();
    d.entidade.BAIRRO.clear();
    // The digits are right; the punctuation alone makes the CEP invalid.
    d.entidade.CEP = QStringLiteral("63.500-000");
    d.entidade.FONE = QStringLiteral("88352");
    c.selection.rais.ComboBox_MesBaseRAIS.clear();
    QByteArray relatorio;
    const TabelasRAIS t = gera(d, &relatorio);
    EXPECT_FALSE(t.estabelecimentoValido);
    // A fault of the establishment stops the run before the servants, so neither table has a row,
    // although the servants in the fixture are the usual ones.
    EXPECT_TRUE(t.tipo1.isEmpty());
    EXPECT_TRUE(t.tipo2.isEmpty());
    EXPECT_FALSE(QFile::exists(arquivo()));
    const QString texto = krd::fromCp1252(relatorio);
    for (const char *linha : {"INFORMAÇÕES DO REGISTO TIPO 1", "BAIRRO INVÁLIDO.", "CEP INVÁLIDO.",
                              "TELEFONE INVÁLID0.", "DATA BASE INVÁLIDA.", "Erros: 0004"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(linha))) << linha << "\n" << texto.toStdString();
}

TEST(RaisHoras, WeeklyHoursFromTheRegistry)
{
    // The number tells its own unit. The cases fit this rule: empty or 0 gives 40; a single digit
    // is hours a day, times 5; 10 to 44 is already weekly; from 45 it is monthly, divided by 4
    // with the fraction dropped, so 150 gives 37 and 45 gives 11. Blanks around the number are
    // ignored.
    const std::pair<const char *, const char *> casos[] = {
        {"", "40"}, {"0", "40"}, {"8", "40"}, {"6", "30"}, {"10", "10"}, {"40", "40"},
        {"44", "44"}, {"180", "45"}, {"150", "37"}, {"45", "11"}, {" 20 ", "20"},
    };
    for (const auto &[hortrab, horas] : casos)
        EXPECT_EQ(horasSemanaisRAIS(QLatin1String(hortrab)).value_or(QStringLiteral("?")), QLatin1String(horas))
            << hortrab;
    // Text that is not a whole unsigned number gives no value at all, not the default of 40; the
    // caller can then report the servant's hours as invalid.
    for (const char *invalido : {"8H", "4,5", "-8"})
        EXPECT_FALSE(horasSemanaisRAIS(QLatin1String(invalido))) << invalido;
}

TEST(RaisVinculo, TheFirstListHoldingTheBondDecides)
{
    krd::PrintSettings c = configuracao();
    // Code 1 is now in two lists. The expected 10 shows that Ed_CeletistaRAIS is searched before
    // this one, which would give 30. A code in no list, or an empty one, gives 00.
    c.Ed_EfetivoPREVRAIS = QStringLiteral("2 1");
    const std::pair<const char *, const char *> casos[] = {
        {"1", "10"}, {"2", "30"}, {"5", "31"}, {"3", "35"}, {"4", "97"}, {"9", "00"}, {"", "00"}};
    for (const auto &[vinculo, codigo] : casos)
        EXPECT_EQ(VinculoRAIS(c, QLatin1String(vinculo)), QLatin1String(codigo)) << vinculo;
}

TEST(RaisRelatorio, TheReportTakesTheFirstFreeCounterAndNinetyNineLast)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + u'/';
    // Asked again after each change to the folder, because the answer depends on the files that
    // exist at that moment.
    auto nome = [&] { return nomeCriticaRAIS(pasta, QStringLiteral("2007"), QStringLiteral("12")); };
    EXPECT_EQ(nome(), pasta + QStringLiteral("20071201.RAI"));
    // Opening for writing creates an empty file, and the temporary closes it at the end of the
    // statement. The existence of the file is what takes the counter.
    QFile(pasta + QStringLiteral("20071201.RAI")).open(QIODevice::WriteOnly);
    EXPECT_EQ(nome(), pasta + QStringLiteral("20071202.RAI"));
    // Takes 02 to 98, padded to two digits, so that 99 is the one left.
    for (int n = 2; n <= 98; ++n)
        QFile(pasta + QStringLiteral("200712%1.RAI").arg(n, 2, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    EXPECT_EQ(nome(), pasta + QStringLiteral("20071299.RAI"));
    QFile(pasta + QStringLiteral("20071299.RAI")).open(QIODevice::WriteOnly);
    // With 99 taken as well the same name is returned again: the counter keeps two digits and does
    // not start over at 01.
    EXPECT_EQ(nome(), pasta + QStringLiteral("20071299.RAI"));
}

TEST(RaisOpcoes, InputsTheFileCannotHoldAreRefused)
{
    // Each row leaves one typed value unacceptable. The third has no union CNPJ and still gets as
    // far as the CEP, so an empty union CNPJ is not refused.
    struct Caso {
        const char *mes, *sindicato, *cep, *mensagem;
    } casos[] = {
        {"", "", "", "Escolha o mês da data-base"},
        {"JAN", "1122233300018", "", "O CNPJ do sindicato deve ter 14 dígitos"},
        {"JAN", "", "60.000-000", "O CEP do responsável deve ter somente dígitos"},
    };
    for (const Caso &k : casos) {
        selection::OpcoesRAIS o;
        o.ComboBox_MesBaseRAIS = QLatin1String(k.mes);
        o.MaskEdit_CNPJGerarRais = QLatin1String(k.sindicato);
        o.responsavel.cep = QLatin1String(k.cep);
        try {
            confereOpcoesRAIS(o);
            // Reached when nothing was thrown. ADD_FAILURE records the failure and lets the loop
            // go on to the other cases.
            ADD_FAILURE() << k.mensagem;
        } catch (const Recusa &r) {
            EXPECT_TRUE(r.mensagem().contains(QString::fromUtf8(k.mensagem))) << r.mensagem().toStdString();
        }
    }
}

// The responsible party is checked before any file, the message naming every item missing or wrong.
TEST(RaisOpcoes, AnIncompleteResponsiblePartyIsRefusedNamingWhatIsMissing)
{
    const struct {
        const char *nome;
        // Spoils a party that is complete, so the expected items are exactly what this function
        // took away or changed.
        std::function<void(selection::ResponsavelArquivos &)> muda;
        const char *itens;
    } casos[] = {
        {"no party at all", [](selection::ResponsavelArquivos &r) { r = {}; },
         "nome não informado; CNPJ não informado; data não informada; logradouro não informado; bairro não "
         "informado; CEP não informado; município não informado; UF não informado"},
        {"a CNPJ with a wrong check digit and no district",
         [](selection::ResponsavelArquivos &r) { r.cnpj = "11222333000182", r.bairro.clear(); },
         "CNPJ com dígito verificador errado; bairro não informado"},
        {"a date that is none", [](selection::ResponsavelArquivos &r) { r.data = "30022008"; },
         "data \"30022008\" não é uma data válida (DDMMAAAA)"},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        selection::OpcoesRAIS o;
        o.ComboBox_MesBaseRAIS = QStringLiteral("JAN");
        selection::ResponsavelArquivos &r = o.responsavel;
        r.nome = QStringLiteral("JOSÉ DA CONCEIÇÃO");
        r.data = QStringLiteral("20022008");
        r.cnpj = QStringLiteral("11222333000181");
        r.logradouro = QStringLiteral("RUA DAS FLORES");
        r.bairro = QStringLiteral("CENTRO");
        r.cep = QStringLiteral("60000000");
        r.municipio = QStringLiteral("FORTALEZA");
        r.uf = QStringLiteral("CE");
        // Proves the party is accepted before it is spoiled; otherwise a refusal below could come
        // from the setup itself.
        EXPECT_NO_THROW(confereOpcoesRAIS(o));
        k.muda(r);
        try {
            confereOpcoesRAIS(o);
            ADD_FAILURE() << "accepted";
        } catch (const Recusa &x) {
            // The whole message is compared, so the order of the items and the "; " between them
            // are fixed too.
            EXPECT_EQ(x.mensagem(), QStringLiteral("O arquivo RAIS não foi gerado: corrija os dados do responsável "
                                                   "pelo arquivo (%1).")
                                        .arg(QString::fromUtf8(k.itens)));
        }
    }
}

// A servant whose PIS/PASEP or CPF is wrong, or who left with no termination row, is an error of the report:
// left out of the file and named.
TEST_F(Rais, AWrongIdentifierOrAMissingTerminationLeavesTheServantOut)
{
    const struct {
        const char *pis, *cpf, *obs, *erro;
    } casos[] = {
        {"10000000017", "12345678909", "", "PISPASEP INVÁLIDO. = 10000000017"},
        {"", "12345678909", "", "PISPASEP INVÁLIDO. = "},
        {"10000000016", "12345678900", "", "CPF INVÁLIDO. = 12345678900"},
        {"10000000016", "12345678909", "DEMISSAO", "NÃO LOCALIZADA NA TABELA DE DEMISSAO."},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.erro);
        DadosRAIS d = dados();
        // Keeps Ana alone. The monthly, colour and termination tables still have rows for the
        // others, which do no harm because the run goes by the list of servants.
        d.servidores = {d.servidores[0]};
        d.servidores[0].PISPASEP = QLatin1String(k.pis);
        d.servidores[0].CPF = QLatin1String(k.cpf);
        // The termination table has rows for 000020-4 and 000060-3 only, so a DEMISSAO note on
        // Ana's 000010-1 finds none.
        d.servidores[0].OBS = QLatin1String(k.obs);
        QByteArray relatorio;
        const TabelasRAIS t = gera(d, &relatorio);
        const QString texto = krd::fromCp1252(relatorio);
        EXPECT_TRUE(texto.contains(QStringLiteral("000010-1 - ANA MARIA DE SOUZA"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(k.erro))) << texto.toStdString();
        EXPECT_EQ(t.RegistrosGravados, 0);
        // Refusing a servant does not stop the run: the establishment is valid, the file is
        // written with no servant record, and the reader must still accept it.
        const krd::testes::Leitura l = krd::testes::le(kReader, {arquivo()});
        EXPECT_TRUE(l.falhas.isEmpty()) << l.falhas.toStdString();
        EXPECT_TRUE(l.resumo.value(QStringLiteral("servants")).toArray().isEmpty());
    }
}

// An entity CNPJ with a wrong check digit stops the run before any file.
TEST_F(Rais, AnEntityCnpjWithAWrongCheckDigitStopsTheRun)
{
    DadosRAIS d = dados();
    // Same number with the check digits 59 replaced by 20; length and digits are fine, so the
    // check digits alone cause the refusal.
    d.entidade.CGC = QStringLiteral("07654321000120");
    QByteArray relatorio;
    const TabelasRAIS t = gera(d, &relatorio);
    EXPECT_FALSE(t.estabelecimentoValido);
    EXPECT_FALSE(QFile::exists(arquivo()));
    EXPECT_TRUE(krd::fromCp1252(relatorio).contains(QStringLiteral("CNPJ INVÁLIDO.")));
}

TEST_F(Rais, ANameTheFilesCodePageLacksKeepsTheServantOut)
{
    DadosRAIS d = dados();
    d.servidores = {d.servidores[0]};
    // Windows-1252 has no Ł. The servant is refused and reported rather than written under an
    // altered name.
    d.servidores[0].NOME = QStringLiteral("ANA ŁUCJA DE SOUZA");
    QByteArray relatorio;
    const TabelasRAIS t = gera(d, &relatorio);
    EXPECT_EQ(t.RegistrosGravados, 0);
    EXPECT_TRUE(krd::fromCp1252(relatorio).contains(QStringLiteral("Caracteres sem representação no arquivo: ")));
    const krd::testes::Leitura l = krd::testes::le(kReader, {arquivo()});
    EXPECT_TRUE(l.falhas.isEmpty()) << l.falhas.toStdString();
    EXPECT_TRUE(l.resumo.value(QStringLiteral("servants")).toArray().isEmpty());
}
