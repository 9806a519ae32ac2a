// A demo installation under a temporary drive C:, with the program's installation settings pointed at it,
// for the login and preparation tests.
#pragma once

#include "common/messages.h"
#include "data/demo.h"
#include "data/principal.h"
#include "platform/shell/pathmap.h"
#include "platform/xbase/table.h"
#include "startup/instalacao.h"
#include "startup/preparacao.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// GoogleTest finds PrintTo through the namespace of the argument's type, so this overload stands
// in the global namespace with QString and the next one in krd with Entry. Moved elsewhere, they
// would no longer be found and failures would be hard to read.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace krd {
inline void PrintTo(const ScriptedMessages::Entry &e, std::ostream *os)
{
    *os << "{" << e.kind << ", \"" << e.text.toStdString() << "\"}";
}
} // namespace krd

namespace krd::teste {

inline void ensureApp()
{
    // QApplication keeps references to argc and argv for as long as it lives, so these must be
    // static and not locals of one call.
    static int argc = 1;
    static char arg0[] = "startup_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

inline QByteArray bytesDe(const QString &caminho)
{
    // A missing file gives an empty array, just as an empty file does.
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under a folder with its bytes.
inline QMap<QString, QByteArray> fotografia(const QString &pasta)
{
    // The keys are full paths, so comparing two snapshots of one folder shows added, removed and
    // changed files. Empty folders do not appear.
    QMap<QString, QByteArray> m;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        m.insert(f, bytesDe(f));
    }
    return m;
}

inline void gravaCampo(const QString &tabela, int recno, const char *campo, const QVariant &valor)
{
    auto t = xbase::Table::open(tabela, xbase::OpenMode::Shared);
    t->setValue(recno, t->fieldIndex(QLatin1String(campo)), valor);
}

class Instalacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        // Values left in the environment would otherwise compete with the demo's own drive and
        // folders.
        qunsetenv(shell::kDrivesVariable);
        qunsetenv(kVariavelRaiz);
        qunsetenv(kVariavelPrograma);
        ASSERT_TRUE(tmp.isValid());
        DemoOptions o;
        o.servants = 3;
        o.month = mesDemo;
        demo = createDemoInstallation(tmp.path(), o);
        // The folder is only named here; a test that needs it has to create it.
        integracao = tmp.path() + "/integra";
        qputenv(kVariavelIntegracao, integracao.toLocal8Bit());
        OpcoesInstalacao op;
        op.unidades << "C=" + demo.root;
        QString erro;
        ASSERT_TRUE(ConfiguraInstalacao(principal, op, &erro)) << erro.toStdString();
        Frm_Principal = &principal;
        pasta = demo.databaseFolder;
        raiz = demo.pastaRaiz;
    }
    void TearDown() override
    {
        // The global points to a member of this fixture, so it must be cleared before the fixture
        // is destroyed.
        Frm_Principal = nullptr;
        qunsetenv(kVariavelIntegracao);
    }
    QString naPasta(const QString &arquivo) const { return xbase::resolvePath(pasta, arquivo); }

    int mesDemo = 1; // the demo's month; a subclass sets it in its constructor
    // Declared before principal, so the folder is removed only after principal is destroyed.
    QTemporaryDir tmp;
    DemoInstallation demo;
    QString pasta, raiz, integracao;
    TPrincipal principal;
    ScriptedMessages msgs;
};

} // namespace krd::teste
