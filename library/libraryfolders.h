#pragma once

#include <QList>
#include <QString>

// A folder of the library and every folder below it, in the order the tree shows them.
struct LibraryFolder
{
    QString name;
    QList<LibraryFolder> below;
};

// Reads the folders inside `folder` and every folder below them, each level in the
// library's order. Hidden folders, names beginning with "." and anything that is no folder
// are left out; a folder that cannot be read gives an empty level. A folder link that
// leads back to a folder being read above it is kept but not entered. Touches only the
// file system, so it may run on any thread.
QList<LibraryFolder> readLibraryFolders(const QString &folder);
