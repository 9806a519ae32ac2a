#include "platform/shell/pathmap.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace shell {

namespace {

PathMap &programMap()
{
    static PathMap map;
    return map;
}

bool isDriveLetter(QChar c)
{
    return c.isLetter() && c.unicode() < 128;
}

// The entry of `folder` named `name` without regard to case; `name` itself when none matches.
QString matchEntry(const QString &folder, const QString &name)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}

} // namespace

bool PathMap::addMapping(const QString &mapping, QString *error)
{
    const qsizetype eq = mapping.indexOf(QLatin1Char('='));
    QString drive = eq < 0 ? QString() : mapping.left(eq).trimmed();
    const QString folder = eq < 0 ? QString() : mapping.mid(eq + 1).trimmed();
    if (drive.endsWith(QLatin1Char(':')))
        drive.chop(1);
    if (drive.size() != 1 || !isDriveLetter(drive.at(0)) || folder.isEmpty() ||
        !QDir::isAbsolutePath(folder)) {
        if (error)
            *error = QStringLiteral("Mapeamento de unidade inválido: \"%1\" (use LETRA=/pasta)").arg(mapping);
        return false;
    }
    setDrive(drive.at(0), folder);
    return true;
}

bool PathMap::addMappings(const QString &list, QString *error)
{
    for (const QString &item : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty() && !addMapping(item, error))
            return false;
    return true;
}

void PathMap::setDrive(QChar letter, const QString &folder)
{
    m_drives.insert(letter.toUpper(), QDir::cleanPath(folder));
}

bool PathMap::isMapped(QChar letter) const
{
    return m_drives.contains(letter.toUpper());
}

QString PathMap::driveFolder(QChar letter) const
{
    const auto it = m_drives.constFind(letter.toUpper());
    return it != m_drives.cend() ? *it : defaultDriveFolder(letter);
}

QString PathMap::defaultDriveFolder(QChar letter)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/krdwin/") + letter.toLower();
}

QString PathMap::toLocal(const QString &stored) const
{
    QString path = stored.trimmed();
    if (path.isEmpty())
        return {};
    // A local absolute path given where a stored one is expected (a setting typed on Linux).
    if (path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1Char('\\')) &&
        !path.startsWith(QLatin1String("//"))) {
        QString local = QDir::cleanPath(path);
        if (path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            return {};
        return resolveCase(local);
    }
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (path.startsWith(QLatin1String("\\\\")))
        return {};
    QString base;
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && isDriveLetter(path.at(0))) {
        base = driveFolder(path.at(0));
        path = path.mid(2);
    } else if (path.startsWith(QLatin1Char('\\'))) {
        base = driveFolder(QLatin1Char('C'));
    }
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts << part;
    }
    QString local = base;
    for (const QString &part : parts)
        local +=
            (local.isEmpty() || local.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
    if (local.isEmpty())
        local = base.isEmpty() ? QStringLiteral(".") : base;
    return resolveCase(local);
}

const PathMap &pathMap()
{
    return programMap();
}

void setPathMap(const PathMap &map)
{
    programMap() = map;
}

QString resolveCase(const QString &path)
{
    if (path.isEmpty())
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool exists = true;
    for (const QString &part : parts) {
        const QString name = exists && part != QLatin1String("..") && part != QLatin1String(".")
                                 ? matchEntry(current, part)
                                 : part;
        const QString next = current.isEmpty()                    ? name
                             : current.endsWith(QLatin1Char('/')) ? current + name
                                                                  : current + QLatin1Char('/') + name;
        exists = exists && QFileInfo::exists(next.isEmpty() ? QStringLiteral(".") : next);
        current = next;
    }
    if (path.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    return current;
}

} // namespace shell
