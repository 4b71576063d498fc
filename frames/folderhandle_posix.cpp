#include "folderhandle.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray nameIn(const QString &folder, const QString &path)
{
    return QFile::encodeName(path.mid(folder.size()));
}
}

FolderHandle::FolderHandle(const QString &folder, int descriptor)
    : m_folder(folder)
    , m_descriptor(descriptor)
{
}

FolderHandle::~FolderHandle()
{
    ::close(m_descriptor);
}

std::unique_ptr<FolderHandle> FolderHandle::open(const QString &folder)
{
    // O_PATH: the folder is found, not opened for reading, so the file system is not
    // asked to open it, and closing it never waits on the server.
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    return std::unique_ptr<FolderHandle>(new FolderHandle(folder, descriptor));
}

std::optional<FileIdentity> FolderHandle::identityOf(const QString &path) const
{
    // Finding the file looks it up on the server whenever the client no longer trusts what
    // it knows of the name, and the server's answer carries the file's attributes: asking
    // for them once more (a plain stat) would cost a second round trip for what the server
    // has just said. Where the client still trusts the name, they are what it learnt when
    // the file was last looked up or opened, which reading a frame ahead did shortly before.
    return fileIdentityAt(m_descriptor, nameIn(m_folder, path).constData(), AT_STATX_DONT_SYNC);
}

int FolderHandle::openFile(const QString &path, int flags) const
{
    return ::openat(m_descriptor, nameIn(m_folder, path).constData(), flags);
}
