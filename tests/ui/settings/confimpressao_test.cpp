/*
 * Drives the print settings window against a temporary database folder and checks what it shows,
 * what it saves and what it refuses. The settings are numbered lines, each a fixed-width value
 * followed by a label: a test puts them in the session object, the window reads them into its
 * controls, and a save writes the settings file, which the test reads back from disk. Saves are
 * compared with the lines loaded earlier, so most tests must load before they change a control.
 * The derived fixture adds an entity register table, whose court parameters share the same save
 * button. Messages are recorded and asserted on by kind and text.
 */
#include "ui/settings/frm_confimpressao.h"
#include "ui/settings/frm_vinculo.h"

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/settings_imp.h"
#include "common/text.h"
#include "data/catalog.h"
#include "data/principal.h"
#include "platform/xbase/table.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace krd;

// Lets a failed assertion print the text of a QString. Google Test finds it by argument-dependent
// lookup, so it has to be in the global namespace, where QString lives; inside the unnamed
// namespace below it would not be found.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Makes sure a QApplication exists, as widgets cannot be built without one and a process may hold
// just one. Running it before each test is harmless, since the static is initialised once.
void ensureApp()
{
    // QApplication keeps a reference to argc and uses argv for its whole life, so these must be
    // static and not locals of the first call.
    static int argc = 1;
    static char arg0[] = "uisettings_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// Gives the raw bytes, so that comparisons also see line ends and encoding. A file that cannot be
// opened gives an empty array, so two missing files would compare equal: check first that the file
// is there.
QByteArray bytesDe(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A session with a database folder, its settings lines and the settings window.
class Configuracao : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(dir.isValid());
        // The global must point at this test's session, and the session at its folder, by the time
        // the window loads or saves.
        Frm_Principal = &principal;
        principal.setPastaDados(dir.path());
        janela = std::make_unique<TFrm_ConfImpressao>();
    }
    void TearDown() override
    {
        // A test may end with the picker still open, either by design or because an assertion
        // stopped it. The picker has the settings window as its owner, so it goes first, while
        // that window still exists.
        if (Frm_Vinculo)
            delete Frm_Vinculo;
        janela.reset();
        Frm_Principal = nullptr;
    }

    // The lines of a new file with the given lines replaced.
    static QStringList linhasCom(const QMap<int, QString> &trocas)
    {
        QStringList l;
        imp::completaLinhas(l);
        for (auto it = trocas.begin(); it != trocas.end(); ++it)
            l[it.key()] = it.value();
        return l;
    }
    // Hands the lines to the window through the session's memory and writes no file itself. A test
    // that needs the disk to agree with the window must call gravaArquivo as well.
    void carrega(const QStringList &linhas)
    {
        principal.MemoConfiguracoes = linhas;
        janela->LerParametros_ConfigImpressao();
    }
    QString arquivo() const { return dir.filePath(QStringLiteral("KRDD9999.IMP")); }
    // The operator's save: the button's handler as the window dispatches it.
    void salva() { janela->SpeedButton1->click(); }

    // Members are destroyed in reverse order, so the window goes before the session it uses and
    // the folder goes last.
    QTemporaryDir dir;
    TPrincipal principal;
    ScriptedMessages msgs;
    std::unique_ptr<TFrm_ConfImpressao> janela;
};

} // namespace

TEST_F(Configuracao, LoadingFillsEveryControlOfTheLineAndTheLaterLineWins)
{
    // The replacements mix lines with and without labels and values padded with blanks, so the
    // value has to be cut out by its width or trimmed, depending on the line.
    carrega(linhasCom({
        {1, QStringLiteral("12,5 = PATRONAL")},
        {3, QStringLiteral("1   = GESTOR")},
        {7, QStringLiteral("  PAGAMENTO EM DIA  ")},
        {11, QStringLiteral("2402")},
        {20, QStringLiteral("0   = VIAS")},
        {23, QStringLiteral("1")},
        {24, QStringLiteral("1")},
        {25, QStringLiteral("0")},
        {26, QStringLiteral("0")},
        {28, QStringLiteral(" 13                  = ATIVOS")},
        {29, QString(20, u' ') + QStringLiteral(" = PENS")},
        {31, QStringLiteral("1")},
        {56, QStringLiteral("15 = DIA")},
    }));
    EXPECT_TRUE(msgs.log().isEmpty());
    for (QLineEdit *e : {janela->MEditPercVPat_2_CompPagto, janela->MEditPercVPat_Folha,
                         janela->MEditPercVPat_Folha_GPS, janela->MEditPercVPat_2_13o})
        EXPECT_EQ(e->text(), QStringLiteral("12,5")) << e->objectName().toStdString();
    for (QLineEdit *e :
         {janela->MaskEditCOD_GPS_CompPagto, janela->MaskEditCOD_GPS_Folha, janela->MaskEditCOD_GPS_13o})
        EXPECT_EQ(e->text(), QStringLiteral("2402"));
    EXPECT_EQ(janela->MemoContCheque->toPlainText(), QStringLiteral("PAGAMENTO EM DIA"));
    EXPECT_EQ(janela->ed_ATIVO->text(), QStringLiteral(" 13")); // leading blank kept
    EXPECT_EQ(janela->ed_PENSIONISTA->text(), QString());
    EXPECT_EQ(janela->MaskEditDiaEmissaoFolha->text(), QStringLiteral("15"));

    struct Caixa {
        QCheckBox *caixa;
        bool marcada;
    };
    // Pairs each box with the state its deciding line gives, so that one box wired to the wrong
    // line shows up by name in the loop below.
    const Caixa caixas[] = {
        {janela->CheckBoxAssGest_Folha, true},
        {janela->CheckBoxAsGestor_Folha, true},
        {janela->CheckBoxAssGest_13o, false},
        {janela->CheckBoxAssGest_CompPagto, false}, // line 26
        {janela->CheckBoxVias, false},
        {janela->CheckBoxContaCor_13o, true}, // line 24
        {janela->CheckBoxContaCor_CompPagto, true},
        {janela->CheckBoxAssFunc_Con_Ch_CompPagto, false}, // line 25
        {janela->CheckBoxTrocaMatricula, true},
        {janela->CheckBoxTrocaMatricula_folha, true},
    };
    for (const Caixa &c : caixas)
        EXPECT_EQ(c.caixa->isChecked(), c.marcada) << c.caixa->objectName().toStdString();
}

TEST_F(Configuracao, BankAccountOfLine24CountsForLine20AndASecondSaveChangesNothing)
{
    const QStringList linhas = linhasCom({
        {20, QStringLiteral("0   = INCLUIR CONTA CORRENTE 13º")},
        {24, QStringLiteral("1 = Conta ÁÇ  x  ")},
        {31, QStringLiteral("0 = TROCA")},
        {42, QStringLiteral("RESERVADA A OUTRO USO = 42")},
        {47, QString()},
    });
    // The file gets the same lines the window loads, so the save finds no change made by someone
    // else.
    ASSERT_NO_THROW(imp::gravaArquivo(arquivo(), linhas));
    carrega(linhas);
    salva();
    ASSERT_TRUE(msgs.log().isEmpty()) << msgs.texts().join(u'|').toStdString();

    const QStringList gravadas = imp::leArquivo(arquivo());
    // The save must leave the session's lines equal to the file, otherwise the next load would
    // show old values.
    EXPECT_EQ(gravadas, principal.MemoConfiguracoes);
    ASSERT_EQ(gravadas.size(), 76);
    EXPECT_EQ(gravadas[20], QStringLiteral("1   = INCLUIR CONTA CORRENTE 13º"));
    EXPECT_EQ(gravadas[24], QStringLiteral("1 = Conta ÁÇ  x  "));
    EXPECT_EQ(gravadas[31], QStringLiteral("  = TROCA")); // not set is a blank on this line
    EXPECT_TRUE(janela->CheckBoxVias->isChecked());       // the save reloads
    // Every label, and the lines the window does not handle, kept byte for byte.
    for (int n = 0; n <= 75; ++n) {
        const int w = imp::definicao(n).largura;
        EXPECT_EQ(gravadas[n].mid(w), linhas[n].mid(w)) << "line " << n;
    }
    EXPECT_EQ(gravadas[42], linhas[42]);
    EXPECT_EQ(gravadas[47], QString());

    // Saving again with nothing touched must give the same bytes, whether through the button or by
    // calling the handler directly. Padding that grew by one blank at each save would be caught
    // here.
    const QByteArray primeira = bytesDe(arquivo());
    salva();
    EXPECT_EQ(bytesDe(arquivo()), primeira);
    janela->SpeedButton1Click();
    EXPECT_EQ(bytesDe(arquivo()), primeira);
}

TEST_F(Configuracao, SavedValuesFollowTheControlsTheOperatorChanged)
{
    // One case: the edit to make, the line it should reach and the value expected there without
    // its padding.
    struct Caso {
        const char *nome;
        std::function<void(TFrm_ConfImpressao &)> muda;
        int linha;
        QString valor;
    };
    // Where controls share a line, the one the operator changed decides, whichever page it is on.
    // The memo case works out as "A", a blank in place of the line break, "B" and 97 of the 150
    // "C": 3 + 97 = 100. The bond list case keeps 20 of its 25 digits.
    const Caso casos[] = {
        {"nothing changed keeps the percentage", [](TFrm_ConfImpressao &) {}, 1, QStringLiteral("5,00")},
        {"13th percentage changed", [](TFrm_ConfImpressao &j) { j.MEditPercVPat_2_13o->setText("7,5"); }, 1,
         QStringLiteral("7,5")},
        {"payslip percentage changed",
         [](TFrm_ConfImpressao &j) { j.MEditPercVPat_2_CompPagto->setText("8"); }, 1, QStringLiteral("8")},
        {"pension percentage of the guide",
         [](TFrm_ConfImpressao &j) { j.MEditPercVPatPM_Folha_GPM->setText("11"); }, 6, QStringLiteral("11")},
        {"GPS code of the payslip",
         [](TFrm_ConfImpressao &j) { j.MaskEditCOD_GPS_CompPagto->setText("2100"); }, 11,
         QStringLiteral("2100")},
        // The 13th page's signatory used to be overwritten by the sheet's unchanged one.
        {"signatory changed on the 13th page",
         [](TFrm_ConfImpressao &j) { j.EditNomeAssinatura_13o->setText("ANA"); }, 21, QStringLiteral("ANA")},
        {"signatory changed on the sheet",
         [](TFrm_ConfImpressao &j) { j.EditNomeAssinatura_Folha->setText("RUI"); }, 21,
         QStringLiteral("RUI")},
        {"position of the bank list is not saved",
         [](TFrm_ConfImpressao &j) { j.EditCargoAssinatura_ListBanco->setText("X"); }, 22,
         QStringLiteral("PREFEITO")},
        {"manager unticked on the payslip page",
         [](TFrm_ConfImpressao &j) { j.CheckBoxAssGest_CompPagto->setChecked(false); }, 3,
         QStringLiteral("0")},
        {"memo cut to 100 and kept on one line",
         [](TFrm_ConfImpressao &j) { j.MemoContCheque->setPlainText("A\nB" + QString(150, u'C')); }, 7,
         QStringLiteral("A B") + QString(97, u'C')},
        {"bond list longer than 20",
         [](TFrm_ConfImpressao &j) { j.Ed_Celetista->setText(QString(25, u'1')); }, 51, QString(20, u'1')},
        {"issue day", [](TFrm_ConfImpressao &j) { j.MaskEditDiaEmissaoFolha->setText("7"); }, 56,
         QStringLiteral("7")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case reloads the same lines, which resets the controls and the values that changes
        // are measured against. The file of the previous case is not deleted, so a case should
        // check its own line and not assume the others hold the values loaded here.
        carrega(linhasCom({
            {1, QStringLiteral("5,00 = P")},
            {3, QStringLiteral("1   = G")},
            {6, QStringLiteral("10   = PM")},
            {11, QStringLiteral("2402 = GPS")},
            {21, CompletaDireita(QStringLiteral("JOSE"), 50) + QStringLiteral(" = NOME")},
            {22, CompletaDireita(QStringLiteral("PREFEITO"), 50) + QStringLiteral(" = CARGO")},
            {26, QStringLiteral("1")},
        }));
        c.muda(*janela);
        janela->SalvarParametros_ConfigImpressao();
        const QStringList l = imp::leArquivo(arquivo());
        const int w = imp::definicao(c.linha).largura;
        // The value is compared with its padding, because a short value must also blank the end of
        // a longer one: "RUI" written over "JOSE" may not leave "RUIE".
        EXPECT_EQ(l[c.linha].left(w), CompletaDireita(c.valor, w));
        EXPECT_EQ(imp::valor(l, c.linha), c.valor.trimmed());
    }
}

// Two workstations with the settings window open on one database: each save keeps what the other saved
// meanwhile on the lines it did not change itself, and the window then shows both.
TEST_F(Configuracao, AnotherWorkstationsSaveIsKeptOnTheLinesNotChangedHere)
{
    // These lines are the common starting point: written to disk and loaded here, they are what
    // the save compares with to tell which side changed a line.
    const QStringList lidas =
        linhasCom({{21, CompletaDireita(QStringLiteral("JOSE"), 50) + QStringLiteral(" = NOME")}});
    ASSERT_NO_THROW(imp::gravaArquivo(arquivo(), lidas));
    carrega(lidas);

    // The other workstation changes the signatory and the first copy's message.
    QStringList outra = lidas;
    // The change is made on a copy and written straight to the file, so the window and the session
    // still hold the earlier lines when the operator saves.
    imp::gravaCampo(outra, 21, QStringLiteral("MARIA"));
    imp::gravaCampo(outra, 14, QStringLiteral("PAGAMENTO NO DIA 5"));
    ASSERT_NO_THROW(imp::gravaArquivo(arquivo(), outra));

    // Here: the second copy's message and the first one's, typed over.
    janela->Edit2a_IMPRESSAO->setText(QStringLiteral("SEGUNDA VIA"));
    janela->Edit1a_IMPRESSAO->setText(QStringLiteral("PAGAMENTO NO DIA 10"));
    salva();
    const QStringList l = imp::leArquivo(arquivo());
    EXPECT_EQ(imp::valor(l, 21), QStringLiteral("MARIA"));
    EXPECT_EQ(imp::valor(l, 15), QStringLiteral("SEGUNDA VIA"));
    EXPECT_EQ(imp::valor(l, 14), QStringLiteral("PAGAMENTO NO DIA 10")); // changed on both: the last save
    EXPECT_EQ(janela->EditNomeAssinatura_Folha->text(), QStringLiteral("MARIA"));
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
}

TEST_F(Configuracao, BlankSignatoryLinesKeepTheEditsAsTheyWere)
{
    // The edits are filled before the load so that a load which cleared them would be noticed.
    // Both forms of blank are tried: 50 blanks with a label, and a line with nothing at all. A
    // blank bond list, by contrast, does empty its edit.
    janela->EditNomeAssinatura_Folha->setText(QStringLiteral("MARIA"));
    janela->EditCargoAssinatura_13o->setText(QStringLiteral("SECRETÁRIA"));
    carrega(linhasCom({{21, QString(50, u' ') + QStringLiteral(" = NOME")}, {22, QString()}}));
    EXPECT_EQ(janela->EditNomeAssinatura_Folha->text(), QStringLiteral("MARIA"));
    EXPECT_EQ(janela->EditCargoAssinatura_13o->text(), QStringLiteral("SECRETÁRIA"));
}

// Bad files load with defaults and one message naming the lines, and a save never shortens them.
TEST_F(Configuracao, DamagedFileLoadsWithDefaultsAndIsNeverTruncated)
{
    QStringList linhas = linhasCom({
        {1, QStringLiteral("abc   = P")},
        {9, QStringLiteral("x")},
        {28, QStringLiteral("1A2")},
        {56, QStringLiteral("45 = DIA")},
        {69, QString(300, u'Z') + QStringLiteral(" = ORGAO")},
    });
    // This is a line with index 76, beyond the last one the settings define, to show that a save
    // carries unknown lines along.
    linhas.append(QStringLiteral("LINHA EXTRA 76"));
    carrega(linhas);
    ASSERT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(msgs.log()[0].kind, 4);
    EXPECT_TRUE(msgs.log()[0].text.contains(QStringLiteral("1, 9, 28, 56")))
        << msgs.log()[0].text.toStdString();
    EXPECT_EQ(janela->MEditPercVPat_Folha->text(), QStringLiteral("0,00"));
    EXPECT_EQ(janela->MEditPercVPat_CompPagto->text(), QStringLiteral("00"));
    EXPECT_EQ(janela->ed_ATIVO->text(), QString());
    EXPECT_EQ(janela->MaskEditDiaEmissaoFolha->text(), QString());
    EXPECT_EQ(janela->Edit_NOMEORGAO_SIAI->text(), QString(50, u'Z'));

    msgs.clear();
    janela->SalvarParametros_ConfigImpressao();
    const QStringList gravadas = imp::leArquivo(arquivo());
    ASSERT_EQ(gravadas.size(), 77);
    EXPECT_EQ(gravadas[76], QStringLiteral("LINHA EXTRA 76"));
    EXPECT_EQ(gravadas[69], linhas[69]);
    // Values shown as their defaults but not touched keep their stored text; a changed one is written.
    for (int n : {1, 9, 28, 56})
        EXPECT_EQ(gravadas[n], linhas[n]) << n;
    janela->MaskEditDiaEmissaoFolha->setText(QStringLiteral("12"));
    janela->SalvarParametros_ConfigImpressao();
    EXPECT_EQ(imp::valor(imp::leArquivo(arquivo()), 56), QStringLiteral("12"));
    EXPECT_EQ(imp::leArquivo(arquivo())[1], linhas[1]);

    // A file of ten lines: the values saved into lines 11-75 are not lost.
    carrega(linhasCom({}).mid(0, 10));
    janela->Ed_ContratadoRAIS->setText(QStringLiteral("4"));
    janela->SalvarParametros_ConfigImpressao();
    const QStringList curtas = imp::leArquivo(arquivo());
    ASSERT_EQ(curtas.size(), 76);
    EXPECT_EQ(imp::valor(curtas, 75), QStringLiteral("4"));
    EXPECT_EQ(curtas[44], imp::linhaPadrao(44));
}

TEST_F(Configuracao, AFileThatCannotBeWrittenIsReported)
{
    // A folder carrying the file's name makes opening it for writing fail whatever rights the user
    // running the tests has, which removing write permission would not guarantee.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("KRDD9999.IMP")));
    carrega(linhasCom({}));
    salva();
    ASSERT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(msgs.log()[0].kind, 6);
    EXPECT_TRUE(msgs.log()[0].text.contains(QStringLiteral("KRDD9999.IMP")));
}

TEST_F(Configuracao, IssueDayUpToThirty)
{
    struct Caso {
        QString texto;
        bool aceito;
    };
    // The accepted range is 1 to 30, and a blank before the digit is allowed. Empty, all blanks
    // and 0 are refused just like 31.
    const Caso casos[] = {{"30", true}, {"1", true},   {" 7", true}, {"31", false},
                          {"", false},  {"  ", false}, {"0", false}};
    for (const Caso &c : casos) {
        msgs.clear();
        janela->MaskEditDiaEmissaoFolha->setText(c.texto);
        if (c.aceito) {
            EXPECT_NO_THROW(janela->MaskEditDiaEmissaoFolhaExit()) << c.texto.toStdString();
            EXPECT_TRUE(msgs.log().isEmpty());
        } else {
            // The check shows its message and then throws SilentAbort, which stops the caller
            // without a second message. The whole log is compared, so a repeated message fails
            // too.
            EXPECT_THROW(janela->MaskEditDiaEmissaoFolhaExit(), SilentAbort) << c.texto.toStdString();
            EXPECT_EQ(msgs.log(), (QList<ScriptedMessages::Entry>{{6, QStringLiteral("Dia inválido ")}}));
        }
    }
    // Enter in the edit runs the same check, and the key goes no further.
    msgs.clear();
    janela->MaskEditDiaEmissaoFolha->setText(QStringLiteral("31"));
    // The exception must not leave the key event: were it to come out of keyClick, the test would
    // fail before reaching the comparison.
    QTest::keyClick(janela->MaskEditDiaEmissaoFolha, Qt::Key_Return);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("Dia inválido ")});
}

// A wrong day typed is checked once when saving, and not when a click takes the focus away: Gravar refuses
// once and saves nothing, Fechar closes the window without a message.
TEST_F(Configuracao, TheIssueDayIsCheckedByTheSaveNotByAClickElsewhere)
{
    carrega(linhasCom({}));
    // The window has to be shown and active, with the focus in the day edit, for a mouse click on
    // a button to be a click elsewhere.
    janela->show();
    janela->activateWindow();
    janela->MaskEditDiaEmissaoFolha->setText(QStringLiteral("45"));
    janela->MaskEditDiaEmissaoFolha->setFocus();
    // A missing file and its contents are both turned into bytes, so the later comparison covers a
    // save that creates the file as well as one that changes it.
    const QByteArray antes = QFile(arquivo()).exists() ? imp::leArquivo(arquivo()).join("\n").toUtf8() : QByteArray();
    msgs.clear();
    // A real mouse click is sent because click() would not move the focus. If leaving the edit
    // also ran the check, the message would appear twice.
    QTest::mouseClick(janela->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("Dia inválido ")});
    EXPECT_EQ(QFile(arquivo()).exists() ? imp::leArquivo(arquivo()).join("\n").toUtf8() : QByteArray(), antes);
    EXPECT_TRUE(janela->isVisible());

    msgs.clear();
    // The day is still 45 here, so closing must get past the edit without running its check.
    QTest::mouseClick(janela->SpeedButton2, Qt::LeftButton);
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(Configuracao, StatePBRenamesTheSagresControls)
{
    QWidget *const ocultos[] = {janela->Shape3,        janela->GroupBox16,
                                janela->SpeedButton12, janela->MaskEditGratific,
                                janela->SpeedButton7,  janela->EditTemporarioSV_Econtas};
    const int pagina = janela->PageControlConfig->indexOf(janela->TSEContas);
    // The designed caption is read before the first FormShow, since PB replaces it and CE must
    // bring it back.
    const QString design5 = janela->SpeedButton5->text();
    // PB comes first and CE second on the same window, so the second round proves that hidden
    // controls return and captions are restored, not just left alone.
    for (const QString &uf : {QStringLiteral("PB"), QStringLiteral("CE")}) {
        SCOPED_TRACE(uf.toStdString());
        principal.setUF(uf);
        janela->FormShow();
        const bool pb = uf == QLatin1String("PB");
        // The window is not shown in this test, so isVisible() would be false for every control.
        // isHidden() tells whether the control itself was hidden.
        for (QWidget *w : ocultos)
            EXPECT_EQ(w->isHidden(), pb) << w->objectName().toStdString();
        // Comparing the equality with pb checks both ways: the caption must be the SAGRES one for
        // PB and must differ from it for CE.
        EXPECT_EQ(janela->PageControlConfig->tabText(pagina) == QStringLiteral("Vinculos SAGRES"), pb);
        EXPECT_EQ(janela->SpeedButton5->text(), pb ? QStringLiteral("         Emprego Público") : design5);
        EXPECT_EQ(janela->SpeedButton13->text() == QStringLiteral("Contratado Temp. Determ."), pb);
        EXPECT_EQ(janela->SpeedButton6->text() == QStringLiteral("                 Eletivo"), pb);
    }
}

TEST_F(Configuracao, TitlesAndTheReceiptRule)
{
    janela->PageControlConfig->setCurrentWidget(janela->TSCalcAtuarial);
    EXPECT_EQ(janela->PanelTitulo->text(), QStringLiteral("Calculo Atuarial"));
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Configurações de Geração"));
    janela->PageControlConfig->setCurrentWidget(janela->TS_RAIS);
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Configurações de Impressão"));

    carrega(linhasCom({{57, QStringLiteral("1")}}));
    EXPECT_FALSE(janela->MemoDescServPrest->isEnabled());
    janela->CheckBox_RPCI_DescServ_OBSFunc->setChecked(false);
    EXPECT_TRUE(janela->MemoDescServPrest->isEnabled());
}

TEST_F(Configuracao, EveryBondButtonOpensThePickerForItsCategory)
{
    // The place of a name in this list, counted from 1, is the digit stored in the edits: EFETIVO
    // is 2 and APOSENTADO is 5.
    principal.ListaVinculos = {"CLT",         "EFETIVO", "COMISSIONADO", "CONTRATADO", "APOSENTADO",
                               "PENSIONISTA", "AGENTE",  "ESTAGIO",      "TEMPORARIO"};
    struct Botao {
        QPushButton *botao;
        int tag;
        QString chave;
        QLineEdit *destino;
    };
    TFrm_ConfImpressao &j = *janela;
    // Several buttons share a tag, such as 34 or 36, and differ by their key alone, so both are
    // needed to send the picker's answer to the right edit.
    const Botao botoes[] = {
        {j.Sb_fp_geral, 21, "GA", j.ed_ATIVO},
        {j.Sb_fp_Pensionista, 22, "GP", j.ed_PENSIONISTA},
        {j.Sb_fp_Inativo, 23, "GI", j.ed_INATIVO},
        {j.SpeedButton8, 24, "CALC_ATU_E", j.MaskEditVinculoCALC_ATU_E},
        {j.SpeedButton9, 25, "CALC_ATU_C", j.MaskEditVinculoCALC_ATU_C},
        {j.SpeedButton10, 26, "CALC_ATU_ME", j.MaskEditVinculoCALC_ATU_ME},
        {j.SpeedButton11, 27, "CALC_ATU_COM", j.MaskEditVinculoCALC_ATU_COM},
        {j.SpeedButton3, 28, "A", j.EditEfetivo_Econtas},
        {j.SpeedButton4, 29, "C", j.EditComis_Econtas},
        {j.SpeedButton5, 30, "I", j.EditInativo_Econtas},
        {j.SpeedButton13, 31, "P", j.EditPensionista_Econtas},
        {j.SpeedButton6, 32, "TCV", j.EditTemporarioCV_Econtas},
        {j.SpeedButton7, 33, "TSV", j.EditTemporarioSV_Econtas},
        {j.SpeedButton14, 34, "GFIP_CEL", j.Ed_Celetista},
        {j.SpeedButton15, 34, "GFIP_PRES", j.Ed_Prestador},
        {j.SpeedButton16, 34, "GFIP_AGE", j.Ed_Agente},
        {j.SpeedButton18, 34, "GFIP_COM", j.Ed_Comissionado},
        {j.SpeedButton17, 34, "GFIP_EFE", j.Ed_Efetivo},
        {j.SpeedButton19, 34, "GFIP_DEMAIS", j.Ed_DemaisAg},
        {j.SpeedButton20, 34, "GFIP_TRANSP", j.Ed_TranspAutonomo},
        {j.SpeedButton62, 36, "MANAD_EFETIVO_ESTATUTARIO", j.Ed_EfetivoManad},
        {j.SpeedButton56, 36, "MANAD_EFETIVO_CELETISTA", j.Ed_CelatistaManad},
        {j.SpeedButton61, 36, "MANAD_COMISSIONADO", j.Ed_ComissionadoManad},
        {j.SpeedButton60, 36, "MANAD_AGENTE_POLITICO", j.Ed_AgPoliticoManad},
        {j.SpeedButton57, 36, "MANAD_OUTROS_AGENTES", j.Ed_OutrosVinculos},
        {j.SpeedButton21, 37, "RAIS_CEL", j.Ed_CeletistaRAIS},
        {j.SpeedButton26, 37, "RAIS_EFETIVO_INSS", j.Ed_EfetivoINSSRAIS},
        {j.SpeedButton22, 37, "RAIS_EFETIVO_PREV", j.Ed_EfetivoPREVRAIS},
        {j.SpeedButton27, 37, "RAIS_COMISSIONADO", j.Ed_ComissionadoRAIS},
        {j.SpeedButton23, 37, "RAIS_CONTRATADO", j.Ed_ContratadoRAIS},
    };
    for (const Botao &b : botoes) {
        SCOPED_TRACE(b.chave.toStdString());
        // The 9 already in the edit must neither tick the ninth item when the picker opens nor
        // survive its answer, which replaces the text.
        b.destino->setText(QStringLiteral("9"));
        b.botao->click();
        ASSERT_NE(Frm_Vinculo, nullptr);
        EXPECT_EQ(Frm_Vinculo->dono(), janela.get());
        EXPECT_EQ(Frm_Vinculo->Tag, b.tag);
        EXPECT_EQ(Frm_Vinculo->ChaveCategoria, b.chave);
        EXPECT_TRUE(Frm_Vinculo->isVisible());
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(Frm_Vinculo->CheckListBox1->item(i)->checkState(), Qt::Unchecked);
        // Index 4 is ticked before index 1, yet the answer must be "25": the digits are index plus
        // one and follow the order of the list, not of the clicks.
        Frm_Vinculo->CheckListBox1->item(4)->setCheckState(Qt::Checked);
        Frm_Vinculo->CheckListBox1->item(1)->setCheckState(Qt::Checked);
        Frm_Vinculo->BitBtn1->click();
        EXPECT_EQ(Frm_Vinculo, nullptr);
        EXPECT_EQ(b.destino->text(), QStringLiteral("25"));
        // No event loop runs between the rounds, so a picker waiting for its deferred delete is
        // freed here before the next button opens another. Clearing the edit then lets the next
        // category start with no bond held by this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        b.destino->clear();
    }
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join(u'|').toStdString();
}

TEST_F(Configuracao, GroupsHandedToThePicker)
{
    // The edits cover a short list, one with a blank position, one of 13 digits that must be cut
    // to nine, and empty ones. The 8 typed in Ed_DemaisAg belongs to none of the lists expected
    // below.
    janela->ed_ATIVO->setText(QStringLiteral("135"));
    janela->ed_PENSIONISTA->setText(QStringLiteral(" 2"));
    janela->ed_INATIVO->setText(QStringLiteral("1234567891234"));
    janela->Ed_CelatistaManad->setText(QStringLiteral("4"));
    janela->Ed_DemaisAg->setText(QStringLiteral("8"));
    auto *picker = TFrm_Vinculo::instancia(janela.get());
    // This entry is set by hand to show that the three calls update their own lists and do not
    // clear the map.
    picker->ListasOutrasCategorias[QStringLiteral("CONTRATADO")] = QStringLiteral("7########");
    janela->Envia_Vinculos(QStringLiteral("1"));
    janela->Envia_Vinculos(QStringLiteral("5"));
    janela->Envia_Vinculos(QStringLiteral("9"));
    // Each of the nine positions gives its character, if there is one, and then "#". So "135"
    // becomes "1#3#5#" and six more "#", " 2" keeps its blank as the first position, and an empty
    // edit gives nine "#".
    const QMap<QString, QString> esperado = {
        {"ATIVO", "1#3#5#######"}, // nine "#", one per position
        {"PENSIONISTA", " #2########"},   {"INATIVO", "1#2#3#4#5#6#7#8#9#"}, {"CELETISTA", "4#########"},
        {"OUTROS VINCULOS", "#########"}, {"AGENTE POLITICO", "#########"},  {"COMISSIONADO", "#########"},
        {"EFETIVO", "#########"},         {"CONTRATADO", "7########"}, // other lists keep what they held
    };
    EXPECT_EQ(picker->ListasOutrasCategorias, esperado);
}

// The page "Parâmetros do Tribunal": the court lines of the entity register's TEXTO.
class ParametrosDoTribunal : public Configuracao {
protected:
    // The base set-up comes first because it creates the session and the window. The table must be
    // written and closed before abrePasta reads the folder.
    void SetUp() override
    {
        Configuracao::SetUp();
        auto t = createTable(dir.path(), QStringLiteral("KRDD9903.DBF"));
        QList<QVariant> v(t->fields().size());
        v[t->fieldIndex(QStringLiteral("CODIGO"))] = QStringLiteral("01");
        // The register's text mixes an ordinary line, [DES_IR_AP], with court lines, so that the
        // tests can tell whether a save of the latter disturbs the former.
        v[t->fieldIndex(QStringLiteral("TEXTO"))] = QStringLiteral("[DES_IR_AP]=10,00\r\n[VINC1]=AAAAA\r\n[41]=ANTIGA");
        t->append(v);
        t.reset();
        ASSERT_TRUE(principal.abrePasta(dir.path()));
        carrega(linhasCom({}));
    }
    // Opens the table afresh, read-only, so the answer comes from the disk and not from the
    // session's copy. Record numbers start at 1.
    QString textoGravado() const
    {
        auto t = xbase::Table::open(dir.filePath(QStringLiteral("KRDD9903.DBF")), xbase::OpenMode::ReadOnly);
        return t->value(1, t->fieldIndex(QStringLiteral("TEXTO"))).toString();
    }
    QPlainTextEdit *memo() const { return janela->MemoParametrosTribunal; }
};

TEST_F(ParametrosDoTribunal, ThePageShowsTheLinesOfTheLoginAndTheSaveStoresThem)
{
    EXPECT_EQ(janela->PageControlConfig->tabText(janela->PageControlConfig->indexOf(janela->TS_Tribunal)),
              QStringLiteral("Parâmetros do Tribunal"));
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("[VINC1]=AAAAA\n[41]=ANTIGA"));

    // The typed text tries each rule of the save: "AB" is padded to five positions, the empty line
    // is dropped, [41] is deleted by being left out, and new keys are added. The ordinary line
    // must stay in front, untouched.
    memo()->setPlainText(QStringLiteral("[VINC1]=AB\n\n[VINC3]=ABCDA\n[42]=00000123"));
    salva();
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(textoGravado(), QStringLiteral("[DES_IR_AP]=10,00\r\n[VINC1]=AB   \r\n[VINC3]=ABCDA\r\n[42]=00000123"));
    // The session's copies and the memo must show the stored form, padding included, or the next
    // save would take the difference for an edit.
    EXPECT_EQ(principal.MemoVinculos, (QStringList{"[VINC1]=AB   ", "[VINC3]=ABCDA", "[42]=00000123"}));
    EXPECT_EQ(principal.TextoEntidade.first(), QStringLiteral("[DES_IR_AP]=10,00"));
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("[VINC1]=AB   \n[VINC3]=ABCDA\n[42]=00000123"));
    // The print settings were saved by the same button.
    EXPECT_TRUE(QFile::exists(arquivo()));
}

TEST_F(ParametrosDoTribunal, ARefusedLineSavesNothing)
{
    // Starts on another page so that the jump to the court page, where the refused line is, can be
    // seen.
    janela->PageControlConfig->setCurrentIndex(0);
    memo()->setPlainText(QStringLiteral("[VINC2]=XA"));
    salva();
    EXPECT_EQ(msgs.log(), (QList<ScriptedMessages::Entry>{
                              {6, QStringLiteral("Vínculo 2: a letra \"X\" não vale para forma de ingresso "
                                                 "(aceitas: A a J).")}}));
    EXPECT_EQ(janela->PageControlConfig->currentWidget(), janela->TS_Tribunal);
    EXPECT_EQ(textoGravado(), QStringLiteral("[DES_IR_AP]=10,00\r\n[VINC1]=AAAAA\r\n[41]=ANTIGA"));
    // The court lines are checked before anything is written, so one refused line also holds back
    // the print settings of the same save.
    EXPECT_FALSE(QFile::exists(arquivo()));
}

TEST_F(ParametrosDoTribunal, AnotherWorkstationsLinesAreNotWrittenOver)
{
    {
        // The table is opened in its own block so that it is written and closed before the save
        // opens it.
        auto t = xbase::Table::open(dir.filePath(QStringLiteral("KRDD9903.DBF")));
        t->setValue(1, t->fieldIndex(QStringLiteral("TEXTO")),
                    QStringLiteral("[DES_IR_AP]=10,00\r\n[VINC1]=BBBBB\r\n[41]=ANTIGA"));
    }
    memo()->setPlainText(QStringLiteral("[VINC1]=CCCCA\n[41]=ANTIGA"));
    salva();
    ASSERT_EQ(msgs.log().size(), 1) << msgs.texts().join("\n").toStdString();
    // The register no longer holds what the login read, so the save gives way: it warns, loads the
    // other workstation's BBBBB into the memo and the session, and stores nothing. The operator's
    // CCCCA has to be typed again.
    EXPECT_EQ(msgs.log()[0].kind, 4) << msgs.log()[0].text.toStdString();
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("[VINC1]=BBBBB\n[41]=ANTIGA"));
    EXPECT_EQ(principal.MemoVinculos, (QStringList{"[VINC1]=BBBBB", "[41]=ANTIGA"}));
    EXPECT_EQ(textoGravado(), QStringLiteral("[DES_IR_AP]=10,00\r\n[VINC1]=BBBBB\r\n[41]=ANTIGA"));
    // Saved again, the operator's lines go in.
    msgs.clear();
    // The lines just reloaded are now the basis for comparison, so the same text that was turned
    // away goes in.
    memo()->setPlainText(QStringLiteral("[VINC1]=CCCCA\n[41]=ANTIGA"));
    salva();
    EXPECT_TRUE(msgs.log().isEmpty());
    EXPECT_EQ(textoGravado(), QStringLiteral("[DES_IR_AP]=10,00\r\n[VINC1]=CCCCA\r\n[41]=ANTIGA"));
}

TEST_F(ParametrosDoTribunal, UntouchedLinesWriteNothingToTheRegister)
{
    {
        auto t = xbase::Table::open(dir.filePath(QStringLiteral("KRDD9903.DBF")));
        // The register is given a text with no court lines at all. Since the memo was not edited,
        // the save must neither warn about the difference nor put the old lines back.
        t->setValue(1, t->fieldIndex(QStringLiteral("TEXTO")), QStringLiteral("OUTRA ESTACAO"));
    }
    salva();
    EXPECT_TRUE(msgs.log().isEmpty());
    EXPECT_EQ(textoGravado(), QStringLiteral("OUTRA ESTACAO"));
}
