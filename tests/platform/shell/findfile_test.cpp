#include "platform/shell/findfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << l.join(" | ").toStdString();
}

namespace {

void touch(const QString &path, bool readOnly = false)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
    f.close();
    if (readOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// root: A.DBF b.dbf c.txt NOEXT .oculto.dbf so_leitura.dbf, sub1/KRDD9901.DBF, sub1/fundo/krdd9901.dbf,
// sub2/KRDD9901.DBF, .pasta/KRDD9901.DBF (a hidden folder)
class FindFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        QDir d(root);
        ASSERT_TRUE(d.mkpath("sub1/fundo"));
        ASSERT_TRUE(d.mkpath("sub2"));
        ASSERT_TRUE(d.mkpath(".pasta"));
        for (const char *name : {"A.DBF", "b.dbf", "c.txt", "NOEXT", ".oculto.dbf", "sub1/KRDD9901.DBF",
                                 "sub1/fundo/krdd9901.dbf", "sub2/KRDD9901.DBF", ".pasta/KRDD9901.DBF"})
            touch(root + "/" + name);
        touch(root + "/so_leitura.dbf", true);
    }

    QStringList run(TFindFile &ff)
    {
        found.clear();
        dirs.clear();
        ff.OnFound = [this](TFindFile &, const QString &n) { found.append(n); };
        ff.OnSearchDir = [this](TFindFile &, const QString &d) { dirs.append(d); };
        result = ff.Execute();
        return ff.FoundFiles;
    }

    QTemporaryDir tmp;
    QString root;
    QStringList found;
    QStringList dirs;
    bool result = false;
};

TEST_F(FindFileTest, TrailingSeparatorIsIgnored)
{
    TFindFile plain;
    plain.setInitialDir(root);
    plain.FileToSearch = "*.dbf";
    const QStringList expected = run(plain);
    ASSERT_FALSE(expected.isEmpty());

    for (const QString &suffix : {QStringLiteral("/"), QStringLiteral("\\")}) {
        TFindFile ff;
        ff.setInitialDir(root + suffix);
        ff.FileToSearch = "*.dbf";
        EXPECT_EQ(ff.InitialDir(), root);
        EXPECT_EQ(run(ff), expected) << suffix.toStdString();
        EXPECT_EQ(dirs.first(), root);
    }
}

TEST_F(FindFileTest, MaxFilesOneStopsBeforeAnySubfolder)
{
    TFindFile ff;
    ff.setInitialDir(root);
    ff.FileToSearch = "KRDD9901.DBF"; // only in subfolders
    ff.Options &= ~TFindFile::foHiddenFiles;
    ff.MaxFiles = 1;
    EXPECT_EQ(run(ff), QStringList{root + "/sub1/KRDD9901.DBF"});
    EXPECT_EQ(found, QStringList{root + "/sub1/KRDD9901.DBF"});
    EXPECT_EQ(dirs, (QStringList{root, root + "/sub1"})); // sub1/fundo and sub2 never entered
    EXPECT_TRUE(result);

    ff.FileToSearch = "*.dbf"; // a find in the first folder: no subfolder at all
    EXPECT_EQ(run(ff).size(), 1);
    EXPECT_EQ(dirs, QStringList{root});
}

TEST_F(FindFileTest, OptionsDecideNamesDepthAndAttributes)
{
    const int all = TFindFile::AllOptions;
    struct Case {
        const char *what;
        int options;
        const char *pattern;
        QStringList expectFound;  // FoundFiles, relative to root
        QStringList expectEvents; // OnFound texts, relative to root
        bool bare;
    };
    // Entries come by name, letters without regard to case: the dot files first.
    const QStringList allDbf{".oculto.dbf",
                             "A.DBF",
                             "b.dbf",
                             "so_leitura.dbf",
                             ".pasta/KRDD9901.DBF",
                             "sub1/KRDD9901.DBF",
                             "sub1/fundo/krdd9901.dbf",
                             "sub2/KRDD9901.DBF"};
    const Case cases[] = {
        {"everything, depth first, files before folders", all, "*.DBF", allDbf, allDbf, false},
        {"bare names without the include-path option",
         all & ~TFindFile::foIncludePath,
         "*.dbf",
         {".oculto.dbf", "A.DBF", "b.dbf", "so_leitura.dbf", "KRDD9901.DBF", "KRDD9901.DBF", "krdd9901.dbf",
          "KRDD9901.DBF"},
         {".oculto.dbf", "A.DBF", "b.dbf", "so_leitura.dbf", "KRDD9901.DBF", "KRDD9901.DBF", "krdd9901.dbf",
          "KRDD9901.DBF"},
         true},
        {"not recursive",
         TFindFile::foIncludePath | TFindFile::foReadOnlyFiles | TFindFile::foHiddenFiles,
         "*.dbf",
         {".oculto.dbf", "A.DBF", "b.dbf", "so_leitura.dbf"},
         {".oculto.dbf", "A.DBF", "b.dbf", "so_leitura.dbf"},
         false},
        {"hidden files and folders left out",
         all & ~TFindFile::foHiddenFiles,
         "*.dbf",
         {"A.DBF", "b.dbf", "so_leitura.dbf", "sub1/KRDD9901.DBF", "sub1/fundo/krdd9901.dbf",
          "sub2/KRDD9901.DBF"},
         {"A.DBF", "b.dbf", "so_leitura.dbf", "sub1/KRDD9901.DBF", "sub1/fundo/krdd9901.dbf",
          "sub2/KRDD9901.DBF"},
         false},
        {"read-only file reported but not accepted",
         TFindFile::foIncludePath,
         "*.dbf",
         {"A.DBF", "b.dbf"},
         {"A.DBF", "b.dbf", "so_leitura.dbf"},
         false},
        {"*.* also takes a name without extension",
         TFindFile::foIncludePath,
         "*.*",
         {"A.DBF", "b.dbf", "c.txt", "NOEXT"},
         {"A.DBF", "b.dbf", "c.txt", "NOEXT", "so_leitura.dbf"},
         false},
        {"? is one character",
         TFindFile::foIncludePath,
         "?.db?",
         {"A.DBF", "b.dbf"},
         {"A.DBF", "b.dbf"},
         false},
    };
    for (const Case &c : cases) {
        TFindFile ff;
        ff.setInitialDir(root);
        ff.Options = c.options;
        ff.FileToSearch = c.pattern;
        const QStringList got = run(ff);
        auto full = [&](const QStringList &names) {
            QStringList out;
            for (const QString &n : names)
                out.append(c.bare ? n : root + "/" + n);
            return out;
        };
        EXPECT_EQ(got, full(c.expectFound)) << c.what;
        EXPECT_EQ(found, full(c.expectEvents)) << c.what;
        EXPECT_TRUE(result) << c.what;
    }
}

TEST_F(FindFileTest, EmptyFolderEntersOnceAndFindsNothing)
{
    QDir(root).mkdir("vazia");
    TFindFile ff;
    ff.setInitialDir(root + "/vazia");
    ff.FileToSearch = "*.*";
    EXPECT_TRUE(run(ff).isEmpty());
    EXPECT_EQ(dirs, QStringList{root + "/vazia"});
    EXPECT_TRUE(found.isEmpty());
    EXPECT_TRUE(result);
}

TEST_F(FindFileTest, AbortFromHandlerStopsAndReportsIt)
{
    TFindFile ff;
    ff.setInitialDir(root);
    ff.FileToSearch = "*.dbf";
    int calls = 0;
    ff.OnFound = [&](TFindFile &s, const QString &) {
        if (++calls == 2)
            s.Aborted = true;
    };
    ff.OnSearchDir = nullptr;
    EXPECT_FALSE(ff.Execute());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ff.FoundFiles.size(), 2);

    // The next run starts afresh.
    ff.OnFound = nullptr;
    EXPECT_TRUE(ff.Execute());
    EXPECT_EQ(ff.FoundFiles.size(), 8);
}

TEST_F(FindFileTest, LinkBackToAParentEnds)
{
    ASSERT_TRUE(QFile::link(root, root + "/sub2/volta"));
    TFindFile ff;
    ff.setInitialDir(root);
    ff.FileToSearch = "A.DBF";
    EXPECT_EQ(run(ff), QStringList{root + "/A.DBF"});
}

TEST_F(FindFileTest, SecondExecuteFromAHandlerIsRefused)
{
    TFindFile ff;
    ff.setInitialDir(root);
    ff.FileToSearch = "A.DBF";
    bool inner = true;
    ff.OnFound = [&](TFindFile &s, const QString &) { inner = s.Execute(); };
    EXPECT_TRUE(ff.Execute());
    EXPECT_FALSE(inner);
    EXPECT_EQ(ff.FoundFiles, QStringList{root + "/A.DBF"});
}

} // namespace
