/*
 * Checks that workbooks written by office::Workbook hold what was put in them, and that workbooks
 * of other programs survive an edit. A test makes a workbook with create() or opens one, changes
 * cells through the setters and looks at the result in memory, in a second Workbook that opens the
 * saved file, or through a Python script whose printed text is compared literally. The scripts use
 * openpyxl as an independent reader and writer, and zipfile where raw package parts matter. Where
 * openpyxl cannot be imported, the tests that need it skip, some of them after their own checks
 * have run. The tests share no fixture; the one state that could leak from one to the next is the
 * fault hook of xbase::io, which has to be cleared after use.
 */
#include "platform/office/xlsx.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Runs a python3 script (argument 1 = the workbook); its standard output.
QString python(const QString &script, const QStringList &args, int *exitCode = nullptr)
{
    // The script goes in through -c, so the first entry of args is sys.argv[1] in it. Error output
    // is appended after the standard output, so a Python traceback shows up in the failure message
    // of whichever comparison uses the result.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // Blocks for at most two minutes (120 000 ms); the exit code and the output are read after
    // this wait.
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// Imports the module in a fresh interpreter and looks at the exit code: an import that raises ends
// Python with a code other than 0.
bool haveOpenpyxl()
{
    int rc = -1;
    python(QStringLiteral("import openpyxl"), {}, &rc);
    return rc == 0;
}

// An unreadable file gives empty bytes instead of an error, so a comparison with the non-empty
// content saved earlier fails if the file has vanished.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Round trip of a new workbook, first through Workbook itself and then through openpyxl, so that
// an error made alike in writing and reading is still caught.
TEST(OfficeXlsx, NewWorkbookReadsBackInOpenpyxlAndCalc)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NOVA.xlsx"));
    office::Workbook w = office::Workbook::create();
    w.setText(1, 1, QStringLiteral("NOME"));
    // Rows and columns count from 1. Column 28 is the second one after Z (26 + 2), hence AB, and
    // checks references of two letters.
    w.setText(1, 28, QStringLiteral("AB"));
    w.setText(2, 1, QStringLiteral("JOSÉ DA SILVA"));
    // Spaces at both ends are easily lost in XML text; they have to come back exactly, here and in
    // openpyxl.
    w.setText(3, 2, QStringLiteral("  espaços  "));
    // The characters <, & and the quote have meaning in XML and must be escaped on writing.
    w.setText(2, 3, QStringLiteral("a<b&\"c\""));
    QString error;
    ASSERT_TRUE(w.save(path, &error)) << error.toStdString();
    // A successful save may leave no hidden working file of this name beside the workbook.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral(".NOVA.xlsx.krdtmp"))));

    office::Workbook back;
    ASSERT_TRUE(back.open(path, &error)) << error.toStdString();
    EXPECT_EQ(back.cellText(1, 28), QStringLiteral("AB"));
    EXPECT_EQ(back.cellText(3, 2), QStringLiteral("  espaços  "));
    // Row 3 holds a value in column B alone, so the last used row depends on more than column A.
    EXPECT_EQ(back.lastUsedRow(), 3);

    // The skip stands after the checks above, so the round trip through Workbook is tested even
    // without openpyxl.
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl not installed";
    const QString out = python(QStringLiteral("import sys, openpyxl\n"
                                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                              "print(repr([ws['A1'].value, ws['AB1'].value, ws['A2'].value, "
                                              "ws['C2'].value, ws['B3'].value, ws.title]))\n"),
                               {path});
    // trimmed() takes off the newline that print adds. The last entry is the sheet title, which
    // shows that create() names its sheet Plan1.
    EXPECT_EQ(out.trimmed(),
              QStringLiteral("['NOME', 'AB', 'JOSÉ DA SILVA', 'a<b&\"c\"', '  espaços  ', 'Plan1']"));
}

// Edits the first sheet of a workbook that has bold text, a number format, a formula, a fill, a
// column width and a second sheet, then has openpyxl confirm that each of these is still there.
TEST(OfficeXlsx, AWorkbookOfOpenpyxlKeepsStylesSecondSheetAndUntouchedParts)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DADOS.xlsx"));
    int rc = -1;
    python(QStringLiteral("import sys, openpyxl\n"
                          "from openpyxl.styles import Font, PatternFill\n"
                          "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Dados'\n"
                          "ws['A1'] = 'NOME'; ws['B1'] = 'VALOR'; ws['A1'].font = Font(bold=True)\n"
                          "ws['A2'] = 'PRIMEIRO'; ws['B2'] = 12.5; ws['B2'].number_format = '#,##0.00'\n"
                          "ws['C2'] = '=B2*2'\n"
                          "ws['A3'].fill = PatternFill('solid', fgColor='FFFF00')\n"
                          "ws.column_dimensions['A'].width = 40\n"
                          "s2 = wb.create_sheet('Outra'); s2['A1'] = 'fica'\n"
                          "wb.save(sys.argv[1])\n"),
           {path}, &rc);
    // Without this check a failed script would show up later as a misleading error from open().
    ASSERT_EQ(rc, 0);

    office::Workbook w;
    QString error;
    ASSERT_TRUE(w.open(path, &error)) << error.toStdString();
    EXPECT_EQ(w.cellText(1, 1), QStringLiteral("NOME")); // shared text
    EXPECT_EQ(w.cellText(2, 2), QStringLiteral("12.5"));
    EXPECT_EQ(w.cellText(3, 1), QString()); // styled, no value
    // A3 is stored in the sheet for its fill alone. A cell without a value does not make its row
    // used, so the answer is 2 and not 3.
    EXPECT_EQ(w.lastUsedRow(), 2);
    // A3 already exists with a yellow fill; the new text has to take over the cell and keep its
    // style. Row 4 does not exist yet and has to be added.
    w.setText(3, 1, QStringLiteral("SEGUNDO"));
    w.setText(4, 1, QStringLiteral("TERCEIRO"));
    // setText stores text even when it looks like a number: openpyxl must return the string
    // '7,00', not a numeric value.
    w.setText(4, 2, QStringLiteral("7,00"));
    ASSERT_TRUE(w.save(path, &error)) << error.toStdString();

    const QString out = python(
        QStringLiteral("import sys, openpyxl\n"
                       "wb = openpyxl.load_workbook(sys.argv[1]); ws = wb['Dados']\n"
                       "print(wb.sheetnames)\n"
                       "print([ws['A1'].value, ws['A1'].font.b, ws['B2'].value, ws['B2'].number_format, "
                       "ws['C2'].value])\n"
                       "print([ws['A3'].value, ws['A3'].fill.fgColor.rgb, ws['A4'].value, ws['B4'].value])\n"
                       "print(ws.column_dimensions['A'].width, wb['Outra']['A1'].value)\n"),
        {path});
    // openpyxl puts 00 before a colour given with six digits, so FFFF00 reads as 00FFFF00. The
    // output is compared untrimmed, so the last newline is part of the expected text.
    EXPECT_EQ(out, QStringLiteral("['Dados', 'Outra']\n"
                                  "['NOME', True, 12.5, '#,##0.00', '=B2*2']\n"
                                  "['SEGUNDO', '00FFFF00', 'TERCEIRO', '7,00']\n"
                                  "40.0 fica\n"));
}

// Saving an edit to the first sheet must carry the other zip entries over as they are stored,
// without compressing them anew.
TEST(OfficeXlsx, PartsOtherThanTheFirstSheetStayByteForByte)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("D.xlsx"));
    const QString copy = dir.filePath(QStringLiteral("ANTES.xlsx"));
    int rc = -1;
    python(QStringLiteral("import sys, openpyxl\n"
                          "wb = openpyxl.Workbook(); wb.active['A1'] = 'x'; wb.create_sheet('S2')['B2'] = 3\n"
                          "wb.save(sys.argv[1])\n"),
           {path}, &rc);
    ASSERT_EQ(rc, 0);
    // The copy has to be taken before the save, which writes over the original at the same path.
    ASSERT_TRUE(QFile::copy(path, copy));
    office::Workbook w;
    QString error;
    ASSERT_TRUE(w.open(path, &error));
    w.setText(2, 1, QStringLiteral("y"));
    ASSERT_TRUE(w.save(path, &error)) << error.toStdString();
    // Raw (compressed) data and CRC of every entry but the first sheet are equal.
    const QString out = python(
        QStringLiteral(
            "import sys, zipfile\n"
            "a = zipfile.ZipFile(sys.argv[1]); b = zipfile.ZipFile(sys.argv[2])\n"
            "def raw(z, i):\n"
            "    f = z.fp; f.seek(i.header_offset + 26); n, e = int.from_bytes(f.read(2),'little'), "
            "int.from_bytes(f.read(2),'little')\n"
            "    f.seek(i.header_offset + 30 + n + e); return f.read(i.compress_size)\n"
            "ia = {i.filename: i for i in a.infolist()}; ib = {i.filename: i for i in b.infolist()}\n"
            "print(sorted(ia) == sorted(ib))\n"
            "print(sorted(n for n in ia if raw(a, ia[n]) != raw(b, ib[n]) or ia[n].CRC != ib[n].CRC))\n"),
        {copy, path});
    // True means that both archives list the same entry names; the list holds the entries whose
    // compressed bytes or CRC differ, and just the edited sheet may be there. The script finds an
    // entry's data from its local header: 30 fixed bytes, then a name and an extra field whose
    // lengths stand at offsets 26 and 28.
    EXPECT_EQ(out, QStringLiteral("True\n['xl/worksheets/sheet1.xml']\n"));
}

// Goes through the cases in which open() or save() must refuse: the workbook is open elsewhere,
// the content is no .xlsx, the file is missing or the folder does not exist. Each must give its
// own message, and files that were there keep their bytes.
TEST(OfficeXlsx, RefusalsLeaveTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("P.xlsx"));
    office::Workbook w = office::Workbook::create();
    w.setText(1, 1, QStringLiteral("A"));
    QString error;
    ASSERT_TRUE(w.save(path, &error));
    const QByteArray before = readAll(path);

    // Open in another program: a lock file of a spreadsheet beside it.
    for (const QString &lock : {QStringLiteral(".~lock.P.xlsx#"), QStringLiteral("~$P.xlsx")}) {
        // The lock file is created empty: its presence under the right name is enough for the
        // refusal.
        QFile l(dir.filePath(lock));
        ASSERT_TRUE(l.open(QIODevice::WriteOnly));
        l.close();
        office::Workbook o;
        EXPECT_FALSE(o.open(path, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("está aberta em outro programa"))) << error.toStdString();
        // w was filled before the lock appeared, so this checks that save() looks for locks itself
        // and does not rely on an earlier open().
        w.setText(2, 1, QStringLiteral("B"));
        EXPECT_FALSE(w.save(path, &error));
        EXPECT_EQ(readAll(path), before);
        // Removed so that the next round meets its own lock alone, and so that no lock is left for
        // the checks after the loop.
        QFile::remove(dir.filePath(lock));
    }

    // An owner file can also carry the workbook's name without its first two characters:
    // DADOSCONT.xlsx less DA gives ~$DOSCONT.xlsx. The loop above covers a short name, where
    // P.xlsx keeps its whole name after ~$.
    QFile owner(dir.filePath(QStringLiteral("~$DOSCONT.xlsx")));
    ASSERT_TRUE(owner.open(QIODevice::WriteOnly));
    owner.close();
    EXPECT_TRUE(office::openElsewhere(dir.filePath(QStringLiteral("DADOSCONT.xlsx"))));
    // The replacement turns the name into XOSCONT.xlsx. It ends like the locked one but matches
    // the owner file neither whole nor without its first two characters, so it must not count as
    // open.
    EXPECT_FALSE(office::openElsewhere(dir.filePath(QStringLiteral("DOSCONT.xlsx")).replace(u'D', u'X')));

    // Content to put into a file, and a part of the message that open() must give for it.
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // Neither content is an .xlsx, yet the messages differ: a workbook in the old Excel format is
    // named as such, while plain text is just called invalid.
    const Case cases[] = {
        {QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(500, '\0'),
         QStringLiteral("formato antigo do Excel")},
        {QByteArray("isto nao e uma planilha"), QStringLiteral("não é uma planilha .xlsx válida")},
    };
    for (const Case &c : cases) {
        // Both cases use the same name; opening with WriteOnly empties the file, so nothing of the
        // first case remains in the second.
        const QString bad = dir.filePath(QStringLiteral("RUIM.xlsx"));
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing flushes the bytes to the file, which open() then reads through a handle of its
        // own.
        f.close();
        office::Workbook o;
        EXPECT_FALSE(o.open(bad, &error));
        EXPECT_TRUE(error.contains(c.text)) << error.toStdString();
        EXPECT_EQ(readAll(bad), c.bytes);
    }
    office::Workbook o;
    EXPECT_FALSE(o.open(dir.filePath(QStringLiteral("FALTA.xlsx")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("não pôde ser lida")));

    // A folder that cannot be written: no file appears, no temporary is left.
    EXPECT_FALSE(w.save(dir.filePath(QStringLiteral("nao/existe/X.xlsx")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("não pôde ser gravada"))) << error.toStdString();
}

// The workbook is saved through the program's writer: a save whose data cannot be put on the disk is an
// error and the former workbook stays; a link at its name is neither followed nor replaced.
TEST(OfficeXlsx, ASaveIsOnTheDiskBeforeItReplacesTheWorkbook)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DADOSCONT.xlsx"));
    office::Workbook w = office::Workbook::create();
    w.setText(1, 1, QStringLiteral("A"));
    QString error;
    ASSERT_TRUE(w.save(path, &error)) << error.toStdString();
    const QByteArray before = readAll(path);

    w.setText(2, 1, QStringLiteral("B"));
    // Fails one operation alone, the sync reported for the workbook's own path; other operations
    // and paths go through. The lambda refers to the local variable path, so it must not stay
    // installed after the test.
    xbase::io::setFaultHook([&](xbase::io::Op op, const QString &p) {
        return op == xbase::io::Op::Sync && p == path ? xbase::io::Fault::Fail : xbase::io::Fault::None;
    });
    EXPECT_FALSE(w.save(path, &error));
    // Cleared straight after the failing save, since the later saves in this test need a sync that
    // works. The check before it is an EXPECT, which does not return, so this line is reached even
    // when that check fails.
    xbase::io::setFaultHook({});
    EXPECT_TRUE(error.contains(QStringLiteral("não pôde ser gravada"))) << error.toStdString();
    EXPECT_EQ(readAll(path), before);
    // QDir::Hidden is needed for names that begin with a dot to be listed, so a temporary left
    // behind by the failed save would be seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("DADOSCONT.xlsx")});

    // The target of the link lies in a second folder, so a save that followed the link would write
    // outside the workbook's folder.
    QTemporaryDir fora;
    const QString alheio = fora.filePath(QStringLiteral("alheio.xlsx"));
    ASSERT_TRUE(QFile::copy(path, alheio));
    const QString atalho = dir.filePath(QStringLiteral("ATALHO.xlsx"));
    ASSERT_TRUE(QFile::link(alheio, atalho));
    EXPECT_FALSE(w.save(atalho, &error));
    EXPECT_TRUE(QFileInfo(atalho).isSymLink());
    // The target was copied from the workbook after the failed save, which had left it unchanged,
    // so it must still equal the bytes read at the start.
    EXPECT_EQ(readAll(alheio), before);
    // The refused saves must not spoil the workbook in memory: the same object can still be saved
    // to its ordinary path.
    ASSERT_TRUE(w.save(path, &error)) << error.toStdString();
}

// Mixes writing out of order, cutting off the end, leaving a gap and clearing a cell, then checks
// the result after a save and a fresh open.
TEST(OfficeXlsx, RemovingRowsAndOverwritingKeepsOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("R.xlsx"));
    office::Workbook w = office::Workbook::create();
    for (int r = 1; r <= 6; ++r)
        w.setText(r, 1, QString::number(r));
    // Column 3 is set before column 2, so the cells of the row arrive out of column order.
    w.setText(5, 3, QStringLiteral("c"));
    w.setText(5, 2, QStringLiteral("b"));
    // Removes row 4 and all rows after it, here 4 to 6, together with the cells just set in B5 and
    // C5.
    w.removeRowsFrom(4);
    // Row 7 comes after a gap: rows 4 to 6 no longer exist and must read as empty, not move up or
    // come back.
    w.setText(7, 1, QStringLiteral("sete"));
    // Empty text clears the cell, while rows 3 and 7 keep their places.
    w.setText(2, 1, QString());
    EXPECT_EQ(w.lastUsedRow(), 7);
    QString error;
    ASSERT_TRUE(w.save(path, &error));
    office::Workbook back;
    ASSERT_TRUE(back.open(path, &error));
    EXPECT_EQ(back.cellText(3, 1), QStringLiteral("3"));
    EXPECT_EQ(back.cellText(2, 1), QString());
    EXPECT_EQ(back.cellText(5, 2), QString());
    EXPECT_EQ(back.cellText(7, 1), QStringLiteral("sete"));
    // Column letters count in 26s without a zero: 27 is 1 x 26 + 1, so AA, and 702 is 26 x 26 +
    // 26, so ZZ, the last name of two letters.
    EXPECT_EQ(office::cellReference(1, 27), QStringLiteral("AA1"));
    EXPECT_EQ(office::cellReference(10, 702), QStringLiteral("ZZ10"));
}

// The arguments of firstEmptyRow are the column and the row to start from. Its answer is the first
// row, from there on, without a value in that column, whatever other columns hold.
TEST(OfficeXlsx, TheFirstEmptyRowIsFoundInOnePass)
{
    office::Workbook w = office::Workbook::create();
    // With no data at all the starting row itself is the answer.
    EXPECT_EQ(w.firstEmptyRow(1, 2), 2);
    for (int r = 1; r <= 4; ++r)
        w.setText(r, 1, QString::number(r));
    w.setText(6, 1, QStringLiteral("seis"));
    w.setText(7, 2, QStringLiteral("so na B"));
    EXPECT_EQ(w.firstEmptyRow(1, 2), 5); // row 5 was never written
    w.setText(5, 1, QStringLiteral("cinco"));
    EXPECT_EQ(w.firstEmptyRow(1, 2), 7); // row 7 has no value in column 1
    // Column 2 has a value in row 7 alone, so the search stops at once at row 1.
    EXPECT_EQ(w.firstEmptyRow(2, 1), 1);
    // A cleared cell counts as empty, which opens a gap at row 3.
    w.setText(3, 1, QString());
    EXPECT_EQ(w.firstEmptyRow(1, 2), 3);
    // The start at row 4 lies beyond that gap. Rows 4, 5 and 6 are filled in column 1, so the
    // answer is 7.
    EXPECT_EQ(w.firstEmptyRow(1, 4), 7);
}

TEST(OfficeXlsx, AHostileCellReferenceIsReadWithoutOverflow)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("H.xlsx"));
    int rc = -1;
    // A cell whose reference has far more letters than any column: its column number would not fit an int.
    python(QStringLiteral("import sys, openpyxl, zipfile, shutil\n"
                          "wb = openpyxl.Workbook(); wb.active['A1'] = 'a'; wb.active['B1'] = 'b'; wb.save(sys.argv[1])\n"
                          "z = zipfile.ZipFile(sys.argv[1]); parts = {n: z.read(n) for n in z.namelist()}; z.close()\n"
                          "parts['xl/worksheets/sheet1.xml'] = parts['xl/worksheets/sheet1.xml'].replace(b'r=\"B1\"', "
                          "b'r=\"' + b'Z' * 40 + b'1\"')\n"
                          "o = zipfile.ZipFile(sys.argv[1], 'w')\n"
                          "[o.writestr(n, d) for n, d in parts.items()]; o.close()\n"),
           {path}, &rc);
    // The script has renamed B1 to forty Zs followed by 1. Seven Zs read as a column number, about
    // 8.4 thousand million, already exceed a 32-bit int. It rebuilds the archive from its parts,
    // since zipfile cannot replace an entry in place.
    ASSERT_EQ(rc, 0);
    office::Workbook w;
    QString error;
    ASSERT_TRUE(w.open(path, &error)) << error.toStdString();
    EXPECT_EQ(w.cellText(1, 1), QStringLiteral("a"));
    // The value b must not turn up in column 2, for its cell no longer names that column.
    EXPECT_EQ(w.cellText(1, 2), QString());
    // Writes into the very row that holds the odd reference, so placing a new cell has to cope
    // with it too, and so does the save below.
    w.setText(1, 3, QStringLiteral("c"));
    EXPECT_EQ(w.cellText(1, 3), QStringLiteral("c"));
    EXPECT_TRUE(w.save(path, &error)) << error.toStdString();
}

TEST(OfficeXlsx, ALongListIsWrittenRowAfterRow)
{
    // Appending rows costs no walk over the rows already written (5 000 x 46 cells in a second or two).
    QTemporaryDir dir;
    // The loop makes 230 000 cells. No time limit is asserted; a walk over the earlier rows at
    // each append would show as a very slow run.
    office::Workbook w = office::Workbook::create();
    for (int r = 1; r <= 5000; ++r)
        for (int c = 1; c <= 46; ++c)
            w.setText(r, c, QStringLiteral("v"));
    EXPECT_EQ(w.lastUsedRow(), 5000);
    QString error;
    ASSERT_TRUE(w.save(dir.filePath(QStringLiteral("L.xlsx")), &error)) << error.toStdString();
    office::Workbook back;
    ASSERT_TRUE(back.open(dir.filePath(QStringLiteral("L.xlsx")), &error));
    // The last cell of the last row shows that the list was written and read to its end.
    EXPECT_EQ(back.cellText(5000, 46), QStringLiteral("v"));
}

// setNumber must store real numbers, which Workbook gives back as text with a decimal point and
// openpyxl as Python numbers.
TEST(OfficeXlsx, NumbersAreNumericCellsForOpenpyxl)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NUMEROS.xlsx"));
    office::Workbook w = office::Workbook::create();
    w.setText(1, 1, QStringLiteral("texto antes"));
    w.setNumber(1, 1, 1234567.89); // a text cell becomes a number
    w.setNumber(1, 2, 3);
    w.setNumber(1, 3, -0.1);
    w.setNumber(1, 4, 1e15);
    // A NaN has no form as a number in a cell, so the cell must end up empty: empty text here and
    // None in openpyxl.
    w.setNumber(1, 5, std::numeric_limits<double>::quiet_NaN());
    QString error;
    ASSERT_TRUE(w.save(path, &error)) << error.toStdString();
    office::Workbook back;
    ASSERT_TRUE(back.open(path, &error)) << error.toStdString();
    EXPECT_EQ(back.cellText(1, 1), QStringLiteral("1234567.89"));
    EXPECT_EQ(back.cellText(1, 2), QStringLiteral("3"));
    EXPECT_EQ(back.cellText(1, 5), QString());

    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl not installed";
    const QString out = python(QStringLiteral("import sys, openpyxl\n"
                                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                              "print(repr([ws.cell(1, c).value for c in range(1, 6)]))\n"),
                               {path});
    // Python prints a float of this size as 1000000000000000.0. The missing .0 shows that 1e15 was
    // read as a whole number, as 3 was.
    EXPECT_EQ(out.trimmed(), QStringLiteral("[1234567.89, 3, -0.1, 1000000000000000, None]"));
}

// A date cell is a number that a date format marks as a date, so both the value and the style must
// be right. The three paths are a new workbook, a reopened one, and one of another program that
// lacks such a format.
TEST(OfficeXlsx, DatesReadBackAsDatesInNewAndOpenedWorkbooks)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl not installed";
    QTemporaryDir dir;
    // A new workbook, saved, then opened again and given a second date beside its text.
    const QString nova = dir.filePath(QStringLiteral("N.xlsx"));
    QString error;
    {
        office::Workbook w = office::Workbook::create();
        w.setText(1, 1, QStringLiteral("DIA_SAIDA"));
        w.setDate(2, 1, QDate(2024, 3, 5));
        ASSERT_TRUE(w.save(nova, &error)) << error.toStdString();
        office::Workbook o;
        ASSERT_TRUE(o.open(nova, &error));
        // The sheet already holds a date from the first save, so this one is added to a workbook
        // whose styles come from the stored file.
        o.setDate(3, 1, QDate(1999, 12, 31));
        o.setDate(4, 1, QDate()); // no date: an empty cell
        ASSERT_TRUE(o.save(nova, &error)) << error.toStdString();
    }
    // A workbook of another program whose styles hold no date format: one is added, the rest stays.
    const QString outra = dir.filePath(QStringLiteral("O.xlsx"));
    int rc = -1;
    python(QStringLiteral(
               "import sys, openpyxl\n"
               "from openpyxl.styles import Font\n"
               "wb = openpyxl.Workbook(); ws = wb.active; ws['A1'] = 'x'; ws['A1'].font = Font(bold=True)\n"
               "wb.save(sys.argv[1])\n"),
           {outra}, &rc);
    ASSERT_EQ(rc, 0);
    {
        office::Workbook w;
        ASSERT_TRUE(w.open(outra, &error));
        // 29 February and 1 March of a leap year are neighbours; a day count that is off by one
        // would show here. Two dates are also set, so the second meets the format that the first
        // one needed.
        w.setDate(2, 2, QDate(2024, 2, 29));
        w.setDate(3, 2, QDate(2024, 3, 1));
        ASSERT_TRUE(w.save(outra, &error)) << error.toStdString();
    }
    const QString out = python(
        QStringLiteral(
            "import sys, openpyxl\n"
            "for p in sys.argv[1:]:\n"
            "  ws = openpyxl.load_workbook(p).worksheets[0]\n"
            "  print([(c.coordinate, c.value.strftime('%d/%m/%Y') if c.is_date else c.value, c.font.b)\n"
            "         for r in ws.iter_rows() for c in r if c.value is not None])\n"),
        {nova, outra});
    // The script formats a value as a date just where openpyxl takes the cell for one, so a lost
    // format would print a bare value instead. It passes over empty cells, which is why A4 is
    // absent. The True beside x shows that the added style left the bold font of A1 in place.
    EXPECT_EQ(out, QStringLiteral(
                       "[('A1', 'DIA_SAIDA', False), ('A2', '05/03/2024', False), ('A3', '31/12/1999', "
                       "False)]\n"
                       "[('A1', 'x', True), ('B2', '29/02/2024', False), ('B3', '01/03/2024', False)]\n"));
}

// A sheet written by another program in the forms a reader meets: prefixed names, rows and cells without a
// reference, a comment and a CDATA section, rich and empty shared texts. It is read row by row; cells set in a
// stored row, between stored rows and after them land in order, and the rows nobody changed are copied byte
// for byte.
TEST(OfficeXlsx, AStoredSheetIsReadAndCopiedRowByRow)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OUTRO.xlsx"));
    // The texts 0, 1 and 2 are indexes into the shared strings below. The second row has no number
    // and its cell no reference, so they take the next places, row 2 and A2. Row 4 is absent, and
    // B3 exists without a value.
    const QString rows[] = {
        QStringLiteral("<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"s\"><x:v>1</x:v>"
                       "</x:c></x:row>"),
        QStringLiteral("<x:row><x:c t=\"inlineStr\"><x:is><x:t><![CDATA[a<b]]></x:t></x:is></x:c></x:row>"),
        QStringLiteral("<x:row r=\"3\" spans=\"1:2\"><x:c r=\"A3\" t=\"s\"><x:v>2</x:v></x:c><x:c r=\"B3\"/></x:row>"),
        QStringLiteral("<x:row r=\"5\"><x:c r=\"A5\"><x:v>5</x:v></x:c></x:row>"),
    };
    const QString ns = QStringLiteral("xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"");
    // arg() applies to the first literal alone, before the rows are joined on. The comment holds
    // something that looks like row 9 and must not be read as a row. The dimension A1:B5 has to
    // grow when row 6 is added.
    const QString sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:worksheet %1>"
                                         "<x:dimension ref=\"A1:B5\"/><x:sheetData>\n<!-- <x:row r=\"9\"/> -->\n")
                              .arg(ns) +
                          rows[0] + rows[1] + QLatin1Char('\n') + rows[2] + rows[3] +
                          QStringLiteral("</x:sheetData></x:worksheet>");
    // The second text is split into two runs, CAR and GO, which must be read as CARGO; the third
    // is empty.
    const QString sst = QStringLiteral("<x:sst %1 count=\"3\" uniqueCount=\"3\"><x:si><x:t>NOME</x:t></x:si><x:si>"
                                       "<x:r><x:t>CAR</x:t></x:r><x:r><x:t>GO</x:t></x:r></x:si><x:si><x:t/></x:si>"
                                       "</x:sst>")
                            .arg(ns);
    int rc = -1;
    const QString made = python(
        QStringLiteral(
            "import sys, zipfile\n"
            "ct = '<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
            "</Types>'\n"
            "R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'\n"
            "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
            "z.writestr('[Content_Types].xml', ct)\n"
            "z.writestr('_rels/.rels', '<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"' + R + '/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>')\n"
            "z.writestr('xl/workbook.xml', '<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"' + R + '\"><sheets><sheet name=\"Dados\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
            "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"' + R + '/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"' + R + '/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>')\n"
            "z.writestr('xl/worksheets/sheet1.xml', sys.argv[2])\n"
            "z.writestr('xl/sharedStrings.xml', sys.argv[3])\n"
            "z.close()\n"),
        {path, sheet, sst}, &rc);
    // On failure the captured output, including a Python traceback, is shown.
    ASSERT_EQ(rc, 0) << made.toStdString();

    office::Workbook w;
    QString error;
    ASSERT_TRUE(w.open(path, &error)) << error.toStdString();
    // Expected texts, with places that hold nothing among them: B3 without a value, the absent row
    // 4, and row 9, which appears in the comment alone.
    const struct {
        int row, column;
        const char *text;
    } lidos[] = {{1, 1, "NOME"}, {1, 2, "CARGO"}, {2, 1, "a<b"}, {3, 1, ""}, {3, 2, ""}, {4, 1, ""}, {5, 1, "5"}, {9, 1, ""}};
    for (const auto &l : lidos)
        EXPECT_EQ(w.cellText(l.row, l.column).toStdString(), l.text) << l.row << "," << l.column;
    EXPECT_EQ(w.firstEmptyRow(1, 2), 3); // an empty shared text is an empty cell
    EXPECT_EQ(w.lastUsedRow(), 5);
    // One cell for each case: in a stored row, in the gap between stored rows 3 and 5, and after
    // the last one.
    w.setText(3, 1, QStringLiteral("TRES"));
    w.setText(4, 2, QStringLiteral("QUATRO"));
    w.setText(6, 1, QStringLiteral("SEIS"));
    // A3 is filled now, but the new row 4 has a value in column 2 alone, so it is the first one
    // empty in column 1.
    EXPECT_EQ(w.firstEmptyRow(1, 2), 4);
    ASSERT_TRUE(w.save(path, &error)) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("OUTRO.xlsx")});

    // Row 3 is left out because it was edited. The others, and the comment between them, must
    // occur in the saved sheet exactly as written, with the prefix, the CDATA section and the
    // missing references.
    QStringList copied{rows[0], rows[1], rows[3], QStringLiteral("<!-- <x:row r=\"9\"/> -->")};
    const QString out = python(
        QStringLiteral("import sys, zipfile, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1])['Dados']\n"
                       "print([[ws.cell(r, c).value for c in (1, 2)] for r in range(1, 7)])\n"
                       "xml = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
                       "print([p in xml for p in sys.argv[2:]], 'A1:B6' in xml)\n"),
        QStringList{path} + copied);
    // The first line shows the six rows in order, with 5 still a number. The four True values
    // stand for the copied pieces, and the last one for the dimension, now A1:B6.
    EXPECT_EQ(out.toStdString(), "[['NOME', 'CARGO'], ['a<b', None], ['TRES', None], [None, 'QUATRO'], [5, None], "
                                 "['SEIS', None]]\n[True, True, True, True] True\n");
}
