/*
 * Drives the launcher form against installations built on disk for each test, and checks the tree,
 * the messages, the map files and the moment the program would end. A test writes the map with
 * instala(), creates ScriptedMessages to record and answer dialogs, then calls abre(), because
 * showing the form already reads the map and may report. Form handlers are mostly called directly
 * instead of through simulated clicks. The form and the helpers share the global Frm_Principal,
 * which has to point at a live TPrincipal while a form is in use. The last test does without the
 * fixture and opens a generated demo database through the same form.
 */
#include "startup/frm_acesso.h"
#include "ui/base/vcl_color.h"

#include "common/messages.h"
#include "data/catalog.h"
#include "data/demo.h"
#include "data/principal.h"
#include "platform/shell/pathmap.h"
#include "platform/xbase/table.h"
#include "startup/instalacao.h"
#include "ui/base/run_action.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using namespace krd;

// GoogleTest finds PrintTo through the namespace of the argument's type. QString lives in the
// global namespace, so this overload has to stay outside the unnamed namespace below or failures
// would not print as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// One element per line, so that two long lists in a failed comparison can be matched by eye.
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << "\n  " << l.join("\n  ").toStdString();
}

namespace {

// Widgets need a QApplication before the first one is built. The static makes repeated calls
// harmless, and an instance made elsewhere in the test program is reused, since Qt allows only
// one.
void ensureApp()
{
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // not locals of the call.
    static int argc = 1;
    static char arg0[] = "startup_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// Opens without QIODevice::Text, so CR LF pairs and single-byte accented letters arrive unchanged.
// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray leBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An installation under a temporary drive C:: root/TORVAN/EXE with FP0000.BNC, KRD.MAP and MUNICBR.DBF (only
// municipality 0123), and the database folders named in `pastas` (each with its users and entity tables).
class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        // Values inherited from the shell could lead the program to another installation, so they
        // are removed before anything is configured.
        qunsetenv(shell::kDrivesVariable);
        qunsetenv(kVariavelRaiz);
        qunsetenv(kVariavelPrograma);
        ASSERT_TRUE(tmp.isValid());
        c = tmp.path() + "/c";
        exe = c + "/TORVAN/EXE";
        ASSERT_TRUE(QDir().mkpath(exe));
        auto t = createTable(exe, "MUNICBR.DBF");
        const int cd = t->fieldIndex("CDMUNI"), cid = t->fieldIndex("CIDADE"), uf = t->fieldIndex("UFMUNI");
        // One value per table field; the columns not set below stay as null variants.
        QList<QVariant> row(t->fields().size());
        row[cd] = "0123";
        // The accents matter: the maps spell this title DEMONSTRACAO, and the tests expect the
        // spelling of this record after reading. SOUSA PB has no record here and keeps the
        // spelling of the map.
        row[cid] = QString::fromUtf8("VILA DEMONSTRAÇÃO");
        row[uf] = "CE";
        t->append(row);
        Frm_Principal = &principal;
    }
    void TearDown() override
    {
        // The form goes first, while the fixture members captured by its callback still exist. A
        // test that deletes the form itself must reset the pointer, so that this becomes a
        // harmless delete of null.
        delete acesso;
        Frm_Principal = nullptr;
    }
    // Writes the same lines to both map files and configures the installation from them. It adds
    // folders but removes none, so a second call in one test still sees the folders of the first.
    // A failed ASSERT here leaves only this function, not the calling test.
    void instala(const QStringList &fonte, const QStringList &pastas = {})
    {
        GravaArquivoMapa(exe + "/FP0000.BNC", fonte);
        GravaArquivoMapa(exe + "/KRD.MAP", fonte);
        for (const QString &p : pastas) {
            ASSERT_TRUE(QDir().mkpath(c + "/TORVAN/KRD/" + p));
            for (const char *f : {"/KRDD9903.DBF", "/KRDD9904.DBF"}) {
                // Opening for writing is enough to create the table file; it stays empty, since
                // these tests need only its presence.
                QFile file(c + "/TORVAN/KRD/" + p + f);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
        OpcoesInstalacao o;
        o.unidades << "C=" + c;
        QString erro;
        ASSERT_TRUE(ConfiguraInstalacao(principal, o, &erro)) << erro.toStdString();
    }
    // Creates and shows the launcher as the program does.
    TFrm_Acesso *abre()
    {
        acesso = new TFrm_Acesso;
        // Set before show(), because a missing map ends the program while the form is being shown.
        // Counting the calls also keeps the test process running.
        acesso->encerraAplicacao = [this] { ++encerramentos; };
        acesso->show();
        return acesso;
    }
    // Walks the whole tree from top to bottom, each parent before its children, including nodes
    // hidden under a collapsed one.
    QStringList textosArvore() const
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(acesso->TW_Items); *it; ++it)
            out << (*it)->text(0);
        return out;
    }
    // Gives the first node in tree order whose text starts with the prefix, or null. Entry numbers
    // are passed with a trailing space, as in "2 ", so that 2 cannot match 20.
    QTreeWidgetItem *no(const QString &inicio) const
    {
        for (QTreeWidgetItemIterator it(acesso->TW_Items); *it; ++it)
            if ((*it)->text(0).startsWith(inicio))
                return *it;
        return nullptr;
    }
    void enter(QWidget *w)
    {
        // The handler takes the key by reference and sets it to null once it has used it; a key
        // left as it was would mean that Enter was ignored.
        QChar k('\r');
        acesso->FormKeyPress(w, k);
        EXPECT_TRUE(k.isNull());
    }

    QTemporaryDir tmp;
    QString c, exe;
    TPrincipal principal;
    TFrm_Acesso *acesso = nullptr;
    int encerramentos = 0;
};

// Entry numbers count the lines containing "=", from 0, and skip blank ones. Here the first title
// is 0, #2007 is 1 and its entry 2; #2009 is 3 and its entry 4; SOUSA is 5, #2006 is 6 and its
// entry 7.
const QStringList kFonte = {
    "",        "*VILA DEMONSTRACAO CE =",
    "#2007 =", "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01",
    "#2009 =", "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2009\\KRD.BAT 2009 C:\\TORVAN CE0123 PM01",
    "",        "*SOUSA PB =",
    "#2006 =", "CAMARA MUNICIPAL=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN PB0002 CM01",
};

TEST_F(Launcher, ShowRebuildsTheTemporaryMapAndListsEveryYear)
{
    // kFonte has ten lines, blanks included, so the added line is number 11 in the warning, which
    // counts from 1.
    instala(kFonte + QStringList{"LINHA ESTRAGADA=C:\\TORVAN\\EXE\\KRD.EXE"});
    ScriptedMessages msgs;
    abre();
    ASSERT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(msgs.log()[0].kind, 4);
    EXPECT_TRUE(msgs.log()[0].text.contains("linha 11: LINHA ESTRAGADA")) << msgs.log()[0].text.toStdString();

    // The damaged line is left out and the title takes its accents from the municipality table.
    // \xC7\xC3 are the single-byte codes of Ç and Ã; the letter O after them is no hexadecimal
    // digit, so it ends the escape.
    EXPECT_EQ(leBytes(exe + "/KRDMAP.TMP"),
              QByteArray("\r\n*VILA DEMONSTRA\xC7\xC3O CE =\r\n#2007 =\r\n"
                         "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01\r\n"
                         "#2009 =\r\n"
                         "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2009\\KRD.BAT 2009 C:\\TORVAN CE0123 PM01\r\n"
                         "\r\n*SOUSA PB =\r\n#2006 =\r\n"
                         "CAMARA MUNICIPAL=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN PB0002 CM01\r\n"));
    EXPECT_EQ(acesso->OpenDialogKrd.FileName, exe + "/KRDMAP.TMP");
    EXPECT_EQ(textosArvore(), (QStringList{
                                  QString::fromUtf8("*VILA DEMONSTRAÇÃO CE"),
                                  "#2007",
                                  "2   - PREFEITURA MUNICIPAL            CE0123 PM01  ",
                                  "#2009",
                                  "4   - PREFEITURA MUNICIPAL            CE0123 PM01  ",
                                  "*SOUSA PB",
                                  "#2006",
                                  "7   - CAMARA MUNICIPAL                PB0002 CM01  ",
                              }));
    // Counts databases only: three entries, without the two titles and three years.
    EXPECT_EQ(acesso->LabeltotInstal->text(), "3");
    EXPECT_EQ(acesso->PanelTitulo->text(), "Pasta de Trabalho");
    EXPECT_TRUE(acesso->MemoInforma->toPlainText().contains("Selecione a base"));

    // A refresh reads again without repeating the same warning.
    acesso->SBAtualizaClick();
    EXPECT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(encerramentos, 0);
}

TEST_F(Launcher, StateFilterKeepsEntryNumbersAndTheirCommandLines)
{
    instala(kFonte);
    ScriptedMessages msgs;
    abre();
    // Changing the state is enough to rebuild the map and the tree; no refresh is called.
    acesso->ComboBoxEstado->setCurrentText("PB");
    // KRDMAP.TMP is rebuilt with the state's databases only; entries are numbered by its lines with "=".
    EXPECT_EQ(textosArvore(),
              (QStringList{"*SOUSA PB", "#2006", "2   - CAMARA MUNICIPAL                PB0002 CM01  "}));
    EXPECT_EQ(acesso->LabeltotInstal->text(), "1");
    QTreeWidgetItem *entrada = no("2 ");
    ASSERT_NE(entrada, nullptr);
    acesso->TW_Items->setCurrentItem(entrada);
    // Selecting an item from code is not a click, so the handler that updates the status bar is
    // called here.
    acesso->TW_ItemsClick();
    const TFrm_Acesso::Entrada e = acesso->entradaSelecionada();
    EXPECT_EQ(e.numero, 2);
    EXPECT_EQ(e.titulo, "CAMARA MUNICIPAL");
    // The command line is what follows the "=" of the map line. It must belong to the filtered
    // entry 2, which in the unfiltered list is number 7.
    EXPECT_EQ(e.linhaComando, "C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN PB0002 CM01");
    EXPECT_EQ(acesso->StatusBarMensagem->text(), entrada->text(0));
    EXPECT_TRUE(msgs.log().isEmpty());
}

TEST_F(Launcher, SearchSelectsTheFirstMatchOrSaysNotFound)
{
    instala(kFonte);
    ScriptedMessages msgs;
    abre();
    // Lower-case searches must match upper-case text, in titles, years, entry names and the codes
    // at the end of an entry. "prefeitura" occurs in entries 2 and 4, and the first in tree order
    // wins.
    const struct {
        const char *procura;
        const char *selecionado; // "" when nothing is found
    } casos[] = {
        {"prefeitura", "2   - PREFEITURA"},
        {"sousa", "*SOUSA PB"},
        {"pb0002 cm01", "7   - CAMARA"}, // the last node of the tree
        {"#2009", "#2009"},
        {"FORTALEZA", ""},
    };
    for (const auto &c : casos) {
        msgs.clear();
        // Starts each case with the tree closed, so an open parent can only be the work of this
        // search.
        acesso->TW_Items->collapseAll();
        acesso->EditLoc->setText(c.procura);
        enter(acesso->EditLoc);
        // An empty expected text has the terminator as its first character, which selects the
        // not-found branch.
        if (*c.selecionado) {
            ASSERT_NE(acesso->TW_Items->currentItem(), nullptr) << c.procura;
            EXPECT_TRUE(acesso->TW_Items->currentItem()->text(0).startsWith(c.selecionado)) << c.procura;
            EXPECT_EQ(acesso->TituloSelecionado, acesso->TW_Items->currentItem()->text(0));
            // Climbs from the match to its top title; one collapsed ancestor would leave the
            // selected node out of sight.
            for (auto *p = acesso->TW_Items->currentItem()->parent(); p; p = p->parent())
                EXPECT_TRUE(p->isExpanded()) << c.procura;
            EXPECT_TRUE(msgs.log().isEmpty()) << c.procura;
            // The caption may carry a "&" shortcut mark, which is removed before comparing. Once a
            // search has opened nodes, the button has to offer to collapse them.
            EXPECT_EQ(acesso->SBExp->text().remove(u'&'), "Contrair");
        } else {
            EXPECT_EQ(msgs.log(),
                      (QList<ScriptedMessages::Entry>{{6, QString(c.procura) + " não encontrado"}}));
        }
    }
    // The placeholder alone only moves on.
    msgs.clear();
    acesso->EditLoc->clear();
    enter(acesso->EditLoc);
    EXPECT_TRUE(msgs.log().isEmpty());
}

TEST_F(Launcher, TitlesAreNotDatabasesAndEntriesLeadToTheLogin)
{
    instala(kFonte);
    ScriptedMessages msgs;
    abre();
    acesso->TW_Items->setCurrentItem(no("#2007"));
    // runAction() returns false when the handler breaks off, so the refusal is checked together
    // with its message and the unchanged page.
    EXPECT_FALSE(krd::runAction([&] { acesso->TW_ItemsDblClick(); }));
    EXPECT_EQ(msgs.log(), (QList<ScriptedMessages::Entry>{
                              {4, QString::fromUtf8("Você Selecionou um Título!!!! selecione um Ítem")}}));
    EXPECT_EQ(acesso->PageControlOPCOES->currentWidget(), acesso->TSPesquisa);

    // Enter on a title or year toggles it; on an entry it opens the login page.
    QTreeWidgetItem *ano = no("#2007");
    // Collapsed explicitly, so the first Enter has to open the node and the second has to close it
    // again.
    ano->setExpanded(false);
    enter(acesso->TW_Items);
    EXPECT_TRUE(ano->isExpanded());
    enter(acesso->TW_Items);
    EXPECT_FALSE(ano->isExpanded());

    acesso->TW_Items->setCurrentItem(no("4 "));
    acesso->TW_ItemsDblClick();
    EXPECT_EQ(acesso->PageControlOPCOES->currentWidget(), acesso->TSCAESSO);
    EXPECT_EQ(acesso->PanelTitulo->text(), "Acesso ao Sistema"); // the login page, however reached
    EXPECT_TRUE(acesso->MemoInforma->toPlainText().contains("Digite o nome do"));
    // Cancel stands between the two routes to the login page. Entry 4 is not selected again before
    // Enter is tried.
    acesso->SButtonCancelarClick();
    enter(acesso->TW_Items);
    EXPECT_EQ(acesso->PageControlOPCOES->currentWidget(), acesso->TSCAESSO);
    EXPECT_EQ(acesso->PanelTitulo->text(), "Acesso ao Sistema");
}

TEST_F(Launcher, ClosingWithoutLoginEndsTheProgramAndALoginHandsOver)
{
    instala(kFonte);
    ScriptedMessages msgs;
    abre();
    QList<TFrm_Acesso::Entrada> pedidos;
    // The callback captures this by reference, so changing it later makes the same callback accept
    // the login.
    bool aceita = false;
    acesso->loginRequested = [&](const TFrm_Acesso::Entrada &e) {
        pedidos << e;
        return aceita;
    };
    // Puts a title in place of a database. The refused click must not reach loginRequested, which
    // the single request counted further down confirms.
    acesso->TituloSelecionado = "*SOUSA PB";
    EXPECT_FALSE(krd::runAction([&] { acesso->ImageContinuaClick(); }));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("O Banco de dados não foi selecionado")});

    acesso->TW_Items->setCurrentItem(no("2 "));
    acesso->ImageContinuaClick();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].numero, 2);
    EXPECT_TRUE(acesso->isVisible()); // a refused login keeps the launcher open
    aceita = true;
    acesso->ImageContinuaClick();
    EXPECT_FALSE(acesso->isVisible());
    EXPECT_TRUE(acesso->AcessoConcluido);
    // Hiding the form after an accepted login is not a close by the operator, so the program must
    // go on.
    EXPECT_EQ(encerramentos, 0);

    // Showing the form again clears the completed state. Without that, the close below would pass
    // for a finished login and the program would not end.
    acesso->show();
    EXPECT_FALSE(acesso->AcessoConcluido);
    acesso->close();
    EXPECT_EQ(encerramentos, 1);
}

TEST_F(Launcher, SortDropsDuplicatesAndMissingFoldersThenEndsTheProgram)
{
    QStringList fonte = kFonte;
    // Goes in right after the 2007 entry with an identical command line and another name. The sort
    // keeps the first of the two, PREFEITURA MUNICIPAL.
    fonte.insert(4, "REPETIDA=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01");
    // The folders are made in lower case while the map says CE0123 PM01, and both entries must
    // still be found. SOUSA gets no folder, so its entry goes, along with the title and year left
    // empty.
    instala(fonte, {"ce0123/pm01/2007", "ce0123/pm01/2009"}); // stored in upper case
    ScriptedMessages msgs;
    abre();
    // Taken after the form is open, so the comparison covers the sort alone.
    const QByteArray antes = leBytes(exe + "/FP0000.BNC");
    // The operator is asked first: No leaves the map and the program as they were.
    msgs.answer(krd::mrNo);
    acesso->OrdenarMapa1Click();
    EXPECT_EQ(leBytes(exe + "/FP0000.BNC"), antes);
    EXPECT_EQ(encerramentos, 0);
    // Drops the messages of the refused run; the two counted below are the question and the
    // closing notice of the second run.
    msgs.clear();
    msgs.answer(krd::mrYes);
    acesso->OrdenarMapa1Click();
    ASSERT_EQ(msgs.log().size(), 2);
    EXPECT_EQ(msgs.log()[0].kind, 1);
    EXPECT_EQ(msgs.log()[1],
              (ScriptedMessages::Entry{3, QString::fromUtf8("Lista de Base de Dados Ordenada, Sua Aplicação será Fechada !!!")}));
    EXPECT_EQ(encerramentos, 1);
    QStringList lido;
    ASSERT_TRUE(LeArquivoMapa(exe + "/FP0000.BNC", lido));
    EXPECT_EQ(lido, (QStringList{
                        "",
                        QString::fromUtf8("*VILA DEMONSTRAÇÃO CE ="),
                        "#2007 =",
                        "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01",
                        "#2009 =",
                        "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2009\\KRD.BAT 2009 C:\\TORVAN CE0123 PM01",
                    }));
}

TEST_F(Launcher, SortNeverRewritesAMapItCannotReadOrFindsNothingOf)
{
    // In the first case no entry has a folder, so sorting would leave nothing. In the second one
    // folder exists, but a line lacks the entity codes after C:\TORVAN. The order matters:
    // instala() removes no folders, so the second case run first would leave its folder to the
    // other.
    const struct {
        QStringList fonte;
        QStringList pastas;
        const char *mensagem;
    } casos[] = {
        {kFonte, {}, "o mapa não foi alterado"},
        {kFonte + QStringList{"SEM ENTIDADE=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN"},
         {"CE0123/PM01/2007"},
         "O mapa não foi ordenado"},
    };
    for (const auto &c : casos) {
        instala(c.fonte, c.pastas);
        ScriptedMessages msgs;
        abre();
        const QByteArray antes = leBytes(exe + "/FP0000.BNC");
        // Clears what opening the form may have reported, so that exactly the question and the
        // refusal are counted.
        msgs.clear();
        msgs.answer(krd::mrYes);
        EXPECT_FALSE(krd::runAction([&] { acesso->OrdenarMapa1Click(); }));
        ASSERT_EQ(msgs.log().size(), 2);
        EXPECT_EQ(msgs.log()[1].kind, 6);
        EXPECT_TRUE(msgs.log()[1].text.contains(QString::fromUtf8(c.mensagem)))
            << msgs.log()[1].text.toStdString();
        EXPECT_EQ(leBytes(exe + "/FP0000.BNC"), antes);
        EXPECT_EQ(encerramentos, 0);
        delete acesso;
        // abre() overwrites the pointer without deleting, so each round has to release its own
        // form.
        acesso = nullptr;
    }

    // A map with a single blank line has nothing to sort. The notice is the only message, so no
    // question comes first and no answer is scripted.
    instala({""});
    ScriptedMessages msgs;
    abre();
    acesso->OrdenarMapa1Click();
    EXPECT_EQ(msgs.texts(), QStringList{"Lista de Base de Dados Vazia !!!"});
    EXPECT_EQ(encerramentos, 0);
}

TEST_F(Launcher, MissingMapEndsTheProgram)
{
    // No FP0000.BNC: the older arrangement, whose KRDD9999.PH is missing too.
    OpcoesInstalacao o;
    // instala() is not called, so neither map file exists; configuring still succeeds and
    // NovaEstrutura tells the two arrangements apart.
    o.unidades << "C=" + c;
    ASSERT_TRUE(ConfiguraInstalacao(principal, o, nullptr));
    EXPECT_FALSE(principal.NovaEstrutura);
    ScriptedMessages msgs;
    abre();
    EXPECT_EQ(msgs.log(),
              (QList<ScriptedMessages::Entry>{
                  {6, QString::fromUtf8("Arquivo de Abertura não Encontrado! sistema será Fechado")}}));
    EXPECT_EQ(encerramentos, 1);

    // The older arrangement reads the program folder's map as it is.
    delete acesso;
    acesso = nullptr;
    // Written after the first launch and with no new configuration, so the second form must look
    // for the file when it is shown. The lower-case name has to be found as well.
    GravaArquivoMapa(exe + "/krdd9999.ph", {"*ANTIGA CE =", "FOLHA=C:\\SISTEMAS\\FOLHA\\KRD.EXE"});
    msgs.clear();
    abre();
    EXPECT_TRUE(msgs.log().isEmpty());
    // This command line carries no state and entity codes, so the last column shows the start of
    // the map line itself, cut to the width. The title counts as 0, which makes the entry number
    // 1.
    EXPECT_EQ(textosArvore(),
              (QStringList{"*ANTIGA CE", "1   - FOLHA                          FOLHA=C:\\SISTE"}));
    EXPECT_FALSE(QFile::exists(exe + "/KRDMAP.TMP"));
}

TEST_F(Launcher, TheButtonUnderTheMouseIsHighlighted)
{
    instala(kFonte);
    // VCL colours are written 0x00BBGGRR: 0x00FFE6CC is red CC, green E6, blue FF. CorBotao and
    // CorRealce serve the first group of buttons, CorDesmarcado and CorMarcado the second. They
    // are set before the form is created.
    principal.CorBotao = 0x00F0F0F0;
    principal.CorRealce = 0x00FFE6CC;
    principal.CorMarcado = 0x00C0FFC0;
    principal.CorDesmarcado = 0x00FFFFFF;
    abre();
    auto cor = [](QPushButton *b) { return b->palette().color(QPalette::Button); };
    struct Caso {
        QPushButton *sob;
        QColor esperada;
    };
    // No Leave event is sent between the cases. Entering ImageContinua must therefore also give
    // SBAtualiza its normal colour back, since the loops check every listed button in both rounds.
    for (const Caso &caso : {Caso{acesso->SBAtualiza, vclColor(0x00FFE6CC)},
                             Caso{acesso->ImageContinua, vclColor(0x00C0FFC0)}}) {
        QEvent entra(QEvent::Enter);
        // sendEvent() delivers before it returns, so the palettes can be read at once, and it
        // leaves the event on the stack to its owner.
        QCoreApplication::sendEvent(caso.sob, &entra);
        for (QPushButton *b : {acesso->SBPesquisa, acesso->SBAtualiza, acesso->SBExp})
            EXPECT_EQ(cor(b), b == caso.sob ? caso.esperada : vclColor(0x00F0F0F0))
                << b->objectName().toStdString();
        for (QPushButton *b : {acesso->ImageContinua, acesso->SButtonCancelar})
            EXPECT_EQ(cor(b), b == caso.sob ? caso.esperada : vclColor(0x00FFFFFF)) << b->objectName().toStdString();
    }
}

TEST_F(Launcher, OldChamberFoldersAreRenumberedAtEveryReading)
{
    const QStringList fonte = {
        "", "*SOUSA PB =", "#2006 =", "Camara=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN PB0002 CM01"};
    // Opening the form must turn chamber code CM01 into CM41 in both places that hold it, the
    // folder and the map line; changing one alone would leave an entry pointing to no folder.
    instala(fonte, {"PB0002/CM01/2006"});
    ScriptedMessages msgs;
    abre();
    EXPECT_TRUE(msgs.log().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(c + "/TORVAN/KRD/PB0002/CM01"));
    // The year folder and its tables move along with the renamed folder.
    EXPECT_TRUE(QFileInfo::exists(c + "/TORVAN/KRD/PB0002/CM41/2006/KRDD9903.DBF"));
    QStringList mapa;
    ASSERT_TRUE(LeArquivoMapa(exe + "/KRD.MAP", mapa));
    // Index 3 is the entry, after the blank line, the title and the year. Its name also comes back
    // in capitals, CAMARA for Camara.
    EXPECT_EQ(mapa.at(3), "CAMARA=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN PB0002 CM41");
}

TEST_F(Launcher, AChamberFolderIsNeverRenamedOverAnExistingOne)
{
    const QStringList fonte = {
        "", "*SOUSA PB =", "#2006 =", "Camara=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN PB0002 CM01"};
    // With CM41 already present, renaming CM01 would collide with another database. One message is
    // expected, and the old folder keeps its contents.
    instala(fonte, {"PB0002/CM01/2006", "PB0002/CM41/2006"});
    ScriptedMessages msgs;
    abre();
    ASSERT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(msgs.log()[0].kind, 6);
    EXPECT_TRUE(QFileInfo::exists(c + "/TORVAN/KRD/PB0002/CM01/2006/KRDD9903.DBF"));
    QStringList mapa;
    ASSERT_TRUE(LeArquivoMapa(exe + "/KRD.MAP", mapa));
    // The whole map stays as written, even the mixed-case Camara, so a refused rename changes
    // neither code nor name.
    EXPECT_EQ(mapa, fonte);
}

TEST(LauncherDemo, TheDemoDatabaseOpensThroughItsMapEntry)
{
    ensureApp();
    qunsetenv(shell::kDrivesVariable);
    qunsetenv(kVariavelRaiz);
    qunsetenv(kVariavelPrograma);
    QTemporaryDir tmp;
    DemoOptions pequeno;
    // Two servants keep the generated database small; the test needs only one that opens.
    pequeno.servants = 2;
    const DemoInstallation demo = createDemoInstallation(tmp.path(), pequeno);
    TPrincipal principal;
    Frm_Principal = &principal;
    OpcoesInstalacao o;
    // The temporary folder itself acts as drive C here, without the "c" subfolder of the fixture.
    o.unidades << "C=" + tmp.path();
    ASSERT_TRUE(ConfiguraInstalacao(principal, o, nullptr));
    EXPECT_TRUE(principal.NovaEstrutura);
    EXPECT_EQ(principal.PastaRaiz, demo.pastaRaiz);

    ScriptedMessages msgs;
    TFrm_Acesso acesso;
    acesso.encerraAplicacao = [] {};
    // Opens the database for real, and its result decides the outcome: true lets the launcher
    // close, false keeps it open.
    acesso.loginRequested = [&](const TFrm_Acesso::Entrada &e) {
        return AbreBancoDaEntrada(principal, e.linhaComando);
    };
    acesso.show();
    EXPECT_EQ(acesso.LabeltotInstal->text(), "1");
    acesso.EditLoc->setText("prefeitura");
    QChar k('\r');
    // Enter in the search box selects the only entry, which the continue button then passes to
    // loginRequested.
    acesso.FormKeyPress(acesso.EditLoc, k);
    acesso.ImageContinuaClick();
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("; ").toStdString();
    EXPECT_TRUE(acesso.AcessoConcluido);
    EXPECT_EQ(principal.PastaDados(), demo.databaseFolder);
    // Cuts the map line after its first "=", the same part that the form hands over as
    // linhaComando.
    EXPECT_EQ(principal.LinhaComandoBanco, demo.mapLine.mid(demo.mapLine.indexOf('=') + 1));

    // A command line whose folder is not there is refused with a message.
    EXPECT_FALSE(AbreBancoDaEntrada(principal, "C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM09"));
    // The folder is built from the arguments: 2007, C:\TORVAN, CE0123 and PM09 give
    // C:\TORVAN\KRD\CE0123\PM09\2007. The log was empty until here, so this is its only message.
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Pasta do banco de dados não encontrada: "
                                                          "C:\\TORVAN\\KRD\\CE0123\\PM09\\2007")});
    // principal is a local of this test, so the global pointer must not outlive it.
    Frm_Principal = nullptr;
}

} // namespace
