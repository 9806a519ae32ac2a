// Desktop shortcuts as XDG desktop entries ("<name>.desktop" of type Application), the stand-in for the
// shell links of the older platform.
//
//   QString erro;
//   switch (shell::writeDesktopEntry(shell::desktopFolder(), "Folha 2008", {programa, "--raiz", raiz},
//                                    pastaDoPrograma, &erro)) { ... }
#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// The user's desktop folder (XDG_DESKTOP_DIR through the user's dirs file, else ~/Desktop).
QString desktopFolder();

// The Exec value of a command: each argument quoted when it needs it, "%" doubled, as freedesktop.org desktop
// entries require.
QString desktopExec(const QStringList &command);

enum class DesktopEntryResult { Created, Exists, Failed };

// Writes `folder`/`name`.desktop (Name=`name`, Exec from `command`, Path=`workingDirectory`) under a temporary
// name and renames it; an existing entry is left as it is (Exists). Failed, with the reason in `error`, when
// an argument holds a line break or another control character (the Exec line cannot carry it), the folder
// cannot be created or the file cannot be written.
DesktopEntryResult writeDesktopEntry(const QString &folder, const QString &name, const QStringList &command,
                                     const QString &workingDirectory, QString *error = nullptr);

} // namespace shell
