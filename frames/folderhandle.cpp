/*
 * Compares text only; a separator after the folder's own means a deeper file.
 */
#include "folderhandle.h"

#include <QDir>

bool FolderHandle::liesIn(const QString &path, const QString &folder)
{
    return path.size() > folder.size() && path.startsWith(folder) && path.indexOf(QDir::separator(), folder.size()) < 0;
}
