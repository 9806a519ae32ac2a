#include "platform/shell/desktop_entry.h"

#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace shell {

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

namespace {

// Characters that make an argument need quotes in the Exec key (freedesktop.org desktop entry rules).
bool needsQuotes(const QString &arg)
{
    if (arg.isEmpty())
        return true;
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (QChar c : arg)
        if (reserved.contains(c))
            return true;
    return false;
}

QString quoted(const QString &arg)
{
    QString out;
    if (!needsQuotes(arg)) {
        out = arg;
    } else {
        out = QStringLiteral("\"");
        for (QChar c : arg) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    }
    // The value is a string of the key file format: a backslash is itself escaped there.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return out;
}

// A string value of the key file format: no line breaks.
QString chave(QString s)
{
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return s;
}

} // namespace

QString desktopExec(const QStringList &command)
{
    QStringList parts;
    for (const QString &a : command)
        parts << quoted(a);
    return parts.join(QLatin1Char(' '));
}

DesktopEntryResult writeDesktopEntry(const QString &folder, const QString &name, const QStringList &command,
                                     const QString &workingDirectory, QString *error)
{
    if (command.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/'))) {
        if (error)
            *error = QStringLiteral("Nome ou comando do atalho inválido: ") + name;
        return DesktopEntryResult::Failed;
    }
    // The Exec key has no escape for a line break or another control character: such an argument would end
    // the line and leave the rest of the command as keys of its own.
    for (const QString &a : command)
        for (const QChar c : a)
            if (c.category() == QChar::Other_Control) {
                if (error)
                    *error = QStringLiteral("O comando do atalho não pode ter quebra de linha nem caracteres de "
                                            "controle: ") +
                             chave(a);
                return DesktopEntryResult::Failed;
            }
    const QString path = QDir(folder).filePath(name + QStringLiteral(".desktop"));
    if (QFileInfo::exists(path))
        return DesktopEntryResult::Exists;
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Pasta da área de trabalho não pôde ser criada: ") + folder;
        return DesktopEntryResult::Failed;
    }
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n");
    text += QStringLiteral("Name=") + chave(name) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + desktopExec(command) + QLatin1Char('\n');
    if (!workingDirectory.isEmpty())
        text += QStringLiteral("Path=") + chave(workingDirectory) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    try {
        xbase::io::writeFile(path, text.toUtf8());
    } catch (const xbase::Error &e) {
        if (error)
            *error =
                QStringLiteral("Atalho não pôde ser gravado: ") + path + QStringLiteral(": ") + e.message();
        return DesktopEntryResult::Failed;
    }
    // Desktops start only entries marked executable.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    return DesktopEntryResult::Created;
}

} // namespace shell
