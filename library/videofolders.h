#pragma once

#include <QString>

#include <optional>

class QTreeWidgetItem;

// The folder with a path separator at its end, added only where it is missing.
QString withSeparator(const QString &folder);

// AppPath + "save" + separator: the library, read into the tree and preselected in the folder dialog.
QString libraryFolder(const QString &appPath);

// The folder of a tree item, if it holds frame 0 and so can be opened as a video.
std::optional<QString> treeVideoFolder(const QString &appPath, const QTreeWidgetItem *item);

// What the folder dialog preselects: the folder if it exists, else nothing.
QString folderToPreselect(const QString &folder);

// The folder chosen in the folder dialog as a video folder: native separators, one at the end.
QString chosenVideoFolder(const QString &chosen);
