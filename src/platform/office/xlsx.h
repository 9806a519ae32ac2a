// Office Open XML workbooks (.xlsx) read, changed and written in-process (libzip + pugixml).
//
//   office::Workbook w;
//   if (!w.open(caminho, &erro)) ...            // refused: open in another program, not a workbook,
//   unreadable if (w.cellText(1, 1).isEmpty()) w.setText(1, 1, "NOME"); if (!w.save(caminho, &erro)) ... //
//   the file on disk is as it was
//
// Only the first worksheet is read and changed. Saving an opened workbook copies every other part of the
// package as it was stored (compressed bytes unchanged) and rewrites only the first worksheet's part; the new
// cells hold inline text and keep the style a cell already had. A save writes a file under a temporary name
// beside the target and renames it over the target only when it is complete.
//
// The worksheet is never held whole: it is read a row at a time (an index of its rows is made when it is
// opened, a cell is read by reading up to its row), the cells set are kept apart, and a save copies the
// stored rows nobody changed as they are. What a workbook takes is the file itself plus the cells set.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <map>
#include <memory>

namespace office {

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(Workbook &&) noexcept;
    Workbook &operator=(Workbook &&) noexcept;

    // An empty workbook of one worksheet named `sheetName`.
    static Workbook create(const QString &sheetName = QStringLiteral("Plan1"));

    // Reads `path`. False, with a Portuguese text in `error`, when the file is open in another program
    // (its lock file lies beside it), is not an .xlsx package (e.g. the old binary .xls) or cannot be read.
    bool open(const QString &path, QString *error);

    // Rows and columns count from 1. A cell that does not exist reads as empty text. A number reads as its
    // stored text, a shared or inline text as its text, a boolean as "0"/"1".
    QString cellText(int row, int column) const;
    // The cell becomes inline text (an empty text empties it but keeps its style).
    void setText(int row, int column, const QString &text);
    // The cell becomes a number (keeping its style); a value that is not finite empties it.
    void setNumber(int row, int column, double value);

    // The cell becomes a date value (a serial day number under a date format), read by spreadsheets as a
    // date. A workbook without a styles part gets the date as text "dd/mm/yyyy" instead.
    void setDate(int row, int column, const QDate &date);
    // Removes every row from `row` on.
    void removeRowsFrom(int row);
    // The last row that holds a cell with a value; 0 when none.
    int lastUsedRow() const;
    // The first row from `from` on whose cell in `column` reads empty, found in one pass over the rows.
    int firstEmptyRow(int column, int from = 1) const;

    // Writes the workbook to `path` (temporary name, then rename). False with `error` set when it could not
    // be written or `path` is open in another program; `path` is then unchanged.
    bool save(const QString &path, QString *error);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// True when a spreadsheet or word processor holds `path` open (a lock file of Excel or LibreOffice
// lies beside it).
bool openElsewhere(const QString &path);

// "A1"-style reference of a cell.
QString cellReference(int row, int column);

} // namespace office
