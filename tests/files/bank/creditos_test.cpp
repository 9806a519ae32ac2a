// The Banco do Brasil, Bradesco, 500-column, 120-column and FPG credit files on a small folder made by code:
// every format and payroll against its golden file, read back by the reader written from the banks' record
// tables (tests/files/bank/credito_reader.py); which servants each file takes by the account mark; the inputs
// and rows refused before any file exists.
#include "files/bank/creditos.h"
#include "files/bank/lista_pagamento_banco.h"

#include "banco_teste.h"
#include "reports/apoio_relatorios.h"

#include "common/errors.h"
#include "common/messages.h"
#include "kinds/registro.h"
#include "platform/report/report.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "krd_test_source_dir.h"
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace krd::files;
using namespace krd::files::bank;
using krd::testes::Leitura;
using krd::testes::linhas;
namespace selection = krd::selection;

namespace {

// The test source folder comes in as a string literal from the build, so adjacent literals join it
// to the path at compile time. kGolden ends in a slash because file names are appended straight to
// it.
const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/credito_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/golden/");

// The fixture's servants, in the files' order (by name), and what each payroll credits them in cents.
enum Servidor { Ana, Jose, Maria, Rita };
// Each array is indexed by Servidor, so its four amounts must stay in the enum's order. They are
// the table values in cents: José's 987.654 is 98765 here, and Ana's advance is 600.00 less 45.50,
// hence 55450. Rita's amounts are kept although no file credits her, because the messages and the
// printed lists show them.
const qint64 kMensal[] = {123456, 98765, 250000, 50000};
const qint64 kDecimo[] = {110000, 80010, 90000, 70000};
const qint64 kAdiantamento[] = {55450, 45000, 30000, 45000};

// Points at a static array, so the result is indexed by a Servidor and never freed. A variant that
// is neither Mensal nor Decimo falls through to the advance.
const qint64 *valoresDe(VarianteCredito v)
{
    return v == VarianteCredito::Mensal ? kMensal : v == VarianteCredito::Decimo ? kDecimo : kAdiantamento;
}

// Holds one small town hall on disk with the connection and context that the file writers take. A
// case normally goes from pagina() through gera() to a file, then through the Python reader back
// to JSON, which the test compares with the amounts above. monta() can be called again to move the
// whole fixture to a fresh folder.
class Creditos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no tables are written into a
        // folder that could not be created.
        ASSERT_TRUE(dir.isValid());
        monta(dir.path() + QLatin1Char('/'));
    }

    // The fixture's tables in `p`, and the context on them.
    void monta(const QString &p)
    {
        // The folder must come with its final slash, since table and output names are appended to
        // pasta directly. A path built before a second monta() still points into the previous
        // folder, so tests build theirs afterwards.
        pasta = p;
        // The entity's CNPJ has correct check digits: the refusal test turns its last digit from 5
        // to 4 to get one that fails.
        linhas(pasta, QStringLiteral("KRDD9903.DBF"),
               {{{"CODIGO", "01"},
                 {"DESCRICAO", "PREFEITURA MUNICIPAL DE SÃO JOÃO DO TESTE"},
                 {"CGC", "12345678000195"},
                 {"CIDADE", "SÃO JOÃO DO TESTE"},
                 {"UF", "PI"}}});
        // CONTABANCO: bank 1-3, agency 4-7 and its digit 8, the mark 9 ("0" current account, "1" the
        // 500-column accounts), account 10-19, its digit 20. Ana "0"; José "1"; Maria "0"; Rita: no bank, a
        // blank mark and no CPF: never credited (no file pays into bank zero), named with her net.
        linhas(pasta, QStringLiteral("KRDD0101.JAN"),
               {{{"MATRICULA", "000012-3"},
                 {"NOME", "ANA MARIA DE SOUZA ALBUQUERQUE CAVALCAN"},
                 {"CPF", "12345678909"},
                 {"CONTABANCO", "00112345000001234566"},
                 {"FUNCAO", "001"},
                 {"LOTACAO", "001001"},
                 {"SISTEMA", "1"}},
                {{"MATRICULA", "000020-4"},
                 {"NOME", "JOSÉ CARLOS LIMA"},
                 {"CPF", "98765432100"},
                 {"CONTABANCO", "23756780100000543210"},
                 {"OBS", "#AG.56789#"},
                 {"FUNCAO", "002"},
                 {"LOTACAO", "001001"},
                 {"SISTEMA", "2"}},
                {{"MATRICULA", "000031-1"},
                 {"NOME", "MARIA DAS DORES"},
                 {"CPF", "11144477735"},
                 {"CONTABANCO", "00143219000000098765"},
                 {"FUNCAO", "001"},
                 {"LOTACAO", "002001"},
                 {"SISTEMA", "1"}},
                {{"MATRICULA", "000047-8"},
                 {"NOME", "RITA SEM MARCA"},
                 {"CONTABANCO", "   43219 00000777775"},
                 {"FUNCAO", "002"},
                 {"LOTACAO", "002001"},
                 {"SISTEMA", "1"}}});
        // 987.654 is not at whole cents: the files carry 987,65.
        linhas(pasta, QStringLiteral("KRDD0102.JAN"),
               {{{"MATRICULA", "000012-3"}, {"LIQUIDO", 1234.56}},
                {{"MATRICULA", "000020-4"}, {"LIQUIDO", 987.654}},
                {{"MATRICULA", "000031-1"}, {"LIQUIDO", 2500.0}},
                {{"MATRICULA", "000047-8"}, {"LIQUIDO", 500.0}}});
        // The two codes are the ones the servants' FUNCAO columns use: 001 for Ana and Maria, 002
        // for José and Rita.
        linhas(pasta, QStringLiteral("KRDD0105.JAN"),
               {{{"CODIGO", "001"}, {"CARGO", "PROFESSOR"}}, {{"CODIGO", "002"}, {"CARGO", "MOTORISTA"}}});
        // José's advance of 500.00 with 50.00 of deductions credits 450.00 in every file.
        linhas(
            pasta, QStringLiteral("KRDD0114.D24"),
            {{{"MATRICULA", "000012-3"}, {"LIQUIDO13", 1100.0}, {"ADIANTA13", 600.0}, {"DESCADIANT", 45.5}},
             {{"MATRICULA", "000020-4"}, {"LIQUIDO13", 800.1}, {"ADIANTA13", 500.0}, {"DESCADIANT", 50.0}},
             {{"MATRICULA", "000031-1"}, {"LIQUIDO13", 900.0}, {"ADIANTA13", 300.0}, {"DESCADIANT", 0.0}},
             {{"MATRICULA", "000047-8"}, {"LIQUIDO13", 700.0}, {"ADIANTA13", 450.0}, {"DESCADIANT", 0.0}}});
        // The connection is opened once the tables are written. On a second call the assignment
        // destroys the old connection, so the context's raw pointer has to be renewed right after
        // it.
        db = std::make_unique<sql::Connection>(pasta);
        ctx.connection = db.get();
        ctx.folder = pasta;
        ctx.entityCode = QStringLiteral("01");
        ctx.year = QStringLiteral("2024");
        ctx.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
        ctx.selection.periodo.Ano = ctx.year;
        // A fixed clock keeps the golden files reproducible. Its 14:05:09 is what the 120-column
        // header test expects as "140509".
        ctx.relogio = [] { return QDateTime(QDate(2024, 1, 25), QTime(14, 5, 9)); };
    }

    // The bank page, every value typed.
    static selection::OpcoesArquivosBanco pagina()
    {
        // Returned by value, so a test can change one field without touching the next case. Values
        // that could be confused are made different, so that a wrong field shows up in the file.
        selection::OpcoesArquivosBanco o;
        o.MaskEditCodAgenciaPAGTOonline = o.MaskEditCodAgenciaPAGTOonline13 = QStringLiteral("1234-5");
        o.MaskEditContacorrentePAGTOonline = o.MaskEditContacorrentePAGTOonline13 = QStringLiteral("98765-4");
        o.MaskEditConvenioPAGTOonline = QStringLiteral("12345");
        o.MaskEditRemessaPAGTOonline = QStringLiteral("42");
        o.MaskEditDataArquivoPAGTOonline = QStringLiteral("25012024");
        // The year 2007 differs from the fixture's 2024 and needs a leading zero when cut to two
        // digits: the Banco do Brasil test expects "310107", which a lost zero would spoil.
        o.MaskEditDataPagtoPAGTOonline = QStringLiteral("31012007");
        o.MaskEditCompromissoPAGTOonline = QStringLiteral("3");
        o.MaskEditTransmissaoPAGTOonline = QStringLiteral("7654321");
        // One digit on purpose: the 13th-salary header of the 120-column file must widen it to
        // "07".
        o.MaskEditTipoPag = QStringLiteral("7");
        // The plain and the "13" agreement and remittance numbers differ, which is how the header
        // test tells which pair a run took: 4321 for the 13th salary, 8765 with remittance 13 for
        // the advance.
        o.MaskEditConvenioPAGTOBEC = QStringLiteral("4321");
        o.MaskEditRemessaPAGTOBEC = QStringLiteral("05");
        o.MaskEditConvenioPAGTOBEC13 = QStringLiteral("8765");
        o.MaskEditRemessaPAGTOBEC13 = QStringLiteral("13");
        o.MaskEditCodServPPAGTOBEC = QStringLiteral("011");
        o.MaskEditDataPagtoPAGTOBEC = QStringLiteral("30012024");
        o.MaskEditFimPAGTOBEC = QStringLiteral("31012024");
        return o;
    }

    // Writes a file of `formato` ("bb", "bradesco", "500", "120", "fpg") into the folder.
    ResultadoArquivoBanco gera(const QString &formato, VarianteCredito v,
                               const selection::OpcoesArquivosBanco &o, const QString &arquivo)
    {
        // FPG stands apart from the table below because its parameters are built by a function of
        // their own, from the page and the variant, with no format to pass.
        if (formato == QLatin1String("fpg"))
            return GerarArquivoFPG(ctx, parametrosFPG(o, v), arquivo, v);
        // The other four writers share one signature, so a row pairs the name with the
        // FormatoCredito its parameters are built for and the function to call. The name is also
        // what the Python reader is given to choose its layout, so both sides must know it.
        const struct {
            const char *nome;
            FormatoCredito f;
            std::function<ResultadoArquivoBanco(const Context &, const ParametrosArquivoBanco &,
                                                const QString &, VarianteCredito)>
                g;
        } formatos[] = {{"bb", FormatoCredito::BancoDoBrasil, GerarArquivoBB},
                        {"bradesco", FormatoCredito::Bradesco, GerarArquivoBradesco},
                        {"500", FormatoCredito::Colunas500, GerarArquivoPagamento500},
                        {"120", FormatoCredito::Colunas120, GerarArquivoCredito}};
        for (const auto &f : formatos)
            if (formato == QLatin1String(f.nome))
                return f.g(ctx, parametrosCredito(o, v, f.f), arquivo, v);
        // A misspelt format name must stop the test. This exception is not a Recusa, so the
        // refusal test's catch does not mistake it for an expected refusal.
        throw std::logic_error("formato");
    }

    // Runs a case, compares it with its golden file and has the reader check it.
    Leitura caso(const QString &nome, const QString &formato, VarianteCredito v,
                 const selection::OpcoesArquivosBanco &o, ResultadoArquivoBanco *res = nullptr)
    {
        // The name serves twice: the new file is written under it in the temporary folder, and the
        // golden file is looked up under it in kGolden.
        const QString arquivo = pasta + nome;
        const ResultadoArquivoBanco r = gera(formato, v, o, arquivo);
        // Copied before the checks, so a caller that asked for the writer's own result gets it
        // even when the comparison fails.
        if (res)
            *res = r;
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        const QByteArray dados = f.readAll();
        krd::testes::confereGolden(kGolden + nome, dados);
        // The reader is given the golden file, not the new one. The comparison above ties the two
        // together, and this step proves that the stored file itself obeys the record tables, so a
        // golden file regenerated from a wrong writer does not pass by merely matching.
        const Leitura l = krd::testes::le(kReader, {formato, kGolden + nome});
        EXPECT_EQ(l.falhas, QString()) << nome.toStdString();
        return l;
    }

    static QJsonArray detalhes(const Leitura &l)
    {
        // Detail records in file order. A missing key gives an empty array, so tests check the
        // size before they index into it.
        return l.resumo.value(QStringLiteral("details")).toArray();
    }
    static QList<qint64> valores(const Leitura &l)
    {
        QList<qint64> out;
        // JSON numbers arrive as doubles. Amounts in cents are far below 2^53, so the cast back to
        // an integer loses nothing.
        for (const QJsonValue &d : detalhes(l))
            out << qint64(d.toObject().value(QStringLiteral("valor")).toDouble());
        return out;
    }

    // Members are destroyed in reverse order, so the connection closes before QTemporaryDir
    // removes the folder beneath it. Keep dir declared ahead of db.
    QTemporaryDir dir;
    QString pasta;
    std::unique_ptr<sql::Connection> db;
    Context ctx;
    // Records the messages the writers show. The log is kept for the whole test, not per case, so
    // a test that runs several cases either reads from its end or calls clear(). Kind 3 is the
    // completion message and kind 4 the monthly Bradesco list of servants left over.
    krd::ScriptedMessages mensagens;
};

} // namespace

// Runs the five formats with the three payrolls and checks the same figures from two sides: what
// the reader finds in the file, and what the writer returned and announced. The expected amounts
// come from the arrays at the top, so a wrong value stored in a golden file fails here too.
TEST_F(Creditos, EachFormatAndPayrollMatchesItsGoldenFileAndCreditsItsServants)
{
    const auto M = VarianteCredito::Mensal, D = VarianteCredito::Decimo, A = VarianteCredito::Adiantamento;
    // Rita has no bank: no format credits her.
    const QList<Servidor> todos = {Ana, Jose, Maria};
    struct Caso {
        const char *formato;
        VarianteCredito v;
        QList<Servidor> servidores; // the file's details, in order
    } casos[] = {
        {"bb", M, todos},
        {"bb", D, todos},
        {"bb", A, todos},
        // The monthly Bradesco file takes the accounts marked "0", the 500-column file those marked "1".
        {"bradesco", M, {Ana, Maria}},
        {"bradesco", D, todos},
        {"bradesco", A, todos},
        {"500", M, {Jose}},
        {"500", D, {Jose}},
        {"500", A, {Jose}},
        {"120", M, todos},
        {"120", D, todos},
        {"120", A, todos},
        {"fpg", M, todos},
        {"fpg", D, todos},
        {"fpg", A, todos},
    };
    // Indexed by the numeric value of VarianteCredito, so the order must follow the enum. The
    // words become part of the golden names, as in credito_bb_mensal.rem.
    const char *nomesVariante[] = {"mensal", "decimo", "adiantamento"};
    for (const Caso &c : casos) {
        const QString nome = QStringLiteral("credito_%1_%2.rem")
                                 .arg(QLatin1String(c.formato), QLatin1String(nomesVariante[int(c.v)]));
        ResultadoArquivoBanco r;
        const Leitura l = caso(nome, QLatin1String(c.formato), c.v, pagina(), &r);
        // Expected amounts are added up per case. Three servants in the monthly payroll give
        // 123456 + 98765 + 250000 = 472221 cents, while the monthly Bradesco file, without José,
        // gives 373456.
        QList<qint64> esperados;
        qint64 total = 0;
        for (Servidor s : c.servidores) {
            esperados << valoresDe(c.v)[s];
            total += valoresDe(c.v)[s];
        }
        // Comparing the lists checks order as well as amounts, so two servants who changed places
        // would fail although the total stayed right.
        EXPECT_EQ(valores(l), esperados) << nome.toStdString();
        EXPECT_EQ(qint64(l.resumo.value(QStringLiteral("total")).toDouble()), total) << nome.toStdString();
        EXPECT_EQ(r.ValorTotalArquivo, total) << nome.toStdString();
        EXPECT_EQ(r.servidores, c.servidores.size()) << nome.toStdString();
        // Two records are expected besides the details: five for a file with three servants, three
        // for the 500-column file with José alone.
        EXPECT_EQ(l.resumo.value(QStringLiteral("registros")).toInt(), c.servidores.size() + 2)
            << nome.toStdString();
        // The monthly Bradesco run adds a kind 4 message after the completion message, which is
        // then the last but one. Counting from the end is needed because the log still holds the
        // earlier cases.
        const QString texto = mensagens.log().last().kind == 4
                                  ? mensagens.log().at(mensagens.log().size() - 2).text
                                  : mensagens.log().last().text;
        // The expected text has no space or line break between "Registros" and "Valor", so the
        // count and the total run together in one line.
        EXPECT_TRUE(texto.startsWith(QStringLiteral("Gerados = %1 RegistrosValor Total de = %2")
                                         .arg(c.servidores.size())
                                         .arg(totalEmReais(total))))
            << nome.toStdString() << texto.toStdString();
        EXPECT_EQ(texto.section(u'\n', 1, 1).left(9), QStringLiteral("Arquivo: ")) << texto.toStdString();
        // Rita is named with her net wherever the format would have taken her (the 500-column file and the
        // monthly Bradesco file take marked accounts only).
        const bool tomaRita = QLatin1String(c.formato) != QLatin1String("500") &&
                              !(QLatin1String(c.formato) == QLatin1String("bradesco") && c.v == M);
        // Comparing with tomaRita checks both directions: she must be named where the format would
        // have taken her, and must be absent from this message where her blank mark already kept
        // her out.
        EXPECT_EQ(texto.contains(QStringLiteral("000047-8 RITA SEM MARCA: sem banco na conta bancária - líquido %1")
                                     .arg(totalEmReais(valoresDe(c.v)[Rita]))),
                  tomaRita)
            << nome.toStdString() << texto.toStdString();
    }
}

// Follows the account string into the Banco do Brasil detail. Ana's "00112345000001234566" splits
// into bank 001, agency 1234 with digit 5, mark 0, account 0000123456 and digit 6, which gives
// agency "12345" and account 123456.
TEST_F(Creditos, BancoDoBrasilAccountCodesAgencyAndDate)
{
    selection::OpcoesArquivosBanco o = pagina();
    Leitura l =
        caso(QStringLiteral("credito_bb_mensal.rem"), QStringLiteral("bb"), VarianteCredito::Mensal, o);
    const QJsonArray d = detalhes(l);
    // Fatal, because the loop below indexes the array by servant.
    ASSERT_EQ(d.size(), 3);
    // José's agency is 5678 with digit 0, taken from CONTABANCO. The 56789 in his OBS field must
    // not appear here.
    struct Esperado {
        Servidor s;
        const char *tipo, *agencia;
        qint64 conta;
        const char *codigo;
    } esperados[] = {
        {Ana, "1", "12345", 123456, "001"}, // mark "0": characters 9-19
        {Jose, "1", "56780", 54321, "800"}, // mark "1": characters 10-19
        {Maria, "1", "43219", 9876, "001"},
    };
    // Using the servant as an index works because this file credits Ana, José and Maria in enum
    // order. It would not hold for a file that skips one of them.
    for (const Esperado &e : esperados) {
        const QJsonObject x = d.at(int(e.s)).toObject();
        EXPECT_EQ(x.value(QStringLiteral("tipo")).toString(), QLatin1String(e.tipo));
        EXPECT_EQ(x.value(QStringLiteral("agencia")).toString(), QLatin1String(e.agencia));
        EXPECT_EQ(qint64(x.value(QStringLiteral("conta")).toDouble()), e.conta);
        EXPECT_EQ(x.value(QStringLiteral("codigo")).toString(), QLatin1String(e.codigo));
    }
    // A payment date in 2007: day and month, then "07".
    EXPECT_EQ(d.at(0).toObject().value(QStringLiteral("data")).toString(), QStringLiteral("310107"));
    EXPECT_EQ(d.at(0).toObject().value(QStringLiteral("matricula")).toString(), QStringLiteral("000012-3"));
    EXPECT_EQ(d.at(0).toObject().value(QStringLiteral("cpf")).toString(), QStringLiteral("12345678909"));

    // TipoCreditoBB "1": "8" in column 3, code 036 and characters 9-19 for every account.
    o.TipoCreditoBB = QStringLiteral("1");
    l = caso(QStringLiteral("credito_bb_tipo1.rem"), QStringLiteral("bb"), VarianteCredito::Mensal, o);
    for (const QJsonValue &v : detalhes(l)) {
        EXPECT_EQ(v.toObject().value(QStringLiteral("tipo")).toString(), QStringLiteral("8"));
        EXPECT_EQ(v.toObject().value(QStringLiteral("codigo")).toString(), QStringLiteral("036"));
    }
    // José's mark is "1", so including character 9 changes his number: "1" followed by
    // "0000054321" reads as 10000054321 instead of the 54321 above. Accounts marked "0" would not
    // show the difference.
    EXPECT_EQ(qint64(detalhes(l).at(1).toObject().value(QStringLiteral("conta")).toDouble()), 10000054321LL);
}

// José carries mark "1" and belongs to the 500-column file, so he is no leftover. Rita's blank
// mark fits neither file, and she is the one the extra message must name.
TEST_F(Creditos, TheMonthlyBradescoFileListsTheServantsNeitherFileTakes)
{
    caso(QStringLiteral("credito_bradesco_mensal.rem"), QStringLiteral("bradesco"), VarianteCredito::Mensal,
         pagina());
    // At least two messages are needed, the completion message and then the list, before last()
    // can be read as the list.
    ASSERT_GE(mensagens.log().size(), 2);
    EXPECT_EQ(mensagens.log().last().kind, 4);
    EXPECT_TRUE(mensagens.log().last().text.endsWith(QStringLiteral("\n000047-8 RITA SEM MARCA")))
        << mensagens.log().last().text.toStdString();
    // The 13th-salary file takes every row: nothing to list.
    mensagens.clear();
    caso(QStringLiteral("credito_bradesco_decimo.rem"), QStringLiteral("bradesco"), VarianteCredito::Decimo,
         pagina());
    // The count proves that no list follows, which works only because the log was cleared before
    // this run.
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().last().kind, 3);
}

// Reads single header fields back from the golden files, chiefly those that depend on the payroll
// or need padding, such as the reference month, the payment kind and the agreement number.
TEST_F(Creditos, HeadersCarryTheirReferenceAndKind)
{
    Leitura l = caso(QStringLiteral("credito_120_decimo.rem"), QStringLiteral("120"), VarianteCredito::Decimo,
                     pagina());
    EXPECT_EQ(l.resumo.value(QStringLiteral("tipo_pagamento")).toString(), QStringLiteral("07"));
    // The 13th salary is written as month 13 of the year, where the January payroll below has
    // 202401.
    EXPECT_EQ(l.resumo.value(QStringLiteral("referencia")).toString(), QStringLiteral("202413"));
    // The account is characters 11-20 as stored; Rita, without a bank, is not written with bank "000".
    ASSERT_EQ(detalhes(l).size(), 3);
    // Index 2 is Maria. Her account has the check digit joined to it: characters 11-20 of
    // "00143219000000098765" are "0000098765", while the Banco do Brasil detail gives 9876 from
    // characters 10-19.
    EXPECT_EQ(detalhes(l).at(2).toObject().value(QStringLiteral("banco")).toString(), QStringLiteral("001"));
    EXPECT_EQ(detalhes(l).at(2).toObject().value(QStringLiteral("conta")).toString(),
              QStringLiteral("0000098765"));
    // A blank payment kind is written "00" and the page keeps its blank.
    selection::OpcoesArquivosBanco o = pagina();
    o.MaskEditTipoPag.clear();
    EXPECT_EQ(parametrosCredito(o, VarianteCredito::Adiantamento, FormatoCredito::Colunas120).TipoPagamento,
              0);
    l = caso(QStringLiteral("credito_120_mensal.rem"), QStringLiteral("120"), VarianteCredito::Mensal,
             pagina());
    EXPECT_EQ(l.resumo.value(QStringLiteral("referencia")).toString(), QStringLiteral("202401"));
    // The page still holds payment kind 7 here, yet the monthly header carries "00".
    EXPECT_EQ(l.resumo.value(QStringLiteral("tipo_pagamento")).toString(), QStringLiteral("00"));
    EXPECT_EQ(l.resumo.value(QStringLiteral("hora")).toString(), QStringLiteral("140509"));

    l = caso(QStringLiteral("credito_500_mensal.rem"), QStringLiteral("500"), VarianteCredito::Mensal,
             pagina());
    // The field has fifteen places for fourteen digits, so the CNPJ gets a zero in front.
    EXPECT_EQ(l.resumo.value(QStringLiteral("cnpj")).toString(), QStringLiteral("012345678000195"));
    EXPECT_EQ(l.resumo.value(QStringLiteral("data_arquivo")).toString(), QStringLiteral("20240125"));
    // This quantity counts records, not servants: the file credits José alone, and his detail plus
    // the two other records make 3. The FPG quantity, checked in the next test, is 3 for three
    // servants.
    EXPECT_EQ(l.resumo.value(QStringLiteral("quantidade")).toInt(), 3);
    EXPECT_EQ(detalhes(l).at(0).toObject().value(QStringLiteral("cpf")).toString(),
              QStringLiteral("98765432100"));

    // The FPG header: "S" in a 13th-salary run, blank in the month's; the advance takes the "13" agreement.
    l = caso(QStringLiteral("credito_fpg_mensal.rem"), QStringLiteral("fpg"), VarianteCredito::Mensal,
             pagina());
    // A blank is compared as one space, so the field must be present and not merely empty.
    EXPECT_EQ(l.resumo.value(QStringLiteral("decimo")).toString(), QStringLiteral(" "));
    EXPECT_EQ(l.resumo.value(QStringLiteral("referencia")).toString(), QStringLiteral("202401"));
    l = caso(QStringLiteral("credito_fpg_decimo.rem"), QStringLiteral("fpg"), VarianteCredito::Decimo,
             pagina());
    EXPECT_EQ(l.resumo.value(QStringLiteral("decimo")).toString(), QStringLiteral("S"));
    EXPECT_EQ(l.resumo.value(QStringLiteral("convenio")).toInt(), 4321);
    l = caso(QStringLiteral("credito_fpg_adiantamento.rem"), QStringLiteral("fpg"),
             VarianteCredito::Adiantamento, pagina());
    EXPECT_EQ(l.resumo.value(QStringLiteral("convenio")).toInt(), 8765);
    EXPECT_EQ(l.resumo.value(QStringLiteral("remessa")).toString(), QStringLiteral("13"));
}

// Two page choices combine into four ways to identify a servant, worked out on Ana with
// registration 000012-3 and account ending 1234566. When the check digit is joined to the number,
// its own field is written "0".
TEST_F(Creditos, FpgIdentifiesTheServantAsTheTwoChoicesSay)
{
    struct Caso {
        int digito, tipo;
        qint64 identificador;
        const char *dv;
    } casos[] = {
        {0, 0, 12, "3"},      // registration digits, its check digit apart
        {1, 0, 123, "0"},     // registration and its check digit together
        {0, 1, 123456, "6"},  // account characters 9-19, digit 20 apart
        {1, 1, 1234566, "0"}, // account characters 9-20
    };
    for (const Caso &c : casos) {
        selection::OpcoesArquivosBanco o = pagina();
        o.RadioGroupDigito = c.digito;
        o.RadioGroupTipo_PagtoonLine = c.tipo;
        // The four runs have no golden files, so the reader is pointed at the new file itself,
        // written again under the same name in each pass.
        const QString arquivo = pasta + QStringLiteral("fpg.txt");
        gera(QStringLiteral("fpg"), VarianteCredito::Mensal, o, arquivo);
        const Leitura l = krd::testes::le(kReader, {QStringLiteral("fpg"), arquivo});
        EXPECT_EQ(l.falhas, QString()) << c.digito << c.tipo;
        const QJsonObject ana = detalhes(l).at(0).toObject();
        EXPECT_EQ(qint64(ana.value(QStringLiteral("identificador")).toDouble()), c.identificador)
            << c.digito << c.tipo;
        EXPECT_EQ(ana.value(QStringLiteral("dv")).toString(), QLatin1String(c.dv)) << c.digito << c.tipo;
        // The choices change how servants are identified, not who is credited, so the count stays
        // at three.
        EXPECT_EQ(l.resumo.value(QStringLiteral("quantidade")).toInt(), 3);
    }
}

// Each case spoils one thing, on the page or in the tables, and expects a Recusa with the exact
// text. The first cases fail on typed values and the last three on stored rows, which is why an
// adjustment receives both the page and the connection.
TEST_F(Creditos, WhatAFileCannotCarryIsRefusedBeforeTheFileExists)
{
    using Ajuste = std::function<void(selection::OpcoesArquivosBanco &, sql::Connection &)>;
    struct Caso {
        const char *formato;
        VarianteCredito v;
        Ajuste ajuste;
        QString mensagem;
    } casos[] = {
        {"bb", VarianteCredito::Mensal,
         [](auto &o, sql::Connection &) { o.MaskEditCodAgenciaPAGTOonline = "12345-6"; },
         QStringLiteral("A agência da conta pagadora deve ter somente dígitos, no máximo 4: \"12345\".")},
        {"bradesco", VarianteCredito::Mensal,
         [](auto &o, sql::Connection &) { o.MaskEditConvenioPAGTOonline = "123456"; },
         QStringLiteral("O código do convênio deve ter somente dígitos, no máximo 5: \"123456\".")},
        {"500", VarianteCredito::Mensal,
         [](auto &o, sql::Connection &) { o.MaskEditDataArquivoPAGTOonline = "30022024"; },
         QStringLiteral("A data do arquivo não é uma data válida (DDMMAAAA): \"30022024\".")},
        {"120", VarianteCredito::Decimo, [](auto &o, sql::Connection &) { o.MaskEditTipoPag = "AB"; },
         QStringLiteral("O tipo de pagamento deve ter somente dígitos, no máximo 2: \"AB\".")},
        {"fpg", VarianteCredito::Mensal,
         [](auto &o, sql::Connection &) { o.MaskEditFimPAGTOBEC = "31132024"; },
         QStringLiteral("A data final do FPG não é uma data válida (DDMMAAAA): \"31132024\".")},
        {"fpg", VarianteCredito::Adiantamento,
         [](auto &o, sql::Connection &) { o.MaskEditConvenioPAGTOBEC13.clear(); },
         QStringLiteral("Informe o convênio do FPG.")},
        // Rows: a negative amount, an entity CNPJ that is not one.
        {"bradesco", VarianteCredito::Mensal,
         [](auto &, sql::Connection &db) {
             // Changed through the fixture's own connection, the one the writer reads from. The
             // table name is quoted because it contains a dot.
             db.exec(
                 QStringLiteral("UPDATE \"KRDD0102.JAN\" SET LIQUIDO = -10 WHERE MATRICULA = '000031-1'"));
         },
         QStringLiteral("O arquivo não pode levar estes servidores; corrija-os antes de gerar o arquivo:\n"
                        "000031-1 MARIA DAS DORES: valor a creditar negativo")},
        {"500", VarianteCredito::Mensal,
         [](auto &, sql::Connection &db) {
             // Without its punctuation this leaves 11 digits where a CNPJ has 14, so the length is
             // what is reported.
             db.exec(QStringLiteral("UPDATE \"KRDD9903.DBF\" SET CGC = '12.345.678/001'"));
         },
         QStringLiteral("CNPJ da entidade (cadastro da entidade) com quantidade de dígitos errada: "
                        "\"12.345.678/001\". Corrija-o antes de gerar o arquivo.")},
        {"500", VarianteCredito::Mensal,
         [](auto &, sql::Connection &db) {
             // Fourteen digits, but the last should be 5: the length passes and the check digit is
             // what fails.
             db.exec(QStringLiteral("UPDATE \"KRDD9903.DBF\" SET CGC = '12345678000194'"));
         },
         QStringLiteral("CNPJ da entidade (cadastro da entidade) com dígito verificador errado: "
                        "\"12345678000194\". Corrija-o antes de gerar o arquivo.")},
    };
    for (Caso &c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        // A fresh folder for each case, so that one case's UPDATE cannot reach the next.
        QTemporaryDir limpa;
        monta(limpa.path() + QLatin1Char('/'));
        selection::OpcoesArquivosBanco o = pagina();
        c.ajuste(o, *db);
        const QString arquivo = pasta + QStringLiteral("recusado.rem");
        try {
            gera(QLatin1String(c.formato), c.v, o, arquivo);
            ADD_FAILURE() << "not refused";
        } catch (const Recusa &r) {
            // The whole message is compared, including the offending value it quotes. Another type
            // of exception is not caught here and fails the test.
            EXPECT_EQ(r.mensagem(), c.mensagem);
        }
        EXPECT_FALSE(QFile::exists(arquivo));
        // A refusal travels as an exception alone. The log is never cleared in this loop, so a
        // message from one case would also fail those after it.
        EXPECT_TRUE(mensagens.log().isEmpty());
    }
}

// A servant whose identifiers the bank would refuse (a CPF with letters or a wrong check digit, letters in
// the account that identifies him) is left out of the file, never reduced to his digits, and named with his
// net in the completion message; the others are credited.
TEST_F(Creditos, WhatTheBankWouldRefuseLeavesTheServantOutNamed)
{
    using Ajuste = std::function<void(selection::OpcoesArquivosBanco &, sql::Connection &)>;
    struct Caso {
        const char *formato;
        Ajuste ajuste;
        int servidores;
        QString fora;
    } casos[] = {
        {"500",
         [](auto &, sql::Connection &db) {
             // Nine digits instead of eleven. José is the one servant the 500-column file takes,
             // so this case also shows that a file with no details is still written and still
             // passes the reader.
             db.exec(QStringLiteral("UPDATE \"KRDD0101.JAN\" SET CPF = '987.654.321' WHERE MATRICULA = '000020-4'"));
         },
         0, QStringLiteral("000020-4 JOSÉ CARLOS LIMA: CPF com quantidade de dígitos errada - líquido 987,65")},
        {"bb",
         [](auto &, sql::Connection &db) {
             db.exec(QStringLiteral("UPDATE \"KRDD0101.JAN\" SET CPF = '123ABC78901' WHERE MATRICULA = '000012-3'"));
         },
         2, QStringLiteral("000012-3 ANA MARIA DE SOUZA ALBUQUERQUE CAVALCAN: CPF com caracteres que não são dígitos "
                           "- líquido 1.234,56")},
        {"bb",
         [](auto &, sql::Connection &db) {
             // Maria's CPF ends in 35; with 36 the length is right and the second check digit is
             // wrong.
             db.exec(QStringLiteral("UPDATE \"KRDD0101.JAN\" SET CPF = '11144477736' WHERE MATRICULA = '000031-1'"));
         },
         2, QStringLiteral("000031-1 MARIA DAS DORES: CPF com dígito verificador errado - líquido 2.500,00")},
        {"fpg",
         [](auto &o, sql::Connection &db) {
             // The account has to be the chosen identifier for this case, since the letter sits at
             // character 15, inside the account.
             o.RadioGroupTipo_PagtoonLine = 1;
             db.exec(QStringLiteral("UPDATE \"KRDD0101.JAN\" SET CONTABANCO = '23709871000000X98765' WHERE "
                                    "MATRICULA = '000031-1'"));
         },
         2, QStringLiteral("000031-1 MARIA DAS DORES: conta da conta bancária com caracteres que não são dígitos "
                           "(\"23709871000000X98765\") - líquido 2.500,00")},
        {"120",
         [](auto &, sql::Connection &db) {
             // The mark at character 9 is "1" but characters 10-19 are zeros. The mark must not
             // make the account count as filled, so the reason is a missing account.
             db.exec(QStringLiteral("UPDATE \"KRDD0101.JAN\" SET CONTABANCO = '2375678010000000000 ' WHERE "
                                    "MATRICULA = '000020-4'"));
         },
         2, QStringLiteral("000020-4 JOSÉ CARLOS LIMA: sem conta na conta bancária - líquido 987,65")},
    };
    for (Caso &c : casos) {
        SCOPED_TRACE(c.fora.toStdString());
        QTemporaryDir limpa;
        monta(limpa.path() + QLatin1Char('/'));
        selection::OpcoesArquivosBanco o = pagina();
        c.ajuste(o, *db);
        const QString arquivo = pasta + QStringLiteral("credito.rem");
        const ResultadoArquivoBanco r = gera(QLatin1String(c.formato), VarianteCredito::Mensal, o, arquivo);
        EXPECT_EQ(r.servidores, c.servidores);
        const Leitura l = krd::testes::le(kReader, {QLatin1String(c.formato), arquivo});
        EXPECT_EQ(l.falhas, QString());
        EXPECT_EQ(detalhes(l).size(), c.servidores);
        const auto &log = mensagens.log();
        // Searched by kind instead of by position, so a further message after the completion one
        // would not matter. It finds the first match, which is why the log is cleared at the end
        // of each pass.
        const auto conclusao = std::find_if(log.begin(), log.end(), [](const auto &e) { return e.kind == 3; });
        // Fatal, because the iterator is dereferenced on the next line.
        ASSERT_NE(conclusao, log.end());
        EXPECT_TRUE(conclusao->text.contains(c.fora)) << conclusao->text.toStdString();
        mensagens.clear();
    }
}

// ---- The payment lists by bank ----

namespace {

// Every text of the laid-out pages, a line per printed line, each page opened by its number.
QString textoDasPaginas(const report::Document &doc)
{
    // Pages are counted from 0 in the document and from 1 in the text. The " | " between cells is
    // more than decoration: the list test splits on it to get the last cell of the total lines.
    QString out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        out += QStringLiteral("=== página %1 ===\n").arg(p + 1);
        for (const QStringList &linha : doc.pageLines(p))
            out += linha.join(QStringLiteral(" | ")) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

// Lays out the printed lists, compares their text with golden files and then ties their totals to
// the credit files. Nothing is shown on screen: the preview handler receives the report and turns
// its pages into text.
TEST_F(Creditos, PaymentListsMatchTheirGoldenPagesAndTheCreditFilesTotals)
{
    // The departments and their signers; the entity's left footer.
    linhas(pasta, QStringLiteral("KRDD0106.JAN"),
           {{{"CODIGO", "001000"}, {"DESCRICAO", "SECRETARIA DE EDUCAÇÃO"}},
            {{"CODIGO", "001001"}, {"DESCRICAO", "ESCOLA CENTRAL"}},
            {{"CODIGO", "002000"},
             {"DESCRICAO", "SECRETARIA DE SAÚDE"},
             {"ASSINA1A", "SECRETÁRIO DE SAÚDE"},
             {"ASSINA1B", "PEDRO ÁLVARES"}},
            {{"CODIGO", "002001"},
             {"DESCRICAO", "POSTO DE SAÚDE"},
             {"ASSINA2A", "DIRETORA"},
             {"ASSINA2B", "MARIA JOSÉ"}}});
    db->exec(QStringLiteral("UPDATE \"KRDD9903.DBF\" SET RODAPE1A = 'PREFEITO', RODAPE1B = 'FULANO DE TAL'"));
    reportstest::ensureApp(); // the pages are laid out with the report fonts

    QString paginas;
    // The pages without the day they were printed on.
    krd::reports::setPreviewHandler([&](report::Report &r) {
        // The cast is valid because both reports run here descend from TRel_Geral. The date must
        // be switched off before prepare() lays out the pages, or the golden text would change
        // daily.
        static_cast<TRel_Geral &>(r).QRSysData1->enabled = false;
        paginas = textoDasPaginas(r.prepare());
    });
    // decimo chooses which report runs, and tag then tells the advance (6) from the 13th salary
    // (7). The expected totals are one per group: 1.234,56 + 987,65 = 2.222,21 for education and
    // 2.500,00 + 500,00 = 3.000,00 for health.
    struct Caso {
        const char *golden;
        bool decimo;
        int tag;
        std::function<void(selection::OpcoesListaBanco &)> controles;
        const char *totais; // the groups' totals
    } casos[] = {
        // Separated by department: pages "01" again for each, the signers of each department.
        {"lista_pagamento_mensal_lotacao.txt", false, 0,
         [](selection::OpcoesListaBanco &o) {
             o.CheckBoxSepLotacao_Folha = true;
             o.CheckBoxAsGestor_Folha = true;
         },
         "2.222,21|3.000,00"},
        // Not separated: one group, the C.P.F. in place of the account, the letter with every credit.
        {"lista_pagamento_adiantamento.txt", true, 6,
         [](selection::OpcoesListaBanco &o) { o.CheckBoxPorCPF_ListBanco = true; }, "1.754,50"},
        // The 13th salary, no letter.
        {"lista_pagamento_decimo.txt", true, 7,
         [](selection::OpcoesListaBanco &o) { o.CheckBoxProtocolo_ListBanco = true; }, "3.500,10"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.golden);
        krd::kinds::Context rc;
        rc.connection = db.get();
        rc.folder = pasta;
        rc.entityCode = ctx.entityCode;
        rc.year = ctx.year;
        rc.selection = ctx.selection;
        rc.selection.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
        rc.selection.opcoes.Tag = c.tag;
        selection::OpcoesListaBanco &o = rc.selection.listaBanco;
        // Both sets of controls get the same values, so the shared setup serves either report and
        // a case needs to add just its own check boxes.
        o.MaskEditCodBanco_Folha = o.MaskEditCodBanco_ListBanco = QStringLiteral("001");
        o.MaskEditCodAgencia_Folha = o.MaskEditCodAgencia_ListBanco = QStringLiteral("1234-5");
        o.MaskEditContacorrente_Folha = o.MaskEditContacorrente_ListBanco = QStringLiteral("98765-4");
        o.MaskEditDataArquivo_Folha = o.MaskEditDataArquivo_ListBanco = QStringLiteral("25012024");
        o.MaskEditDataPagto_Folha = o.MaskEditDataPagto_ListBanco = QStringLiteral("31012024");
        c.controles(o);
        // Emptied before the run, so a report that never reached the preview cannot pass on the
        // previous case's pages.
        paginas.clear();
        if (c.decimo)
            TRelListPagtoBanco13A::run(rc);
        else
            TRelListPagtoBanco::run(rc);
        const QString golden = kGolden + QLatin1String(c.golden);
        krd::testes::confereGolden(golden, paginas.toUtf8());

        // The groups' totals add up to the credit file's of the same servants.
        QStringList totais;
        // Total lines are recognised by " Registros", and their last cell is the amount. Joined
        // with "|", they also check how many groups there are and in which order.
        for (const QString &linha : paginas.split(QLatin1Char('\n')))
            if (linha.contains(QStringLiteral(" Registros")))
                totais << linha.section(QStringLiteral(" | "), -1);
        EXPECT_EQ(totais.join(u'|'), QLatin1String(c.totais));
        const VarianteCredito v = !c.decimo    ? VarianteCredito::Mensal
                                  : c.tag == 6 ? VarianteCredito::Adiantamento
                                               : VarianteCredito::Decimo;
        // The 120-column file is the one compared because it does not choose servants by the
        // account mark.
        const ResultadoArquivoBanco r =
            gera(QStringLiteral("120"), v, pagina(), pasta + QStringLiteral("l.rem"));
        // Amounts are turned from "2.222,21" into 2222.21 before adding. The monthly groups give
        // 5222.21, or 522221 cents, which is the file's 472221 plus Rita's 50000. The result is
        // rounded because the sum is held in a double.
        double soma = 0;
        for (const QString &t : totais)
            soma +=
                QString(t).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        // The list shows Rita, whom no credit file pays (she has no bank): the file names her instead.
        EXPECT_EQ(std::llround(soma * 100), r.ValorTotalArquivo + valoresDe(v)[Rita]);
    }
    // The handler refers to the local paginas, so it has to be removed before the test returns.
    krd::reports::setPreviewHandler({});
}

// Checks the letter without laying out a page. The count is padded with zeros to six places and
// the amount with spaces to eleven. An amount of thirteen characters, such as 12.345.678,90, is
// printed in full and simply pushes the line longer.
TEST_F(Creditos, PaymentListLetterCarriesTheGroupsCountAndTotal)
{
    ControlesLista c;
    // The agency goes in without its dash and is printed as 1234-5, while the account already
    // carries its dash and is printed as given.
    c.agencia = QStringLiteral("12345");
    c.conta = QStringLiteral("98765-4");
    c.dataArquivo = QStringLiteral("25012024");
    c.dataPagamento = QStringLiteral("31012024");
    struct Caso {
        int quantidade;
        double total;
        const char *linha3;
    } casos[] = {
        {12, 1234.56, "EM 25/01/2024 CONTENDO 000012 LANÇAMENTOS, NO VALOR TOTAL DE R$   1.234,56"},
        {1, 0.5, "EM 25/01/2024 CONTENDO 000001 LANÇAMENTOS, NO VALOR TOTAL DE R$       0,50"},
        {123456, 12345678.9, "EM 25/01/2024 CONTENDO 123456 LANÇAMENTOS, NO VALOR TOTAL DE R$12.345.678,90"},
    };
    for (const Caso &k : casos) {
        const QStringList carta = cartaProtocolo(c, k.quantidade, k.total);
        // Fatal, because the lines are then read by index.
        ASSERT_EQ(carta.size(), 6);
        EXPECT_EQ(carta[2], QString::fromUtf8(k.linha3));
    }
    const QStringList carta = cartaProtocolo(c, 1, 1);
    EXPECT_EQ(carta[3],
              QStringLiteral("COM DATA DE CRÉDITO EM 31/01/2024, EM FAVOR DOS ACIMA RELACIONADOS."));
    EXPECT_EQ(carta[4], QStringLiteral("PREFIXO DA AGÊNCIA.......:1234-5"));
    EXPECT_EQ(carta[5], QStringLiteral("CONTA CORRENTE DEBITADA..:98765-4"));
}

// The page number must start again at 01 when the department changes, which shows only if one
// department fills several pages and another follows it.
TEST_F(Creditos, PaymentListPagesAreNumberedAgainForEachDepartment)
{
    // Sixty more servants at the school: its department runs over more than one page.
    QList<QVariantMap> pessoal, folha;
    for (int i = 0; i < 60; ++i) {
        // Gives registrations 000100-0 to 000159-0, clear of the ones the fixture uses.
        const QString mat = QStringLiteral("%1-0").arg(100 + i, 6, 10, QLatin1Char('0'));
        pessoal << QVariantMap{{"MATRICULA", mat},
                               {"NOME", QStringLiteral("SERVIDOR %1").arg(i, 2, 10, QLatin1Char('0'))},
                               {"CONTABANCO", "00112345000001234566"},
                               {"LOTACAO", "001001"},
                               {"SISTEMA", "1"}};
        folha << QVariantMap{{"MATRICULA", mat}, {"LIQUIDO", 100.0}};
    }
    // Maria is the one servant of the second department, whose single page must be numbered 01.
    pessoal << QVariantMap{{"MATRICULA", "000031-1"}, {"NOME", "MARIA DAS DORES"},
                           {"CONTABANCO", "00143219000000098765"}, {"LOTACAO", "002001"}, {"SISTEMA", "1"}};
    folha << QVariantMap{{"MATRICULA", "000031-1"}, {"LIQUIDO", 2500.0}};
    // The connection is closed before its tables are deleted and written again, and a new one is
    // opened once the files are complete.
    db.reset();
    for (const char *t : {"KRDD0101.JAN", "KRDD0102.JAN"})
        ASSERT_TRUE(QFile::remove(pasta + QLatin1String(t)));
    linhas(pasta, QStringLiteral("KRDD0101.JAN"), pessoal);
    linhas(pasta, QStringLiteral("KRDD0102.JAN"), folha);
    linhas(pasta, QStringLiteral("KRDD0106.JAN"),
           {{{"CODIGO", "001000"}, {"DESCRICAO", "SECRETARIA DE EDUCAÇÃO"}},
            {{"CODIGO", "001001"}, {"DESCRICAO", "ESCOLA CENTRAL"}},
            {{"CODIGO", "002000"}, {"DESCRICAO", "SECRETARIA DE SAÚDE"}},
            {{"CODIGO", "002001"}, {"DESCRICAO", "POSTO DE SAÚDE"}}});
    db = std::make_unique<sql::Connection>(pasta);
    reportstest::ensureApp();

    // Per page: its department line and its number.
    QStringList paginas;
    krd::reports::setPreviewHandler([&](report::Report &r) {
        const report::Document &doc = r.prepare();
        for (int p = 0; p < doc.pageCount(); ++p) {
            // Relies on the page layout: the first line ends with the page number and the third
            // holds the department. Cutting at " / " keeps the part before the subdivision, so a
            // page becomes "001 - SECRETARIA DE EDUCAÇÃO 01".
            const QList<QStringList> linhas = doc.pageLines(p);
            ASSERT_GE(linhas.size(), 3);
            paginas << linhas[2].join(u' ').section(QStringLiteral(" / "), 0, 0) + QLatin1Char(' ') +
                           linhas[0].constLast();
        }
    });
    krd::kinds::Context rc;
    // Taken from db, which has just been replaced; from ctx this test reuses only the entity code,
    // the year and the selection.
    rc.connection = db.get();
    rc.folder = pasta;
    rc.entityCode = ctx.entityCode;
    rc.year = ctx.year;
    rc.selection = ctx.selection;
    rc.selection.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
    selection::OpcoesListaBanco &o = rc.selection.listaBanco;
    o.MaskEditCodBanco_Folha = QStringLiteral("001");
    o.MaskEditCodAgencia_Folha = QStringLiteral("1234-5");
    o.MaskEditContacorrente_Folha = QStringLiteral("98765-4");
    o.MaskEditDataArquivo_Folha = QStringLiteral("25012024");
    o.MaskEditDataPagto_Folha = QStringLiteral("31012024");
    o.CheckBoxSepLotacao_Folha = true;
    o.CheckBoxProtocolo_Folha = true;
    TRelListPagtoBanco::run(rc);
    // Removed before the assertion below, which returns from the test when it fails and would
    // leave a handler referring to a dead local.
    krd::reports::setPreviewHandler({});

    ASSERT_GE(paginas.size(), 3) << paginas.join(u'\n').toStdString();
    QStringList esperadas;
    // The number of pages is not fixed, since it depends on how many lines fit. Every page but the
    // last must belong to the school's department, numbered upwards: three pages give education
    // 01, education 02 and health 01.
    for (int p = 1; p < paginas.size(); ++p)
        esperadas << QStringLiteral("001 - SECRETARIA DE EDUCAÇÃO %1").arg(p, 2, 10, QLatin1Char('0'));
    esperadas << QStringLiteral("002 - SECRETARIA DE SAÚDE 01");
    EXPECT_EQ(paginas, esperadas);
}

// Tests the account rules directly, without tables or files. An empty reason means the account can
// be credited.
TEST(ContaDeCredito, EachPartMustBeDigitsAndNotZero)
{
    // Columns: bank 1-3, agency 4-7, its digit 8, the mark 9, the account 10-19, its digit 20.
    const struct {
        // The rows separate three states of a column: blank or zero counts as missing, letters or
        // inner blanks count as wrong characters, and some columns are ignored. The mark is looked
        // at in one respect: blank passes, but the "X" in "00112345X12345678901" is refused as
        // part of the account. Several missing parts are joined in one reason, in the order bank,
        // agency, account.
        const char *conta, *motivo;
    } casos[] = {
        {"00112345012345678901", ""},
        {"0011234X 12345678901", ""}, // the agency's digit and a blank mark are not looked at
        {"001123451123456789", ""},   // the account's last column may be missing
        {"00012345012345678901", "sem banco na conta bancária"},
        {"00100005012345678901", "sem agência na conta bancária"},
        {"00112345000000000001", "sem conta na conta bancária"},
        {"", "sem banco, agência, conta na conta bancária"},
        {"0011234501234A678901", "conta da conta bancária com caracteres que não são dígitos (\"0011234501234A678901\")"},
        {"0A112345012345678901", "banco da conta bancária com caracteres que não são dígitos (\"0A112345012345678901\")"},
        {"00112345X12345678901", "conta da conta bancária com caracteres que não são dígitos (\"00112345X12345678901\")"},
        {"001123450123 5678901", "conta da conta bancária com caracteres que não são dígitos (\"001123450123 5678901\")"},
    };
    // The accounts are plain ASCII, but the reasons contain accents and must be read as UTF-8 to
    // compare equal.
    for (const auto &c : casos)
        EXPECT_EQ(motivoSemCredito(QString::fromLatin1(c.conta)), QString::fromUtf8(c.motivo)) << c.conta;
}
