// The year-end closing as the operator runs it: the program started as main() starts it, the closing chosen
// in the launcher's menu on the demo's year, and the new year listed by the launcher and opened by its login.
#include "app/programa.h"
#include "programa_na_demo.h"

#include "common/messages.h"
#include "data/demo.h"
#include "startup/credenciais.h"
#include "startup/frm_acesso.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

using apptest::ensureApp;

QTreeWidgetItem *noCom(QTreeWidget *arvore, const QString &texto)
{
    for (QTreeWidgetItemIterator it(arvore); *it; ++it)
        if ((*it)->text(0).contains(texto))
            return *it;
    return nullptr;
}

TEST(EncerramentoAnualApp, TheDemoYearClosesFromTheLauncherIntoAYearItListsAndOpens)
{
    ensureApp();
    for (const char *v : {"KRD_UNIDADES", "KRD_RAIZ", "KRD_PROGRAMA"})
        qunsetenv(v);
    QTemporaryDir dir, area;
    // The demo with its December, as a year ends; its administrator's password set as README.md says.
    krd::DemoOptions opcoes;
    opcoes.servants = 3;
    opcoes.month = 12;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path(), opcoes);
    QString erro;
    ASSERT_TRUE(krd::DefineSenha(demo.databaseFolder, demo.administrator, "admin", &erro));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("integra")));
    qputenv("KRD_INTEGRACAO", dir.filePath("integra").toUtf8());
    QFile dirs(area.filePath("user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write(("XDG_DESKTOP_DIR=\"" + area.filePath("Desktop") + "\"\n").toUtf8());
    dirs.close();
    const QByteArray configAntes = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", area.path().toUtf8());

    // Started as main() starts it, on the existing installation.
    krd::Programa programa({"krdwin", "--demo", dir.path()});
    krd::ScriptedMessages msgs; // after the window's own message service
    ASSERT_TRUE(programa.configurado());
    programa.inicia();
    TFrm_Principal &w = programa.janela();
    TFrm_Acesso *acesso = Frm_Acesso;
    ASSERT_NE(acesso, nullptr);

    QTreeWidgetItem *ano2007 = noCom(acesso->TW_Items, "PREFEITURA");
    ASSERT_NE(ano2007, nullptr);
    EXPECT_EQ(noCom(acesso->TW_Items, "#2008"), nullptr);
    acesso->TW_Items->setCurrentItem(ano2007);
    acesso->FazerEncerramentoAnual1->trigger();
    ASSERT_FALSE(msgs.log().isEmpty());
    EXPECT_EQ(msgs.log().last(),
              (krd::ScriptedMessages::Entry{3, "Encerramento Anual da PASTA PREFEITURA Concluída com Êxito"}))
        << msgs.texts().join("\n").toStdString();
    const QString nova = demo.pastaRaiz + "/KRD/CE0123/PM01/2008";
    EXPECT_TRUE(QFileInfo(nova + "/KRDD0101.DEZ").isFile());
    EXPECT_TRUE(QFileInfo(area.filePath("Desktop/Torvan Folha 2008.desktop")).isFile());

    // The launcher lists the new year at once; its login opens it.
    ASSERT_NE(noCom(acesso->TW_Items, "#2008"), nullptr);
    QTreeWidgetItem *ano2008 = nullptr;
    for (int i = 0; i < noCom(acesso->TW_Items, "#2008")->childCount(); ++i)
        ano2008 = noCom(acesso->TW_Items, "#2008")->child(i);
    ASSERT_NE(ano2008, nullptr);
    acesso->TW_Items->setCurrentItem(ano2008);
    acesso->BitBtn3Click();
    acesso->TSCAESSO->findChild<QLineEdit *>("edt_usu")->setText("ADMIN");
    acesso->TSCAESSO->findChild<QLineEdit *>("edt_sen")->setText("admin");
    msgs.clear();
    acesso->ImageContinua->click();
    EXPECT_EQ(w.PastaDados(), nova + "/") << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(w.ano(), "2008");
    EXPECT_EQ(w.mes(), "DEZ");
    EXPECT_EQ(w.painelStatus(4), "ADMIN");

    qputenv("XDG_CONFIG_HOME", configAntes);
    qunsetenv("KRD_INTEGRACAO");
}

} // namespace
