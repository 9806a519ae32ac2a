#include "platform/shell/findfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

TFindFile GlobalFindFile;

namespace {

// The pattern as the original platform reads it: "*" any run, "?" one character, letters without regard to
// case, and a final ".*" that also accepts a name without extension ("*.*" is every file).
QRegularExpression patternRegex(const QString &pattern)
{
    QString body = pattern;
    QString tail;
    if (body.endsWith(QLatin1String(".*"))) {
        body.chop(2);
        tail = QStringLiteral("(\\..*)?");
    }
    QString rx;
    for (const QChar c : body) {
        if (c == QLatin1Char('*'))
            rx += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx + tail),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

void letEventsRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

bool isReadOnly(const QFileInfo &info)
{
    // The DOS attribute is a mark on the file, not the caller's right to write it (root may write anything).
    return !(info.permissions() & QFileDevice::WriteOwner);
}

} // namespace

void TFindFile::setInitialDir(const QString &dir)
{
    QString value = dir;
    if (value.endsWith(QLatin1Char('\\')) || value.endsWith(QLatin1Char('/')))
        value.chop(1);
    if (value != m_initialDir)
        m_initialDir = value;
}

bool TFindFile::canContinue() const
{
    return !Aborted && (MaxFiles == 0 || FoundFiles.size() != MaxFiles);
}

bool TFindFile::Execute()
{
    if (m_running)
        return false;
    m_running = true;
    Aborted = false;
    FoundFiles.clear();
    QStringList visited;
    searchDir(m_initialDir, visited);
    m_running = false;
    return !Aborted;
}

void TFindFile::searchDir(const QString &dir, QStringList &visited)
{
    // A link back to a folder already walked would never end.
    const QString canonical = QFileInfo(dir.isEmpty() ? QStringLiteral("/") : dir).canonicalFilePath();
    if (!canonical.isEmpty()) {
        if (visited.contains(canonical))
            return;
        visited.append(canonical);
    }

    if (OnSearchDir)
        OnSearchDir(*this, dir);
    letEventsRun();

    const QDir listing(dir.isEmpty() ? QStringLiteral("/") : dir);
    const bool hidden = Options & foHiddenFiles;
    const QDir::Filters common = hidden ? QDir::Hidden : QDir::Filters();
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    const QString prefix = dir + QLatin1Char('/');

    const QRegularExpression pattern = patternRegex(FileToSearch);
    const QFileInfoList files = listing.entryInfoList(QDir::Files | common, order);
    for (const QFileInfo &info : files) {
        if (!canContinue())
            break;
        const QString name = info.fileName();
        if (!pattern.match(name).hasMatch())
            continue;
        const QString text = (Options & foIncludePath) ? prefix + name : name;
        // Hidden files were left out by the listing itself; read-only ones are listed but not accepted.
        if (!isReadOnly(info) || (Options & foReadOnlyFiles))
            FoundFiles.append(text);
        if (OnFound)
            OnFound(*this, text);
        letEventsRun();
    }

    if (!(Options & foRecursiveDir))
        return;
    const QFileInfoList dirs = listing.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | common, order);
    for (const QFileInfo &info : dirs) {
        if (!canContinue())
            break;
        searchDir(prefix + info.fileName(), visited);
    }
}
