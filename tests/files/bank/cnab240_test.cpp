// The CNAB 240 credit files on a small folder made by code: every case byte for byte against its golden file
// and read back by the reader written from the FEBRABAN record tables (tests/files/bank/cnab240_reader.py);
// the inputs refused before any file exists; the frame's amount, date and message forms.
#include "files/bank/cnab240.h"

#include "banco_teste.h"

#include "common/errors.h"
#include "common/messages.h"
#include "data/catalog.h"
#include "data/dados_orgao.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QDir>

#include <algorithm>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "krd_test_source_dir.h"
#include <gtest/gtest.h>

using namespace krd::files;
using namespace krd::files::bank;
namespace selection = krd::selection;

namespace {

const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/cnab240_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/golden/");

using krd::testes::Leitura;
using krd::testes::linhas;

Leitura le(const QString &arquivo)
{
    return krd::testes::le(kReader, {arquivo});
}

class Cnab240 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + QLatin1Char('/');
        linhas(pasta, QStringLiteral("KRDD9903.DBF"),
               {{{"CODIGO", "01"},
                 {"DESCRICAO", "PREFEITURA MUNICIPAL DE SÃO JOÃO DO TESTE"},
                 {"CGC", "12345678000195"},
                 {"ENDERECO", "PRAÇA DA MATRIZ, 100"},
                 {"BAIRRO", "CENTRO"},
                 {"CEP", "64000000"},
                 {"CIDADE", "SÃO JOÃO DO TESTE"},
                 {"UF", "PI"}}});
        // Ana: her own bank 104, agency 0012-3. José: bank 001, agency 0012 without its digit (the paying
        // agency's digit is written). Kleber has no account, Lucas letters in his, Maria letters in her CPF:
        // none of them is credited where the file would carry what the bank refuses; each is named with his
        // net. Rita: nothing to credit, left out.
        const QString ruaAna = QStringLiteral("RUA DAS FLORES").leftJustified(29) + QStringLiteral("123 ");
        linhas(pasta, QStringLiteral("KRDD0101.JAN"),
               {{{"MATRICULA", "000012-3"},
                 {"NOME", "ANA MARIA DE SOUZA ALBUQUERQUE CAVALCA"},
                 {"CPF", "12345678909"},
                 {"CONTABANCO", "10400123000000123456"},
                 {"FUNCAO", "001"},
                 {"LOTACAO", "001001"},
                 {"SISTEMA", "1"},
                 {"ENDERECO", ruaAna},
                 {"BAIRRO", "JARDIM DAS ACÁCIAS DO NORTE"},
                 {"CIDADE", "SÃO JOÃO DO TESTE"},
                 {"CEP", "64001230"},
                 {"UF", "PI"}},
                {{"MATRICULA", "000020-4"},
                 {"NOME", "JOSÉ CARLOS LIMA"},
                 {"CPF", "98765432100"},
                 {"CONTABANCO", "0010012 000000543210"},
                 {"FUNCAO", "002"},
                 {"LOTACAO", "001001"},
                 {"SISTEMA", "2"},
                 {"ENDERECO", "AV. BRASIL"},
                 {"BAIRRO", "CENTRO"},
                 {"CIDADE", "SÃO JOÃO DO TESTE"},
                 {"CEP", "64000000"},
                 {"UF", "PI"}},
                {{"MATRICULA", "000047-0"},
                 {"NOME", "KLEBER SEM CONTA"},
                 {"CPF", "52998224725"},
                 {"CONTABANCO", "0000000 000000000000"},
                 {"FUNCAO", "001"},
                 {"LOTACAO", "001001"},
                 {"SISTEMA", "1"}},
                {{"MATRICULA", "000048-9"},
                 {"NOME", "LUCAS CONTA COM LETRAS"},
                 {"CPF", "52998224725"},
                 {"CONTABANCO", "1040012300000ABC1234"},
                 {"FUNCAO", "001"},
                 {"LOTACAO", "001001"},
                 {"SISTEMA", "1"}},
                {{"MATRICULA", "000049-7"},
                 {"NOME", "MARIA CPF COM LETRAS"},
                 {"CPF", "123ABC78901"},
                 {"CONTABANCO", "23700451000000067890"},
                 {"FUNCAO", "001"},
                 {"LOTACAO", "001001"},
                 {"SISTEMA", "1"}},
                {{"MATRICULA", "000039-0"},
                 {"NOME", "RITA SEM PAGAMENTO"},
                 {"CPF", "11144477735"},
                 {"CONTABANCO", "00112340000000000011"},
                 {"FUNCAO", "001"},
                 {"LOTACAO", "001001"},
                 {"SISTEMA", "1"}}});
        // 987.654 is not at whole cents: the file carries 987,65.
        linhas(pasta, QStringLiteral("KRDD0102.JAN"),
               {{{"MATRICULA", "000012-3"}, {"LIQUIDO", 987.654}, {"REMUNTOT", 1200.0}},
                {{"MATRICULA", "000020-4"}, {"LIQUIDO", 1234.56}, {"REMUNTOT", 1500.0}},
                {{"MATRICULA", "000047-0"}, {"LIQUIDO", 500.0}, {"REMUNTOT", 500.0}},
                {{"MATRICULA", "000048-9"}, {"LIQUIDO", 600.0}, {"REMUNTOT", 600.0}},
                {{"MATRICULA", "000049-7"}, {"LIQUIDO", 700.0}, {"REMUNTOT", 700.0}},
                {{"MATRICULA", "000039-0"}, {"LIQUIDO", 0.0}, {"REMUNTOT", 0.0}}});
        // The banks register knows 001, 104 and 237, not 399.
        linhas(pasta, QStringLiteral("KRDD9911.DBF"),
               {{{"NUMBANCO", "001"}, {"NOMEBANCO", "BANCO DO BRASIL"}},
                {{"NUMBANCO", "104"}, {"NOMEBANCO", "CAIXA"}},
                {{"NUMBANCO", "237"}, {"NOMEBANCO", "BRADESCO"}}});
        linhas(pasta, QStringLiteral("KRDD0105.JAN"),
               {{{"CODIGO", "001"}, {"CARGO", "PROFESSOR"}}, {{"CODIGO", "002"}, {"CARGO", "MOTORISTA"}}});
        linhas(pasta, QStringLiteral("KRDD0106.JAN"),
               {{{"CODIGO", "001000"}, {"DESCRICAO", "SECRETARIA DE EDUCAÇÃO"}},
                {{"CODIGO", "001001"}, {"DESCRICAO", "ESCOLA CENTRAL"}},
                {{"CODIGO", "009000"}, {"DESCRICAO", "SECRETARIA SEM ÓRGÃO"}}});
        linhas(pasta, QStringLiteral("KRDW9906.DBF"),
               {{{"CODIGO", "001000"},
                 {"CGC", "11222333000181"},
                 {"ENDERECO", "AVENIDA DA EDUCAÇÃO, 500 - BLOCO B SALA"},
                 {"CIDADE", "SÃO JOÃO DO TESTE"},
                 {"CEP", "64002100"},
                 {"UF", "PI"}}});
        linhas(
            pasta, QStringLiteral("KRDD0114.D24"),
            {{{"MATRICULA", "000012-3"}, {"LIQUIDO13", 1100.0}, {"ADIANTA13", 600.0}, {"DESCADIANT", 45.5}},
             {{"MATRICULA", "000020-4"}, {"LIQUIDO13", 800.1}, {"ADIANTA13", 400.0}, {"DESCADIANT", 0.0}},
             {{"MATRICULA", "000039-0"}, {"LIQUIDO13", 0.0}, {"ADIANTA13", 0.0}, {"DESCADIANT", 0.0}}});
        db = std::make_unique<sql::Connection>(pasta);
        ctx.connection = db.get();
        ctx.folder = pasta;
        ctx.entityCode = QStringLiteral("01");
        ctx.year = QStringLiteral("2024");
        ctx.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
        ctx.selection.periodo.Ano = ctx.year;
        ctx.relogio = [] { return QDateTime(QDate(2024, 1, 25), QTime(14, 5, 9)); };
        ctx.progresso = [this](const QString &t, int modo, int valor) {
            progresso << QStringLiteral("%1|%2|%3").arg(modo).arg(valor).arg(t);
        };
    }

    // The bank page for `banco`, every value typed.
    selection::OpcoesArquivosBanco pagina(const char *banco) const
    {
        selection::OpcoesArquivosBanco o;
        o.MaskEditCodBancoPAGTOonline = o.MaskEditCodBancoPAGTOonline13 = QLatin1String(banco);
        o.MaskEditCodAgenciaPAGTOonline = o.MaskEditCodAgenciaPAGTOonline13 = QStringLiteral("01234-5");
        o.MaskEditContacorrentePAGTOonline = o.MaskEditContacorrentePAGTOonline13 =
            QStringLiteral("001000987654-3");
        o.LabelNomeBanco = o.LabelNomeBanco13 = QStringLiteral("BANCO DO TESTE S.A.");
        o.MaskEditDigitoContaPAGTOonline = QStringLiteral("7");
        o.MaskEditConvenioPAGTOonline = QStringLiteral("123456");
        o.MaskEditRemessaPAGTOonline = QStringLiteral("42");
        o.MaskEditDataArquivoPAGTOonline = QStringLiteral("25012024");
        o.MaskEditDataPagtoPAGTOonline = QStringLiteral("31012024");
        o.MaskEditCompromissoPAGTOonline = QStringLiteral("0003");
        o.MaskEditTransmissaoPAGTOonline = QStringLiteral("01");
        o.ComboBoxTipo = QStringLiteral("Teste");
        return o;
    }

    // Runs a case, compares with its golden file and has the reader check it.
    Leitura caso(const QString &nome, const char *banco, VarianteCredito v,
                 ResultadoArquivoBanco *res = nullptr)
    {
        const ParametrosArquivoBanco p = parametrosArquivoBanco(pagina(banco), v);
        const QString arquivo = pasta + nome;
        const ResultadoArquivoBanco r = GerarArquivoFebraban(ctx, p, arquivo, v);
        if (res)
            *res = r;
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        const QByteArray dados = f.readAll();
        krd::testes::confereGolden(kGolden + nome, dados);
        const Leitura l = le(kGolden + nome);
        EXPECT_EQ(l.falhas, QString()) << nome.toStdString();
        return l;
    }

    static QList<qint64> valores(const Leitura &l)
    {
        QList<qint64> out;
        for (const QJsonValue &d : l.resumo.value(QStringLiteral("details")).toArray())
            out << qint64(d.toObject().value(QStringLiteral("cents")).toDouble());
        return out;
    }

    QTemporaryDir dir;
    QString pasta;
    std::unique_ptr<sql::Connection> db;
    Context ctx;
    QStringList progresso;
    krd::ScriptedMessages mensagens;
};

} // namespace

TEST_F(Cnab240, MonthlyFilesOfEachBankMatchTheirGoldenFilesAndTheLayout)
{
    // Banks 001 and 237 write no CPF: Maria is credited there; 104 and 399 leave her out (segment B).
    struct Caso {
        const char *arquivo, *banco;
        int registros;
        bool comMaria;
    } casos[] = {
        {"cnab240_001_mensal.rem", "001", 7, true},
        {"cnab240_104_mensal.rem", "104", 8, false},
        {"cnab240_237_mensal.rem", "237", 7, true},
        {"cnab240_399_mensal.rem", "399", 8, false},
    };
    const QString fora = QStringLiteral("000047-0 KLEBER SEM CONTA: sem banco, agência, conta na conta bancária - "
                                        "líquido 500,00\n"
                                        "000048-9 LUCAS CONTA COM LETRAS: conta da conta bancária com caracteres "
                                        "que não são dígitos (\"1040012300000ABC1234\") - líquido 600,00");
    for (const Caso &c : casos) {
        ResultadoArquivoBanco r;
        const Leitura l = caso(QLatin1String(c.arquivo), c.banco, VarianteCredito::Mensal, &r);
        EXPECT_EQ(r.registros, c.registros) << c.arquivo;
        EXPECT_EQ(l.resumo.value(QStringLiteral("records")).toInt(), c.registros) << c.arquivo;
        // Names in order; Ana's net rounded to cents first (987.654 -> 98765), José's 1234.56.
        const QList<qint64> esperados =
            c.comMaria ? QList<qint64>{98765, 123456, 70000} : QList<qint64>{98765, 123456};
        EXPECT_EQ(valores(l), esperados) << c.arquivo;
        const qint64 total = c.comMaria ? 292221 : 222221;
        EXPECT_EQ(qint64(l.resumo.value(QStringLiteral("batch_total")).toDouble()), total) << c.arquivo;
        EXPECT_EQ(r.ValorTotalArquivo, total);
        // Nobody is credited to account zero nor to the digits of a text: named with his net instead.
        const QString texto = mensagens.log().last().text;
        EXPECT_TRUE(texto.contains(fora)) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("000049-7 MARIA CPF COM LETRAS: CPF com caracteres que não são "
                                                "dígitos - líquido 700,00")),
                  !c.comMaria)
            << texto.toStdString();
    }
    // The monthly message: the servants written, without "Gerados = ", the pieces joined as they are; then the
    // file written and its folder, then whoever was left out.
    EXPECT_EQ(mensagens.log().last().kind, 3);
    const QString conclusao = mensagens.log().last().text;
    const QStringList linhas = conclusao.split(u'\n');
    ASSERT_GE(linhas.size(), 3) << conclusao.toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("2 RegistrosValor Total de = 2.222,21"));
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("Arquivo: "))) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("Pasta: "))) << linhas[2].toStdString();
    EXPECT_TRUE(conclusao.contains(QStringLiteral("\n\nServidores não creditados (3, líquido total 1.800,00)")))
        << conclusao.toStdString();
    // Bank 399 is not in the banks register: the operator is told before the file.
    const auto &log = mensagens.log();
    EXPECT_EQ(log.at(log.size() - 2),
              (krd::ScriptedMessages::Entry{4, QStringLiteral("O banco 399 não está no cadastro de bancos: o nome "
                                                              "do banco fica em branco no header do arquivo.")}));
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const auto &e) { return e.kind == 4; }), 1);
}

TEST_F(Cnab240, Bank104NumbersItsSegmentsAndMarksTransfersToOtherBanks)
{
    const Leitura l = caso(QStringLiteral("cnab240_104_mensal.rem"), "104", VarianteCredito::Mensal);
    QFile f(kGolden + QStringLiteral("cnab240_104_mensal.rem"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> r = f.readAll().split('\n');
    ASSERT_EQ(r.size(), 9); // eight records and the empty rest after the last CR LF
    QByteArray tipos;
    for (int i = 0; i < 8; ++i)
        tipos += r[i].mid(7, 1) + (r[i].at(7) == '3' ? r[i].mid(13, 1) : QByteArray());
    EXPECT_EQ(tipos, "013A3B3A3B59");
    EXPECT_EQ(r[2].mid(8, 5), "00001");
    EXPECT_EQ(r[5].mid(8, 5), "00004");
    EXPECT_EQ(r[6].mid(17, 6), "000006");
    EXPECT_EQ(r[7].mid(23, 6), "000008");
    // Header: the agreement, transmission parameter, "T" of "Teste", operation and account, the digit apart.
    EXPECT_EQ(r[0].mid(32, 20), "12345601T    0000   ");
    EXPECT_EQ(r[0].mid(58, 13), "0001000009877");
    EXPECT_EQ(r[1].mid(32, 20), "12345602000301      ");
    // José: bank 001, agency 0012, the paying agency's digit; another bank, so a transfer ("06").
    EXPECT_EQ(r[4].mid(20, 9), "001000125");
    EXPECT_EQ(r[4].mid(217, 2), "06");
    EXPECT_EQ(r[4].mid(119, 15), "000000000123456");
    // Ana's segment B: CPF, street, house number from characters 30-34, CEP.
    const QJsonObject ana = l.resumo.value(QStringLiteral("details")).toArray().at(0).toObject();
    EXPECT_EQ(ana.value(QStringLiteral("cpf")).toDouble(), 12345678909.0);
    EXPECT_EQ(ana.value(QStringLiteral("house")).toInt(), 123);
    EXPECT_EQ(ana.value(QStringLiteral("cep")).toInt(), 64001230);
    EXPECT_EQ(ana.value(QStringLiteral("purpose")).toString(), QStringLiteral("00"));
    EXPECT_EQ(ana.value(QStringLiteral("agency")).toString(), QStringLiteral("00012"));
}

TEST_F(Cnab240, ThirteenthSalaryAndAdvanceCreditTheirAmounts)
{
    ResultadoArquivoBanco r;
    Leitura l = caso(QStringLiteral("cnab240_104_decimo.rem"), "104", VarianteCredito::Decimo, &r);
    EXPECT_EQ(valores(l), (QList<qint64>{110000, 80010}));
    EXPECT_EQ(mensagens.log().last().text.section(u'\n', 0, 0), QStringLiteral("Gerados = 2 RegistrosValor Total de = 1.900,10"));
    l = caso(QStringLiteral("cnab240_001_adiantamento.rem"), "001", VarianteCredito::Adiantamento, &r);
    EXPECT_EQ(valores(l), (QList<qint64>{55450, 40000}));
    EXPECT_EQ(mensagens.log().last().text.section(u'\n', 0, 0), QStringLiteral("Gerados = 2 RegistrosValor Total de = 954,50"));
    // Progress: started with the rows, one step per servant, left idle.
    EXPECT_EQ(progresso.first(), QStringLiteral("0|2|"));
    EXPECT_TRUE(
        progresso.contains(QStringLiteral("2|1| Mat.:000012-3 ANA MARIA DE SOUZA ALBUQUERQUE CAVALCA")));
    EXPECT_EQ(progresso.last(), QStringLiteral("3|0|"));
}

TEST_F(Cnab240, AnEmptySelectionWritesHeadersAndTrailersOnly)
{
    ctx.selection.condicoes.CondicaoSelecao = QStringLiteral("(PESSOAL.MATRICULA = \"999999-9\")");
    ResultadoArquivoBanco r;
    const Leitura l = caso(QStringLiteral("cnab240_001_vazio.rem"), "001", VarianteCredito::Mensal, &r);
    EXPECT_EQ(r.registros, 4);
    EXPECT_EQ(l.resumo.value(QStringLiteral("details")).toArray().size(), 0);
    EXPECT_EQ(mensagens.log().last().text.section(u'\n', 0, 0), QStringLiteral("0 RegistrosValor Total de = 0,00"));
}

TEST_F(Cnab240, OrganDataReplaceTheEntitysWhenTheSecretariaHasThem)
{
    ctx.selection.filtro.CheckBoxDadosSercretarias = true;
    ctx.selection.filtro.ComboBoxSecretarias = QStringLiteral("001000 - SECRETARIA DE EDUCAÇÃO");
    Leitura l = caso(QStringLiteral("cnab240_001_orgao.rem"), "001", VarianteCredito::Mensal);
    EXPECT_EQ(l.resumo.value(QStringLiteral("header")).toObject().value(QStringLiteral("cnpj")).toString(),
              QStringLiteral("11222333000181"));
    EXPECT_EQ(l.resumo.value(QStringLiteral("batch")).toObject().value(QStringLiteral("company")).toString(),
              QStringLiteral("SECRETARIA DE EDUCAÇÃO"));
    EXPECT_EQ(l.resumo.value(QStringLiteral("batch")).toObject().value(QStringLiteral("cep")).toString(),
              QStringLiteral("64002100"));
    // A secretaria without organ data: the entity's stay.
    ctx.selection.filtro.ComboBoxSecretarias = QStringLiteral("009000 - SECRETARIA SEM ÓRGÃO");
    l = caso(QStringLiteral("cnab240_001_orgao_ausente.rem"), "001", VarianteCredito::Mensal);
    EXPECT_EQ(l.resumo.value(QStringLiteral("header")).toObject().value(QStringLiteral("cnpj")).toString(),
              QStringLiteral("12345678000195"));
    EXPECT_EQ(l.resumo.value(QStringLiteral("header")).toObject().value(QStringLiteral("company")).toString(),
              QStringLiteral("PREFEITURA MUNICIPAL DE SÃO JO"));
}

TEST_F(Cnab240, BadInputsAreRefusedBeforeAnyFileExists)
{
    struct Caso {
        const char *banco;
        std::function<void(selection::OpcoesArquivosBanco &)> muda;
        const char *mensagem;
    } casos[] = {
        {"1", {}, "O código do banco deve ter três dígitos: \"1\"."},
        {"0010", {}, "O código do banco deve ter três dígitos: \"0010\"."},
        {"000", {}, "O código do banco deve ter três dígitos: \"000\"."},
        {"001", [](auto &o) { o.MaskEditDataPagtoPAGTOonline = QStringLiteral("31022024"); },
         "A data do pagamento não é uma data válida (DDMMAAAA): \"31022024\"."},
        {"001", [](auto &o) { o.MaskEditDataArquivoPAGTOonline.clear(); },
         "A data do arquivo não é uma data válida (DDMMAAAA): \"\"."},
        {"001", [](auto &o) { o.MaskEditConvenioPAGTOonline = QStringLiteral("  "); },
         "Informe o código do convênio."},
        {"104", [](auto &o) { o.MaskEditConvenioPAGTOonline = QStringLiteral("1234567"); },
         "O código do convênio deve ter somente dígitos, no máximo 6: \"1234567\"."},
        {"104", [](auto &o) { o.MaskEditTransmissaoPAGTOonline.clear(); },
         "Informe o parâmetro de transmissão."},
        {"104", [](auto &o) { o.MaskEditDigitoContaPAGTOonline.clear(); },
         "Informe o dígito da conta corrente (um caractere)."},
        {"001", [](auto &o) { o.MaskEditRemessaPAGTOonline = QStringLiteral("12A"); },
         "O número da remessa deve ter somente dígitos, no máximo 6: \"12A\"."},
        {"001", [](auto &o) { o.MaskEditCodAgenciaPAGTOonline.clear(); },
         "Informe a agência da conta pagadora."},
        {"001", [](auto &o) { o.MaskEditContacorrentePAGTOonline = QStringLiteral("12345-X"); },
         "A conta corrente deve ter até 12 dígitos seguidos do dígito verificador: \"12345-X\"."},
    };
    for (const Caso &c : casos) {
        selection::OpcoesArquivosBanco o = pagina(c.banco);
        if (c.muda)
            c.muda(o);
        try {
            parametrosArquivoBanco(o, VarianteCredito::Mensal);
            ADD_FAILURE() << "accepted: " << c.mensagem;
        } catch (const Recusa &r) {
            EXPECT_EQ(r.mensagem(), QString::fromUtf8(c.mensagem));
        }
    }
}

TEST_F(Cnab240, ANegativeAmountOrAFailingWriteLeavesNoFile)
{
    const ParametrosArquivoBanco p = parametrosArquivoBanco(pagina("001"), VarianteCredito::Mensal);
    const QString arquivo = pasta + QStringLiteral("NEGATIVO.REM");
    db->exec(QStringLiteral("UPDATE \"KRDD0102.JAN\" SET LIQUIDO = -10 WHERE MATRICULA = \"000020-4\""));
    try {
        GerarArquivoFebraban(ctx, p, arquivo);
        ADD_FAILURE() << "a negative credit was written";
    } catch (const Recusa &r) {
        EXPECT_TRUE(r.mensagem().contains(QStringLiteral("000020-4 JOSÉ CARLOS LIMA")))
            << r.mensagem().toStdString();
    }
    EXPECT_FALSE(QFile::exists(arquivo));
    // A folder that cannot take the file: nothing under the name, no message of success.
    db->exec(QStringLiteral("UPDATE \"KRDD0102.JAN\" SET LIQUIDO = 10 WHERE MATRICULA = \"000020-4\""));
    const int antes = int(mensagens.log().size());
    EXPECT_THROW(GerarArquivoFebraban(ctx, p, pasta + QStringLiteral("NAO/EXISTE/A.REM")), krd::FileError);
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("NAO/EXISTE/A.REM")));
    EXPECT_EQ(int(mensagens.log().size()), antes);
}

// A state payroll: 120,000 servants for bank 104 (segments A and B) need 240,000 details, more than one
// batch's five-digit sequence holds. The file opens further batches, each numbered from 1 with its own
// trailer, and the file trailer counts the batches and records; the reader checks every one of them.
TEST(Cnab240Grande, AFurtherBatchOpensBeforeTheSequencePasses99999)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pasta = dir.path() + QLatin1Char('/');
    linhas(pasta, QStringLiteral("KRDD9903.DBF"),
           {{{"CODIGO", "01"}, {"DESCRICAO", "GOVERNO DO ESTADO DO TESTE"}, {"CGC", "11222333000181"},
             {"CIDADE", "TERESINA"}, {"CEP", "64000000"}, {"UF", "PI"}}});
    linhas(pasta, QStringLiteral("KRDD9911.DBF"), {{{"NUMBANCO", "104"}, {"NOMEBANCO", "CAIXA"}}});
    linhas(pasta, QStringLiteral("KRDD0105.JAN"), {{{"CODIGO", "001"}, {"CARGO", "PROFESSOR"}}});
    constexpr int kServidores = 120000;
    {
        auto pessoal = krd::createTable(pasta, QStringLiteral("KRDD0101.JAN"));
        auto folha = krd::createTable(pasta, QStringLiteral("KRDD0102.JAN"));
        const auto coluna = [](const xbase::Table &t, const char *nome) { return t.fieldIndex(QLatin1String(nome)); };
        const int matP = coluna(*pessoal, "MATRICULA"), nome = coluna(*pessoal, "NOME"), cpf = coluna(*pessoal, "CPF"),
                  conta = coluna(*pessoal, "CONTABANCO"), funcao = coluna(*pessoal, "FUNCAO");
        const int matF = coluna(*folha, "MATRICULA"), liquido = coluna(*folha, "LIQUIDO");
        // The first servant through append(); the others copied from his records' bytes, their keys changed.
        QList<QVariant> p(pessoal->fields().size()), f(folha->fields().size());
        p[funcao] = QStringLiteral("001");
        p[cpf] = QStringLiteral("52998224725");
        p[conta] = QStringLiteral("10400123000000123456");
        p[matP] = f[matF] = QStringLiteral("000001-0");
        p[nome] = QStringLiteral("SERVIDOR 000001");
        f[liquido] = 1234.56;
        pessoal->append(p);
        folha->append(f);
        std::string rp, rf;
        pessoal->recordBytes(1, rp);
        folha->recordBytes(1, rf);
        std::string bp, bf;
        bp.reserve(rp.size() * kServidores);
        bf.reserve(rf.size() * kServidores);
        for (int i = 1; i < kServidores; ++i) {
            const QString matricula = QStringLiteral("%1-0").arg(i + 1, 6, 10, QLatin1Char('0'));
            pessoal->putText(rp.data(), matP, matricula);
            pessoal->putText(rp.data(), nome, QStringLiteral("SERVIDOR %1").arg(i + 1, 6, 10, QLatin1Char('0')));
            folha->putText(rf.data(), matF, matricula);
            bp += rp;
            bf += rf;
        }
        pessoal->appendRecords(std::move(bp));
        folha->appendRecords(std::move(bf));
    }
    sql::Connection db(pasta);
    Context ctx;
    ctx.connection = &db;
    ctx.folder = pasta;
    ctx.entityCode = QStringLiteral("01");
    ctx.year = QStringLiteral("2024");
    ctx.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
    ctx.selection.periodo.Ano = ctx.year;
    ctx.relogio = [] { return QDateTime(QDate(2024, 1, 25), QTime(14, 5, 9)); };
    krd::ScriptedMessages mensagens;
    selection::OpcoesArquivosBanco o;
    o.MaskEditCodBancoPAGTOonline = QStringLiteral("104");
    o.MaskEditCodAgenciaPAGTOonline = QStringLiteral("01234-5");
    o.MaskEditContacorrentePAGTOonline = QStringLiteral("001000987654-3");
    o.MaskEditDigitoContaPAGTOonline = QStringLiteral("7");
    o.MaskEditConvenioPAGTOonline = QStringLiteral("123456");
    o.MaskEditRemessaPAGTOonline = QStringLiteral("42");
    o.MaskEditDataArquivoPAGTOonline = QStringLiteral("25012024");
    o.MaskEditDataPagtoPAGTOonline = QStringLiteral("31012024");
    o.MaskEditCompromissoPAGTOonline = QStringLiteral("0003");
    o.MaskEditTransmissaoPAGTOonline = QStringLiteral("01");
    o.ComboBoxTipo = QStringLiteral("Teste");
    const QString arquivo = pasta + QStringLiteral("ESTADO.REM");
    const ResultadoArquivoBanco r =
        GerarArquivoFebraban(ctx, parametrosArquivoBanco(o, VarianteCredito::Mensal), arquivo);
    EXPECT_EQ(r.servidores, kServidores);
    // 49,999 servants a batch (99,998 details): three batches, 240,000 details, 3 x 2 + 2 other records.
    EXPECT_EQ(r.registros, 2 * kServidores + 3 * 2 + 2);

    const Leitura l = krd::testes::le(kReader, {arquivo, QStringLiteral("--resumo")});
    EXPECT_EQ(l.falhas, QString());
    const QJsonArray lotes = l.resumo.value(QStringLiteral("batches")).toArray();
    ASSERT_EQ(lotes.size(), 3);
    const int ultimas[] = {99998, 99998, 2 * kServidores - 2 * 99998};
    qint64 total = 0;
    for (int i = 0; i < 3; ++i) {
        const QJsonObject lote = lotes.at(i).toObject();
        EXPECT_EQ(lote.value(QStringLiteral("lot")).toInt(), i + 1);
        EXPECT_EQ(lote.value(QStringLiteral("last_sequence")).toInt(), ultimas[i]);
        EXPECT_EQ(lote.value(QStringLiteral("records")).toInt(), ultimas[i] + 2);
        total += qint64(lote.value(QStringLiteral("total")).toDouble());
    }
    EXPECT_EQ(total, r.ValorTotalArquivo);
    EXPECT_EQ(l.resumo.value(QStringLiteral("records")).toInt(), r.registros);
    EXPECT_EQ(l.resumo.value(QStringLiteral("details_count")).toInt(), kServidores);
}

TEST(ArquivoBanco, AmountDateAndMessageForms)
{
    EXPECT_EQ(centavos(1234.56), 123456);
    EXPECT_EQ(centavos(1234.567), 123457); // by digits this would have been 1234567
    EXPECT_EQ(centavos(2.675), 268);
    EXPECT_EQ(centavos(1e-7), 0);
    EXPECT_EQ(centavos(-0.005), -1);
    EXPECT_TRUE(dataValida(QStringLiteral("29022024")));
    EXPECT_FALSE(dataValida(QStringLiteral("29022023")));
    EXPECT_FALSE(dataValida(QStringLiteral("2902202")));
    EXPECT_EQ(mensagemConclusao(2, 123456), QStringLiteral("Gerados = 2 RegistrosValor Total de = 1.234,56"));
    EXPECT_EQ(mensagemConclusao(2, 123456, true), QStringLiteral("2 RegistrosValor Total de = 1.234,56"));
    EXPECT_EQ(mensagemConclusao(2, 123456, false, QStringLiteral("/tmp/saida/CNAB240.REM")),
              QStringLiteral("Gerados = 2 RegistrosValor Total de = 1.234,56\nArquivo: CNAB240.REM\nPasta: ") +
                  QDir::toNativeSeparators(QStringLiteral("/tmp/saida")));
}
