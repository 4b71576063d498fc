/*
 * Reads a folder tree depth first into nested LibraryFolder values. readLibraryFolders resolves
 * the starting folder once; readBelow then calls readLibraryLevel for each level and itself for
 * each entry that may be entered. The whole recursion shares one list of real paths, which ends
 * with the folder being read.
 */
#include "libraryfolders.h"

#include "folderlisting.h"
#include "foldernameorder.h"
#include "folderpaths.h"

#include <QFileInfo>

namespace {

// A real path below a real path; only the root itself ends with a slash.
QString inside(const QString &realFolder, const QString &name)
{
    return realFolder.endsWith(QLatin1Char('/')) ? realFolder + name : realFolder + QLatin1Char('/') + name;
}

QList<LibraryFolder> readBelow(const QString &folder, const QString &realFolder, QStringList &above, const FolderNameOrder &order)
{
    QList<LibraryFolder> level;
    for (const LevelEntry &entry : readLibraryLevel(folder, realFolder, above, order)) {
        LibraryFolder &read = level.emplace_back();
        read.name = entry.name;
        if (!entry.enter)
            continue;
        // Added for the descent and removed right after it, so that a sibling is never mistaken
        // for a folder above: two links side by side to one folder elsewhere are both entered.
        above.append(entry.realPath);
        read.below = readBelow(withSeparator(folder + entry.name), entry.realPath, above, order);
        above.removeLast();
    }
    return level;
}

} // namespace

QList<LevelEntry> readLibraryLevel(const QString &folder, const QString &realFolder, const QStringList &above,
                                   const FolderNameOrder &order)
{
    const QList<FolderEntry> entries = folderEntries(folder);
    QStringList names;
    names.reserve(entries.size());
    for (const FolderEntry &entry : entries)
        names.append(entry.name);

    QList<LevelEntry> level;
    level.reserve(entries.size());
    // Sorting yields positions instead of names, so each name stays paired with its link flag.
    for (qsizetype position : order.order(names)) {
        const FolderEntry &entry = entries[position];
        // Only a link can lead to a folder whose real path does not follow from its parent's.
        const QString realPath = entry.link ? realFolderPath(withSeparator(folder) + entry.name) : inside(realFolder, entry.name);
        // Only a link can come out empty here, as inside() always gives a path.
        if (realPath.isEmpty())
            continue;
        level.append({entry.name, realPath, !above.contains(realPath)});
    }
    return level;
}

QString realFolderPath(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

QList<LibraryFolder> readLibraryFolders(const QString &folder)
{
    const QString from = withSeparator(folder);
    QStringList above{realFolderPath(from)};
    return readBelow(from, above.first(), above, FolderNameOrder());
}
