#include "fileidentity.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

FileIdentity fileIdentityOf(const struct stat &st)
{
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1'000'000'000 + qint64(st.st_mtim.tv_nsec)};
}

FileIdentity fileIdentityOf(const struct statx &st)
{
    return FileIdentity{quint64(makedev(st.stx_dev_major, st.stx_dev_minor)), quint64(st.stx_ino), qint64(st.stx_size),
                        qint64(st.stx_mtime.tv_sec) * 1'000'000'000 + qint64(st.stx_mtime.tv_nsec)};
}

std::optional<FileIdentity> fileIdentityAt(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return fileIdentityOf(st);
}
