#include "data/bloqueio_banco.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using krd::BloqueioBanco;

namespace {

class Bloqueio : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta() const { return dir.path(); }
    QByteArray conteudo() const
    {
        QFile f(dir.filePath(QString::fromLatin1(BloqueioBanco::kArquivo)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

// Each object is its own open file, so two objects of one process meet like two workstations.
TEST_F(Bloqueio, ModesMeetAsDesigned)
{
    struct Caso {
        BloqueioBanco::Modo primeiro, segundo;
        bool aceito;
    };
    const Caso casos[] = {
        {BloqueioBanco::Compartilhado, BloqueioBanco::Compartilhado, true},
        {BloqueioBanco::Compartilhado, BloqueioBanco::Exclusivo, false},
        {BloqueioBanco::Exclusivo, BloqueioBanco::Compartilhado, false},
        {BloqueioBanco::Exclusivo, BloqueioBanco::Exclusivo, false},
    };
    for (const Caso &c : casos) {
        BloqueioBanco a, b;
        ASSERT_TRUE(a.adquire(pasta(), c.primeiro, QStringLiteral("ANA")));
        QString motivo;
        EXPECT_EQ(b.adquire(pasta(), c.segundo, QStringLiteral("BRUNO"), &motivo), c.aceito)
            << c.primeiro << "/" << c.segundo;
        EXPECT_EQ(b.ativo(), c.aceito);
        EXPECT_EQ(motivo.isEmpty(), c.aceito) << motivo.toStdString();
        a.libera();
        // Once the first holder is gone, the second gets any mode.
        EXPECT_TRUE(b.adquire(pasta(), c.segundo, QStringLiteral("BRUNO")));
    }
}

TEST_F(Bloqueio, RefusalNamesTheExclusiveHolder)
{
    BloqueioBanco a, b;
    ASSERT_TRUE(a.adquire(pasta(), BloqueioBanco::Exclusivo, QStringLiteral("ANA|X")));
    const BloqueioBanco::Detentor d = BloqueioBanco::detentor(pasta());
    EXPECT_EQ(d.usuario, QStringLiteral("ANA/X"));
    EXPECT_FALSE(d.maquina.isEmpty());
    EXPECT_EQ(d.pid, QCoreApplication::applicationPid());
    EXPECT_TRUE(d.inicio.isValid());

    QString motivo;
    ASSERT_FALSE(b.adquire(pasta(), BloqueioBanco::Exclusivo, QStringLiteral("BRUNO"), &motivo));
    EXPECT_TRUE(motivo.startsWith(QStringLiteral("Banco de dados em uso exclusivo por ANA/X na estação ") +
                                  d.maquina + QStringLiteral(" desde ")))
        << motivo.toStdString();

    // Released: the text is gone, so a later shared refusal never names a former holder.
    a.libera();
    EXPECT_EQ(conteudo(), QByteArray());
    ASSERT_TRUE(a.adquire(pasta(), BloqueioBanco::Compartilhado, QString()));
    ASSERT_FALSE(b.adquire(pasta(), BloqueioBanco::Exclusivo, QStringLiteral("BRUNO"), &motivo));
    EXPECT_EQ(motivo, QStringLiteral("Banco de dados em uso por outras estações. "
                                     "Todos os computadores devem sair do Sistema"));
}

// A stale holder text (its writer died without clearing it) never blocks: the lock went with the process.
TEST_F(Bloqueio, StaleHolderTextDoesNotBlock)
{
    {
        QFile f(dir.filePath(QString::fromLatin1(BloqueioBanco::kArquivo)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MORTO|host|1|2020-01-01T10:00:00\n");
    }
    BloqueioBanco a;
    EXPECT_TRUE(a.adquire(pasta(), BloqueioBanco::Exclusivo, QStringLiteral("ANA")));
    EXPECT_TRUE(conteudo().startsWith("ANA|"));
}

TEST_F(Bloqueio, SharedLockIsRaisedOnlyWhenAlone)
{
    BloqueioBanco sessao, outra;
    ASSERT_TRUE(sessao.adquire(pasta(), BloqueioBanco::Compartilhado, QStringLiteral("ANA")));
    ASSERT_TRUE(outra.adquire(pasta(), BloqueioBanco::Compartilhado, QStringLiteral("BRUNO")));
    QString motivo;
    EXPECT_FALSE(sessao.altera(BloqueioBanco::Exclusivo, &motivo));
    EXPECT_EQ(sessao.modo(), BloqueioBanco::Compartilhado);
    EXPECT_TRUE(sessao.ativo());
    outra.libera();
    ASSERT_TRUE(sessao.altera(BloqueioBanco::Exclusivo, &motivo));
    EXPECT_TRUE(conteudo().startsWith("ANA|"));
    EXPECT_FALSE(outra.adquire(pasta(), BloqueioBanco::Compartilhado, QStringLiteral("BRUNO")));
    ASSERT_TRUE(sessao.altera(BloqueioBanco::Compartilhado));
    EXPECT_EQ(conteudo(), QByteArray());
    EXPECT_TRUE(outra.adquire(pasta(), BloqueioBanco::Compartilhado, QStringLiteral("BRUNO")));
}

// Another process is refused while we hold the folder, and gets it once we let go (OFD locks through Python).
TEST_F(Bloqueio, AnotherProcessIsRefused)
{
    const QString script = QStringLiteral("import fcntl,os,struct,sys\n"
                                          "fd=os.open(sys.argv[1],os.O_RDWR|os.O_CREAT)\n"
                                          "F_OFD_SETLK=37\n"
                                          "l=struct.pack('hhqqi',fcntl.F_WRLCK,0,1<<30,1,0)\n"
                                          "try:\n"
                                          "  fcntl.fcntl(fd,F_OFD_SETLK,l); print('locked')\n"
                                          "except OSError: print('refused')\n");
    auto tenta = [&] {
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, dir.filePath(QString::fromLatin1(BloqueioBanco::kArquivo))});
        EXPECT_TRUE(py.waitForFinished(30000));
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
    };
    BloqueioBanco a;
    ASSERT_TRUE(a.adquire(pasta(), BloqueioBanco::Compartilhado, QStringLiteral("ANA")));
    EXPECT_EQ(tenta(), QStringLiteral("refused"));
    a.libera();
    EXPECT_EQ(tenta(), QStringLiteral("locked"));
}

TEST_F(Bloqueio, MissingFolderIsReported)
{
    BloqueioBanco a;
    QString motivo;
    EXPECT_FALSE(a.adquire(dir.filePath(QStringLiteral("nada")), BloqueioBanco::Exclusivo,
                           QStringLiteral("ANA"), &motivo));
    EXPECT_FALSE(a.ativo());
    EXPECT_TRUE(motivo.contains(QStringLiteral("KRDWIN.LCK"))) << motivo.toStdString();
}

} // namespace
