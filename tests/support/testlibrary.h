#pragma once

#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// Builds folder trees for the library tests and reads back what a tree view shows.
namespace TestLibrary {

// Creates every folder of `paths` (relative to `root`, "/" between names) with its parents.
bool makeFolders(const QString &root, const QStringList &paths);

// A reviewer's library as makeFolders takes it: `years` years from 2016 on, each with
// `campaigns` campaigns of `runs` runs, named after the folders above them
// ("2021/2021-c01/2021-c01-r001"); only the runs are listed, their parents come with them.
QStringList campaignFolders(int years, int campaigns, int runs);

// Creates an empty file at each of `paths`, relative to `root`.
bool makeFiles(const QString &root, const QStringList &paths);

// Creates the symbolic link `link` (relative to `root`) that holds `target` as it stands.
bool makeLink(const QString &root, const QString &link, const QString &target);

// Whether this platform's file systems take `name` for a folder: Windows takes none of
// < > : " | ? * \ and no control character.
bool platformTakesName(const QString &name);

// Every item of the view, depth-first, as its captions from the top joined by "/".
QStringList itemPaths(const QTreeWidget &view);

// The item that itemPaths would list as `path`, or nullptr.
QTreeWidgetItem *findItem(const QTreeWidget &view, const QString &path);

// How many items the view holds at all levels.
int itemCount(const QTreeWidget &view);

}
