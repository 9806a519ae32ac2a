/*
 * Drives the TDM_Cad data module against a freshly generated demo database folder and checks what
 * its datasets show, refuse and leave on disk. The DmCad fixture publishes a session through the
 * global Frm_Principal, then opens a connection and builds the module on it, so each test starts
 * from files of its own. Tests act through the module's queries and then look at the result from
 * outside, through a second table handle or a Python reader in another process. Messages go to a
 * scripted recorder, so a refusal shows up as a thrown SilentAbort together with a log entry.
 */
#include "data/dm_cad.h"

#include "common/messages.h"
#include "data/catalog.h"
#include "data/demo.h"
#include "data/principal.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Session whose edit guard can be told to refuse: with recusaEdicao set, VerificaEdicao throws
// SilentAbort, which stops the edit being started. It is false by default, so tests that are not
// about the guard can edit freely.
class Sessao : public TPrincipal {
public:
    bool recusaEdicao = false;
    int verificacoes = 0;
    void VerificaEdicao() override
    {
        ++verificacoes;
        if (recusaEdicao)
            throw krd::SilentAbort();
    }
};

// Members are destroyed in reverse order of declaration: the module goes before the connection it
// was built on, and both go before the temporary folder that holds their files.
class DmCad : public ::testing::Test {
protected:
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    Sessao sessao;
    krd::ScriptedMessages mensagens;
    std::unique_ptr<sql::Connection> db;
    std::unique_ptr<TDM_Cad> cad;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Later checks depend on these arguments: five personnel rows are expected, and January
        // 2007 is the working month, with month files such as KRDD0101.JAN.
        demo = krd::createDemoInstallation(dir.path(), {5, 1, 7});
        // The module's constructor takes just the connection. The session is offered through this
        // global pointer, so it is set before the module is built.
        Frm_Principal = &sessao;
        ASSERT_TRUE(sessao.abrePasta(demo.databaseFolder));
        // Masks and code lists differ from one state to another. CE is the starting point, and a
        // test that needs another state sets it itself before the step that depends on it.
        sessao.setUF("CE");
        db = std::make_unique<sql::Connection>(demo.databaseFolder);
        cad = std::make_unique<TDM_Cad>(*db);
        cad->setPastaDados(demo.databaseFolder);
    }
    void TearDown() override
    {
        // The module works on the connection, so it is released first. The global is cleared last,
        // because sessao dies with the fixture and must not stay reachable through the pointer.
        cad.reset();
        db.reset();
        Frm_Principal = nullptr;
    }

    QString caminho(const QString &arquivo) const { return xbase::resolvePath(demo.databaseFolder, arquivo); }

    // Opens a handle of its own beside the module's connection. A test that packs the same file
    // afterwards has to let this handle go first: packing needs exclusive use, and an open shared
    // handle blocks it.
    std::unique_ptr<xbase::Table> abre(const QString &arquivo)
    {
        return xbase::Table::open(caminho(arquivo), xbase::OpenMode::Shared);
    }

    // Physical records of a file, deleted ones included.
    int fisicos(const QString &arquivo) { return abre(arquivo)->recordCount(); }

    // What an independent reader sees of a file: "<live records>/<deleted records>".
    QString lidoPorFora(const QString &arquivo)
    {
        // The connection gives up its hold on the tables first, so the other process reads the
        // files as they stand on disk.
        db->releaseTables();
        QProcess py;
        py.start("/usr/bin/python3", {"-c",
                                      "import sys, dbfread; t = dbfread.DBF(sys.argv[1], load=True);"
                                      "print('%d/%d' % (len(t.records), len(t.deleted)))",
                                      caminho(arquivo)});
        EXPECT_TRUE(py.waitForFinished(30000));
        // Standard error is appended to the answer, so a Python failure appears as text in the
        // failed comparison instead of as an unexplained empty string.
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed() + py.readAllStandardError();
    }

    // Writes an agreement straight into the file, past the module's checks and its numbering. That
    // lets a test store a fixed IDSEQ or an agency that no bank has. Columns not named here stay
    // null.
    void novoConvenio(const char *banco, const char *agencia, const char *idseq)
    {
        auto t = abre("KRDW9940.DBF");
        QList<QVariant> r(t->fields().size());
        r[t->fieldIndex("IDSEQ")] = idseq;
        r[t->fieldIndex("CODBANCO")] = banco;
        r[t->fieldIndex("CODAGENCIA")] = agencia;
        t->append(r);
    }
};

TEST_F(DmCad, EveryDefaultSelectionOpensOnTheDemo)
{
    for (sql::Query *q : {&cad->Qry_ConsultaPessoal, &cad->Qry_ConsPessoal, &cad->Qry_Pessoal,
                          &cad->Qry_ConsultaCargos, &cad->Qry_ConsultaLotacoes, &cad->Qry_Cargos,
                          &cad->Qry_Lotacoes, &cad->Qry_ConsultaEventos, &cad->Qry_Eventos, &cad->Qry_Ferias,
                          &cad->Qry_Afastamento, &cad->Qry_Diarias, &cad->Qry_ItemRemuneratorio,
                          &cad->Qry_Cliente, &cad->Qry_Rescisao, &cad->Qry_Bancos, &cad->Qry_ConsBancos}) {
        EXPECT_NO_THROW(q->open()) << q->name().toStdString();
        q->close();
    }
    // Opening without an error is not enough for this list: it must bring the demo's five rows,
    // and the first one must have CARGO filled.
    cad->Qry_ConsultaPessoal.open();
    EXPECT_EQ(cad->Qry_ConsultaPessoal.recordCount(), 5);
    EXPECT_FALSE(cad->Qry_ConsultaPessoal.fieldByName("CARGO")->asString().isEmpty());
}

// Checks what a dataset puts into a fresh record. Each append is cancelled, so nothing is written
// and the next case starts with the files unchanged.
TEST_F(DmCad, NewRecordDefaults)
{
    // The new records copy their keys from the row these lists stand on, so the lists must be open
    // before the appends. Qry_Pessoal follows Qry_ConsultaPessoal, whereas vacations, leaves,
    // remuneration items and allowances follow Qry_ConsPessoal.
    cad->Qry_ConsultaPessoal.open();
    cad->Qry_ConsPessoal.open();
    cad->Qry_ConsultaCargos.open();
    cad->Qry_ConsultaEventos.open();
    const QString servidor = cad->Qry_ConsultaPessoal.fieldByName("MATRICULA")->asString();
    const QString listado = cad->Qry_ConsPessoal.fieldByName("MATRICULA")->asString();
    const QString cargo = cad->Qry_ConsultaCargos.fieldByName("CODIGO")->asString();
    const QString evento = cad->Qry_ConsultaEventos.fieldByName("CODIGO")->asString();
    // The year defaults come from the computer's clock and not from the demo's 2007, so the
    // expected value is worked out at run time.
    const QString ano = QString::number(QDate::currentDate().year());
    ASSERT_FALSE(servidor.isEmpty());
    sessao.setMes("MAR");

    // Values are compared as variants, so a code is expected as text with its leading zeros and an
    // amount as a number: "000" for IDSEQ but 0.0 for VALOR.
    struct Caso {
        sql::Query *q;
        QList<std::pair<const char *, QVariant>> valores;
    } casos[] = {
        {&cad->Qry_Pessoal,
         {{"DEFICIENTE", "N"},
          {"NATURALIZA", "N"},
          {"CODNACION", "10"},
          {"TIPOADMIS", "1"},
          {"RAISCOR", "2"},
          {"RAISTRAB", "1"},
          {"MATRICULA", servidor}}},
        {&cad->Qry_Cargos, {{"CODIGO", cargo}, {"STATUS", "1"}}},
        {&cad->Qry_Eventos, {{"CODIGO", evento}, {"STATUS", "1"}}},
        // The working month's own code, not its place in the month list.
        {&cad->Qry_Ferias, {{"MATRICULA", listado}, {"ANOFERIAS", ano}, {"MESFERIAS", "03"}}},
        {&cad->Qry_Afastamento, {{"MATRICULA", listado}, {"ANOREF", ano}}},
        {&cad->Qry_ItemRemuneratorio, {{"MATRICULA", listado}}},
        {&cad->Qry_Diarias,
         {{"MATRICULA", listado}, {"ANODIARIAS", ano}, {"VALOR", 0.0}, {"VALDIARIAS", 0.0}}},
        {&cad->Qry_Convenios,
         {{"IDSEQ", "000"},
          {"TIPOCCTA", "1"},
          {"CODCOMPROM", 0.0},
          {"SEQARQREM", 0.0},
          {"NUMUTPGTO", 0.0},
          {"TIPOCONVE", "P"}}},
    };
    for (const Caso &c : casos) {
        c.q->open();
        c.q->append();
        for (const auto &[campo, valor] : c.valores)
            EXPECT_EQ(c.q->fieldByName(campo)->value(), valor) << c.q->name().toStdString() << " " << campo;
        c.q->cancel();
        c.q->close();
    }
    cad->Qry_Ferias.open();
    cad->Qry_Ferias.append();
    // The field shows the month's name while its value stays the code "03" checked in the table
    // above.
    EXPECT_EQ(cad->Qry_Ferias.fieldByName("MESFERIAS")->displayText(), u("Março"));
    cad->Qry_Ferias.cancel();
}

// The guard has to act before the record is opened: append throws, and the dataset must still be
// in Browse, not left halfway into Insert.
TEST_F(DmCad, TheEditGuardStopsEditsButNotTheAgreements)
{
    sessao.recusaEdicao = true;
    cad->Qry_Cargos.open();
    cad->Qry_Cursos.setSql("SELECT * FROM \"KRDW9905.DBF\" CURSOS");
    cad->Qry_Cursos.open();
    for (sql::Query *q : {&cad->Qry_Cargos, &cad->Qry_Cursos}) {
        EXPECT_THROW(q->append(), krd::SilentAbort) << q->name().toStdString();
        EXPECT_EQ(q->state(), ds::State::Browse);
    }
    // Opening the banks opens Qry_Convenios as their detail, which is why the append below needs
    // no open of its own. The guard still refuses at this point, and agreements are exempt from
    // it.
    cad->Qry_Bancos.open();
    EXPECT_NO_THROW(cad->Qry_Convenios.append());
    EXPECT_EQ(cad->Qry_Convenios.state(), ds::State::Insert);
    cad->Qry_Convenios.cancel();
}

// A posted bank must not wait in a cache. No update stays pending, the file has one more physical
// record, and the outside reader counts the same number with none deleted.
TEST_F(DmCad, BankPostReachesTheFileAtOnce)
{
    const int antes = fisicos("KRDD9911.DBF");
    cad->Qry_Bancos.open();
    cad->Qry_Bancos.append();
    cad->Qry_Bancos.fieldByName("NUMBANCO")->setValue("999");
    cad->Qry_Bancos.fieldByName("NUMAGENCIA")->setValue("00001");
    cad->Qry_Bancos.fieldByName("NOMEBANCO")->setValue("TESTE");
    cad->Qry_Bancos.fieldByName("NOMAGENCIA")->setValue("CENTRO");
    cad->Qry_Bancos.post();
    EXPECT_FALSE(cad->Qry_Bancos.updatesPending());
    EXPECT_EQ(fisicos("KRDD9911.DBF"), antes + 1);
    EXPECT_EQ(lidoPorFora("KRDD9911.DBF"), QString("%1/0").arg(antes + 1));
}

TEST_F(DmCad, AgreementsFollowTheBankAgency)
{
    cad->Qry_Bancos.open();
    const QString banco = cad->Qry_Bancos.fieldByName("NUMBANCO")->asString();
    const QString agencia = cad->Qry_Bancos.fieldByName("NUMAGENCIA")->asString();
    // Closed while the agreements go into the file, so that the next open selects them afresh.
    cad->Qry_Bancos.close();
    novoConvenio(banco.toLatin1(), agencia.toLatin1(), "001");
    novoConvenio(banco.toLatin1(), agencia.toLatin1(), "002");
    novoConvenio(banco.toLatin1(), "99999", "003");

    cad->Qry_Bancos.open();
    ASSERT_TRUE(cad->Qry_Convenios.active());
    // Of the three agreements two match both bank and agency; the third has the right bank but
    // agency 99999, so it does not count. Moving to the next bank selects again and finds none.
    EXPECT_EQ(cad->Qry_Convenios.recordCount(), 2);
    cad->Qry_Bancos.next();
    EXPECT_EQ(cad->Qry_Convenios.recordCount(), 0);

    // A stored bank row without a bank number (the checks refuse a new one) shows no agreement, not even
    // those stored under bank "999" agency "99999".
    novoConvenio("999", "99999", "004");
    cad->Qry_Bancos.close();
    {
        auto t = abre("KRDD9911.DBF");
        QList<QVariant> r(t->fields().size());
        r[t->fieldIndex("NOMEBANCO")] = "SEM NUMERO";
        t->append(r);
    }
    cad->Qry_Bancos.open();
    cad->Qry_Bancos.first();
    // Going back to the first bank proves that the detail still fills. The 0 expected after last()
    // then comes from the bank without a number, not from a detail that stopped following.
    ASSERT_EQ(cad->Qry_Convenios.recordCount(), 2);
    cad->Qry_Bancos.last();
    EXPECT_TRUE(cad->Qry_Bancos.fieldByName("NUMBANCO")->isNull());
    ASSERT_TRUE(cad->Qry_Convenios.active());
    EXPECT_EQ(cad->Qry_Convenios.recordCount(), 0) << "the stand-in bank must find nothing";
}

// With the agreements file gone, the opening must end in SilentAbort, leave the query closed and
// log a message of kind 4 that tells the user what to do.
TEST_F(DmCad, MissingAgreementsTableStopsTheOpening)
{
    xbase::Table::remove(caminho("KRDW9940.DBF"));
    EXPECT_THROW(cad->Qry_Convenios.open(), krd::SilentAbort);
    EXPECT_FALSE(cad->Qry_Convenios.active());
    ASSERT_FALSE(mensagens.log().isEmpty());
    EXPECT_EQ(
        mensagens.log().last(),
        (krd::ScriptedMessages::Entry{4, u("Cadastro de Banco Incompleto.Execute a Manutenção no acesso.")}));
}

// Removing a bank leaves its physical record in the file. The pack happens when the query closes
// with tag at 1; it sets tag back to 0, so a later open and close packs nothing more.
TEST_F(DmCad, ClosingAfterADeletionPacksOnce)
{
    const int antes = fisicos("KRDD9911.DBF");
    cad->Qry_Cargos.open(); // another window's dataset
    cad->Qry_Bancos.open();
    cad->Qry_Bancos.close();
    EXPECT_EQ(fisicos("KRDD9911.DBF"), antes) << "no mark, no pack";

    cad->Qry_Bancos.open();
    cad->Qry_ConsBancos.open(); // the picker list, on the same file
    cad->Qry_ConsBancos.last();
    cad->Qry_Bancos.remove();
    cad->Qry_Bancos.tag = 1;
    // The deleted record is still counted here, because the file is not rewritten before the
    // close.
    EXPECT_EQ(fisicos("KRDD9911.DBF"), antes);
    cad->Qry_Bancos.close();
    // Its record numbers changed with the pack: it read the file again.
    EXPECT_TRUE(cad->Qry_ConsBancos.active());
    EXPECT_EQ(cad->Qry_ConsBancos.recordCount(), antes - 1);
    // The picker stood on the last record, and an earlier one was packed away, so the same bank is
    // now one place lower: with 4 banks it moves from 4 to 3.
    EXPECT_EQ(cad->Qry_ConsBancos.recNo(), antes - 1);
    cad->Qry_ConsBancos.close();
    EXPECT_EQ(cad->Qry_Bancos.tag, 0);
    EXPECT_EQ(lidoPorFora("KRDD9911.DBF"), QString("%1/0").arg(antes - 1));
    // No message asked for exclusive use, although the picker had the same file open: the module's
    // own datasets do not get in the way of its pack.
    EXPECT_TRUE(mensagens.log().isEmpty());
    EXPECT_TRUE(cad->Qry_Cargos.active()) << "only the packed table is taken";

    cad->Qry_Bancos.open();
    cad->Qry_Bancos.close();
    EXPECT_EQ(fisicos("KRDD9911.DBF"), antes - 1);
}

// The text names two files, and the pack takes the one named last. Of two agreements one is marked
// deleted beforehand, so KRDW9940 ends at "1/0", while the bank file keeps its physical count.
TEST_F(DmCad, ThePackActsOnTheLastTableOfTheText)
{
    novoConvenio("001", "00001", "001");
    novoConvenio("001", "00001", "002");
    abre("KRDW9940.DBF")->setDeleted(1, true);
    const int bancos = fisicos("KRDD9911.DBF");
    cad->Qry_Bancos.setSql("SELECT B.* FROM \"KRDD9911.DBF\" B LEFT JOIN \"KRDW9940.DBF\" C ON "
                           "C.CODBANCO = B.NUMBANCO");
    cad->Qry_Bancos.open();
    cad->Qry_Bancos.tag = 1;
    cad->Qry_Bancos.close();
    EXPECT_EQ(lidoPorFora("KRDW9940.DBF"), "1/0");
    EXPECT_EQ(fisicos("KRDD9911.DBF"), bancos);
}

// The file starts empty and receives two leaves, of which the first is removed. After the close
// one live record remains and no deleted one, so the reader tells "1/0".
TEST_F(DmCad, LeavesPackWithTheMarkReset)
{
    cad->Qry_Afastamento.open();
    cad->Qry_Afastamento.append();
    cad->Qry_Afastamento.fieldByName("MATRICULA")->setValue("0000019");
    cad->Qry_Afastamento.post();
    cad->Qry_Afastamento.append();
    cad->Qry_Afastamento.fieldByName("MATRICULA")->setValue("0000027");
    cad->Qry_Afastamento.post();
    cad->Qry_Afastamento.first();
    cad->Qry_Afastamento.remove();
    cad->Qry_Afastamento.tag = 1;
    cad->Qry_Afastamento.close();
    EXPECT_EQ(cad->Qry_Afastamento.tag, 0);
    EXPECT_EQ(lidoPorFora("KRDW9917.DBF"), "1/0");
}

TEST_F(DmCad, ATableInUseElsewhereKeepsTheMark)
{
    cad->Qry_Bancos.open();
    cad->Qry_Bancos.remove();
    cad->Qry_Bancos.tag = 1;
    // Counted after remove(), so the number still includes the record that is marked deleted. A
    // successful pack will therefore show one less.
    const int antes = fisicos("KRDD9911.DBF");
    {
        auto outro = abre("KRDD9911.DBF"); // another workstation
        cad->Qry_Bancos.close();           // kind 6 answers OK: the attempts end
    }
    EXPECT_EQ(mensagens.log(),
              (QList<krd::ScriptedMessages::Entry>{{6, u("Necessário Abertura Exclusiva!")}}));
    // A pack that could not run keeps its request: tag stays at 1, and the next close that gets
    // the file for itself does the work, as the second half shows.
    EXPECT_EQ(cad->Qry_Bancos.tag, 1);
    EXPECT_EQ(fisicos("KRDD9911.DBF"), antes);

    // Forgets the first attempt's message, so the empty log at the end speaks for the second close
    // alone.
    mensagens.clear();
    cad->Qry_Bancos.open();
    cad->Qry_Bancos.close();
    EXPECT_EQ(cad->Qry_Bancos.tag, 0);
    EXPECT_EQ(fisicos("KRDD9911.DBF"), antes - 1);
    EXPECT_TRUE(mensagens.log().isEmpty());
}

TEST_F(DmCad, CompactarTabelaRefusesWhatItCannotPack)
{
    ds::Table t;
    t.setDatabaseName(demo.databaseFolder);
    t.setTableName("KRDD9911.DBF");
    // Returns the error text of a pack, or an empty string when it went through. The checks below
    // rely on this to tell the closed table, the shared table and the query apart.
    const auto mensagem = [&](ds::DataSet &d) {
        try {
            cad->CompactarTabela(d);
        } catch (const ds::Error &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(mensagem(t), u("A Tabela deve estar Aberta para Compactação"));
    t.open();
    EXPECT_EQ(mensagem(t), u("A Tabela deve estar aberta em modo exclusivo para compactação"));
    EXPECT_EQ(mensagem(cad->Qry_Bancos), "Table must be either of Paradox or dBASE type to pack");
    // The mode is changed while the table is closed and applies from the next open. The pack that
    // then succeeds must leave the table open.
    t.close();
    t.setExclusive(true);
    t.open();
    EXPECT_EQ(mensagem(t), "");
    EXPECT_TRUE(t.active());
}

TEST_F(DmCad, LargestValueAndRowCount)
{
    // The leaves file is empty here, and the answer for no rows is the number 0, not a null value.
    EXPECT_EQ(cad->MaiorValor("KRDW9917.DBF", "MATRICULA"), QVariant(0));
    QString maior;
    cad->Qry_ConsBancos.open();
    // Finds the expected maximum by hand. NUMBANCO is text, so this compares characters, which
    // agrees with number order as long as the codes have equal width, as "001" and "237" have.
    for (cad->Qry_ConsBancos.first(); !cad->Qry_ConsBancos.eof(); cad->Qry_ConsBancos.next())
        maior = std::max(maior, cad->Qry_ConsBancos.fieldByName("NUMBANCO")->asString());
    cad->Qry_ConsBancos.close();
    ASSERT_FALSE(maior.isEmpty());
    EXPECT_EQ(cad->MaiorValor("KRDD9911.DBF", "NUMBANCO").toString(), maior);

    cad->Qry_ConsBancos.open();
    const QString banco = cad->Qry_ConsBancos.fieldByName("NUMBANCO")->asString();
    const QString agencia = cad->Qry_ConsBancos.fieldByName("NUMAGENCIA")->asString();
    cad->Qry_ConsBancos.close();
    // The last two values contain quotes. Pasted into the statement they would close the literal
    // and add a condition that is true for every row; taken as plain values they match no bank, so
    // false is expected.
    struct Caso {
        TDM_Cad::Condicoes condicoes;
        bool existe;
    } casos[] = {
        {{{"NUMBANCO", banco}}, true},
        {{{"NUMBANCO", banco}, {"NUMAGENCIA", agencia}}, true},
        {{{"NUMBANCO", banco}, {"NUMAGENCIA", "00000"}}, false},
        {{{"NUMBANCO", "X\" OR \"1\"=\"1"}}, false},
        {{{"NUMBANCO", "X' OR '1'='1"}}, false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(cad->ContarRegistros("KRDD9911.DBF", c.condicoes), c.existe)
            << c.condicoes.first().second.toString().toStdString();
    // Without conditions the whole file is asked about, and this one has no rows.
    EXPECT_FALSE(cad->ContarRegistros("KRDW9917.DBF", {}));
    // A column name cannot be passed as a parameter, so a name that carries further SQL has to end
    // in an error rather than run.
    EXPECT_THROW(cad->MaiorValor("KRDD9911.DBF", "NUMBANCO) FROM x; --"), ds::Error);
}

// CALC_DIARIAS is number times unit value when both are above zero, and 0 otherwise. So 2 x 50
// gives 100, while 3 x -10 does not give -30 and -2 x -3 does not give 6.
TEST_F(DmCad, AllowanceTotal)
{
    cad->Qry_Diarias.open();
    struct Caso {
        double numero, unitario, total;
    } casos[] = {{2, 50, 100}, {0, 50, 0}, {3, 0, 0}, {3, -10, 0}, {-2, -3, 0}};
    for (const Caso &c : casos) {
        cad->Qry_Diarias.append();
        cad->Qry_Diarias.fieldByName("NUMDIARIAS")->setValue(c.numero);
        cad->Qry_Diarias.fieldByName("VALDIARIAS")->setValue(c.unitario);
        cad->Qry_Diarias.post();
        EXPECT_DOUBLE_EQ(cad->Qry_Diarias.fieldByName("CALC_DIARIAS")->asFloat(), c.total)
            << c.numero << " x " << c.unitario;
    }
}

// Some columns hold several values side by side, and calculated fields cut them by position.
// ENDERECO is 30 characters of street, then the number; OBS is 28 characters of text, then the
// marks. "001123451234567890" splits after 3 and 5 characters into 001, 12345 and 1234567890. An
// address shorter than 30, such as "RUA A", has no number.
TEST_F(DmCad, PiecesOfThePersonnelRow)
{
    auto pessoal = abre("KRDD0101.JAN");
    const int endereco = pessoal->fieldIndex("ENDERECO");
    const int obs = pessoal->fieldIndex("OBS");
    const int conta = pessoal->fieldIndex("CONTABANCO");
    struct Caso {
        QString endereco, rua, numero;
    } casos[] = {
        {QString(30, 'R'), QString(30, 'R'), ""},
        {"RUA A", "RUA A", ""},
        {QString(30, 'R') + "123", QString(30, 'R'), "123"},
        {QString(30, 'R') + "12345", QString(30, 'R'), "12345"},
    };
    for (const Caso &c : casos) {
        pessoal->setValue(1, endereco, c.endereco);
        pessoal->setValue(1, obs, QString(28, 'o') + "AB");
        pessoal->setValue(1, conta, "001123451234567890");
        db->releaseTables(); // read the file afresh
        cad->Qry_ConsultaPessoal.open();
        // Record 1 of the file need not be the first row of the list, so the row just written is
        // found by its key.
        cad->Qry_ConsultaPessoal.locate("MATRICULA", pessoal->value(1, pessoal->fieldIndex("MATRICULA")));
        const auto calc = [&](const char *n) { return cad->Qry_ConsultaPessoal.fieldByName(n)->asString(); };
        EXPECT_EQ(calc("CALC_ENDERECO"), c.rua);
        EXPECT_EQ(calc("CALC_NUMRES"), c.numero) << c.endereco.toStdString();
        EXPECT_EQ(calc("CALC_OBS"), QString(28, 'o'));
        EXPECT_EQ(calc("CALC_MARCAS"), "AB");
        EXPECT_EQ(calc("CALC_BANCO") + "|" + calc("CALC_AGENCIA") + "|" + calc("CALC_CONTA"),
                  "001|12345|1234567890");
        cad->Qry_ConsultaPessoal.close();
    }
}

// The mask is settled for the state in force when the query opens, so the state is set first and
// the queries are opened again for each one. CE comes after PB to show that the mask does not
// linger.
TEST_F(DmCad, ActNumberMaskOnlyInPB)
{
    for (const char *uf : {"PB", "CE"}) {
        sessao.setUF(uf);
        for (sql::Query *q : {&cad->Qry_Pessoal, &cad->Qry_Afastamento}) {
            q->open();
            EXPECT_EQ(q->fieldByName("NUMDECRETO")->editMask, QString(uf) == "PB" ? "9999/9999;0;_" : "")
                << uf << " " << q->name().toStdString();
            q->close();
        }
    }
}

TEST_F(DmCad, CodedColumnsAreAttachedWhenTheDatasetsOpen)
{
    // The translations belong to the fields each open makes.
    auto typed = [&](ds::Field *f, const QString &texto) {
        // Types a text into a field as a user would and returns the refusal's message, or an empty
        // string if none was shown. The log is cleared first, so an earlier refusal is not told
        // again.
        mensagens.clear();
        try {
            f->setText(texto);
        } catch (const krd::SilentAbort &) {
        }
        return mensagens.log().isEmpty() ? QString() : mensagens.log().last().text;
    };
    cad->Qry_ConsultaPessoal.open();
    cad->Qry_Pessoal.open();
    cad->Qry_Pessoal.append();
    ds::Field *amparo = cad->Qry_Pessoal.fieldByName("TIPAMPARO");
    amparo->setValue("5");
    // Code 5 has no caption in this list, so the field shows nothing. Typing a known caption then
    // replaces it with that caption's own code, 4.
    EXPECT_EQ(amparo->displayText(), "");
    EXPECT_EQ(typed(amparo, u("Decisão Judicial")), "");
    EXPECT_EQ(amparo->asString(), "4");
    ds::Field *trabalho = cad->Qry_Pessoal.fieldByName("RAISTRAB");
    EXPECT_EQ(typed(trabalho, "Tarefa"), "");
    EXPECT_EQ(trabalho->asString(), "6");
    // Captions are compared with their case: "Tarefa" stored 6, but "tarefa" is refused and the 6
    // stays.
    EXPECT_EQ(typed(trabalho, "tarefa"), u("Tipo Salário Inválido!"));
    EXPECT_EQ(trabalho->asString(), "6");
    cad->Qry_Pessoal.cancel();
    cad->Qry_Pessoal.close();

    // The caption follows the state at the moment of display, not at the opening. One and the same
    // open record shows code A as Efetivo in RN, as Comissionado in CE and as nothing in PB, where
    // 1 is Efetivo.
    struct Caso {
        const char *uf;
        const char *codigo;
        const char *legenda;
    } cargos[] = {
        {"RN", "A", "Efetivo"}, {"CE", "A", "Comissionado"}, {"PB", "A", ""}, {"PB", "1", "Efetivo"}};
    cad->Qry_Cargos.open();
    cad->Qry_Cargos.append();
    for (const Caso &c : cargos) {
        sessao.setUF(c.uf);
        cad->Qry_Cargos.fieldByName("TIPOCARGO")->setValue(c.codigo);
        EXPECT_EQ(cad->Qry_Cargos.fieldByName("TIPOCARGO")->displayText(), u(c.legenda)) << c.uf << c.codigo;
    }
    sessao.setUF("PB");
    EXPECT_EQ(typed(cad->Qry_Cargos.fieldByName("NIVELESC"), u("1º Grau")), "");
    EXPECT_EQ(cad->Qry_Cargos.fieldByName("NIVELESC")->asString(), "2");
    cad->Qry_Cargos.cancel();

    cad->Qry_Rescisao.open();
    cad->Qry_Rescisao.append();
    ds::Field *desligamento = cad->Qry_Rescisao.fieldByName("TIPDESLIG");
    // The list for typing depends on the state as well: "Morte" is refused in RN and stored as B
    // in CE, on the same open record.
    sessao.setUF("RN");
    EXPECT_EQ(typed(desligamento, "Morte"), u("Valor Inválido"));
    sessao.setUF("CE");
    EXPECT_EQ(typed(desligamento, "Morte"), "");
    EXPECT_EQ(desligamento->asString(), "B");
    EXPECT_EQ(typed(cad->Qry_Rescisao.fieldByName("MESRESC"), u("março")),
              u("Valor do Campo [MÊS] Inválido!"));
    cad->Qry_Rescisao.cancel();

    cad->Qry_Afastamento.open();
    cad->Qry_Afastamento.append();
    ds::Field *gfip = cad->Qry_Afastamento.fieldByName("AFASTGFIP");
    gfip->setValue("P1");
    // This field treats an unknown caption differently from those above: no message appears, and
    // the code P1 stays as it was.
    EXPECT_EQ(typed(gfip, "Desconhecido"), "");
    EXPECT_EQ(gfip->asString(), "P1");
    EXPECT_EQ(typed(cad->Qry_Afastamento.fieldByName("DTINICIO"), "01/01/1900"),
              u("Intervalo de Data Inválido!"));
    cad->Qry_Afastamento.cancel();

    cad->ApolloTabPessoalDOS.setTableName("KRDD0101.JAN");
    cad->ApolloTabPessoalDOS.open();
    cad->ApolloTabPessoalDOS.edit();
    ds::Field *sexo = cad->ApolloTabPessoalDOS.fieldByName("SEXO");
    // A null value has a caption of its own here, so clearing the field does not leave the display
    // blank.
    sexo->clear();
    EXPECT_EQ(sexo->displayText(), u("NÃO ESPECIFICADO"));
    sexo->setText("Masculino");
    EXPECT_EQ(sexo->asString(), "0");
    EXPECT_EQ(cad->ApolloTabPessoalDOS.fieldByName("CALC_NOMEFUNC")->asString().isEmpty(), false);
    cad->ApolloTabPessoalDOS.cancel();
}

TEST_F(DmCad, PayrollRowOfTheVacationMonth)
{
    cad->Qry_ConsPessoal.open();
    const QString matricula = cad->Qry_ConsPessoal.fieldByName("MATRICULA")->asString();
    // The order of the cases matters, because a month without a payroll file leaves the detail as
    // the previous row left it. "05" therefore gives open after "01" but closed after "0".
    struct Caso {
        const char *mes;
        bool aberta; // afterwards
        const char *porque;
    } casos[] = {
        {"01", true, "the demo's month"}, {"05", true, "no payroll file for May: the detail stays as it was"},
        {"0", false, "no month"},         {"05", false, "still no file, and the detail was closed"},
        {"", false, "no month"},
    };
    {
        auto ferias = abre("KRDD0116.DBF");
        for (const Caso &c : casos) {
            QList<QVariant> r(ferias->fields().size());
            r[ferias->fieldIndex("MATRICULA")] = matricula;
            r[ferias->fieldIndex("MESFERIAS")] = c.mes;
            ferias->append(r);
        }
    }
    cad->Qry_Ferias.open(); // on the first row
    for (const Caso &c : casos) {
        EXPECT_EQ(cad->Qry_folhasFerias.active(), c.aberta) << c.porque;
        if (cad->Qry_folhasFerias.active()) {
            EXPECT_EQ(cad->Qry_folhasFerias.recordCount(), 1);
            EXPECT_EQ(cad->Qry_folhasFerias.fieldByName("MATRICULA")->asString(), matricula);
        }
        cad->Qry_Ferias.next();
    }
    cad->Qry_Ferias.first();
    // The detail must be open at this point, or the final check that closing Qry_Folha closes it
    // would prove nothing.
    ASSERT_TRUE(cad->Qry_folhasFerias.active());
    cad->Qry_Folha.setSql("SELECT * FROM \"KRDDXX02.MMM\" FOLHA");
    cad->Qry_Folha.open();
    cad->Qry_Folha.close();
    EXPECT_FALSE(cad->Qry_folhasFerias.active()) << "closing the month's payroll row closes it too";
}

} // namespace

namespace {

TEST_F(DmCad, DefaultSelectionsFollowTheWorkingMonth)
{
    // The February file is created empty, so the row count alone tells which month was read: above
    // 0 for January, 0 for February.
    krd::createTable(demo.databaseFolder, "KRDD0105.FEV");
    cad->Qry_ConsultaCargos.open();
    EXPECT_GT(cad->Qry_ConsultaCargos.recordCount(), 0);
    cad->Qry_ConsultaCargos.close();
    cad->ApolloTabCargosDOS.open();
    EXPECT_GT(cad->ApolloTabCargosDOS.recordCount(), 0);
    cad->ApolloTabCargosDOS.close();

    sessao.setMes("FEV");
    cad->Qry_ConsultaCargos.open();
    EXPECT_EQ(cad->Qry_ConsultaCargos.recordCount(), 0);
    cad->Qry_ConsultaCargos.close();
    cad->ApolloTabCargosDOS.open();
    EXPECT_EQ(cad->ApolloTabCargosDOS.tableName(), "KRDD0105.FEV");
    cad->ApolloTabCargosDOS.close();

    // A text the window sets is its own.
    cad->Qry_ConsultaCargos.setSql("SELECT * FROM \"KRDD0105.JAN\" CARGOS");
    // The working month is still FEV, whose file is empty, so rows can appear only if the January
    // name in the text is used as written.
    cad->Qry_ConsultaCargos.open();
    EXPECT_GT(cad->Qry_ConsultaCargos.recordCount(), 0);
}

TEST_F(DmCad, DependantAgesShownByTheEmployeeWindow)
{
    QStringList mostradas;
    bool editando = false;
    // The module reaches the employee window through these functions. It shows the ages as the
    // dependant's row changes, but stays quiet while the first one answers true.
    cad->dependenteEmEdicao = [&] { return editando; };
    cad->mostraIdadeSF = [&](const QString &idade) { mostradas << "SF " + idade; };
    cad->mostraIdadeIR = [&](const QString &idade) { mostradas << "IR " + idade; };
    {
        // zap rewrites the file and so opens it exclusively. The handle closes with this block,
        // before the module opens the same table.
        auto t = xbase::Table::open(caminho("KRDD9912.DBF"), xbase::OpenMode::Exclusive);
        t->zap();
        const auto linha = [&](const QDate &nascimento, bool sf, const char *baixaSF, bool ir,
                               const char *baixaIR) {
            QList<QVariant> r(t->fields().size());
            r[t->fieldIndex("MATRICULA")] = "0000019";
            r[t->fieldIndex("NASCDEP")] = nascimento;
            r[t->fieldIndex("DEPSF")] = sf;
            r[t->fieldIndex("BAIXASF")] = baixaSF;
            r[t->fieldIndex("DEPIR")] = ir;
            r[t->fieldIndex("BAIXAIR")] = baixaIR;
            t->append(r);
        };
        // The age shown is the limit's date less the birth date: from 05/2000 to 05/2014 is 14,
        // and to 05/2024 is 24. The second row lacks the flag for one and the date for the other;
        // the third lacks the birth date.
        linha(QDate(2000, 5, 10), true, "052014", true, "052024");
        linha(QDate(2001, 1, 1), false, "012015", true, "");
        linha(QDate(), true, "012015", true, "012025");
    }
    cad->Tab_Dependentes.open();
    cad->Tab_Dependentes.next();
    cad->Tab_Dependentes.next();
    EXPECT_EQ(mostradas, (QStringList{"SF 14", "IR 24"})) << "no flag, no date, no birth: nothing shown";
    EXPECT_EQ(cad->Tab_Dependentes.fieldByName("DEPSF")->displayText(), "Sim");

    mostradas.clear();
    // Returning to the first row would show both ages again, so an empty list proves that the edit
    // flag holds them back.
    editando = true;
    cad->Tab_Dependentes.first();
    EXPECT_TRUE(mostradas.isEmpty());

    // A new dependant takes its MATRICULA from the current row of this table, so it has to be open
    // before the append.
    cad->ApolloTabPessoalDOS.open();
    cad->Tab_Dependentes.append();
    EXPECT_EQ(cad->Tab_Dependentes.fieldByName("MATRICULA")->asString(),
              cad->ApolloTabPessoalDOS.fieldByName("MATRICULA")->asString());
    cad->Tab_Dependentes.cancel();
}

} // namespace

namespace {

// A selection that joins another table is written through the update object.
TEST_F(DmCad, ComplementWrittenThroughItsUpdateObject)
{
    // The appended complement gets its MATRICULA from this list's current row, which is why the
    // list is opened first.
    cad->Qry_ConsultaPessoal.open();
    const QString matricula = cad->Qry_ConsultaPessoal.fieldByName("MATRICULA")->asString();
    auto &q = cad->Qry_Pessoal;
    q.setSql("SELECT K.* FROM \"KRDW9915.DBF\" K LEFT JOIN \"KRDDXX01.MMM\" P ON P.MATRICULA = K.MATRICULA");
    q.open();
    ASSERT_FALSE(q.isLive());
    q.append();
    EXPECT_EQ(q.fieldByName("MATRICULA")->asString(), matricula);
    q.fieldByName("MATRICULA")->setValue("9999999"); // a servant without a complement yet
    q.fieldByName("EMAIL")->setValue("a@b.c");
    q.post();
    // The second post must find the row the first one inserted and change it. If it inserted
    // again, the count of 1 below would fail.
    q.edit();
    q.fieldByName("EMAIL")->setValue("x@y.z");
    q.post();
    EXPECT_FALSE(q.updatesPending());
    q.close();

    q.setSql("SELECT * FROM \"KRDW9915.DBF\" K WHERE MATRICULA = :M");
    q.paramByName("M").setValue("9999999");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("EMAIL")->asString(), "x@y.z");
    // The test did not set CODNACION. Its 10 is the default given at the append, which shows that
    // defaults are written along with typed values.
    EXPECT_EQ(q.fieldByName("CODNACION")->asString(), "10");
}

} // namespace
