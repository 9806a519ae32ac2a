/*
 * Exercises the writer of fixed-width text records, in memory and on disk. DefinirTamanho sets the
 * width, NovaLinha starts a blank line of that width, the Incluir calls place fields at positions
 * counted from 1, and GravarLinha writes the line in Windows-1252 with CR LF. Fields that do not
 * fit and characters that cannot be encoded do not throw but are collected in problems(), while
 * file failures throw FileError. The target file changes only at FecharArquivo, so a run that
 * stops earlier leaves the former file in place.
 */
#include "common/cp1252.h"
#include "common/errors.h"
#include "common/torvantxt.h"
#include "platform/xbase/io.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace krd;

namespace {

// An unreadable file gives a marker text rather than empty bytes, so that a missing file cannot
// pass for an empty one in the comparisons below.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A current line of the given length, with no file.
void newLine(TTorvanTXT &t, int length)
{
    t.DefinirTamanho(length);
    t.NovaLinha();
}

TEST(TorvanTXTFields, NumbersArePaddedWithZerosAndPlacedOnlyWhenTheyFit)
{
    struct Case {
        int position, width;
        qint64 value;
        const char *line;
        bool clean;
    };
    // A field of width w at position p ends at p + w - 1: 8 and 3 end at 10 and fit, 9 and 3 end
    // at 11 and leave the line untouched. A value too long keeps its last digits and a negative
    // one gets its zeros before the sign; both are written but count as problems. Width 0 writes
    // nothing and is no problem.
    for (const Case &c : {Case{8, 3, 5, "       005", true}, Case{9, 3, 5, "          ", false},
                          Case{1, 2, 12345, "45        ", false}, Case{1, 4, -5, "00-5      ", false},
                          Case{3, 0, 7, "          ", true}, Case{0, 2, 7, "          ", false},
                          Case{1, 10, 1234567890, "1234567890", true}}) {
        TTorvanTXT t;
        newLine(t, 10);
        EXPECT_EQ(t.IncluirNumero(c.position, c.width, c.value), c.clean) << c.position << "/" << c.width;
        EXPECT_EQ(t.linha(), c.line) << c.position << "/" << c.width << " value " << c.value;
        EXPECT_EQ(t.problems().size(), c.clean ? 0 : 1);
    }
}

TEST(TorvanTXTFields, OverflowIsWrittenAsTheLayoutSaysAndReported)
{
    TTorvanTXT t;
    newLine(t, 10);
    EXPECT_FALSE(t.IncluirNumero(3, 2, 12345));
    EXPECT_EQ(t.LerCampo(3, 2), "45");
    ASSERT_EQ(t.problems().size(), 1);
    EXPECT_TRUE(t.problems()[0].contains("12345")) << t.problems()[0].toStdString();
    EXPECT_TRUE(t.problems()[0].contains(QStringLiteral("posição 3"))) << t.problems()[0].toStdString();
    t.clearProblems();
    EXPECT_TRUE(t.problems().isEmpty());
}

TEST(TorvanTXTFields, TextsArePaddedOrCutAndLaterPlacementsOverwrite)
{
    TTorvanTXT t;
    newLine(t, 12);
    // Text comes before position and width here, while IncluirNumero takes position and width
    // first. Cutting abcdef to three characters still returns true, unlike a number too long for
    // its field.
    EXPECT_TRUE(t.IncluirTexto("abc", 1, 5));
    EXPECT_TRUE(t.IncluirTexto("abcdef", 6, 3));
    EXPECT_EQ(t.linha(), "abc  abc    ");
    EXPECT_TRUE(t.IncluirTexto(QStringLiteral(" Zé "), 2, 4)); // no trimming, no accent removal
    EXPECT_EQ(t.linha(), QStringLiteral("a Zé abc    "));
    EXPECT_FALSE(t.IncluirTexto("xyz", 11, 3));
    EXPECT_EQ(t.linha().size(), 12);
    EXPECT_TRUE(t.problems().size() == 1);
}

TEST(TorvanTXTFields, DatesByFormat)
{
    struct Case {
        const char *format;
        const char *field;
    };
    // The date comes in as ddmmyyyy and the letters choose the parts. An empty format works as
    // DMA. A format not known, lower-case amd included, places nothing and yet returns true, so
    // the result does not tell a bad format.
    for (const Case &c : {Case{"AMD", "20071225  "}, Case{"A", "2007      "}, Case{"DMA", "25122007  "},
                          Case{"", "25122007  "}, Case{"D", "25        "}, Case{"M", "12        "},
                          Case{"MDA", "          "}, Case{"amd", "          "}}) {
        TTorvanTXT t;
        newLine(t, 10);
        EXPECT_TRUE(t.IncluirData("25122007", c.format, 1)) << c.format;
        EXPECT_EQ(t.linha(), c.field) << c.format;
    }
    TTorvanTXT t;
    newLine(t, 10);
    EXPECT_FALSE(t.IncluirData("25122007", "AMD", 4)); // would end at 11
    EXPECT_EQ(t.linha(), QString(10, u' '));
}

TEST(TorvanTXTFields, LineLengthAndReading)
{
    TTorvanTXT t;
    newLine(t, -3);
    EXPECT_EQ(t.linha(), "");
    EXPECT_FALSE(t.IncluirTexto("a", 1, 1)); // every placement on an empty line is skipped
    EXPECT_FALSE(t.IncluirNumero(1, 1, 1));

    t.DefinirTamanho(6);
    t.NovaLinha();
    t.IncluirTexto("abcdef", 1, 6);
    // A width of 0 stands for the whole line length, not the rest of the line: below, from
    // position 3, it gives the four characters left and two blanks, six in all.
    EXPECT_EQ(t.LerCampo(1, 0), "abcdef");
    EXPECT_EQ(t.LerCampo(3, 2), "cd");
    EXPECT_EQ(t.LerCampo(5, 4), "ef  "); // past the end: blanks
    EXPECT_EQ(t.LerCampo(3, 0), "cdef  ");
}

class TorvanTXTFile : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(TorvanTXTFile, WritesWindows1252LinesWithCrLf)
{
    const QString file = path("REMESSA.TXT");
    TTorvanTXT t;
    t.AbrirArquivo(file);
    t.DefinirTamanho(12);
    t.NovaLinha();
    t.IncluirNumero(1, 3, 7);
    t.IncluirTexto(QStringLiteral("AÇÃO"), 4, 6);
    // The day takes positions 11 and 12. Position 10 is never filled and stays blank, which with
    // the two blanks padding AÇÃO makes the three in the expected bytes.
    t.IncluirData("25122007", "D", 11);
    t.GravarLinha();
    t.GravarLinha(); // without NovaLinha the same line again
    t.DefinirTamanho(4);
    t.NovaLinha();
    t.IncluirTexto(QStringLiteral("José"), 1, 4);
    t.GravarLinha();
    t.FecharArquivo();
    EXPECT_EQ(t.linhasGravadas(), 3);
    EXPECT_TRUE(t.problems().isEmpty());

    const QByteArray line1("007A\xc7\xc3O   25\r\n");
    EXPECT_EQ(readAll(file), line1 + line1 + QByteArray("Jos\xe9\r\n"));
}

// Python decodes the file on its own and checks its record lengths.
TEST_F(TorvanTXTFile, IndependentReaderSeesFixedWidthRecords)
{
    // Looked for in /usr/bin only; without it the test is skipped, not failed.
    const QString python =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not found";
    const QString file = path("SIM.TXT");
    TTorvanTXT t;
    t.AbrirArquivo(file);
    t.DefinirTamanho(20);
    for (int i = 1; i <= 3; ++i) {
        t.NovaLinha();
        t.IncluirNumero(1, 4, i);
        t.IncluirTexto(QStringLiteral("Conceição ñ €"), 5, 16);
        t.GravarLinha();
    }
    t.FecharArquivo();

    QProcess p;
    // The script asserts the closing CR LF, which also makes the last piece of the split empty, so
    // [:-1] drops no record. A failed assert shows as a non-zero exit code. Each record is 4 + 16
    // = 20 characters.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys\n"
                                    "data = open(sys.argv[1], 'rb').read()\n"
                                    "assert data.endswith(b'\\r\\n')\n"
                                    "for line in data.decode('cp1252').split('\\r\\n')[:-1]:\n"
                                    "    print(len(line), line)\n"),
                     file});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              QStringLiteral("20 0001Conceição ñ €   \n20 0002Conceição ñ €   \n20 0003Conceição ñ €   \n"));
}

TEST_F(TorvanTXTFile, UnencodableCharactersAreReported)
{
    TTorvanTXT t;
    t.AbrirArquivo(path("X.TXT"));
    t.DefinirTamanho(3);
    t.NovaLinha();
    // The arrow does not exist in Windows-1252. A single "?" takes its position, so the record
    // keeps its width.
    t.IncluirTexto(QStringLiteral("a→b"), 1, 3);
    t.GravarLinha();
    t.FecharArquivo();
    EXPECT_EQ(readAll(path("X.TXT")), QByteArray("a?b\r\n"));
    ASSERT_EQ(t.problems().size(), 1);
    EXPECT_TRUE(t.problems()[0].contains(QStringLiteral("→")));
}

// The bytes a caller takes of each line are those the file gets, also for the lines that fill the buffer
// up to the point it is written out; a line with a character written as "?" gives none.
TEST_F(TorvanTXTFile, TheBytesOfEachLineAreThoseOfTheFile)
{
    TTorvanTXT t;
    t.AbrirArquivo(path("LINHAS.TXT"));
    EXPECT_FALSE(t.bytesDaLinha());
    QByteArray esperado, tomados;
    for (int i = 0; i < 400; ++i) {
        // Lines of 0 to 999 characters, so that the buffer is written out between any two of them.
        const QString linha =
            i == 7 ? QStringLiteral("a→b")
                   : QStringLiteral("%1 AÇÃO € ").arg(i, 4, 10, QLatin1Char('0')).repeated(i % 77);
        t.GravarLinha(linha);
        const std::optional<QByteArrayView> bytes = t.bytesDaLinha();
        if (i == 7) {
            EXPECT_FALSE(bytes);
            esperado += "a?b\r\n";
            tomados += "a?b\r\n";
            continue;
        }
        // An empty line, as for i = 0 and i = 77, must still give a value, a view of no bytes;
        // that differs from having no value at all.
        ASSERT_TRUE(bytes) << i;
        esperado += toCp1252(linha) + "\r\n";
        tomados += bytes->toByteArray() + "\r\n";
    }
    t.FecharArquivo();
    EXPECT_FALSE(t.bytesDaLinha());
    // The lines add up to about 177,500 bytes. If they are ever made much shorter, this fails
    // instead of letting the test pass without the buffer being written out in between.
    EXPECT_GT(esperado.size(), 2 * (1 << 16));
    EXPECT_EQ(tomados, esperado);
    EXPECT_EQ(readAll(path("LINHAS.TXT")), esperado);
}

// Lines given as their bytes go into the file as they are, in their place among the lines given as text,
// also across the points where the buffer is written out; the current line stays as it was.
TEST_F(TorvanTXTFile, LinesGivenAsBytesGoInAsTheyAreAmongTheOthers)
{
    TTorvanTXT t;
    EXPECT_THROW(t.GravarBytes("x"), krd::FileError);
    t.AbrirArquivo(path("MISTO.TXT"));
    t.DefinirTamanho(5);
    t.NovaLinha();
    // Placed before GravarBytes and written after it, so a raw line that touched the current line
    // would show up in the file.
    t.IncluirTexto(QStringLiteral("atual"), 1, 5);
    t.GravarBytes("um");
    t.GravarLinha();
    QByteArray esperado = "um\r\natual\r\n";
    for (int i = 0; i < 500; ++i) {
        // 0xC7 and 0x80 are Ç and € in Windows-1252. The repeat count is (i % 97) * 3: i = 10
        // gives "10" thirty times, i = 97 only the three leading bytes.
        const QByteArray bytes = QByteArray("\xC7\x80 ") + QByteArray::number(i).repeated(i % 97 * 3);
        if (i % 3 == 0) {
            // Every third line goes through text and must come out as the bytes it was decoded
            // from.
            t.GravarLinha(krd::fromCp1252(bytes));
        } else {
            t.GravarBytes(bytes);
            const std::optional<QByteArrayView> tomados = t.bytesDaLinha();
            ASSERT_TRUE(tomados) << i;
            EXPECT_EQ(*tomados, bytes);
        }
        esperado += bytes + "\r\n";
    }
    EXPECT_EQ(t.linhasGravadas(), 502);
    t.FecharArquivo();
    EXPECT_GT(esperado.size(), 2 * (1 << 16));
    EXPECT_EQ(readAll(path("MISTO.TXT")), esperado);
}

TEST_F(TorvanTXTFile, OpeningEmptiesAnExistingFile)
{
    const QString file = path("OLD.TXT");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents that must go\r\n");
    }
    TTorvanTXT t;
    t.AbrirArquivo(file);
    // Closing without having written a line still replaces the old content, with an empty file.
    t.FecharArquivo();
    EXPECT_EQ(readAll(file), QByteArray());
}

TEST_F(TorvanTXTFile, FileErrorsAreThrownWithTheFileName)
{
    TTorvanTXT t;
    const QString missing = path("no/such/folder/A.TXT");
    try {
        t.AbrirArquivo(missing);
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.what();
    }
    EXPECT_FALSE(t.isOpen());
    t.DefinirTamanho(2);
    t.NovaLinha();
    EXPECT_THROW(t.GravarLinha(), FileError); // no file open
    EXPECT_NO_THROW(t.FecharArquivo());
}

// A full disk (the file layer's write cut short, or a sync or rename refused) is told in the operator's words,
// and neither the file nor a temporary is left.
TEST_F(TorvanTXTFile, AFullDiskIsToldInPortugueseAndLeavesNoFile)
{
    using xbase::io::Fault;
    using xbase::io::Op;
    const QString file = path("SEFIP.RE");
    const struct {
        Op op;
        Fault falha;
        const char *esperado;
    } casos[] = {{Op::Write, Fault::Short, "não há espaço livre no disco"},
                 {Op::Write, Fault::Fail, "erro de entrada e saída no disco"}};
    for (const auto &caso : casos) {
        // The hook spoils only the kind of operation named by the case. The error may surface at
        // GravarLinha or at FecharArquivo, so both stand inside the try block.
        xbase::io::setFaultHook([&](Op op, const QString &) { return op == caso.op ? caso.falha : Fault::None; });
        try {
            TTorvanTXT t;
            t.AbrirArquivo(file);
            t.DefinirTamanho(10);
            t.NovaLinha();
            t.GravarLinha();
            t.FecharArquivo();
            // ADD_FAILURE goes on, where FAIL would return from the test and leave the fault hook
            // set for the tests after it.
            ADD_FAILURE() << "no error";
        } catch (const FileError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(caso.esperado))) << e.what();
            EXPECT_FALSE(e.message().contains(QLatin1String("failed"))) << e.what();
        }
        xbase::io::setFaultHook({});
        // The writer is gone by now, destroyed as the exception left the try block. Hidden files
        // are listed too, so a temporary with a leading dot would be seen.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// A generation that stops halfway (an error thrown between the lines) leaves the former file as it was and
// nothing beside it.
TEST_F(TorvanTXTFile, AnInterruptedFileLeavesTheFormerOneInPlace)
{
    const QString file = path("BANCO.TXT");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the file of last month\r\n");
    }
    {
        // Leaving the block destroys the writer without FecharArquivo, and its lines are dropped.
        // The check inside the block shows that writing a line does not touch the former file
        // either.
        TTorvanTXT t;
        t.AbrirArquivo(file);
        t.DefinirTamanho(10);
        t.NovaLinha();
        t.GravarLinha();
        EXPECT_EQ(readAll(file), QByteArray("the file of last month\r\n"));
    } // not closed
    EXPECT_EQ(readAll(file), QByteArray("the file of last month\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("BANCO.TXT")});
}

} // namespace
