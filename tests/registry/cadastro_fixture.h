// The demo month after the login, with the program's data modules, for the position and department windows;
// and an independent reader of the DBF files they write.
#pragma once

#include "common/messages.h"
#include "data/demo.h"
#include "data/dm.h"
#include "data/dm_cad.h"
#include "data/modulos.h"
#include "data/principal.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << l.join(" | ").toStdString();
}

namespace cadastrotest {

inline void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "registry_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

class DemoCadastro : public ::testing::Test {
protected:
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    TPrincipal sessao;
    krd::ScriptedMessages mensagens;
    std::unique_ptr<krd::ModulosDados> modulos;

    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(dir.isValid());
        demo = krd::createDemoInstallation(dir.path(), {5, 1, 2007});
        Frm_Principal = &sessao;
        ASSERT_TRUE(sessao.abrePasta(demo.databaseFolder, demo.mes));
        sessao.PastaRaiz = demo.pastaRaiz;
        sessao.ParametrosAcesso[4] = QStringLiteral("CE0123");
        sessao.ParametrosAcesso[5] = QStringLiteral("PM01");
        modulos = std::make_unique<krd::ModulosDados>();
        krd::ApontaModulos(demo.databaseFolder);
        ASSERT_NE(DM_Cad, nullptr);
    }
    void TearDown() override
    {
        modulos.reset();
        Frm_Principal = nullptr;
    }

    QString tabelaMes(const char *numero) const
    {
        return QStringLiteral("KRDD") + demo.entidade + QLatin1String(numero) + QLatin1Char('.') + demo.mes;
    }
    QString caminho(const QString &arquivo) const { return demo.databaseFolder + arquivo; }

    // The rows of a DBF as the Python dbfread package reads them: the chosen columns joined by "|", one
    // string a row, in file order, deleted rows left out; dates as dd/mm/yyyy.
    QStringList leDbf(const QString &arquivo, const QStringList &colunas) const
    {
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import sys, dbfread, datetime\n"
                      "cols = sys.argv[2].split(',')\n"
                      "for r in dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict'):\n"
                      "    out = []\n"
                      "    for c in cols:\n"
                      "        v = r[c]\n"
                      "        if isinstance(v, datetime.date): v = v.strftime('%d/%m/%Y')\n"
                      "        out.append('' if v is None else str(v))\n"
                      "    print('|'.join(out).encode('utf-8').hex())\n"),
                  caminho(arquivo), colunas.join(QLatin1Char(','))});
        if (!py.waitForFinished(30000) || py.exitCode() != 0) {
            ADD_FAILURE() << py.readAllStandardError().toStdString();
            return {};
        }
        QStringList linhas;
        for (const QByteArray &l : py.readAllStandardOutput().split('\n'))
            if (!l.trimmed().isEmpty())
                linhas << QString::fromUtf8(QByteArray::fromHex(l.trimmed()));
        return linhas;
    }
    // The row of `arquivo` whose first column is `chave` (dbfread), or empty.
    QString linhaDbf(const QString &arquivo, const QStringList &colunas, const QString &chave) const
    {
        for (const QString &l : leDbf(arquivo, colunas))
            if (l.section(QLatin1Char('|'), 0, 0) == chave)
                return l;
        return QString();
    }
};

} // namespace cadastrotest
