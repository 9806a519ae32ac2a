// The small-file writer: a file is replaced whole or not at all, and every failure is reported.
#include "platform/xbase/io.h"
#include "xbase_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A link, a pipe or a device at the target is refused: nothing it leads to is written or made, and what
// stands under the name stays.
TEST_F(AtomicFileTest, ALinkOrASpecialFileAtTheTargetIsRefused)
{
    QTemporaryDir fora;
    const QString alvo = fora.filePath("ALVO.INI");
    writeAll(alvo, "old");
    ASSERT_TRUE(QFile::link(alvo, file("ATALHO.INI")));
    ASSERT_TRUE(QFile::link(fora.filePath("NOVA.DBF"), file("PENDENTE.OUT"))); // to a file not there yet
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file("ZERO.TXT")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("CANAL.TXT")).constData(), 0600), 0);
    for (const char *nome : {"ATALHO.INI", "PENDENTE.OUT", "ZERO.TXT", "CANAL.TXT"}) {
        SCOPED_TRACE(nome);
        const auto inicio = std::chrono::steady_clock::now();
        try {
            xbase::io::writeFile(file(nome), "new");
            ADD_FAILURE() << "written";
        } catch (const xbase::Error &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(1));
    }
    EXPECT_EQ(readAll(alvo), "old");
    EXPECT_EQ(QDir(fora.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ALVO.INI"});
    EXPECT_TRUE(QFileInfo(file("ATALHO.INI")).isSymLink());
    EXPECT_EQ(entries(), (QStringList{"ATALHO.INI", "CANAL.TXT", "PENDENTE.OUT", "ZERO.TXT"}));
}

// Files holding CPFs are never more readable than the tables, whatever the umask; others keep the usual
// modes.
TEST_F(AtomicFileTest, APrivateFileGetsTheTablesModeWhateverTheUmask)
{
    const mode_t antes = ::umask(022);
    struct Volta {
        mode_t m;
        ~Volta()
        {
            ::umask(m);
            xbase::io::defineModoSigiloso(0600);
        }
    } volta{antes};
    const auto modo = [&](const char *nome) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(file(nome)).constData(), &st), 0) << nome;
        return st.st_mode & 07777;
    };
    // The tables' mode: what every table allows.
    EXPECT_EQ(xbase::io::modoDasTabelas(dir.path()), 0600);
    for (const auto &[nome, m] : {std::pair{"KRDD0101.MAR", 0640}, std::pair{"KRDW9935.DBF", 0640},
                                  std::pair{"KRDSENHA.DBF", 0660}}) {
        writeAll(file(nome), "t");
        ASSERT_EQ(::chmod(QFile::encodeName(file(nome)).constData(), mode_t(m)), 0);
    }
    EXPECT_EQ(xbase::io::modoDasTabelas(dir.path()), 0640);

    xbase::io::defineModoSigiloso(xbase::io::modoDasTabelas(dir.path()));
    xbase::io::writeFile(file("BANCO.TXT"), "cpf", xbase::io::Acesso::Sigiloso);
    EXPECT_EQ(modo("BANCO.TXT"), 0640u);
    // A former file more open than that is replaced by one that is not.
    writeAll(file("SEFIP.RE"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file("SEFIP.RE")).constData(), 0666), 0);
    xbase::io::writeFile(file("SEFIP.RE"), "cpf", xbase::io::Acesso::Sigiloso);
    EXPECT_EQ(modo("SEFIP.RE"), 0640u);
    // Without a database's mode: the owner alone.
    xbase::io::defineModoSigiloso(0600);
    xbase::io::writeFile(file("DIRF.TXT"), "cpf", xbase::io::Acesso::Sigiloso);
    EXPECT_EQ(modo("DIRF.TXT"), 0600u);
    xbase::io::writeFile(file("MAPA.INI"), "usual");
    EXPECT_EQ(modo("MAPA.INI"), 0644u);
}

// A writer killed before its commit leaves its temporary file; the next write of the same file removes it,
// never the temporary file of a writer still at work nor that of another file.
TEST_F(AtomicFileTest, TheNextWriteOfAFileRemovesTheTemporaryFilesOfAKilledOne)
{
    const QString alvo = file("AP200703.CPF");
    const pid_t pid = ::fork();
    if (pid == 0) {
        xbase::io::AtomicFile f(alvo, xbase::io::Acesso::Sigiloso);
        f.write("12345678909");
        ::_exit(0); // as by a kill: no commit, no destructor
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    writeAll(alvo + ".a1b2c3.tmp", "12345678909");                // as an earlier killed run's
    writeAll(file("DA200703.OUT.00beef.tmp"), "another file's"); // of another target
    ASSERT_EQ(entries().filter(QStringLiteral("AP200703.CPF.")).size(), 2);

    xbase::io::AtomicFile emCurso(alvo); // a writer still at work
    xbase::io::writeFile(alvo, "new");
    EXPECT_EQ(readAll(alvo), "new");
    const QStringList restantes = entries();
    EXPECT_EQ(restantes.filter(QStringLiteral("AP200703.CPF.")).size(), 1); // the live writer's
    EXPECT_TRUE(restantes.contains(QStringLiteral("DA200703.OUT.00beef.tmp")));
    emCurso.discard();
    EXPECT_EQ(entries(), (QStringList{"AP200703.CPF", "DA200703.OUT.00beef.tmp"}));
}

// Files the program expects to read: a pipe, a device or a folder is refused at once.
TEST_F(AtomicFileTest, AReaderRefusesWhatIsNotARegularFile)
{
    writeAll(file("MAPA.TXT"), "linha");
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("CANAL.TXT")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file("ZERO.TXT")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("PASTA"));
    {
        QFile f;
        xbase::io::abreParaLeitura(f, file("MAPA.TXT"));
        EXPECT_EQ(f.readAll(), "linha");
    }
    for (const char *nome : {"CANAL.TXT", "ZERO.TXT", "PASTA", "NADA.TXT"}) {
        const auto inicio = std::chrono::steady_clock::now();
        QFile f;
        EXPECT_THROW(xbase::io::abreParaLeitura(f, file(nome)), xbase::Error) << nome;
        EXPECT_FALSE(f.isOpen());
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(1)) << nome;
    }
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
