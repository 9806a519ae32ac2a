#include "platform/shell/zip_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using shell::ZipResult;
using shell::ZipStage;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Relative path -> bytes of every file below a folder.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> m;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        m.insert(QDir(folder).relativeFilePath(f), bytesOf(f));
    }
    return m;
}

struct Saida {
    int code;
    QString out;
};

Saida run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {-1, QStringLiteral("timeout")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

class ZipArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath("fonte");
        QByteArray random(300 * 1024, Qt::Uninitialized);
        QRandomGenerator gen(7);
        for (char &c : random)
            c = char(gen.bounded(256));
        write(source + "/KRDD0101.JAN", QByteArray("registro ").repeated(5000));
        write(source + "/BINARIO.DAT", random);
        write(source + "/VAZIO.TXT", {});
        write(source + "/SIM/AÇÃO.TXT", "linha com acentos\r\n");
        QDir().mkpath(source + "/VAZIA");
        target = dir.filePath("copia.KRD");
    }

    QTemporaryDir dir;
    QString source, target;
};

TEST_F(ZipArchive, RoundTripIsByteIdenticalAndIndependentReadersAcceptIt)
{
    QStringList written;
    shell::ZipWriteOptions o;
    o.comment = QStringLiteral("Entidade: PREFEITURA MUNICIPAL DE SÃO JOSÉ");
    o.progress = [&](ZipStage stage, int done, int total, const QString &entry) {
        EXPECT_EQ(total, 4);
        if (stage == ZipStage::Writing && !entry.isEmpty())
            written << entry;
        EXPECT_LE(done, total);
        return true;
    };
    const ZipResult r = shell::writeZip(source, target, o);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.files, 4);
    EXPECT_FALSE(written.isEmpty());
    EXPECT_FALSE(QFile::exists(target + ".parcial"));

    const Saida unzip = run("unzip", {"-t", target});
    EXPECT_EQ(unzip.code, 0) << unzip.out.toStdString();
    const Saida py = run("/usr/bin/python3", {"-c",
                                              "import sys,zipfile\n"
                                              "z=zipfile.ZipFile(sys.argv[1])\n"
                                              "assert z.testzip() is None\n"
                                              "print(sorted(n for n in z.namelist()))\n"
                                              "print(z.comment.decode('utf-8'))",
                                              target});
    ASSERT_EQ(py.code, 0) << py.out.toStdString();
    EXPECT_TRUE(
        py.out.contains("'BINARIO.DAT', 'KRDD0101.JAN', 'SIM/', 'SIM/AÇÃO.TXT', 'VAZIA/', 'VAZIO.TXT'"))
        << py.out.toStdString();
    EXPECT_EQ(shell::zipComment(target), o.comment);

    const QString out = dir.filePath("restaurado");
    const ZipResult x = shell::extractZip(target, out, {});
    ASSERT_TRUE(x.ok()) << x.error.toStdString();
    EXPECT_EQ(x.files, 4);
    EXPECT_EQ(snapshot(out), snapshot(source));
    EXPECT_TRUE(QFileInfo(out + "/VAZIA").isDir());
    EXPECT_EQ(QFileInfo(out + "/BINARIO.DAT").lastModified().toSecsSinceEpoch() / 2,
              QFileInfo(source + "/BINARIO.DAT").lastModified().toSecsSinceEpoch() / 2);
}

TEST_F(ZipArchive, WithoutRecursionOnlyTheFoldersOwnFilesGoIn)
{
    shell::ZipWriteOptions o;
    o.recursive = false;
    o.include = [](const QString &relative) { return relative != "VAZIO.TXT"; };
    const ZipResult r = shell::writeZip(source, target, o);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.files, 2);
    ASSERT_TRUE(shell::extractZip(target, dir.filePath("saida"), {}).ok());
    EXPECT_EQ(snapshot(dir.filePath("saida")).keys(), (QStringList{"BINARIO.DAT", "KRDD0101.JAN"}));
    EXPECT_EQ(QDir(dir.filePath("saida")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
}

TEST_F(ZipArchive, APasswordEncryptsEveryEntryWithAes)
{
    shell::ZipWriteOptions o;
    o.password = "s3gr3do";
    ASSERT_TRUE(shell::writeZip(source, target, o).ok());
    const QByteArray archive = bytesOf(target);
    EXPECT_FALSE(archive.contains("registro registro")); // no clear text inside
    EXPECT_FALSE(archive.contains("s3gr3do"));

    if (!QStandardPaths::findExecutable("7z").isEmpty()) {
        const Saida ok = run("7z", {"t", "-ps3gr3do", target});
        EXPECT_EQ(ok.code, 0) << ok.out.toStdString();
        const Saida list = run("7z", {"l", "-slt", "-ps3gr3do", target});
        EXPECT_EQ(list.out.count("Encrypted = +"), 4) << list.out.toStdString();
        EXPECT_EQ(list.out.count("Method = AES-256"), 4) << list.out.toStdString();
        EXPECT_NE(run("7z", {"t", "-perrada", target}).code, 0);
    } else {
        ADD_FAILURE() << "7z (p7zip-full) is needed to check the AES archive independently";
    }

    struct Case {
        QByteArray password;
        const char *error;
    };
    for (const Case &c : {Case{"", "protegido por senha"}, Case{"errada", "Senha incorreta"}}) {
        const QString out = dir.filePath("x");
        const ZipResult x = shell::extractZip(target, out, c.password);
        EXPECT_EQ(x.status, ZipResult::Failed);
        EXPECT_TRUE(x.error.contains(c.error)) << x.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    const ZipResult x = shell::extractZip(target, dir.filePath("certo"), "s3gr3do");
    ASSERT_TRUE(x.ok()) << x.error.toStdString();
    EXPECT_EQ(snapshot(dir.filePath("certo")), snapshot(source));
}

// A stop or a failure at any stage leaves the archive that was there before exactly as it was.
TEST_F(ZipArchive, AStopOrAFailureKeepsTheOldArchive)
{
    ASSERT_TRUE(shell::writeZip(source, target, {}).ok());
    const QByteArray old = bytesOf(target);
    write(source + "/NOVO.TXT", "mais um");

    struct Case {
        const char *name;
        ZipStage stage;
        ZipResult::Status expected;
        std::function<bool(const QString &)> action; // at the second file of the stage
    };
    const QString novo = source + "/NOVO.TXT";
    const Case cases[] = {
        {"stop while writing", ZipStage::Writing, ZipResult::Cancelled,
         [](const QString &) { return false; }},
        {"stop while checking", ZipStage::Checking, ZipResult::Cancelled,
         [](const QString &) { return false; }},
        {"source vanishes before it is read", ZipStage::Writing, ZipResult::Failed,
         [&](const QString &) {
             QFile::remove(novo);
             return true;
         }},
        {"source changes before the check", ZipStage::Checking, ZipResult::Failed,
         [&](const QString &) {
             write(novo, "outro texto");
             return true;
         }},
    };
    for (const Case &c : cases) {
        write(novo, "mais um");
        shell::ZipWriteOptions o;
        o.progress = [&](ZipStage stage, int done, int, const QString &entry) {
            return stage == c.stage && done == 1 && !entry.isEmpty() ? c.action(entry) : true;
        };
        const ZipResult r = shell::writeZip(source, target, o);
        EXPECT_EQ(r.status, c.expected) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(bytesOf(target), old) << c.name;
        EXPECT_FALSE(QFile::exists(target + ".parcial")) << c.name;
    }
    EXPECT_EQ(shell::writeZip(source, dir.filePath("nao/existe.KRD"), {}).status, ZipResult::Failed);
}

TEST_F(ZipArchive, DamagedArchivesAreRefusedAndLeaveNothing)
{
    ASSERT_TRUE(shell::writeZip(source, target, {}).ok());
    const QByteArray good = bytesOf(target);
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    QByteArray flipped = good;
    const qsizetype middle = good.indexOf("BINARIO.DAT") + 200; // inside the first entry's data
    flipped[middle] = char(flipped[middle] ^ 0x5A);
    const Case cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"one byte changed", flipped},
        {"not a zip", QByteArray("isto não é um arquivo zip")},
        {"empty", {}},
    };
    for (const Case &c : cases) {
        const QString bad = dir.filePath("ruim.KRD");
        write(bad, c.bytes);
        const QString out = dir.filePath("saida");
        bool stopped = false;
        const ZipResult x =
            shell::extractZip(bad, out, {}, [&](ZipStage, int, int, const QString &) { return !stopped; });
        EXPECT_EQ(x.status, ZipResult::Failed) << c.name;
        EXPECT_FALSE(x.error.isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(out)) << c.name;
    }
    // A stop halfway through removes what was extracted.
    const QString out = dir.filePath("parado");
    const ZipResult x =
        shell::extractZip(target, out, {}, [](ZipStage, int done, int, const QString &) { return done < 2; });
    EXPECT_EQ(x.status, ZipResult::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(out));
    // The target folder must be new.
    QDir().mkpath(dir.filePath("existe"));
    EXPECT_EQ(shell::extractZip(target, dir.filePath("existe"), {}).status, ZipResult::Failed);
}

TEST_F(ZipArchive, EntryNamesThatLeaveTheFolderAreRefused)
{
    for (const char *name : {"../fora.txt", "/absoluto.txt", "a\\..\\b.txt", "C:/x.txt", "a/../../b.txt"}) {
        const QString bad = dir.filePath("mau.zip");
        const Saida py = run("/usr/bin/python3", {"-c",
                                                  "import sys,zipfile\n"
                                                  "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                                                  "z.writestr('ok.txt','bom')\n"
                                                  "i=zipfile.ZipInfo('x'); i.filename=sys.argv[2]\n"
                                                  "z.writestr(i,'mau')\n"
                                                  "z.close()",
                                                  bad, QString::fromLatin1(name)});
        ASSERT_EQ(py.code, 0) << py.out.toStdString();
        const QString out = dir.filePath("sub/saida");
        QDir().mkpath(dir.filePath("sub"));
        const ZipResult x = shell::extractZip(bad, out, {});
        EXPECT_EQ(x.status, ZipResult::Failed) << name;
        EXPECT_TRUE(x.error.contains("nome inválido")) << name << ": " << x.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("sub/fora.txt"))) << name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("fora.txt"))) << name;
    }
}

} // namespace
