/*
 * Builds file identities from statx attributes. The test by path runs through the test by folder
 * descriptor, so both treat failures and folders alike.
 */
#include "fileidentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

FileIdentity fileIdentityOf(const struct statx &st)
{
    return FileIdentity{quint64(makedev(st.stx_dev_major, st.stx_dev_minor)), quint64(st.stx_ino), qint64(st.stx_size),
                        qint64(st.stx_mtime.tv_sec) * 1'000'000'000 + qint64(st.stx_mtime.tv_nsec)};
}

std::optional<FileIdentity> fileIdentityAt(int folder, const char *name, int flags)
{
    struct statx st;
    if (::statx(folder, name, flags, STATX_BASIC_STATS, &st) != 0 || S_ISDIR(st.stx_mode))
        return std::nullopt;
    return fileIdentityOf(st);
}

std::optional<FileIdentity> fileIdentityAt(const QString &path)
{
    // AT_FDCWD makes a relative path start from the current directory; an absolute path ignores
    // it.
    return fileIdentityAt(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_SYNC_AS_STAT);
}
