#include "platform/shell/pathmap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// c/TORVAN/EXE/FP0000.BNC, c/TORVAN/krd/Ce0123/PM01, l/ (drive L:), all under a temporary folder.
class PathMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        QDir d(root);
        ASSERT_TRUE(d.mkpath("c/TORVAN/EXE"));
        ASSERT_TRUE(d.mkpath("c/TORVAN/krd/Ce0123/PM01"));
        ASSERT_TRUE(d.mkpath("l"));
        QFile f(root + "/c/TORVAN/EXE/FP0000.BNC");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        map.setDrive('C', root + "/c");
        ASSERT_TRUE(map.addMapping("l:=" + root + "/l"));
    }
    QTemporaryDir tmp;
    QString root;
    shell::PathMap map;
};

TEST_F(PathMapTest, StoredPathsMapUnderTheirDriveWithCaseResolved)
{
    const struct {
        const char *stored;
        const char *local; // relative to the temporary root; "" for a refused path
    } cases[] = {
        {"C:\\TORVAN\\EXE\\FP0000.BNC", "/c/TORVAN/EXE/FP0000.BNC"},
        {"c:\\torvan\\exe\\fp0000.bnc", "/c/TORVAN/EXE/FP0000.BNC"},
        {"C:\\TORVAN\\KRD\\CE0123\\pm01\\2007\\", "/c/TORVAN/krd/Ce0123/PM01/2007"},
        {"C:/TORVAN/./EXE", "/c/TORVAN/EXE"},
        {"C:TORVAN\\EXE", "/c/TORVAN/EXE"},
        {"\\TORVAN\\EXE", "/c/TORVAN/EXE"},
        {"L:", "/l"},
        {"L:\\", "/l"},
        {"L:\\NOVO\\Pasta", "/l/NOVO/Pasta"},
        {"C:\\TORVAN\\..\\..\\etc", ""},
        {"\\\\servidor\\share", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        const QString expected = *c.local ? root + QString::fromLatin1(c.local) : QString();
        EXPECT_EQ(map.toLocal(QString::fromLatin1(c.stored)).toStdString(), expected.toStdString())
            << c.stored;
    }
}

TEST_F(PathMapTest, LocalPathsAreKeptAndUnmappedDrivesGoToTheirDefault)
{
    EXPECT_EQ(map.toLocal(root + "/C/torvan/exe").toStdString(), (root + "/c/TORVAN/EXE").toStdString());
    EXPECT_EQ(map.toLocal(root + "/c/../c").toStdString(), "");
    EXPECT_FALSE(map.isMapped('S'));
    EXPECT_EQ(map.toLocal("S:\\SIM").toStdString(),
              (shell::PathMap::defaultDriveFolder('S') + "/SIM").toStdString());
    EXPECT_TRUE(shell::PathMap::defaultDriveFolder('S').endsWith("/krdwin/s"));
}

TEST(PathMapSettings, MalformedMappingsAreRefusedAndLeaveTheMapAlone)
{
    shell::PathMap m;
    QString error;
    for (const char *bad : {"C", "C=", "CC=/x", "1=/x", "C=relative/folder", "=/x"}) {
        error.clear();
        EXPECT_FALSE(m.addMapping(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_TRUE(error.contains(QString::fromLatin1(bad))) << error.toStdString();
    }
    EXPECT_FALSE(m.isMapped('C'));
    EXPECT_TRUE(m.addMappings(" C=/srv/c ;; l:=/mnt/l/ ;"));
    EXPECT_EQ(m.driveFolder('c').toStdString(), "/srv/c");
    EXPECT_EQ(m.driveFolder('L').toStdString(), "/mnt/l");
    EXPECT_FALSE(m.addMappings("S=/srv/s;X=rel;Y=/y", &error));
    EXPECT_TRUE(m.isMapped('S'));
    EXPECT_FALSE(m.isMapped('Y'));
}

TEST_F(PathMapTest, ResolveCaseStopsMatchingAtTheFirstMissingComponent)
{
    EXPECT_EQ(shell::resolveCase(root + "/C/torvan/NOVA/exe").toStdString(),
              (root + "/c/TORVAN/NOVA/exe").toStdString());
    EXPECT_EQ(shell::resolveCase(root + "/c/torvan/").toStdString(), (root + "/c/TORVAN/").toStdString());
}

} // namespace
