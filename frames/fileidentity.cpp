/*
 * Builds a file's identity from the attributes its path leads to, with stat on Unix and QFileInfo
 * elsewhere. A missing file and a folder both give nothing.
 */
#include "fileidentity.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#ifdef Q_OS_UNIX

FileIdentity fileIdentityOf(const struct stat &st)
{
    // Seconds and nanoseconds make one number: 5 s and 20 ns give 5000000020.
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1'000'000'000 + qint64(st.st_mtim.tv_nsec)};
}

std::optional<FileIdentity> fileIdentityAt(const QString &path)
{
    struct stat st;
    // stat follows symbolic links, so a link counts as what it points to.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return fileIdentityOf(st);
}

#else

std::optional<FileIdentity> fileIdentityAt(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    // No inode here: the size and the time of the last change tell versions apart.
    return FileIdentity{0, 0, info.size(), info.lastModified().toMSecsSinceEpoch() * 1'000'000};
}

#endif
