#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class FolderNameOrder;

// A folder of the library and every folder below it, in the order the tree shows them.
struct LibraryFolder
{
    QString name;
    QList<LibraryFolder> below;
};

// One folder found inside a folder of the library, in the library's order.
struct LevelEntry
{
    QString name;
    QString realPath; // where it really is, links resolved
    bool enter;       // false for a link back to a folder being read above it
};

// The folders inside `folder`, whose real path is `realFolder`, in the library's `order`:
// hidden folders, names beginning with "." and anything that is no folder are left out, and
// so are links that lead nowhere. `above` holds the real paths of `folder` and of every
// folder above it: a link that leads back to one of them is kept but not to be entered, so
// that reading never goes round in circles. Touches only the file system, so it may run on
// any thread.
QList<LevelEntry> readLibraryLevel(const QString &folder, const QString &realFolder, const QStringList &above,
                                   const FolderNameOrder &order);

// Where `folder` really is, links resolved; empty when it is not there.
QString realFolderPath(const QString &folder);

// Reads the folders inside `folder` and every folder below them, one after the other on
// the calling thread, each level as readLibraryLevel reads it.
QList<LibraryFolder> readLibraryFolders(const QString &folder);
