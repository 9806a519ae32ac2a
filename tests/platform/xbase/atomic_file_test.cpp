// The small-file writer: a file is replaced whole or not at all, and every failure is reported.
#include "platform/xbase/io.h"
#include "xbase_fixture.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <thread>

namespace {

using xbase::io::Fault;
using xbase::io::Op;
using xbase_test::readAll;
using xbase_test::writeAll;

class AtomicFileTest : public xbase_test::TempDir {
protected:
    void TearDown() override { xbase::io::setFaultHook({}); }
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

TEST_F(AtomicFileTest, ReplacesTheFileKeepingItsPermissions)
{
    const QString path = file("KRD.MAP");
    writeAll(path, "old contents");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    xbase::io::writeFile(path, "new");
    EXPECT_EQ(readAll(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), QStringList{"KRD.MAP"});

    // Written in pieces, and an empty file is a file too.
    {
        xbase::io::AtomicFile f(file("NOVO.TXT"));
        f.write("ab");
        f.write("cd");
        EXPECT_FALSE(QFile::exists(file("NOVO.TXT")));
        f.commit();
    }
    EXPECT_EQ(readAll(file("NOVO.TXT")), "abcd");
    xbase::io::writeFile(path, {});
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(readAll(path), QByteArray());
}

TEST_F(AtomicFileTest, ALinkIsFollowed)
{
    writeAll(file("ALVO.INI"), "old");
    ASSERT_TRUE(QFile::link(file("ALVO.INI"), file("ATALHO.INI")));
    xbase::io::writeFile(file("ATALHO.INI"), "new");
    EXPECT_EQ(readAll(file("ALVO.INI")), "new");
    EXPECT_TRUE(QFileInfo(file("ATALHO.INI")).isSymLink());
}

TEST_F(AtomicFileTest, AFailureAtAnyStepLeavesTheFormerFileAndNoTemporaryFile)
{
    const QString path = file("FP0000.BNC");
    const QByteArray old(5000, 'x');
    const QByteArray novo(9000, 'y');
    const struct {
        Op op;
        Fault fault;
    } casos[] = {
        {Op::Create, Fault::Fail}, {Op::Write, Fault::Fail},  {Op::Write, Fault::Short},
        {Op::Sync, Fault::Fail},   {Op::Rename, Fault::Fail},
    };
    for (const auto &caso : casos) {
        writeAll(path, old);
        xbase::io::setFaultHook(
            [&](Op op, const QString &) { return op == caso.op ? caso.fault : Fault::None; });
        EXPECT_THROW(xbase::io::writeFile(path, novo), xbase::Error) << int(caso.op);
        xbase::io::setFaultHook({});
        EXPECT_EQ(readAll(path), old) << int(caso.op);
        EXPECT_EQ(entries(), QStringList{"FP0000.BNC"}) << int(caso.op);
    }
    // A file that never existed is not made by a failed write.
    xbase::io::setFaultHook(
        [](Op op, const QString &) { return op == Op::Write ? Fault::Short : Fault::None; });
    EXPECT_THROW(xbase::io::writeFile(file("NOVO.BNC"), novo), xbase::Error);
    EXPECT_FALSE(QFile::exists(file("NOVO.BNC")));
    xbase::io::setFaultHook({});
    // A folder is no file to replace.
    ASSERT_TRUE(QDir(dir.path()).mkdir("PASTA"));
    EXPECT_THROW(xbase::io::writeFile(file("PASTA"), novo), xbase::Error);
    EXPECT_TRUE(QFileInfo(file("PASTA")).isDir());
}

// A file of a few megabytes, written in pieces of every size (its data sent to the disk as it grows): whole
// once committed; a failure at any step of it still leaves the former file.
TEST_F(AtomicFileTest, ALargeFileWrittenInPiecesIsWholeOrNotThereAtAll)
{
    const QString path = file("AP200701.CPF");
    QByteArray novo;
    for (int i = 0; novo.size() < 5 * (1 << 20) + 7; ++i)
        novo.append(QByteArray::number(i).rightJustified(9, '0')).append("\r\n");
    const qsizetype pedacos[] = {1, 65536, (1 << 20) - 1, 2, (1 << 20) + 1, 3, 2 * (1 << 20)};
    const auto escreve = [&] {
        xbase::io::AtomicFile f(path);
        qsizetype de = 0;
        for (int i = 0; de < novo.size(); ++i) {
            const qsizetype n = std::min(pedacos[i % std::size(pedacos)], novo.size() - de);
            f.write(novo.mid(de, n));
            de += n;
        }
        f.commit();
    };
    const QByteArray old = "old contents";
    const struct {
        Op op;
        Fault fault;
        int vez; // at the operation's n-th time (from 1)
    } casos[] = {
        {Op::Write, Fault::None, 0},  {Op::Write, Fault::Fail, 4}, {Op::Write, Fault::Short, 6},
        {Op::Write, Fault::Short, 9}, {Op::Sync, Fault::Fail, 1},  {Op::Rename, Fault::Fail, 1},
    };
    for (const auto &caso : casos) {
        writeAll(path, old);
        int vezes = 0;
        xbase::io::setFaultHook([&](Op op, const QString &) {
            return op == caso.op && ++vezes == caso.vez ? caso.fault : Fault::None;
        });
        if (caso.fault == Fault::None) {
            escreve();
            EXPECT_EQ(readAll(path), novo);
        } else {
            EXPECT_THROW(escreve(), xbase::Error) << int(caso.op) << ' ' << caso.vez;
            EXPECT_EQ(readAll(path), old) << int(caso.op) << ' ' << caso.vez;
        }
        xbase::io::setFaultHook({});
        EXPECT_EQ(entries(), QStringList{"AP200701.CPF"}) << int(caso.op) << ' ' << caso.vez;
    }
}

// The descriptors this process has open (-1 where the system does not list them).
int descritoresAbertos()
{
    std::error_code erro;
    int n = 0;
    for (std::filesystem::directory_iterator i("/proc/self/fd", erro), fim; !erro && i != fim;
         i.increment(erro))
        ++n;
    return erro ? -1 : n;
}

// A file replaced over a large one, again and again: the new one whole each time, and the former one let go
// of (closed apart from the caller, no descriptor left behind), whether it could be opened or not, and when
// the rename fails.
TEST_F(AtomicFileTest, ALargeFormerFileIsLetGoOf)
{
    const QString path = file("CR200701.CPF");
    const QByteArray grande(3 * (1 << 20) + 5, 'g');
    const int antes = descritoresAbertos();
    const struct {
        const char *nome;
        QByteArray anterior;
        int modo; // of the former file
        bool falhaRenomear;
    } casos[] = {
        {"large", grande, 0644, false},
        {"large, not readable", grande, 0200, false},
        {"small", "pequeno", 0644, false},
        {"large, rename fails", grande, 0644, true},
        {"large again", grande + 'x', 0644, false},
    };
    for (int vez = 0; vez < 3; ++vez)
        for (const auto &caso : casos) {
            QFile::remove(path);
            writeAll(path, caso.anterior);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(caso.modo)), 0);
            const QByteArray novo = QByteArray(caso.nome).repeated(1000 * (vez + 1));
            xbase::io::setFaultHook([&](Op op, const QString &) {
                return caso.falhaRenomear && op == Op::Rename ? Fault::Fail : Fault::None;
            });
            if (caso.falhaRenomear) {
                EXPECT_THROW(xbase::io::writeFile(path, novo), xbase::Error);
            } else {
                xbase::io::writeFile(path, novo);
            }
            xbase::io::setFaultHook({});
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
            EXPECT_EQ(readAll(path), caso.falhaRenomear ? caso.anterior : novo) << caso.nome;
            EXPECT_EQ(entries(), QStringList{"CR200701.CPF"}) << caso.nome;
        }
    if (antes < 0)
        return;
    // The former files are closed by threads of their own: given a moment.
    for (int i = 0; i < 500 && descritoresAbertos() > antes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(descritoresAbertos(), antes);
}

TEST_F(AtomicFileTest, AFolderThatCannotBeSyncedIsReported)
{
    const QString path = file("KRDMAP.OLD");
    xbase::io::setFaultHook([&](Op op, const QString &p) {
        return op == Op::Sync && p == dir.path() ? Fault::Fail : Fault::None;
    });
    EXPECT_THROW(xbase::io::writeFile(path, "abc"), xbase::Error);
}

TEST_F(AtomicFileTest, DroppedWithoutCommitLeavesNothing)
{
    writeAll(file("A.TXT"), "old");
    {
        xbase::io::AtomicFile f(file("A.TXT"));
        f.write("new");
    }
    EXPECT_EQ(readAll(file("A.TXT")), "old");
    EXPECT_EQ(entries(), QStringList{"A.TXT"});
}

} // namespace
