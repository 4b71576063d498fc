/*
 * Joins folder texts by plain concatenation, so appPath must already end with a separator.
 */
#include "folderpaths.h"

#include "framefile.h"
#include "framenaming.h"

#include <QDir>

QString withSeparator(const QString &folder)
{
    // An empty text has no separator at its end, so it comes back as a separator alone.
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

QString libraryFolder(const QString &appPath)
{
    return appPath + QStringLiteral("save") + QDir::separator();
}

QString tempFolder(const QString &appPath)
{
    return appPath + QStringLiteral("temp") + QDir::separator();
}

bool holdsFrameZero(const QString &folder)
{
    return frameFileExists(FramePath(folder, 0));
}
