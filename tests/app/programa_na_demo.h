// The program on a fresh demo installation, started as main() starts it, up to the launcher, and what the
// operator does there and in the main window's menus: the shared base of the end-to-end tests.
//
//   class MeuTeste : public apptest::ProgramaNaDemo {};
//   TEST_F(MeuTeste, X) { ASSERT_NO_FATAL_FAILURE(loga()); menu("Cálculo da Folha")->trigger(); ... }
#pragma once

#include "app/programa.h"

#include "common/messages.h"
#include "startup/frm_acesso.h"
#include "platform/xbase/table.h"
#include "startup/preparacao.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace apptest {

inline void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "app_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// One column of a table, per key (a month's payroll file: per registration), as python3-dbfread reads it.
inline QHash<QString, QString> colunaLida(const QString &arquivo, const QString &coluna,
                                   const QString &chave = QStringLiteral("MATRICULA"))
{
    QProcess py;
    py.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import dbfread,sys\n"
             "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
             "  print((r[sys.argv[3]].strip() + '=' + str(r[sys.argv[2]]).strip()).encode('utf-8').hex())\n"),
         arquivo, coluna, chave});
    EXPECT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    QHash<QString, QString> out;
    for (const QByteArray &hex : py.readAllStandardOutput().split('\n')) {
        const QString linha = QString::fromUtf8(QByteArray::fromHex(hex.trimmed()));
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual > 0)
            out.insert(linha.left(igual), linha.mid(igual + 1));
    }
    return out;
}

// The demo installation of a temporary folder and the program started on it, up to the launcher.
class ProgramaNaDemo : public ::testing::Test {
public:
    QTemporaryDir dir;
    std::unique_ptr<krd::Programa> programa;
    std::unique_ptr<krd::ScriptedMessages> mensagens;

    void SetUp() override { inicia(dir.path()); }
    void TearDown() override
    {
        mensagens.reset();
        programa.reset();
    }

    void inicia(const QString &raiz)
    {
        ensureApp();
        for (const char *v : {"KRD_UNIDADES", "KRD_RAIZ", "KRD_PROGRAMA", krd::kVariavelIntegracao})
            qunsetenv(v);
        programa = std::make_unique<krd::Programa>(QStringList{"krdwin", "--demo", raiz});
        mensagens = std::make_unique<krd::ScriptedMessages>(); // after the window's own message service
        ASSERT_TRUE(programa->configurado());
        programa->inicia();
    }
    TFrm_Principal &janela() { return programa->janela(); }
    // The database folder of the entity logged in: the first municipality's, or the SAGRES entity's after
    // loga(..., kCidadeSagres).
    QString pasta() const { return dir.path() + QStringLiteral("/TORVAN/KRD/") + municipio + QStringLiteral("/PM01/2007/"); }
    QString municipio = QStringLiteral("CE0123");
    QString folha(const char *mes) const
    {
        return pasta() + QStringLiteral("KRDD0102.") + QLatin1String(mes);
    }
    QString todas() const { return mensagens->texts().join(QLatin1Char('\n')); }

    static TFrm_Acesso *lancador()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<TFrm_Acesso *>(w); a && a->isVisible())
                return a;
        return nullptr;
    }

    // The municipality of the demo's second entity, which reports to the SAGRES court.
    static constexpr const char *kCidadeSagres = "SERRA DEMONSTRACAO";

    // What the operator does at the launcher: the demo's entry of the tree (the city hall of `cidade`), then
    // user and password.
    void loga(const QString &usuario = QStringLiteral("ADMIN"),
              const QString &senha = QStringLiteral("admin"),
              const QString &cidade = QStringLiteral("VILA DEMONSTRACAO"))
    {
        TFrm_Acesso *acesso = lancador();
        ASSERT_NE(acesso, nullptr);
        QTreeWidgetItem *entrada = nullptr;
        const auto naCidade = [&](QTreeWidgetItem *i) {
            for (QTreeWidgetItem *p = i->parent(); p; p = p->parent())
                if (p->text(0).contains(cidade))
                    return true;
            return false;
        };
        for (QTreeWidgetItemIterator it(acesso->TW_Items); *it; ++it)
            if ((*it)->childCount() == 0 && (*it)->text(0).contains(QLatin1String("PREFEITURA")) && naCidade(*it))
                entrada = *it;
        ASSERT_NE(entrada, nullptr);
        if (cidade == QLatin1String(kCidadeSagres))
            municipio = QStringLiteral("PB0456");
        acesso->TW_Items->setCurrentItem(entrada);
        acesso->TW_ItemsDblClick();
        ASSERT_EQ(acesso->PageControlOPCOES->currentWidget(), acesso->TSCAESSO);
        acesso->TSCAESSO->findChild<QLineEdit *>(QStringLiteral("edt_usu"))->setText(usuario);
        acesso->TSCAESSO->findChild<QLineEdit *>(QStringLiteral("edt_sen"))->setText(senha);
        acesso->ImageContinua->click();
    }

    // The year's 13th-salary rows the demo ships, deleted: for a test that lays out rows of its own.
    void esvaziaDecimo()
    {
        auto t = xbase::Table::open(xbase::resolvePath(pasta(), QStringLiteral("KRDD0114.D07")));
        for (int r = 1; r <= t->recordCount(); ++r)
            t->setDeleted(r, true);
    }

    QAction *menu(const QString &texto)
    {
        for (QAction *m : janela().menuBar()->actions())
            if (m->menu())
                for (QAction *a : m->menu()->actions())
                    if (a->text() == texto)
                        return a;
        return nullptr;
    }
};

} // namespace apptest
