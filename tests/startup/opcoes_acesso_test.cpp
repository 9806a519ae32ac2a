#include "startup/opcoes_acesso.h"

#include "acesso_fixture.h"
#include "platform/shell/processo.h"
#include "startup/aguarde.h"
#include "startup/credenciais.h"
#include "startup/frm_acesso.h"
#include "ui/base/edit_txt.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace krd;
using namespace krd::teste;

namespace {

TEST(NomePasta, PlainNamesOfUpToEightCharacters)
{
    const QString vazio = "O Nome da PASTA deve ser informado";
    const QString longo = "O Nome da PASTA não pode ter mais de 08 caracteres";
    const QString simples = "O Nome da PASTA deve ser um nome simples, sem barras, dois-pontos ou \"..\"";
    const struct {
        const char *nome;
        QString recusa;
    } casos[] = {
        {"", vazio},         {"A", ""},          {"PASTA_08", ""},    {"PASTA009", ""},   {"PASTA0009", longo},
        {"..", simples},     {".", simples},     {"../X", simples},   {"..\\X", simples}, {"A/B", simples},
        {"C:X", simples},    {" A", simples},    {"A*", simples},     {"2008", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(RecusaNomePasta(QString::fromLatin1(c.nome)), c.recusa) << c.nome;
}

TEST(Ajuda, FileOfTheProgramFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("TORVAN/EXE/2007")));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("TORVAN/hlp")));
    EXPECT_EQ(ArquivoAjuda(true, tmp.filePath("TORVAN/EXE")), tmp.filePath("TORVAN/hlp/HELPKRD.HLP"));
    EXPECT_EQ(ArquivoAjuda(true, tmp.filePath("TORVAN/EXE/2007")), tmp.filePath("TORVAN/hlp/HELPKRD.HLP"));
    EXPECT_EQ(ArquivoAjuda(true, tmp.filePath("PROGRAMA")), "");
    EXPECT_EQ(ArquivoAjuda(false, tmp.filePath("PROGRAMA")), tmp.filePath("PROGRAMA/HELPKRD.HLP"));
}

TEST(Empacotamento, PacksOrSaysItNeedsTheTableAlone)
{
    ensureApp();
    QTemporaryDir tmp;
    {
        auto t = xbase::Table::create(tmp.filePath("KRDW9935.DBF"), {{"LINHA", xbase::FieldType::Character, 10, 0}});
        t->append({"a"});
        t->append({"b"});
        t->setDeleted(1, true);
    }
    ScriptedMessages msgs;
    {
        auto aberta = xbase::Table::open(tmp.filePath("KRDW9935.DBF"));
        EXPECT_FALSE(ApagarArquivo(tmp.path(), "krdw9935.dbf")); // kind 6 answers 1: no retry
        EXPECT_EQ(msgs.log(), (QList<ScriptedMessages::Entry>{{6, "Necessário Abertura Exclusiva!"}}));
    }
    EXPECT_TRUE(ApagarArquivo(tmp.path(), "krdw9935.dbf"));
    auto t = xbase::Table::open(tmp.filePath("KRDW9935.DBF"), xbase::OpenMode::ReadOnly);
    EXPECT_EQ(t->recordCount(), 1);
}

TEST(JanelasAguarde, BlinkAndAdvance)
{
    ensureApp();
    TFrm_Aguarde a;
    a.show();
    EXPECT_GT(a.Timer1->interval(), 0);
    const bool antes = a.LabelMensagem->isVisible();
    a.Timer1Timer();
    EXPECT_NE(a.LabelMensagem->isVisible(), antes);
    a.Timer1Timer();
    EXPECT_EQ(a.LabelMensagem->isVisible(), antes);

    Tfrm_MsgIntegracao m;
    m.GaugeProc->setRange(0, 2);
    m.AvancaProcesso();
    EXPECT_TRUE(m.isVisible());
    m.AvancaProcesso();
    m.AvancaProcesso(); // never past its maximum
    EXPECT_EQ(m.GaugeProc->value(), 2);
    m.AvancaAcompanhamento();
    EXPECT_EQ(m.GaugeAcomp->value(), 1);
    const bool piscou = m.Label1->isVisible();
    m.Timer1Timer();
    EXPECT_NE(m.Label1->isVisible(), piscou);
}

// The launcher on the demo installation, its map read and the demo's entry selected.
class Opcoes : public Instalacao {
protected:
    void SetUp() override
    {
        for (const char *v : {kVariavelProgramaAntigo, kVariavelChaveAntigo, kVariavelAjuda})
            qunsetenv(v);
        Instalacao::SetUp();
        ASSERT_TRUE(area.isValid());
        QFile dirs(area.filePath("user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(("XDG_DESKTOP_DIR=\"" + area.filePath("Desktop") + "\"\n").toUtf8());
        dirs.close();
        configAntes = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", area.path().toUtf8());
    }
    void TearDown() override
    {
        delete acesso;
        qputenv("XDG_CONFIG_HOME", configAntes);
        for (const char *v : {kVariavelProgramaAntigo, kVariavelChaveAntigo, kVariavelAjuda})
            qunsetenv(v);
        Instalacao::TearDown();
    }
    TFrm_Acesso *abre()
    {
        acesso = new TFrm_Acesso;
        acesso->encerraAplicacao = [this] { ++encerramentos; };
        acesso->FormShow();
        for (QTreeWidgetItemIterator it(acesso->TW_Items); *it; ++it)
            if ((*it)->text(0).contains("PREFEITURA"))
                acesso->TW_Items->setCurrentItem(*it);
        return acesso;
    }
    // Runs a handler as the launcher's buttons do.
    template <typename F> void executa(F f)
    {
        try {
            f();
        } catch (const SilentAbort &) {
        }
    }

    TFrm_Acesso *acesso = nullptr;
    int encerramentos = 0;
    QTemporaryDir area;
    QByteArray configAntes;
};

TEST_F(Opcoes, PagesTitlesAndHints)
{
    abre();
    const struct {
        void (TFrm_Acesso::*handler)();
        QWidget *TFrm_Acesso::*pagina;
        const char *titulo;
        const char *foco;
        const char *dica;
    } casos[] = {
        {&TFrm_Acesso::SBCriarPastaClick, &TFrm_Acesso::TSCRIARPASTA, "Criação de Nova Pasta", "EditNomePasta",
         "\n\n Cria uma pasta com \n os dados\n selecionados"},
        {&TFrm_Acesso::SBAtualizaConfigClick, &TFrm_Acesso::TSALTCONFIG, "Configuração Geral do Sistema", "edSenha",
         "\n\n Altera as\n configurações dos\n arquivos"},
        {&TFrm_Acesso::SBOpcoesClick, &TFrm_Acesso::TSOpcoes, "Opções do Sistema", "BitBtn3",
         "\n\n Selecione a versão \n do sistema que\n deseja abrir"},
        {&TFrm_Acesso::BitBtn3Click, &TFrm_Acesso::TSCAESSO, "Acesso ao Sistema", nullptr,
         "\n Digite o nome do\n usuário e a senha \n para acesso ao\n sistema"},
    };
    acesso->show();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.titulo);
        (acesso->*c.handler)();
        EXPECT_EQ(acesso->PageControlOPCOES->currentWidget(), acesso->*c.pagina);
        EXPECT_EQ(acesso->PanelTitulo->text(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(acesso->MemoInforma->toPlainText(), QString::fromUtf8(c.dica));
        if (c.foco && QApplication::focusWidget()) {
            EXPECT_EQ(QApplication::focusWidget()->objectName(), c.foco);
        }
    }
    // Without a configured older program its button is not offered; every command is a menu entry or a
    // button of the launcher.
    EXPECT_TRUE(acesso->BitBtnKRD->isHidden());
    EXPECT_EQ(acesso->FazerEncerramentoAnual1->text(), "Fazer &Encerramento Anual");
}

TEST_F(Opcoes, NewWorkFolderCopiesFilesAndNeverOverwrites)
{
    // The entry's program folder (its first word's folder) holds two files; the destination already has one.
    const QString origem = raiz + "/EXE/2007";
    for (const char *f : {"A.TXT", "B.DBF"}) {
        QFile x(origem + "/" + f);
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        x.write(f);
    }
    ASSERT_TRUE(QDir().mkpath(origem + "/SUB"));
    const QString destino = demo.root + "/SISTEMAS/PASTA_08";
    ASSERT_TRUE(QDir().mkpath(destino));
    {
        QFile x(destino + "/B.DBF");
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        x.write("mais novo");
    }
    abre();
    acesso->SBCriarPastaClick();

    acesso->EditNomePasta->setText("PASTA0009");
    executa([&] { acesso->BitBtn6Click(); });
    EXPECT_EQ(msgs.log().last(), (ScriptedMessages::Entry{3, "O Nome da PASTA não pode ter mais de 08 caracteres"}));
    EXPECT_FALSE(QFileInfo::exists(demo.root + "/SISTEMAS/PASTA0009"));
    acesso->EditNomePasta->setText("..");
    executa([&] { acesso->BitBtn6Click(); });
    EXPECT_EQ(msgs.log().last().kind, 3);
    EXPECT_EQ(QDir(demo.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"SISTEMAS", "TORVAN"}));

    acesso->EditNomePasta->setText("PASTA_08");
    executa([&] { acesso->BitBtn6Click(); });
    EXPECT_EQ(msgs.log().last(), (ScriptedMessages::Entry{3, "Criação de PASTA Concluída com Êxito"}));
    EXPECT_EQ(bytesDe(destino + "/A.TXT"), "A.TXT");
    EXPECT_EQ(bytesDe(destino + "/B.DBF"), "mais novo");
    EXPECT_FALSE(QFileInfo::exists(destino + "/SUB"));
    EXPECT_TRUE(acesso->EditNomePasta->text().isEmpty());
    EXPECT_EQ(acesso->StatusBarMensagem->text(), "  Aguardando Acesso.....");

    // No entry selected.
    acesso->TW_Items->setCurrentItem(acesso->TW_Items->topLevelItem(0));
    acesso->EditNomePasta->setText("OUTRA");
    executa([&] { acesso->BitBtn6Click(); });
    EXPECT_EQ(msgs.log().last(), (ScriptedMessages::Entry{3, "Lista de Programas em Branco.Imposível Executar"}));
}

TEST_F(Opcoes, EditorOpensOnlyWithTheInstallationsPasswordInAnyCase)
{
    abre();
    int aberturas = 0;
    QString pastaInicial;
    acesso->mostraEditor = [&](TFormEditTxt &e) {
        ++aberturas;
        pastaInicial = e.odTxt.InitialDir;
    };
    // No password set: the editor stays closed.
    acesso->edSenha->setText("qualquer");
    executa([&] { acesso->BitBtn10Click(); });
    EXPECT_EQ(msgs.log().last(), (ScriptedMessages::Entry{3, "Senha Incorreta "}));

    QString erro;
    ASSERT_TRUE(DefineSenhaEditor(raiz, "EdItA", &erro)) << erro.toStdString();
    EXPECT_FALSE(bytesDe(raiz + "/INS/KRDSENHA.DBF").toUpper().contains("EDITA"));
    for (const char *senha : {"edita", "EDITA", "eDiTa"}) {
        acesso->edSenha->setText(senha);
        executa([&] { acesso->BitBtn10Click(); });
        EXPECT_TRUE(acesso->edSenha->text().isEmpty());
    }
    EXPECT_EQ(aberturas, 3);
    EXPECT_EQ(pastaInicial, raiz + "/EXE");
    for (const char *senha : {"edit", "editaa", ""}) {
        acesso->edSenha->setText(senha);
        executa([&] { acesso->BitBtn10Click(); });
        EXPECT_EQ(msgs.log().last(), (ScriptedMessages::Entry{3, "Senha Incorreta "}));
    }
    EXPECT_EQ(aberturas, 3);
}

TEST_F(Opcoes, OlderProgramAndHelpStartConfiguredProgramsWithArgumentLists)
{
    shell::RecordingStarter iniciados;
    qputenv(kVariavelProgramaAntigo, "/usr/bin/emulador");
    qputenv(kVariavelChaveAntigo, "123456789");
    qputenv(kVariavelAjuda, "/usr/bin/visualizador");
    abre();
    EXPECT_FALSE(acesso->BitBtnKRD->isHidden());
    executa([&] { acesso->BitBtnKRDClick(); });
    ASSERT_EQ(iniciados.requests.size(), 1) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(iniciados.requests[0].program, "/usr/bin/emulador");
    EXPECT_EQ(iniciados.requests[0].arguments,
              (QStringList{demo.root + "/TORVAN/EXE/2007/KRD.BAT", "2007", "C:\\TORVAN", "CE0123", "PM01", "123456789"}));
    EXPECT_EQ(principal.PastaDados(), pasta); // the database was connected as the login would

    // A map line with shell characters stays words of an argument list.
    const ComandoExterno c = ComandoProgramaAntigo("C:\\X\\KRD.BAT 2007;rm -rf / $(id)");
    EXPECT_EQ(c.argumentos, (QStringList{demo.root + "/X/KRD.BAT", "2007;rm", "-rf", "/", "$(id)", "123456789"}));

    // Help: the new arrangement's HLP folder, through the configured viewer; missing, the program's message.
    executa([&] { acesso->Ajuda1Click(); });
    EXPECT_EQ(msgs.log().last(), (ScriptedMessages::Entry{3, "Arquivo de HELP não Encontrado"}));
    ASSERT_TRUE(QDir().mkpath(raiz + "/HLP"));
    QFile ajuda(raiz + "/HLP/HELPKRD.HLP");
    ASSERT_TRUE(ajuda.open(QIODevice::WriteOnly));
    ajuda.close();
    executa([&] { acesso->Ajuda1Click(); });
    ASSERT_EQ(iniciados.requests.size(), 2);
    EXPECT_EQ(iniciados.requests[1].program, "/usr/bin/visualizador");
    EXPECT_EQ(iniciados.requests[1].arguments, QStringList{raiz + "/HLP/HELPKRD.HLP"});
    // A program folder without an EXE component has no help.
    principal.PastaPrograma = demo.root + "/PROGRAMA";
    executa([&] { acesso->Ajuda1Click(); });
    EXPECT_EQ(msgs.log().last(), (ScriptedMessages::Entry{3, "Arquivo de HELP não Encontrado"}));
    EXPECT_EQ(iniciados.requests.size(), 2);
}

TEST_F(Opcoes, ShortcutOnceThenAtalhoJaExiste)
{
    const QStringList comando = {"/usr/bin/krdwin", "--raiz", "C:\\TORVAN"};
    EXPECT_TRUE(CriaAtalho("Torvan Folha 2008", comando, 0));
    const QString arquivo = area.filePath("Desktop/Torvan Folha 2008.desktop");
    const QByteArray antes = bytesDe(arquivo);
    EXPECT_TRUE(antes.contains("Exec=/usr/bin/krdwin --raiz \"C:\\\\\\\\TORVAN\""));
    EXPECT_FALSE(CriaAtalho("Torvan Folha 2008", {"/bin/outro"}, 0));
    EXPECT_EQ(msgs.log().last(), (ScriptedMessages::Entry{0, "Atalho já existe!"}));
    EXPECT_EQ(bytesDe(arquivo), antes);
}

TEST_F(Opcoes, LeavingAndMinimising)
{
    abre();
    int minimizou = 0;
    acesso->minimizaAplicacao = [&] { ++minimizou; };
    acesso->SpeedButton1Click();
    EXPECT_EQ(minimizou, 1);
    acesso->Tag = 1; // opened again while the program runs: only closes
    acesso->Sar1Click();
    EXPECT_EQ(encerramentos, 0);
    acesso->Tag = 0;
    acesso->Sar1Click();
    EXPECT_EQ(encerramentos, 1);
    acesso->SpeedButton2Click();
    EXPECT_EQ(encerramentos, 2);
}

} // namespace
