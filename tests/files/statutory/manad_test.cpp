// The MANAD file on a period made by code: the file and its critique log byte for byte against their golden
// files and read back by the reader written from the register tables (tests/files/statutory/manad_reader.py);
// the refused servants, the summed slots, the 13th salary, the empty run, reruns, the log's counter, the
// bond categories and the page's refusals.
#include "files/statutory/manad.h"

#include "common/cp1252.h"
#include "files/bank/banco_teste.h"
#include "files/criticas.h"
#include "files/statutory/responsavel_arquivos.h"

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

// Both paths start from the source folder given at build time, so the tests do not depend on the
// directory they are run from.
const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/statutory/manad_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/statutory/golden/");

// Each field holds the bond codes of one category; CategoriaMANAD searches them. No list holds
// "9", and that is how dados() gets a servant without a category.
krd::PrintSettings configuracao()
{
    krd::PrintSettings c;
    c.Ed_EfetivoManad = QStringLiteral("2");
    c.Ed_AgPoliticoManad = QStringLiteral("7");
    c.Ed_ComissionadoManad = QStringLiteral("3");
    c.Ed_CelatistaManad = QStringLiteral("1");
    c.Ed_OutrosVinculos = QStringLiteral("4");
    return c;
}

// Gives a servant who passes every check when his bond is in a list and obs1 is empty: the CPF and
// PIS/PASEP have right check digits. Cases then spoil one field at a time.
ServidorMANAD servidor(const char *matricula, const char *nome, const char *vinculo, const char *obs1 = "")
{
    ServidorMANAD s;
    s.MATRICULA = QLatin1String(matricula);
    // Names carry accents and this source is UTF-8, so they need fromUtf8; QLatin1String would
    // split each accented letter in two. The codes are plain ASCII.
    s.NOME = QString::fromUtf8(nome);
    s.CPF = QStringLiteral("12345678909");
    s.PISPASEP = QStringLiteral("10000000016");
    s.SISTEMA = QLatin1String(vinculo);
    s.OBS_1 = QLatin1String(obs1);
    s.FUNCAO = QStringLiteral("001");
    s.LOTACAO = QStringLiteral("010101");
    s.DTNASC = QDate(1970, 5, 17);
    s.DTADMISSAO = QDate(2001, 3, 1);
    s.NumDepIR = 1;
    s.NUMDEPSF = 2;
    return s;
}

// A payroll row; REMUNTOT is set by each case as the sum of its earnings.
FolhaMANAD folha(const char *matricula, int mes, double salario, double inss,
                 QList<std::pair<QString, double>> eventos = {}, const char *obs = "")
{
    FolhaMANAD f;
    f.mes = mes;
    f.MATRICULA = QLatin1String(matricula);
    f.LOTACAO = QStringLiteral("010101");
    f.FUNCAO = QStringLiteral("001");
    f.OBS = QLatin1String(obs);
    f.valores.insert(QStringLiteral("SALARIO"), salario);
    f.valores.insert(QStringLiteral("INSS"), inss);
    // A list of pairs and not a map, because one event code may appear in two slots and both
    // amounts must survive.
    f.eventos = eventos;
    return f;
}

// October to December 2007: every case of the servants' checks, slots, the 13th salary and a month before
// the period.
DadosMANAD dados()
{
    DadosMANAD d;
    d.entidade = {QStringLiteral("PREFEITURA MUNICIPAL DE SÃO JOÃO"), QStringLiteral("07654321000159"),
                  QStringLiteral("CE"), QStringLiteral("061234567"), QStringLiteral("2312908")};
    d.servidores = {
        servidor("000010-1", "ANA MARIA DE SOUZA", "2"),
        // Left with a termination row: declared with the termination date.
        servidor("000020-4", "BRUNO LIMA", "3", "RESCISAO"),
        // Left without a termination row: refused.
        servidor("000030-1", "CARLA DIAS", "2", "DEMISSAO"),
        // A bond in no list: refused.
        servidor("000040-9", "DAVI | ROCHA", "9"),
        // Admitted after the termination: refused.
        servidor("000050-6", "ELZA PIRES", "1", "RESCISAO"),
    };
    // Index 4 is ELZA PIRES, so the order of the list above matters. Admission on 20 December
    // against termination on 10 December makes the dates contradict each other.
    d.servidores[4].DTADMISSAO = QDate(2007, 12, 20);
    // Keyed by MATRICULA. 000030-1 is left out on purpose: her OBS_1 says DEMISSAO and no date can
    // be found for her.
    d.rescisoes.insert(QStringLiteral("000020-4"), QDate(2007, 11, 30));
    d.rescisoes.insert(QStringLiteral("000050-6"), QDate(2007, 12, 10));
    d.lotacoes = {{QStringLiteral("010101"), QStringLiteral("GABINETE DO PREFEITO")},
                  {QStringLiteral("020101"), QStringLiteral("SECRETARIA DE SAÚDE")}};
    d.eventos = {{QStringLiteral("10"), QStringLiteral("GRATIFICAÇÃO"), QStringLiteral("P"), QStringLiteral("S"),
                  QStringLiteral("S")},
                 {QStringLiteral("20"), QStringLiteral("HORA EXTRA LIQUIDA"), QStringLiteral("P"),
                  QStringLiteral("L"), QStringLiteral("N")},
                 {QStringLiteral("30"), QStringLiteral("EMPRÉSTIMO"), QStringLiteral("D"), QStringLiteral("N"),
                  QStringLiteral("N")},
                 {QStringLiteral("K1"), QStringLiteral("SALARIO BASE"), QStringLiteral("P"), QStringLiteral("S"),
                  QStringLiteral("S")}};
    d.cargos.insert(QStringLiteral("001"), {QStringLiteral("411010"), QStringLiteral("AGENTE ADMINISTRATIVO")});
    // Taken once from Ana's income-tax base, since servidor() gives each servant one dependant for
    // it: 13205 in cents.
    d.deducaoDependente = 132.05;
    // folha() does not set REMUNTOT, so each row below must pass through here; the reader's sums
    // are compared with it.
    auto total = [](FolhaMANAD &f, double valor) { f.valores.insert(QStringLiteral("REMUNTOT"), valor); };
    // One month before the period, which starts in October; its summary must not appear in the
    // file.
    FolhaMANAD setembro = folha("000010-1", 9, 1000, 80);
    total(setembro, 1000);
    // One code in two slots, a deduction, an event missing from the catalogue, overtime in both columns.
    FolhaMANAD outubro = folha("000010-1", 10, 1000, 110,
                               {{QStringLiteral("10"), 100}, {QStringLiteral("30"), 50}, {QStringLiteral("10"), 50.5},
                                {QStringLiteral("99"), 25}, {QStringLiteral("20"), 40}},
                               "GESTANTE");
    // The total set below is 1000 + (100 + 50.5) + 40 + (30 + 20) = 1240.50. The 50 of event 30
    // and the 25 of event 99 stay out of it, because both are written as deductions.
    outubro.valores.insert(QStringLiteral("VALEXTRAS"), 30);
    outubro.valores.insert(QStringLiteral("VALEXTRA1"), 20);
    outubro.valores.insert(QStringLiteral("SALFAM"), 23.08);
    outubro.valores.insert(QStringLiteral("IMPOSTO"), 12.5);
    // The family allowance is paid beside the remuneration.
    total(outubro, 1000 + 150.5 + 40 + 50);
    // Ana has no November row, so her monthly summaries go from 102007 straight to 122007.
    FolhaMANAD dezembro = folha("000010-1", 12, 1000, 80);
    total(dezembro, 1000);
    FolhaMANAD bruno = folha("000020-4", 11, 800, 64, {}, "RESCISAO");
    total(bruno, 800);
    // No pay: no summary.
    FolhaMANAD brunoDez = folha("000020-4", 12, 0, 0);
    total(brunoDez, 0);
    // Carla has pay inside the period, so only her refusal in K050 can keep this row out of the
    // summaries.
    FolhaMANAD carla = folha("000030-1", 10, 900, 72);
    total(carla, 900);
    // Not a servant of the selection.
    FolhaMANAD outro = folha("000099-9", 10, 700, 56);
    total(outro, 700);
    d.folhas = {setembro, outubro, dezembro, bruno, brunoDez, carla, outro};
    // The table is optional: a year without one is a state of its own, which
    // TheOperatorIsToldWhatThePeriodLacks makes with reset().
    d.decimo = QHash<QString, DecimoMANAD>{
        {QStringLiteral("000010-1"), {1000, 500, 100, 20, 500, 80, 0, 0}},
        // Refused in K050: no 13th-salary summary either.
        {QStringLiteral("000030-1"), {900, 450, 0, 0, 450, 72, 0, 0}},
    };
    return d;
}

// A party with every item a file requires.
selection::ResponsavelArquivos responsavelCompleto()
{
    // The role, telephone, fax and e-mail stay empty, and confereOpcoesMANAD still accepts this
    // party: they are not required items.
    selection::ResponsavelArquivos r;
    r.nome = QStringLiteral("JOSÉ DA CONCEIÇÃO");
    r.data = QStringLiteral("10012008");
    // Written with its punctuation, while the fixture below uses bare digits; the check must
    // accept this form too.
    r.cnpj = QStringLiteral("11.222.333/0001-81");
    r.logradouro = QStringLiteral("RUA DO ROSÁRIO");
    r.bairro = QStringLiteral("CENTRO");
    r.cep = QStringLiteral("63500000");
    r.municipio = QStringLiteral("SÃO JOÃO");
    r.uf = QStringLiteral("CE");
    return r;
}

// Holds a run that is valid as it stands, October to December 2007 with the 13th salary ticked.
// GoogleTest builds a new fixture for each test, so a test may change c freely without touching
// the others.
class Manad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test's body from running, so no test writes to a
        // folder that was not made.
        ASSERT_TRUE(dir.isValid());
        c.year = QStringLiteral("2007");
        // The file's period does not come from here but from the two MANAD boxes below: the empty
        // run leaves DEZ in place and still gets a header ending on 28 February.
        c.selection.periodo.ComboBoxMes = QStringLiteral("DEZ");
        c.config = configuracao();
        // A fixed clock, so that nothing taken from the time of the run can make the output differ
        // from the golden files.
        c.relogio = [] { return QDateTime(QDate(2008, 1, 15), QTime(9, 30)); };
        selection::OpcoesMANAD &o = c.selection.manad;
        o.ComboBox_MesInicioMANAD = QStringLiteral("OUT");
        o.ComboBox_MesFimMANAD = QStringLiteral("DEZ");
        o.CheckBox_Gerar13 = true;
        // The address items are left empty and the file is still written: they are demanded by
        // confereOpcoesMANAD, which GerarArquivoMANAD's runs here do not depend on.
        selection::ResponsavelArquivos &r = o.responsavel;
        r.nome = QStringLiteral("JOSÉ DA CONCEIÇÃO");
        r.cargo = QStringLiteral("CONTADOR");
        r.data = QStringLiteral("10012008");
        r.cnpj = QStringLiteral("11222333000181");
        // The area code and the number are joined in register 0100, "88" + "35210100" giving
        // 8835210100, while the fax is given with its area code already in it.
        r.ddd = QStringLiteral("88");
        r.fone = QStringLiteral("35210100");
        r.fax = QStringLiteral("8835210101");
        r.email = QStringLiteral("contador@exemplo.com.br");
    }

    // One path for all the runs of a test: each run replaces the file of the run before.
    QString arquivo() const { return dir.filePath(QStringLiteral("MANAD.TXT")); }

    // Writes the file and its log; the reader's summary of the file (its faults fail the test).
    QJsonObject gera(const DadosMANAD &d, ResultadoMANAD *res = nullptr, QByteArray *criticas = nullptr)
    {
        ArquivoCriticas log;
        // Kept in memory so that the folder holds nothing but the MANAD file.
        log.abreEmMemoria();
        const ResultadoMANAD r = GerarArquivoMANAD(c, d, arquivo(), log);
        // Both outputs are optional; a test that needs only the reader's summary passes neither.
        if (res)
            *res = r;
        if (criticas)
            *criticas = log.conteudo();
        // The reader is a separate script built from the register tables, so a mistake in the
        // writer is not repeated in the check. Its faults are an EXPECT, and the caller still gets
        // the summary.
        const krd::testes::Leitura l = krd::testes::le(kReader, {arquivo()});
        EXPECT_TRUE(l.falhas.isEmpty()) << l.falhas.toStdString();
        return l.resumo;
    }
    QByteArray bytes() const
    {
        QFile f(arquivo());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir dir;
    Context c;
};

// Gives the fields of the i-th line of a register as text. Index 0 is the register's own code, so
// h[12] is the field twelve places after it. The line must exist: check the count with conta()
// before asking for a later one.
QStringList campos(const QJsonObject &r, const char *registro, int i = 0)
{
    QStringList l;
    for (const QJsonValue &v : r.value(QStringLiteral("registers")).toObject().value(QLatin1String(registro)).toArray()[i].toArray())
        l << v.toString();
    return l;
}

// A register missing from the reader's counts also gives 0, because Qt turns an undefined value
// into 0.
int conta(const QJsonObject &r, const char *registro)
{
    return r.value(QStringLiteral("counts")).toObject().value(QLatin1String(registro)).toInt();
}

} // namespace

TEST_F(Manad, ThePeriodsFileAndItsLogMatchTheirGoldenFiles)
{
    ResultadoMANAD res;
    QByteArray criticas;
    const QJsonObject r = gera(dados(), &res, &criticas);
    // The byte comparison covers the whole output; the checks after it spell out single fields, so
    // that a failure, or a renewed golden file, can be judged by its meaning.
    krd::testes::confereGolden(kGolden + QStringLiteral("manad.txt"), bytes());
    krd::testes::confereGolden(kGolden + QStringLiteral("manad_criticas.txt"), criticas);

    // The period: its first day to its last; the entity's IBGE code.
    const QStringList h = campos(r, "0000");
    EXPECT_EQ(h[8], QStringLiteral("2312908"));
    EXPECT_EQ(h[12], QStringLiteral("01102007"));
    EXPECT_EQ(h[13], QStringLiteral("31122007"));
    EXPECT_EQ(campos(r, "0100"), (QStringList{"0100", "JOSÉ DA CONCEIÇÃO", "CONTADOR", "10012008", "",
                                              "11222333000181", "", "8835210100", "8835210101",
                                              "contador@exemplo.com.br"}));

    // Only the two faultless servants, Bruno with his termination date.
    ASSERT_EQ(conta(r, "K050"), 2);
    EXPECT_EQ(campos(r, "K050", 0)[3], QStringLiteral("000010-1"));
    // Ana's bond "2" is in Ed_EfetivoManad, which gives category 21.
    EXPECT_EQ(campos(r, "K050", 0)[6], QStringLiteral("21"));
    EXPECT_EQ(campos(r, "K050", 1)[3], QStringLiteral("000020-4"));
    EXPECT_EQ(campos(r, "K050", 1)[10], QStringLiteral("30112007"));
    EXPECT_EQ(campos(r, "K050", 1)[11], QStringLiteral("5"));
    // Carla, Davi and Elza, one each. The event missing from the catalogue is a notice in the log
    // and does not enter this number.
    EXPECT_EQ(res.criticas, 3);

    // Summaries inside the period only (not September), none without pay, none for the refused: Ana's
    // October, December and 13th salary, Bruno's November.
    QStringList resumos;
    // Each summary becomes a text of servant, month and kind, as in "000010-1/102007/1". Kind 1 is
    // a month's payroll and kind 2 the 13th salary.
    for (const QJsonValue &v : r.value(QStringLiteral("summaries")).toArray()) {
        const QJsonObject s = v.toObject();
        resumos << s.value(QStringLiteral("servant")).toString() + u'/' +
                       s.value(QStringLiteral("competence")).toString() + u'/' +
                       s.value(QStringLiteral("kind")).toString();
        // Monthly earnings (family allowance apart) add up to the summary's total.
        if (s.value(QStringLiteral("kind")).toString() == QLatin1String("1")) {
            // Both sides are whole cents, so the comparison needs no tolerance.
            EXPECT_EQ(s.value(QStringLiteral("earnings")).toInteger(), s.value(QStringLiteral("total")).toInteger())
                << resumos.last().toStdString();
        }
        // Only Ana's October has all the kinds of items. If that summary were missing these checks
        // would be skipped without a word, but the comparison of the full list at the end would
        // fail.
        if (resumos.last() == QLatin1String("000010-1/102007/1")) {
            const QJsonObject itens = s.value(QStringLiteral("items")).toObject();
            auto item = [&](const char *codigo) {
                QStringList l;
                // The first element is the amount in cents and the others are texts: the P or D of
                // the item, then its two base indicators. Joined by blanks they read like "15050 P
                // 1 5".
                for (const QJsonValue &x : itens.value(QLatin1String(codigo)).toArray())
                    l << (x.isString() ? x.toString() : QString::number(x.toInteger()));
                return l.join(u' ');
            };
            // Slots of one code summed; GESTANTE earnings on base 5; W5 on 3/4; INCIDE "L" on 3/8; a
            // deduction; the missing event takes the deduction's indicators; both overtime columns in K3.
            EXPECT_EQ(item("10"), QStringLiteral("15050 P 1 5"));
            EXPECT_EQ(item("K1"), QStringLiteral("100000 P 1 5"));
            EXPECT_EQ(item("K3"), QStringLiteral("5000 P 1 5"));
            EXPECT_EQ(item("W5"), QStringLiteral("2308 P 3 4"));
            EXPECT_EQ(item("20"), QStringLiteral("4000 P 3 8"));
            EXPECT_EQ(item("30"), QStringLiteral("5000 D 3 3"));
            EXPECT_EQ(item("99"), QStringLiteral("2500 D 3 3"));
            // The INSS withheld, 110.00, goes out as a deduction of its own; the same 11000 is
            // taken from the base below.
            EXPECT_EQ(item("K8"), QStringLiteral("11000 D 3 3"));
            // Income-tax base: total - INSS - IMPOSTO - one dependant.
            EXPECT_EQ(s.value(QStringLiteral("base")).toInteger(), 124050 - 11000 - 1250 - 13205);
        }
    }
    // The order counts too: the 13th salary comes after all the monthly summaries, Bruno's
    // included.
    EXPECT_EQ(resumos, (QStringList{"000010-1/102007/1", "000010-1/122007/1", "000020-4/112007/1",
                                    "000010-1/122007/2"}));
}

TEST_F(Manad, TheRefusedServantsAndTheMissingEventAreLogged)
{
    QByteArray criticas;
    gera(dados(), nullptr, &criticas);
    // The log is written in code page 1252 and the expected texts are UTF-8, so the bytes are
    // converted before they are searched.
    const QString log = krd::fromCp1252(criticas);
    // The last text ties the totals to the lines before it: three refused servants make 0003
    // errors, and event 99 makes the single notice.
    for (const char *linha : {"FUNCIONÁRIOS NÃO INFORMADOS.",
                              "000030-1 CARLA DIAS-NÃO LOCALIZADA NA TABELA DE DEMISSAO.",
                              "000040-9 DAVI | ROCHA-VÍNCULO NAO INFORMADO.",
                              "000050-6 ELZA PIRES-DATA DE DEMISSÃO NÃO PODE SER ANTERIOR À DATA DE ADMISSÃO.",
                              "EVENTO 99 NÃO CADASTRADO NA TABELA DE EVENTOS",
                              "Erros: 0003     Avisos: 0001     Registros Gravados: 0000"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha << "\n" << log.toStdString();
}

TEST_F(Manad, AnEmptyRunWritesTheFixedRegistersWithZeroCounts)
{
    // Only the entity is filled in. Servants, events, payroll rows and the 13th-salary table stay
    // empty, while the settings and the responsible party still come from the fixture.
    DadosMANAD d;
    d.entidade = dados().entidade;
    // Without a code the header's field is filled with seven zeros and not left blank, as the
    // check on field 8 shows.
    d.entidade.CODIBGE.clear();
    c.selection.manad.ComboBox_MesInicioMANAD = QStringLiteral("FEV");
    c.selection.manad.ComboBox_MesFimMANAD = QStringLiteral("FEV");
    const QJsonObject r = gera(d);
    for (const char *reg : {"K050", "K100", "K250", "K300"})
        EXPECT_EQ(conta(r, reg), 0) << reg;
    // The fixed pay items alone.
    EXPECT_EQ(conta(r, "K150"), 29);
    EXPECT_EQ(campos(r, "0000")[8], QStringLiteral("0000000"));
    // February ends on its last day.
    EXPECT_EQ(campos(r, "0000")[13], QStringLiteral("28022007"));
    const QString texto = krd::fromCp1252(bytes());
    // A register without lines still gets its 9900 line, with a count of 0. The line ending is
    // part of each text, so "|0" cannot match the beginning of a longer number.
    for (const char *linha : {"9900|9900|20\r\n", "9990|23\r\n", "9900|K050|0\r\n", "9900|K200|0\r\n",
                              "9900|K250|0\r\n", "9900|K300|0\r\n", "K990|31\r\n", "9999|62\r\n"})
        EXPECT_TRUE(texto.contains(QLatin1String(linha))) << linha;
}

TEST_F(Manad, TwoRunsWithTheSameInputsWriteTheSameFile)
{
    gera(dados());
    // The bytes are copied before the second run, which writes over the same path.
    const QByteArray primeiro = bytes();
    gera(dados());
    EXPECT_EQ(bytes(), primeiro);
}

TEST_F(Manad, NoThirteenthSalaryOutsideDecemberOrWithoutTheBox)
{
    // The 13th salary needs both an end in December and the ticked box; each pair takes away one
    // of them. dados() does have the 13th-salary table, so its absence cannot be the reason.
    for (const auto &[fim, marcado] : {std::pair{"NOV", true}, std::pair{"DEZ", false}}) {
        c.selection.manad.ComboBox_MesFimMANAD = QLatin1String(fim);
        c.selection.manad.CheckBox_Gerar13 = marcado;
        const QJsonObject r = gera(dados());
        for (const QJsonValue &v : r.value(QStringLiteral("summaries")).toArray())
            EXPECT_EQ(v.toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("1")) << fim;
    }
}

TEST(ManadCategoria, TheFirstListHoldingTheBondDecides)
{
    krd::PrintSettings c = configuracao();
    // Puts "2" in two lists at once. It must still give 3 and 21, the result of Ed_EfetivoManad,
    // so that list is tried before this one; "1" shows that codes in a list are separated by a
    // blank.
    c.Ed_CelatistaManad = QStringLiteral("1 2");
    // Each row is the bond, then the expected indicator and category. A bond in no list and an
    // empty bond both give two empty texts; the empty one must not match a list by being contained
    // in it.
    const std::tuple<const char *, const char *, const char *> casos[] = {
        {"2", "3", "21"}, {"7", "7", "19"}, {"3", "5", "20"}, {"1", "4", "01"}, {"4", "9", "12"},
        {"9", "", ""},    {"", "", ""},
    };
    for (const auto &[vinculo, indicador, categoria] : casos) {
        const CategoriaVinculoMANAD k = CategoriaMANAD(c, QLatin1String(vinculo));
        EXPECT_EQ(k.indicador, QLatin1String(indicador)) << vinculo;
        EXPECT_EQ(k.categoria, QLatin1String(categoria)) << vinculo;
    }
}

TEST(ManadCriticas, TheLogTakesTheFirstFreeCounterAndNinetyNineLast)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + u'/';
    // The name is the year, "01", a counter of two digits and the extension: in an empty folder
    // the counter is 01.
    EXPECT_EQ(nomeCriticaMANAD(pasta, QStringLiteral("2007"), QStringLiteral("MANAD")),
              pasta + QStringLiteral("20070101.MANAD"));
    // Takes up counters 01 to 98, padded with a zero as in "20070107.MANAD". Empty files are
    // enough, since only their existence counts.
    for (int n = 1; n <= 98; ++n)
        QFile(pasta + QStringLiteral("200701%1.MANAD").arg(n, 2, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    EXPECT_EQ(nomeCriticaMANAD(pasta, QStringLiteral("2007"), QStringLiteral("MANAD")),
              pasta + QStringLiteral("20070199.MANAD"));
    // With 99 taken as well there is no free counter left, and the same name comes back: a caller
    // must expect that file to exist already.
    QFile(pasta + QStringLiteral("20070199.MANAD")).open(QIODevice::WriteOnly);
    EXPECT_EQ(nomeCriticaMANAD(pasta, QStringLiteral("2007"), QStringLiteral("MANAD")),
              pasta + QStringLiteral("20070199.MANAD"));
}

TEST(ManadOpcoes, APeriodOrDateThatIsNoneIsRefused)
{
    // The months and the date are the only things filled in, so the party lacks its other items.
    // The message is therefore searched for a part and not compared whole.
    const std::tuple<const char *, const char *, const char *, const char *> casos[] = {
        {"", "DEZ", "", "Escolha o mês inicial e o mês final"},
        {"MAR", "FEV", "", "não pode ser posterior ao mês final"},
        {"JAN", "DEZ", "31022008", "não é uma data válida"},
    };
    for (const auto &[inicio, fim, data, mensagem] : casos) {
        selection::OpcoesMANAD o;
        o.ComboBox_MesInicioMANAD = QLatin1String(inicio);
        o.ComboBox_MesFimMANAD = QLatin1String(fim);
        o.responsavel.data = QLatin1String(data);
        try {
            confereOpcoesMANAD(o);
            // Reached only when nothing was thrown. An exception other than Recusa is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << inicio << fim << data;
        } catch (const Recusa &r) {
            EXPECT_TRUE(r.mensagem().contains(QString::fromUtf8(mensagem))) << r.mensagem().toStdString();
        }
    }
    // The other side of the second case: a period that starts and ends in the same month is valid.
    selection::OpcoesMANAD o;
    o.ComboBox_MesInicioMANAD = QStringLiteral("JAN");
    o.ComboBox_MesFimMANAD = QStringLiteral("JAN");
    o.responsavel = responsavelCompleto();
    EXPECT_NO_THROW(confereOpcoesMANAD(o));
}

// The responsible party is checked before any file, the message naming every item missing or wrong.
TEST(ManadOpcoes, AnIncompleteResponsiblePartyIsRefusedNamingWhatIsMissing)
{
    const struct {
        const char *nome;
        // Spoils a party that is otherwise complete, so the message may name just the items
        // changed here.
        std::function<void(selection::ResponsavelArquivos &)> muda;
        // The items come in a fixed order, separated by semicolons. In the last case a street made
        // of one blank counts as not given.
        const char *mensagem;
    } casos[] = {
        {"no party at all", [](selection::ResponsavelArquivos &r) { r = {}; },
         "(nome não informado; CNPJ não informado; data não informada; logradouro não informado; bairro não "
         "informado; CEP não informado; município não informado; UF não informado)"},
        {"a CNPJ with a wrong check digit", [](selection::ResponsavelArquivos &r) { r.cnpj = "11222333000182"; },
         "(CNPJ com dígito verificador errado)"},
        {"no date nor street", [](selection::ResponsavelArquivos &r) { r.data.clear(), r.logradouro = " "; },
         "(data não informada; logradouro não informado)"},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        selection::OpcoesMANAD o;
        o.ComboBox_MesInicioMANAD = QStringLiteral("JAN");
        o.ComboBox_MesFimMANAD = QStringLiteral("JAN");
        o.responsavel = responsavelCompleto();
        k.muda(o.responsavel);
        try {
            confereOpcoesMANAD(o);
            ADD_FAILURE() << "accepted";
        } catch (const Recusa &r) {
            // Compared whole, so an extra item, a missing one or another order fails.
            EXPECT_EQ(r.mensagem(),
                      QStringLiteral("O arquivo MANAD não foi gerado: corrija os dados do responsável pelo arquivo ") +
                          QString::fromUtf8(k.mensagem) + u'.');
        }
    }
}

// An entity without a valid CNPJ is refused before any file, like SEFIP and RAIS.
TEST_F(Manad, AnEntityWithoutAValidCnpjIsRefusedBeforeAnyFile)
{
    for (const auto &[cnpj, problema] : {std::pair{"", "não informado"},
                                         std::pair{"07654321000120", "com dígito verificador errado"}}) {
        SCOPED_TRACE(cnpj);
        DadosMANAD d = dados();
        d.entidade.CGC = QLatin1String(cnpj);
        ArquivoCriticas log;
        // The log stays in memory, so it cannot be the reason for a file in the folder checked
        // below.
        log.abreEmMemoria();
        try {
            GerarArquivoMANAD(c, d, arquivo(), log);
            ADD_FAILURE() << "accepted";
        } catch (const Recusa &r) {
            EXPECT_EQ(r.mensagem(), QStringLiteral("O arquivo MANAD não foi gerado: CNPJ da entidade %1 (cadastro da "
                                                   "entidade).")
                                        .arg(QString::fromUtf8(problema)));
        }
        // Hidden files are listed too, so a temporary file left by a run that had already started
        // would also be noticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

// A servant whose PIS/PASEP or CPF is wrong is a critique error, left out of K050 and of his summaries.
TEST_F(Manad, AWrongPisOrCpfLeavesTheServantOutAndNamed)
{
    // Each case spoils one number of the first servant and keeps the other right, so the log line
    // must name the number at fault and why: a wrong check digit, or nothing given.
    for (const auto &[pis, cpf, linha] :
         {std::tuple{"10000000017", "12345678909",
                     "000010-1 ANA MARIA DE SOUZA-PISPASEP INVÁLIDO (com dígito verificador errado)."},
          std::tuple{"", "12345678909", "000010-1 ANA MARIA DE SOUZA-PISPASEP INVÁLIDO (não informado)."},
          std::tuple{"10000000016", "12345678900",
                     "000010-1 ANA MARIA DE SOUZA-CPF INVÁLIDO (com dígito verificador errado)."}}) {
        SCOPED_TRACE(linha);
        DadosMANAD d = dados();
        d.servidores[0].PISPASEP = QLatin1String(pis);
        d.servidores[0].CPF = QLatin1String(cpf);
        QByteArray criticas;
        ResultadoMANAD res;
        const QJsonObject r = gera(d, &res, &criticas);
        EXPECT_TRUE(krd::fromCp1252(criticas).contains(QString::fromUtf8(linha))) << criticas.toStdString();
        // The three refusals dados() already holds, plus this one.
        EXPECT_EQ(res.criticas, 4);
        // Ana owns three of the four usual summaries, her 13th salary among them, and none may
        // remain.
        for (const QJsonValue &v : r.value(QStringLiteral("summaries")).toArray())
            EXPECT_NE(v.toObject().value(QStringLiteral("servant")).toString(), QStringLiteral("000010-1"));
        // With a bar on each side the number is matched as a whole field, in any register of the
        // file and not only in K050.
        EXPECT_FALSE(krd::fromCp1252(bytes()).contains(QStringLiteral("|000010-1|")));
    }
}

// The operator is told when the 13th salary ticked cannot go in, and when the period has no payroll.
TEST_F(Manad, TheOperatorIsToldWhatThePeriodLacks)
{
    // A null aviso means that no notice may be given. An unticked box with a period ending in
    // November is such a case: nothing was asked for, so nothing is missing. The FEV to MAR case
    // works because the first payroll row is of September.
    const struct {
        const char *inicio, *fim;
        bool marcado, semDecimo;
        const char *aviso;
    } casos[] = {
        {"OUT", "DEZ", true, false, nullptr},
        {"OUT", "NOV", true, false, "o período não chega a dezembro e o 13º salário não foi incluído"},
        {"OUT", "NOV", false, false, nullptr},
        {"OUT", "DEZ", true, true, "O ano não tem tabela do 13º salário"},
        {"FEV", "MAR", false, false, "O período não tem folha de pagamento"},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(std::string(k.inicio) + k.fim);
        c.selection.manad.ComboBox_MesInicioMANAD = QLatin1String(k.inicio);
        c.selection.manad.ComboBox_MesFimMANAD = QLatin1String(k.fim);
        c.selection.manad.CheckBox_Gerar13 = k.marcado;
        DadosMANAD d = dados();
        // Removes the table itself, which is not the same as a table without servants.
        if (k.semDecimo)
            d.decimo.reset();
        ResultadoMANAD res;
        gera(d, &res);
        if (!k.aviso) {
            EXPECT_EQ(res.avisos, QStringList());
        } else {
            // Exactly one notice, checked with an ASSERT because the next line reads the first
            // element.
            ASSERT_EQ(res.avisos.size(), 1);
            EXPECT_TRUE(res.avisos[0].contains(QString::fromUtf8(k.aviso))) << res.avisos[0].toStdString();
        }
    }
}

TEST(ResponsavelArquivos, TheItemsAreKeptBesideTheInstallationsOtherLines)
{
    QStringList linhas = {QStringLiteral("CONFIGURAÇÕES"), QStringLiteral("00000="),
                          QStringLiteral("MAR     = MÊS DE INTEGRAÇÃO 01010107")};
    // A copy for comparison, since guardaResponsavel changes the list it is given.
    const QStringList antes = linhas;
    // The installation's own lines also have the form "name = value"; none of them may be taken
    // for an item of the party.
    EXPECT_EQ(leResponsavel(linhas), selection::ResponsavelArquivos{});
    selection::ResponsavelArquivos r;
    // The value itself contains " = ", so reading back must cut the line at the first sign only.
    r.nome = QStringLiteral("MARIA = DA SILVA");
    r.email = QStringLiteral("maria@exemplo.com");
    r.cep = QStringLiteral("63500000");
    guardaResponsavel(linhas, r);
    // The lines already there keep their place and text; the party's lines come after them.
    EXPECT_EQ(linhas.mid(0, 3), antes);
    EXPECT_EQ(leResponsavel(linhas), r);
    r.nome = QStringLiteral("JOÃO");
    guardaResponsavel(linhas, r);
    EXPECT_EQ(leResponsavel(linhas), r);
    // Saved twice and still 3 + 17 = 20 lines: the second save replaces the party's lines. The 17
    // do not depend on how many items are filled in, as only three are here.
    EXPECT_EQ(linhas.size(), antes.size() + 17);
}

TEST_F(Manad, ACharacterTheFilesCodePageLacksIsLogged)
{
    DadosMANAD d = dados();
    // The letter Ł does not exist in code page 1252, in which the file is written.
    d.servidores[0].NOME = QStringLiteral("ANA ŁUCJA DE SOUZA");
    QByteArray criticas;
    gera(d, nullptr, &criticas);
    // The log names the line (K050 of the first servant is the file's 8th).
    EXPECT_TRUE(krd::fromCp1252(criticas).contains(QStringLiteral("Linha 8, posição 1"))) << criticas.toStdString();
    // The character counts as an error beside the three refused servants: 3 + 1 = 4.
    EXPECT_TRUE(krd::fromCp1252(criticas).contains(QStringLiteral("Erros: 0004")));
}
