#include "framefile.h"

#include "folderhandle.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct FileDescriptor
{
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
}

FrameFileReader::Result FrameFileReader::read(const QString &path, const FolderHandle *in)
{
    m_size = 0;
    m_identity.reset();
    // O_NONBLOCK: opening a pipe must not wait for a writer; the test below refuses it.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    const FileDescriptor file{in ? in->openFile(path, flags) : ::open(QFile::encodeName(path).constData(), flags)};
    if (file.fd < 0) {
        if (errno == ENOENT)
            return {Status::Missing, {}};
        return {Status::Failed, systemReason(errno)};
    }
    // In a held folder, as the test of its tick takes them there (FolderHandle::identityOf);
    // elsewhere as fstat(2) has them.
    struct statx st;
    if (::statx(file.fd, "", AT_EMPTY_PATH | (in ? in->statFlags() : AT_STATX_SYNC_AS_STAT), STATX_BASIC_STATS, &st) != 0)
        return {Status::Failed, systemReason(errno)};
    // Taken before the first byte is read: a change while reading shows as a new version.
    m_identity = fileIdentityOf(st);
    if (S_ISDIR(st.stx_mode))
        return {Status::Missing, {}};
    if (!S_ISREG(st.stx_mode))
        return {Status::Failed, notRegular()};
    if (qint64(st.stx_size) > MaxFileSize)
        return {Status::Failed, tooLarge(qint64(st.stx_size))};

    const size_t opened = size_t(st.stx_size);
    if (m_bytes.size() < opened + 1)
        m_bytes.resize(opened + 1);
    while (true) {
        const ssize_t n = ::read(file.fd, m_bytes.data() + m_size, toRead(opened));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {Status::Failed, systemReason(errno)};
        }
        if (n == 0)
            break;
        m_size += size_t(n);
        if (m_size == opened)
            break;
        if (m_size == m_bytes.size()) {
            if (qint64(m_size) > MaxFileSize)
                return {Status::Failed, tooLarge(qint64(m_size))};
            m_bytes.resize(m_bytes.size() * 2);
        }
    }
    return {Status::Read, {}};
}
