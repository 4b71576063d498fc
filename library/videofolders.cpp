/*
 * Turns a tree item or a dialog choice into a folder text ending with a separator, ready for a
 * frame name.
 */
#include "videofolders.h"

#include "folderpaths.h"

#include <QDir>
#include <QFileInfo>

QString treeItemFolder(const QString &appPath, const QString &itemPath)
{
    return libraryFolder(appPath) + itemPath + QDir::separator();
}

QString folderToPreselect(const QString &folder)
{
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString chosenVideoFolder(const QString &chosen)
{
    return withSeparator(QDir::toNativeSeparators(chosen));
}
