/*
 * Follows the way into the program, from the words of the command line and the stored password
 * hash to a login that publishes the data folder, the user and the print settings. The first tests
 * call the parsing and credential functions directly. The later ones start from a demo
 * installation whose administrator has a password, and drive either the login object, with its
 * callbacks recorded as events, or the launcher window. Results are read from the shared main
 * object, the scripted messages and the global user name, which tests that log in clear at their
 * end.
 */
#include "startup/acesso_login.h"

#include "acesso_fixture.h"
#include "common/settings_imp.h"
#include "data/dm.h"
#include "startup/credenciais.h"
#include "startup/frm_acesso.h"
#include "platform/xbase/table.h"
#include "ui/settings/frm_confimpressao.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <sys/stat.h>

using namespace krd;
using namespace krd::teste;

namespace {

TEST(Parametros, WordsOfTheCommandLine)
{
    // The six slots are the folder and file name of the first word, then the next four words.
    // Without a backslash the file name lands in the first slot and the second stays empty. Two
    // spaces in a row make an empty word, and nothing after it is read, so the second row ends at
    // 2006. A word too many is dropped.
    const struct {
        const char *linha;
        ParametrosLinha esperado;
    } casos[] = {
        {"C:\\X\\KRD.BAT 2006 C:\\R CE0001 PM01", {"C:\\X", "KRD.BAT", "2006", "C:\\R", "CE0001", "PM01"}},
        {"C:\\X\\KRD.BAT 2006  C:\\R CE0001 PM01", {"C:\\X", "KRD.BAT", "2006", "", "", ""}},
        {"KRD.BAT 2006 C:\\R CE0001 PM01", {"KRD.BAT", "", "2006", "C:\\R", "CE0001", "PM01"}},
        {"C:\\X\\KRD.BAT 2006 C:\\R CE0001 PM01 EXTRA",
         {"C:\\X", "KRD.BAT", "2006", "C:\\R", "CE0001", "PM01"}},
        {"\\KRD.BAT", {"", "KRD.BAT", "", "", "", ""}},
        {"C:\\DADOS\\ 2005", {"C:\\DADOS", "", "2005", "", "", ""}},
        {"", {"", "", "", "", "", ""}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.linha);
        EXPECT_EQ(CarregaParametros(QString::fromLatin1(c.linha)), c.esperado);
    }
}

TEST(Parametros, DatabaseFolderStoredAndMapped)
{
    const ParametrosLinha p = CarregaParametros("C:\\X\\KRD.BAT 2006 C:\\R CE0001 PM01");
    // With true, the folder is built from the fourth slot, KRD, the fifth and sixth slots and then
    // the year, so the third slot comes last. With false, it is the folder of the first word.
    EXPECT_EQ(PastaBancoDosParametros(p, true), "C:\\R\\KRD\\CE0001\\PM01\\2006\\");
    EXPECT_EQ(PastaBancoDosParametros(p, false), "C:\\X\\");
    shell::PathMap mapa;
    ASSERT_TRUE(mapa.addMapping("C=/srv/c"));
    // The drive is replaced by its local folder, the backslashes turn into slashes and the final
    // one is dropped.
    EXPECT_EQ(mapa.toLocal(PastaBancoDosParametros(p, true)), "/srv/c/R/KRD/CE0001/PM01/2006");
}

TEST(Parametros, VersionMarker)
{
    // 2006.01 and 2006.02 stand on the two sides of the limit. 3000.00 is false although it is
    // later, so the rule is not a plain comparison with the limit. An empty or shortened marker
    // counts as not extended.
    const struct {
        const char *seq;
        bool estendidos;
    } casos[] = {{"2006.01", false}, {"2006.02", true},  {"2007.01", true}, {"2006.10", true},
                 {"1999.99", false}, {"3000.00", false}, {"", false},       {"20", false}};
    for (const auto &c : casos)
        EXPECT_EQ(EventosEstendidosDaVersao(QLatin1String(c.seq)), c.estendidos) << c.seq;
}

// The credential table is private (0600), or shared with the folder's group (0660) when the folder is
// writable by its group, and kept so.
TEST(Credenciais, TableIsPrivateToTheOwnerOrTheFoldersGroup)
{
    // With the process's mask at 0, the modes measured below come from DefineSenha alone. The mask
    // belongs to the whole process, so it is put back at the end.
    const mode_t antes = ::umask(0);
    // Each pair is the folder's mode and the mode expected for the table. A folder of 0755 lets
    // the group read but not write, so its table stays at 0600.
    for (const auto &[modoPasta, esperado] : {std::pair{mode_t(0700), mode_t(0600)}, {mode_t(0770), mode_t(0660)},
                                             {mode_t(0755), mode_t(0600)}}) {
        SCOPED_TRACE(modoPasta);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), modoPasta), 0);
        QString erro;
        ASSERT_TRUE(DefineSenha(dir.path(), "ADMIN", "a", &erro)) << erro.toStdString();
        const QByteArray arquivo = QFile::encodeName(dir.filePath("KRDSENHA.DBF"));
        struct stat st {};
        ASSERT_EQ(::stat(arquivo.constData(), &st), 0);
        // The mask 07777 drops the file type from st_mode and keeps the permission bits.
        EXPECT_EQ(st.st_mode & 07777, esperado);
        // The table is opened up to everyone on purpose: the next DefineSenha writes to an
        // existing file and must bring its mode back, not just set it on creation.
        ASSERT_EQ(::chmod(arquivo.constData(), 0666), 0);
        ASSERT_TRUE(DefineSenha(dir.path(), "MARIA", "b", &erro));
        ASSERT_EQ(::stat(arquivo.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, esperado);
    }
    ::umask(antes);
}

// A hash of another algorithm or other costs (a hand edit that would keep the login busy for minutes) counts
// as no password; a table of another structure is refused without the new hash in the message.
TEST(Credenciais, ForeignHashesAndStructuresAreRefused)
{
    QTemporaryDir dir;
    QString erro;
    ASSERT_TRUE(DefineSenha(dir.path(), "ADMIN", "segredo", &erro));
    const QString arquivo = dir.filePath("KRDSENHA.DBF");
    auto t = xbase::Table::open(arquivo);
    const QString proprio = t->value(1, 1).toString();
    ASSERT_TRUE(proprio.startsWith(QLatin1String("$argon2id$v=19$m=")));
    // The text begins with a $, so section 0 is empty, 1 is the algorithm, 2 the version and 3 the
    // costs, such as m=...,t=...,p=....
    const QString custo = proprio.section(QLatin1Char('$'), 3, 3);
    // The four texts are costs far too high, costs far too low, another algorithm name with the
    // rest intact, and a hash of another format.
    for (const QString &outro : {QString(proprio).replace(custo, QStringLiteral("m=4194304,t=4000,p=1")),
                                 QString(proprio).replace(custo, QStringLiteral("m=8,t=1,p=1")),
                                 QString(proprio).replace(QLatin1String("argon2id"), QLatin1String("argon2i")),
                                 QStringLiteral("$2y$10$abcdefghijklmnopqrstuv")}) {
        SCOPED_TRACE(outro.toStdString());
        t->setValue(1, 1, outro);
        // The password is the right one, yet the answer is SemSenha and not NaoConfere: the hash
        // is turned down by its form.
        EXPECT_EQ(VerificaSenha(dir.path(), "ADMIN", "segredo"), ResultadoSenha::SemSenha);
    }
    // Putting the program's own hash back shows that the refusals came from the altered text and
    // not from the open table.
    t->setValue(1, 1, proprio);
    EXPECT_EQ(VerificaSenha(dir.path(), "ADMIN", "segredo"), ResultadoSenha::Confere);
    t.reset();

    QTemporaryDir outra;
    // The field names are the expected ones, but 40 characters cannot hold an Argon2id text with
    // its salt and digest. Refusing the table avoids storing a cut hash that could never match.
    xbase::Table::create(outra.filePath("KRDSENHA.DBF"), {{"USUARIO", xbase::FieldType::Character, 10, 0},
                                                         {"HASH", xbase::FieldType::Character, 40, 0}});
    const QByteArray antes = bytesDe(outra.filePath("KRDSENHA.DBF"));
    EXPECT_FALSE(DefineSenha(outra.path(), "ADMIN", "segredo", &erro));
    EXPECT_FALSE(erro.contains(QLatin1String("$argon2"))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("estrutura inválida"))) << erro.toStdString();
    EXPECT_EQ(bytesDe(outra.filePath("KRDSENHA.DBF")), antes);
}

TEST(Credenciais, HashStoredApartAndChecked)
{
    QTemporaryDir dir;
    const QString pasta = dir.path();
    // A folder without the table gives the same answer as a user without a row, so callers need
    // only one case for both.
    EXPECT_EQ(VerificaSenha(pasta, "ADMIN", "x"), ResultadoSenha::SemSenha); // no table yet

    QString erro;
    ASSERT_TRUE(DefineSenha(pasta, "ADMIN", QStringLiteral("senha çecreta"), &erro)) << erro.toStdString();
    ASSERT_TRUE(DefineSenha(pasta, "MARIA", "12345", &erro));
    // ADMIN is also tried with MARIA's password, which shows that a hash is looked up by user. The
    // second row differs from the stored password only in ç against c.
    const struct {
        const char *usuario, *senha;
        ResultadoSenha esperado;
    } casos[] = {
        {"ADMIN", "senha çecreta", ResultadoSenha::Confere},
        {"ADMIN", "senha cecreta", ResultadoSenha::NaoConfere},
        {"ADMIN", "12345", ResultadoSenha::NaoConfere},
        {"MARIA", "12345", ResultadoSenha::Confere},
        {"MARIA", "1234", ResultadoSenha::NaoConfere},
        {"maria", "12345", ResultadoSenha::SemSenha}, // names are exact
        {"JOAO", "12345", ResultadoSenha::SemSenha},
    };
    for (const auto &c : casos)
        EXPECT_EQ(VerificaSenha(pasta, QString::fromUtf8(c.usuario), QString::fromUtf8(c.senha)), c.esperado)
            << c.usuario << " / " << c.senha;

    // A new password replaces the old one; the row is not repeated.
    ASSERT_TRUE(DefineSenha(pasta, "MARIA", "outra", &erro));
    EXPECT_EQ(VerificaSenha(pasta, "MARIA", "12345"), ResultadoSenha::NaoConfere);
    EXPECT_EQ(VerificaSenha(pasta, "MARIA", "outra"), ResultadoSenha::Confere);

    // Refused inputs change nothing.
    const QByteArray antes = bytesDe(pasta + "/KRDSENHA.DBF");
    // The refused inputs are an empty user, an empty password, a name of 14 characters and a name
    // with a leading blank.
    for (const auto &[u, s] : {std::pair{"", "x"}, {"ADMIN", ""}, {"NOMEMUITOLONGO", "x"}, {" ADMIN", "x"}})
        EXPECT_FALSE(DefineSenha(pasta, QString::fromLatin1(u), QString::fromLatin1(s), &erro)) << u;
    EXPECT_EQ(bytesDe(pasta + "/KRDSENHA.DBF"), antes);
    EXPECT_FALSE(antes.contains("12345") || antes.contains("outra") || antes.contains("secreta"));

    // An independent reader sees one Argon2id hash per user.
    QProcess py;
    // The hash begins with a $, so its second piece after the split is the algorithm name. The
    // script prints that alone, because the salt and digest differ in every run.
    py.start("/usr/bin/python3", {"-c",
                                  "import sys, dbfread; t = dbfread.DBF(sys.argv[1]); "
                                  "print(','.join(f.name for f in t.fields)); "
                                  "[print(r['USUARIO'], r['HASH'].split('$')[1]) for r in t]",
                                  pasta + "/KRDSENHA.DBF"});
    ASSERT_TRUE(py.waitForFinished());
    // MARIA was given two passwords but has one row, still in the place where she was first
    // stored.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              "USUARIO,HASH\nADMIN argon2id\nMARIA argon2id")
        << py.readAllStandardError().toStdString();
}

// The demo installation's entry, logged in as the program does.
class Login : public Instalacao {
protected:
    void SetUp() override
    {
        Instalacao::SetUp();
        // The demo's map line has the form name=command line, and the login takes only what
        // follows the first equals sign.
        linha = demo.mapLine.mid(demo.mapLine.indexOf('=') + 1);
        QString erro;
        ASSERT_TRUE(DefineSenha(pasta, demo.administrator, "admin", &erro));
        ASSERT_TRUE(QDir().mkpath(integracao));
    }
    bool entra(const QString &usuario, const QString &senha)
    {
        // Each attempt gets a new login object, so nothing kept in it passes from one attempt to
        // the next. What does carry over is in principal, UsuarioAtual, msgs and eventos.
        LoginAcesso login(principal);
        login.focaUsuario = [this] { eventos << "focaUsuario"; };
        login.limpaSenha = [this] { eventos << "limpaSenha"; };
        login.encerraPrograma = [this] { eventos << "encerra"; };
        return login.ImageContinuaClick(linha, usuario, senha);
    }
    QString linha;
    QStringList eventos;
};

TEST_F(Login, RefusalsLeaveNoTraceOfThePassword)
{
    // Taken after SetUp, so the password table is already in it. The comparison at the end then
    // shows that no refused attempt added or changed a file.
    const auto antes = fotografia(demo.root);
    // The user is checked before the password, so a wrong name is reported even with the right
    // password beside it. A bad name sends the focus back to the user field, a bad password clears
    // the password field. Both comparisons are exact: "admin" is not the user ADMIN, and a letter
    // missing, added or in another case fails.
    const struct {
        const char *usuario, *senha;
        QList<ScriptedMessages::Entry> mensagens;
        QStringList eventos;
    } casos[] = {
        {"JOAO", "admin", {{6, QStringLiteral("Usuário Inválido")}}, {"focaUsuario"}},
        {"admin", "admin", {{6, QStringLiteral("Usuário Inválido")}}, {"focaUsuario"}},
        {"", "admin", {{6, QStringLiteral("Usuário Inválido")}}, {"focaUsuario"}},
        {"ADMIN", "", {{6, QStringLiteral("Informe a Senha")}}, {"limpaSenha"}},
        {"ADMIN", "Admin", {{6, "Senha Incorreta"}}, {"limpaSenha"}},
        {"ADMIN", "admi", {{6, "Senha Incorreta"}}, {"limpaSenha"}},
        {"ADMIN", "admin1", {{6, "Senha Incorreta"}}, {"limpaSenha"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + " / " + c.senha);
        // The logs grow with each attempt, so they are emptied to compare one case at a time.
        msgs.clear();
        eventos.clear();
        EXPECT_FALSE(entra(c.usuario, c.senha));
        EXPECT_EQ(msgs.log(), c.mensagens);
        EXPECT_EQ(eventos, c.eventos);
        EXPECT_FALSE(principal.AcessoEfetuado);
        EXPECT_TRUE(UsuarioAtual.isEmpty());
    }
    EXPECT_EQ(fotografia(demo.root), antes);
}

TEST_F(Login, UserWithoutPasswordCannotEnter)
{
    // The user still exists in the users table, so the refusal is about the missing password and
    // not about the name.
    QFile::remove(naPasta("KRDSENHA.DBF"));
    EXPECT_FALSE(entra("ADMIN", "admin"));
    ASSERT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(msgs.log().first().kind, 6);
    EXPECT_TRUE(msgs.log().first().text.contains("--define-senha"));
    // The search is case-sensitive: the message may name the user ADMIN but must not repeat the
    // typed password.
    EXPECT_FALSE(msgs.log().first().text.contains("admin"));
}

TEST_F(Login, MissingUsersFileStops)
{
    QFile::remove(naPasta("KRDD9904.DBF"));
    EXPECT_FALSE(entra("ADMIN", "admin"));
    EXPECT_EQ(msgs.log(),
              (QList<ScriptedMessages::Entry>{
                  {6, "Erro nas Tabelas, arquivo de usuários não encontrado ou mapa incorreto"}}));
}

TEST_F(Login, PublishesFolderUserAndSettings)
{
    ASSERT_TRUE(entra("ADMIN", "admin")) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(msgs.texts(), QStringList());
    EXPECT_EQ(principal.PastaDados(), pasta);
    EXPECT_EQ(principal.painelStatus(0), pasta);
    EXPECT_EQ(principal.painelStatus(4), "ADMIN");
    EXPECT_EQ(UsuarioAtual, "ADMIN");
    EXPECT_TRUE(principal.AcessoEfetuado);
    EXPECT_EQ(principal.LinhaComandoBanco, linha);
    // These are the slots filled by CarregaParametros: index 2 is the year and index 4 the first
    // code after the root folder.
    EXPECT_EQ(principal.ParametrosAcesso[2], "2007");
    EXPECT_EQ(principal.ParametrosAcesso[4], "CE0123");
    EXPECT_EQ(principal.ano(), "2007");
    EXPECT_FALSE(principal.mes().isEmpty());
    EXPECT_EQ(principal.PrefixoIntegracao, demo.prefixo);
    // The settings file completed to its last line and loaded as values; no settings window is built for it.
    EXPECT_EQ(principal.MemoConfiguracoes.size(), 76);
    EXPECT_EQ(principal.printSettings, krd::PrintSettings::read(principal.MemoConfiguracoes));
    EXPECT_EQ(Frm_ConfImpressao, nullptr);
    // The connection of the login is closed again.
    EXPECT_TRUE(DM == nullptr || !DM->conectado());
    // The name is global and TearDown does not reset it. Left set, it would break the refusal
    // test, which expects it empty, when that runs later in the same process.
    UsuarioAtual.clear();
}

TEST_F(Login, VersionMarkerDecidesExtendedEvents)
{
    for (const auto &[seq, estendidos] :
         {std::pair{"2006.01", false}, {"2006.02", true}, {"2007.01", true}}) {
        SCOPED_TRACE(seq);
        gravaCampo(naPasta("KRDD9903.DBF"), 1, "SEQFGTS", QString::fromLatin1(seq));
        // The flag starts at the opposite of the expected value, so the login has to set it in
        // both directions; a value left from the round before cannot pass.
        principal.EventosEstendidos = !estendidos;
        ASSERT_TRUE(entra("ADMIN", "admin")) << msgs.texts().join("\n").toStdString();
        EXPECT_EQ(principal.EventosEstendidos, estendidos);
    }
    UsuarioAtual.clear();
}

TEST_F(Login, LauncherPageRunsTheLogin)
{
    TFrm_Acesso acesso;
    int encerramentos = 0;
    // Replaced by a counter, so a request to end the program can be checked without ending the
    // tests.
    acesso.encerraAplicacao = [&] { ++encerramentos; };
    InstalaLogin(acesso, principal);
    auto *usu = acesso.TSCAESSO->findChild<QLineEdit *>("edt_usu");
    auto *sen = acesso.TSCAESSO->findChild<QLineEdit *>("edt_sen");
    ASSERT_TRUE(usu && sen);
    EXPECT_EQ(sen->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(acesso.loginRequested);

    // The entry is handed straight to loginRequested, so this test needs neither the tree nor a
    // visible window.
    TFrm_Acesso::Entrada e;
    e.numero = 0;
    e.linhaComando = linha;
    usu->setText("ADMIN");
    sen->setText("errada");
    EXPECT_FALSE(acesso.loginRequested(e));
    // The password field is emptied after a refusal and after a success alike, which is why it is
    // filled again before each call.
    EXPECT_TRUE(sen->text().isEmpty());
    sen->setText("admin");
    EXPECT_TRUE(acesso.loginRequested(e));
    EXPECT_TRUE(sen->text().isEmpty());
    EXPECT_EQ(principal.painelStatus(4), "ADMIN");
    // A wrong password lets the user try again and must not end the program.
    EXPECT_EQ(encerramentos, 0);

    // A preparation that cannot go on ends the program through the launcher.
    QFile::remove(naPasta("KRDW0001.DBF"));
    // The password is right this time, so the failure comes from the preparation that follows it.
    // Then loginRequested returns false and the end of the program is requested once.
    QFile::remove(raiz + "/INS/INT_CONT/CONTROLE.DBF");
    sen->setText("admin");
    EXPECT_FALSE(acesso.loginRequested(e));
    EXPECT_EQ(encerramentos, 1);
    EXPECT_EQ(msgs.log().last(), (ScriptedMessages::Entry{6, "ARQUIVO DE CONTROLE NÃO ENCONTRADO"}));
    UsuarioAtual.clear();
}

TEST_F(Login, ConnectionWithoutLoginPublishesFolderAndSettings)
{
    // The leftover text must be gone at the end, and the settings are emptied so that the 76 lines
    // can come only from this connection.
    principal.MemoInstalacao = QStringList{"x"};
    principal.MemoConfiguracoes.clear();
    LoginAcesso login(principal);
    // The order matters: the parameters give the path that ConectaBanco opens, and
    // VerificaParametros publishes the folder and settings of that connection.
    login.Carrega_Parametros(linha);
    ASSERT_TRUE(login.ConectaBanco());
    // The path keeps its drive form and has no final backslash, while PastaDados below is the
    // local folder.
    EXPECT_EQ(login.CaminhoBanco, "C:\\TORVAN\\KRD\\CE0123\\PM01\\2007");
    ASSERT_TRUE(login.VerificaParametros());
    EXPECT_EQ(principal.PastaDados(), pasta);
    EXPECT_TRUE(principal.EventosEstendidos); // the demo's marker is 2007.00
    EXPECT_EQ(principal.MemoConfiguracoes.size(), 76);
    EXPECT_TRUE(principal.MemoInstalacao.isEmpty());
    EXPECT_TRUE(msgs.log().isEmpty());
}

TEST_F(Login, OlderFoldersListedAfterAConnectionUnderSistemas)
{
    const QString c = demo.root;
    for (const char *p : {"/SISTEMAS/DADOS", "/SISTEMAS/A/2005", "/SISTEMAS/B/2006"})
        ASSERT_TRUE(QDir().mkpath(c + p));
    // Empty files are enough, since the search goes by name. The second name is in lower case to
    // show that case does not matter.
    for (const char *f : {"/SISTEMAS/A/2005/KRDD9901.DBF", "/SISTEMAS/B/2006/krdd9901.dbf"}) {
        QFile x(c + f);
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    }
    principal.NovaEstrutura = false;
    LoginAcesso login(principal);
    login.Carrega_Parametros("C:\\SISTEMAS\\DADOS\\KRD.EXE");
    EXPECT_FALSE(login.ConectaBanco()); // the first connection of a run searches nothing
    EXPECT_FALSE(QFileInfo::exists(c + "/SISTEMAS/DADOS/InfoStru.DBF"));
    login.CaminhoBanco = "C:\\SISTEMAS\\OUTRA";
    EXPECT_FALSE(login.ConectaBanco()); // no users file there
    // The list holds local paths with the names as they stand on disk. InfoStru.DBF is read as
    // lines of text despite its extension.
    QStringList esperado = {c + "/SISTEMAS/A/2005/KRDD9901.DBF", c + "/SISTEMAS/B/2006/krdd9901.dbf"};
    QStringList lidas = imp::leArquivo(c + "/SISTEMAS/DADOS/InfoStru.DBF");
    // The order in which folders are searched is not fixed, so the lines are sorted to match the
    // expected list.
    lidas.sort();
    EXPECT_EQ(lidas, esperado);
    EXPECT_EQ(msgs.texts().last(), "Erro nas Tabelas, arquivo de usuários não encontrado ou mapa incorreto");
}

TEST_F(Login, FromTheLauncherTreeToTheMainWindow)
{
    TFrm_Acesso acesso;
    int encerramentos = 0;
    acesso.encerraAplicacao = [&] { ++encerramentos; };
    InstalaLogin(acesso, principal);
    acesso.show(); // reads the demo's map into the tree
    QTreeWidgetItem *entrada = nullptr;
    // Only entries without children can be logged into, so a group whose title also contains
    // PREFEITURA is passed over.
    for (QTreeWidgetItemIterator it(acesso.TW_Items); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->text(0).contains("PREFEITURA"))
            entrada = *it;
    ASSERT_NE(entrada, nullptr);
    acesso.TW_Items->setCurrentItem(entrada);
    // The double click on the entry brings up the login page, and its command line is the one used
    // when Continuar is clicked.
    acesso.TW_ItemsDblClick();
    ASSERT_EQ(acesso.PageControlOPCOES->currentWidget(), acesso.TSCAESSO);
    acesso.TSCAESSO->findChild<QLineEdit *>("edt_usu")->setText("ADMIN");
    acesso.TSCAESSO->findChild<QLineEdit *>("edt_sen")->setText("admin");
    acesso.ImageContinua->click();
    EXPECT_TRUE(acesso.AcessoConcluido) << msgs.texts().join("\n").toStdString();
    // After a successful login the launcher hides itself; the counter at 0 shows that it did so
    // without asking for the program to end.
    EXPECT_FALSE(acesso.isVisible());
    EXPECT_EQ(encerramentos, 0);
    EXPECT_EQ(principal.PastaDados(), pasta);
    EXPECT_EQ(principal.painelStatus(4), "ADMIN");
    UsuarioAtual.clear();
}

// The login page by the keyboard: Tab from the password reaches Continuar, Enter in the password logs in.
TEST_F(Login, TheKeyboardGoesFromThePasswordToTheLogin)
{
    TFrm_Acesso acesso;
    InstalaLogin(acesso, principal);
    acesso.show();
    // A widget gets the keyboard focus only in an active window, which setFocus below needs.
    acesso.activateWindow();
    QTreeWidgetItem *entrada = nullptr;
    for (QTreeWidgetItemIterator it(acesso.TW_Items); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->text(0).contains("PREFEITURA"))
            entrada = *it;
    ASSERT_NE(entrada, nullptr);
    acesso.TW_Items->setCurrentItem(entrada);
    acesso.TW_ItemsDblClick();
    auto *usu = acesso.TSCAESSO->findChild<QLineEdit *>("edt_usu");
    auto *sen = acesso.TSCAESSO->findChild<QLineEdit *>("edt_sen");
    // Reading the focus chain checks the Tab order without moving the focus away from the password
    // field, where the keys are typed next.
    EXPECT_EQ(sen->nextInFocusChain(), acesso.ImageContinua);
    usu->setText("ADMIN");
    sen->setFocus();
    QTest::keyClicks(sen, "admin");
    // Enter must do what a click on Continuar does, so the result checked is the same as in the
    // test above.
    QTest::keyClick(sen, Qt::Key_Return);
    EXPECT_TRUE(acesso.AcessoConcluido) << msgs.texts().join("\n").toStdString();
    UsuarioAtual.clear();
}

} // namespace
