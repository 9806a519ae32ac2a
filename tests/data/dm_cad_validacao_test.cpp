// The checks that run before a maintained record is written or removed, and the 13th-salary row, on a demo
// database folder.
#include "data/decimo_terceiro.h"
#include "data/dm_cad.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/principal.h"
#include "platform/dataset/datasource.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lives in the unnamed namespace, so the helper of the same name in dm_cad_test.cpp does not clash
// with it if both are linked into one program.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

using Entry = krd::ScriptedMessages::Entry;

// The module on a database folder, as the login leaves it.
struct Modulo {
    TPrincipal sessao;
    std::unique_ptr<sql::Connection> db;
    std::unique_ptr<TDM_Cad> cad;

    // Session, connection and module are made and dropped as one, so a test can let go of the
    // folder completely and a child process can set up its own with one line. The session is
    // published before the module is built.
    explicit Modulo(const QString &pasta)
    {
        Frm_Principal = &sessao;
        sessao.abrePasta(pasta);
        db = std::make_unique<sql::Connection>(pasta);
        cad = std::make_unique<TDM_Cad>(*db);
        cad->setPastaDados(pasta);
    }
    ~Modulo()
    {
        // The module is released before its connection, and the global pointer is cleared before
        // sessao, which it points to, is destroyed with this object.
        cad.reset();
        db.reset();
        Frm_Principal = nullptr;
    }
};

// Adds agreements through the module; used by the processes of the sequence test.
void gravaConvenios(const QString &pasta, int processo, int quantos)
{
    Modulo m(pasta);
    sql::Query &q = m.cad->Qry_Convenios;
    q.open();
    for (int i = 0; i < quantos; ++i) {
        q.append();
        q.fieldByName("CODBANCO")->setValue("001");
        q.fieldByName("CODAGENCIA")->setValue("00001");
        // Account and agreement number together must be new, or the post is refused as a
        // duplicate. Process number and counter see to that: the third row of process 2 has
        // account 2X and agreement 2002. IDSEQ is left to the module, since its numbering is what
        // the test is about.
        q.fieldByName("NUMCONTA")->setValue(QString("%1X").arg(processo));
        q.fieldByName("CODCONVENI")->setValue(QString::number(processo * 1000 + i));
        q.fieldByName("NOMECONVE")->setValue("CONTA");
        q.post();
    }
    q.close();
}

class Validacao : public ::testing::Test {
protected:
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    krd::ScriptedMessages mensagens;
    std::unique_ptr<Modulo> m;
    // Points into *m and owns nothing. Once m is reset or replaced, it must not be used before it
    // is set again.
    TDM_Cad *cad = nullptr;
    QStringList focos; // columns that asked for the focus, in order
    std::vector<std::unique_ptr<ds::DataSource>> fontes;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        demo = krd::createDemoInstallation(dir.path(), {5, 1, 7});
        m = std::make_unique<Modulo>(demo.databaseFolder);
        m->sessao.setUF("CE");
        cad = m->cad.get();
    }
    void TearDown() override
    {
        // The data sources are attached to the module's datasets, so they go before the module
        // does.
        fontes.clear();
        m.reset();
    }

    QString caminho(const QString &arquivo) const { return xbase::resolvePath(demo.databaseFolder, arquivo); }
    std::unique_ptr<xbase::Table> abre(const QString &arquivo)
    {
        return xbase::Table::open(caminho(arquivo), xbase::OpenMode::Shared);
    }

    // Records which column a refusal points at, as a bound control hears it.
    void ouveFoco(ds::DataSet &d)
    {
        // The source is kept until TearDown, because a Qt connection ends with its sender: a local
        // one would be gone before the first refusal. The focos list is not cleared here, so a
        // test with several cases clears it before each post.
        fontes.push_back(std::make_unique<ds::DataSource>(&d));
        QObject::connect(fontes.back().get(), &ds::DataSource::focusControl,
                         [this](ds::Field *f) { focos << f->name(); });
    }

    // Posts and tells the refusal: "" when the post went through, else the last message's text.
    QString posta(ds::DataSet &d)
    {
        // The log is emptied first, so the last entry belongs to this post. "<silent>" keeps a
        // refusal without a message apart from a success, which returns an empty string.
        // Exceptions of another type are not caught and fail the test.
        mensagens.clear();
        try {
            d.post();
            return {};
        } catch (const krd::SilentAbort &) {
            return mensagens.log().isEmpty() ? QStringLiteral("<silent>") : mensagens.log().last().text;
        }
    }

    // What python3-dbfread reads of one column of a file, one value a line.
    QStringList lidoPorFora(const QString &arquivo, const QString &coluna)
    {
        // The connection lets go of its tables through m, so m has to be alive whenever this is
        // called.
        m->db->releaseTables();
        QProcess py;
        py.start("/usr/bin/python3", {"-c",
                                      "import sys, dbfread\n"
                                      "for r in dbfread.DBF(sys.argv[1]): print(r[sys.argv[2]])",
                                      caminho(arquivo), coluna});
        EXPECT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        // Empty lines are dropped. A record whose column is blank therefore disappears from the
        // list, and the lists of two columns match by position only when both are filled in each
        // record.
        return QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // Starts a new bank and leaves it in Insert for the caller to post. A null argument leaves its
    // column untouched, which is not the same as storing an empty text.
    void novoBanco(const char *banco, const char *agencia)
    {
        cad->Qry_Bancos.append();
        auto *f = cad->Qry_Bancos.fieldByName("NUMBANCO");
        if (banco)
            f->setValue(QString::fromUtf8(banco));
        if (agencia)
            cad->Qry_Bancos.fieldByName("NUMAGENCIA")->setValue(QString::fromUtf8(agencia));
        cad->Qry_Bancos.fieldByName("NOMEBANCO")->setValue("BANCO TESTE");
        cad->Qry_Bancos.fieldByName("NOMAGENCIA")->setValue("CENTRO");
    }
};

// ---- Banks ----

TEST_F(Validacao, NewBankIsZeroFilledAndItsDuplicateRefused)
{
    cad->Qry_Bancos.open();
    ouveFoco(cad->Qry_Bancos);
    // The numbers are filled with zeros in the record itself, to three digits for the bank and
    // five for the agency: "1" becomes 001 and "12" becomes 00012.
    novoBanco("1", "12");
    EXPECT_EQ(posta(cad->Qry_Bancos), "");
    EXPECT_EQ(cad->Qry_Bancos.fieldByName("NUMBANCO")->asString(), "001");
    EXPECT_EQ(cad->Qry_Bancos.fieldByName("NUMAGENCIA")->asString(), "00012");

    novoBanco("001", "00012");
    EXPECT_EQ(posta(cad->Qry_Bancos),
              u("Operação inválida (Número do Banco e Número da Agência) já existe neste cadastro!!!"));
    EXPECT_EQ(mensagens.log().last().kind, 4);
    EXPECT_EQ(cad->Qry_Bancos.state(), ds::State::Insert) << "the refused record stays as typed";
    // The refused record is still being inserted, so it is dropped before the cursor moves to the
    // stored bank.
    cad->Qry_Bancos.cancel();

    // A change of a stored bank is not checked for duplicates.
    ASSERT_TRUE(cad->Qry_Bancos.locate("NUMBANCO;NUMAGENCIA", QVariantList{"001", "00012"}));
    cad->Qry_Bancos.edit();
    cad->Qry_Bancos.fieldByName("NOMEBANCO")->setValue("OUTRO NOME");
    EXPECT_EQ(posta(cad->Qry_Bancos), "");

    const QStringList bancos = lidoPorFora("KRDD9911.DBF", "NUMBANCO");
    const QStringList agencias = lidoPorFora("KRDD9911.DBF", "NUMAGENCIA");
    const QStringList nomes = lidoPorFora("KRDD9911.DBF", "NOMEBANCO");
    ASSERT_EQ(bancos.size(), agencias.size());
    // Counts the key as the outside reader sees it. Exactly one match shows that the refused
    // duplicate did not reach the file, and its new name shows that the edit changed that record
    // in place.
    int achados = 0;
    for (int i = 0; i < bancos.size(); ++i)
        if (bancos[i] == "001" && agencias[i] == "00012") {
            ++achados;
            EXPECT_EQ(nomes[i], "OUTRO NOME");
        }
    EXPECT_EQ(achados, 1);
}

TEST_F(Validacao, BankRefusalsStopAtTheFirstFailingCheck)
{
    // Several cases break more than one rule, so the message tells the order of the checks: bank
    // code, bank name, agency code, agency name. The second has both a wrong code and no name, and
    // only the code is reported. A null leaves its column unset.
    const struct {
        const char *banco, *nome, *agencia, *nomeAgencia;
        const char *mensagem, *foco;
    } casos[] = {
        {nullptr, "B", "1", "A", "Código do Banco não foi informado !!!", "NUMBANCO"},
        {"1A", nullptr, "1", "A", "Código do Banco inválido", "NUMBANCO"},
        {"1", nullptr, nullptr, nullptr, "Nome do Banco não foi informado !!!", "NOMEBANCO"},
        {"1", "B", nullptr, nullptr, "Código da Agência não foi informado !!!", "NUMAGENCIA"},
        {"1", "B", "12-3", nullptr, "Código da Agência inválido", "NUMAGENCIA"},
        {"1", "B", "1", nullptr, "Nome da Agência não foi informado !!!", "NOMAGENCIA"},
    };
    cad->Qry_Bancos.open();
    ouveFoco(cad->Qry_Bancos);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        cad->Qry_Bancos.append();
        const auto poe = [&](const char *coluna, const char *v) {
            if (v)
                cad->Qry_Bancos.fieldByName(coluna)->setValue(u(v));
        };
        poe("NUMBANCO", c.banco);
        poe("NOMEBANCO", c.nome);
        poe("NUMAGENCIA", c.agencia);
        poe("NOMAGENCIA", c.nomeAgencia);
        // Forgets the column of the previous case, so the list holds just what this post asked to
        // focus.
        focos.clear();
        EXPECT_EQ(posta(cad->Qry_Bancos), u(c.mensagem));
        EXPECT_EQ(mensagens.log().size(), 1) << "one message only";
        EXPECT_EQ(focos, QStringList{c.foco});
        cad->Qry_Bancos.cancel();
    }
}

TEST_F(Validacao, BankWithAnAgreementIsNotDeleted)
{
    cad->Qry_Bancos.open();
    novoBanco("237", "1234");
    ASSERT_EQ(posta(cad->Qry_Bancos), "");
    {
        auto t = abre("KRDW9940.DBF");
        QList<QVariant> r(t->fields().size());
        r[t->fieldIndex("IDSEQ")] = "001";
        r[t->fieldIndex("CODBANCO")] = "237";
        // Bank 237 was typed with agency "1234" and stored as 01234. The agreement carries that
        // zero-filled form, because the deletion looks for the agency as it is stored.
        r[t->fieldIndex("CODAGENCIA")] = "01234";
        t->append(r);
    }
    const int antes = cad->Qry_Bancos.recordCount();
    mensagens.clear();
    EXPECT_THROW(cad->Qry_Bancos.remove(), krd::SilentAbort);
    EXPECT_EQ(mensagens.log(),
              (QList<Entry>{{4, u("operação inválida ha registro na tabela de convênios")}}));
    EXPECT_EQ(cad->Qry_Bancos.recordCount(), antes);

    // Another agency of the same bank has no agreement: it goes.
    novoBanco("237", "999");
    // The new bank is the current row after its post, so the remove() below acts on it and the
    // count returns to what it was.
    ASSERT_EQ(posta(cad->Qry_Bancos), "");
    EXPECT_NO_THROW(cad->Qry_Bancos.remove());
    EXPECT_EQ(cad->Qry_Bancos.recordCount(), antes);
}

// ---- Payment agreements ----

TEST_F(Validacao, AgreementIsCompletedAndNumbered)
{
    // The first number expected below is 001, which holds only if no agreement is stored yet.
    ASSERT_EQ(abre("KRDW9940.DBF")->recordCount(), 0);
    sql::Query &q = cad->Qry_Convenios;
    q.open();
    ouveFoco(q);
    // Starts an agreement and leaves it unposted. A null name leaves NOMECONVE unset, which one of
    // the refusals below needs.
    const auto novo = [&](const char *conta, const char *convenio, const char *nome) {
        q.append();
        q.fieldByName("CODBANCO")->setValue("001");
        q.fieldByName("CODAGENCIA")->setValue("00012");
        q.fieldByName("NUMCONTA")->setValue(u(conta));
        q.fieldByName("CODCONVENI")->setValue(u(convenio));
        q.fieldByName("NUMGRUPO")->setValue("7");
        q.fieldByName("CODORGAO")->setValue("123");
        if (nome)
            q.fieldByName("NOMECONVE")->setValue(u(nome));
    };
    // The letter at the end counts as part of the account's width: "12345X" becomes 000012345X,
    // ten characters. The agreement is filled to six, the group and the organ to eight.
    novo("12345X", "12", "FOLHA");
    EXPECT_EQ(posta(q), "");
    EXPECT_EQ(q.fieldByName("IDSEQ")->asString(), "001");
    EXPECT_EQ(q.fieldByName("NUMCONTA")->asString(), "000012345X");
    EXPECT_EQ(q.fieldByName("CODCONVENI")->asString(), "000012");
    EXPECT_EQ(q.fieldByName("NUMGRUPO")->asString(), "00000007");
    EXPECT_EQ(q.fieldByName("CODORGAO")->asString(), "00000123");
    EXPECT_EQ(lidoPorFora("KRDW9940.DBF", "NUMCONTA"), QStringList{"000012345X"});

    // The same account and agreement again.
    novo("12345X", "000012", "FOLHA 2");
    // Typed as "000012" this time and as "12" before: both end up as the same six digits, so the
    // pair of account and agreement is already stored.
    EXPECT_EQ(posta(q),
              u("Operação inválida (Número da Conta e Número do Convênio) já existe neste cadastro"));
    q.cancel();

    // A refusal keeps what was already zero-filled.
    novo("777Y", "34", nullptr);
    focos.clear();
    EXPECT_EQ(posta(q), u("Descrição da Conta não foi informado Cadastro de Convênio "));
    EXPECT_EQ(focos, QStringList{"NOMECONVE"});
    EXPECT_EQ(q.fieldByName("NUMCONTA")->asString(), "000000777Y");
    EXPECT_EQ(q.fieldByName("CODCONVENI")->asString(), "000034");
    q.fieldByName("NOMECONVE")->setValue("OUTRA");
    EXPECT_EQ(posta(q), "");
    // The refused posts used up no number, so the second stored agreement follows directly on 001.
    EXPECT_EQ(q.fieldByName("IDSEQ")->asString(), "002");

    // A letter is accepted as the last character of the account, after at least one digit: 12345X
    // passed above, while 12A45X and X alone are refused. A minus sign is not a digit either, so
    // -12 is an invalid agreement number and not a negative one.
    const struct {
        const char *conta, *convenio;
        const char *mensagem;
    } recusas[] = {
        {"12A45X", "1", "Número da Conta inválido"},
        {"X", "1", "Número da Conta inválido"},
        {"", "1", "Número da conta não foi informado Cadastro de Convênio "},
        {"1X", "", "Número do Convênio não foi informado Cadastro de Convênio "},
        {"1X", "-12", "Número do Convênio inválido"},
    };
    for (const auto &c : recusas) {
        SCOPED_TRACE(c.mensagem);
        novo(c.conta, c.convenio, "X");
        EXPECT_EQ(posta(q), u(c.mensagem));
        EXPECT_EQ(mensagens.log().last().kind, 4);
        q.cancel();
    }
    q.close();
    EXPECT_EQ(abre("KRDW9940.DBF")->recordCount(), 2);
}

// Started by the test below in processes of their own.
TEST(ValidacaoProcesso, GravaConvenios)
{
    // The variable is set by the test that starts the child processes. In an ordinary run of the
    // suite it is missing, and this test skips itself instead of writing anywhere.
    const QString pasta = qEnvironmentVariable("KRD_TESTE_PASTA");
    if (pasta.isEmpty())
        GTEST_SKIP() << "run by ConcurrentWorkstationsNeverShareAnAgreementNumber";
    krd::ScriptedMessages mensagens;
    const QString sinal = pasta + "/PARTIDA";
    // Both children wait for the same file, so they start numbering at about the same time and
    // really compete. Without it the first could be done before the second begins.
    while (!QFile::exists(sinal))
        QThread::msleep(2);
    gravaConvenios(pasta, qEnvironmentVariableIntValue("KRD_TESTE_PROCESSO"), 25);
    EXPECT_TRUE(mensagens.log().isEmpty()) << mensagens.texts().join('\n').toStdString();
}

TEST_F(Validacao, ConcurrentWorkstationsNeverShareAnAgreementNumber)
{
    m.reset(); // this process holds nothing of the folder
    QList<QProcess *> processos;
    for (int k = 1; k <= 2; ++k) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KRD_TESTE_PASTA", demo.databaseFolder);
        env.insert("KRD_TESTE_PROCESSO", QString::number(k));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // Runs this same test program again, limited to the one test that writes the agreements.
        // The path is particular to Linux.
        p->start("/proc/self/exe", {"--gtest_filter=ValidacaoProcesso.GravaConvenios"});
        ASSERT_TRUE(p->waitForStarted(10000));
        processos << p;
    }
    // Created after both children are known to have started. It releases them together, and its
    // content does not matter.
    QFile sinal(demo.databaseFolder + "/PARTIDA");
    ASSERT_TRUE(sinal.open(QIODevice::WriteOnly));
    sinal.close();
    for (QProcess *p : processos) {
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        delete p;
    }
    // lidoPorFora works through m, so the module is built again before the file is read.
    m = std::make_unique<Modulo>(demo.databaseFolder);
    const QStringList idseq = lidoPorFora("KRDW9940.DBF", "IDSEQ");
    // Two processes with 25 agreements each make 50 rows. The set drops repeated values, so it
    // still has 50 members only if no number was given twice.
    EXPECT_EQ(idseq.size(), 50);
    EXPECT_EQ(QSet<QString>(idseq.begin(), idseq.end()).size(), 50) << idseq.join(' ').toStdString();
    EXPECT_TRUE(idseq.contains("050"));
}

// ---- Departments ----

TEST_F(Validacao, DepartmentOrganCodesFoldIntoTheAccountingNumberInPara)
{
    // In PA the number is made of the UG part, one blank and the UO part. The blank stays even if
    // one side is empty, hence "UG=0000123 " and " UO=0000045". In CE the stored text is kept,
    // whatever the two codes are.
    const struct {
        const char *uf, *ug, *uo, *numcontab;
    } casos[] = {
        {"PA", "0000123", "", "UG=0000123 "},
        {"PA", "0000123", "0000045", "UG=0000123 UO=0000045"},
        {"PA", "", "0000045", " UO=0000045"},
        {"CE", "0000123", "0000045", "ANTES"},
    };
    cad->Qry_Lotacoes.open();
    ASSERT_FALSE(cad->Qry_Lotacoes.isEmpty());
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.uf) + c.ug + "/" + c.uo);
        m->sessao.setUF(c.uf);
        cad->Qry_Lotacoes.edit();
        cad->Qry_Lotacoes.fieldByName("NUMCONTAB")->setValue("ANTES");
        cad->ValorUG = c.ug;
        cad->ValorUO = c.uo;
        // What the post stores, before the file trims its trailing blanks.
        QString visto;
        // Wraps the module's own handler: it runs first, then the text it built is read while
        // still in the record. The original is put back after each post, since otherwise every
        // case would wrap the wrapper of the one before.
        const auto antes = cad->Qry_Lotacoes.beforePost;
        cad->Qry_Lotacoes.beforePost = [&](ds::DataSet &d) {
            antes(d);
            visto = d.fieldByName("NUMCONTAB")->asString();
        };
        EXPECT_EQ(posta(cad->Qry_Lotacoes), "");
        cad->Qry_Lotacoes.beforePost = antes;
        EXPECT_EQ(visto, c.numcontab);
        // The post uses up both codes, also in CE where they do not enter the number. That way
        // they cannot carry over to the next department.
        EXPECT_TRUE(cad->ValorUG.isEmpty());
        EXPECT_TRUE(cad->ValorUO.isEmpty());
    }
}

// ---- Daily allowances ----

class Diarias : public Validacao {
protected:
    QString matricula;

    void SetUp() override
    {
        Validacao::SetUp();
        // New allowances take their MATRICULA from this list's current row, so it is opened before
        // the allowances.
        cad->Qry_ConsPessoal.open();
        matricula = cad->Qry_ConsPessoal.fieldByName("MATRICULA")->asString();
        cad->Qry_Diarias.open();
        ouveFoco(cad->Qry_Diarias);
    }

    // Starts an allowance of 3 days at 120.50 and leaves it unposted. The reference is May 2009
    // unless the caller says otherwise. An invalid payment date means none, and DATEMPENHO is then
    // left alone.
    void nova(const QDate &inicio, const QDate &fim, const QDate &pagamento, const char *mes = "05",
              const char *ano = "2009")
    {
        sql::Query &q = cad->Qry_Diarias;
        q.append();
        q.fieldByName("MESDIARIAS")->setValue(mes);
        q.fieldByName("ANODIARIAS")->setValue(ano);
        q.fieldByName("DTINICIO")->setValue(inicio);
        q.fieldByName("DTFIM")->setValue(fim);
        q.fieldByName("NUMDIARIAS")->setValue(3);
        q.fieldByName("VALDIARIAS")->setValue(120.5);
        if (pagamento.isValid())
            q.fieldByName("DATEMPENHO")->setValue(pagamento);
    }
};

TEST_F(Diarias, DatesAreCheckedInTheirOrder)
{
    // Each refused case breaks one rule: an arrival in April against the reference month May, an
    // end one day before the start, an act one day after the start. The last one sits on the
    // limits and passes: the act falls on the start day, and April 2010 is later than May 2009,
    // because the year counts before the month.
    const struct {
        QDate ato, inicio, fim;
        const char *mensagem, *foco;
    } casos[] = {
        {{},
         {2009, 4, 1},
         {2009, 4, 10},
         "O Mês da data de Chegada não pode ser Menor que a referência!",
         "DTFIM"},
        {{}, {2009, 5, 10}, {2009, 5, 9}, "Data Final da Diária não pode menor que Inicial!", "DTFIM"},
        {{2009, 5, 11},
         {2009, 5, 10},
         {2009, 5, 12},
         "Data do Ato não pode ser superior a data Inicial!",
         "DTATO"},
        {{2009, 5, 10}, {2009, 5, 10}, {2010, 4, 10}, "", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        nova(c.inicio, c.fim, {});
        if (c.ato.isValid())
            cad->Qry_Diarias.fieldByName("DTATO")->setValue(c.ato);
        focos.clear();
        EXPECT_EQ(posta(cad->Qry_Diarias), u(c.mensagem));
        if (c.foco) {
            EXPECT_EQ(mensagens.log().last().kind, 6);
            EXPECT_EQ(focos, QStringList{c.foco});
            // Refused records are cancelled so that the next append starts clean. The accepted one
            // stays current, and the check after the loop reads its VALOR: 3 x 120.5 = 361.5.
            cad->Qry_Diarias.cancel();
        }
    }
    EXPECT_DOUBLE_EQ(cad->Qry_Diarias.fieldByName("VALOR")->asFloat(), 361.5);
}

TEST_F(Diarias, PaymentDateIsUniquePerEmployeeButAChangeIsNotItsOwnDuplicate)
{
    const QDate pagamento(2009, 5, 20);
    nova({2009, 5, 10}, {2009, 5, 12}, pagamento);
    ASSERT_EQ(posta(cad->Qry_Diarias), "");
    nova({2009, 5, 14}, {2009, 5, 15}, pagamento);
    EXPECT_EQ(posta(cad->Qry_Diarias), u("Data do Pagamento da diária duplicada!"));
    cad->Qry_Diarias.cancel();

    // The stored allowance changed, its payment date kept.
    ASSERT_TRUE(cad->Qry_Diarias.locate("DATEMPENHO", pagamento));
    // The duplicate search has to leave out the record being edited. Otherwise its own payment
    // date would be found, and a stored allowance could not be changed any more.
    cad->Qry_Diarias.edit();
    cad->Qry_Diarias.fieldByName("NUMDIARIAS")->setValue(4);
    EXPECT_EQ(posta(cad->Qry_Diarias), "");
    // VALOR is worked out again at each accepted post: 4 x 120.5 = 482.
    EXPECT_DOUBLE_EQ(cad->Qry_Diarias.fieldByName("VALOR")->asFloat(), 482.0);

    // A second allowance moved onto the first one's payment date is still a duplicate.
    nova({2009, 5, 14}, {2009, 5, 15}, QDate(2009, 5, 21));
    ASSERT_EQ(posta(cad->Qry_Diarias), "");
    cad->Qry_Diarias.edit();
    cad->Qry_Diarias.fieldByName("DATEMPENHO")->setValue(pagamento);
    EXPECT_EQ(posta(cad->Qry_Diarias), u("Data do Pagamento da diária duplicada!"));
    cad->Qry_Diarias.cancel();
    // The checks must not leave this helper query open behind them, after a refusal either.
    EXPECT_FALSE(cad->Qry_Auxiliar.active());
}

// ---- Dependants ----

TEST_F(Validacao, DependantGetsTheMonthAndYearOfItsAgeLimits)
{
    ds::Table &t = cad->Tab_Dependentes;
    t.open();
    ouveFoco(t);
    // The employee's key comes from this function, so the new dependant carries it without the
    // test setting MATRICULA, as checked below.
    cad->matriculaFuncionario = [] { return QStringLiteral("000123-4"); };
    QString limiteSF = "14", limiteIR = "21";
    // The limits are texts, as a window would hand them over, so they may be unreadable. The
    // functions capture the variables by reference, which lets the test change a limit between two
    // posts of the same record.
    cad->idadeSF = [&] { return limiteSF; };
    cad->idadeIR = [&] { return limiteIR; };
    const auto novo = [&](const char *sexo, const char *parentesco, bool nascido) {
        t.append();
        if (nascido)
            t.fieldByName("NASCDEP")->setValue(QDate(2001, 3, 15));
        t.fieldByName("SEXO")->setValue(u(sexo));
        t.fieldByName("PARENT")->setValue(u(parentesco));
        t.fieldByName("DEPSF")->setValue(true);
        t.fieldByName("DEPIR")->setValue(true);
    };
    // For the sex a code of "0" means not given, just as an empty one does, and "0" has the same
    // meaning for the relationship. The birth date is checked before both.
    const struct {
        const char *sexo, *parentesco;
        bool nascido;
        const char *mensagem, *foco;
    } recusas[] = {
        {"1", "F", false, "Data de nascimento não informada!!!", "NASCDEP"},
        {"0", "F", true, "Sexo não informado!!!", "SEXO"},
        {"", "F", true, "Sexo não informado!!!", "SEXO"},
        {"2", "0", true, "Parentesco não informado!!!", "PARENT"},
    };
    for (const auto &c : recusas) {
        SCOPED_TRACE(c.mensagem);
        novo(c.sexo, c.parentesco, c.nascido);
        focos.clear();
        EXPECT_EQ(posta(t), u(c.mensagem));
        EXPECT_EQ(mensagens.log().last().kind, 4);
        EXPECT_EQ(focos, QStringList{c.foco});
        t.cancel();
    }
    novo("1", "F", true);
    // A limit that is not a number refuses the post but keeps the record in Insert, so mending the
    // limit and posting again is enough.
    limiteSF = "quatorze";
    EXPECT_EQ(posta(t), u("Idade limite do Salário Família não informada ou inválida!!!"));
    limiteSF = "14";
    EXPECT_EQ(posta(t), "");
    // The text is the birth month followed by the birth year plus the limit. March 2001 with 14
    // gives 032015, and with 21 gives 032022.
    EXPECT_EQ(t.fieldByName("BAIXASF")->asString(), "032015");
    EXPECT_EQ(t.fieldByName("BAIXAIR")->asString(), "032022");
    EXPECT_EQ(t.fieldByName("MATRICULA")->asString(), "000123-4");

    // No window asking for the ages: the stored month and year stay.
    cad->idadeSF = nullptr;
    cad->idadeIR = nullptr;
    t.edit();
    // With a limit of 14 this birth date would give 072016. The functions are gone, so nothing is
    // worked out and the old 032015 has to stay.
    t.fieldByName("NASCDEP")->setValue(QDate(2002, 7, 1));
    EXPECT_EQ(posta(t), "");
    EXPECT_EQ(t.fieldByName("BAIXASF")->asString(), "032015");
}

// ---- Vacations ----

TEST_F(Validacao, VacationNeedsItsPeriodsAndItsDeletionIsConfirmed)
{
    sql::Query &q = cad->Qry_Ferias;
    cad->Qry_ConsPessoal.open();
    q.open();
    ouveFoco(q);
    // One record goes through all the refusals. A refused post leaves it in Insert with its
    // values, so the following lines mend or break single columns instead of filling it again.
    q.append();
    q.fieldByName("AQUIS1")->setValue(QDate(2008, 1, 1));
    q.fieldByName("AQUIS2")->setValue(QDate(2008, 12, 31));
    q.fieldByName("GOZO1")->setValue(QDate(2009, 1, 5));
    EXPECT_EQ(posta(q), u("Período de gozo  deve ser informado!!!"));
    EXPECT_EQ(mensagens.log().last().kind, 6);
    EXPECT_EQ(focos, QStringList{"GOZO2"});
    // GOZO2 is still empty as well, yet the message is about the acquisition period: that one is
    // checked before the period of enjoyment, and the year and month after both.
    q.fieldByName("AQUIS2")->clear();
    EXPECT_EQ(posta(q), u("Período Aquisitivo  deve ser informado!!!"));
    q.fieldByName("AQUIS2")->setValue(QDate(2008, 12, 31));
    q.fieldByName("GOZO2")->setValue(QDate(2009, 2, 3));
    q.fieldByName("MESFERIAS")->clear();
    EXPECT_EQ(posta(q), u("Ano e mês deve ser informado!!!"));
    q.fieldByName("MESFERIAS")->setValue("01");
    ASSERT_EQ(posta(q), "");
    const int linhas = q.recordCount();

    // The answer has to be set before remove() asks. "No" ends the deletion in SilentAbort and
    // keeps the row; "yes" lets it go.
    mensagens.answer(krd::mrNo);
    EXPECT_THROW(q.remove(), krd::SilentAbort);
    EXPECT_EQ(mensagens.log().last(), (Entry{1, u("Deseja realmente excluir ? ")}));
    EXPECT_EQ(q.recordCount(), linhas);
    mensagens.answer(krd::mrYes);
    EXPECT_NO_THROW(q.remove());
    EXPECT_EQ(q.recordCount(), linhas - 1);
}

// ---- Leaves ----

TEST(RetiraPalavraSituacao, OnlyTheWordItselfGoesOnce)
{
    // What stands before the word and what stands after it are judged differently. A digit behind
    // protects it (DISPOSICAO2), a digit in front does not (/2MEDICA). A slash in front protects
    // it (R/INSS), a slash behind does not (MEDICA/2). A letter in front protects it too. The
    // first occurrence that qualifies is cut out, and the blanks around it stay. An empty word or
    // an empty text changes nothing.
    const struct {
        const char *obs, *palavra, *resultado;
    } casos[] = {
        {"MEDICA/2", "MEDICA", "/2"},
        {"MEDICA MEDICA", "MEDICA", " MEDICA"},
        {"/2MEDICA", "MEDICA", "/2"},
        {"DISPOSICAO2/2", "DISPOSICAO", "DISPOSICAO2/2"},
        {"DISPOSICAO2 DISPOSICAO", "DISPOSICAO", "DISPOSICAO2 "},
        {"R/INSS INSS", "INSS", "R/INSS "},
        {"AGAPOSENTADORIA", "APOSENTADORIA", "AGAPOSENTADORIA"},
        {"SAUDE", "", "SAUDE"},
        {"", "SAUDE", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(krd::RetiraPalavraSituacao(u(c.obs), u(c.palavra)), u(c.resultado))
            << c.obs << " - " << c.palavra;
}

TEST_F(Validacao, DeletingALeaveTakesItsTagOutOfTheMonthRecord)
{
    auto folha = abre("KRDD0102.JAN");
    const int fObs = folha->fieldIndex("OBS");
    const int fMat = folha->fieldIndex("MATRICULA");
    const QString matricula = folha->value(1, fMat).toString();
    const auto obsDaFolha = [&] {
        // The tag is removed through the module's connection, while this handle stays open all the
        // time. Tables are released and the handle refreshed first, so the value read is the one
        // now in the file.
        m->db->releaseTables();
        folha->refresh();
        return folha->value(1, fObs).toString();
    };
    const struct {
        const char *obs, *codigo, *depois;
    } casos[] = {
        {"MEDICA/2", "15", "/2"},                 // Licença Medica
        {"DISPOSICAO2/2", "08", "DISPOSICAO2/2"}, // Disposição sem Ônus: not its word
        {"RESCISAO DEMISSAO MEDICA", "15", "RESCISAO DEMISSAO MEDICA"}, // a dismissed servant keeps it
        {"GESTANTE/1", "15", "GESTANTE/1"},                             // another leave's word
    };
    sql::Query &q = cad->Qry_Afastamento;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.obs);
        // Written anew for each case, because the deletion in the case before may have changed it.
        folha->setValue(1, fObs, u(c.obs));
        q.open();
        q.append();
        q.fieldByName("MATRICULA")->setValue(matricula);
        q.fieldByName("CODAFAST")->setValue(u(c.codigo));
        q.fieldByName("DTINICIO")->setValue(QDate(2007, 1, 2));
        q.post();
        EXPECT_NO_THROW(q.remove());
        q.close();
        EXPECT_EQ(obsDaFolha(), u(c.depois));
    }
    // The month's record is reached in the course of a deletion, and the payroll query must not be
    // left open afterwards.
    EXPECT_FALSE(cad->Qry_Folha.active());
}

// ---- The 13th salary ----

class Decimo : public Validacao {
protected:
    QString matricula;
    // Counts how often the module asks for the tax tables, so a test can prove that a post did
    // without them.
    int carregamentos = 0;

    void SetUp() override
    {
        Validacao::SetUp();
        auto pessoal = abre("KRDD0101.JAN");
        matricula = pessoal->value(1, pessoal->fieldIndex("MATRICULA")).toString();
        // The demo's January tables, as the payroll layer loads them: INSS ceiling 318.37; IRRF exempt,
        // 15 % - 197.05, 27.5 % - 525.19.
        cad->carregaTabelasTributos = [this] {
            ++carregamentos;
            // Leaves the dataset with exactly one row holding the given values. A dataset that is
            // already open is emptied and a closed one is created, so the loader can be called
            // more than once.
            const auto um = [](ds::MemDataSet &m, const QList<std::pair<const char *, double>> &v) {
                if (m.active())
                    m.emptyDataSet();
                else
                    m.createDataSet();
                m.append();
                for (const auto &[n, x] : v)
                    m.fieldByName(n)->setValue(x);
                m.post();
            };
            um(cad->CDS_TabINSS, {{"DeduMax", 318.37}});
            um(cad->CDS_TabIRRF, {{"Aliq1", 0},
                                  {"Deduc1", 0},
                                  {"Aliq2", 15},
                                  {"Deduc2", 197.05},
                                  {"Aliq3", 27.5},
                                  {"Deduc3", 525.19}});
        };
        abreDecimo();
    }

    // The parameter is set while the query is closed, so that the open selects with it. Reopening
    // also makes the module work out the displayed percentage again from the stored figures, which
    // the tests on the advance rely on.
    void abreDecimo()
    {
        cad->Qry_Decimo.close();
        cad->Qry_Decimo.paramByName("MATRICULA").setAsString(matricula);
        cad->Qry_Decimo.open();
    }
    double valor(const char *coluna) { return cad->Qry_Decimo.fieldByName(coluna)->asFloat(); }
    void poe(const char *coluna, double v) { cad->Qry_Decimo.fieldByName(coluna)->setValue(v); }
};

TEST_F(Decimo, AdvanceKeepsThePercentageTyped)
{
    int avisos = 0;
    cad->percentualAdiantamentoAlterado = [&] { ++avisos; };
    EXPECT_TRUE(cad->Qry_Decimo.isEmpty());
    cad->Qry_Decimo.append();
    // The percentage is open for typing while the new record is being inserted, and locked again
    // once it has been posted.
    EXPECT_TRUE(cad->PercentualAdiantamentoEditavel);
    cad->Qry_Decimo.fieldByName("MATRICULA")->setValue(matricula);
    poe("SALARIO1", 1200);
    poe("AVOS1", 10);
    cad->PercentualAdiantamento = "50";
    ASSERT_EQ(posta(cad->Qry_Decimo), "");
    EXPECT_FALSE(cad->PercentualAdiantamentoEditavel);
    // The advance is the salary by twelfths, then the percentage: 1200 / 12 x 10 = 1000, and 50 %
    // of that is 500.
    EXPECT_DOUBLE_EQ(valor("ADIANTA13"), 500);
    EXPECT_EQ(valor("FGTS13A"), 1) << "the working month";
    EXPECT_EQ(cad->Qry_Decimo.fieldByName("CALC_MESADIANTA")->asString(), "JAN/2007");

    // Reopened: 50 again, and a later post of another column leaves the advance alone.
    cad->PercentualAdiantamento.clear();
    // The percentage was cleared by hand, so the 50 that returns can only come from the stored
    // figures: 500 out of 1000.
    abreDecimo();
    EXPECT_EQ(cad->PercentualAdiantamento, "50");
    EXPECT_GT(avisos, 0);
    cad->Qry_Decimo.edit();
    poe("OUTROSDESC", 10);
    poe("FGTS13A", 11);
    ASSERT_EQ(posta(cad->Qry_Decimo), "");
    EXPECT_DOUBLE_EQ(valor("ADIANTA13"), 500);
    EXPECT_EQ(valor("FGTS13A"), 11) << "a month already set stays";

    // A changed salary takes the advance again with the percentage shown.
    cad->Qry_Decimo.edit();
    poe("SALARIO1", 2400);
    ASSERT_EQ(posta(cad->Qry_Decimo), "");
    EXPECT_DOUBLE_EQ(valor("ADIANTA13"), 1000);
    cad->Qry_Decimo.edit();
    cad->PercentualAdiantamento = "33,33";
    ASSERT_EQ(posta(cad->Qry_Decimo), "");
    // The comma is the decimal sign. The base is now 2400 / 12 x 10 = 2000, and 33.33 % of it is
    // 666.60.
    EXPECT_NEAR(valor("ADIANTA13"), 666.6, 1e-9);
    abreDecimo();
    EXPECT_EQ(cad->PercentualAdiantamento, "33,33");

    cad->Qry_Decimo.edit();
    cad->PercentualAdiantamento = "meio";
    EXPECT_EQ(posta(cad->Qry_Decimo), u("Percentual do Adiantamento inválido!!!"));
    // An empty percentage is valid and means no advance: both the amount and its month go back to
    // 0. This differs from "meio", which cannot be read as a number and refuses the post.
    cad->PercentualAdiantamento = "";
    ASSERT_EQ(posta(cad->Qry_Decimo), "");
    EXPECT_EQ(valor("ADIANTA13"), 0);
    EXPECT_EQ(valor("FGTS13A"), 0);
    EXPECT_EQ(carregamentos, 0) << "no final payment, no tax table";
}

TEST_F(Decimo, FinalPaymentDeductions)
{
    cad->Qry_Decimo.append();
    cad->Qry_Decimo.fieldByName("MATRICULA")->setValue(matricula);
    poe("SALARIO2", 3000);
    poe("AVOS2", 12);
    // Put there to be overwritten: the post must replace it with the computed tax.
    poe("IRRF13", 99);
    ASSERT_EQ(posta(cad->Qry_Decimo), "");
    EXPECT_EQ(carregamentos, 1);
    EXPECT_DOUBLE_EQ(valor("SALARIO13"), 3000);
    EXPECT_DOUBLE_EQ(valor("INSS13"), 318.37) << "11 % of 3000 is above the ceiling";
    // Base 3000 - 318.37 = 2681.63 in the 27.5 % bracket.
    EXPECT_NEAR(valor("IRRF13"), 0.275 * 2681.63 - 525.19, 0.005);
    // In figures: 737.45 - 525.19 = 212.26 of tax, so the net is 3000 - 318.37 - 212.26 = 2469.37.
    // The tolerances leave room for rounding to the cent.
    EXPECT_NEAR(valor("LIQUIDO13"), 3000 - 318.37 - (0.275 * 2681.63 - 525.19), 0.01);

    // An exempt base: no income tax, whatever was there.
    cad->Qry_Decimo.edit();
    poe("SALARIO2", 1000);
    ASSERT_EQ(posta(cad->Qry_Decimo), "");
    // This time the contribution, 86.50, is far below the ceiling. The base of 913.50 falls in the
    // exempt bracket, so the tax of the previous post goes to 0 and the net equals the base.
    EXPECT_DOUBLE_EQ(valor("INSS13"), 86.5);
    EXPECT_EQ(valor("IRRF13"), 0);
    EXPECT_DOUBLE_EQ(valor("LIQUIDO13"), 913.5);

    // No final salary: the deductions and the net go, the gross stays.
    cad->Qry_Decimo.edit();
    poe("SALARIO2", 0);
    poe("FGTS13B", 12);
    poe("IMPOSTO13", 40);
    ASSERT_EQ(posta(cad->Qry_Decimo), "");
    EXPECT_DOUBLE_EQ(valor("SALARIO13"), 1000);
    // FGTS13B and IMPOSTO13 were given values just before the post and the others still had theirs
    // or were 0, so the zeros show a real reset. SALARIO13 keeps the 1000 of the post before.
    for (const char *c : {"FGTS13B", "INSS13", "IRRF13", "IMPOSTO13", "LIQUIDO13"})
        EXPECT_EQ(valor(c), 0) << c;

    // Read back by an independent reader.
    EXPECT_EQ(lidoPorFora("KRDD0114.D07", "SALARIO13"), QStringList{"1000.0"});
}

TEST_F(Decimo, ARateOutsideTheBracketsRefusesThePost)
{
    // The income tax table gets a row without any values, so no bracket in it carries the 27.5 %
    // that this salary leads to. The INSS table receives its ceiling, which lets the calculation
    // get as far as the tax.
    cad->carregaTabelasTributos = [this] {
        for (ds::MemDataSet *m : {&cad->CDS_TabINSS, &cad->CDS_TabIRRF}) {
            m->active() ? m->emptyDataSet() : m->createDataSet();
            m->append();
            m->post();
        }
        cad->CDS_TabINSS.edit();
        cad->CDS_TabINSS.fieldByName("DeduMax")->setValue(318.37);
        cad->CDS_TabINSS.post();
    };
    cad->Qry_Decimo.append();
    cad->Qry_Decimo.fieldByName("MATRICULA")->setValue(matricula);
    poe("SALARIO2", 3000);
    poe("AVOS2", 12);
    EXPECT_EQ(posta(cad->Qry_Decimo),
              u("A alíquota de IRRF de 27,5% não corresponde a nenhuma faixa da tabela do "
                "mês. Verifique a tabela de IRRF!!!"));
    // The refused record stays in Insert with its values, and the second half of the test posts
    // that same record again.
    EXPECT_EQ(cad->Qry_Decimo.state(), ds::State::Insert);

    // The INSS table is still open from before, so one missing table is enough for the refusal
    // when nobody can load it.
    cad->carregaTabelasTributos = nullptr;
    cad->CDS_TabIRRF.close();
    EXPECT_EQ(posta(cad->Qry_Decimo), u("Tabelas de INSS e IRRF do mês não carregadas!!!"));
}

TEST(CalculaFinalDecimo, InssIsCappedAndNeverNegative)
{
    // The rates are fixed at 11 % for INSS and 0 for IRRF, so each expected figure can be followed
    // by hand. 3000 would give 330 and stops at 318.37. 1200 with 6 twelfths is 600, which gives
    // 66. 100 less 500 is -400, and the contribution is 0 instead of -44.
    krd::TabelasDecimo t;
    t.deduMax = 318.37;
    t.aliquotaINSS = [](double) { return 11.0; };
    t.aliquotaIRRF = [](double) { return 0.0; };
    const struct {
        double salario2, avos2, outras, inss;
    } casos[] = {
        {1000, 12, 0, 110},
        {3000, 12, 0, 318.37},
        {1200, 6, 0, 66},
        {100, 12, -500, 0}, // other earnings turned negative: no credit
    };
    for (const auto &c : casos) {
        krd::DecimoTerceiro v;
        v.salario2 = c.salario2;
        v.avos2 = c.avos2;
        v.outrasVant = c.outras;
        EXPECT_FALSE(krd::CalculaFinalDecimo(v, t));
        EXPECT_NEAR(v.inss13, c.inss, 1e-9) << c.salario2;
    }
}

TEST(LeNumeroDigitado, TakesTheFormsTheWindowsShowAndTheRateRoutinesWrite)
{
    // With a comma present it is the decimal sign and the dots group thousands: "2.000,00" is
    // 2000. Without a comma the dot is the decimal sign: "7.65" is 7.65. Groups must have three
    // digits, so "1.23,00" has no value, and neither has a text with two commas. Blanks around the
    // number are ignored, and an empty text gives no value rather than 0.
    const std::pair<const char *, std::optional<double>> casos[] = {
        {"50", 50},          {"7,65", 7.65},       {"7.65", 7.65},      {"1.234,00", 1234},
        {"2.000,00", 2000},  {"1.234.567,8", 1234567.8}, {"-1.234,5", -1234.5}, {" 12,5 ", 12.5},
        {"1.23,00", std::nullopt}, {"1,234,00", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &[texto, esperado] : casos)
        EXPECT_EQ(krd::LeNumeroDigitado(QString::fromUtf8(texto)), esperado) << texto;
}

TEST(TextoPercentualAdiantamento, ShowsThePercentageTheAdvanceWasTakenWith)
{
    // The reverse of the advance calculation: 500 out of 1200 / 12 x 10 = 1000 is 50, and 333.30
    // out of 1000 is shown as "33,33". With 0 twelfths the whole salary is the base, so 300 out of
    // 1200 is 25. No advance shows "0", but without a salary there is nothing to divide by and the
    // text is empty.
    EXPECT_EQ(krd::TextoPercentualAdiantamento(500, 1200, 10), "50");
    EXPECT_EQ(krd::TextoPercentualAdiantamento(600, 1200, 12), "50");
    EXPECT_EQ(krd::TextoPercentualAdiantamento(333.3, 1200, 10), "33,33");
    EXPECT_EQ(krd::TextoPercentualAdiantamento(300, 1200, 0), "25");
    EXPECT_EQ(krd::TextoPercentualAdiantamento(0, 1200, 10), "0");
    EXPECT_EQ(krd::TextoPercentualAdiantamento(500, 0, 10), "");
}

} // namespace
