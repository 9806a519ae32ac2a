// The table engine on its own files: values round trip, reading rules, writing rules, bad files, whole-file
// operations, in-memory look-ups and failed writes.
#include "xbase_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/xbase/io.h"
#include "platform/xbase/readers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace xbase;
using namespace xbase_test;

namespace {

// Adds nothing to TempDir. It exists so that the tests share one suite name and reach the helpers
// `file()` and `dir`, which give each table a path inside the test's directory.
class Tables : public TempDir {};

// Seventeen characters, so it fits the 20-wide text field of the samples. The euro sign is byte
// 0x80 in Windows-1252 and does not exist in Latin-1, so a conversion that treats the two as the
// same fails on this text while the other accents still pass.
const QString kAccented = QStringLiteral("Conceição Ñandú €");

// Three records for the five sample fields: a full one, one of nulls, and one of edge values
// (leading blanks, a small negative number, an early date, false, a memo of 600 characters that
// needs more than one 512-byte block). Tests pick rows by position, mostly [0] and [2], so new
// rows belong at the end.
QList<QList<QVariant>> sampleRows()
{
    return {
        {kAccented, 1234.5, QDate(2024, 2, 29), true, QStringLiteral("memo with ação\nand a second line")},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QStringLiteral("  lead"), -0.01, QDate(1899, 12, 30), false, QString(600, QLatin1Char('x'))},
    };
}

// What a row reads back as: texts right-trimmed, blanks null.
QList<QVariant> expected(const QList<QVariant> &row)
{
    QList<QVariant> out = row;
    // Only texts made up of blanks are changed, into nulls. Nothing is trimmed here, so the
    // comparison holds as long as the sample texts carry no trailing blanks themselves; the
    // leading ones in "  lead" must come back.
    for (QVariant &v : out)
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            v = QVariant();
    return out;
}

// Writes the sample rows in each format, reads them back through a second object, then checks the
// raw file. The round trip alone would also pass if writer and reader shared the same wrong
// layout; the byte checks tie both to the layout other programs expect.
TEST_F(Tables, EveryFormatRoundTripsValuesAndHasTheExactSize)
{
    const struct {
        Format format;
        const char *name;
        quint8 version;
        int memoWidth;
        // The memo file takes the table's base name, and its extension follows the case of the
        // table's name: "TV.DBF" goes with "TV.FPT" but "t2.mar" with "t2.fpt". On a
        // case-sensitive file system the other spelling would be another file.
        const char *memoExt;
    } cases[] = {
        {Format::DBase3, "T3.DBF", 0x83, 10, "T3.DBT"},
        {Format::FoxPro, "TV.DBF", 0x30, 4, "TV.FPT"},
        {Format::FoxPro2, "t2.mar", 0xF5, 10, "t2.fpt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QLatin1String(c.name));
        {
            // The inner block ends the writer's life before the table is opened again, so what is
            // read next comes from a closed, finished file.
            auto t = Table::create(path, sampleFields(), c.format);
            for (const auto &row : sampleRows())
                t->append(row);
        }
        auto t = Table::open(path, OpenMode::ReadOnly);
        EXPECT_EQ(t->codePage(), 1252);
        ASSERT_EQ(t->recordCount(), 3);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(t->record(r + 1), expected(sampleRows()[r])) << "record " << r + 1;
        const QByteArray bytes = readAll(path);
        // A 32-byte header, 32 bytes for each of five fields and one end mark make 193. Version
        // 0x30 keeps 263 more bytes after the field list, which gives 456. Records start at this
        // offset, so an error here shifts all of them.
        const int headerLength = 32 + 5 * 32 + 1 + (c.version == 0x30 ? 263 : 0);
        // One deletion mark, then NAME 20, QTY 8, WHEN 8, OK 1 and the memo pointer. Ten digits of
        // text make 48 bytes a record; the four-byte binary pointer of version 0x30 makes 42. The
        // whole file is then 193 + 3 * 48 + 1 = 338 bytes, or 456 + 3 * 42 + 1 = 583.
        const int recordLength = 1 + 20 + 8 + 8 + 1 + c.memoWidth;
        EXPECT_EQ(quint8(bytes[0]), c.version);
        EXPECT_EQ(quint8(bytes[29]), 0x03); // marked Windows-1252
        EXPECT_EQ(bytes.size(), headerLength + 3 * recordLength + 1);
        // The byte 0x1A after the last record is the end-of-file mark of the format. It is the
        // final + 1 in the size checked above.
        EXPECT_EQ(bytes.back(), '\x1A');
        EXPECT_TRUE(QFileInfo::exists(file(QLatin1String(c.memoExt))));
    }
}

TEST_F(Tables, TableWithoutMemoIsPlainDBaseThree)
{
    const QString path = file(QStringLiteral("PLAIN.DBF"));
    // The returned object is a temporary, destroyed at the end of this statement, so the file is
    // closed before its bytes are read. Without a memo field the version byte is 0x03 and no .DBT
    // may appear beside the table.
    Table::create(path, {{QStringLiteral("A"), FieldType::Character, 3, 0}});
    EXPECT_EQ(quint8(readAll(path)[0]), 0x03);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("PLAIN.DBF")});
}

TEST_F(Tables, NumbersAreWrittenStrictlyAndRoundedHalfAwayFromZero)
{
    // Rounding follows the decimal value a person would write, not the binary one. 2.675 is held
    // as a double slightly below 2.675, so rounding the raw double would give 2.67, while the
    // table must hold 2.68. A number is refused as soon as its rounded text, with sign and point,
    // is wider than the field; -9999 fills five characters and -10000 needs six.
    const struct {
        int width, decimals;
        QVariant value;
        const char *text; // nullptr: refused
    } cases[] = {
        {8, 2, 0.125, "    0.13"},
        {8, 2, 2.675, "    2.68"},
        {8, 2, -0.125, "   -0.13"},
        {5, 0, 2.5, "    3"},
        {5, 0, -2.5, "   -3"},
        {5, 0, 99999, "99999"},
        {5, 0, 100000, nullptr},
        {5, 0, -9999, "-9999"},
        {5, 0, -10000, nullptr},
        {6, 2, 999.994, "999.99"},
        {6, 2, 999.995, nullptr}, // rounds to 1000.00: one character too many
        {4, 0, QStringLiteral("12"), "  12"},
        {4, 0, QStringLiteral("abc"), nullptr},
        {4, 0, QStringLiteral(""), "    "},
        {4, 0, std::numeric_limits<double>::quiet_NaN(), nullptr},
        {20, 4, 123456789012.3456, "   123456789012.3456"},
        {8, 3, 0.005, "   0.005"}, // leading zeros of the decimals
        {6, 2, -0.001, "  0.00"},    // rounds to zero: no sign
        {4, 2, -0.5, nullptr},       // "-0.50"
        {4, 2, 0.5, "0.50"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("N(%1,%2) %3").arg(c.width).arg(c.decimals).arg(c.value.toString()).toStdString());
        // Each case has a file of its own, so the value under test is in record 1 and a refused
        // one leaves a table with no records at all.
        const QString path = file(QStringLiteral("N%1.DBF").arg(n++));
        auto t = Table::create(path, {{QStringLiteral("V"), FieldType::Numeric, c.width, c.decimals}});
        if (!c.text) {
            EXPECT_THROW(t->append({c.value}), Error);
            EXPECT_EQ(t->recordCount(), 0);
            continue;
        }
        t->append({c.value});
        // The number starts after the header (32), one field descriptor (32), the end mark (1) and
        // the deletion mark (1), that is at byte 66. Reading the raw bytes checks the padding too,
        // which `value()` would hide.
        EXPECT_EQ(readAll(path).mid(32 + 32 + 1 + 1, c.width), QByteArray(c.text));
    }
}

TEST_F(Tables, OtherValuesAreRefusedBeforeAnythingIsWritten)
{
    const QString path = file(QStringLiteral("W.DBF"));
    auto t = Table::create(path, sampleFields());
    // A row shorter than the field list is allowed; the fields left out are stored blank. This
    // record is also the target of the refused updates below.
    t->append({QStringLiteral("ok")});
    const QByteArray before = readAll(path);
    // Both files are remembered because a memo is a separate write: a record refused late could
    // leave the table unchanged and still have grown the .DBT.
    const QByteArray memoBefore = readAll(file(QStringLiteral("W.DBT")));
    // Each row has one reason to be refused, in a different field, with nulls before it. A null is
    // accepted by every field type, so the bad value is what decides. The last row fails by its
    // length, six values for five fields.
    const QList<QList<QVariant>> refused = {
        {QString(21, QLatin1Char('x'))},                                   // longer than its field
        {QStringLiteral("日本")},                                          // not in Windows-1252
        {QVariant(), QVariant(), QStringLiteral("2024-01-01")},            // a text is not a date
        {QVariant(), QVariant(), QDate(10000, 1, 1)},                      // year beyond 9999
        {QVariant(), QVariant(), QVariant(), QStringLiteral("maybe")},     // not a logical value
        {QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("日")}, // memo not in Windows-1252
        {1, 2, QVariant(), QVariant(), QVariant(), 6},                     // more values than fields
    };
    for (const auto &row : refused) {
        EXPECT_THROW(t->append(row), Error);
        // The good row comes first on purpose. Code that checked and wrote row by row would
        // already have stored it when the second row is refused.
        EXPECT_THROW(t->appendRows({{QStringLiteral("fine")}, row}), Error) << "nothing of a batch is written";
        EXPECT_THROW(t->update(1, row), Error);
        // canStore() answers the same for each value a field is given, and says why.
        bool algum = false;
        // Stops at the shorter of the two lists, since the row with six values has no field for
        // its sixth. For that row `canStore()` may accept all five values it is asked about, which
        // is why the check after the loop also passes when the row is too long.
        for (int f = 0; f < std::min<int>(int(row.size()), int(t->fields().size())); ++f) {
            QString motivo;
            if (!t->canStore(f, row[f], &motivo)) {
                algum = true;
                EXPECT_FALSE(motivo.isEmpty());
            }
        }
        EXPECT_TRUE(algum || row.size() > t->fields().size());
    }
    EXPECT_THROW(t->setValue(1, 1, 1e9), Error);
    // Several fields at once: one value refused, none written (memo text and blocks included).
    EXPECT_THROW(t->setValues(1, {{0, QStringLiteral("changed")}, {4, QStringLiteral("memo")}, {1, 1e9}}), Error);
    EXPECT_THROW(t->setValues(1, {{1, 5}, {4, QStringLiteral("日")}}), Error);
    EXPECT_THROW(t->setValues(1, {{0, QStringLiteral("changed")}, {5, 1}}), Error); // no such field
    // The reason is an optional output: here `canStore()` is called without it, so a caller that
    // needs a plain yes or no can leave it out.
    EXPECT_FALSE(t->canStore(1, 1e9));
    for (int f = 0; f < int(t->fields().size()); ++f)
        EXPECT_TRUE(t->canStore(f, sampleRows()[0][f]));
    // A record's bytes put back as they were.
    std::string antes;
    // Takes the record's bytes, overwrites the whole record through `update()`, and puts the bytes
    // back. The comparison of both files at the end then covers this too: restoring gives back the
    // same bytes, not just equal values.
    t->recordBytes(1, antes);
    t->update(1, {QStringLiteral("changed")});
    t->restoreRecord(1, antes);
    EXPECT_EQ(t->value(1, 0).toString(), QStringLiteral("ok"));
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(readAll(file(QStringLiteral("W.DBT"))), memoBefore);
}

TEST_F(Tables, FieldsAreReadLiberally)
{
    // Raw bytes as other programs leave them in N(8,2) / D / L / C fields.
    const struct {
        // Each number and date is exactly eight bytes, the width of its field. The last case is
        // eight zero bytes, so the text cannot be measured by its terminator; the length is passed
        // explicitly where the record is put together.
        const char *number;
        QVariant numberValue;
        const char *date;
        QVariant dateValue;
        char logical;
        QVariant logicalValue;
    } cases[] = {
        {"   12.50", 12.5, "20240229", QDate(2024, 2, 29), 'T', true},
        {"12      ", 12.0, "        ", QVariant(), 'y', true},
        {"  -1.5  ", -1.5, "00000000", QVariant(), 'f', false},
        {"    +3.1", 3.1, "19000101", QDate(1900, 1, 1), 'N', false},
        {"     .50", 0.5, "99991231", QDate(9999, 12, 31), '?', QVariant()},
        {"     -.5", -0.5, "20000101", QDate(2000, 1, 1), ' ', QVariant()},
        {"        ", QVariant(), "20000101", QDate(2000, 1, 1), 'T', true},
        {"********", QVariant(), "20000101", QDate(2000, 1, 1), 'T', true},
        {"\0\0\0\0\0\0\0\0", QVariant(), "20000101", QDate(2000, 1, 1), 'T', true},
    };
    const QString path = file(QStringLiteral("LIB.DBF"));
    {
        auto t = Table::create(path, {{QStringLiteral("N"), FieldType::Numeric, 8, 2},
                                      {QStringLiteral("D"), FieldType::Date, 8, 0},
                                      {QStringLiteral("L"), FieldType::Logical, 1, 0}});
        // Blank records are appended first so that the header's count and the file size are right.
        // The bytes under test are then laid over them, because the engine itself would not write
        // forms such as "12      " or "********".
        for (size_t i = 0; i < std::size(cases); ++i)
            t->append({});
    }
    // The header is 129 bytes and a record 18, so case i lies at 129 + 18 * i: case 0 at 129, case
    // 1 at 147.
    const int header = 32 + 3 * 32 + 1, record = 1 + 8 + 8 + 1;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The leading blank is the deletion mark of a live record. Without it each field would be
        // shifted by one byte.
        QByteArray raw(" ");
        raw += QByteArray(cases[i].number, 8) + QByteArray(cases[i].date, 8) + QByteArray(1, cases[i].logical);
        patch(path, header + qint64(i) * record, raw);
    }
    auto t = Table::open(path, OpenMode::ReadOnly);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // Expected nulls are invalid QVariants. Blanks, stars and zero bytes in a number, blanks
        // or zeros in a date and '?' or a blank in a logical all mean "no value" and must not be
        // reported as damage.
        EXPECT_EQ(t->value(int(i) + 1, 0), cases[i].numberValue);
        EXPECT_EQ(t->value(int(i) + 1, 1), cases[i].dateValue);
        EXPECT_EQ(t->value(int(i) + 1, 2), cases[i].logicalValue);
    }
}

// A number fills its field's bytes exactly, between two neighbours it leaves alone, at every width the
// layout takes apart (up to 3, 4 to 7, 8, up to 16, 24 and 32: wider than we create, as other programs
// leave them) and on both sides of 32 bits, zero too (refused where other programs left a field too narrow
// for it); stored alike by a whole-record append and by writeFields().
TEST_F(Tables, NumbersFillTheirFieldExactlyBetweenItsNeighbours)
{
    // Widths and values are chosen around the limits of the layout. 42949672.95 is 4294967295
    // hundredths, the largest 32-bit count, and 42949672.96 is one more. 9.95 gains a digit when
    // rounded ("10.0"), -0.0005 keeps its sign at three decimals because it rounds to -0.001, and
    // -0.0 loses its sign.
    const struct {
        int width, decimals;
        double value;
        const char *text; // nullptr: refused
    } cases[] = {
        {1, 0, 7, "7"},
        {1, 0, 10, nullptr},
        {1, 0, 0, "0"},
        {2, 1, 0, nullptr},    // "0.0"
        {3, 2, -0.0, nullptr}, // "0.00"
        {4, 2, -0.0, "0.00"},
        {2, 0, -9, "-9"},
        {3, 1, 0.25, "0.3"},
        {3, 0, -99, "-99"},
        {4, 1, 9.95, "10.0"},
        {5, 3, -0.0005, nullptr}, // "-0.001"
        {6, 3, -0.0005, "-0.001"},
        {7, 0, 100, "    100"},
        {8, 2, 0, "    0.00"},
        {8, 2, 99999.995, nullptr},
        {9, 1, 12345678.94, nullptr}, // "12345678.9"
        {10, 1, 12345678.94, "12345678.9"},
        {12, 2, 0, "        0.00"},
        {12, 2, 42949672.95, " 42949672.95"}, // 2^32 - 1 hundredths
        {12, 2, 42949672.96, " 42949672.96"}, // 2^32
        {12, 2, -42949672.97, "-42949672.97"},
        {16, 0, 1e15, "1000000000000000"},
        {17, 5, 3.14159265, "          3.14159"},
        {20, 4, -123456789012.3456, "  -123456789012.3456"},
        {24, 18, 0.123456789012345678, "    0.123456789012345680"}, // as the double holds it
        {24, 18, -0.0, "    0.000000000000000000"},
        {25, 18, -0.5, "    -0.500000000000000000"},
        {32, 3, 1e14, "             100000000000000.000"},
        {32, 0, 0, "                               0"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("N(%1,%2) %3")
                         .arg(c.width)
                         .arg(c.decimals)
                         .arg(c.value, 0, 'g', 17)
                         .toStdString());
        const QString path = file(QStringLiteral("W%1.DBF").arg(n++));
        // Wider than we create, or with more decimals than we give a width.
        const bool byHand = c.width > 20 || c.decimals > c.width - 2;
        auto t = Table::create(
            path, {{QStringLiteral("A"), FieldType::Character, 2, 0},
                   {QStringLiteral("V"), FieldType::Numeric, byHand ? 20 : c.width, byHand ? 2 : c.decimals},
                   {QStringLiteral("Z"), FieldType::Character, 2, 0}});
        if (byHand) { // the descriptor and the record length set by hand
            // The table has to be closed before its header is edited from outside, and it is
            // opened again afterwards so that the new width is read. No record exists yet, so no
            // data has to move when the record length changes.
            t.reset();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const int recordLength = 1 + 2 + c.width + 2;
            // The record length is a 16-bit number with the low byte first. For N(24,18) it is 1 +
            // 2 + 24 + 2 = 29, written as 1D 00.
            const char length[2] = {char(recordLength & 0xFF), char(recordLength >> 8)};
            const char place[2] = {char(c.width), char(c.decimals)};
            // Byte 10 of the header holds the record length. The second seek goes past the header
            // and the descriptor of "A" to bytes 16 and 17 of the descriptor of "V", which are its
            // width and its number of decimals.
            f.seek(10);
            f.write(length, 2);
            f.seek(32 + 32 + 16);
            f.write(place, 2);
            f.close();
            t = Table::open(path);
        }
        const int offset = 32 * 4 + 1 + 1 + 2; // header, three descriptors, terminator, deletion mark, "A"
        if (!c.text) {
            // The refused append must add nothing. The null row appended next therefore becomes
            // record 1, the record `writeFields()` is tried on and whose bytes are compared.
            EXPECT_THROW(t->append({QStringLiteral("<<"), c.value, QStringLiteral(">>")}), Error);
            t->append({QStringLiteral("<<"), QVariant(), QStringLiteral(">>")});
            EXPECT_THROW(t->writeFields(1, {{1, FieldValue::Number, c.value, {}}}), Error);
            // Starts two bytes early, at field "A", and ends two bytes after the number, so the
            // comparison covers the neighbours. A number written one byte too long or too far left
            // would damage "<<" or ">>".
            EXPECT_EQ(readAll(path).mid(offset - 2, c.width + 4), "<<" + QByteArray(c.width, ' ') + ">>");
            continue;
        }
        const QByteArray expected = "<<" + QByteArray(c.text) + ">>";
        t->append({QStringLiteral("<<"), c.value, QStringLiteral(">>")});
        EXPECT_EQ(readAll(path).mid(offset - 2, c.width + 4), expected);
        // Record 2 starts with a blank number, so the digits found there afterwards can have come
        // from `writeFields()` alone and not from the append.
        t->append({QStringLiteral("<<"), QVariant(), QStringLiteral(">>")});
        std::string written;
        t->writeFields(2, {{1, FieldValue::Number, c.value, {}}}, &written);
        const int recordLength = 1 + 2 + c.width + 2;
        EXPECT_EQ(readAll(path).mid(offset - 2 + recordLength, c.width + 4), expected);
        // `written` receives the whole record as stored, deletion mark included, so the fields
        // start at index 1. It must agree with the bytes on disk, because a caller may go on
        // working with it instead of reading the record again.
        EXPECT_EQ(QByteArray::fromStdString(written).mid(1, c.width + 4), expected);
    }
}

// A text is stored straight into its field: blanks after it, trailing blanks dropped, leading ones kept; a
// character the code page lacks refuses it wherever it lies (beyond the width too) before the width does.
TEST_F(Tables, TextsAreStoredIntoTheirFieldOrRefusedForTheRightReason)
{
    // The field is five characters wide and the width counts after trailing blanks are dropped: "
    // ab   " has seven characters but needs four, and "abcde     " needs five. "abcdef日" breaks
    // both rules, and the message must name the code page.
    const struct {
        QString text;
        const char *stored; // nullptr: refused
        const char *reason;
    } cases[] = {
        {QStringLiteral("ab"), "ab   ", nullptr},
        {QStringLiteral("  ab   "), "  ab ", nullptr},
        {QStringLiteral("ação"), "a\xe7\xe3o ", nullptr},
        {QStringLiteral("abcde     "), "abcde", nullptr},
        {QStringLiteral("abcdef"), nullptr, "does not fit width 5"},
        {QStringLiteral("abcdef日"), nullptr, "code page 1252 cannot hold"},
        {QStringLiteral("日"), nullptr, "code page 1252 cannot hold"},
    };
    const QString path = file(QStringLiteral("TEXTS.DBF"));
    auto t = Table::create(path, {{QStringLiteral("A"), FieldType::Character, 1, 0},
                                  {QStringLiteral("T"), FieldType::Character, 5, 0},
                                  {QStringLiteral("Z"), FieldType::Character, 1, 0}});
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.text.toStdString());
        // The field is filled with x first. A short text then has to overwrite the rest with
        // blanks ("ab" leaves "ab   ", not "abxxx"), and a refused one has to leave all five x in
        // place.
        t->append({QStringLiteral("<"), QStringLiteral("xxxxx"), QStringLiteral(">")});
        const int recno = int(i) + 1;
        // Header and three descriptors take 128 bytes, the end mark 1. Each record is 8 bytes
        // (mark, "A", five of "T", "Z"), and the last + 1 skips the mark, so record 1 is read from
        // byte 130 and record 2 from 138.
        const qsizetype at = 32 * 4 + 1 + (recno - 1) * 8 + 1;
        if (!c.stored) {
            // A plain check for an exception would not do here: the message is part of what is
            // tested, since it tells the user whether to shorten the text or to change its
            // characters.
            try {
                t->writeFields(recno, {{1, FieldValue::Text, 0, c.text}});
                ADD_FAILURE() << "not refused";
            } catch (const Error &e) {
                EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.message().toStdString();
            }
            EXPECT_EQ(readAll(path).mid(at, 7), QByteArray("<xxxxx>"));
            continue;
        }
        t->writeFields(recno, {{1, FieldValue::Text, 0, c.text}});
        EXPECT_EQ(readAll(path).mid(at, 7), "<" + QByteArray(c.stored) + ">");
    }
}

TEST_F(Tables, NumbersWithDecimalsReadAsTheirNearestDouble)
{
    // Texts of an N(20,6) field: each must read as the double nearest to its decimal value (what strtod gives),
    // the sign of a negative zero included, whatever its number of digits.
    const char *texts[] = {"0.000001", "-0.00", "0.1", "3.3", "1.005", "-1234.56", "123456789.123456",
                           "99999999999999.9", "1234567890.123456", "0.0000001", "12345678901234567.5", "7.",
                           "-.25"};
    const QString path = file(QStringLiteral("DEC.DBF"));
    {
        auto t = Table::create(path, {{QStringLiteral("N"), FieldType::Numeric, 20, 6}});
        for (size_t i = 0; i < std::size(texts); ++i)
            t->append({});
    }
    const int header = 32 + 32 + 1, record = 1 + 20;
    // The texts go straight into the file, right-justified in 20 characters and one byte past the
    // deletion mark. Storing them through the table would format them to six decimals and lose the
    // forms under test.
    for (size_t i = 0; i < std::size(texts); ++i)
        patch(path, header + qint64(i) * record + 1, QByteArray(texts[i]).rightJustified(20, ' '));
    auto t = Table::open(path, OpenMode::ReadOnly);
    for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(texts[i]);
        const double expected = std::strtod(texts[i], nullptr);
        const QVariant v = t->value(int(i) + 1, 0);
        ASSERT_EQ(v.typeId(), QMetaType::Double);
        const double got = v.toDouble();
        // Compares the bits, because == takes 0.0 and -0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " " << expected;
    }
}

// The typed reads give what value() gives for the same stored bytes: the same value, null where value() is null
// and an error where value() throws, whatever other programs left in the field.
TEST_F(Tables, TypedReadsGiveWhatValueGives)
{
    // The literal is split after \xd1 because a hexadecimal escape takes in as many hex digits as
    // follow, and the "a" of "and" is one.
    const QByteArray accented = QByteArray("Concei\xe7\xe3o \xd1" "and\xfa \x80"); // Windows-1252
    // One accented byte after 250 plain ones. A reader that copies ASCII quickly must still notice
    // it near the end and convert the rest, and the text almost fills the 254 bytes of the field.
    const QByteArray longText = QByteArray(250, 'x') + "\xe9" + "yz";
    const struct {
        char type;
        QByteArray bytes; // left-justified in the field, blank-padded
    } cases[] = {
        {'C', ""}, {'C', "abc"}, {'C', "  lead"}, {'C', "inner  blanks"}, {'C', accented}, {'C', longText},
        {'C', QByteArray(254, 'x')}, {'C', QByteArray(253, 'x') + "\xe7"}, {'C', QByteArray(8, 'x')},
        {'C', QByteArray(16, 'x') + " "}, {'C', QByteArray("abc\0\0\0 ", 7)}, {'C', QByteArray(20, '\0')},
        {'C', QByteArray("a\0b", 3)}, {'C', "tab\there"},
        {'N', ""}, {'N', "0"}, {'N', "-0"}, {'N', "-0.00"}, {'N', "      12.50"}, {'N', "+5"}, {'N', "7."},
        {'N', "-.25"}, {'N', ".5"}, {'N', "0.000001"}, {'N', "123456789012345"}, {'N', "1234567890123456"},
        {'N', "12345678901234567.5"}, {'N', "123456789.123456"}, {'N', "**********"}, {'N', "  12A4"},
        {'N', "1.2.3"}, {'N', "-"}, {'N', "- 5"}, {'N', "1e5"}, {'N', "nan"}, {'N', QByteArray("\0\0  5", 5)},
        {'N', QByteArray(" 5 \0", 4)}, {'N', "5 5"},
        {'D', ""}, {'D', "20240229"}, {'D', "20230229"}, {'D', "20000229"}, {'D', "19000229"}, {'D', "00000000"},
        {'D', QByteArray(8, '\0')}, {'D', "00010101"}, {'D', "00000101"}, {'D', "20231131"}, {'D', "20231301"},
        {'D', "20231200"}, {'D', "2023-1-1"}, {'D', "2023 101"}, {'D', "99991231"}, {'D', "19991031"},
        {'L', "T"}, {'L', "t"}, {'L', "Y"}, {'L', "y"}, {'L', "F"}, {'L', "f"}, {'L', "N"}, {'L', "n"},
        {'L', " "}, {'L', "?"}, {'L', QByteArray(1, '\0')}, {'L', "X"},
    };
    const QList<FieldDef> fields = {{QStringLiteral("C"), FieldType::Character, 254, 0},
                                    {QStringLiteral("N"), FieldType::Numeric, 20, 6},
                                    {QStringLiteral("D"), FieldType::Date, 8, 0},
                                    {QStringLiteral("L"), FieldType::Logical, 1, 0}};
    // Where each field starts in the record, counted from the deletion mark at 0: the text takes 1
    // to 254, the number 255 to 274, the date 275 to 282 and the logical 283. They must follow any
    // change of `fields`.
    const int offsets[] = {1, 255, 275, 283};
    const QString path = file(QStringLiteral("TYPED.DBF"));
    Table::create(path, fields)->append({});
    const int header = 32 + 4 * 32 + 1;
    // Declared outside the loop and filled beforehand, so a read that appends to the buffer, or
    // leaves it alone for a blank field, shows the old text and fails.
    QString text = QStringLiteral("a text read before: its buffer is used again");
    std::string utf8;
    for (const auto &c : cases) {
        SCOPED_TRACE((QByteArray(1, c.type) + " \"" + c.bytes.toPercentEncoding() + "\"").toStdString());
        // The four letters stand in the order of `fields`, so the position of the type letter is
        // the field's index.
        const int field = int(std::string("CNDL").find(c.type));
        const int width = fields[field].length;
        QByteArray stored = c.bytes + QByteArray(width - c.bytes.size(), ' ');
        // Only padding is added in front, so blanks or zero bytes at the end of the case itself
        // stay at the end of the field. An empty case gives an all-blank field for each type.
        if (c.type == 'N') // numbers stand right-justified
            stored = QByteArray(width - c.bytes.size(), ' ') + c.bytes;
        patch(path, header + offsets[field], stored);
        // A new object for each case, so the read starts from the bytes just patched and not from
        // something an earlier object held.
        auto t = Table::open(path, OpenMode::ReadOnly);
        QVariant expected;
        bool throws = false;
        // `value()` is the reference: whether it gives a value, a null or an error is recorded
        // first, and each typed read below has to come out the same way. The reads are not
        // compared with values written by hand here.
        try {
            expected = t->value(1, field);
        } catch (const Error &) {
            throws = true;
        }
        const char *rec = t->recordData(1);
        switch (c.type) {
        case 'C': {
            ASSERT_FALSE(throws);
            EXPECT_EQ(t->text(rec, field, text), expected.isValid());
            EXPECT_EQ(text, expected.toString());
            EXPECT_EQ(t->utf8(rec, field, utf8), expected.isValid());
            EXPECT_EQ(QString::fromStdString(utf8), expected.toString());
            // Plain exactly when the right-trimmed bytes are ASCII without zero bytes; then they are the text.
            QByteArray trimmed = stored;
            while (!trimmed.isEmpty() && (trimmed.back() == ' ' || trimmed.back() == '\0'))
                trimmed.chop(1);
            // For a blank field the range is empty and `all_of` gives true. An empty text is
            // therefore plain, with length 0, while `textBytes()` returns false for the same field
            // because there is no text.
            const bool plainExpected =
                std::all_of(trimmed.begin(), trimmed.end(), [](char b) { return uchar(b) >= 1 && uchar(b) < 0x80; });
            const char *plain = nullptr;
            int length = -1;
            EXPECT_EQ(t->textBytes(rec, field, plain, length), !trimmed.isEmpty());
            EXPECT_EQ(QByteArray(plain, length), trimmed);
            ASSERT_EQ(t->plainText(rec, field, plain, length), plainExpected);
            if (plainExpected) {
                EXPECT_EQ(QByteArray(plain, length), expected.toString().toUtf8());
            }
            break;
        }
        case 'N': {
            // 42 is in none of the cases, so a read that reports success without setting the
            // number is caught.
            double d = 42;
            if (throws) {
                EXPECT_THROW(t->number(rec, 1, field, d), Error);
                break;
            }
            ASSERT_EQ(t->number(rec, 1, field, d), expected.isValid());
            if (expected.isValid()) {
                const double want = expected.toDouble();
                EXPECT_EQ(std::memcmp(&d, &want, sizeof d), 0) << d << " " << want;
            }
            break;
        }
        case 'D': {
            int ymd = 0;
            // `isoDate()` fills ten characters such as 2024-02-29 and there is no room for a
            // terminator, so the length is given when the text is built from it.
            char iso[10];
            if (throws) {
                EXPECT_THROW(t->date(rec, 1, field, ymd), Error);
                EXPECT_THROW(t->isoDate(rec, 1, field, iso), Error);
                break;
            }
            ASSERT_EQ(t->date(rec, 1, field, ymd), expected.isValid());
            ASSERT_EQ(t->isoDate(rec, 1, field, iso), expected.isValid());
            if (expected.isValid()) {
                const QDate want = expected.toDate();
                // The typed date is one integer in year-month-day order: 29 February 2024 is 2024
                // * 10000 + 2 * 100 + 29 = 20240229.
                EXPECT_EQ(ymd, want.year() * 10000 + want.month() * 100 + want.day());
                EXPECT_EQ(QString::fromLatin1(iso, 10), want.toString(Qt::ISODate));
            }
            break;
        }
        case 'L':
            if (throws) {
                EXPECT_THROW(t->logical(rec, 1, field), Error);
                break;
            }
            // A logical has three answers. Null has to be tested first, since `toBool()` of an
            // invalid QVariant is false and a blank would pass for a stored false.
            EXPECT_EQ(t->logical(rec, 1, field), !expected.isValid() ? Table::Logical::Null
                                                 : expected.toBool()  ? Table::Logical::True
                                                                      : Table::Logical::False);
            break;
        }
        // Each read takes only its own fields.
        double d = 0;
        // Asking a reader for a field of another type must throw. Otherwise a wrong field index
        // would quietly give, for example, the digits of a date as a number.
        if (c.type != 'N') {
            EXPECT_THROW(t->number(rec, 1, field, d), Error);
        }
        if (c.type != 'C') {
            EXPECT_THROW(t->text(rec, field, text), Error);
        }
        // Blanks the field again, so damage put in by one case is gone before the next one patches
        // its own field.
        patch(path, header + offsets[field], QByteArray(width, ' '));
    }
}

TEST_F(Tables, GarbageInAFieldIsAnErrorNamingFileRecordAndField)
{
    // Several of the number texts are ones strtod() accepts in full or in part, such as "1e5",
    // "nan", "infinity" and "1.2.3". In a table they are damage and have to be refused. "20230230"
    // has eight good digits but is not a day of the calendar.
    const struct {
        int field;
        const char *bytes;
    } cases[] = {
        {0, "  12A4  "}, {0, "1.2.3   "}, {0, "   -    "}, {0, "  - 5   "}, {0, "1e5     "},
        {0, "     nan"}, {0, "     inf"}, {0, "    -inf"}, {0, "infinity"}, {0, "     NaN"},
        {1, "2023023X"}, {1, "20230230"}, {1, "2023-1-1"},
        {2, "X"},
    };
    const QString path = file(QStringLiteral("BAD.DBF"));
    Table::create(path, {{QStringLiteral("AMOUNT"), FieldType::Numeric, 8, 2},
                         {QStringLiteral("BORN"), FieldType::Date, 8, 0},
                         {QStringLiteral("FLAG"), FieldType::Logical, 1, 0}})
        ->append({});
    const int offsets[] = {1, 9, 17};
    const char *names[] = {"AMOUNT", "BORN", "FLAG"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        // Each case starts from the undamaged file and puts it back at the end, so the message can
        // name one field and the cases do not add up.
        const QByteArray good = readAll(path);
        patch(path, 32 + 3 * 32 + 1 + offsets[c.field], QByteArray(c.bytes));
        const QByteArray damaged = readAll(path);
        auto t = Table::open(path, OpenMode::ReadOnly);
        try {
            t->value(1, c.field);
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.file(), path);
            EXPECT_TRUE(e.message().contains(QLatin1String("record 1"))) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(names[c.field]))) << e.what();
        }
        // The object is closed before the bytes are compared, so a change made on closing would
        // show as well. Reading damaged data may report it but must not repair it.
        t.reset();
        EXPECT_EQ(readAll(path), damaged);
        writeAll(path, good);
    }
}

TEST_F(Tables, TextIsConvertedThroughTheLanguageByteCodePage)
{
    // "ção" in each code page, and the byte that marks it.
    const struct {
        quint8 language;
        QByteArray bytes;
        int codePage;
    } cases[] = {
        {0x00, QByteArray("\xE7\xE3o"), 1252},
        {0x03, QByteArray("\xE7\xE3o"), 1252},
        {0x57, QByteArray("\xE7\xE3o"), 1252},
        {0x02, QByteArray("\x87\xC6o"), 850},
        {0x01, QByteArray("\x87" "ao"), 437}, // 437 has no ã
        {0x24, QByteArray("\x87\x84o"), 860},
    };
    const QString path = file(QStringLiteral("CP.DBF"));
    Table::create(path, {{QStringLiteral("T"), FieldType::Character, 3, 0}})->append({QStringLiteral("abc")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codePage);
        // Byte 29 of the header names the language. It is read when the table is opened, so both
        // patches come before `open()`.
        patch(path, 29, QByteArray(1, char(c.language)));
        patch(path, 32 + 32 + 1 + 1, c.bytes);
        auto t = Table::open(path);
        EXPECT_EQ(t->codePage(), c.codePage);
        const QString text = c.codePage == 437 ? QStringLiteral("çao") : QStringLiteral("ção");
        EXPECT_EQ(t->value(1, 0).toString(), text);
        // Writing goes back through the same code page.
        t->update(1, {text});
        t.reset();
        EXPECT_EQ(readAll(path).mid(32 + 32 + 1 + 1, 3), c.bytes);
    }
    // An unknown language byte is refused at opening. Falling back to some code page would show
    // wrong letters and then store them on the next write.
    patch(path, 29, QByteArray(1, '\x26')); // Russian DOS: not one of ours
    EXPECT_THROW(Table::open(path), Error);
}

// The typed text read converts every byte through the table's code page as value() does, for texts of every
// length a field holds (the longer ones go eight bytes at a time).
TEST_F(Tables, TypedTextReadsConvertEveryByteAsValueDoes)
{
    const struct {
        quint8 language;
        int codePage;
    } cases[] = {{0x03, 1252}, {0x02, 850}, {0x01, 437}, {0x24, 860}};
    const QString path = file(QStringLiteral("CPT.DBF"));
    Table::create(path, {{QStringLiteral("T"), FieldType::Character, 20, 0}})->append({});
    const int at = 32 + 32 + 1 + 1;
    QString text;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codePage);
        patch(path, 29, QByteArray(1, char(c.language)));
        // Lengths 1 to 20 cover texts shorter than eight bytes, exact multiples of eight, and
        // those with a rest of one to seven bytes after the last full group.
        for (int length = 1; length <= 20; ++length) {
            for (int first = 0x20; first < 0x100; first += 7) {
                QByteArray bytes;
                for (int i = 0; i < length; ++i)
                    bytes += char(std::max(0x21, (first + 37 * i) % 0x100)); // no blank: the length stays
                patch(path, at, bytes + QByteArray(20 - length, ' '));
                auto t = Table::open(path, OpenMode::ReadOnly);
                ASSERT_EQ(t->codePage(), c.codePage);
                const QString expected = t->value(1, 0).toString();
                // Each byte must become exactly one character. A byte dropped or turned into two
                // would otherwise go unnoticed if both reads did the same.
                ASSERT_EQ(expected.size(), length);
                EXPECT_TRUE(t->text(t->recordData(1), 0, text));
                EXPECT_EQ(text, expected) << bytes.toHex().toStdString();
            }
        }
    }
}

// The number readers give what the full parser gives, bit for bit, null and errors alike, in fields of every
// width and number of decimals, for the forms programs write (right-justified, a sign, leading zeros, up to the
// digits a double holds exactly and beyond) and for damaged ones (left-justified, other decimals, stray bytes,
// stars); and their values are the correctly rounded ones strtod() gives. value() agrees (it parses apart).
TEST_F(Tables, NumberReadersGiveWhatTheFullParserGives)
{
    // Width w gets the decimals 0 to min(w - 2, 9): width 3 gives 0 and 1, width 12 gives 0 to 9.
    // Width 2 gives just 0, and width 1 adds no field because its upper bound is -1. That makes
    // 145 fields in one table.
    QList<FieldDef> fields;
    for (int width = 1; width <= 20; ++width)
        for (int decimals = 0; decimals <= std::min(width - 2, 9); decimals += decimals == 0 && width < 3 ? 9 : 1)
            fields.append({QStringLiteral("N%1_%2").arg(width).arg(decimals), FieldType::Numeric, width, decimals});
    const QString path = file(QStringLiteral("SHAPES.DBF"));
    Table::create(path, fields)->append({});
    auto t = Table::open(path, OpenMode::ReadOnly);
    std::string record;
    t->recordBytes(1, record); // a copy of the record's exact size: a read beyond a field's end shows under ASan

    // The seed is fixed, so each run reads the same texts and a failure can be repeated.
    std::mt19937_64 random(20240229);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Numbers around the limit of exact integers in a double: 9007199254740992 is 2^53, and the
    // next integer, ...993, has no double of its own and must be rounded. The runs of nines, the
    // leading zeros and the single digits test digit counts on both sides of 16.
    const std::string digitRuns[] = {"9007199254740992", "9007199254740993", "9007199254740991", "9999999999999999",
                                     "99999999999999999", "1000000000000000", "0000000000000001", "123456789012345",
                                     "0", "5"};
    const char stray[] = " 0123456789.-+*eEx,\t";
    int fastForms = 0;
    for (int f = 0; f < fields.size(); ++f) {
        const int width = fields[f].length, decimals = fields[f].decimals;
        const int at = t->fieldPlace(f, FieldType::Numeric, FieldType::Numeric).offset;
        // `digits` with a point before the last `places` of them, a sign before, right- or left-justified.
        const auto form = [&](const char *sign, std::string digits, int places, bool right) -> std::string {
            if (places > 0) {
                while (int(digits.size()) < places)
                    digits.insert(digits.begin(), '0');
                digits.insert(digits.end() - places, '.');
            }
            std::string s = sign + digits;
            if (int(s.size()) > width)
                return {};
            return right ? std::string(size_t(width) - s.size(), ' ') + s : s + std::string(size_t(width) - s.size(), ' ');
        };
        // The three fillings that mean "no number" in files of various programs: blanks, stars and
        // zero bytes.
        std::vector<std::string> texts = {std::string(size_t(width), ' '), std::string(size_t(width), '*'),
                                          std::string(size_t(width), '\0')};
        for (const std::string &run : digitRuns)
            for (const char *sign : {"", "-", "+"})
                for (int places : {decimals, decimals + 1, 0})
                    texts.push_back(form(sign, run, places, true));
        for (int i = 0; i < 1500; ++i) {
            const char *sign = pick(3) == 0 ? (pick(2) ? "-" : "+") : "";
            // One text in six has its point somewhere other than where the field definition puts
            // it.
            const int places = pick(6) == 0 ? pick(width) : decimals;
            // Room for digits before the point once the sign, the point and the decimals are taken
            // off. In an N(8,2) field with a sign that is 8 - 1 - 3 = 4, so the longest text is
            // like "-1234.56" and fills the field. The minimum of 1 can make the text too wide;
            // `form()` then returns nothing.
            const int room = std::max(1, width - int(std::strlen(sign)) - (places > 0 ? places + 1 : 0));
            std::string digits;
            const int count = pick(3) == 0 ? room : 1 + pick(room);
            // A quarter of the digits are forced to 9, which gives more long runs of nines and so
            // more values close to a rounding limit.
            for (int k = 0; k < count + places; ++k)
                digits += char('0' + (pick(4) == 0 ? 9 : pick(10)));
            std::string text = form(sign, digits, places, pick(8) != 0);
            if (text.empty())
                continue;
            // About a quarter of the texts get one or two bytes replaced. Some stay valid numbers,
            // others become garbage, and the full parser decides which; nothing is assumed here.
            for (int damage = pick(4) == 0 ? 1 + pick(2) : 0; damage > 0; --damage)
                text[size_t(pick(width))] = pick(8) == 0 ? '\0' : stray[pick(int(sizeof stray) - 1)];
            texts.push_back(text);
        }
        const NumberReader reader(*t, f);
        for (const std::string &text : texts) {
            if (text.empty())
                continue;
            const auto where = [&] { // told on a failure only: the test reads many texts
                return QStringLiteral("N(%1,%2) \"%3\"").arg(width).arg(decimals).arg(QString::fromLatin1(text.data(), width)).toStdString();
            };
            // The field is overwritten inside the copy of the record, so thousands of texts are
            // tried without writing to the file. `text` has exactly `width` bytes, which keeps the
            // record's size and the places of the other fields.
            record.replace(size_t(at), size_t(width), text);
            double expected = 0;
            // The reference result: garbage, no number, or a number in `expected`. The three
            // checks that follow map these to an exception, `read` false and `read` true.
            const detail::Parse parsed = detail::parseNumberInFull(text.data(), width, expected);
            double got = 42;
            bool read = false, threw = false;
            try {
                read = reader.read(record.data(), 1, got);
            } catch (const Error &) {
                threw = true;
            }
            ASSERT_EQ(threw, parsed == detail::Parse::Garbage) << where();
            QVariant value;
            // The lambda is called on the spot and turns "did `decode()` throw" into a bool, while
            // `value` keeps the result for the comparisons further down.
            EXPECT_EQ([&] {
                try {
                    value = t->decode(record, 1, f);
                } catch (const Error &) {
                    return true;
                }
                return false;
            }(), threw) << where();
            if (threw)
                continue;
            ASSERT_EQ(read, parsed == detail::Parse::Ok) << where();
            EXPECT_EQ(value.isValid(), read) << where();
            // What the quick zero test takes is what read() gives no number or +0 for.
            if (reader.zero(record.data())) {
                EXPECT_TRUE(!read || (got == 0 && !std::signbit(got))) << where();
            }
            if (!read)
                continue;
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " " << expected << " " << where();
            const double asValue = value.toDouble();
            EXPECT_EQ(std::memcmp(&got, &asValue, sizeof got), 0) << got << " " << asValue << " " << where();
            // strtod() of the text without the blanks and zero bytes around it; but an integer zero with a minus
            // sign reads as zero, not as the negative zero strtod() gives (so it always has).
            const size_t begin = text.find_first_not_of(std::string(" \0", 2));
            const size_t end = text.find_last_not_of(std::string(" \0", 2)) + 1;
            const double correct = std::strtod(text.substr(begin, end - begin).c_str(), nullptr);
            // The test for a point separates "-0", which must read as +0, from "-0.00", which
            // keeps its negative sign as strtod() gives it.
            if (correct == 0 && text.find('.') == std::string::npos) {
                EXPECT_EQ(got, 0.0) << where();
                EXPECT_FALSE(std::signbit(got)) << where();
            } else {
                EXPECT_EQ(std::memcmp(&got, &correct, sizeof got), 0) << got << " " << correct << " " << where();
            }
            // Counts the texts of widths 8 to 16 that were read as numbers and end in a non-blank,
            // that is the right-justified ones. Texts that were refused, blank or given no number
            // have left the loop before this.
            fastForms += width >= 8 && width <= 16 && text.find_first_not_of(' ') != std::string::npos &&
                         text.back() != ' ';
        }
    }
    // A guard for the generator itself: if a change made `form()` return mostly empty or damaged
    // texts, all comparisons would still pass but would test very little.
    EXPECT_GT(fastForms, 50000); // the right-justified forms the readers take at once were among them
}

// The quick zero test of the number readers takes the two forms most numbers of a payroll are in, a blank
// field and 0 as this engine writes it, in fields of every width and number of decimals (read() gives no
// number and +0 for them), and nothing else: another number, -0, or 0 in another form is left to read().
TEST_F(Tables, NumberReadersTellABlankOrAWrittenZeroWithoutDecoding)
{
    QList<FieldDef> fields;
    for (int width = 1; width <= 20; ++width)
        for (int decimals = 0; decimals <= std::min(width - 2, 9);
             decimals += decimals == 0 && width < 3 ? 9 : 1)
            fields.append(
                {QStringLiteral("N%1_%2").arg(width).arg(decimals), FieldType::Numeric, width, decimals});
    fields.append({QStringLiteral("F12_2"), FieldType::Float, 12, 2});
    const QString path = file(QStringLiteral("ZEROS.DBF"));
    {
        auto w = Table::create(path, fields);
        // Three records: zeros as the engine writes them, blanks, and ones. Taking the zeros from
        // the engine's own output keeps the quick test tied to what is really stored if that
        // format changes.
        w->append(QVariantList(fields.size(), 0.0));
        w->append({});
        w->append(QVariantList(fields.size(), 1.0));
    }
    auto t = Table::open(path, OpenMode::ReadOnly);
    std::string zero, blank, one;
    t->recordBytes(1, zero);
    t->recordBytes(2, blank);
    t->recordBytes(3, one);
    for (int f = 0; f < fields.size(); ++f) {
        SCOPED_TRACE(fields[f].name.toStdString());
        // The pairs of checks belong together: where `zero()` says yes, `read()` must give +0 for
        // the written zero and no number for the blank. A caller that skips `read()` on a yes then
        // loses nothing but the difference between the two.
        const NumberReader reader(*t, f);
        double v = 42;
        EXPECT_TRUE(reader.zero(zero.data()));
        ASSERT_TRUE(reader.read(zero.data(), 1, v));
        EXPECT_TRUE(v == 0 && !std::signbit(v));
        EXPECT_TRUE(reader.zero(blank.data()));
        EXPECT_FALSE(reader.read(blank.data(), 2, v));
        EXPECT_FALSE(reader.zero(one.data()));
    }
    // Other texts of N(12,2) and N(3,0), as other programs may leave them.
    struct Caso {
        const char *campo, *texto;
        bool rapido;
    };
    // With two decimals, the accepted zero is a single 0, the point and two zeros at the right
    // edge. A sign, an extra leading zero, left justification or a missing decimal all make
    // `rapido` false, although such texts may well be worth zero.
    const Caso casos[] = {{"N12_2", "        0.00", true},
                          {"N12_2", "            ", true},
                          {"N12_2", "       -0.00", false},
                          {"N12_2", "0.00        ", false},
                          {"N12_2", "       00.00", false},
                          {"N12_2", "           0", false},
                          {"N12_2", "        0.01", false},
                          {"N12_2", "       10.00", false},
                          {"N12_2", "        0.0 ", false},
                          {"N3_0", "  0", true},
                          {"N3_0", "   ", true},
                          {"N3_0", " -0", false},
                          {"N3_0", "0  ", false},
                          {"N3_0", " 00", false}};
    for (const Caso &c : casos) {
        const int f = t->fieldIndex(QLatin1String(c.campo));
        ASSERT_GE(f, 0) << c.campo;
        const int at = t->fieldPlace(f, FieldType::Numeric, FieldType::Float).offset;
        // Starts from a copy of the blank record each time. Each text is as long as its field, so
        // the replacement does not move the fields behind it.
        std::string record = blank;
        record.replace(size_t(at), std::strlen(c.texto), c.texto);
        EXPECT_EQ(NumberReader(*t, f).zero(record.data()), c.rapido) << c.campo << " \"" << c.texto << "\"";
    }
}

// The date readers give what value() gives (which asks QDate) for every day of the Gregorian rule's leap-year
// corners, for random dates valid and not, and for damaged ones; the logical readers for every byte.
TEST_F(Tables, DateAndLogicalReadersGiveWhatValueGives)
{
    const QString path = file(QStringLiteral("DL.DBF"));
    Table::create(path, {{QStringLiteral("L"), FieldType::Logical, 1, 0}, {QStringLiteral("D"), FieldType::Date, 8, 0}})
        ->append({});
    auto t = Table::open(path, OpenMode::ReadOnly);
    std::string record;
    // One record of ten bytes: the mark, the logical at 1 and the date at 2 to 9. The loops below
    // write at these places in memory, so the file is never changed.
    t->recordBytes(1, record);
    const DateReader dates(*t, 1);
    const LogicalReader logicals(*t, 0);

    // Forms the random part would hardly produce: an all-blank, an all-zero and a zero-byte date,
    // blanks or dashes among the digits, and the ends of the range, including year 0, which QDate
    // does not have.
    std::vector<std::string> texts = {"        ", "00000000", std::string(8, '\0'), "0000 000", "2023-1-1", "99991231",
                                      "00010101", "00001231"};
    // All 10000 years with five days around the end of February and of the year. 0229 is valid in
    // 2000 and 2024 but not in 1900 or 2023, so a leap-year rule without its century exceptions
    // fails here; 0230 must be refused each time.
    for (int year = 0; year <= 9999; ++year)
        for (const char *monthDay : {"0229", "0228", "0301", "1231", "0230"})
            texts.push_back(QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')).toStdString() + monthDay);
    std::mt19937_64 random(19000229);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Months run from 0 to 15 and days from 0 to 33, so invalid months and days come up often next
    // to valid ones.
    for (int i = 0; i < 20000; ++i) {
        std::string text = QStringLiteral("%1%2%3")
                               .arg(pick(10000), 4, 10, QLatin1Char('0'))
                               .arg(pick(16), 2, 10, QLatin1Char('0'))
                               .arg(pick(34), 2, 10, QLatin1Char('0'))
                               .toStdString();
        // One text in five gets a foreign byte. '/' and ':' are the ASCII neighbours of '0' and
        // '9', so a digit test that is off by one lets them through.
        if (pick(5) == 0)
            text[size_t(pick(8))] = " /:-\0A9"[pick(7)];
        texts.push_back(text);
    }
    for (const std::string &text : texts) {
        record.replace(2, 8, text);
        QVariant expected;
        bool throws = false;
        try {
            // `decode()` works on the same bytes in memory that the reader gets. Its arguments are
            // the record number, used in messages, and field 1, the date.
            expected = t->decode(record, 1, 1);
        } catch (const Error &) {
            throws = true;
        }
        int ymd = 0;
        if (throws) {
            EXPECT_THROW(dates.read(record.data(), 1, ymd), Error) << text;
            continue;
        }
        ASSERT_EQ(dates.read(record.data(), 1, ymd), expected.isValid()) << text;
        if (expected.isValid()) {
            const QDate want = expected.toDate();
            EXPECT_EQ(ymd, want.year() * 10000 + want.month() * 100 + want.day()) << text;
        }
    }

    // All 256 byte values go through, so a letter accepted by one of the two ways of reading and
    // not by the other cannot slip past. Where `decode()` throws, the reader must throw too.
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        record[1] = char(byte);
        QVariant expected;
        try {
            expected = t->decode(record, 1, 0);
        } catch (const Error &) {
            EXPECT_THROW(logicals.read(record.data(), 1), Error);
            continue;
        }
        EXPECT_EQ(logicals.read(record.data(), 1), !expected.isValid() ? Table::Logical::Null
                                                   : expected.toBool()  ? Table::Logical::True
                                                                        : Table::Logical::False);
    }
}

TEST_F(Tables, NamesResolveWithoutRegardToCase)
{
    // The file on disk is in capitals, and the lookups below use other spellings. They must lead
    // to this one file, because programs written for case-insensitive systems spell the same table
    // in different ways.
    Table::create(file(QStringLiteral("KRDD0101.MAR")), {{QStringLiteral("A"), FieldType::Character, 1, 0}});
    EXPECT_EQ(resolvePath(dir.path(), QStringLiteral("krdd0101.mar")), file(QStringLiteral("KRDD0101.MAR")));
    EXPECT_EQ(resolvePath(dir.path(), QStringLiteral("KRDD0101.Mar")), file(QStringLiteral("KRDD0101.MAR")));
    // With no match the name comes back as it was given, which lets the result serve as the path
    // of a file to be created.
    EXPECT_EQ(resolvePath(dir.path(), QStringLiteral("new.dbf")), file(QStringLiteral("new.dbf")));
    EXPECT_TRUE(Table::exists(file(QStringLiteral("krdd0101.mar"))));
    EXPECT_EQ(Table::open(file(QStringLiteral("krdd0101.mar")))->path(), file(QStringLiteral("KRDD0101.MAR")));
    // Creating must also look without regard to case. On a case-sensitive file system a second
    // file would otherwise appear, and later lookups could find either of the two.
    EXPECT_THROW(Table::create(file(QStringLiteral("krdd0101.MAR")), {{QStringLiteral("A"), FieldType::Character, 1, 0}}), Error);
    // Names holding a separator, the directory names "." and "..", and the empty name are refused,
    // so a resolved path stays inside the directory that was given.
    for (const char *bad : {"../x.dbf", "a/b.dbf", "..", ".", "", "a\\b.dbf"})
        EXPECT_THROW(resolvePath(dir.path(), QLatin1String(bad)), Error) << bad;
}

TEST_F(Tables, DamagedFilesGiveAnErrorNamingTheFile)
{
    const QString good = file(QStringLiteral("GOOD.DBF"));
    Table::create(good, sampleFields())->append({QStringLiteral("x"), 1, QDate(2024, 1, 1), true, QStringLiteral("m")});
    const QByteArray bytes = readAll(good);
    // Returns a copy of the good file with some bytes replaced at an offset. The places used are 0
    // for the version, 8 for the header length, 10 for the record length, 32 for the first
    // descriptor, and 11 and 16 within a descriptor for a field's type and width.
    auto with = [&](int at, QByteArray b) { QByteArray r = bytes; r.replace(at, b.size(), b); return r; };
    // Each case damages one thing in an otherwise good file. The good header is 193 bytes long;
    // 0x60 is 96, inside the field list, and 0xC0 is 192, which would make the end mark of the
    // field list the first byte of record 1.
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"empty", QByteArray()},
        {"short header", bytes.left(20)},
        {"cut in field list", bytes.left(100)},
        {"bad version", with(0, QByteArray(1, '\x42'))},
        {"header length 0", with(8, QByteArray(2, '\0'))},
        {"record length 0", with(10, QByteArray(2, '\0'))},
        {"record length too small", with(10, QByteArray("\x05\x00", 2))},
        {"unknown field type", with(32 + 11, QByteArray("X"))},
        {"date of width 3", with(32 + 2 * 32 + 16, QByteArray("\x03"))},
        {"no fields", with(32, QByteArray("\x0D"))},
        // The records would start inside the field list (and an append would overwrite records 1 and 2).
        {"header length short of the field list", with(8, QByteArray("\x60\x00", 2))},
        {"header length one short of the end mark", with(8, QByteArray("\xC0\x00", 2))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QStringLiteral("DAMAGED.DBF"));
        writeAll(path, c.content);
        // A good memo file is put beside each damaged table, so the error cannot come from a
        // missing .DBT.
        writeAll(file(QStringLiteral("DAMAGED.DBT")), readAll(file(QStringLiteral("GOOD.DBT"))));
        try {
            // Opening and appending stand in one statement, so a table that did open would also be
            // written to. The comparison after the catch shows that the damaged file is kept as it
            // was in either case.
            Table::open(path)->append({QStringLiteral("y")});
            ADD_FAILURE() << "opened";
        } catch (const Error &e) {
            EXPECT_EQ(e.file(), path) << e.what();
        }
        EXPECT_EQ(readAll(path), c.content);
    }
    // Here the table is good and its memo file is gone. The message has to name the .DBT, since
    // that is the file the user must bring back.
    QFile::remove(file(QStringLiteral("GOOD.DBT")));
    try {
        Table::open(good);
        ADD_FAILURE() << "opened without memo";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("GOOD.DBT"))) << e.what();
    }
}

TEST_F(Tables, ACountBeyondTheFileShowsThePresentRecordsAndRefusesAppends)
{
    const QString path = file(QStringLiteral("CUT.DBF"));
    {
        auto t = Table::create(path, {{QStringLiteral("A"), FieldType::Character, 4, 0}});
        for (int i = 0; i < 5; ++i)
            t->append({QString::number(i)});
    }
    // Cut in the middle of record 4.
    writeAll(path, readAll(path).left(32 + 32 + 1 + 3 * 5 + 2));
    // 65 bytes of header, three records of 5 and two bytes more were kept, while the header still
    // counts five. The number of records comes from what fits in the file: (82 - 65) / 5 gives 3
    // whole ones.
    auto t = Table::open(path);
    EXPECT_EQ(t->recordCount(), 3);
    EXPECT_EQ(t->value(3, 0), QVariant(QStringLiteral("2")));
    EXPECT_THROW(t->value(4, 0), Error);
    // Appending would have to choose between the header's place for record 6 and the real end of
    // the file, and either choice hides the loss. Reading goes on, writing new records does not.
    EXPECT_THROW(t->append({QStringLiteral("x")}), Error);
}

TEST_F(Tables, BytesAfterTheCountedRecordsAreIgnoredAndOverwritten)
{
    const QString path = file(QStringLiteral("TAIL.DBF"));
    auto t = Table::create(path, {{QStringLiteral("A"), FieldType::Character, 4, 0}});
    t->append({QStringLiteral("one")});
    // Puts five bytes that look like a whole record where the end mark stood, as a writer that
    // stopped before updating the header would leave them. The header's count of 1 decides, so
    // they are not a record.
    patch(path, 32 + 32 + 1 + 5, QByteArray(" half"));
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->append({QStringLiteral("two")}), 2);
    t.reset();
    // 65 + 2 * 5 + 1 = 76 bytes: the new record took the place of the leftover bytes instead of
    // following them, and the end mark comes right after it.
    EXPECT_EQ(readAll(path).size(), 32 + 32 + 1 + 2 * 5 + 1);
    EXPECT_EQ(Table::open(path)->value(2, 0), QVariant(QStringLiteral("two")));
}

TEST_F(Tables, DBaseFourMemoIsReadAndWritten)
{
    // A dBase IV table: version 0x8B, memo blocks of 512 bytes starting FF FF 08 00 and a length.
    const QString path = file(QStringLiteral("D4.DBF"));
    // The table is made as dBase III and then turned into version 0x8B by hand: the version byte,
    // the pointer "         1" in the record and a whole memo file built below.
    Table::create(path, {{QStringLiteral("NOTE"), FieldType::Memo, 10, 0}})->append({});
    patch(path, 0, QByteArray(1, '\x8B'));
    patch(path, 32 + 32 + 1 + 1, QByteArray("         1"));
    // Two blocks of 512 bytes: the header block and block 1 with the text. The first bytes say
    // that block 2 is the next free one, so new memos go in at byte 1024.
    QByteArray memo(1024, '\0');
    memo[0] = 2;
    memo[20] = 0; memo[21] = 2; // block size 512
    const QByteArray text("dBase IV memo: a\xE7\xE3o");
    QByteArray block("\xFF\xFF\x08\x00", 4);
    // The length stored in the block counts its own 8-byte head as well as the text. For the 19
    // bytes here it is 27; a reader that takes it as the text's length alone would read 8 bytes
    // too many.
    const int length = 8 + int(text.size());
    block.append(char(length & 0xFF)).append(char(length >> 8)).append(2, '\0').append(text);
    memo.replace(512, block.size(), block);
    writeAll(file(QStringLiteral("D4.DBT")), memo);
    auto t = Table::open(path);
    EXPECT_EQ(t->value(1, 0), QVariant(QStringLiteral("dBase IV memo: ação")));
    t->setValue(1, 0, QStringLiteral("replaced"));
    t->append({QStringLiteral("second")});
    t.reset();
    auto r = Table::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(r->value(1, 0), QVariant(QStringLiteral("replaced")));
    EXPECT_EQ(r->value(2, 0), QVariant(QStringLiteral("second")));
    // The first block written by the engine must carry the same four starting bytes, so that
    // programs expecting dBase IV memos can read it.
    EXPECT_EQ(readAll(file(QStringLiteral("D4.DBT"))).mid(1024, 4), QByteArray("\xFF\xFF\x08\x00", 4));
}

TEST_F(Tables, EditsDeletesAndMemoReplacement)
{
    const QString path = file(QStringLiteral("EDIT.DBF"));
    auto t = Table::create(path, sampleFields());
    t->append(sampleRows()[0]);
    t->append(sampleRows()[2]);
    // Taken after both appends. The number and the deletion mark changed next do not concern the
    // memo file, and neither may the update with unchanged text, so the size must still be this
    // one.
    const qint64 memoSize = QFileInfo(file(QStringLiteral("EDIT.DBT"))).size();
    t->setValue(1, 1, 7);
    t->setDeleted(2, true);
    EXPECT_EQ(t->value(1, 1), QVariant(7.0));
    // Rewriting a record with its own memo text does not grow the memo file.
    t->update(1, t->record(1));
    EXPECT_EQ(QFileInfo(file(QStringLiteral("EDIT.DBT"))).size(), memoSize);
    t->setValue(1, 4, QStringLiteral("new memo"));
    t.reset();
    auto r = Table::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(r->value(1, 4), QVariant(QStringLiteral("new memo")));
    EXPECT_EQ(r->value(1, 0), QVariant(kAccented));
    EXPECT_FALSE(r->isDeleted(1));
    EXPECT_TRUE(r->isDeleted(2));
    EXPECT_EQ(r->value(2, 1), QVariant(-0.01));
    EXPECT_THROW(r->setValue(1, 1, 1), Error); // read-only
    // Record numbers run from 1 to the count, here 2. Both ends are tried, since 0 would otherwise
    // point into the header.
    EXPECT_THROW(r->value(3, 0), Error);
    EXPECT_THROW(r->value(0, 0), Error);
}

TEST_F(Tables, SeveralFieldsAreWrittenTogetherAndTheOthersKeepTheirBytes)
{
    const QString path = file(QStringLiteral("SV.DBF"));
    auto t = Table::create(path, sampleFields());
    t->append(sampleRows()[0]);
    t->append(sampleRows()[2]);
    // Bytes another program wrote in its own way: a number with leading zeros, a lower-case logical. A whole
    // record written again would store them the way this engine does.
    const QByteArray header = readAll(path);
    // Bytes 8 and 9 of the header hold its length, low byte first; that is where record 1 begins
    // (193 here). Within the record NAME is at 1, QTY at 21, WHEN at 29, OK at 37 and NOTE at 38,
    // 48 bytes in all.
    const qint64 record1 = uchar(header[8]) | (uchar(header[9]) << 8); // NAME C20, QTY N8, WHEN D, OK L, NOTE M10
    patch(path, record1 + 1 + 20, QByteArrayLiteral("01234.50"));
    patch(path, record1 + 1 + 20 + 8 + 8, QByteArrayLiteral("t"));
    // The bytes were changed behind the object's back, so it is told to read again before it
    // writes; otherwise it could work from what it read earlier.
    t->refresh();
    const QByteArray before = readAll(path);
    const qint64 memoSize = QFileInfo(file(QStringLiteral("SV.DBT"))).size();

    // The fields are given out of their order in the record, date before name, and must still land
    // in their own places.
    t->setValues(1, {{2, QDate(2025, 1, 31)}, {0, QStringLiteral("novo")}});
    QByteArray after = readAll(path);
    // The number keeps its leading zero. Had the record been read into values and written again,
    // it would have come back as " 1234.50".
    EXPECT_EQ(after.mid(record1 + 1 + 20, 8), QByteArrayLiteral("01234.50"));
    EXPECT_EQ(after.mid(record1 + 1 + 20 + 8, 8), QByteArrayLiteral("20250131"));
    EXPECT_EQ(after.mid(record1 + 1 + 20 + 8 + 8, 11), before.mid(record1 + 1 + 20 + 8 + 8, 11)); // OK and NOTE
    EXPECT_EQ(after.mid(record1 + 48), before.mid(record1 + 48)); // the other record
    EXPECT_EQ(QFileInfo(file(QStringLiteral("SV.DBT"))).size(), memoSize);
    EXPECT_EQ(t->record(1), (QList<QVariant>{QStringLiteral("novo"), 1234.5, QDate(2025, 1, 31), true,
                                            QStringLiteral("memo with ação\nand a second line")}));

    // A memo among them: a new block for a new text, its pointer written with the other fields; a field given
    // twice takes its last value; an empty list writes nothing.
    t->setValues(1, {{4, QStringLiteral("outro memo")}, {1, 1}, {1, 2.5}});
    EXPECT_GT(QFileInfo(file(QStringLiteral("SV.DBT"))).size(), memoSize);
    after = readAll(path);
    t->setValues(2, {});
    EXPECT_EQ(readAll(path), after);
    t.reset();
    auto r = Table::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(r->record(1), (QList<QVariant>{QStringLiteral("novo"), 2.5, QDate(2025, 1, 31), true,
                                            QStringLiteral("outro memo")}));
    EXPECT_EQ(r->record(2), expected(sampleRows()[2]));
    // Even after a second write to other fields, the logical is still the lower-case letter the
    // other program stored.
    EXPECT_EQ(readAll(path).mid(record1 + 1 + 20 + 8 + 8, 1), QByteArrayLiteral("t"));
}

TEST_F(Tables, PackZapAndAddFieldNeedExclusiveAndKeepTheData)
{
    const QString path = file(QStringLiteral("PACK.DBF"));
    {
        auto t = Table::create(path, sampleFields());
        for (int i = 0; i < 6; ++i)
            t->append({QStringLiteral("n%1").arg(i), i, QDate(2024, 1, i + 1), i % 2 == 0, QStringLiteral("memo %1").arg(i)});
        t->setDeleted(2, true);
        t->setDeleted(5, true);
        // The table was created without asking for exclusive use. All three operations replace or
        // shorten files, which would pull them away from under other users, so they are refused
        // whatever the data.
        EXPECT_THROW(t->pack(), Error);
        EXPECT_THROW(t->zap(), Error);
        EXPECT_THROW(t->addField({QStringLiteral("X"), FieldType::Character, 1, 0}), Error);
    }
    auto t = Table::open(path, OpenMode::Exclusive);
    t->pack();
    ASSERT_EQ(t->recordCount(), 4);
    // Records 2 and 5 were deleted, and they held i = 1 and i = 4. The others move up in their old
    // order, and their memos must still belong to them.
    const int kept[] = {0, 2, 3, 5};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(t->value(r + 1, 0), QVariant(QStringLiteral("n%1").arg(kept[r])));
        EXPECT_EQ(t->value(r + 1, 4), QVariant(QStringLiteral("memo %1").arg(kept[r])));
    }
    t->addField({QStringLiteral("CLASSE"), FieldType::Character, 5, 0});
    t->addField({QStringLiteral("amount"), FieldType::Numeric, 10, 2});
    EXPECT_THROW(t->addField({QStringLiteral("CLASSE"), FieldType::Character, 5, 0}), Error);
    ASSERT_EQ(t->fields().size(), 7);
    // Field names are stored in capitals, whatever the caller wrote, so "amount" is found as
    // AMOUNT and the check for duplicates can ignore case.
    EXPECT_EQ(t->fields()[6].name, QStringLiteral("AMOUNT"));
    t->setValue(4, 5, QStringLiteral("A1"));
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(t->value(r + 1, 4), QVariant(QStringLiteral("memo %1").arg(kept[r])));
        EXPECT_EQ(t->value(r + 1, 1), QVariant(double(kept[r])));
    }
    EXPECT_EQ(t->value(4, 5), QVariant(QStringLiteral("A1")));
    EXPECT_EQ(t->value(1, 6), QVariant());
    // Zeros go into the fields as they now lie, the new one and an old one.
    std::string written;
    t->writeFields(2, {{1, FieldValue::Number, 0, {}}, {6, FieldValue::Number, -0.0, {}}}, &written);
    EXPECT_EQ(written.substr(21, 8), "    0.00");
    // AMOUNT begins after the mark and the fields of 20, 8, 8, 1, 10 and 5 bytes, at 53, and the
    // record is now 63 bytes long. Places kept from before the fields were added would put the
    // zero in the wrong spot.
    EXPECT_EQ(written.substr(1 + 20 + 8 + 8 + 1 + 10 + 5, 10), "      0.00");
    EXPECT_EQ(written.size(), size_t(1 + 20 + 8 + 8 + 1 + 10 + 5 + 10));
    // Seven descriptors give a header of 32 + 224 + 1 = 257 bytes; with four records of 63 and the
    // end mark the file has 510.
    EXPECT_EQ(QFileInfo(path).size(), 32 + 7 * 32 + 1 + 4 * (1 + 20 + 8 + 8 + 1 + 10 + 5 + 10) + 1);
    t->zap();
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_EQ(t->append({QStringLiteral("again")}), 1);
    // The table and its memo file. Hidden files are counted too, because the temporaries of a
    // replacement have names that begin with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
}

TEST_F(Tables, SeveralFieldsAreAddedInOneRewriteOrNotAtAll)
{
    const QString path = file(QStringLiteral("ADD.DBF"));
    {
        auto t = Table::create(path, {{QStringLiteral("A"), FieldType::Character, 3, 0}});
        t->append({QStringLiteral("abc")});
        t->append({QStringLiteral("def")});
    }
    const QByteArray before = readAll(path);
    auto t = Table::open(path, OpenMode::Exclusive);
    // A name repeated among the new fields, or already in the table: nothing is added.
    EXPECT_THROW(t->addFields({{QStringLiteral("X"), FieldType::Character, 1, 0},
                               {QStringLiteral("x"), FieldType::Character, 2, 0}}),
                 Error);
    EXPECT_THROW(t->addFields({{QStringLiteral("Y"), FieldType::Character, 1, 0},
                               {QStringLiteral("A"), FieldType::Character, 2, 0}}),
                 Error);
    EXPECT_EQ(readAll(path), before);
    t->addFields({{QStringLiteral("CalcINSS"), FieldType::Character, 1, 0},
                  {QStringLiteral("VAL"), FieldType::Numeric, 6, 2}});
    ASSERT_EQ(t->fields().size(), 3);
    EXPECT_EQ(t->fields()[1].name, QStringLiteral("CALCINSS"));
    EXPECT_EQ(t->value(2, 0), QVariant(QStringLiteral("def")));
    EXPECT_EQ(t->value(2, 1), QVariant());
    t->setValue(2, 2, 12.5);
    EXPECT_EQ(t->value(2, 2), QVariant(12.5));
    // 32 + 3 * 32 + 1 = 129 bytes of header, two records of 1 + 3 + 1 + 6 = 11 and the end mark:
    // 152.
    EXPECT_EQ(QFileInfo(path).size(), 32 + 3 * 32 + 1 + 2 * (1 + 3 + 1 + 6) + 1);
}

TEST_F(Tables, AddingAMemoFieldCreatesTheMemoFile)
{
    for (Format format : {Format::DBase3, Format::FoxPro}) {
        const QString path = file(format == Format::DBase3 ? QStringLiteral("AM3.DBF") : QStringLiteral("AMF.DBF"));
        {
            auto t = Table::create(path, {{QStringLiteral("A"), FieldType::Character, 3, 0}}, format, OpenMode::Exclusive);
            t->append({QStringLiteral("abc")});
            // The table starts without a memo field and so without a memo file. Adding the field
            // has to create that file, and in the dBase III case also change the version byte from
            // 0x03 to 0x83, or other programs would not look for the .DBT.
            t->addField({QStringLiteral("OBS"), FieldType::Memo, 10, 0});
            t->setValue(1, 1, QStringLiteral("observação"));
        }
        auto t = Table::open(path, OpenMode::ReadOnly);
        EXPECT_EQ(t->value(1, 0), QVariant(QStringLiteral("abc")));
        EXPECT_EQ(t->value(1, 1), QVariant(QStringLiteral("observação")));
    }
    EXPECT_EQ(quint8(readAll(file(QStringLiteral("AM3.DBF")))[0]), 0x83);
}

TEST_F(Tables, RemoveDeletesTableAndMemo)
{
    const QString path = file(QStringLiteral("GONE.DBF"));
    Table::create(path, sampleFields());
    {
        auto held = Table::open(path);
        // Removing needs the table to itself: while `held` has it open the call must fail and
        // leave the files in place, as the next removal by name shows.
        EXPECT_THROW(Table::remove(path), Error);
    }
    Table::remove(file(QStringLiteral("gone.dbf")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_THROW(Table::remove(path), Error);
    // Without its memo file.
    Table::create(path, sampleFields());
    // A missing memo file must not keep the table from being removed, since this may be the only
    // way to get rid of a table that can no longer be opened.
    QFile::remove(file(QStringLiteral("GONE.DBT")));
    Table::remove(path);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Tables, WritingClearsTheProductionIndexFlagOnly)
{
    const QString path = file(QStringLiteral("MDX.DBF"));
    Table::create(path, {{QStringLiteral("A"), FieldType::Character, 3, 0}}, Format::FoxPro);
    using Write = std::function<void(Table &)>;
    // The order matters: the append creates record 1, which the other two writes change.
    const Write writes[] = {
        [](Table &t) { t.append({QStringLiteral("a")}); },
        [](Table &t) { t.setValue(1, 0, QStringLiteral("b")); },
        [](Table &t) { t.setDeleted(1, true); },
    };
    writeAll(file(QStringLiteral("MDX.CDX")), QByteArray("index"));
    for (const Write &write : writes) {
        // Set again for each kind of write, as the one before has cleared it. 0x07 is 1 + 2 + 4; a
        // write must take away the 1 for the index, which no longer matches the data, and leave
        // 0x06. Reading alone leaves the byte as it is.
        patch(path, 28, QByteArray(1, '\x07')); // index, memo and database flags
        {
            auto t = Table::open(path, OpenMode::ReadOnly);
            EXPECT_EQ(readAll(path)[28], '\x07');
        }
        write(*Table::open(path));
        EXPECT_EQ(readAll(path)[28], '\x06');
    }
    EXPECT_EQ(readAll(file(QStringLiteral("MDX.CDX"))), QByteArray("index"));
}

TEST_F(Tables, FindAnswersFromAnIndexKeptCurrent)
{
    const QString path = file(QStringLiteral("FIND.DBF"));
    auto t = Table::create(path, {{QStringLiteral("MATRICULA"), FieldType::Character, 8, 0},
                                  {QStringLiteral("CODIGO"), FieldType::Numeric, 6, 2},
                                  {QStringLiteral("DT"), FieldType::Date, 8, 0}});
    t->append({QStringLiteral("000123-4"), 10, QDate(2024, 1, 1)});
    t->append({QStringLiteral("000123-4"), 20.5, QVariant()});
    t->append({QStringLiteral("000999-9"), 10, QDate(2024, 1, 1)});
    t->append({QVariant(), QVariant(), QVariant()});
    // A look-up names its fields by index and gives one value for each, in the same order.
    // `byPair` asks for records in which both match.
    const QList<int> byKey{0}, byPair{0, 1}, byDate{2};
    EXPECT_EQ(t->find(byKey, {QStringLiteral("000123-4")}), (QList<int>{1, 2}));
    EXPECT_EQ(t->find(byKey, {QStringLiteral("000123-4  ")}), (QList<int>{1, 2})); // trailing blanks do not count
    EXPECT_EQ(t->find(byKey, {QStringLiteral("000123")}), QList<int>{});              // whole value only
    EXPECT_EQ(t->find(byKey, {QStringLiteral("much too long text")}), QList<int>{});
    EXPECT_EQ(t->find(byPair, {QStringLiteral("000123-4"), 20.5}), QList<int>{2});
    EXPECT_EQ(t->find(byPair, {QStringLiteral("000123-4"), QStringLiteral("20.50")}), QList<int>{2});
    // 20.501 has no exact match in a field of two decimals. It must find nothing, rather than be
    // rounded to 20.50 and give record 2.
    EXPECT_EQ(t->find(byPair, {QStringLiteral("000123-4"), 20.501}), QList<int>{});
    // A null looks for records whose field is blank, here the fourth.
    EXPECT_EQ(t->find(byKey, {QVariant()}), QList<int>{4});
    EXPECT_EQ(t->find(byDate, {QDate(2024, 1, 1)}), (QList<int>{1, 3}));
    // This object's writes keep the index current.
    t->setValue(3, 0, QStringLiteral("000123-4"));
    t->setDeleted(1, true);
    EXPECT_EQ(t->append({QStringLiteral("000123-4"), 1}), 5);
    EXPECT_EQ(t->find(byKey, {QStringLiteral("000123-4")}), (QList<int>{2, 3, 5}));
    EXPECT_EQ(t->find(byDate, {QDate(2024, 1, 1)}), QList<int>{3});
    t->setDeleted(1, false);
    EXPECT_EQ(t->find(byKey, {QStringLiteral("000123-4")}), (QList<int>{1, 2, 3, 5}));
    // Gives back the number of the first new record, 6; the second row is therefore record 7, as
    // the next look-up shows.
    EXPECT_EQ(t->appendRows({{QStringLiteral("000777-7")}, {QStringLiteral("000123-4")}}), 6);
    EXPECT_EQ(t->find(byKey, {QStringLiteral("000123-4")}), (QList<int>{1, 2, 3, 5, 7}));
    EXPECT_EQ(t->find(byKey, {QStringLiteral("000777-7")}), QList<int>{6});
    // Another writer's append changes the count: the index is rebuilt.
    Table::open(path)->append({QStringLiteral("000123-4")});
    EXPECT_EQ(t->find(byKey, {QStringLiteral("000123-4")}), (QList<int>{1, 2, 3, 5, 7, 8}));
    // Another writer's edit is seen after refresh().
    Table::open(path)->setValue(2, 0, QStringLiteral("X"));
    t->refresh();
    EXPECT_EQ(t->find(byKey, {QStringLiteral("000123-4")}), (QList<int>{1, 3, 5, 7, 8}));
    // Two fields with one value, and a field index the table does not have. Both are mistakes of
    // the caller and throw, instead of looking like a search that found nothing.
    EXPECT_THROW(t->find({0, 1}, {QStringLiteral("x")}), Error);
    EXPECT_THROW(t->find({7}, {QStringLiteral("x")}), Error);
}

// Records laid out by the caller (the writers of many rows) are stored byte for byte as append() stores the
// same values, and refused where append() refuses them.
TEST_F(Tables, RecordsLaidOutByTheCallerAreStoredAsAppendStoresThem)
{
    const QList<FieldDef> campos = {{QStringLiteral("K"), FieldType::Character, 6, 0},
                                    {QStringLiteral("N"), FieldType::Numeric, 8, 2},
                                    {QStringLiteral("D"), FieldType::Date, 8, 0},
                                    {QStringLiteral("T"), FieldType::Character, 10, 0}};
    // Numbers and dates are null in each row, because the records below are started blank and only
    // their two texts are filled in. The texts cover accents, leading and trailing blanks, and an
    // empty one.
    const QList<QList<QVariant>> linhas = {{QStringLiteral("A1"), QVariant(), QVariant(), kAccented.left(10)},
                                           {QStringLiteral("B2"), QVariant(), QVariant(), QStringLiteral("  lead   ")},
                                           {QStringLiteral("A1"), QVariant(), QVariant(), QString()}};
    const QString porValores = file(QStringLiteral("VALORES.DBF")), prontos = file(QStringLiteral("PRONTOS.DBF"));
    {
        auto v = Table::create(porValores, campos);
        v->append({QStringLiteral("A1")});
        v->appendRows(linhas);
    }
    auto t = Table::create(prontos, campos);
    t->append({QStringLiteral("A1")});
    // Makes the object build its index before the records are appended. The same look-up
    // afterwards then tests that `appendRecords()` adds to an index already there.
    EXPECT_EQ(t->find({0}, {QStringLiteral("A1")}), QList<int>{1});
    std::string registros;
    for (const auto &l : linhas) {
        // Starts with a blank record of the right length, so fields not filled in are stored as
        // nulls and the deletion mark is that of a live record. The records are joined without
        // anything between them.
        std::string r = t->blankRecord();
        t->putText(r.data(), 0, l[0].toString());
        t->putText(r.data(), 3, l[3].toString());
        registros += r;
    }
    EXPECT_EQ(t->appendRecords(registros), 2);
    EXPECT_EQ(t->find({0}, {QStringLiteral("A1")}), (QList<int>{1, 2, 4})); // this object's index kept current
    // Nothing to append is no error: the answer is the number the next record would get, 5 after
    // four records, and the file stays as it is.
    EXPECT_EQ(t->appendRecords({}), 5);
    // The same bytes as appendRows() of the values gives, the header's date of the last write aside.
    t.reset();
    const QByteArray lido = readAll(prontos), esperado = readAll(porValores);
    // The header's date of last change is in bytes 1 to 3. Comparing byte 0 and then everything
    // from byte 4 leaves it out, so the test also passes when the two files are finished on
    // different days.
    EXPECT_EQ(lido.left(1), esperado.left(1));
    EXPECT_EQ(lido.mid(4), esperado.mid(4));

    // Refused as append() refuses, before anything is written.
    t = Table::open(prontos);
    std::string r = t->blankRecord();
    EXPECT_THROW(t->putText(r.data(), 0, QStringLiteral("ABCDEFG")), Error);   // longer than its field
    EXPECT_THROW(t->putText(r.data(), 0, QStringLiteral("日本")), Error);     // not in Windows-1252
    EXPECT_THROW(t->putText(r.data(), 1, QStringLiteral("1")), Error);        // not a character field
    EXPECT_NO_THROW(t->putText(r.data(), 0, QStringLiteral("ABCDEF    "))); // trailing blanks do not count
    // A record is 1 + 6 + 8 + 8 + 10 = 33 bytes, and 32 are given. The total length is all there
    // is to tell where records begin, so a part of one must be refused.
    EXPECT_THROW(t->appendRecords(r.substr(1)), Error);                      // not whole records
    auto comMemo = Table::create(file(QStringLiteral("MEMO.DBF")), sampleFields());
    // A caller who lays out bytes cannot write memo blocks and their pointers, so tables with a
    // memo field do not take ready-made records.
    EXPECT_THROW(comMemo->appendRecords(comMemo->blankRecord()), Error);
    EXPECT_EQ(readAll(prontos), lido);
    EXPECT_EQ(comMemo->recordCount(), 0);
}

// Edits in any order through one object (keys moving between long and short lists, deletions, appends, records
// put back where they were) leave its index answering what a scan of the file answers, in record order, and
// another object that shared the index sees the file as it is now.
TEST_F(Tables, FindAfterManyEditsAnswersWhatAScanAnswers)
{
    const QString path = file(QStringLiteral("EDITS.DBF"));
    auto t = Table::create(path, {{QStringLiteral("K"), FieldType::Character, 6, 0}});
    // One key in seven is null and the others are "0" to "39", so the index holds one long list
    // for blanks and many short ones, and keys move between them.
    const auto chave = [](quint32 n) { return n % 7 == 0 ? QString() : QString::number(n % 40); };
    QList<QList<QVariant>> linhas;
    for (quint32 r = 1; r <= 400; ++r)
        linhas.append({chave(r * 2654435761u >> 7)});
    t->appendRows(linhas);
    // The reference answer, read record by record without an index: not deleted and with an equal
    // key. A null turns into an empty text here, so an empty `k` finds the blank records.
    const auto varre = [](Table &tab, const QString &k) {
        QList<int> out;
        for (int r = 1; r <= tab.recordCount(); ++r)
            if (!tab.isDeleted(r) && tab.value(r, 0).toString().trimmed() == k)
                out << r;
        return out;
    };
    ASSERT_EQ(t->find({0}, {QStringLiteral("3")}), varre(*t, QStringLiteral("3")));
    const auto outro = Table::open(path, OpenMode::ReadOnly);
    const QList<int> antes = varre(*outro, QStringLiteral("3"));
    ASSERT_EQ(outro->find({0}, {QStringLiteral("3")}), antes); // the same index, shared
    quint32 semente = 12345;
    const auto sorteio = [&semente](quint32 n) {
        // A small generator with a fixed start, so the same edits come in each run. The lowest
        // bits of such a generator repeat after a few steps, which is why they are shifted out
        // before the remainder is taken.
        semente = semente * 1103515245u + 12345u;
        return (semente >> 8) % n;
    };
    for (int passo = 0; passo < 1500; ++passo) {
        const int r = int(sorteio(quint32(t->recordCount()))) + 1;
        // Of six outcomes three give the record a new key; the others flip its deletion mark,
        // append, or write the same key again. The last must not list a record twice. Deleted
        // records are edited too, and must not come back into the index by that.
        switch (sorteio(6)) {
        case 0: t->setDeleted(r, !t->isDeleted(r)); break;
        case 1: t->append({chave(sorteio(1000))}); break;
        case 2: t->setValue(r, 0, t->value(r, 0)); break; // the same key written again
        default: t->setValue(r, 0, chave(sorteio(1000)));
        }
        // Fifteen times in all, the answers for all forty keys are compared with a scan, order
        // included. Checking after each step would take much longer, and `passo` still tells to
        // within 100 edits where it went wrong.
        if (passo % 100 == 99) {
            for (int k = 0; k < 40; ++k)
                ASSERT_EQ(t->find({0}, {QString::number(k)}), varre(*t, QString::number(k))) << passo << " " << k;
        }
    }
    EXPECT_EQ(t->find({0}, {QVariant()}), varre(*t, QString()));
    EXPECT_EQ(outro->find({0}, {QStringLiteral("3")}), varre(*t, QStringLiteral("3")));
}

TEST_F(Tables, ManyRecordsAreMarkedDeletedRunByRun)
{
    const QString path = file(QStringLiteral("RUNS.DBF"));
    auto t = Table::create(path, {{QStringLiteral("K"), FieldType::Character, 4, 0}});
    QList<QList<QVariant>> linhas;
    for (int r = 1; r <= 3000; ++r)
        linhas.append({QString::number(r % 3)});
    t->appendRows(linhas);
    const QList<int> chave1 = t->find({0}, {QStringLiteral("1")});
    // Runs longer than one write, a gap, single records.
    QList<int> marcados;
    // Gives the runs 2 to 1499 and 1501 to 2500 and the single record 2999. Record 1500 lies
    // between two runs, so joining them would delete it by mistake.
    for (int r = 2; r <= 2500; ++r)
        if (r != 1500)
            marcados << r;
    marcados << 2999;
    t->setDeletedRows(marcados, true);
    // A second object reads the marks from the file, so the check does not depend on what `t`
    // remembers of its own changes. The keys are compared as well, since a mark written one byte
    // off would damage them.
    const auto leitor = Table::open(path, OpenMode::ReadOnly);
    QList<int> vivos1;
    for (int r = 1; r <= 3000; ++r) {
        ASSERT_EQ(leitor->isDeleted(r), marcados.contains(r)) << r;
        ASSERT_EQ(leitor->value(r, 0), QString::number(r % 3)) << r;
        if (r % 3 == 1 && !marcados.contains(r))
            vivos1 << r;
    }
    EXPECT_EQ(t->find({0}, {QStringLiteral("1")}), vivos1); // this object's index kept current
    t->setDeletedRows(marcados, false);
    EXPECT_EQ(t->find({0}, {QStringLiteral("1")}), chave1);
    EXPECT_EQ(Table::open(path, OpenMode::ReadOnly)->liveRecords().size(), 3000);
}

// The records not deleted of a file of several read blocks, marks on both sides of the blocks' edges included, are
// what the marks of each record say.
TEST_F(Tables, LiveRecordsOfAFileOfManyBlocksAreTheRecordsNotMarked)
{
    const QString path = file(QStringLiteral("LIVE.DBF"));
    auto t = Table::create(path, {{QStringLiteral("TXT"), FieldType::Character, 199, 0}}); // 200 bytes a record
    std::string records;
    QList<int> expected;
    for (int r = 1; r <= 4000; ++r) {
        // At 200 bytes a record after 65 bytes of header, record 1311 holds the byte at 256 KiB
        // and record 2622 the one at 512 KiB. The marks around them test positions near such
        // edges, every seventh record tests the rest, and record 4000 is the last one.
        const bool deleted = r % 7 == 0 || (r >= 1309 && r <= 1312) || r == 2622 || r == 4000;
        records += std::string(1, deleted ? '*' : ' ') + std::string(199, char('a' + r % 26));
        if (!deleted)
            expected << r;
    }
    t->appendRecords(records);
    EXPECT_EQ(Table::open(path, OpenMode::ReadOnly)->liveRecords(), expected);
}

// What one object read of a file serves the next objects while the file is as it was; every change of it, by
// an object of this process or by another program (raw bytes here, with the file's time put back), is seen by
// the objects opened after it.
TEST_F(Tables, IndexesAndLiveRecordsKeptForTheFileFollowEveryChange)
{
    const QString path = file(QStringLiteral("KEPT.DBF"));
    {
        auto t = Table::create(path, {{QStringLiteral("MATRICULA"), FieldType::Character, 8, 0}});
        for (const char *m : {"000001-1", "000002-2", "000003-3", "000004-4"})
            t->append({QString::fromLatin1(m)});
        t->setDeleted(4, true);
    }
    // The file last changed an hour ago: what is read of it may be kept.
    const auto envelhece = [&path] {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        const timespec antes[2] = {{st.st_mtim.tv_sec - 3600, 0}, {st.st_mtim.tv_sec - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), antes, 0), 0);
    };
    // Opens a new object for each question, so an answer can come from what is kept for the file,
    // but not from the object that asked before.
    const auto achados = [&path](const char *m) {
        return Table::open(path, OpenMode::ReadOnly)->find({0}, {QString::fromLatin1(m)});
    };
    const auto vivos = [&path] { return Table::open(path, OpenMode::ReadOnly)->liveRecords(); };
    envelhece();
    EXPECT_EQ(achados("000002-2"), QList<int>{2});
    EXPECT_EQ(vivos(), (QList<int>{1, 2, 3}));
    // The same two questions again, with the file unchanged: the first round reads the file, and
    // the second has to agree with it, wherever its answers come from.
    EXPECT_EQ(achados("000002-2"), QList<int>{2});
    EXPECT_EQ(vivos(), (QList<int>{1, 2, 3}));

    // A write of another object of this process.
    auto escritor = Table::open(path);
    // Gets its index before `escritor` writes. It shows the other side of sharing: the writes must
    // reach objects opened later, but must not change the answers of one that already holds the
    // index until it calls `refresh()`.
    const auto segura = Table::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(segura->find({0}, {QStringLiteral("000002-2")}), QList<int>{2});
    escritor->setValue(2, 0, QStringLiteral("000009-9"));
    escritor->setDeleted(4, false);
    EXPECT_EQ(achados("000002-2"), QList<int>{});
    EXPECT_EQ(achados("000009-9"), QList<int>{2});
    EXPECT_EQ(vivos(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(escritor->find({0}, {QStringLiteral("000004-4")}), QList<int>{4});
    // The object that held the index before the write keeps what it read, as before (refresh() reads again).
    EXPECT_EQ(segura->find({0}, {QStringLiteral("000002-2")}), QList<int>{2});
    segura->refresh();
    EXPECT_EQ(segura->find({0}, {QStringLiteral("000002-2")}), QList<int>{});
    escritor->append({QStringLiteral("000005-5")});
    EXPECT_EQ(achados("000005-5"), QList<int>{5});
    // Closes the last object that writes, so the next change comes from outside the engine
    // altogether.
    escritor.reset();

    // Another program changes a key and deletes a record in place; the file's time is put back.
    envelhece();
    EXPECT_EQ(achados("000003-3"), QList<int>{3});
    EXPECT_EQ(vivos(), (QList<int>{1, 2, 3, 4, 5}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const int cabecalho = 32 + 32 + 1, registro = 1 + 8;
        // Record 3 begins at 65 + 2 * 9 = 83. Its nine bytes are replaced by a live mark and a new
        // key, and then the mark of record 1 is set to '*'. Neither the size of the file nor its
        // count of records changes.
        ASSERT_TRUE(f.seek(cabecalho + 2 * registro));
        ASSERT_EQ(f.write(" 000007-7"), 9);
        ASSERT_TRUE(f.seek(cabecalho));
        ASSERT_EQ(f.write("*"), 1);
    }
    // The block above has closed the file first; QFile may hold written bytes until then, and
    // writing them later would set a new time again. Size and modification time are now as before,
    // so they cannot tell of the change, while the status-change time, which utimensat() cannot
    // set, still moves.
    const timespec mesmo[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), mesmo, 0), 0);
    EXPECT_EQ(achados("000003-3"), QList<int>{});
    EXPECT_EQ(achados("000007-7"), QList<int>{3});
    EXPECT_EQ(vivos(), (QList<int>{2, 3, 4, 5}));
}

// What a preparation reads on its threads is what the look-ups would read (and serves them); a look-up while it
// reads gets the same answers; an exclusive open of this process made meanwhile waits for it instead of being
// refused; a table or field that is not there is passed over.
TEST_F(Tables, APreparationReadsAheadWhatTheLookUpsFindAndHoldsNoTableBack)
{
    const QString path = file(QStringLiteral("PREP.DBF"));
    constexpr int kRecords = 60000;
    {
        auto t = Table::create(path, {{QStringLiteral("MATRICULA"), FieldType::Character, 8, 0},
                                      {QStringLiteral("NOME"), FieldType::Character, 90, 0}});
        std::string records;
        for (int r = 1; r <= kRecords; ++r) {
            char linha[100];
            // One mark, an eight-digit key and 90 characters make a record of 99 bytes, and the
            // terminator fills the buffer of 100. Sixty thousand of them are close to 6 MB, enough
            // for a preparation to be still at work when the main thread goes on.
            std::snprintf(linha, sizeof linha, "%c%08d%-90s", r % 11 == 0 ? '*' : ' ', r % 20000, "X");
            records += linha;
        }
        t->appendRecords(records);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Sets the file's time an hour back, so that what the preparation reads counts as settled and
    // may be kept for the look-ups.
    const timespec antes[2] = {{st.st_mtim.tv_sec - 3600, 0}, {st.st_mtim.tv_sec - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), antes, 0), 0);
    // A key stands at itself, 20000 and 40000 records further; key 0 begins at 20000, since there
    // is no record 0. Deleted ones drop out: for key 11, record 11 is a multiple of 11, so 20011
    // and 40011 remain.
    const auto esperados = [](int chave) {
        QList<int> r;
        for (int k = chave == 0 ? 20000 : chave; k <= kRecords; k += 20000)
            if (k % 11 != 0)
                r << k;
        return r;
    };
    QList<int> vivos;
    for (int r = 1; r <= kRecords; ++r)
        if (r % 11 != 0)
            vivos << r;
    // The second field name and the second table do not exist. They stand among good ones to show
    // that the rest is still prepared and that no error reaches the caller.
    const QList<IndexPreparation::Indexes> tabelas {
        {path, {{QStringLiteral("MATRICULA")}, {QStringLiteral("NENHUM")}}, true},
        {file(QStringLiteral("NADA.DBF")), {{QStringLiteral("MATRICULA")}}, true}};
    // Three rounds with one difference each: the preparation is left at once, questions are asked
    // while it runs, or the table is opened exclusively while it runs. After each of them the
    // answers must be the same.
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        {
            const IndexPreparation preparacao(tabelas);
            if (vez == 1) { // at once, while it reads
                auto t = Table::open(path, OpenMode::ReadOnly);
                for (int chave : {1, 7, 19999, 0, 11})
                    EXPECT_EQ(t->find({0}, {QStringLiteral("%1").arg(chave, 8, 10, QLatin1Char('0'))}),
                              esperados(chave)) << chave;
                EXPECT_EQ(t->liveRecords(), vivos);
            }
            if (vez == 2) { // this process's own reads do not refuse it
                EXPECT_NO_THROW(Table::open(path, OpenMode::Exclusive));
            }
        }
        auto t = Table::open(path, OpenMode::ReadOnly);
        for (int chave : {1, 7, 19999, 0, 11, 3})
            EXPECT_EQ(t->find({0}, {QStringLiteral("%1").arg(chave, 8, 10, QLatin1Char('0'))}), esperados(chave))
                << chave;
        EXPECT_EQ(t->liveRecords(), vivos);
    }
}

// ---- failed writes --------------------------------------------------------------------------------------------

class FailedWrites : public TempDir {
protected:
    // Clears the hook after each test, also when a failed assertion leaves the test early. The
    // hook is global, so one left in place would fail the writes of whichever test runs next.
    void TearDown() override { io::setFaultHook({}); }

    // Fails the n-th operation of `kind` (0-based); returns whether the hook fired.
    struct Injector {
        int target;
        io::Fault fault;
        int seen = 0;
        bool fired = false;
    };
    static void arm(Injector &inj)
    {
        // Keeps a reference to `inj`, so the injector has to live until the hook is removed.
        io::setFaultHook([&inj](io::Op, const QString &) {
            // The count goes up on each call, so exactly one operation fails and the later ones go
            // through. The engine can therefore carry out its own clean-up after the failure,
            // which is what the tests look at.
            if (inj.seen++ == inj.target) {
                inj.fired = true;
                return inj.fault;
            }
            return io::Fault::None;
        });
    }

    // Makes the same table afresh each time: five records with memos, the second deleted so that a
    // pack has something to drop. The old files go first, because `create()` refuses a name that
    // exists. The table is closed on return.
    QString makeTable()
    {
        const QString path = file(QStringLiteral("F.DBF"));
        QFile::remove(path);
        QFile::remove(file(QStringLiteral("F.DBT")));
        auto t = Table::create(path, sampleFields(), Format::DBase3, OpenMode::Exclusive);
        for (int i = 0; i < 5; ++i)
            t->append({QStringLiteral("n%1").arg(i), i, QDate(2024, 1, 1), true, QStringLiteral("memo %1").arg(i)});
        t->setDeleted(2, true);
        return path;
    }
};

TEST_F(Tables, RewriteKeepsTheChosenRecordsAndAppendsTheNewOnesInOneStep)
{
    const QString path = file(QStringLiteral("REWRITE.DBF"));
    const QList<FieldDef> fields = {{QStringLiteral("NAME"), FieldType::Character, 5, 0},
                                    {QStringLiteral("QTY"), FieldType::Numeric, 4, 0}};
    {
        auto t = Table::create(path, fields);
        for (int i = 1; i <= 5; ++i)
            t->append({QStringLiteral("n%1").arg(i), i});
        t->setDeleted(4, true);
        EXPECT_THROW(t->rewrite([](int) { return true; }, {}), Error); // not exclusive
    }
    auto t = Table::open(path, OpenMode::Exclusive);
    QList<int> asked;
    // Odd quantities stay; the deleted record is never asked about.
    t->rewrite([&](int r) { asked << r; return int(t->value(r, 1).toDouble()) % 2 == 1; },
               {{QStringLiteral("new1"), 10}, {QStringLiteral("new2")}});
    EXPECT_EQ(asked, (QList<int>{1, 2, 3, 5}));
    ASSERT_EQ(t->recordCount(), 5);
    const QStringList names = {"n1", "n3", "n5", "new1", "new2"};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(t->value(r, 0), QVariant(names[r - 1]));
        EXPECT_FALSE(t->isDeleted(r));
    }
    // A value the table cannot hold fails before anything changes.
    const QByteArray before = readAll(path);
    // "too long" has eight characters for a field of five. The function would drop all records, so
    // a check made after the old ones were gone would lose the table.
    EXPECT_THROW(t->rewrite([](int) { return false; }, {{QStringLiteral("too long")}}), Error);
    EXPECT_EQ(readAll(path), before);
    t.reset();
    Table::create(file(QStringLiteral("MEMO.DBF")), sampleFields());
    // A table with a memo field is refused even when opened exclusively and given nothing to add.
    EXPECT_THROW(Table::open(file(QStringLiteral("MEMO.DBF")), OpenMode::Exclusive)->rewrite([](int) { return true; }, {}),
                 Error);
}

// Every failure point of each operation leaves both files byte for byte as they were.
TEST_F(FailedWrites, LeaveTheFilesAsTheyWere)
{
    using Action = std::function<void(Table &)>;
    // Each entry is one operation with the mode it needs. Most of those that write records also
    // write a memo, so failures fall between the two files as well as within one. A new writing
    // operation of the table needs a line here.
    const struct {
        const char *name;
        OpenMode mode;
        Action action;
    } cases[] = {
        {"append", OpenMode::Shared, [](Table &t) { t.append({QStringLiteral("new"), 1, QDate(2024, 5, 5), false, QStringLiteral("new memo")}); }},
        {"update", OpenMode::Shared, [](Table &t) { t.update(2, {QStringLiteral("changed"), 2, QVariant(), false, QStringLiteral("other memo")}); }},
        {"setValue", OpenMode::Shared, [](Table &t) { t.setValue(1, 0, QStringLiteral("changed")); }},
        {"setValues", OpenMode::Shared, [](Table &t) { t.setValues(2, {{0, QStringLiteral("changed")}, {4, QStringLiteral("other memo")}}); }},
        {"setDeleted", OpenMode::Shared, [](Table &t) { t.setDeleted(1, true); }},
        {"setDeletedRows", OpenMode::Shared, [](Table &t) { t.setDeletedRows({1, 2}, true); }},
        {"appendRows", OpenMode::Shared, [](Table &t) {
             t.appendRows({{QStringLiteral("new"), 1, QDate(2024, 5, 5), false, QStringLiteral("new memo")},
                           {QStringLiteral("newer"), 2, QVariant(), true, QStringLiteral("newer memo")}});
         }},
        {"append exclusive", OpenMode::Exclusive, [](Table &t) { t.append({QStringLiteral("new"), 1, QDate(2024, 5, 5), false, QStringLiteral("new memo")}); }},
        {"pack", OpenMode::Exclusive, [](Table &t) { t.pack(); }},
        {"zap", OpenMode::Exclusive, [](Table &t) { t.zap(); }},
        {"addField", OpenMode::Exclusive, [](Table &t) { t.addField({QStringLiteral("NEW"), FieldType::Character, 5, 0}); }},
        {"addFields", OpenMode::Exclusive, [](Table &t) {
             t.addFields({{QStringLiteral("NEW1"), FieldType::Character, 1, 0}, {QStringLiteral("NEW2"), FieldType::Character, 5, 0}});
         }},
    };
    for (const auto &c : cases) {
        for (io::Fault fault : {io::Fault::Fail, io::Fault::Short}) {
            // The number of writes in an operation is not known here, so the loop has no upper
            // limit. It fails the first, the second and so on until the hook no longer fires: an
            // operation of four writes takes five rounds, and the last one must succeed.
            for (int target = 0;; ++target) {
                SCOPED_TRACE(QStringLiteral("%1, operation %2, %3").arg(QLatin1String(c.name)).arg(target)
                                 .arg(fault == io::Fault::Fail ? QStringLiteral("fail") : QStringLiteral("short")).toStdString());
                const QString path = makeTable();
                const QByteArray before = readAll(path), memoBefore = readAll(file(QStringLiteral("F.DBT")));
                const QList<QVariant> first = Table::open(path, OpenMode::ReadOnly)->record(1);
                // Opened before the hook is set, so `target` counts the steps of the operation
                // alone and not those of opening.
                auto t = Table::open(path, c.mode);
                Injector inj{target, fault};
                arm(inj);
                bool threw = false;
                try {
                    c.action(*t);
                } catch (const Error &) {
                    threw = true;
                }
                // Must come before the files are looked at, since the checks use the engine too.
                // It must also come before this round ends: `inj` is destroyed before `t`, and
                // closing the table with the hook still set would use a dead object.
                io::setFaultHook({});
                if (!inj.fired) {
                    EXPECT_FALSE(threw);
                    break; // every write of the operation has been failed once
                }
                // Closed before the comparison, so bytes written or put back on closing are
                // included and the exclusive open below is not blocked by this object.
                t.reset();
                if (!threw) {
                    // Only zap may complete when the final rename of its empty memo file fails: the table is
                    // already empty and the old memo file holds nothing it points to.
                    EXPECT_EQ(QLatin1String(c.name), QLatin1String("zap"));
                    EXPECT_EQ(Table::open(path)->recordCount(), 0);
                    continue;
                }
                EXPECT_EQ(readAll(path), before);
                // A memo written before the record write failed stays as an unreferenced block at the end (its
                // header's next-free block moved past it); the blocks before it are untouched.
                EXPECT_EQ(readAll(file(QStringLiteral("F.DBT"))).mid(512, memoBefore.size() - 512), memoBefore.mid(512));
                EXPECT_EQ(Table::open(path, OpenMode::Exclusive)->record(1), first); // no lock left behind
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "temporary left";
            }
        }
    }
}

} // namespace

TEST_F(Tables, BadMemoPointersAreErrorsNamingRecordAndField)
{
    const QString path = file(QStringLiteral("MEMO.DBF"));
    {
        auto t = Table::create(path, sampleFields());
        t->append({QStringLiteral("a"), 1, QVariant(), true, QStringLiteral("first note")});
        t->append({QStringLiteral("b"), 2, QVariant(), true, QStringLiteral("second note")});
    }
    const QString memo = file(QStringLiteral("MEMO.DBT"));
    // The header's 193 bytes, then 38 for the mark and the four fields before the memo: byte 231.
    // The pointer there is ten characters of text, a block number padded on the left.
    const qint64 pointer = 32 + 5 * 32 + 1 + 1 + 20 + 8 + 8 + 1; // record 1's NOTE
    const QByteArray goodDbf = readAll(path), goodDbt = readAll(memo);
    // Letters, a negative number, a block far beyond the end of the file, a fraction, and stars.
    // In a number field stars mean no value, but a memo pointer made of them is damage, because a
    // text may have been lost.
    for (const char *bytes : {"      abcd", "        -3", "     99999", "       1.5", "  ********"}) {
        SCOPED_TRACE(bytes);
        writeAll(path, goodDbf);
        patch(path, pointer, QByteArray(bytes));
        const QByteArray damaged = readAll(path);
        auto t = Table::open(path);
        try {
            // The whole record is read, not just the memo, so the error cannot be passed over by
            // giving the other four fields and leaving the text empty.
            t->record(1);
            ADD_FAILURE() << "read";
        } catch (const Error &e) {
            EXPECT_EQ(e.file(), path);
            EXPECT_TRUE(e.message().contains(QLatin1String("record 1, field NOTE"))) << e.what();
        }
        // Damage in one record must not spread: the memo of record 2 is still read by the same
        // object.
        EXPECT_EQ(t->value(2, 4), QVariant(QStringLiteral("second note")));
        t.reset();
        EXPECT_EQ(readAll(path), damaged);
        EXPECT_EQ(readAll(memo), goodDbt);
    }
    // Blanks are no memo.
    writeAll(path, goodDbf);
    // Ten blanks are the normal form of a record without a memo, so this gives a null and no
    // error.
    patch(path, pointer, QByteArray(10, ' '));
    EXPECT_EQ(Table::open(path)->value(1, 4), QVariant());
}

TEST_F(Tables, AGarbledNextFreeBlockIsRefusedBeforeTheMemoFileGrows)
{
    const QString path = file(QStringLiteral("NEXT.DBF"));
    Table::create(path, sampleFields())->append({QStringLiteral("a"), 1, QVariant(), true, QStringLiteral("note")});
    const QString memo = file(QStringLiteral("NEXT.DBT"));
    // The first four bytes are the next free block, low byte first: here 16777215. At 512 bytes a
    // block, the next memo would go to about 8 GB and the file would grow to that size.
    patch(memo, 0, QByteArray("\xFF\xFF\xFF\x00", 4));
    const QByteArray dbf = readAll(path), dbt = readAll(memo);
    auto t = Table::open(path);
    try {
        t->append({QStringLiteral("b"), 2, QVariant(), true, QStringLiteral("another")});
        ADD_FAILURE() << "appended";
    } catch (const Error &e) {
        // The error names the memo file and not the table, because the damaged number is in the
        // .DBT.
        EXPECT_EQ(e.file(), memo) << e.what();
    }
    // A new text for an existing record needs a free block as well, so it has to be refused in the
    // same way as an append.
    EXPECT_THROW(t->setValue(1, 4, QStringLiteral("changed")), Error);
    t.reset();
    EXPECT_EQ(readAll(path), dbf);
    EXPECT_EQ(readAll(memo), dbt);
}

TEST_F(Tables, ReplacementsKeepTheModeAndGroupOfTheFilesTheyReplace)
{
    // Private, readable by the group, and writable by the group. A replacement made with one fixed
    // mode could match at most one of them.
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
        SCOPED_TRACE(mode);
        const QString path = file(QStringLiteral("MODE.DBF")), memo = file(QStringLiteral("MODE.DBT"));
        if (Table::exists(path))
            Table::remove(path);
        {
            auto t = Table::create(path, sampleFields());
            t->append({QStringLiteral("a"), 1, QVariant(), true, QStringLiteral("note")});
        }
        // chmod() sets the mode exactly, without the process's umask, so the starting point is
        // known whatever the environment is.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(memo).constData(), mode), 0);
        // Another group where this user may give files to it (root may give them to any).
        const gid_t group = ::getuid() == 0 ? gid_t(4321) : ::getegid();
        // The value -1 for the owner leaves it as it is; only the group is changed.
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), group), 0);
        ASSERT_EQ(::chown(QFile::encodeName(memo).constData(), uid_t(-1), group), 0);
        // The mask 07777 takes off the file type and keeps the permission bits with the set-id and
        // sticky bits, so the result can be compared with `mode` directly.
        auto modeOf = [](const QString &p) {
            struct stat st {};
            ::stat(QFile::encodeName(p).constData(), &st);
            return st.st_mode & 07777;
        };
        auto groupOf = [](const QString &p) {
            struct stat st {};
            ::stat(QFile::encodeName(p).constData(), &st);
            return st.st_gid;
        };
        ::umask(0);
        // The umask was cleared just before, so nothing is taken off the mode a new file is
        // created with. If a replacement were made with default permissions, it would show up as
        // wider than 0600 or 0640.
        auto t = Table::open(path, OpenMode::Exclusive);
        t->pack();
        // Checked after each operation, not once at the end: each one replaces the file again, and
        // a later replacement that copies the mode correctly would not tell whether the earlier
        // one did.
        EXPECT_EQ(modeOf(path), mode);
        t->addField({QStringLiteral("EXTRA"), FieldType::Character, 3, 0});
        EXPECT_EQ(modeOf(path), mode);
        t->zap();
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(modeOf(memo), mode);
        EXPECT_EQ(groupOf(path), group);
        EXPECT_EQ(groupOf(memo), group);
        ::umask(022);
    }
}

TEST_F(Tables, TemporariesOfAReplacementThatDiedAreRemoved)
{
    const QString path = file(QStringLiteral("TMP.DBF"));
    Table::create(path, sampleFields())->append({QStringLiteral("a")});
    // One of a process that died with our process number, one of another; an unrelated file stays.
    const QStringList leftovers = {QStringLiteral(".TMP.DBF.%1.tmp").arg(::getpid()), QStringLiteral(".TMP.DBF.999999.tmp"),
                                   QStringLiteral(".TMP.DBT.999999.tmp")};
    for (const QString &name : leftovers)
        writeAll(file(name), "half a table");
    // Has the same beginning and ending but a word where the process number belongs. Cleaning up
    // by the beginning of the name alone would delete it.
    writeAll(file(QStringLiteral(".TMP.DBF.notes.tmp")), "keep");
    auto t = Table::open(path, OpenMode::Exclusive);
    // The pack replaces the table and the zap the memo file as well, so after both the leftovers
    // of the .DBF and of the .DBT must be gone.
    EXPECT_NO_THROW(t->pack());
    EXPECT_NO_THROW(t->zap());
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFile::exists(file(name))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(file(QStringLiteral(".TMP.DBF.notes.tmp"))));
}
