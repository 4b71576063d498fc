#include "videofolders.h"

#include "folderpaths.h"
#include "framefile.h"
#include "framenaming.h"

#include <QDir>
#include <QFileInfo>

QString treeItemFolder(const QString &appPath, const QString &itemPath)
{
    return libraryFolder(appPath) + itemPath + QDir::separator();
}

bool holdsFrameZero(const QString &folder)
{
    return frameFileExists(FramePath(folder, 0));
}

QString folderToPreselect(const QString &folder)
{
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString chosenVideoFolder(const QString &chosen)
{
    return withSeparator(QDir::toNativeSeparators(chosen));
}
