// The backup and restore pages of the launcher, on the demo installation, as the program starts them.
#include "app/programa.h"
#include "programa_na_demo.h"

#include "common/messages.h"
#include "data/bloqueio_banco.h"
#include "data/demo.h"
#include "platform/shell/pathmap.h"
#include "startup/backup_acesso.h"
#include "startup/frm_acesso.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

using apptest::ensureApp;

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> m;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        m.insert(QDir(folder).relativeFilePath(f), file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
    }
    return m;
}

void selectEntry(TFrm_Acesso *a)
{
    for (QTreeWidgetItemIterator it(a->TW_Items); *it; ++it) {
        const QString t = (*it)->text(0);
        if (!t.startsWith('*') && !t.startsWith('#')) {
            a->TW_Items->setCurrentItem(*it);
            return;
        }
    }
    ADD_FAILURE() << "no database entry in the launcher's tree";
}

} // namespace

TEST(BackupPeloAcesso, TheLauncherBacksUpAndRestoresTheDemoAndTheLoginOpensItAfterwards)
{
    ensureApp();
    for (const char *v : {"KRD_UNIDADES", "KRD_RAIZ", "KRD_PROGRAMA", "KRD_SENHA_BACKUP", "KRD_INTEGRACAO"})
        qunsetenv(v);
    QTemporaryDir dir;
    krd::Programa programa({"krdwin", "--demo", dir.path()});
    krd::ScriptedMessages msgs; // after the window's own message service
    ASSERT_TRUE(programa.configurado());
    programa.inicia();
    TFrm_Principal &w = programa.janela();
    TFrm_Acesso *a = Frm_Acesso;
    ASSERT_NE(a, nullptr);
    auto *b = a->findChild<krd::BackupAcesso *>("BackupAcesso");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->SBBackup->isVisible());
    EXPECT_TRUE(a->SBRestore->isVisible());
    const QString pasta = krd::demoDatabaseFolder(dir.path());
    const QString backups = dir.filePath("backups");
    QDir().mkpath(backups);
    const QString arquivo = backups + "/COPIA.KRD";
    msgs.clear();

    selectEntry(a);
    a->SBBackup->click();
    EXPECT_EQ(a->PageControlOPCOES->currentWidget(), a->TSBACKUP);
    EXPECT_EQ(a->PanelTitulo->text(), "Backup dos Dados");
    EXPECT_EQ(b->EditNomeArq->placeholderText(), "NOME DO ARQUIVO");

    // The name rules refuse before any question is asked.
    b->BitBtn8->click();
    b->EditNomeArq->setText("COPIA");
    b->MemoCAMINHO->setText(backups + "/com branco");
    b->BitBtn8->click();
    ASSERT_EQ(msgs.log().size(), 2);
    EXPECT_EQ(msgs.log()[0], (krd::ScriptedMessages::Entry{3, "O Nome do Arquivo não foi Informado!"}));
    EXPECT_EQ(msgs.log()[1], (krd::ScriptedMessages::Entry{3, "Erro no Caminho!"}));

    // No to the all-users question changes nothing.
    b->MemoCAMINHO->setText(backups);
    msgs.clear();
    msgs.answer(krd::mrNo);
    b->BitBtn8->click();
    ASSERT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(msgs.log()[0].kind, 1);
    EXPECT_TRUE(msgs.log()[0].text.startsWith("Todos os computadores devem sair do Sistema"));
    EXPECT_FALSE(QFile::exists(arquivo));

    msgs.clear();
    msgs.answer(krd::mrYes);
    b->BitBtn8->click();
    ASSERT_EQ(msgs.log().size(), 2) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(msgs.log()[1].kind, 3) << msgs.log()[1].text.toStdString();
    EXPECT_TRUE(msgs.log()[1].text.startsWith("Backup Concluído")) << msgs.log()[1].text.toStdString();
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(b->ProgressBackup->value(), b->ProgressBackup->maximum());
    const auto original = snapshot(pasta);

    // Another workstation in the database: the restore is refused and nothing changes.
    a->SBRestore->click();
    EXPECT_EQ(a->PageControlOPCOES->currentWidget(), a->TSRestore);
    b->EditArquivoRestaura->setText(arquivo);
    QFile tabela(pasta + "KRDD0101.JAN");
    ASSERT_TRUE(tabela.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tabela.write("estragada");
    tabela.close();
    const auto estragado = snapshot(pasta);
    {
        QProcess outro;
        outro.start("/usr/bin/python3", {"-c",
                                         "import fcntl,os,struct,sys\n"
                                         "fd=os.open(sys.argv[1],os.O_RDWR|os.O_CREAT)\n"
                                         "fcntl.fcntl(fd,37,struct.pack('hhqqi',fcntl.F_RDLCK,0,1<<30,1,0))\n"
                                         "print('locked',flush=True)\n"
                                         "sys.stdin.read()\n",
                                         pasta + krd::BloqueioBanco::kArquivo});
        ASSERT_TRUE(outro.waitForReadyRead(30000));
        msgs.clear();
        msgs.answer(krd::mrYes);
        selectEntry(a);
        b->BitBtnRestaurar->click();
        ASSERT_EQ(msgs.log().size(), 2) << msgs.texts().join("\n").toStdString();
        EXPECT_EQ(msgs.log()[1].kind, 6);
        EXPECT_TRUE(msgs.log()[1].text.contains(krd::BloqueioBanco::mensagemRecusa({})))
            << msgs.log()[1].text.toStdString();
        outro.closeWriteChannel();
        outro.waitForFinished(30000);
    }
    EXPECT_EQ(snapshot(pasta), estragado);

    // Alone again: the restore brings the saved database back, byte for byte.
    msgs.clear();
    msgs.answer(krd::mrYes);
    selectEntry(a);
    b->BitBtnRestaurar->click();
    ASSERT_EQ(msgs.log().size(), 2) << msgs.texts().join("\n").toStdString();
    EXPECT_TRUE(msgs.log()[0].text.contains("serão substituídos")) << msgs.log()[0].text.toStdString();
    EXPECT_EQ(msgs.log()[1].kind, 3) << msgs.log()[1].text.toStdString();
    EXPECT_EQ(snapshot(pasta), original);

    // With no database chosen (an installation without databases) the municipality code is asked and the
    // archive goes into that municipality's folder on the root's drive.
    a->TW_Items->setCurrentItem(nullptr);
    a->TituloSelecionado.clear();
    int perguntas = 0;
    b->PedeCodigoMunicipio = [&] {
        ++perguntas;
        a->CodigoMunicipio = "0456";
        return 1;
    };
    msgs.clear();
    msgs.answer(krd::mrYes);
    b->BitBtnRestaurar->click();
    EXPECT_EQ(perguntas, 1);
    const QString municipio = shell::pathMap().toLocal("C:\\TORVAN\\KRD\\CE0456\\PM00\\2006");
    ASSERT_FALSE(msgs.log().isEmpty());
    EXPECT_EQ(msgs.log().last().kind, 3) << msgs.texts().join("\n").toStdString();
    auto restaurado = snapshot(municipio), esperado = original;
    restaurado.remove("KRDWIN.LCK");
    esperado.remove("KRDWIN.LCK");
    // The archive holds the folder's own files, not its subfolders (the documents' models).
    esperado.removeIf([](const auto &e) { return e.key().contains(u'/'); });
    EXPECT_EQ(restaurado, esperado);
    // A code that is not four digits restores nothing.
    b->PedeCodigoMunicipio = [&] {
        a->CodigoMunicipio = "12";
        return 1;
    };
    msgs.clear();
    b->BitBtnRestaurar->click();
    ASSERT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(msgs.log()[0].kind, 3);

    // And the login opens the restored database.
    selectEntry(a);
    a->findChild<QLineEdit *>("edt_usu")->setText("ADMIN");
    a->findChild<QLineEdit *>("edt_sen")->setText("admin");
    msgs.clear();
    a->ImageContinua->click();
    EXPECT_EQ(w.PastaDados(), pasta) << msgs.texts().join("\n").toStdString();
}

TEST(BackupPeloAcesso, ClosingTheLauncherDuringABackupStopsItAndKeepsTheOldArchive)
{
    ensureApp();
    for (const char *v : {"KRD_UNIDADES", "KRD_RAIZ", "KRD_PROGRAMA", "KRD_SENHA_BACKUP", "KRD_INTEGRACAO"})
        qunsetenv(v);
    QTemporaryDir dir;
    krd::Programa programa({"krdwin", "--demo", dir.path()});
    krd::ScriptedMessages msgs;
    ASSERT_TRUE(programa.configurado());
    programa.inicia();
    TFrm_Acesso *a = Frm_Acesso;
    ASSERT_NE(a, nullptr);
    bool encerrado = false;
    a->encerraAplicacao = [&] { encerrado = true; };
    auto *b = a->findChild<krd::BackupAcesso *>("BackupAcesso");
    const QString backups = dir.filePath("backups");
    QDir().mkpath(backups);
    QFile antigo(backups + "/COPIA.KRD");
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("backup anterior");
    antigo.close();

    selectEntry(a);
    a->SBBackup->click();
    b->EditNomeArq->setText("COPIA");
    b->MemoCAMINHO->setText(backups);
    msgs.answer(krd::mrYes);                       // everybody is out
    msgs.answer(krd::mrYes);                       // the old archive may be replaced
    msgs.answer(krd::mrYes);                       // stop it and leave
    QTimer::singleShot(0, a, [a] { a->close(); }); // the window button
    b->BitBtn8->click();
    ASSERT_GE(msgs.log().size(), 4) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(msgs.log()[1], (krd::ScriptedMessages::Entry{11, "O arquivo " + backups + "/COPIA.KRD já existe. "
                                                                   "Deseja substituí-lo?"}));
    EXPECT_TRUE(msgs.log()[2].text.startsWith("Há um processamento em andamento"))
        << msgs.log()[2].text.toStdString();
    EXPECT_TRUE(msgs.log()[3].text.startsWith("Backup interrompido")) << msgs.log()[3].text.toStdString();
    EXPECT_FALSE(encerrado); // not while the backup was still winding down
    QCoreApplication::processEvents();
    EXPECT_TRUE(encerrado);
    QFile depois(backups + "/COPIA.KRD");
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    EXPECT_EQ(depois.readAll(), "backup anterior");
    EXPECT_EQ(QDir(backups).entryList(QDir::Files), QStringList{"COPIA.KRD"});
}
