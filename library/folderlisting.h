#pragma once

#include <QList>
#include <QString>

// A folder found inside a folder of the library. A link (a symbolic link, or on Windows a
// junction) may lead anywhere, also back up the tree, so it is marked.
struct FolderEntry
{
    QString name;
    bool link = false;
};

// The folders inside `folder`, in the order the system lists them. Hidden entries, names
// beginning with "." and anything that is no folder or link to one are left out; a folder
// that cannot be read gives none. Which entries are folders comes with the listing itself
// where the system says so, so that a clip's hundreds of frame files cost no call each on a
// file server; where it does not, a name that is a frame file's ("picture12.jpg") is taken
// for a file without asking. Touches only the file system, so it may run on any thread.
QList<FolderEntry> folderEntries(const QString &folder);
