// The DIRF on a year made by code: each file byte for byte against its golden file, read back by the reader
// written from the record tables (tests/files/bank/dirf_reader.py), which also recomputes every beneficiary
// from the fixture's tables and checks the totals record against the beneficiary records; the page's inputs
// refused before any file exists.
#include "files/bank/dirf.h"

#include "banco_teste.h"

#include "common/messages.h"
#include "platform/sql/connection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "krd_test_source_dir.h"
#include <gtest/gtest.h>

#include <tuple>

using namespace krd::files;
using namespace krd::files::bank;
namespace selection = krd::selection;

namespace {

// The macro has to expand to a string literal, since it is joined to the path beside it at compile
// time.
const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/dirf_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/golden/");
// Indexed by a month counted from zero, so 2 is MAR. The text doubles as the file extension of the
// monthly tables and as the month chosen in the page's period.
const char *const kMeses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                              "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

using krd::testes::Leitura;
using krd::testes::linhas;

// The reader's verdict; with `pasta`, the beneficiaries recomputed from its tables too.
Leitura le(const QString &arquivo, const QString &pasta = QString(), const QString &limite = QString())
{
    // The file comes first and the options follow only when they have a value. The year passed
    // with the fixture is fixed, so it has to stay the same as the year set in SetUp.
    QStringList args{arquivo};
    if (!pasta.isEmpty())
        args << QStringLiteral("--fixture") << pasta << QStringLiteral("--year") << QStringLiteral("2024");
    // The limit is passed on in cents, as in 1800000 for 18.000,00. When it is empty the option is
    // left out altogether.
    if (!limite.isEmpty())
        args << QStringLiteral("--threshold") << limite;
    return krd::testes::le(kReader, args);
}

// A month's payroll row: the servant's fixed amounts, changed per month by `extra`.
QVariantMap folha(const char *matricula, double salario, double inss, double irrf, double imposto,
                  int dependentes, const QVariantMap &extra = {})
{
    // LIQUIDO is worked out from the fixed amounts before `extra` is merged, so events do not
    // change it: Ana's is 3000 - 330 - 150 = 2520 even in a month with an event. IMPOSTO is not
    // taken off here.
    QVariantMap r{{"MATRICULA", matricula},
                  {"SALARIO", salario},
                  {"INSS", inss},
                  {"IRRF", irrf},
                  {"IMPOSTO", imposto},
                  {"NUMDEPIR", dependentes},
                  {"LIQUIDO", salario - inss - irrf}};
    // Inserting replaces a key that is already there, so `extra` can override a fixed amount as
    // well as add a column.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// Builds the whole year's tables in a temporary folder before each test. Googletest makes a new
// object per test, so a test may edit or delete tables without touching the next one.
class Dirf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here also keeps the test body from running, so nothing is written to a
        // folder that does not exist.
        ASSERT_TRUE(dir.isValid());
        // The slash belongs to the value, because table and output names are appended to it
        // directly.
        pasta = dir.path() + QLatin1Char('/');
        // The entity is the declarant: its description and CGC are what the last test spoils one
        // at a time. The amount in TEXTO is the 100,00 that "D/IRAP" takes off Ana's income in
        // March.
        linhas(pasta, QStringLiteral("KRDD9903.DBF"),
               {{{"CODIGO", "01"},
                 {"DESCRICAO", "PREFEITURA MUNICIPAL DE SÃO JOÃO DO TESTE"},
                 {"CGC", "12345678000195"},
                 {"TEXTO", "[DES_IR_AP]=100,00\r\n"}}});
        // The events cover the different ways an amount can go. Code 11 raises the month's income
        // and 23 lowers it, while the marks in OBS send 12 to the 13th salary, 21 to the pension
        // deduction and 22 to alimony. Code 13 is the one marked as not subject to the tax.
        linhas(
            pasta, QStringLiteral("KRDD9910.DBF"),
            {{{"CODIGO", "11"}, {"DESCRICAO", "GRATIFICACAO"}, {"NATUREZA", "P"}, {"INCIDEIRRF", "S"}},
             {{"CODIGO", "12"},
              {"DESCRICAO", "ABONO NATALINO"},
              {"NATUREZA", "P"},
              {"INCIDEIRRF", "S"},
              {"OBS", "/DECIMO"}},
             {{"CODIGO", "13"}, {"DESCRICAO", "DIARIAS"}, {"NATUREZA", "P"}, {"INCIDEIRRF", "N"}},
             {{"CODIGO", "21"},
              {"DESCRICAO", "INSS COMPLEMENTAR"},
              {"NATUREZA", "D"},
              {"INCIDEIRRF", "S"},
              {"OBS", "/INSS"}},
             {{"CODIGO", "22"},
              {"DESCRICAO", "PENSAO ALIMENTICIA"},
              {"NATUREZA", "D"},
              {"INCIDEIRRF", "S"},
              {"OBS", "/PENSAO"}},
             {{"CODIGO", "23"}, {"DESCRICAO", "FALTA JUSTIFICADA"}, {"NATUREZA", "D"}, {"INCIDEIRRF", "S"}}});

        // Ana: every month, events in slot 9 and in slots 1-4, a 13th salary paid in December, "D/IRAP" in
        // March and "N/PREV" in October. Benedito: two registrations of one CPF; the first is exempt in
        // April, the second's "S/IR" of February is not his (no "#MAT"). Carlos: terminated in June (the
        // payroll marks June and July). Daniel and Eduarda: no CPF. Fábio: no tax withheld, 18.000,00 in the
        // year.
        for (int m = 0; m < 12; ++m) {
            // The loop writes one personnel, one payroll and one constants table per month, told
            // apart only by this extension.
            const QString mes = QLatin1String(kMeses[m]);
            // Hugo's CPF is Ana's with the last digit changed, and Gilda's has the right length
            // but holds letters. Neither has a payroll row in any month, so their names in the
            // result can only come from this table. Eduarda's eleven zeros would satisfy the check
            // digit arithmetic, so they need a refusal of their own.
            QList<QVariantMap> pessoal = {
                {{"MATRICULA", "000010-1"},
                 {"NOME", "ANA MARIA DE SOUZA"},
                 {"CPF", "11144477735"},
                 {"OBS", m == 2   ? "D/IRAP"
                         : m == 9 ? "N/PREV"
                                  : ""}},
                {{"MATRICULA", "000020-2"},
                 {"NOME", "BENEDITO ALVES"},
                 {"CPF", "22233344405"},
                 {"OBS", m == 3 ? "S/IR" : ""}},
                {{"MATRICULA", "000021-0"},
                 {"NOME", "BENEDITO ALVES SOUZA"},
                 {"CPF", "22233344405"},
                 {"OBS", m == 1 ? "S/IR" : ""}},
                {{"MATRICULA", "000040-4"}, {"NOME", "DANIEL SEM CPF"}, {"CPF", ""}},
                {{"MATRICULA", "000041-2"}, {"NOME", "EDUARDA SEM CPF"}, {"CPF", "00000000000"}},
                {{"MATRICULA", "000050-5"}, {"NOME", "FÁBIO ABAIXO DO LIMITE"}, {"CPF", "55566677720"}},
                {{"MATRICULA", "000030-3"}, {"NOME", "CARLOS DESLIGADO"}, {"CPF", "33344455508"}},
                {{"MATRICULA", "000060-0"}, {"NOME", "GILDA CPF COM LETRAS"}, {"CPF", "123ABC78901"}},
                {{"MATRICULA", "000061-9"}, {"NOME", "HUGO CPF ERRADO"}, {"CPF", "11144477736"}},
            };
            linhas(pasta, QStringLiteral("KRDD0101.") + mes, pessoal);

            // Ana has at most one set of events in a month, so each asserted difference can be
            // traced to a single cause. The months without events serve as the baseline, with an
            // income of 3000.
            QVariantMap eventosAna;
            if (m == 2)
                eventosAna = {{"COD9", "11"}, {"VALOR9", 200.0}};
            // The 50 joins May's pension deduction, giving 330 + 90 + 50 = 470. The 120 of code 13
            // sits beside it to show that an event not subject to the tax is treated apart.
            if (m == 4)
                eventosAna = {{"COD1", "21"}, {"VALOR1", 50.0}, {"COD2", "13"}, {"VALOR2", 120.0}};
            if (m == 5)
                eventosAna = {{"COD2", "22"}, {"VALOR2", 300.0}};
            if (m == 7)
                eventosAna = {{"COD3", "23"}, {"VALOR3", 80.0}};
            // The 500 belongs to the 13th salary and not to December's income: 3000 + 500 = 3500.
            if (m == 11)
                eventosAna = {{"COD4", "12"}, {"VALOR4", 500.0}};
            // Daniel and Eduarda have high pay and tax withheld, so merging them into someone or
            // declaring them would be plain to see. Fábio's 12 x 1500 comes to exactly 18.000,00,
            // the edge that the threshold test probes.
            QList<QVariantMap> pagamento = {
                folha("000010-1", 3000, 330, 150, 90, 1, eventosAna),
                folha("000020-2", 2000, 220, 20, 0, 0),
                // Same slot, another event: each registration's events count as its own.
                folha("000021-0", 1000, 110, 5, 0, 2,
                      {{"VALEXTRAS", 100.0}, {"COD9", m == 2 ? "23" : ""}, {"VALOR9", m == 2 ? 40.0 : 0.0}}),
                folha("000040-4", 5000, 550, 500, 0, 0),
                folha("000041-2", 5000, 550, 500, 0, 0),
                folha("000050-5", 1500, 0, 0, 0, 0),
            };
            // Carlos is paid from January to June and the June row carries the termination mark.
            // His personnel record goes on until December.
            if (m <= 5)
                pagamento.append(folha("000030-3", 2500, 275, 60, 0, 0, {{"OBS", m == 5 ? "RESCISAO" : ""}}));
            // July repeats the mark on a row of zeros. A termination taken from the mark alone
            // would be counted twice; the month in the termination table is what places it in
            // June.
            if (m == 6)
                pagamento.append(folha("000030-3", 0, 0, 0, 0, 0, {{"OBS", "RESCISAO"}}));
            linhas(pasta, QStringLiteral("KRDD0102.") + mes, pagamento);
            // The dependant's deduction is read in reais and declared in cents: two dependants
            // give 2 x 189,59 = 379,18, or 37918.
            linhas(pasta, QStringLiteral("KRDD9909.") + mes,
                   {{{"DESCRICAO", "SALARIO MINIMO"}, {"VALOR", 1412.0}},
                    {{"DESCRICAO", "DEDUCAO POR DEP.IRRF"}, {"VALOR", 189.59}}});
        }
        // Ana's advance of 1500 is part of her 3000 and must not be added again: the declared 13th
        // is 3000 plus the 500 event. Her deduction is 330 + 90 = 420. The second row has an
        // advance but no 13th salary.
        linhas(pasta, QStringLiteral("KRDD0114.D24"),
               {{{"MATRICULA", "000010-1"},
                 {"SALARIO13", 3000.0},
                 {"ADIANTA13", 1500.0},
                 {"INSS13", 330.0},
                 {"IMPOSTO13", 90.0},
                 {"IRRF13", 120.0},
                 {"FGTS13B", 12.0}},
                {{"MATRICULA", "000021-0"}, {"SALARIO13", 0.0}, {"ADIANTA13", 500.0}, {"FGTS13B", 12.0}}});
        // The three vacation amounts add up to 2000, which joins June's salary of 2500 to make
        // 4500. The vacation tax of 80 joins the month's 60 to make 140. The proportional 13th of
        // 1250 is declared apart from the months.
        linhas(pasta, QStringLiteral("KRDD0128.DBF"),
               {{{"MATRICULA", "000030-3"},
                 {"ANORESC", "2024"},
                 {"MESRESC", "06"},
                 {"FERIASPROP", 1000.0},
                 {"FERIASVEN", 500.0},
                 {"ADICFERIAS", 500.0},
                 {"SAL13PROP", 1250.0},
                 {"INSS13", 137.5},
                 {"IMPOSTO13", 50.0},
                 {"IRRF13", 10.0},
                 {"IRRFFER", 80.0}}});

        // The connection is opened once the tables are in place. The context holds only a plain
        // pointer to it, and the fixture keeps the ownership.
        db = std::make_unique<sql::Connection>(pasta);
        ctx.connection = db.get();
        ctx.folder = pasta;
        ctx.entityCode = QStringLiteral("01");
        ctx.year = QStringLiteral("2024");
        ctx.selection.periodo.ComboBoxMes = QStringLiteral("DEZ");
        ctx.selection.periodo.Ano = ctx.year;
        // Each progress call is kept as "mode|value|text", so that a test can look for an exact
        // step and check which one came last.
        ctx.progresso = [this](const QString &t, int modo, int valor) {
            progresso << QStringLiteral("%1|%2|%3").arg(modo).arg(valor).arg(t);
        };
    }

    // A page that is accepted as it stands, for an original declaration. Tests change single
    // fields of it, so a refusal can only come from the change. The CPF and the phone carry
    // punctuation on purpose: the file must hold 12345678909, and 86 apart from 32221234.
    selection::OpcoesArquivosBanco pagina() const
    {
        selection::OpcoesArquivosBanco o;
        o.MaskEditAno_Calendario = QStringLiteral("2024");
        o.RadioGroupTipoDirf = 0;
        o.ComboBoxNatureza_Dirf =
            QStringLiteral("2 - Órgão público estadual, municipal ou do Distrito Federal");
        o.MaskEditCPFRESP = QStringLiteral("123.456.789-09");
        o.MaskEditCPFDeclarante = QStringLiteral("98765432100");
        o.MaskEditNomeDeclarante = QStringLiteral("JOÃO DA SILVA RESPONSÁVEL");
        o.MaskEditFoneDeclarante = QStringLiteral("(86) 3222-1234");
        o.MaskEditRamalDeclarante = QStringLiteral("215");
        o.MaskEditFaxDeclarante = QStringLiteral("32221235");
        o.MaskEditEmailDeclarante = QStringLiteral("rh@teste.pi.gov.br");
        return o;
    }

    // Writes the file of the page, compares it with its golden file and has the reader check and recompute
    // it.
    Leitura caso(const QString &nome, const selection::OpcoesArquivosBanco &o, const QString &limite,
                 ResultadoDirf *res = nullptr)
    {
        // The output takes the name of its golden file, so one name selects both.
        const QString arquivo = pasta + nome;
        // A refusal is not caught here: it would leave the function as an exception and fail the
        // test.
        const ResultadoDirf r = GerarArquivoDIRF(ctx, parametrosDirf(o), arquivo);
        // Copied before the file is checked, so the caller has the result even when the
        // comparisons below fail.
        if (res)
            *res = r;
        QFile f(arquivo);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        const QByteArray dados = f.readAll();
        krd::testes::confereGolden(kGolden + nome, dados);
        // The golden comparison only shows that the bytes are unchanged. The reader works the
        // amounts out again from the fixture's tables, so a wrong golden file would not pass
        // unnoticed.
        const Leitura l = le(arquivo, pasta, limite);
        EXPECT_EQ(l.falhas, QString()) << nome.toStdString();
        return l;
    }

    // One beneficiary of the reader's summary, by CPF.
    static QJsonObject beneficiario(const Leitura &l, const char *cpf)
    {
        // A CPF that was not declared gives an empty object, which is how the tests check that
        // someone was left out.
        for (const QJsonValue &b : l.resumo.value(QStringLiteral("beneficiaries")).toArray())
            if (b.toObject().value(QStringLiteral("cpf")).toString() == QLatin1String(cpf))
                return b.toObject();
        return {};
    }
    // An amount in cents: `mes` counts from zero and `k` picks the figure within the month. In
    // "income", 0 is the taxable income and 2 the tax withheld; in "deductions", 0 is the pension
    // contribution, 1 the dependants and 2 the alimony.
    static qint64 valor(const QJsonObject &b, const char *grupo, int mes, int k)
    {
        // Anything missing on the way turns into 0 without an error. An expected 0 therefore
        // proves something only beside a nonzero amount of the same beneficiary.
        return qint64(b.value(QLatin1String(grupo)).toArray().at(mes).toArray().at(k).toDouble());
    }

    // Members are destroyed in reverse order, so the folder has to stay declared before the
    // connection: the connection is then gone before its folder is removed.
    QTemporaryDir dir;
    QString pasta;
    std::unique_ptr<sql::Connection> db;
    Context ctx;
    QStringList progresso;
    // Records the messages in order, starting empty for each test, so the last entries are those
    // of the latest run.
    krd::ScriptedMessages mensagens;
};

} // namespace

TEST_F(Dirf, TheYearIsDeclaredAsTheTablesSayAndTheTotalsAreTheRecordsSums)
{
    ResultadoDirf r;
    const Leitura l = caso(QStringLiteral("dirf_original.txt"), pagina(), QString(), &r);
    // The three are Ana, Benedito and Carlos, the ones with both a valid CPF and tax withheld.
    EXPECT_EQ(l.resumo.value(QStringLiteral("recomputed")).toInt(), 3);

    // Declarant: "Dirf", the year, "O", the nature, the year after, the declarant's phone split.
    const QJsonObject d = l.resumo.value(QStringLiteral("declarant")).toObject();
    EXPECT_EQ(d.value(QStringLiteral("year")).toInt(), 2024);
    EXPECT_EQ(d.value(QStringLiteral("kind")).toString(), QStringLiteral("O"));
    EXPECT_EQ(d.value(QStringLiteral("nature")).toString(), QStringLiteral("2"));
    EXPECT_EQ(d.value(QStringLiteral("cpf_responsible")).toString(), QStringLiteral("12345678909"));
    EXPECT_EQ(d.value(QStringLiteral("area")).toInt(), 86);
    EXPECT_EQ(d.value(QStringLiteral("phone")).toInt(), 32221234);
    // Fourteen digits do not fit an int, but a double holds them exactly, so the way through JSON
    // loses nothing.
    EXPECT_EQ(qint64(d.value(QStringLiteral("cnpj")).toDouble()), 12345678000195LL);

    // Benedito's two registrations are one beneficiary with the second one's name; April is exempt (the first
    // registration's mark), February is not (the second's mark has no "#MAT").
    const QJsonObject b = beneficiario(l, "22233344405");
    EXPECT_EQ(b.value(QStringLiteral("name")).toString(), QStringLiteral("BENEDITO ALVES SOUZA"));
    EXPECT_EQ(valor(b, "income", 0, 0), 310000); // 2000 + 1000 + 100
    EXPECT_EQ(valor(b, "income", 2, 0), 306000); // less the second registration's 40 in March
    EXPECT_EQ(valor(b, "income", 1, 0), 310000);
    EXPECT_EQ(valor(b, "income", 3, 0), 0);
    EXPECT_EQ(valor(b, "deductions", 3, 0), 0);
    // May is an ordinary month, 220 + 110 from the two registrations. It shows that April's zero
    // comes from the exemption.
    EXPECT_EQ(valor(b, "deductions", 4, 0), 33000);
    // The tax of both registrations: 20 + 5 = 25,00.
    EXPECT_EQ(valor(b, "income", 0, 2), 2500);
    EXPECT_EQ(valor(b, "deductions", 0, 1), 37918); // the latest registration's two dependants x 189,59

    // Ana: slot 9 counts; the "/INSS" event only in May; alimony in June; "D/IRAP" takes 100,00 in March;
    // "N/PREV" drops October's pension; the 13th with its "/DECIMO" event and the pension of the 13th.
    const QJsonObject a = beneficiario(l, "11144477735");
    EXPECT_EQ(valor(a, "income", 2, 0), 310000);    // 3000 + 200 - 100
    EXPECT_EQ(valor(a, "income", 7, 0), 292000);    // 3000 - 80
    EXPECT_EQ(valor(a, "deductions", 4, 0), 47000); // 330 + 90 + 50
    // April is Ana's plain month, 330 + 90. In October only the 330 is left, so "N/PREV" drops the
    // 90 of IMPOSTO.
    EXPECT_EQ(valor(a, "deductions", 3, 0), 42000);
    EXPECT_EQ(valor(a, "deductions", 9, 0), 33000);
    EXPECT_EQ(valor(a, "deductions", 5, 2), 30000);
    const QJsonArray a13 = a.value(QStringLiteral("income13")).toArray();
    // 3000 + 500 from December's "/DECIMO" event, without the advance of 1500.
    EXPECT_EQ(qint64(a13.at(0).toDouble()), 350000);
    EXPECT_EQ(qint64(a13.at(2).toDouble()), 12000);
    EXPECT_EQ(qint64(a.value(QStringLiteral("deductions13")).toArray().at(0).toDouble()), 42000);

    // Carlos: the termination once, in June (vacation 2000 taxable, its tax 80); July carries nothing.
    const QJsonObject c = beneficiario(l, "33344455508");
    // 2500 of salary + 2000 of vacation. The next line is the tax, 60 + 80.
    EXPECT_EQ(valor(c, "income", 5, 0), 450000);
    EXPECT_EQ(valor(c, "income", 5, 2), 14000);
    EXPECT_EQ(valor(c, "income", 6, 0), 0);
    EXPECT_EQ(valor(c, "income", 6, 2), 0);
    EXPECT_EQ(qint64(c.value(QStringLiteral("income13")).toArray().at(0).toDouble()), 125000);

    // Fábio has no tax withheld; Daniel and Eduarda have no CPF, Gilda and Hugo a wrong one: neither merged
    // nor declared, but named.
    EXPECT_TRUE(beneficiario(l, "55566677720").isEmpty());
    // The order is that of the CPF as text: empty, then the zeros, then 111..., then 123A.... In
    // the personnel table Gilda comes before Hugo.
    EXPECT_EQ(r.semCPF, (QStringList{QStringLiteral("000040-4 DANIEL SEM CPF: CPF não informado"),
                                     QStringLiteral("000041-2 EDUARDA SEM CPF: CPF com dígito verificador errado"),
                                     QStringLiteral("000061-9 HUGO CPF ERRADO: CPF com dígito verificador errado"),
                                     QStringLiteral("000060-0 GILDA CPF COM LETRAS: CPF com caracteres que não são "
                                                    "dígitos")}));
    EXPECT_EQ(r.beneficiarios, 3);
    // Guards the index size() - 2 below. The list of people left out comes just before the closing
    // message.
    ASSERT_GE(mensagens.log().size(), 2);
    EXPECT_EQ(mensagens.log().at(mensagens.log().size() - 2).kind, 4);
    EXPECT_TRUE(mensagens.log()
                    .at(mensagens.log().size() - 2)
                    .text.contains(QStringLiteral("000040-4 DANIEL SEM CPF")));
    EXPECT_EQ(mensagens.log().last().kind, 3);
    // Two records per beneficiary, so three give 6. Only the start is compared, because the path
    // that follows changes with the temporary folder.
    EXPECT_TRUE(mensagens.log().last().text.startsWith(QStringLiteral("Gerados = 6 Registros\nArquivo: ")))
        << mensagens.log().last().text.toStdString();
    // The panel after each pass, and the progress cleared at the end.
    EXPECT_TRUE(progresso.contains(QStringLiteral("5|5|000030-3 Restando 4")));
    EXPECT_EQ(progresso.last(), QStringLiteral("3|0|"));
}

// The limit is inclusive. Fábio, with no tax withheld and exactly 18.000,00 in the year, is
// declared at 17.999,99 and at 18.000,00 but not at 18.000,01. That makes four beneficiaries with
// 8 records, or three with 6.
TEST_F(Dirf, TheThresholdDeclaresWhoReachesIt)
{
    struct Caso {
        // The same limit in two forms: the text as typed on the page, and the cents handed to the
        // reader.
        const char *limite;
        qint64 centavos;
        int registros;
    } casos[] = {{"17.999,99", 1799999, 8}, {"18.000,00", 1800000, 8}, {"18.000,01", 1800001, 6}};
    for (const Caso &k : casos) {
        selection::OpcoesArquivosBanco o = pagina();
        // Type 1 is the rectifying declaration, "R" in the file, and it is refused without the
        // receipt number set on the next line.
        o.RadioGroupTipoDirf = 1;
        o.MaskEditNumrecibo = QStringLiteral("123456789012");
        o.RBACIMA_DIRF = true;
        o.Memo_ValRendAcima_DIRF = QLatin1String(k.limite);
        ResultadoDirf r;
        // The first two limits share one golden file: as they select the same people, the output
        // must be identical to the byte.
        const QString nome = k.registros == 8 ? QStringLiteral("dirf_retificadora.txt")
                                              : QStringLiteral("dirf_limite_acima.txt");
        const Leitura l = caso(nome, o, QString::number(k.centavos), &r);
        EXPECT_EQ(r.beneficiarios * 2, k.registros) << k.limite;
        EXPECT_EQ(l.resumo.value(QStringLiteral("type2")).toInt(), k.registros) << k.limite;
        EXPECT_EQ(
            l.resumo.value(QStringLiteral("declarant")).toObject().value(QStringLiteral("kind")).toString(),
            QStringLiteral("R"));
        // Only the first line is compared, as the second holds the temporary path. The log grows
        // with each round, so the last entry is the current one.
        EXPECT_EQ(mensagens.log().last().text.section(u'\n', 0, 0), QStringLiteral("Gerados = %1 Registros").arg(k.registros));
    }
}

TEST_F(Dirf, BadInputsAreRefusedBeforeAnyFileExists)
{
    struct Caso {
        // A lambda without captures converts to a plain function pointer, and `auto` is deduced
        // from this signature.
        void (*muda)(selection::OpcoesArquivosBanco &);
        const char *mensagem;
    } casos[] = {
        {[](auto &o) { o.MaskEditAno_Calendario = QStringLiteral("24"); },
         "O ano-calendário deve ter quatro dígitos: \"24\"."},
        {[](auto &o) { o.MaskEditCPFRESP = QStringLiteral("123"); },
         "O CPF do responsável com quantidade de dígitos errada: \"123\"."},
        {[](auto &o) { o.MaskEditCPFRESP = QString(); }, "O CPF do responsável não informado: \"\"."},
        {[](auto &o) { o.MaskEditCPFRESP = QStringLiteral("12345678900"); },
         "O CPF do responsável com dígito verificador errado: \"12345678900\"."},
        {[](auto &o) { o.MaskEditCPFDeclarante = QStringLiteral("   "); }, "O CPF do declarante não informado: \"\"."},
        {[](auto &o) { o.MaskEditNomeDeclarante = QStringLiteral("  "); },
         "Informe o nome do declarante (responsável pelo preenchimento)."},
        {[](auto &o) { o.MaskEditFoneDeclarante = QStringLiteral("(86) 3222-ABCD"); },
         "O telefone deve ter somente dígitos, no máximo 10: \"(86) 3222-ABCD\"."},
        {[](auto &o) { o.MaskEditRamalDeclarante = QStringLiteral("1234567"); },
         "O ramal deve ter somente dígitos, no máximo 6: \"1234567\"."},
        {[](auto &o) {
             o.RBACIMA_DIRF = true;
             o.Memo_ValRendAcima_DIRF = QStringLiteral("Rendimentos acima de:");
         },
         "Informe o valor dos rendimentos acima do qual o servidor é declarado (por exemplo 28.559,70): "
         "\"Rendimentos acima de:\"."},
        {[](auto &o) { o.RadioGroupTipoDirf = 1; }, "Informe o número do recibo da declaração retificada."},
    };
    for (const Caso &k : casos) {
        selection::OpcoesArquivosBanco o = pagina();
        // One field is spoiled on a fresh valid page, so the message must be about that field and
        // no earlier check can hide it.
        k.muda(o);
        try {
            // The page is refused while its parameters are read, before the generator is called or
            // given a file name.
            parametrosDirf(o);
            // Reached only if nothing was refused. It does not stop the test, so the remaining
            // cases still run.
            ADD_FAILURE() << k.mensagem;
        } catch (const Recusa &r) {
            EXPECT_EQ(r.mensagem(), QString::fromUtf8(k.mensagem));
        }
    }
    // The entity declares: without a right CNPJ or a name nothing is written.
    for (const auto &[coluna, valor, mensagem] :
         {std::tuple{"CGC", "12345678000194",
                     "CNPJ do declarante (cadastro da entidade) com dígito verificador errado: \"12345678000194\"."},
          std::tuple{"CGC", "", "CNPJ do declarante (cadastro da entidade) não informado: \"\"."},
          std::tuple{"DESCRICAO", "", "O nome do declarante (descrição no cadastro da entidade) não está informado."}}) {
        {
            // The table is edited in place and stays open while the generator runs, so the
            // generator has to see the changed value.
            auto t = xbase::Table::open(pasta + QStringLiteral("KRDD9903.DBF"));
            const int campo = t->fieldIndex(QLatin1String(coluna));
            // Kept so that the column can be put back below. Otherwise the wrong CNPJ would still
            // be there when the empty description is tried, and would be refused in its place.
            const QVariant antes = t->value(1, campo);
            t->setValue(1, campo, QString::fromUtf8(valor));
            try {
                // The page is valid here, so the refusal has to come from the generator's own
                // check of the entity.
                GerarArquivoDIRF(ctx, parametrosDirf(pagina()), pasta + QStringLiteral("X.TXT"));
                ADD_FAILURE() << mensagem;
            } catch (const Recusa &r) {
                EXPECT_EQ(r.mensagem(), QString::fromUtf8(mensagem));
            }
            t->setValue(1, campo, antes);
        }
        // Checked after each case: not even an empty file may be left behind by a refusal.
        EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("X.TXT")));
    }
    // A month not prepared: nothing is written.
    ctx.selection.periodo.ComboBoxMes = QStringLiteral("ABR");
    // Kept for the end, because the removed table is not restored.
    QFile::remove(pasta + QStringLiteral("KRDD0101.ABR"));
    EXPECT_THROW(GerarArquivoDIRF(ctx, parametrosDirf(pagina()), pasta + QStringLiteral("X.TXT")), Recusa);
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("X.TXT")));
}
