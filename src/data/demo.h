// The demo installation: an installation root with a database map, one municipality, one entity and one year,
// every catalogue table of the database folder, and a small plausible registry and month.
//
// Stored Windows paths keep their form; the map's command line reads
//   C:\TORVAN\EXE\2007\KRD.BAT 2007 C:\TORVAN CE0123 PM01
// The demo assumes the drive mapping C: -> `root`, so that "C:\TORVAN" is root/TORVAN:
//   root/TORVAN/EXE/                   FP0000.BNC and KRD.MAP (the map), KRD.INT, MUNICBR.DBF, CBOTOTAL.DBF
//   root/TORVAN/EXE/2007/              the program folder of the year (empty)
//   root/TORVAN/TMP/FECHA/             the update folder of the year-end closing (MUNICBR.DBF)
//   root/TORVAN/INS/                   TORVAN.INI; INT_CONT/ and KRDW/ with the table templates
//   root/TORVAN/KRD/CE0123/PM01/2007/  the database folder
//   root/TORVAN/KRD/PB0456/PM01/2007/  the SAGRES entity's database folder (DemoOptions::entidadeSagres)
// The data are generated from a seed, so the same options always give the same files.
#pragma once

#include <QString>
#include <QtGlobal>

namespace krd {

struct DemoOptions {
    int servants = 40;   // number of servants of the registry, 0..200000
    int month = 1;       // the demo month (its monthly tables are created), 1..12
    quint32 seed = 2007; // seed of the generated data
    // What the program's own demo creates besides: a second municipality whose entity reports to the SAGRES
    // court (root/TORVAN/KRD/PB0456/PM01/2007/, at most 12 servants), the year's 13th-salary rows of every
    // servant and a document model (DOCUMENTOS/CONTRATO.docx) in each database folder.
    bool completa = false;
};

struct DemoInstallation {
    QString root;           // the installation root (drive C: of the stored paths)
    QString pastaRaiz;      // root/TORVAN
    QString databaseFolder; // root/TORVAN/KRD/CE0123/PM01/2007/ (trailing slash)
    QString mapLine;        // the map's entry line, as stored
    QString entidade;       // entity code of the table names, "01"
    QString mes;            // the demo month's code, "JAN"
    int ano = 0;            // 2007
    QString prefixo;        // PrefixoIntegracao of the folder: "01230107"
    QString administrator;  // the user row created for the administrator ("ADMIN"); it has no password yet
    int servants = 0;
    QString sagresDatabaseFolder; // the SAGRES entity's database folder, when asked for; else empty
};

// Creates the demo installation under `root` (created when missing). Throws std::runtime_error when
// root/TORVAN exists already (an installation is never overwritten) or a month outside 1..12 or a servants
// count outside 0..200000 is asked, and xbase::Error when a table cannot be written; after a failure nothing
// of the new installation is left.
DemoInstallation createDemoInstallation(const QString &root, const DemoOptions &options = {});

// The database folder of the demo installation under `root` (trailing slash), whether or not it exists yet.
QString demoDatabaseFolder(const QString &root);

} // namespace krd
