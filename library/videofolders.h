#pragma once

#include <QString>

// Which folder each way of opening a clip opens.

// The folder of the tree item whose path below "save" is `itemPath`:
// AppPath + "save" + separator + itemPath + separator.
QString treeItemFolder(const QString &appPath, const QString &itemPath);

// What the folder dialog preselects: the folder if it exists, else nothing.
QString folderToPreselect(const QString &folder);

// The folder chosen in the folder dialog as a video folder: native separators, one at the end.
QString chosenVideoFolder(const QString &chosen);
