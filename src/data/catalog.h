// The schema catalogue: every table of a database folder and of the installation, with its file-name
// template, its scope, its key and its columns. The one source of the structures that templates, the demo
// installation and the tests create.
//
// Templates follow the naming rule of data/tablenames.h: "KRDDXX01.MMM" (entity, month), "KRDDXX02.Cmm"
// (complementary payroll), "KRDDXX14.DYY" (13th salary), "KRDD9907.MMM" (folder, month), "KRDW9934.DBF".
// The court's SIM tables and the accounting system's files are named by an 8-character prefix, written
// "PPPPPPPP" in their templates ("PPPPPPPPAF.DBF", "PPPPPPPP.240").
#pragma once

#include "platform/xbase/table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace krd {

enum class TableScope {
    EntityMonth,         // one per entity and month: KRDDXX01.MMM
    EntityComplementary, // complementary payroll of a month: KRDDXX02.Cmm (exists only once one is made)
    EntityYear,          // one per entity and year: KRDDXX14.DYY
    Entity,              // one per entity: KRDDXX16.DBF, KRDDXX28.DBF
    Folder,              // one per database folder: KRDD99nn.DBF, KRDWnnnn.DBF
    FolderMonth,         // one per database folder and month: KRDD9907.MMM
    OlderFolder,         // only in a folder of the older arrangement: KRDD9901.DBF
    Installation,        // the installation's EXE folder: KRD.INT, MUNICBR.DBF, CBOTOTAL.DBF, TAB_TRCE.DBF
    Template,            // the installation's INT_CONT template folder only: CONTROLE.DBF
    Sim,                 // the court's SIM tables, prefix + "AP.DBF" ...
    Integration,         // the accounting system's files, prefix + ".040" ... (read only)
    Work,                // work tables of a generator run (RAIS)
};

struct TableDef {
    QString model; // file-name template
    TableScope scope;
    QString content; // what the table holds, in a few words
    QStringList key; // the identity the program looks rows up by; empty when rows repeat
    QList<xbase::FieldDef> fields;

    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent
};

// Every table, in catalogue order.
const QList<TableDef> &catalog();

// The table of a template ("KRDDXX01.MMM") or of a real file name ("krdd0101.mar", "KRDD0114.D06",
// "01230107AF.DBF"), compared without regard to letter case; nullptr when the catalogue has none.
// A name that fits several templates gets the most specific one (KRDD9907.MAR is the INSS table).
const TableDef *catalogTable(const QString &modelOrFileName);

// The values that turn a template into a file name.
struct TableNaming {
    QString entidade; // entity code, "01"
    QString mes;      // month code, "JAN"
    int ano = 0;      // year, 2007
    QString prefixo;  // the 8-character prefix of the SIM and accounting files
};
QString tableFileName(const TableDef &table, const TableNaming &naming);

// Creates, in `folder`, the empty table `fileName` (a template or a real name) with its catalogue structure
// and returns it open. Throws std::invalid_argument when the catalogue has no such table, and xbase::Error
// when the file exists or cannot be written.
std::unique_ptr<xbase::Table> createTable(const QString &folder, const QString &fileName);

// Creates in `folder` (made when missing) the court's nine empty SIM tables "AP.DBF" .. "AF.DBF" that are not
// there yet, with their catalogue structure. The program's runs never create them: an installation receives
// them (the demo installation, tests). Returns the paths created.
QStringList createSimTables(const QString &folder);

// Creates the installation's table templates under the INS folder: INT_CONT/ (CONTROLE.DBF, KRDW9903,
// KRDW9936, KRDW9937) and KRDW/ (the KRDW tables the login copies when missing). Existing files are left as
// they are. Returns the paths created.
QStringList createTemplates(const QString &insFolder);

} // namespace krd
