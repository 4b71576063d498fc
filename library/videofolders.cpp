#include "videofolders.h"

#include "framefile.h"
#include "librarytree.h"

#include <QDir>
#include <QFileInfo>

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

QString libraryFolder(const QString &appPath)
{
    return appPath + QStringLiteral("save") + QDir::separator();
}

std::optional<QString> treeVideoFolder(const QString &appPath, const QTreeWidgetItem *item)
{
    if (!item)
        return std::nullopt;
    const QString folder = libraryFolder(appPath) + SelectedPath(item) + QDir::separator();
    if (!frameFileExists(folder + QStringLiteral("picture0.jpg")))
        return std::nullopt;
    return folder;
}

QString folderToPreselect(const QString &folder)
{
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString chosenVideoFolder(const QString &chosen)
{
    return withSeparator(QDir::toNativeSeparators(chosen));
}
