// TFindFile: walks a folder, and optionally its subfolders, for the files whose names match a pattern, and
// reports each find through OnFound and the FoundFiles list. The window stays responsive: pending events run
// after each folder and each entry, so a handler (or a stop button) can set Aborted.
//
//   GlobalFindFile.setInitialDir(pasta);            // one trailing separator is ignored
//   GlobalFindFile.FileToSearch = "KRDD9901.DBF";   // "*" and "?", letters compared without regard to case
//   GlobalFindFile.OnFound = [&](TFindFile &, const QString &nome) { memo.append(nome); };
//   GlobalFindFile.Execute();
//
// Attributes on Linux: a name starting with "." is hidden, a file without the owner's write permission is
// read-only; no file carries the system attribute. Directories matching the pattern are never reported.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TFindFile {
public:
    enum TFileFindOption {
        foIncludePath = 0x01,   // results carry the folder: folder + "/" + name
        foRecursiveDir = 0x02,  // subfolders are searched too, each after the files of its parent
        foReadOnlyFiles = 0x04, // files with these attributes are accepted into FoundFiles
        foHiddenFiles = 0x08,
        foSysFiles = 0x10,
    };
    using TFileFindOptions = int;
    static constexpr TFileFindOptions AllOptions =
        foIncludePath | foRecursiveDir | foReadOnlyFiles | foHiddenFiles | foSysFiles;

    using TEventFound = std::function<void(TFindFile &Sender, const QString &FileName)>;
    using TEventSearchDir = std::function<void(TFindFile &Sender, const QString &Directory)>;

    TFindFile() = default;
    TFindFile(const TFindFile &) = delete;
    TFindFile &operator=(const TFindFile &) = delete;

    QString FileToSearch; // name pattern searched in each folder
    int MaxFiles = 0;     // stop after this many results; 0 = no limit
    TFileFindOptions Options = AllOptions;
    TEventFound OnFound;         // each entry the folder listing gives (also one refused by its attributes)
    TEventSearchDir OnSearchDir; // each folder entered, before its entries
    QStringList FoundFiles;      // the accepted results of the last Execute
    bool Aborted = false;        // set by a handler to end the search

    const QString &InitialDir() const { return m_initialDir; }
    // Stored without one trailing "/" or "\"; "/" itself is kept as the empty text, which stands for the
    // root.
    void setInitialDir(const QString &dir);

    // Clears Aborted and FoundFiles and searches from InitialDir. True when Aborted did not stop the search;
    // false also when called again from a handler while a search is running (nothing is then touched).
    bool Execute();

private:
    void searchDir(const QString &dir, QStringList &visited);
    bool canContinue() const;

    QString m_initialDir;
    bool m_running = false;
};

// The program's one instance, shared by the connection step and the month opening; callers set the pattern,
// the folder and OnFound before each use.
extern TFindFile GlobalFindFile;
