// Stored Windows paths on Linux. The map files, settings and command lines of an installation keep paths in
// their Windows form ("C:\TORVAN\EXE", "L:"); they are mapped to local folders only where they are used:
//
//   shell::PathMap map;
//   map.addMappings(qEnvironmentVariable(shell::kDrivesVariable));   // "C=/srv/krd;L=/mnt/rede"
//   map.addMapping("C=/home/op/demo");                                // --unidade C=/home/op/demo
//   QString local = map.toLocal("C:\\TORVAN\\KRD\\ce0123");           // /home/op/demo/TORVAN/KRD/CE0123
//
// A drive letter without a mapping goes to defaultDriveFolder() (a folder per letter in the user's data
// folder). Every component after the drive's folder is looked up without regard to letter case, because the
// stored names mix "KRD", "krd", ...; a component that does not exist is kept as written.
#pragma once

#include <QChar>
#include <QHash>
#include <QString>

namespace shell {

// Environment variable with the drive mappings, "C=/pasta;L=/outra".
inline constexpr char kDrivesVariable[] = "KRD_UNIDADES";

class PathMap {
public:
    // One mapping "C=/folder" (also "C:=/folder"); the folder must be absolute. False, with the reason in
    // `error`, for anything else; the map is then unchanged.
    bool addMapping(const QString &mapping, QString *error = nullptr);
    // Mappings separated by ";" (empty items are ignored). Stops at the first bad one, keeping those before.
    bool addMappings(const QString &list, QString *error = nullptr);
    void setDrive(QChar letter, const QString &folder);

    // The folder of a drive letter: its mapping, else defaultDriveFolder().
    QString driveFolder(QChar letter) const;
    bool isMapped(QChar letter) const;
    static QString defaultDriveFolder(QChar letter);

    // The local path of a stored path: "X:\a\b" and "X:a\b" under X's folder, "\a\b" under C's, a relative
    // path kept relative, a path already local ("/srv/x") taken as it is; "\" and "/" both separate, "."
    // components are dropped, and existing components are matched without regard to case. Empty for an empty
    // path, a ".." component (a stored path never climbs out of its drive) or a network path ("\\server").
    QString toLocal(const QString &stored) const;

private:
    QHash<QChar, QString> m_drives; // upper-case letter -> absolute folder
};

// The program's mapping, set once at start-up.
const PathMap &pathMap();
void setPathMap(const PathMap &map);

// `path` with each existing component matched without regard to letter case: an exact name wins, else the
// first match in name order. Components from the first missing one on are kept as written.
QString resolveCase(const QString &path);

} // namespace shell
