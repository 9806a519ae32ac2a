// The year-end closing as the operator runs it: the program started as main() starts it, the closing chosen
// in the launcher's menu on the demo's year, and the new year listed by the launcher and opened by its login.
#include "app/programa.h"
#include "programa_na_demo.h"

#include "common/messages.h"
#include "data/demo.h"
#include "startup/credenciais.h"
#include "startup/frm_acesso.h"
#include "ui/payroll/frm_iniciames.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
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
    // The closing asks first; No leaves everything as it was.
    const QString pergunta = "Confirma o Encerramento Anual da pasta PREFEITURA (2007)?\nSerá criado o banco de "
                             "dados de 2008 a partir de dezembro de 2007; o ano de 2007 fica como está.";
    msgs.answer(krd::mrNo);
    acesso->FazerEncerramentoAnual1->trigger();
    EXPECT_EQ(msgs.log(), (QList<krd::ScriptedMessages::Entry>{{1, pergunta}}));
    EXPECT_FALSE(QFileInfo::exists(demo.pastaRaiz + "/KRD/CE0123/PM01/2008"));
    EXPECT_EQ(noCom(acesso->TW_Items, "#2008"), nullptr);
    msgs.clear();
    msgs.answer(krd::mrYes);
    acesso->FazerEncerramentoAnual1->trigger();
    ASSERT_FALSE(msgs.log().isEmpty());
    EXPECT_EQ(msgs.log().first(), (krd::ScriptedMessages::Entry{1, pergunta}));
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

    // The new year's first month: Folha > Abertura de Mês makes January from the closed December.
    QAction *abertura = nullptr;
    for (QAction *m : w.menuBar()->actions())
        if (m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->text() == "Abertura de Mês")
                    abertura = a;
    ASSERT_NE(abertura, nullptr);
    msgs.clear();
    msgs.answer(krd::mrOk); // "Inicialização realizada com sucesso."
    msgs.answer(krd::mrNo); // no recalculation
    bool janelaVista = false;
    QTimer::singleShot(0, [&] {
        auto *janela = qobject_cast<TFrm_IniciaMes *>(QApplication::activeModalWidget());
        ASSERT_NE(janela, nullptr);
        janelaVista = true;
        EXPECT_EQ(janela->EMES_1->text(), "DEZ");
        EXPECT_EQ(janela->EMES_2->text(), "JAN");
        janela->BitBtnOk->click();
    });
    abertura->trigger();
    EXPECT_TRUE(janelaVista);
    EXPECT_TRUE(msgs.texts().contains("Inicialização realizada com sucesso."))
        << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(w.mes(), "JAN");
    EXPECT_EQ(w.mesesAbertos(), QStringList{"JAN"});
    EXPECT_TRUE(QFileInfo(nova + "/KRDD0102.JAN").isFile());
    EXPECT_FALSE(QFileInfo::exists(nova + "/KRDD0102.DEZ"));
    // The closed year keeps its December.
    EXPECT_TRUE(QFileInfo(demo.databaseFolder + "/KRDD0102.DEZ").isFile());

    qputenv("XDG_CONFIG_HOME", configAntes);
    qunsetenv("KRD_INTEGRACAO");
}

} // namespace
