#include "framefile.h"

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

FrameFileReader::Result FrameFileReader::read(const QString &path)
{
    m_size = 0;
    m_identity.reset();
    // O_NONBLOCK: opening a pipe must not wait for a writer; fstat below refuses it.
    const FileDescriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT)
            return {Status::Missing, {}};
        return {Status::Failed, systemReason(errno)};
    }
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        return {Status::Failed, systemReason(errno)};
    // Taken before the first byte is read: a change while reading shows as a new version.
    m_identity = fileIdentityOf(st);
    if (S_ISDIR(st.st_mode))
        return {Status::Missing, {}};
    if (!S_ISREG(st.st_mode))
        return {Status::Failed, notRegular()};
    if (st.st_size > MaxFileSize)
        return {Status::Failed, tooLarge(st.st_size)};

    // One byte more than the size, so that a file that grew since fstat is read to its end too.
    const size_t capacity = size_t(st.st_size) + 1;
    if (m_bytes.size() < capacity)
        m_bytes.resize(capacity);
    while (true) {
        const ssize_t n = ::read(file.fd, m_bytes.data() + m_size, m_bytes.size() - m_size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {Status::Failed, systemReason(errno)};
        }
        if (n == 0)
            break;
        m_size += size_t(n);
        if (m_size == m_bytes.size()) {
            if (qint64(m_size) > MaxFileSize)
                return {Status::Failed, tooLarge(qint64(m_size))};
            m_bytes.resize(m_bytes.size() * 2);
        }
    }
    return {Status::Read, {}};
}
