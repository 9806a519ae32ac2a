#include "data/principal.h"

#include "common/messages.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using xbase::FieldDef;
using xbase::FieldType;

namespace {

// Records what the window would have to show.
class Principal : public TPrincipal {
public:
    QList<Estado> alteracoes;

protected:
    void estadoAlterado(Estado e) override { alteracoes.append(e); }
};

class ScriptedChooser : public krd::FileChooser {
public:
    QString resposta;
    QStringList pedidos;
    QString openFileName(const QString &folder, const QString &proposedName) override
    {
        pedidos << folder + QLatin1Char('|') + proposedName;
        return resposta;
    }
};

struct Faixa {
    double inf, sup, taxa;
    bool apagada = false;
};

class PrincipalFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Principal p;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        p.setPastaDados(dir.path());
        p.CodigoEntidade = QStringLiteral("01");
        p.setMes(QStringLiteral("MAR"));
    }

    QString caminho(const QString &nome) const { return dir.filePath(nome); }

    void criaFaixas(const QString &nome, const QList<Faixa> &faixas)
    {
        auto t = xbase::Table::create(caminho(nome), {{"VALINF", FieldType::Numeric, 12, 2},
                                                      {"VALSUP", FieldType::Numeric, 12, 2},
                                                      {"ALIQUOTA", FieldType::Numeric, 6, 2}});
        for (const Faixa &f : faixas) {
            const int r = t->append({f.inf, f.sup, f.taxa});
            if (f.apagada)
                t->setDeleted(r, true);
        }
    }
};

} // namespace

TEST_F(PrincipalFixture, DatabaseFolderIsPanelZeroWithATrailingSeparator)
{
    EXPECT_EQ(p.PastaDados(), dir.path() + "/");
    EXPECT_EQ(p.painelStatus(0), p.PastaDados());
    p.alteracoes.clear();
    p.setPastaDados(dir.path() + "/");
    EXPECT_TRUE(p.alteracoes.isEmpty()) << "an unchanged folder must not disturb the window";
    p.setPainelStatus(0, "/outra/pasta");
    EXPECT_EQ(p.PastaDados(), "/outra/pasta/");
    EXPECT_EQ(p.painelStatus(9), "");
}

TEST_F(PrincipalFixture, MonthListTellsWhetherALaterMonthExists)
{
    p.setMesesAbertos({"JAN", "FEV"});
    p.setMes("JAN");
    EXPECT_EQ(p.indiceMes(), 0);
    p.adicionaMes("MAR");
    p.adicionaMes("MAR");
    EXPECT_EQ(p.mesesAbertos(), (QStringList{"JAN", "FEV", "MAR"}));
    EXPECT_EQ(p.mes(), "JAN") << "opening a month leaves the working month alone";
    p.setMes("MAR");
    EXPECT_EQ(p.indiceMes(), 2);
    EXPECT_TRUE(p.alteracoes.contains(TPrincipal::Estado::Meses));
}

TEST_F(PrincipalFixture, TableTemplatesTakeTheEntityAndTheWorkingMonth)
{
    EXPECT_EQ(
        p.AjustaNomeTabelas("SELECT KRDDXX05.CODIGO FROM \"KRDDXX05.MMM\" KRDDXX05 WHERE KRDDXX05.X = 1"),
        "SELECT KRDD0105.CODIGO FROM \"KRDD0105.MAR\" KRDD0105 WHERE KRDD0105.X = 1");
    EXPECT_EQ(p.AjustaNomeTabelas("KRDDXX28.DBF"), "KRDD0128.DBF");
    EXPECT_EQ(p.MesNumero("DEZ"), "12");
    EXPECT_EQ(p.NomeMes(3), "MAR");
    EXPECT_EQ(p.ExtensaoMes(3), "MAR");
}

TEST_F(PrincipalFixture, RatesComeFromTheFirstBracketHoldingTheBase)
{
    criaFaixas("KRDD9907.MAR", {{100.00, 1000.00, 7.65},
                                {1000.01, 2000.00, 9},
                                {0, 99999, 50, true}, // deleted rows never count
                                {2000.01, 3000.00, 11}});
    struct Caso {
        double base;
        const char *taxa;
    } casos[] = {
        {50, "0"},                                         // below the first bracket
        {100, "7,65"},                                     // bounds belong to their bracket
        {1000, "7,65"},  {1000.004, "7,65"},               // taken to the cent before comparing
        {1000.006, "9"}, {2500, "11"},       {5000, "11"}, // above the last bracket: the last rate
    };
    // The rate as a number is its text read back, whether the run keeps the table or not.
    const auto numero = [](const char *taxa) { return QString::fromLatin1(taxa).replace(',', '.').toDouble(); };
    for (const Caso &c : casos) {
        EXPECT_EQ(p.AliquotaINSS(c.base), c.taxa) << "base " << c.base;
        EXPECT_EQ(p.TaxaINSS(c.base), numero(c.taxa)) << "base " << c.base;
    }
    const TPrincipal::FaixasDaExecucao execucao(p);
    for (const Caso &c : casos) {
        EXPECT_EQ(p.AliquotaINSS(c.base), c.taxa) << "base " << c.base;
        EXPECT_EQ(p.TaxaINSS(c.base), numero(c.taxa)) << "base " << c.base;
    }
}

TEST_F(PrincipalFixture, IncomeTaxRateUsesItsOwnTableOfTheWorkingMonth)
{
    criaFaixas("krdd9908.mar", {{0, 1499.15, 0}, {1499.16, 2246.75, 7.5}, {2246.76, 999999, 15}});
    criaFaixas("KRDD9908.ABR", {{0, 999999, 27.5}});
    EXPECT_EQ(p.AliquotaIRRF(1000), "0");
    EXPECT_EQ(p.AliquotaIRRF(2000), "7,5");
    EXPECT_EQ(p.AliquotaIRRF(10000), "15");
    EXPECT_EQ(p.TaxaIRRF(2000), 7.5);
    p.setMes("ABR");
    EXPECT_EQ(p.AliquotaIRRF(1000), "27,5");
    EXPECT_EQ(p.TaxaIRRF(1000), 27.5);
}

TEST_F(PrincipalFixture, RateOfAMissingOrEmptyTable)
{
    EXPECT_THROW(p.AliquotaINSS(1000), xbase::Error);
    criaFaixas("KRDD9907.MAR", {});
    EXPECT_EQ(p.AliquotaINSS(1000), "0");
}

TEST_F(PrincipalFixture, ARunReadsEachBracketTableOnce)
{
    criaFaixas("KRDD9907.MAR", {{0, 1000.00, 8}, {1000.01, 99999, 11}});
    criaFaixas("KRDD9908.MAR", {{0, 99999, 15}});
    {
        const TPrincipal::FaixasDaExecucao execucao(p);
        EXPECT_EQ(p.AliquotaINSS(500), "8");
        EXPECT_EQ(p.AliquotaIRRF(500), "15");
        // Tables changed under a run are not read again by it.
        xbase::Table::remove(caminho("KRDD9907.MAR"));
        xbase::Table::remove(caminho("KRDD9908.MAR"));
        EXPECT_EQ(p.AliquotaINSS(2000), "11");
        EXPECT_EQ(p.AliquotaIRRF(500), "15");
    }
    // Outside a run every rate reads its table.
    EXPECT_THROW(p.AliquotaINSS(500), xbase::Error);
    criaFaixas("KRDD9907.MAR", {{0, 99999, 9}});
    EXPECT_EQ(p.AliquotaINSS(500), "9");
}

TEST(PrincipalChecks, DocumentNumbers)
{
    struct Caso {
        const char *texto;
        bool cpf, pis, titulo;
    } casos[] = {
        {"111.444.777-35", true, false, false},
        {"11144477735", true, false, false},
        {"11144477736", false, false, false},
        {"00000000000", false, false, false}, // check digits right, but no one's number
        {"11111111111", false, false, false},
        {"1114447773", false, false, false},
        {"120.03456.78-5", false, true, false},
        {"12003456784", false, false, false},
        {"17087654320", false, true, false}, // remainder below 2 gives digit 0
        {"004356870906", false, false, true},
        {"00004356870906", false, false, true},
        {"004356870907", false, false, false},
        {"004356872906", false, false, false}, // state 29 does not exist
        {"100000010116", false, false, true},  // states 01 and 02 turn a zero digit into 1
        {"100000010008", false, false, false},
        {"", false, false, false},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(TPrincipal::ConfereCPF(c.texto), c.cpf) << c.texto;
        EXPECT_EQ(TPrincipal::ValidaPISPASEP(c.texto), c.pis) << c.texto;
        EXPECT_EQ(TPrincipal::ValidaTituloEleitor(c.texto), c.titulo) << c.texto;
    }
}

TEST(PrincipalChecks, Dates)
{
    struct Caso {
        const char *texto;
        bool valida;
    } casos[] = {
        {"31/12/2007", true}, {"29/02/2008", true},  {"29/02/2007", false}, {"31/04/2007", false},
        {"01/01/1901", true}, {"31/12/1900", false}, {"01/01/2100", false}, {"05/03/07", true},
        {"1/1/2000", true},   {"  /  /    ", false}, {"01/13/2007", false}, {"01-01-2007", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TPrincipal::ValidaData(c.texto), c.valida) << c.texto;
}

TEST_F(PrincipalFixture, OrganAndBudgetUnitOfADepartment)
{
    {
        auto t = xbase::Table::create(caminho("KRDW9906.DBF"), {{"CODIGO", FieldType::Character, 6, 0},
                                                                {"CODORGAO", FieldType::Character, 5, 0}});
        t->append({"012000", "12"});
        t->append({"012003", "00007"});
        t->append({"013000", "XX"});
        t->append({"013001", ""});
        t->setDeleted(t->append({"015000", "99"}), true);
    }
    struct Caso {
        const char *codigo;
        int tipo;
        const char *esperado;
    } casos[] = {
        {"012003", 0, "12"}, {"012003", 1, "00007"}, {"012000", 0, "12"},
        {"012000", 1, "12"}, {"013001", 0, "XX"},    {"013001", 1, ""},
        {"014001", 0, ""},   {"014001", 1, ""},      {"015001", 0, ""},
        {"", 0, ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(p.CodigoOrgaoUnidade(c.codigo, c.tipo), c.esperado) << c.codigo << " kind " << c.tipo;
}

TEST(PrincipalCodes, AccountingItemCodes)
{
    const std::pair<const char *, const char *> casos[] = {
        {"K1", "901"}, {"W5", "915"}, {"Y9", "929"}, {"YA", "92A"}, {"01", "001"}, {"A1", "101"},
        {"J2", "192"}, {"L3", "203"}, {"Z7", "327"}, {"Z9", "329"}, {"K", "K"},    {"123", "123"},
    };
    for (const auto &[codigo, item] : casos)
        EXPECT_EQ(TPrincipal::CodigoItemContabil(codigo), item) << codigo;
}

TEST_F(PrincipalFixture, SituationCaptionsAndLeaveWords)
{
    {
        auto t = xbase::Table::create(caminho("KRDD9903.DBF"), {{"CODIGO", FieldType::Character, 2, 0},
                                                                {"NOMEIMPOST", FieldType::Character, 20, 0}});
        t->append({"01", "IPM"});
    }
    const std::pair<const char *, const char *> legendas[] = {
        {"MEDICA", "LICENÇA MÉDICA"},
        {"MEDICA/2", "LICENÇA MÉDICA"}, // tax tags after the word
        {"DISPOSICAO", "DISPOSIÇÃO SEM ÔNUS"},
        {"DISPOSICAO2", "DISPOSIÇÃO COM ÔNUS"}, // a longer word is another word
        {"APOSENTADORIA", "AFAST. APOSENTADORIA"},
        {"AGAPOSENTADORIA", "AGUARD. APOSENTADORIA"},
        {"/1R/INSS", ""}, // a tax tag is not the INSS leave
        {"INSS", "LICENÇA I N S S"},
        {"AUXFUNDO", "AUXILIO DOENCA IPM"},
        {"DEMISSAO", "DEMISSÃO / EXONERAÇÃO"},
        {"RESCISAO/1", "RESCISÃO"},
        {"", ""},
        {"/2", ""},
    };
    for (const auto &[obs, legenda] : legendas)
        EXPECT_EQ(p.ConverteSituacao(obs, 1), QString::fromUtf8(legenda)) << obs;

    const std::pair<const char *, const char *> palavras[] = {
        {"Licença Medica", "MEDICA"},
        {"Disposição com Ônus", "DISPOSICAO2"},
        {"Disposição sem Ônus", "DISPOSICAO"},
        {"Licença sem Vencimento", "LICENCA"},
        {"Aguardando Aposentadoria", "AGAPOSENTADORIA"},
        {"Rescisão", "RESCISAO"},
        {"[INDEFINIDO]", ""},
    };
    for (const auto &[tipo, palavra] : palavras) {
        EXPECT_EQ(p.ConverteSituacao(QString::fromUtf8(tipo), 2), palavra) << tipo;
        // what a leave writes, the payslip can read back
        if (*palavra && QByteArray(palavra) != "RESCISAO") {
            EXPECT_FALSE(p.ConverteSituacao(palavra, 1).isEmpty()) << palavra;
        }
    }
    EXPECT_EQ(p.ConverteSituacao("MEDICA", 3), "");
}

TEST(PrincipalTexts, ReplaceCharactersAndTexts)
{
    EXPECT_EQ(TPrincipal::RetiraCaracter("C:\\KRD DADOS\\PM 01", ' ', '_'), "C:\\KRD_DADOS\\PM_01");
    QString linha = "#2006 = C:\\KRD\\2006 C:\\KRD\\2006";
    TPrincipal::SubstituiTexto("2007", "2006", linha);
    EXPECT_EQ(linha, "#2007 = C:\\KRD\\2007 C:\\KRD\\2007");
    TPrincipal::SubstituiTexto("x", "", linha);
    EXPECT_EQ(linha, "#2007 = C:\\KRD\\2007 C:\\KRD\\2007");
}

TEST_F(PrincipalFixture, CompactaArquivoPacksTheTableInTheDatabaseFolder)
{
    {
        auto t = xbase::Table::create(caminho("KRDW9934.DBF"), {{"MATRICULA", FieldType::Character, 7, 0}});
        t->append({"0000019"});
        t->setDeleted(t->append({"0000027"}), true);
        t->append({"0000035"});
    }
    EXPECT_TRUE(p.CompactaArquivo("krdw9934.dbf"));
    EXPECT_EQ(xbase::Table::open(caminho("KRDW9934.DBF"))->recordCount(), 2);

    // read back by an independent reader
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c",
              "import sys, dbfread; t = dbfread.DBF(sys.argv[1], ignore_missing_memofile=True);"
              "print(len(t.deleted), ','.join(r['MATRICULA'] for r in t))",
              caminho("KRDW9934.DBF")});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), "0 0000019,0000035")
        << py.readAllStandardError().toStdString();

    EXPECT_FALSE(p.CompactaArquivo("KRDW0520.DBF")) << "a missing table is reported, not thrown";
}

TEST_F(PrincipalFixture, SelecionaArquivoKeepsTheChosenFolder)
{
    ScriptedChooser chooser;
    p.setFileChooser(&chooser);
    chooser.resposta = "/destino/sim/ARQ0107.TXT";
    EXPECT_EQ(p.SelecionaArquivo("/pasta", "ARQUIVOS_SIM"), "ARQ0107.TXT");
    EXPECT_EQ(p.OpenDialogArquivo.InitialDir, "/destino/sim");
    EXPECT_EQ(chooser.pedidos, QStringList{"/pasta|ARQUIVOS_SIM"});

    chooser.resposta.clear(); // cancelled
    EXPECT_EQ(p.SelecionaArquivo("/pasta", "ARQUIVOS_SIM"), "ARQUIVOS_SIM");
    EXPECT_EQ(p.OpenDialogArquivo.InitialDir, "/pasta");
}

TEST_F(PrincipalFixture, MessagesGoThroughTheServiceAndValidationErrorsAbort)
{
    krd::ScriptedMessages msgs;
    msgs.answer(krd::mrYes);
    EXPECT_EQ(p.Mensagem(1, "Deseja realmente excluir ? "), krd::mrYes);
    EXPECT_THROW(p.AposErroValidacao(), krd::SilentAbort);
    EXPECT_NO_THROW(p.VerificaEdicao());
    EXPECT_EQ(msgs.log().size(), 1);
}

TEST_F(PrincipalFixture, AbrePastaReadsEntityMonthsAndYear)
{
    QDir(dir.path()).mkpath("CE0001/PM01/2007");
    const QString pasta = dir.filePath("CE0001/PM01/2007");
    {
        auto t = xbase::Table::create(pasta + "/KRDD9903.DBF", {{"CODIGO", FieldType::Character, 2, 0},
                                                                {"DESCRICAO", FieldType::Character, 60, 0},
                                                                {"UF", FieldType::Character, 2, 0}});
        t->append({"03", "PREFEITURA MUNICIPAL DE TESTE", "CE"});
        for (const char *mes : {"KRDD0302.JAN", "krdd0302.fev", "KRDD0301.MAR", "KRDD0102.ABR"})
            xbase::Table::create(pasta + "/" + mes, {{"MATRICULA", FieldType::Character, 7, 0}});
    }
    EXPECT_TRUE(p.abrePasta(pasta));
    EXPECT_EQ(p.PastaDados(), pasta + "/");
    EXPECT_EQ(p.CodigoEntidade, "03");
    EXPECT_EQ(p.painelStatus(1), "03 - PREFEITURA MUNICIPAL DE TESTE");
    EXPECT_EQ(p.uf(), "CE");
    EXPECT_EQ(p.mesesAbertos(), (QStringList{"JAN", "FEV"}))
        << "only the entity's payroll tables open a month";
    EXPECT_EQ(p.mes(), "FEV");
    EXPECT_EQ(p.ano(), "2007");

    EXPECT_TRUE(p.abrePasta(pasta, "jan"));
    EXPECT_EQ(p.mes(), "JAN");
    EXPECT_TRUE(p.abrePasta(pasta, "DEZ"));
    EXPECT_EQ(p.mes(), "FEV") << "a month not opened falls back to the last one";

    EXPECT_FALSE(p.abrePasta(dir.filePath("nao-existe")));
    EXPECT_EQ(p.PastaDados(), "");
    EXPECT_EQ(p.CodigoEntidade, "");
    EXPECT_TRUE(p.mesesAbertos().isEmpty());
    EXPECT_EQ(p.painelStatus(1), "");
}

TEST_F(PrincipalFixture, PayrollFileCheckReportsTotalsAndServantsToLookAt)
{
    const QString caminho = dir.filePath("KRDD0702.MAR");
    auto t = xbase::Table::create(caminho, {{"MATRICULA", FieldType::Character, 7, 0},
                                            {"REMUNTOT", FieldType::Numeric, 12, 2},
                                            {"LIQUIDO", FieldType::Numeric, 12, 2}});
    t->append({"0000010", 1500.0, 1300.5});
    t->append({"0000020", 0.0, 0.0});
    t->append({"0000030", 100.0, -20.0});
    t.reset();
    const QString relatorio = p.VerificaArquivoFolha(caminho);
    for (const char *linha : {"Servidores: 3", "Total da remuneração: 1.600,00", "Total líquido: 1.280,50",
                              "Sem remuneração (1): 0000020", "Líquido negativo (1): 0000030"})
        EXPECT_TRUE(relatorio.contains(QString::fromUtf8(linha))) << linha << "\n" << relatorio.toStdString();
    EXPECT_TRUE(p.VerificaArquivoFolha(dir.filePath("NADA.MAR")).contains("não pôde ser lido"));
}
