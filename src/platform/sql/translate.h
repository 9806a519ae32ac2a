// The program's local-SQL dialect turned into SQLite text, in one place.
//
// The program writes its statements in its own local-SQL dialect: table files named in double quotes (or
// unquoted, with or without extension) followed by an alias without AS, values in double quotes, dates as
// "mm/dd/yyyy", columns left unqualified where several tables of a join hold them. SQLite reads double quotes
// as identifiers and refuses ambiguous names, so every statement passes through translate():
//
//   - a double-quoted token in a table position (after FROM, JOIN, UPDATE, INTO, or a comma of a FROM list)
//     and an unquoted file name there become the identifier of the registered table; an alias gets AS, a
//     table without alias gets its file stem as alias (DELETE and UPDATE accept aliases only with AS);
//   - every other double-quoted token becomes a single-quoted literal (quotes doubled); one that holds a date
//     "mm/dd/yyyy" becomes the ISO text 'yyyy-mm-dd', the form dates have inside SQLite;
//   - an unqualified column that several tables of the same SELECT hold is qualified with the first of them
//     (in FROM order); in ORDER BY, with the table of a select-list item of that name when there is one;
//   - parameter names (:name) are upper-cased: they are looked up without regard to case;
//   - a chain of hundreds of ORs (a condition built from a list) is grouped in parentheses, since SQLite
//   refuses
//     expressions nested more than 1000 deep.
// Everything else, spacing and letter case included, is passed through as written.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace sql {

// What the translator needs to know about a table file a statement names.
struct TableInfo {
    QString name;        // the registered table's name; the same file always gives the same name
    QStringList columns; // its column names
};

// Called once per distinct file name of a statement (as written, quotes removed); throws sql::Error when the
// file cannot be used.
using TableLookup = std::function<TableInfo(const QString &fileName)>;

struct Translation {
    QString text;       // SQLite text
    QStringList tables; // registered names of the tables the statement uses, in order of first appearance
    QStringList params; // parameter names (upper case), in order of first appearance
};

Translation translate(const QString &text, const TableLookup &lookup);

// The parameter names (upper case) of a text, in order of first appearance, without looking at its tables.
QStringList parameterNames(const QString &text);

// "mm/dd/yyyy" -> "yyyy-mm-dd"; an empty string when `text` is not such a date.
QString isoFromDialectDate(const QString &text);

} // namespace sql
