#include "folderhandle.h"

#include <QFile>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {
QByteArray nameIn(const QString &folder, const QString &path)
{
    return QFile::encodeName(path.mid(folder.size()));
}
}

// On a FUSE mount the kernel looks a name up on the server again as soon as it stops
// trusting it (FUSE servers such as sshfs trust a name no longer than its attributes), and
// the answer carries the file's attributes: asking for them once more, as a plain stat does,
// would cost a second round trip for what the server has just said. NFS trusts a name for
// as long as its folder is unchanged and asks nothing about the file, so a frame rewritten
// in place would keep its old attributes there: everywhere else they are taken as stat(2)
// takes them. On a local disk both are the same.
int FolderHandle::statFlagsFor(qint64 kind)
{
    return kind == FUSE_SUPER_MAGIC ? AT_STATX_DONT_SYNC : AT_STATX_SYNC_AS_STAT;
}

FolderHandle::FolderHandle(const QString &folder, int descriptor, int statFlags)
    : m_folder(folder)
    , m_descriptor(descriptor)
    , m_statFlags(statFlags)
{
}

FolderHandle::~FolderHandle()
{
    ::close(m_descriptor);
}

std::unique_ptr<FolderHandle> FolderHandle::open(const QString &folder, const FolderHandle *before)
{
    // O_PATH: the folder is found, not opened for reading, so the file system is not
    // asked to open it, and closing it never waits on the server.
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    int statFlags = AT_STATX_SYNC_AS_STAT;
    if (before) {
        statFlags = before->m_statFlags;
    } else if (struct statfs fs; ::fstatfs(descriptor, &fs) == 0) {
        statFlags = statFlagsFor(qint64(fs.f_type));
    }
    return std::unique_ptr<FolderHandle>(new FolderHandle(folder, descriptor, statFlags));
}

std::optional<FileIdentity> FolderHandle::identityOf(const QString &path) const
{
    return fileIdentityAt(m_descriptor, nameIn(m_folder, path).constData(), m_statFlags);
}

int FolderHandle::openFile(const QString &path, int flags) const
{
    return ::openat(m_descriptor, nameIn(m_folder, path).constData(), flags);
}
