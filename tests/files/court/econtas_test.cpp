// The eContas file on a four-month period made by code: the file and its critique log byte for byte against
// their golden files, read back by the reader written from the record tables (tests/files/court/
// econtas_reader.py), which also recomputes every monthly payment from the period's tables; a period without
// unidades gestoras; the situation and category rules as tables; the page's values refused before any file
// exists.
#include "files/court/econtas.h"

#include "files/bank/banco_teste.h"
#include "files/court/consultas_tribunal.h"
#include "files/criticas.h"
#include "platform/sql/connection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "krd_test_source_dir.h"
#include <gtest/gtest.h>

using namespace krd::files;
using namespace krd::files::court;
using krd::testes::Leitura;
using krd::testes::linhas;

namespace {

const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/court/econtas_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/court/golden/");
// Suffixes of the monthly tables, in calendar order: index 0 is January, so the tests on `m` in
// SetUp count from zero and `m == 2` means March.
const char *const kMeses[] = {"JAN", "FEV", "MAR", "ABR"};

// Builds one personnel row from defaults, then lays `extra` over them. Inserting into the map
// replaces an existing key, so {"SEXO", "1"} overrides the default "2", while a new key such as
// OBS is added.
QVariantMap servidor(const char *matricula, const char *nome, const char *funcao, const char *lotacao,
                     const char *sistema, const char *cpf, const char *pis, const QVariantMap &extra = {})
{
    QVariantMap r{{"MATRICULA", matricula},     {"NOME", nome},          {"FUNCAO", funcao},
                  {"LOTACAO", lotacao},         {"SISTEMA", sistema},    {"CPF", cpf},
                  {"PISPASEP", pis},            {"SEXO", "2"},           {"DTNASC", QDate(1979, 8, 21)},
                  {"DTADMISSAO", QDate(2003, 2, 3)}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// Builds one payroll row for a single month. Amounts are in whole currency units here, while the
// records read back hold hundredths: 200.0 in a slot comes back as 20000.
QVariantMap folha(const char *matricula, double salario, int dependentes, const QVariantMap &extra = {})
{
    QVariantMap r{{"MATRICULA", matricula}, {"SALARIO", salario}, {"NUMDEPIR", dependentes}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// Builds one department row. NUMCONTAB carries the "UG=" and "UO=" codes that decide under which
// unidade gestora and budget unit the department's servants are written.
QVariantMap orgao(const char *codigo, const char *codorgao, const char *numcontab, const QVariantMap &extra = {})
{
    QVariantMap r{{"CODIGO", codigo}, {"CODORGAO", codorgao}, {"NUMCONTAB", numcontab}, {"STATUS", "1"}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// Fixture holding one complete four-month period. SetUp writes the tables into a temporary folder,
// opens the connection and fills the page's options; `caso` then generates the file, compares it
// with its golden copy and has the reader decode it; `registros`, `tipos` and `grupo` look into
// what was read. A test that changes a table must close the connection first and reopen it with
// `abreConexao`.
class EContas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + QLatin1Char('/');
        // Budget unit 7654321 (department 001001, FUNDEF): Ana, paid every month with a 13th-salary advance
        // in March and its final payment in April, and an allowance; Elisa, a director with allowances only;
        // Fábio, nothing in the period; Gil, whose position has no act date; Hugo, a CPF of equal digits;
        // Iara, terminated in March; João, marked "#N/TCM#". Budget unit 1234567 (department 001002, no
        // "UO="): Bruno, paid in February only; Carla and Davi, in a position sharing the court code of
        // Bruno's; Carla commissioned without PIS, Davi a pensioner whose PIS is "11111111111". Karla works
        // for a secretaria that is no unidade gestora.
        const QList<QVariantMap> pessoal = {
            servidor("000010-1", "ANA MARIA DE SOUZA", "001", "001001", "1", "12345678909", "12000000012"),
            servidor("000020-2", "BRUNO LIMA", "002", "001002", "1", "23456789092", "12000000020", {{"SEXO", "1"}}),
            servidor("000030-3", "CARLA DIAS", "003", "001002", "2", "34567890175", ""),
            servidor("000040-4", "DAVI ROCHA", "003", "001002", "3", "45678901249", "11111111111", {{"SEXO", "1"}}),
            servidor("000050-5", "ELISA PIRES", "004", "001001", "2", "56789012303", "12000000039"),
            servidor("000060-6", "FÁBIO NUNES", "001", "001001", "1", "67890123469", "12000000012", {{"SEXO", "1"}}),
            servidor("000070-7", "GIL SOUTO", "005", "001001", "1", "78901234505", "12000000020", {{"SEXO", "1"}}),
            servidor("000080-8", "HUGO MOTA", "001", "001001", "1", "11111111111", "12000000039", {{"SEXO", "1"}}),
            servidor("000090-9", "IARA CAMPOS", "001", "001001", "1", "89012345642", "12000000039"),
            servidor("000100-0", "JOÃO TEIXEIRA", "001", "001001", "1", "90123456770", "12000000012",
                     {{"SEXO", "1"}, {"OBS", "#N/TCM#"}}),
            servidor("000110-8", "KARLA VIANA", "001", "003001", "1", "11223344517", "12000000012"),
        };
        // The personnel rows are the same in the four months, so who is paid, and when, depends on
        // the payroll rows alone. Elisa and Fábio have no payroll row in any month.
        for (int m = 0; m < 4; ++m) {
            const QString mes = QLatin1String(kMeses[m]);
            linhas(pasta, QStringLiteral("KRDD0101.") + mes, pessoal);
            linhas(pasta, QStringLiteral("KRDD0105.") + mes,
                   {{{"CODIGO", "001"}, {"CARGO", "PROFESSOR"}},
                    {{"CODIGO", "002"}, {"CARGO", "AUXILIAR"}},
                    {{"CODIGO", "003"}, {"CARGO", "VIGIA"}},
                    {{"CODIGO", "004"}, {"CARGO", "DIRETOR"}},
                    {{"CODIGO", "005"}, {"CARGO", "MOTORISTA"}}});
            // Two marks in OBS matter here. FUNDEF on 001001 makes Ana's payments carry "2" where
            // Bruno's, from 001002, carry "1". DTPAG=1504 stands on 002000 in April only, and it
            // moves Ana's April payments to 15042024 although she works in another secretaria of
            // the same unidade gestora.
            linhas(pasta, QStringLiteral("KRDD0106.") + mes,
                   {{{"CODIGO", "001000"}, {"DESCRICAO", "SECRETARIA DE ADMINISTRAÇÃO"}},
                    {{"CODIGO", "001001"}, {"DESCRICAO", "SETOR DE PESSOAL"}, {"OBS", "FUNDEF"}},
                    {{"CODIGO", "001002"}, {"DESCRICAO", "ESCOLA MUNICIPAL"}},
                    {{"CODIGO", "002000"},
                     {"DESCRICAO", "SECRETARIA DE SAÚDE"},
                     {"OBS", m == 3 ? "DTPAG=1504#*#" : ""}},
                    {{"CODIGO", "003000"}, {"DESCRICAO", "SECRETARIA DE OBRAS"}},
                    {{"CODIGO", "003001"}, {"DESCRICAO", "SETOR DE OBRAS"}}});
            // Ana's event 12 sits in slots 2 and 11, so the reader's recomputation also covers a
            // slot above the first ten. Only event 11, the one named on the page, counts as bonus.
            QList<QVariantMap> pagamento = {
                folha("000010-1", 3000, 2,
                      {{"INSS", 330.0},
                       {"ISS", 10.0},
                       {"IRRF", 45.5},
                       {"VALEXTRAS", 100.0},
                       {"COD1", "11"},
                       {"VALOR1", 200.0},
                       {"COD2", "12"},
                       {"VALOR2", 50.0},
                       {"COD3", "21"},
                       {"VALOR3", 30.0},
                       {"COD11", "12"},
                       {"VALOR11", 25.0}}),
                folha("000030-3", 2500, 1),
                folha("000070-7", 1000, 0),
                folha("000080-8", 1500, 0),
                folha("000100-0", 1000, 0),
                folha("000110-8", 1000, 0),
            };
            // February alone, so Bruno's single payment must take the second payment date of the
            // page and not the first.
            if (m == 1)
                pagamento.append(folha("000020-2", 1200, 0, {{"INSS", 132.0}}));
            // January and April, leaving a gap of two months: Davi must get two payment records
            // and nothing for February and March.
            if (m == 0 || m == 3)
                pagamento.append(folha("000040-4", 900, 0));
            // January to March. The March row is marked RESCISAO and goes with Iara's termination
            // row in KRDD0128, so she has three payments and none in April.
            if (m <= 2)
                pagamento.append(folha("000090-9", 2000, 1, {{"OBS", m == 2 ? "RESCISAO" : ""}}));
            linhas(pasta, QStringLiteral("KRDD0102.") + mes, pagamento);
        }
        // The CGC of 001000 differs from the entity's own in KRDD9903, so the 010 record shows
        // which of the two was taken: 12345678000195, the one given here.
        linhas(pasta, QStringLiteral("KRDW9906.DBF"),
               {orgao("001000", "00001", "UG=1234567", {{"TIPOORGAO", "B"}, {"CGC", "12345678000195"}}),
                orgao("001001", "00011", "UG=1234567 UO=7654321"),
                orgao("001002", "00012", "UG=1234567"),
                orgao("002000", "00002", "UG=1234567", {{"TIPOORGAO", "C"}}),
                orgao("003000", "00003", ""),
                orgao("003001", "00031", "")});
        // Each position tests one rule. 001 has "AB", which is no category, so the bond decides
        // the situation; 004 has "B", which decides it by itself. 002 and 003 share court code 200
        // and must give a single 030 record. 005 has no DATCRIA, so it is refused.
        linhas(pasta, QStringLiteral("KRDW9905.DBF"),
               {{{"CODIGO", "001"},
                 {"TIPOCARGO", "A"},
                 {"CODTCM", "101"},
                 {"NUMVAGAS", 10},
                 {"LEICRIA", "10/2000"},
                 {"DATCRIA", QDate(2000, 2, 1)},
                 {"TCMDADOS", "AB"}},
                {{"CODIGO", "002"},
                 {"TIPOCARGO", "B"},
                 {"CODTCM", "200"},
                 {"NUMVAGAS", 5},
                 {"LEICRIA", "11/2000"},
                 {"DATCRIA", QDate(2000, 2, 1)}},
                {{"CODIGO", "003"},
                 {"TIPOCARGO", "G"},
                 {"CODTCM", "200"},
                 {"NUMVAGAS", 3},
                 {"LEICRIA", "13/2002"},
                 {"DATCRIA", QDate(2002, 5, 1)}},
                {{"CODIGO", "004"},
                 {"TIPOCARGO", "C"},
                 {"NUMVAGAS", 1},
                 {"LEICRIA", "12/2001"},
                 {"DATCRIA", QDate(2001, 6, 1)},
                 {"TCMDADOS", "B"}},
                {{"CODIGO", "005"}, {"TIPOCARGO", "A"}, {"CODTCM", "500"}, {"NUMVAGAS", 2}, {"LEICRIA", "LEI 14"}}});
        // The first letter, "L", gives Bruno situation "61". Without this row his SISTEMA "1"
        // would give "20", as it does for Ana.
        linhas(pasta, QStringLiteral("KRDW9915.DBF"), {{{"MATRICULA", "000020-2"}, {"PARAMTCM", "LA"}}});
        linhas(pasta, QStringLiteral("KRDD9903.DBF"), {{{"CODIGO", "01"}, {"CGC", "98765432000110"}}});
        linhas(pasta, QStringLiteral("KRDD9910.DBF"),
               {{{"CODIGO", "11"}, {"DESCRICAO", "GRATIFICACAO DE FUNCAO"}, {"NATUREZA", "P"}},
                {{"CODIGO", "12"}, {"DESCRICAO", "ADICIONAL"}, {"NATUREZA", "P"}},
                {{"CODIGO", "21"}, {"DESCRICAO", "EMPRESTIMO"}, {"NATUREZA", "D"}}});
        // One row feeds two payments: the advance of 1500.0 in March, and the final payment in
        // April, where that same advance comes back as a deduction.
        linhas(pasta, QStringLiteral("KRDD0114.D24"),
               {{{"MATRICULA", "000010-1"},
                 {"MESADIANT", 3},
                 {"ADIANTA13", 1500.0},
                 {"FGTS13B", 4},
                 {"SALARIO13", 3000.0},
                 {"OUTRASVANT", 100.0},
                 {"OUTROSDESC", 20.0},
                 {"INSS13", 330.0},
                 {"IRRF13", 45.0},
                 {"LIQUIDO13", 1105.0}}});
        // This table is not split by month, so the row is tied to its period by ANORESC and
        // MESRESC. The three amounts due, 500 + 300 + 100, are the 900.00 expected as "other" in
        // Iara's March payment.
        linhas(pasta, QStringLiteral("KRDD0128.DBF"),
               {{{"MATRICULA", "000090-9"},
                 {"ANORESC", "2024"},
                 {"MESRESC", "03"},
                 {"DTAFAST", QDate(2024, 3, 20)},
                 {"AVOS13", 3},
                 {"SAL13PROP", 500.0},
                 {"FERIASPROP", 300.0},
                 {"ADICFERIAS", 100.0},
                 {"INSS13", 55.0},
                 {"IRRFFER", 10.0}}});
        // The four allowances differ only in servant, month, act and destination, so whether one
        // is written can depend on nothing else.
        auto diaria = [](const char *matricula, const char *mes, const char *ato, const char *destino) {
            return QVariantMap{{"MATRICULA", matricula},
                               {"ANODIARIAS", "2024"},
                               {"MESDIARIAS", mes},
                               {"NUMATO", ato},
                               {"DTATO", QDate(2024, 3, 1)},
                               {"MOTIVO", "CURSO DE CAPACITAÇÃO"},
                               {"DESTINO", destino},
                               {"DTINICIO", QDate(2024, 3, 4)},
                               {"DTFIM", QDate(2024, 3, 6)},
                               {"VALOR", 450.0},
                               {"DATEMPENHO", QDate(2024, 3, 2)}};
        };
        // Two of the four must become 042 records: Ana's of February and Elisa's to FORTALEZA.
        // PORT 13 has no destination and is refused with a message; PORT 14 belongs to May,
        // outside the period.
        linhas(pasta, QStringLiteral("KRDW9927.DBF"),
               {diaria("000010-1", "02", "PORT 10", "TERESINA"), diaria("000050-5", "03", "PORT 12", "FORTALEZA"),
                diaria("000050-5", "03", "PORT 13", ""), diaria("000050-5", "05", "PORT 14", "RECIFE")});

        abreConexao();
        ctx.folder = pasta;
        ctx.entityCode = QStringLiteral("01");
        ctx.year = QStringLiteral("2024");
        ctx.selection.periodo.ComboBoxMes = QStringLiteral("ABR");
        // The file and its log are compared byte for byte, so anything dated by the run needs a
        // clock that stands still.
        ctx.relogio = [] { return QDateTime(QDate(2024, 5, 10), QTime(8, 0)); };
        // These are the lists the servants' SISTEMA values are looked up in: Ana's "1" leads to
        // situation "20" and Davi's "3" to "51".
        ctx.config.EditEfetivo_Econtas = QStringLiteral("1");
        ctx.config.EditComis_Econtas = QStringLiteral("2");
        ctx.config.EditPensionista_Econtas = QStringLiteral("3");
        krd::selection::OpcoesEContas &o = ctx.selection.econtas;
        o.EditVERSAOORCAMENTOECONTAS = QStringLiteral("202400");
        o.EditCodMunicipioECONTAS = QStringLiteral("57");
        o.EditCodOrgaoRespECONTAS = QStringLiteral("1234");
        // One payment date per month of the period, written as day, month and year without
        // separators. 29022024 is a real date because 2024 is a leap year.
        o.MaskEditDataPagtoEcontas = QStringLiteral("31012024");
        o.MaskEditDataPagtoEcontas2 = QStringLiteral("29022024");
        o.MaskEditDataPagtoEcontas3 = QStringLiteral("28032024");
        o.MaskEditDataPagtoEcontas4 = QStringLiteral("30042024");
        o.MaskEditGratific = QStringLiteral("11");
        // The context holds a plain pointer to the fixture's log. Keeping the log in memory lets
        // `caso` and the tests read its text after the run.
        ctx.criticas = &log;
        log.abreEmMemoria();
    }

    // Replaces the connection and points the context at the new one. Both steps belong together:
    // the context does not own the connection, so after `db.reset()` its pointer is stale until
    // this has run.
    void abreConexao()
    {
        db = std::make_unique<sql::Connection>(pasta);
        ctx.connection = db.get();
    }

    // Runs one generation and checks it in three ways: the file against its golden copy, the log
    // against its own, and the file through the Python reader, which recomputes payments from the
    // tables in `pasta`. The checks made here do not stop the test, so a reading is returned even
    // after a mismatch. `res` may be null when the caller needs no result.
    Leitura caso(const QString &nome, ResultadoEContas *res = nullptr)
    {
        const QString arquivo = pasta + nome + QStringLiteral(".txt");
        // April's personnel, the last month's, is the list for the whole period. Ordering by name
        // fixes the order of servants within a budget unit, which the golden file and the record
        // positions in the tests rely on.
        const QList<QVariantMap> selecao =
            consulta(ctx, QStringLiteral("SELECT * FROM \"KRDD0101.ABR\" Pessoal ORDER BY NOME"));
        const ResultadoEContas r = GerarArquivoEContas(ctx, selecao, arquivo);
        if (res)
            *res = r;
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        krd::testes::confereGolden(kGolden + nome + QStringLiteral(".txt"), f.readAll());
        // The log names the file written, in a folder of its own each run.
        QByteArray criticas = log.conteudo();
        criticas.replace(pasta.toUtf8(), "PASTA/");
        krd::testes::confereGolden(kGolden + nome + QStringLiteral("_criticas.txt"), criticas);
        // The event passed after --gratific must be the one SetUp puts in MaskEditGratific. If
        // they differ, the reader recomputes another bonus for Ana and reports a failure.
        const Leitura l = krd::testes::le(kReader, {arquivo, QStringLiteral("--fixture"), pasta,
                                                    QStringLiteral("--gratific"), QStringLiteral("11")});
        EXPECT_EQ(l.falhas, QString()) << nome.toStdString();
        return l;
    }

    // A reading without "records" gives an empty list, since Qt turns a missing value into an
    // empty array. Callers that index by position therefore use `value(i)` or assert the size
    // first.
    static QList<QJsonObject> registros(const Leitura &l)
    {
        QList<QJsonObject> out;
        for (const QJsonValue &v : l.resumo.value(QStringLiteral("records")).toArray())
            out << v.toObject();
        return out;
    }
    // Joins the record types in file order, so a single comparison checks presence, number and
    // sequence.
    static QString tipos(const Leitura &l)
    {
        QStringList t;
        for (const QJsonObject &r : registros(l))
            t << r.value(QStringLiteral("type")).toString();
        return t.join(u' ');
    }
    // The records after the servant's 040 (by CPF), up to the next 040 or structure record.
    static QList<QJsonObject> grupo(const Leitura &l, qint64 cpf)
    {
        QList<QJsonObject> out;
        // True while the records being walked belong to the wanted servant. Each 040 sets it anew
        // by CPF, and any type other than 041 and 042, such as the 020 that follows Iara's
        // payments, clears it. The 040 itself is kept, so payments start at index 1; an absent CPF
        // gives an empty list.
        bool dentro = false;
        for (const QJsonObject &r : registros(l)) {
            const QString t = r.value(QStringLiteral("type")).toString();
            if (t == QLatin1String("040"))
                dentro = qint64(r.value(QStringLiteral("cpf")).toDouble()) == cpf;
            else if (t != QLatin1String("041") && t != QLatin1String("042"))
                dentro = false;
            if (dentro)
                out << r;
        }
        return out;
    }

    // Members are destroyed in reverse order, so the connection closes before the temporary folder
    // that holds its tables is deleted. Keep `dir` declared ahead of `db`.
    QTemporaryDir dir;
    QString pasta;
    std::unique_ptr<sql::Connection> db;
    Context ctx;
    ArquivoCriticas log;
};

} // namespace

TEST_F(EContas, TheFirstPeriodIsWrittenUnitByUnitAndItsPaymentsAreTheTablesSums)
{
    ResultadoEContas r;
    const Leitura l = caso(QStringLiteral("econtas_periodo1"), &r);
    // The file has 12 payment records: six of Ana, three of Iara, one of Bruno and two of Davi.
    // Leaving out Ana's advance and final payment, 10 monthly ones remain to recompute.
    EXPECT_EQ(l.resumo.value(QStringLiteral("recomputed")).toInt(), 10);
    // Neither Fábio, Gil, Hugo, João, Carla nor Karla has a 040 here. The first budget unit has
    // two 030 records, its third position being refused; the second has one, shared by two
    // positions.
    EXPECT_EQ(tipos(l), QStringLiteral("000 010 020 030 030 040 041 041 041 041 041 041 042 040 042 040 041 041 041 "
                                       "020 030 040 041 040 041 041 999"));
    EXPECT_EQ(r.linhas, 27);

    const QList<QJsonObject> todos = registros(l);
    const QJsonObject h = todos.value(0);
    EXPECT_EQ(h.value(QStringLiteral("period")).toInt(), 401);
    EXPECT_EQ(h.value(QStringLiteral("municipality")).toInt(), 57);
    EXPECT_EQ(h.value(QStringLiteral("rectifying")).toString(), QStringLiteral("1"));
    // Two secretarias of one unidade gestora: one 010 with the first one's organ, the second's April
    // payment day and description.
    const QJsonObject ug = todos.value(1);
    EXPECT_EQ(ug.value(QStringLiteral("organ")).toInt(), 1);
    EXPECT_EQ(ug.value(QStringLiteral("name")).toString(), QStringLiteral("SECRETARIA DE SAÚDE"));
    EXPECT_EQ(ug.value(QStringLiteral("organ_type")).toInt(), 2);
    EXPECT_EQ(ug.value(QStringLiteral("code")).toInt(), 1234567);
    EXPECT_EQ(qint64(ug.value(QStringLiteral("cnpj")).toDouble()), 12345678000195LL);
    EXPECT_EQ(todos.value(2).value(QStringLiteral("code")).toInt(), 7654321);
    // Departments without "UO=" form the budget unit of the unidade gestora's code.
    EXPECT_EQ(todos.value(19).value(QStringLiteral("code")).toInt(), 1234567);

    // Ana: four monthly payments with their month's date, the advance in March, the final payment in April.
    const QList<QJsonObject> ana = grupo(l, 12345678909LL);
    // Eight is the 040, six payments and one allowance. The assertion stops the test here because
    // the lines below index the list directly.
    ASSERT_EQ(ana.size(), 8);
    QStringList datas, tiposPagamento;
    for (int i = 1; i <= 6; ++i) {
        datas << ana[i].value(QStringLiteral("date")).toString();
        tiposPagamento << ana[i].value(QStringLiteral("kind")).toString();
    }
    // The advance takes March's date. Both April payments take the 15th from DTPAG in place of the
    // 30042024 typed on the page.
    EXPECT_EQ(datas, (QStringList{"31012024", "29022024", "28032024", "28032024", "15042024", "15042024"}));
    EXPECT_EQ(tiposPagamento, (QStringList{"1", "1", "1", "2", "1", "3"}));
    EXPECT_EQ(ana[4].value(QStringLiteral("base")).toInt(), 150000);
    // The advance carries its base amount only; social security, income tax and the rest are left
    // for the final payment.
    for (const char *zero : {"bonus", "other", "deductions", "social_security", "irrf"})
        EXPECT_EQ(ana[4].value(QLatin1String(zero)).toInt(), 0) << zero;
    // In hundredths: other deductions 20.00, INSS 330.00, the advance already paid 1500.00 and
    // income tax 45.00, together 189500.
    EXPECT_EQ(ana[6].value(QStringLiteral("deductions")).toInt(), 2000 + 33000 + 150000 + 4500);
    EXPECT_EQ(ana[1].value(QStringLiteral("bonus")).toInt(), 20000);
    EXPECT_EQ(ana[1].value(QStringLiteral("fundef")).toString(), QStringLiteral("2"));
    EXPECT_EQ(ana[1].value(QStringLiteral("situation")).toString(), QStringLiteral("20"));
    EXPECT_EQ(ana[1].value(QStringLiteral("dependants")).toInt(), 2);
    EXPECT_EQ(ana[7].value(QStringLiteral("destination")).toString(), QStringLiteral("TERESINA"));

    // Elisa: allowances only, the one without destination left out; the position category decides her
    // situation. Iara: terminated in March.
    EXPECT_EQ(grupo(l, 56789012303LL).size(), 2);
    const QList<QJsonObject> iara = grupo(l, 89012345642LL);
    ASSERT_EQ(iara.size(), 4);
    EXPECT_EQ(iara[0].value(QStringLiteral("termination")).toString(), QStringLiteral("20032024"));
    EXPECT_EQ(iara[3].value(QStringLiteral("other")).toInt(), 90000);

    // Bruno: February only, with February's date; Davi, a pensioner of the position sharing Bruno's court
    // code, written with a zero PIS.
    const QList<QJsonObject> bruno = grupo(l, 23456789092LL);
    ASSERT_EQ(bruno.size(), 2);
    EXPECT_EQ(bruno[1].value(QStringLiteral("date")).toString(), QStringLiteral("29022024"));
    EXPECT_EQ(bruno[1].value(QStringLiteral("situation")).toString(), QStringLiteral("61"));
    EXPECT_EQ(bruno[1].value(QStringLiteral("fundef")).toString(), QStringLiteral("1"));
    const QList<QJsonObject> davi = grupo(l, 45678901249LL);
    ASSERT_EQ(davi.size(), 3);
    // Davi's PIS of equal digits is replaced by zeros and he is still written, while Carla's empty
    // one keeps her out of the file.
    EXPECT_EQ(davi[0].value(QStringLiteral("pis")).toString(), QStringLiteral("00000000000"));
    EXPECT_EQ(davi[1].value(QStringLiteral("situation")).toString(), QStringLiteral("51"));
    EXPECT_EQ(davi[1].value(QStringLiteral("position")).toInt(), 200);

    // What the log tells: the position without act date, Hugo's CPF, Carla's PIS, the allowance without
    // destination.
    const QString criticas = QString::fromLatin1(log.conteudo());
    // The pieces searched for are plain ASCII, cut before any accented letter, so they match
    // whatever bytes the log uses for accents.
    for (const char *texto : {"DATA DO ATO INV", "NUMERO CPF INV", "PISPASEP INV", "DESTINO DA DI",
                              ">>>>>>>>>>>>>>>>>>>> DI"})
        EXPECT_TRUE(criticas.contains(QLatin1String(texto))) << texto;
    EXPECT_TRUE(criticas.contains(QStringLiteral("Registros Gravados: 0027")));
}

TEST_F(EContas, WithoutUnidadeGestoraOnlyTheHeaderAndTheTrailerAreWritten)
{
    // The connection is closed before the table is deleted and written again, so that nothing of
    // the old table stays open. The new row has no "UG=" in NUMCONTAB, which leaves the period
    // without a unidade gestora although personnel and payroll are still there.
    db.reset();
    ASSERT_TRUE(QFile::remove(pasta + QStringLiteral("KRDW9906.DBF")));
    linhas(pasta, QStringLiteral("KRDW9906.DBF"), {orgao("001000", "00001", "SEM CODIGO")});
    abreConexao();
    ResultadoEContas r;
    const Leitura l = caso(QStringLiteral("econtas_sem_ug"), &r);
    EXPECT_EQ(tipos(l), QStringLiteral("000 999"));
    EXPECT_EQ(r.linhas, 2);
    EXPECT_TRUE(QString::fromLatin1(log.conteudo()).contains(QStringLiteral("Registros Gravados: 0002")));
}

TEST(EContasCodigos, SituationAndPositionCategory)
{
    // Only the four single letters have a category. "AB" must not be read as "A", and an empty or
    // unknown text gives "00", which leaves the situation to the next rules.
    struct {
        const char *tcmDados, *categoria;
    } categorias[] = {{"A", "31"}, {"B", "32"}, {"C", "33"}, {"Z", "34"}, {"AB", "00"}, {"", "00"}, {"D", "00"}};
    for (const auto &k : categorias)
        EXPECT_EQ(CategoriaCargoEContas(QLatin1String(k.tcmDados)), QLatin1String(k.categoria)) << k.tcmDados;

    krd::PrintSettings cfg;
    cfg.EditEfetivo_Econtas = QStringLiteral("1");
    // "1" is in this list and in the one above, which shows the order of search: SISTEMA "1" gives
    // "20" from the first list, and "2" gives "10" from this one.
    cfg.EditComis_Econtas = QStringLiteral("12");
    cfg.EditInativo_Econtas = QStringLiteral("4");
    cfg.EditPensionista_Econtas = QStringLiteral("5");
    cfg.EditTemporarioCV_Econtas = QStringLiteral("6");
    cfg.EditTemporarioSV_Econtas = QStringLiteral("7");
    // A letter of no known meaning, "X", ends in "00" and does not fall through to the bond lists,
    // although SISTEMA "1" is in one. An empty SISTEMA must also give "00": a plain substring
    // search would find it in every list.
    struct {
        const char *categoria, *param, *sistema, *situacao;
    } casos[] = {
        {"32", "L", "2", "32"}, // the position's category first
        {"00", "L", "2", "61"}, // then PARAMTCM's first letter
        {"00", "B", "1", "10"}, {"00", "K", "1", "74"}, {"00", "X", "1", "00"},
        {"00", "", "2", "10"},  // then the bond lists, in their order
        {"00", "", "1", "20"},  {"00", "", "4", "40"},  {"00", "", "5", "51"},
        {"00", "", "6", "62"},  {"00", "", "7", "61"},  {"00", "", "9", "00"}, {"00", "", "", "00"},
    };
    for (const auto &k : casos)
        EXPECT_EQ(SituacaoEContas(QLatin1String(k.categoria), QLatin1String(k.param), QLatin1String(k.sistema), cfg),
                  QLatin1String(k.situacao))
            << k.categoria << "/" << k.param << "/" << k.sistema;
}

TEST_F(EContas, ThePageIsRefusedBeforeAnyFileExists)
{
    // Each case spoils one field of the valid page: a code with a letter, an empty code, a day
    // that February does not have, and a period whose tables are absent.
    struct Caso {
        std::function<void(krd::selection::OpcoesEContas &)> muda;
    } casos[] = {
        {[](auto &o) { o.EditCodMunicipioECONTAS = QStringLiteral("5A"); }},
        {[](auto &o) { o.EditCodOrgaoRespECONTAS.clear(); }},
        {[](auto &o) { o.MaskEditDataPagtoEcontas3 = QStringLiteral("31022024"); }},
        {[](auto &o) { o.ComboBoxCompECONTAS = 1; }}, // May to August: no table
    };
    for (const Caso &k : casos) {
        // A fresh copy for each case keeps one spoiled field from causing the next case's refusal.
        Context c = ctx;
        k.muda(c.selection.econtas);
        EXPECT_THROW(confereOpcoesEContas(c), Recusa);
    }
    // The untouched page must pass; otherwise the refusals above could come from the fixture and
    // not from the field changed.
    EXPECT_NO_THROW(confereOpcoesEContas(ctx));
}
