#include "libraryfolders.h"

#include "foldernameorder.h"
#include "folderpaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

namespace {

struct FolderEntry
{
    QString name;
    bool link;
};

// The folders inside `folder` in the order the search returns them. Without QDir::Hidden
// and QDir::System the search skips hidden entries and broken links.
QList<FolderEntry> folderEntries(const QString &folder)
{
    QList<FolderEntry> entries;
    QDirIterator search(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (search.hasNext()) {
        const QFileInfo entry = search.nextFileInfo();
        const QString name = entry.fileName();
        if (!name.startsWith(QLatin1Char('.')))
            entries.append({name, entry.isSymLink() || entry.isJunction()});
    }
    return entries;
}

// A real path below a real path; only the root itself ends with a slash.
QString inside(const QString &realFolder, const QString &name)
{
    return realFolder.endsWith(QLatin1Char('/')) ? realFolder + name : realFolder + QLatin1Char('/') + name;
}

class LibraryReader
{
public:
    explicit LibraryReader(const QString &folder)
        : m_reading{QFileInfo(folder).canonicalFilePath()}
    {
    }

    QList<LibraryFolder> readLevel(const QString &folder)
    {
        const QList<FolderEntry> entries = folderEntries(folder);
        QStringList names;
        names.reserve(entries.size());
        for (const FolderEntry &entry : entries)
            names.append(entry.name);

        QList<LibraryFolder> level;
        for (qsizetype position : m_order.order(names)) {
            const FolderEntry &entry = entries[position];
            LibraryFolder &read = level.emplace_back();
            read.name = entry.name;
            const QString path = folder + entry.name;
            // Only a link can lead to a folder whose real path does not follow from its parent's.
            const QString realPath = entry.link ? QFileInfo(path).canonicalFilePath() : inside(m_reading.last(), entry.name);
            if (!m_reading.contains(realPath)) {
                m_reading.append(realPath);
                read.below = readLevel(withSeparator(path));
                m_reading.removeLast();
            }
        }
        return level;
    }

private:
    FolderNameOrder m_order;
    QStringList m_reading; // real paths of the folders on the way down to the one being read
};

} // namespace

QList<LibraryFolder> readLibraryFolders(const QString &folder)
{
    const QString from = withSeparator(folder);
    return LibraryReader(from).readLevel(from);
}
