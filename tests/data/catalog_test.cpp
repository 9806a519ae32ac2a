#include "data/catalog.h"

#include "data/tablenames.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace krd;

namespace {

QString typeText(xbase::FieldType t)
{
    return QString(QLatin1Char(char(t)));
}

QString describe(const QList<xbase::FieldDef> &fields)
{
    QStringList out;
    for (const auto &f : fields)
        out << QStringLiteral("%1 %2 %3 %4").arg(f.name, typeText(f.type)).arg(f.length).arg(f.decimals);
    return out.join(QLatin1Char('\n'));
}

// A name for every catalogue table: entity 01, March 2007, prefix 01230107.
QString sampleName(const TableDef &t)
{
    return tableFileName(t, {QStringLiteral("01"), QStringLiteral("MAR"), 2007, QStringLiteral("01230107")});
}

} // namespace

TEST(Catalog, ResolvesTemplatesAndRealFileNames)
{
    struct Case {
        const char *name;
        const char *model; // nullptr: not a catalogue table
    };
    const Case cases[] = {
        {"KRDDXX01.MMM", "KRDDXX01.MMM"},
        {"krdd0101.mar", "KRDDXX01.MMM"},
        {"KRDD0102.MAR", "KRDDXX02.MMM"},
        {"KRDD0102.C03", "KRDDXX02.Cmm"},
        {"KRDDXX02.CMM", "KRDDXX02.Cmm"},
        {"KRDD0114.D06", "KRDDXX14.DYY"},
        {"KRDD0128.DBF", "KRDDXX28.DBF"},
        {"KRDD0716.dbf", "KRDDXX16.DBF"},
        {"KRDD9907.MAR", "KRDD9907.MMM"},
        {"krdd9930.dez", "KRDD9930.MMM"},
        {"KRDD9903.DBF", "KRDD9903.DBF"},
        {"krdw9934.dbf", "KRDW9934.DBF"},
        {"01230107AF.DBF", "PPPPPPPPAF.DBF"},
        {"01230107.240", "PPPPPPPP.240"},
        {"CONTROLE.DBF", "CONTROLE.DBF"},
        {"KRD.INT", "KRD.INT"},
        {"KRDD0102.C13", nullptr},
        {"KRDD0102.C00", nullptr},
        {"KRDD0101.XYZ", nullptr},
        {"KRDD0114.DAB", nullptr},
        {"TAB_AP.DBF", nullptr},
        {"KRDW9999.DBF", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TableDef *t = catalogTable(QString::fromLatin1(c.name));
        if (!c.model) {
            EXPECT_EQ(t, nullptr) << t->model.toStdString();
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->model, QString::fromLatin1(c.model));
    }
}

TEST(Catalog, EveryDefinitionIsAValidDbaseStructure)
{
    QSet<QString> models;
    for (const TableDef &t : catalog()) {
        SCOPED_TRACE(t.model.toStdString());
        EXPECT_FALSE(models.contains(t.model.toUpper()));
        models.insert(t.model.toUpper());
        ASSERT_FALSE(t.fields.isEmpty());
        QSet<QString> names;
        int recordLength = 1;
        for (const auto &f : t.fields) {
            SCOPED_TRACE(f.name.toStdString());
            EXPECT_FALSE(names.contains(f.name));
            names.insert(f.name);
            EXPECT_TRUE(f.name.size() >= 1 && f.name.size() <= 10);
            EXPECT_EQ(f.name, f.name.toUpper());
            switch (f.type) {
            case xbase::FieldType::Character:
                EXPECT_TRUE(f.length >= 1 && f.length <= 254);
                EXPECT_EQ(f.decimals, 0);
                break;
            case xbase::FieldType::Numeric:
                EXPECT_TRUE(f.length >= 1 && f.length <= 19);
                EXPECT_TRUE(f.decimals == 0 || f.decimals <= f.length - 2);
                break;
            case xbase::FieldType::Date:
                EXPECT_EQ(f.length, 8);
                break;
            case xbase::FieldType::Logical:
                EXPECT_EQ(f.length, 1);
                break;
            case xbase::FieldType::Memo:
                EXPECT_EQ(f.length, 10);
                break;
            default:
                ADD_FAILURE() << "type the engine cannot create";
            }
            recordLength += f.length;
        }
        EXPECT_LE(recordLength, 4000);
        for (const QString &k : t.key)
            EXPECT_GE(t.fieldIndex(k), 0) << "key column " << k.toStdString();
    }
}

TEST(Catalog, PayrollRowHasSlotsOneToNineAndElevenToSeventeen)
{
    for (const char *model : {"KRDDXX02.MMM", "KRDDXX02.Cmm"}) {
        const TableDef *t = catalogTable(QString::fromLatin1(model));
        ASSERT_NE(t, nullptr);
        for (int n = 1; n <= 17; ++n)
            for (const char *col : {"COD", "PERC", "TEMPO", "QUANT", "VALOR"}) {
                const QString name = QString::fromLatin1(col) + QString::number(n);
                EXPECT_EQ(t->fieldIndex(name) >= 0, n != 10) << name.toStdString();
            }
        // Within a slot the five columns stand together, in this order.
        const int cod11 = t->fieldIndex("COD11");
        EXPECT_EQ(t->fields.at(cod11 + 4).name, "VALOR11");
    }
    // The complementary payroll has the columns of the month's payroll.
    EXPECT_EQ(catalogTable("KRDDXX02.MMM")->fields, catalogTable("KRDDXX02.Cmm")->fields);
}

TEST(Catalog, WidthsTheProgramReliesOn)
{
    struct Case {
        const char *model;
        const char *column;
        xbase::FieldType type;
        int length;
        int decimals;
    };
    using T = xbase::FieldType;
    const Case cases[] = {
        {"KRDDXX01.MMM", "MATRICULA", T::Character, 8, 0}, // six digits, "-", check digit
        {"KRDDXX01.MMM", "OBS", T::Character, 30, 0},      // the mark in 29-30
        {"KRDDXX01.MMM", "CODESC", T::Character, 9, 0},    // three school codes
        {"KRDDXX01.MMM", "CONTABANCO", T::Character, 20, 0},
        {"KRDDXX02.MMM", "NUMEXTRAS", T::Numeric, 7, 3}, // hours in thousandths
        {"KRDDXX14.DYY", "MESADIANT", T::Numeric, 2, 0}, // compared with "3"
        {"KRDD9903.DBF", "TEXTO", T::Memo, 10, 0},
        {"KRDD9903.DBF", "SEQFGTS", T::Character, 7, 0},
        {"KRDD9904.DBF", "DIREITOS", T::Character, 200, 0},
        {"KRDW9904.DBF", "DIREITOS", T::Character, 200, 0},
        {"KRDD9912.DBF", "DEPSF", T::Logical, 1, 0},
        {"KRDW9935.DBF", "C4", T::Character, 250, 0},
        {"KRDW9919.DBF", "PARAMETROS", T::Character, 254, 0},
        {"PPPPPPPPAF.DBF", "VLITEMREMU", T::Numeric, 13, 2},
        {"PPPPPPPPSR.DBF", "TPDOCUMENT", T::Character, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.column);
        const TableDef *t = catalogTable(QString::fromLatin1(c.model));
        ASSERT_NE(t, nullptr);
        const int i = t->fieldIndex(QString::fromLatin1(c.column));
        ASSERT_GE(i, 0);
        EXPECT_EQ(t->fields.at(i),
                  (xbase::FieldDef{QString::fromLatin1(c.column), c.type, c.length, c.decimals}));
    }
}

// Every table is created and reopened with exactly its catalogue structure, and an independent reader sees
// the same names, types, widths and decimals.
TEST(Catalog, EveryTableIsCreatedWithItsStructure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    for (const TableDef &t : catalog()) {
        const QString name = sampleName(t);
        SCOPED_TRACE(name.toStdString());
        createTable(dir.path(), name);
        auto table = xbase::Table::open(dir.filePath(name));
        EXPECT_EQ(describe(table->fields()), describe(t.fields));
        EXPECT_EQ(table->recordCount(), 0);
        files << name;
    }

    const char *script = R"(
import sys
from dbfread import DBF
for path in sys.argv[1:]:
    t = DBF(path, load=False, ignore_missing_memofile=False)
    print('#' + path.rsplit('/', 1)[-1])
    for f in t.fields:
        print(f.name, f.type, f.length, f.decimal_count)
)";
    QStringList args{QStringLiteral("-c"), QString::fromLatin1(script)};
    for (const QString &f : files)
        args << dir.filePath(f);
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), args);
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList blocks =
        QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('#'), Qt::SkipEmptyParts);
    ASSERT_EQ(blocks.size(), files.size());
    for (const QString &block : blocks) {
        const QString name = block.section(QLatin1Char('\n'), 0, 0);
        SCOPED_TRACE(name.toStdString());
        const TableDef *t = catalogTable(name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(block.section(QLatin1Char('\n'), 1).trimmed(), describe(t->fields));
    }
}

TEST(Catalog, CreateTableRefusesUnknownNamesAndExistingFiles)
{
    QTemporaryDir dir;
    EXPECT_THROW(createTable(dir.path(), "NOTATABLE.DBF"), std::invalid_argument);
    createTable(dir.path(), "KRDD0101.JAN");
    EXPECT_THROW(createTable(dir.path(), "KRDD0101.JAN"), xbase::Error);
    EXPECT_THROW(createTable(dir.path(), "krdd0101.jan"), xbase::Error);
}

TEST(Catalog, TemplatesAreCreatedOnceInTheirFolders)
{
    QTemporaryDir dir;
    const QStringList created = createTemplates(dir.path());
    const QStringList expected = {"INT_CONT/CONTROLE.DBF", "INT_CONT/KRDW9903.DBF", "INT_CONT/KRDW9936.DBF",
                                  "INT_CONT/KRDW9937.DBF", "KRDW/KRDW9905.DBF",     "KRDW/KRDW9906.DBF",
                                  "KRDW/KRDW9910.DBF",     "KRDW/KRDW9915.DBF",     "KRDW/KRDW9917.DBF",
                                  "KRDW/KRDW9919.DBF",     "KRDW/KRDW9927.DBF",     "KRDW/KRDW9928.DBF",
                                  "KRDW/KRDW9933.DBF",     "KRDW/KRDW9934.DBF",     "KRDW/KRDW9935.DBF",
                                  "KRDW/KRDW9936.DBF",     "KRDW/KRDW9937.DBF",     "KRDW/KRDW9940.DBF"};
    QStringList relative;
    for (const QString &p : created)
        relative << QDir(dir.path()).relativeFilePath(p);
    EXPECT_EQ(relative, expected);
    // The month control template has the control table's structure.
    auto control = xbase::Table::open(dir.filePath("INT_CONT/CONTROLE.DBF"));
    EXPECT_EQ(describe(control->fields()), describe(catalogTable("KRDW0001.DBF")->fields));

    // An existing template, with rows, is left as it is.
    {
        auto t = xbase::Table::open(dir.filePath("KRDW/KRDW9936.DBF"));
        t->append({QStringLiteral("A1"), QStringLiteral("CLASSE A"), QStringLiteral("001")});
    }
    EXPECT_TRUE(createTemplates(dir.path()).isEmpty());
    EXPECT_EQ(xbase::Table::open(dir.filePath("KRDW/KRDW9936.DBF"))->recordCount(), 1);
}
