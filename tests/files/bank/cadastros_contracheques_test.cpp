// The registration files (MCIF460, CADASTRO, with spouse) and the payslip files (EDO001, the 555-column
// printable file) on a small folder made by code: each against its golden file, read back by the readers
// written from the record tables (tests/files/bank/cadastro_reader.py, contracheque_reader.py), whose sums of
// each servant's items must meet the totals written and the payroll's net pay.
#include "files/bank/cadastros_bancarios.h"
#include "files/bank/contracheques_banco.h"

#include "banco_teste.h"

#include "common/messages.h"
#include "platform/sql/connection.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "krd_test_source_dir.h"
#include <gtest/gtest.h>

#include <functional>

using namespace krd::files;
using namespace krd::files::bank;
using krd::testes::Leitura;
using krd::testes::linhas;
namespace selection = krd::selection;

namespace {

// KRD_TEST_SOURCE_DIR has to expand to a plain string literal, because the path is joined to it by
// the compiler. kGolden keeps its closing slash, since file names are appended to it directly.
const QString kCadastro = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/cadastro_reader.py");
const QString kContracheque = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/contracheque_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/golden/");

// Wraps the date as a QVariant, so that it can stand beside texts and numbers in the braced rows
// handed to linhas().
QVariant d(int a, int m, int dia)
{
    return QDate(a, m, dia);
}

// Every test gets a fresh object of this class, and with it its own folder, tables, connection and
// context. A test may therefore change ctx.selection or update a table without undoing it. The
// amounts in the rows depend on each other: items, net pay, brackets and golden files must be
// changed together.
class CadastrosEContracheques : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs on a folder that
    // could not be created.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        monta(dir.path() + QLatin1Char('/'));
    }

    // Fills the folder in three steps: the tables, the connection opened on them, then the context
    // with the operator's options. The path must end in a slash, because file names are later
    // appended to pasta without a separator.
    void monta(const QString &p)
    {
        pasta = p;
        // Several values are chosen for what the tests expect from them: "SAL3=PROVENTOS" renames
        // the salary line of bond 3 only, so Bruno's reads PROVENTOS and Ana's SALARIO BASE, and
        // BAIRRO is longer than eight characters so that MCIF460 has to cut it.
        linhas(pasta, QStringLiteral("KRDD9903.DBF"),
               {{{"CODIGO", "01"},
                 {"DESCRICAO", "PREFEITURA MUNICIPAL DE SÃO JOÃO DO TESTE"},
                 {"CGC", "12345678000195"},
                 {"ENDERECO", "PRAÇA DA MATRIZ, 1"},
                 {"BAIRRO", "CENTRO HISTÓRICO"},
                 {"CEP", "64000100"},
                 {"CIDADE", "SÃO JOÃO DO TESTE"},
                 {"UF", "PI"},
                 {"OBS", "SAL3=PROVENTOS"}}});
        // Ana: bond 1, born in January, every kind of item; Bruno: bond 3, nothing but a salary, married, no
        // agency in his account; Carla: bond 2, leaving the service this month; Davi: bond 5.
        linhas(pasta, QStringLiteral("KRDD0101.JAN"),
               {{{"MATRICULA", "000012-3"},
                 {"NOME", "ANA PAULA COSTA"},
                 {"SISTEMA", "1"},
                 {"SEXO", "2"},
                 {"DTNASC", d(1980, 1, 15)},
                 {"CIDNASC", "TERESINA"},
                 {"NOMEPAI", "PEDRO COSTA"},
                 {"NOMEMAE", "JOANA COSTA"},
                 // House number in characters 31-35 with a slash (the spouse file), 26-30 blank (CADASTRO).
                 {"ENDERECO", QStringLiteral("RUA DAS FLORES").leftJustified(30) + QStringLiteral("12/A")},
                 {"BAIRRO", "JARDIM"},
                 {"CEP", "64000200"},
                 {"CIDADE", "TERESINA"},
                 {"UF", "PI"},
                 {"IDENTIDADE", "1234567"},
                 {"ORGAOIDENT", "SSP-PI"},
                 {"DTIDENT", d(2000, 3, 10)},
                 {"CPF", "12345678909"},
                 {"CONTABANCO", "00112345000001234566"},
                 {"DTADMISSAO", d(2001, 2, 1)},
                 {"FUNCAO", "001"},
                 {"FUNCAO2", "002"},
                 {"LOTACAO", "001001"},
                 {"CODESC", "   004   "},
                 {"PISPASEP", "12345678901"},
                 {"NUMDEPIR", 1},
                 {"NUMDEPSF", 2}},
                {{"MATRICULA", "000020-4"},
                 {"NOME", "BRUNO LIMA"},
                 {"SISTEMA", "3"},
                 {"SEXO", "1"},
                 {"DTNASC", d(1975, 6, 2)},
                 {"ENDERECO", QStringLiteral("AV. CENTRAL").leftJustified(25) + QStringLiteral("300")},
                 {"BAIRRO", "CENTRO"},
                 {"CEP", "64000300"},
                 {"CIDADE", "TERESINA"},
                 {"UF", "PI"},
                 {"IDENTIDADE", "MG-12.345.678"},
                 {"CPF", "98765432100"},
                 {"CONTABANCO", "10400000100000543210"},
                 {"DTADMISSAO", d(1999, 5, 3)},
                 {"FUNCAO", "002"},
                 {"LOTACAO", "002001"}},
                {{"MATRICULA", "000031-1"},
                 {"NOME", "CARLA SOUZA"},
                 {"SISTEMA", "2"},
                 {"SEXO", "2"},
                 {"CPF", "11144477735"},
                 {"CONTABANCO", "   43219 00000777775"},
                 {"FUNCAO", "002"},
                 {"LOTACAO", "002001"}},
                {{"MATRICULA", "000047-8"},
                 {"NOME", "DAVI MOURA"},
                 {"SISTEMA", "5"},
                 {"SEXO", "1"},
                 {"CPF", "22233344405"},
                 {"CONTABANCO", "03700010500000888881"},
                 {"FUNCAO", "001"},
                 {"LOTACAO", "001001"}}});
        // Ana's items add up to her net pay with slot 9 and the uncatalogued event "99" as an earning;
        // REMUNTOT on the upper bound of the second bracket takes that bracket's rate.
        linhas(pasta, QStringLiteral("KRDD0102.JAN"),
               {{{"MATRICULA", "000012-3"},
                 {"SALARIO", 2000.0},
                 {"DIASUT", 30},
                 {"VALEXTRAS", 150.0},
                 {"PERCEXTRAS", 150.0},
                 {"NUMEXTRAS", 0.5},
                 {"SALFAM", 50.0},
                 {"NUMDEPSF", 2},
                 {"NUMDEPIR", 1},
                 {"INSS", 180.0},
                 {"IRRF", 25.5},
                 {"ADIANTA", 400.0},
                 {"PERCADIANT", 20.0},
                 {"COD1", "01"},
                 {"PERC1", 5.0},
                 {"VALOR1", 100.0},
                 {"COD2", "99"},
                 {"VALOR2", 10.0},
                 {"COD9", "02"},
                 {"TEMPO9", 3},
                 {"VALOR9", 30.0},
                 {"REMUNTOT", 2310.0},
                 {"LIQUIDO", 1674.5}},
                {{"MATRICULA", "000020-4"},
                 {"SALARIO", 1500.0},
                 {"DIASUT", 30},
                 {"REMUNTOT", 1500.0},
                 {"LIQUIDO", 1500.0}},
                {{"MATRICULA", "000031-1"},
                 {"SALARIO", 800.0},
                 {"DIASUT", 20},
                 {"INSS", 72.0},
                 {"REMUNTOT", 800.0},
                 {"OBS", "RESCISAO"},
                 {"LIQUIDO", 1188.0}},
                {{"MATRICULA", "000047-8"},
                 {"SALARIO", 1000.0},
                 {"DIASUT", 30},
                 {"REMUNTOT", 1000.0},
                 {"LIQUIDO", 1000.0}}});
        // Carla's termination amounts, which the net pay of her monthly row already counts: 800 +
        // 500 - 72 - 40 = 1188. A change to any of the four has to be carried into LIQUIDO.
        linhas(pasta, QStringLiteral("KRDD0128.DBF"),
               {{{"MATRICULA", "000031-1"}, {"AVOS13", 6}, {"SAL13PROP", 500.0}, {"INSS13", 40.0}}});
        // Only 001 carries "SIMB=" in OBS. Ana holds 001 as FUNCAO and 002 as FUNCAO2, and her
        // printable payslip is expected to show DIRETOR first and PROFESSOR second.
        linhas(pasta, QStringLiteral("KRDD0105.JAN"),
               {{{"CODIGO", "001"}, {"CARGO", "PROFESSOR"}, {"OBS", "SIMB=DAS1"}},
                {{"CODIGO", "002"}, {"CARGO", "DIRETOR"}}});
        // Departments come in pairs: the row ending in 000 is the secretariat of the rows sharing
        // its first three digits. Ana works in 001001, and her payslip has to show the name of
        // 001000 as her secretariat.
        linhas(pasta, QStringLiteral("KRDD0106.JAN"),
               {{{"CODIGO", "001000"}, {"DESCRICAO", "SECRETARIA DE EDUCAÇÃO"}},
                {{"CODIGO", "001001"}, {"DESCRICAO", "ENSINO FUNDAMENTAL"}},
                {{"CODIGO", "002000"}, {"DESCRICAO", "SECRETARIA DE SAÚDE"}},
                {{"CODIGO", "002001"}, {"DESCRICAO", "POSTO CENTRAL"}}});
        // Ana's CODESC has blanks around the code, so this row is found only if they are trimmed.
        linhas(pasta, QStringLiteral("KRDD9924.DBF"), {{{"CODIGO", "004"}, {"ESCOLA", "ESCOLA MODELO"}}});
        // NATUREZA decides the side of an event: P gives a "PV" line, D a "DC" line. Code 99, used
        // in Ana's second slot, is left out on purpose to exercise the uncatalogued case.
        linhas(pasta, QStringLiteral("KRDD9910.DBF"),
               {{{"CODIGO", "01"}, {"DESCRICAO", "GRATIFICAÇÃO"}, {"NATUREZA", "P"}},
                {{"CODIGO", "02"}, {"DESCRICAO", "EMPRÉSTIMO"}, {"NATUREZA", "D"}}});
        // Ana's 2310.00 equals the upper bound of the second bracket, so the bounds are inclusive
        // and her rate is 9%. One cent more would fall in the third bracket, at 12%.
        linhas(pasta, QStringLiteral("KRDD9907.JAN"),
               {{{"VALINF", 0.0}, {"VALSUP", 1000.0}, {"ALIQUOTA", 7.5}},
                {{"VALINF", 1000.01}, {"VALSUP", 2310.0}, {"ALIQUOTA", 9.0}},
                {{"VALINF", 2310.01}, {"VALSUP", 3000.0}, {"ALIQUOTA", 12.0}},
                {{"VALINF", 3000.01}, {"VALSUP", 99999.0}, {"ALIQUOTA", 14.0}}});
        // Ana lands in the 7.5% bracket both with her gross 2310.00 and with what is left after
        // INSS, 2310 - 180 = 2130.
        linhas(pasta, QStringLiteral("KRDD9908.JAN"),
               {{{"VALINF", 0.0}, {"VALSUP", 1900.0}, {"ALIQUOTA", 0.0}},
                {{"VALINF", 1900.01}, {"VALSUP", 2800.0}, {"ALIQUOTA", 7.5}},
                {{"VALINF", 2800.01}, {"VALSUP", 99999.0}, {"ALIQUOTA", 15.0}}});
        // Bruno's wife carries the mark "C" in position 40; Carla's son is named ISAAC, a name that ends in
        // C.
        linhas(
            pasta, QStringLiteral("KRDD9912.DBF"),
            {{{"MATRICULA", "000031-1"}, {"NOMEDEP", "ISAAC SOUZA"}},
             {{"MATRICULA", "000020-4"}, {"NOMEDEP", QStringLiteral("MARIA LIMA").leftJustified(39) + 'F'}},
             {{"MATRICULA", "000020-4"}, {"NOMEDEP", QStringLiteral("JULIA LIMA").leftJustified(39) + 'C'}}});
        // Only Ana and Bruno have rows here, which is why the 13th salary and advance runs yield
        // two servants. Ana's net is 2000 - 180 - 20 = 1800 and her advance 1000 - 100 = 900;
        // Bruno's net is 1500 + 100 - 50 = 1550.
        linhas(pasta, QStringLiteral("KRDD0114.D24"),
               {{{"MATRICULA", "000012-3"},
                 {"SALARIO13", 2000.0},
                 {"ADIANTA13", 1000.0},
                 {"DESCADIANT", 100.0},
                 {"INSS13", 180.0},
                 {"IRRF13", 20.0},
                 {"LIQUIDO13", 1800.0}},
                {{"MATRICULA", "000020-4"},
                 {"SALARIO13", 1500.0},
                 {"OUTRASVANT", 100.0},
                 {"ADIANTA13", 750.0},
                 {"OUTROSDESC", 50.0},
                 {"LIQUIDO13", 1550.0}}});
        db = std::make_unique<sql::Connection>(pasta);
        // The context holds a bare pointer; db keeps the ownership and must stay alive for as long
        // as ctx is used.
        ctx.connection = db.get();
        ctx.folder = pasta;
        ctx.entityCode = QStringLiteral("01");
        ctx.year = QStringLiteral("2024");
        // The month is also the extension of the monthly tables created above (KRDD0101.JAN,
        // KRDD0102.JAN), so a different value here needs tables with that extension.
        ctx.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
        ctx.selection.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
        ctx.selection.periodo.Ano = ctx.year;
        // A fixed clock keeps the time written into a file the same on every run: 14:05:09 becomes
        // "140509" in CADASTRO. With the real time, the comparison with the golden files would
        // fail.
        ctx.relogio = [] { return QDateTime(QDate(2024, 1, 25), QTime(14, 5, 9)); };
        // A reference, so the assignments below go into the context itself and not into a copy.
        selection::OpcoesArquivosBanco &o = ctx.selection.banco;
        o.MaskEditCodAgenciaPAGTOonline = QStringLiteral("1234-5");
        o.MaskEditContacorrentePAGTOonline = QStringLiteral("98765-4");
        // The 13th salary has an account of its own. Its agency differs from the monthly one,
        // which lets the tests tell which of the two a file took: 4321 here, 1234 for the month.
        o.MaskEditCodAgenciaPAGTOonline13 = QStringLiteral("4321-0");
        o.MaskEditContacorrentePAGTOonline13 = QStringLiteral("55555-5");
        o.MaskEditConvenioPAGTOonline = QStringLiteral("12345");
        o.MaskEditRemessaPAGTOonline = QStringLiteral("42");
        o.MaskEditDataArquivoPAGTOonline = QStringLiteral("25012024");
        o.MaskEditDataPagtoPAGTOonline = QStringLiteral("31012024");
        o.MaskEditProcesso = QStringLiteral("777");
        // Each character of a list is one bond code, so "12" means bonds 1 and 2. With "3" in the
        // second list and the third left unset, Davi's bond 5 belongs to none.
        o.EditVinculosGrupo1 = QStringLiteral("12");
        o.EditVinculosGrupo2 = QStringLiteral("3");
        o.MaskSETEXCADBB = QStringLiteral("07");
        o.MaskDIGSETEXCADBB = QStringLiteral("X");
        // The instalment text goes into the header line of the advance payslip, where it is long
        // enough to make the line overrun its 48 columns.
        o.ComboBoxParc13 = QStringLiteral("1a. PARCELA");
        o.MaskEditMen1STL = QStringLiteral("PAGAMENTO NO DIA 31");
        // The fourth message is the one that gives way to the birthday greeting; Ana, born in
        // January, gets the greeting and Bruno gets this text.
        o.MaskEditMen4STL = QStringLiteral("BOM TRABALHO");
    }

    // Compares the file written with its golden file and reads the golden file back.
    Leitura confere(const QString &leitor, const QString &formato, const QString &nome)
    {
        QFile f(pasta + nome);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        // Comparing comes first because reading back uses the golden file: when both are equal,
        // the reader's verdict holds for the generated file too. When the golden file has just
        // been rewritten, the reader still judges the new content.
        krd::testes::confereGolden(kGolden + nome, f.readAll());
        const Leitura l = krd::testes::le(leitor, {formato, kGolden + nome});
        EXPECT_EQ(l.falhas, QString()) << nome.toStdString();
        return l;
    }

    // Servants come in the order of the personnel rows: 0 Ana, 1 Bruno, 2 Carla, 3 Davi, or the
    // first two in a 13th salary run. If the reader printed no valid JSON, the array is empty.
    static QJsonArray servidores(const Leitura &l)
    {
        return l.resumo.value(QStringLiteral("servants")).toArray();
    }
    // An index past the end gives an empty object instead of a crash, and its fields then read as
    // "" or 0. A check that expects an empty text should therefore stand beside one that expects a
    // filled field.
    static QJsonObject servidor(const Leitura &l, int i) { return servidores(l).at(i).toObject(); }

    // Members are destroyed in reverse order, so the context goes first, then the connection, and
    // the folder is removed last. Moving dir below db would delete the tables while the connection
    // is still open.
    QTemporaryDir dir;
    QString pasta;
    std::unique_ptr<sql::Connection> db;
    Context ctx;
    // It is never handed to ctx, yet the messages of the runs arrive in its log, so it has to
    // exist before a generator is called.
    krd::ScriptedMessages mensagens;
};

// An absent field, or one that holds a number, gives an empty string, which compares equal to
// QString().
QString s(const QJsonObject &o, const char *campo)
{
    return o.value(QLatin1String(campo)).toString();
}

// JSON numbers are read as doubles, exact for whole numbers up to 2^53, which is ample for an
// 11-digit CPF or an amount in cents. An absent field, or one that holds text, gives 0.
qint64 n(const QJsonObject &o, const char *campo)
{
    return qint64(o.value(QLatin1String(campo)).toDouble());
}

} // namespace

TEST(GrupoVinculo, TheFirstListThatHoldsTheCodeDecides)
{
    ParametrosArquivoBanco p;
    p.VinculosGrupo1 = QStringLiteral("12");
    p.VinculosGrupo2 = QStringLiteral("23");
    p.VinculosGrupo3 = QStringLiteral(" 4 ");
    // Bond 2 is in both of the first two lists and goes to the first. Blanks around the 4 do no
    // harm, but a blank code matches nothing, although the third list contains blanks. "12" gives
    // 0 because the code is compared as one character and not searched for as a piece of the list.
    // 0 stands for no list.
    const struct {
        const char *sistema;
        int grupo;
    } casos[] = {{"1", 1}, {"2", 1}, {"3", 2}, {"4", 3}, {"5", 0}, {"", 0}, {" ", 0}, {"12", 0}};
    for (const auto &c : casos)
        EXPECT_EQ(grupoVinculo(p, QLatin1String(c.sistema)), c.grupo) << c.sistema;
}

TEST_F(CadastrosEContracheques, Mcif460WithTwoServants)
{
    ctx.selection.condicoes.CondicaoSelecao = QStringLiteral("PESSOAL.MATRICULA IN ('000012-3', '000020-4')");
    // The options pass through parametrosCadastro(), which checks what the given format needs,
    // before the generator sees them; the generators for registration files are all called this
    // way.
    const ResultadoArquivoBanco r =
        GerarArquivoMCIF460(ctx, parametrosCadastro(ctx.selection.banco, FormatoCadastro::Mcif460),
                            pasta + QStringLiteral("mcif460.txt"));
    EXPECT_EQ(r.servidores, 2);
    EXPECT_EQ(r.registros, 14);
    // Stops the test here when nothing was logged, since last() must not be called on an empty
    // list.
    ASSERT_FALSE(mensagens.log().isEmpty());
    // The message counts the 2 servants, although it says "Registros"; the file itself has 14
    // records.
    EXPECT_EQ(mensagens.log().last(),
              (krd::ScriptedMessages::Entry{0, QStringLiteral("Foi(ram) Gerado(s) 2 Registros")}));
    const Leitura l = confere(kCadastro, QStringLiteral("mcif"), QStringLiteral("mcif460.txt"));
    EXPECT_EQ(n(l.resumo, "servidores"), 2);
    EXPECT_EQ(n(l.resumo, "registros"), 14);
    EXPECT_EQ(n(l.resumo, "processo"), 777);
    const QJsonObject ana = servidor(l, 0), bruno = servidor(l, 1);
    // Two neighbouring fields are joined, so one comparison covers both: 004 and 077 for the first
    // list, 007 and 257 for the second.
    EXPECT_EQ(s(ana, "ocupacao") + s(ana, "renda"), QStringLiteral("004077"));     // bond 1 in the first list
    EXPECT_EQ(s(bruno, "ocupacao") + s(bruno, "renda"), QStringLiteral("007257")); // bond 3 in the second
    EXPECT_EQ(s(bruno, "categoria"), QStringLiteral("2"));
    EXPECT_EQ(s(ana, "sexo"), QStringLiteral("F"));
    EXPECT_EQ(s(bruno, "sexo"), QStringLiteral("M"));
    EXPECT_EQ(n(ana, "cpf"), 12345678909LL);
    EXPECT_EQ(s(ana, "nascimento"), QStringLiteral("15011980"));
    EXPECT_EQ(s(ana, "mes_ano"), QStringLiteral("012024"));
    // Month and year only: the admission on 1 February 2001 becomes 022001, while the birth date
    // above keeps its day.
    EXPECT_EQ(s(ana, "admissao"), QStringLiteral("022001"));
    EXPECT_EQ(s(ana, "setor") + s(ana, "dv_setor"), QStringLiteral("07X"));
    EXPECT_EQ(s(ana, "bairro_empresa"), QStringLiteral("CENTRO H")); // the first eight characters

    // A bond in no list is category 1.
    ctx.selection.condicoes.CondicaoSelecao = QStringLiteral("PESSOAL.MATRICULA = '000047-8'");
    GerarArquivoMCIF460(ctx, parametrosCadastro(ctx.selection.banco, FormatoCadastro::Mcif460),
                        pasta + QStringLiteral("davi.txt"));
    // This file has no golden copy, so it goes straight to the reader; the next check on falhas
    // takes the place of the one in confere().
    const Leitura davi =
        krd::testes::le(kCadastro, {QStringLiteral("mcif"), pasta + QStringLiteral("davi.txt")});
    EXPECT_EQ(davi.falhas, QString());
    EXPECT_EQ(s(servidor(davi, 0), "categoria"), QStringLiteral("1"));
    EXPECT_EQ(s(servidor(davi, 0), "ocupacao"), QStringLiteral("004"));
}

TEST_F(CadastrosEContracheques, CadastroClassifiesTheBondsAndTheAccounts)
{
    ResultadoArquivoBanco r =
        GerarArquivoCadastro(ctx, parametrosCadastro(ctx.selection.banco, FormatoCadastro::Cadastro),
                             pasta + QStringLiteral("cadastro.txt"));
    // Four servants and two further records. The 13th salary run below shows the same two: 2
    // servants, 4 records.
    EXPECT_EQ(r.registros, 6);
    EXPECT_EQ(mensagens.log().last(),
              (krd::ScriptedMessages::Entry{3, QStringLiteral("Gerados = 4 Registros")}));
    Leitura l = confere(kCadastro, QStringLiteral("cadastro"), QStringLiteral("cadastro.txt"));
    EXPECT_EQ(n(l.resumo, "registros"), 6);
    EXPECT_EQ(s(l.resumo, "data_arquivo"), QStringLiteral("20240125"));
    EXPECT_EQ(s(l.resumo, "hora"), QStringLiteral("140509"));
    QStringList vinculos, bancos, tipos;
    // Collects one column per field across the servants, so that each list can be compared in one
    // go and a failure shows all four values.
    for (const QJsonValue &v : servidores(l)) {
        vinculos << s(v.toObject(), "vinculo");
        bancos << s(v.toObject(), "banco");
        tipos << s(v.toObject(), "tipo_conta");
    }
    // The first list gives "99", the second "00", and a bond in neither is written as its own
    // code, filled with a blank to two columns.
    EXPECT_EQ(vinculos, (QStringList{"99", "00", "99", "5 "})); // bonds 1, 3, 2, 5 with lists "12" and "3"
    // The bank is the first three characters of CONTABANCO. Carla's are blank and come out as
    // "000".
    EXPECT_EQ(bancos, (QStringList{"001", "104", "000", "037"}));
    EXPECT_EQ(tipos, (QStringList{"04", "04", "04", "01"}));
    const QJsonObject bruno = servidor(l, 1);
    EXPECT_EQ(s(bruno, "matricula"), QStringLiteral("000020-4"));
    EXPECT_EQ(n(bruno, "identidade"), 12345678LL); // the identity's digits
    EXPECT_EQ(s(bruno, "endereco"), QStringLiteral("AV. CENTRAL"));
    EXPECT_EQ(s(bruno, "numero"), QStringLiteral("300"));
    // Agency and account are characters 4-7 and 11-20 of "10400000100000543210": "0000" and
    // "0000543210". The 1 in position 9 belongs to neither and must not show up here.
    EXPECT_EQ(s(bruno, "agencia") + s(bruno, "conta"), QStringLiteral("00000000543210"));

    // The 13th salary's rows: the servants with a 13th salary.
    r = GerarArquivoCadastro(ctx, parametrosCadastro(ctx.selection.banco, FormatoCadastro::Cadastro),
                             pasta + QStringLiteral("cadastro_decimo.txt"), VarianteCredito::Decimo);
    EXPECT_EQ(r.servidores, 2);
    l = confere(kCadastro, QStringLiteral("cadastro"), QStringLiteral("cadastro_decimo.txt"));
    EXPECT_EQ(n(l.resumo, "registros"), 4);
}

TEST_F(CadastrosEContracheques, FpgRegistrationAnnouncesEachServantsAccountAndDepartment)
{
    const ResultadoArquivoBanco r =
        GerarArquivoCadastroFPG(ctx, parametrosCadastro(ctx.selection.banco, FormatoCadastro::Fpg),
                                pasta + QStringLiteral("cadastro_fpg.txt"));
    EXPECT_EQ(r.servidores, 4);
    EXPECT_EQ(mensagens.log().last(),
              (krd::ScriptedMessages::Entry{3, QStringLiteral("Gerados = 4 Registros")}));
    const Leitura l = confere(kCadastro, QStringLiteral("fpg"), QStringLiteral("cadastro_fpg.txt"));
    EXPECT_EQ(n(l.resumo, "convenio"), 12345);
    // Joins both header fields into one number: 2024 * 100 + 1 = 202401.
    EXPECT_EQ(n(l.resumo, "ano") * 100 + n(l.resumo, "mes"), 202401);
    EXPECT_EQ(n(l.resumo, "servidores"), 4);
    const QJsonObject ana = servidor(l, 0), carla = servidor(l, 2);
    // The registration "000012-3" is split at the hyphen into the number 12 and the check digit 3.
    EXPECT_EQ(n(ana, "matricula"), 12);
    EXPECT_EQ(s(ana, "dv_matricula"), QStringLiteral("3"));
    EXPECT_EQ(n(ana, "cpf"), 12345678909LL);
    // CONTABANCO "00112345000001234566": agency 4-7, account 11-19, its digit 20.
    EXPECT_EQ(s(ana, "agencia") + s(ana, "conta") + s(ana, "dv_conta"), QStringLiteral("12340001234566"));
    EXPECT_EQ(s(ana, "lotacao") + s(ana, "sistema"), QStringLiteral("0010011"));
    // Carla's CONTABANCO starts with three blanks in place of the bank, so her agency is right
    // only if the text is cut by position and not trimmed first.
    EXPECT_EQ(s(carla, "agencia"), QStringLiteral("4321"));
}

TEST_F(CadastrosEContracheques, SpouseIsTheDependantMarkedC)
{
    const ResultadoArquivoBanco r =
        GerarArquivoCadastroConjuge(ctx, parametrosCadastro(ctx.selection.banco, FormatoCadastro::Conjuge),
                                    pasta + QStringLiteral("conjuge.txt"));
    EXPECT_EQ(r.servidores, 4);
    const Leitura l = confere(kCadastro, QStringLiteral("conjuge"), QStringLiteral("conjuge.txt"));
    // Header agency and account are written without their check digits: "1234-5" gives 1234 and
    // "98765-4" gives 98765.
    EXPECT_EQ(n(l.resumo, "agencia"), 1234);
    EXPECT_EQ(n(l.resumo, "conta"), 98765);
    // The field is one digit wider than the 14-digit number, hence the leading zero.
    EXPECT_EQ(s(l.resumo, "cgc"), QStringLiteral("012345678000195"));
    const QJsonObject ana = servidor(l, 0), bruno = servidor(l, 1), carla = servidor(l, 2);
    // "2" means with spouse, "1" without. Bruno's first dependant, MARIA, carries an F in position
    // 40 and has to be passed over for JULIA, who carries the C.
    EXPECT_EQ(s(bruno, "com_conjuge"), QStringLiteral("2"));
    EXPECT_EQ(s(bruno, "conjuge"), QStringLiteral("JULIA LIMA"));
    EXPECT_EQ(s(carla, "com_conjuge"), QStringLiteral("1")); // ISAAC carries no mark
    EXPECT_EQ(s(carla, "conjuge"), QString());
    EXPECT_EQ(s(ana, "numero"), QStringLiteral("12A"));  // the slash removed
    EXPECT_EQ(s(ana, "orgao"), QStringLiteral("SSPPI")); // the hyphen removed
    EXPECT_EQ(s(ana, "dtident"), QStringLiteral("10032000"));
    EXPECT_EQ(s(carla, "dtident"), QString());
    // The pay is REMUNTOT in cents, 2310.00 as 231000, and not the net 1674.50.
    EXPECT_EQ(n(ana, "remuneracao"), 231000);
    EXPECT_EQ(n(ana, "matricula"), 12);
    EXPECT_EQ(s(ana, "dv_matricula"), QStringLiteral("3"));

    // No servant: the header alone.
    ctx.selection.condicoes.CondicaoSelecao = QStringLiteral("PESSOAL.MATRICULA = 'NINGUEM'");
    GerarArquivoCadastroConjuge(ctx, parametrosCadastro(ctx.selection.banco, FormatoCadastro::Conjuge),
                                pasta + QStringLiteral("vazio.txt"));
    QFile f(pasta + QStringLiteral("vazio.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each record ends in CR LF, so a single pair means a single record; this layout adds no
    // trailer.
    EXPECT_EQ(f.readAll().count("\r\n"), 1);
}

TEST_F(CadastrosEContracheques, ARegistrationRunIsRefusedBeforeTheFileExists)
{
    using Ajuste = std::function<void(selection::OpcoesArquivosBanco &)>;
    // Each case spoils one thing in options that are otherwise valid, so the message can only come
    // from that. The lengths are one past the limit: 6 digits for a process of 5, 7 for an
    // agreement of 6, 8 for an account of 7. "31022024" has the right shape but names a day that
    // does not exist.
    const struct {
        FormatoCadastro f;
        Ajuste ajuste;
        const char *mensagem;
    } casos[] = {
        {FormatoCadastro::Mcif460,
         [](auto &o) {
             // Lists holding only a blank count as not filled in, just like the empty ones in the
             // cases below.
             o.EditVinculosGrupo1 = o.EditVinculosGrupo2 = o.EditVinculosGrupo3 = QStringLiteral(" ");
         },
         "Você não Informou nemhum Vínculo"},
        {FormatoCadastro::Cadastro,
         [](auto &o) { o.EditVinculosGrupo1.clear(), o.EditVinculosGrupo2.clear(); },
         "Você não Informou nemhum Vínculo"},
        {FormatoCadastro::Cadastro, [](auto &o) { o.EditVinculosGrupo2 = QStringLiteral("3,4"); },
         "As listas de vínculos levam somente os códigos de 1 a 9 (\"12\"): \"3,4\"."},
        {FormatoCadastro::Mcif460, [](auto &o) { o.MaskEditProcesso = QStringLiteral("123456"); },
         "O número do processo deve ter somente dígitos, no máximo 5: \"123456\"."},
        {FormatoCadastro::Cadastro,
         [](auto &o) { o.MaskEditDataArquivoPAGTOonline = QStringLiteral("31022024"); },
         "A data do arquivo não é uma data válida (DDMMAAAA): \"31022024\"."},
        {FormatoCadastro::Fpg, [](auto &o) { o.EditVinculosGrupo1.clear(), o.EditVinculosGrupo2.clear(); },
         "Você não Informou nemhum Vínculo"},
        {FormatoCadastro::Fpg, [](auto &o) { o.MaskEditConvenioPAGTOonline = QStringLiteral("1234567"); },
         "O código do convênio deve ter somente dígitos, no máximo 6: \"1234567\"."},
        {FormatoCadastro::Conjuge,
         [](auto &o) { o.MaskEditContacorrentePAGTOonline = QStringLiteral("12345678-9"); },
         "A conta corrente deve ter até 7 dígitos seguidos do dígito verificador: \"12345678-9\"."},
    };
    for (const auto &c : casos) {
        // A fresh copy for each case, so that one adjustment does not carry over into the next or
        // into ctx.
        selection::OpcoesArquivosBanco o = ctx.selection.banco;
        c.ajuste(o);
        try {
            parametrosCadastro(o, c.f);
            // Reached only when nothing was thrown; the expected message tells which case it was.
            ADD_FAILURE() << c.mensagem;
        } catch (const Recusa &r) {
            // The table's texts hold accented letters in UTF-8, so they must be decoded as such; a
            // Latin-1 conversion would make them differ.
            EXPECT_EQ(r.mensagem(), QString::fromUtf8(c.mensagem));
        }
    }
    // The generator itself checks the lists too: no file.
    ParametrosArquivoBanco p = parametrosCadastro(ctx.selection.banco, FormatoCadastro::Mcif460);
    // Valid parameters are built first and emptied afterwards, since parametrosCadastro() would
    // itself refuse empty lists and the generator would never be reached.
    p.VinculosGrupo1 = p.VinculosGrupo2 = p.VinculosGrupo3 = QString();
    EXPECT_THROW(GerarArquivoMCIF460(ctx, p, pasta + QStringLiteral("x.txt")), Recusa);
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("x.txt")));
}

TEST_F(CadastrosEContracheques, AServantTheLayoutCannotHoldIsLeftOutAndNamed)
{
    // Changes Carla's row after the tables are built; her pay field in the spouse file is then
    // asked to hold a negative amount. Nothing needs restoring, as the folder belongs to this test
    // alone.
    db->exec(QStringLiteral("UPDATE \"KRDD0102.JAN\" SET REMUNTOT = -5 WHERE MATRICULA = '000031-1'"));
    const ResultadoArquivoBanco r =
        GerarArquivoCadastroConjuge(ctx, parametrosCadastro(ctx.selection.banco, FormatoCadastro::Conjuge),
                                    pasta + QStringLiteral("conjuge.txt"));
    EXPECT_EQ(r.servidores, 3);
    // Guards the size() - 2 below. The count is announced first, then a message of kind 4 that
    // lists those left out, one per line, with registration, name and reason.
    ASSERT_GE(mensagens.log().size(), 2);
    EXPECT_EQ(mensagens.log().at(mensagens.log().size() - 2).text, QStringLiteral("Gerados = 3 Registros"));
    EXPECT_EQ(mensagens.log().last().kind, 4);
    EXPECT_TRUE(mensagens.log().last().text.contains(QStringLiteral("\n000031-1 CARLA SOUZA: ")))
        << mensagens.log().last().text.toStdString();
    // conjuge.txt has a golden file made from the unchanged rows with four servants, so confere()
    // would fail here; the reader alone is asked whether the shorter file is still consistent.
    const Leitura l =
        krd::testes::le(kCadastro, {QStringLiteral("conjuge"), pasta + QStringLiteral("conjuge.txt")});
    EXPECT_EQ(l.falhas, QString());
    EXPECT_EQ(servidores(l).size(), 3);
}

TEST_F(CadastrosEContracheques, PayslipDataFileEdo001)
{
    const ResultadoArquivoBanco r =
        GerarArquivoContracheque(ctx, parametrosContracheque(ctx, VarianteCredito::Mensal),
                                 pasta + QStringLiteral("edo001_mensal.txt"), VarianteCredito::Mensal);
    EXPECT_EQ(r.servidores, 4);
    const Leitura l = confere(kContracheque, QStringLiteral("edo"), QStringLiteral("edo001_mensal.txt"));
    EXPECT_EQ(n(l.resumo, "agencia"), 1234);
    EXPECT_EQ(n(l.resumo, "ano"), 2024);
    EXPECT_EQ(n(l.resumo, "mes"), 1);
    EXPECT_EQ(s(l.resumo, "data_pagamento"), QStringLiteral("31012024"));
    // LIQUIDO of each row, in cents. Ana's follows from her items: 2000 + 150 + 50 + 100 + 10 =
    // 2310 in earnings, less 180 + 25.50 + 400 + 30 = 635.50, leaves 1674.50.
    const qint64 liquidos[] = {167450, 150000, 118800, 100000};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(n(servidor(l, i), "liquido"), liquidos[i]) << i;

    // Nothing but a salary: 7 fixed texts, the salary line and the three totals; "SAL3=" names bond 3's.
    const QJsonObject bruno = servidor(l, 1);
    EXPECT_EQ(n(bruno, "linhas"), 11);
    const QJsonArray textos = bruno.value(QStringLiteral("textos")).toArray();
    // Index 7 is the first line after the seven fixed texts. Behind "PV " come 25 columns of
    // description and 10 for the amount, aligned to the right.
    EXPECT_EQ(textos.at(7).toString(), QStringLiteral("PV PROVENTOS                  1.500,00"));
    EXPECT_EQ(textos.at(2).toString(), QStringLiteral("MAT.: 000020-4 ADM: 03/05/1999  MES/ANO: 01/2024"));
    EXPECT_EQ(textos.at(6).toString(), QStringLiteral("CPF: 98765432100     RG: MG-12.345.678"));
    EXPECT_EQ(s(bruno, "agencia"), QStringLiteral("1234")); // no agency in his account: the page's
    // Here the check digit is part of the number: "000020-4" becomes 204, unlike the registration
    // files, which keep the two apart.
    EXPECT_EQ(n(bruno, "matricula"), 204);

    // Ana: every item, slot 9 read, the uncatalogued event by its code; her sums are hers alone.
    const QJsonObject ana = servidor(l, 0);
    QStringList descricoes;
    for (const QJsonValue &v : ana.value(QStringLiteral("itens")).toArray())
        descricoes << s(v.toObject(), "tipo") + QLatin1Char(' ') + s(v.toObject(), "descricao");
    // The order counts as well: the fixed items come first, then the events by slot (1, 2, 9), so
    // earnings and deductions are mixed. PERCEXTRAS 150 is shown as the 50% above the normal hour.
    EXPECT_EQ(descricoes,
              (QStringList{"PV SALARIO BASE", "PV HORAS EXTRAS 50%", "PV SALARIO FAMILIA", "DC I N S S",
                           "DC I R R F", "DC ADIANTAMENTO", "PV GRATIFICAÇÃO", "PV 99", "DC EMPRÉSTIMO"}));
    EXPECT_EQ(n(ana, "vantagens"), 231000);
    EXPECT_EQ(n(ana, "descontos"), 63550);
    // Carla's termination lines.
    QStringList carla;
    for (const QJsonValue &v : servidor(l, 2).value(QStringLiteral("itens")).toArray())
        carla << s(v.toObject(), "descricao");
    // Termination lines follow the item they belong to, so the 13th salary stands after the salary
    // and its INSS after the monthly INSS.
    EXPECT_EQ(carla, (QStringList{"SALARIO BASE", "RESC.> 13º SALARIO", "I N S S", "RESC.> INSS 13º"}));
    // The event the catalogue lacks is named to the operator.
    EXPECT_TRUE(mensagens.texts().join(u'|').contains(QStringLiteral("000012-3 ANA PAULA COSTA: evento 99")));

    // No servant: header, trailer 0, "Gerados = 0 Registros".
    ctx.selection.condicoes.CondicaoSelecao = QStringLiteral("PESSOAL.MATRICULA = 'NINGUEM'");
    // The parameters are built again after the condition has changed, and the run still writes a
    // file that the reader accepts.
    GerarArquivoContracheque(ctx, parametrosContracheque(ctx, VarianteCredito::Mensal),
                             pasta + QStringLiteral("vazio.txt"), VarianteCredito::Mensal);
    EXPECT_EQ(mensagens.log().last(),
              (krd::ScriptedMessages::Entry{3, QStringLiteral("Gerados = 0 Registros")}));
    const Leitura vazio =
        krd::testes::le(kContracheque, {QStringLiteral("edo"), pasta + QStringLiteral("vazio.txt")});
    EXPECT_EQ(vazio.falhas, QString());
    EXPECT_EQ(n(vazio.resumo, "servidores"), 0);
}

TEST_F(CadastrosEContracheques, PayslipDataFileOfThe13thSalaryAndItsAdvance)
{
    for (const auto &[v, nome] : {std::pair{VarianteCredito::Decimo, "edo001_decimo.txt"},
                                  std::pair{VarianteCredito::Adiantamento, "edo001_adiantamento.txt"}}) {
        // The variant is given twice, to the parameters and to the generator, and both must be the
        // same: the first settles the agency of the page, the second the rows that are read.
        GerarArquivoContracheque(ctx, parametrosContracheque(ctx, v), pasta + QLatin1String(nome), v);
        const Leitura l = confere(kContracheque, QStringLiteral("edo"), QLatin1String(nome));
        ASSERT_EQ(servidores(l).size(), 2) << nome;
        const QJsonArray textos = servidor(l, 0).value(QStringLiteral("textos")).toArray();
        if (v == VarianteCredito::Decimo) {
            EXPECT_TRUE(textos.at(2).toString().endsWith(QStringLiteral("13oSAL./2024")));
            // The data file pays LIQUIDO13 as it stands, 1800.00, without taking off the advance;
            // the printable file of the same run treats it differently.
            EXPECT_EQ(n(servidor(l, 0), "liquido"), 180000);
            EXPECT_EQ(n(servidor(l, 1), "liquido"), 155000);
        } else {
            // Longer than the record's 48 columns: cut.
            EXPECT_EQ(textos.at(2).toString(),
                      QStringLiteral("MAT.: 000012-3 ADM: 01/02/2001 1a. PARCELA 13o.S"));
            // The description is cut at its 25 columns, which turns SALARIO into SALAR and keeps
            // the amount in its place.
            EXPECT_EQ(textos.at(7).toString(), QStringLiteral("PV 1a. PARCELA DO 13o. SALAR  1.000,00"));
            // ADIANTA13 less DESCADIANT: 1000 - 100 = 900.00.
            EXPECT_EQ(n(servidor(l, 0), "liquido"), 90000);
        }
        // Bruno's account has no agency: the "13" account's.
        EXPECT_EQ(s(servidor(l, 1), "agencia"), QStringLiteral("4321")) << nome;
    }
}

TEST_F(CadastrosEContracheques, PrintablePayslipFile)
{
    GerarArquivoImpressaoContracheque(ctx, pasta + QStringLiteral("impressao_mensal.txt"),
                                      VarianteCredito::Mensal);
    Leitura l = confere(kContracheque, QStringLiteral("impressao"), QStringLiteral("impressao_mensal.txt"));
    ASSERT_EQ(servidores(l).size(), 4);
    const qint64 liquidos[] = {167450, 150000, 118800, 100000};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject x = servidor(l, i);
        EXPECT_EQ(n(x, "liquido"), liquidos[i]) << i;
        // The totals come from the reader's JSON, so this ties the earnings and deductions in the
        // file to the payroll's net pay, servant by servant.
        EXPECT_EQ(n(x, "proventos") - n(x, "descontos"), liquidos[i]) << i;
    }
    const QJsonObject ana = servidor(l, 0), bruno = servidor(l, 1);
    const QJsonArray itens = ana.value(QStringLiteral("itens")).toArray();
    // Finds an item by its description, as positions would shift with every item added to Ana's
    // row. An unknown name is reported and gives an empty object, so the test goes on to its other
    // checks.
    auto item = [&](const char *descricao) {
        for (const QJsonValue &v : itens)
            if (s(v.toObject(), "descricao") == QString::fromUtf8(descricao))
                return v.toObject();
        ADD_FAILURE() << descricao;
        return QJsonObject();
    };
    EXPECT_EQ(s(item("HORAS EXTRAS 50%"), "referencia"), QStringLiteral("  500 ")); // half an hour
    // A reference takes six columns: five for the number, aligned to the right, and the last for
    // "%" or a blank.
    EXPECT_EQ(s(item("SALARIO BASE"), "referencia"), QStringLiteral("   30 "));
    EXPECT_EQ(s(item("I N S S"), "referencia"), QStringLiteral("    9%")); // REMUNTOT on a bracket bound
    EXPECT_EQ(s(item("I R R F"), "referencia"), QStringLiteral("  7,5%"));
    // The two-digit event code 01 is written with three digits.
    EXPECT_EQ(s(item("GRATIFICAÇÃO"), "codigo"), QStringLiteral("001"));
    EXPECT_EQ(s(item("GRATIFICAÇÃO"), "referencia"), QStringLiteral("    5%"));
    EXPECT_EQ(s(item("EMPRÉSTIMO"), "referencia"), QStringLiteral("    3 "));
    EXPECT_EQ(n(item("ADIANTAMENTO"), "desconto"), 40000);
    // The greeting depends on the birth month matching the selected one: 15 January against JAN.
    // Bruno, born in June, keeps the operator's text in the same place.
    EXPECT_EQ(ana.value(QStringLiteral("mensagens")).toArray().at(3).toString(),
              QStringLiteral("** FELIZ ANIVERSÁRIO 15/01**"));
    EXPECT_EQ(bruno.value(QStringLiteral("mensagens")).toArray().at(3).toString(),
              QStringLiteral("BOM TRABALHO"));
    EXPECT_EQ(ana.value(QStringLiteral("mensagens")).toArray().at(0).toString(),
              QStringLiteral("PAGAMENTO NO DIA 31"));
    // The monthly file shortens the year to two digits; the 13th salary and advance files write it
    // in full.
    EXPECT_EQ(s(ana, "mes_ano"), QStringLiteral("JANEIRO/24"));
    EXPECT_EQ(s(ana, "cargo1") + QLatin1Char('|') + s(ana, "cargo2"),
              QStringLiteral("DIRETOR|PROFESSOR")); // "SIMB="
    EXPECT_EQ(s(ana, "secretaria"), QStringLiteral("SECRETARIA DE EDUCAÇÃO"));
    // School code and name joined by a hyphen, with the blanks around CODESC gone.
    EXPECT_EQ(s(ana, "escola"), QStringLiteral("004-ESCOLA MODELO"));
    EXPECT_EQ(s(ana, "nome_banco") + QLatin1Char('|') + s(ana, "agencia"),
              QStringLiteral("BANCO DO BRASIL|1234-5"));
    // Three columns for each count of dependants, filled with blanks on the left.
    EXPECT_EQ(s(ana, "numdepir") + s(ana, "numdepsf"), QStringLiteral("  1  2"));
    // The bank name follows from the first three digits of CONTABANCO: 104 for Bruno, and 037 for
    // Davi below.
    EXPECT_EQ(s(bruno, "nome_banco"), QStringLiteral("CAIXA ECONOMICA FEDERAL"));
    EXPECT_EQ(s(servidor(l, 3), "nome_banco"), QStringLiteral("BANPARA"));
    EXPECT_EQ(s(ana, "matricula"), QStringLiteral("000012-3"));

    // "#MAT=00#": the registration 000012-3 as characters 2-6.
    db->exec(QStringLiteral("UPDATE \"KRDD9903.DBF\" SET OBS = 'SAL3=PROVENTOS #MAT=00#'"));
    // Written under another name because the changed OBS gives other registrations than
    // impressao_mensal.txt and its golden file.
    GerarArquivoImpressaoContracheque(ctx, pasta + QStringLiteral("mat.txt"), VarianteCredito::Mensal);
    l = krd::testes::le(kContracheque, {QStringLiteral("impressao"), pasta + QStringLiteral("mat.txt")});
    EXPECT_EQ(s(servidor(l, 0), "matricula"), QStringLiteral("00012"));
}

TEST_F(CadastrosEContracheques, PrintablePayslipFileOfThe13thSalaryAndItsAdvance)
{
    for (const auto &[v, nome] : {std::pair{VarianteCredito::Decimo, "impressao_decimo.txt"},
                                  std::pair{VarianteCredito::Adiantamento, "impressao_adiantamento.txt"}}) {
        GerarArquivoImpressaoContracheque(ctx, pasta + QLatin1String(nome), v);
        const Leitura l = confere(kContracheque, QStringLiteral("impressao"), QLatin1String(nome));
        ASSERT_EQ(servidores(l).size(), 2) << nome;
        const QJsonObject ana = servidor(l, 0);
        EXPECT_EQ(s(ana, "mes_ano"), QStringLiteral("JANEIRO/2024")) << nome;
        EXPECT_EQ(n(ana, "liquido"), n(ana, "proventos") - n(ana, "descontos")) << nome;
        // The printable 13th salary takes off the advance and its deduction: 2000 - 180 - 20 -
        // 1000 - 100 = 700. The advance alone is 1000 - 100 = 900.
        EXPECT_EQ(n(ana, "liquido"), v == VarianteCredito::Decimo ? 70000 : 90000) << nome;
    }
}

TEST_F(CadastrosEContracheques, ANegativeAmountKeepsTheServantOutOfThePrintableFile)
{
    // Davi has no other deductions, so the negative absence amount is the one thing that can keep
    // him out.
    db->exec(QStringLiteral("UPDATE \"KRDD0102.JAN\" SET VALFALTAS = -20 WHERE MATRICULA = '000047-8'"));
    const ResultadoArquivoBanco r =
        GerarArquivoImpressaoContracheque(ctx, pasta + QStringLiteral("neg.txt"), VarianteCredito::Mensal);
    EXPECT_EQ(r.servidores, 3);
    EXPECT_EQ(mensagens.log().last().kind, 4);
    // endsWith also proves that he is the last one listed and that the reason names the item, with
    // nothing after it.
    EXPECT_TRUE(mensagens.log().last().text.endsWith(
        QStringLiteral("\n000047-8 DAVI MOURA: valor negativo em FALTAS")))
        << mensagens.log().last().text.toStdString();
    const Leitura l =
        krd::testes::le(kContracheque, {QStringLiteral("impressao"), pasta + QStringLiteral("neg.txt")});
    EXPECT_EQ(l.falhas, QString());
    // The count held in the file has to agree with the three servants actually written, not with
    // the four selected.
    EXPECT_EQ(n(l.resumo, "servidores"), 3);
}
