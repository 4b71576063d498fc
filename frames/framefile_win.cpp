#include "framefile.h"

#include "extendedpath.h"

#include <windows.h>

#include <algorithm>

namespace {
QString systemReason(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                : QStringLiteral("System error %1").arg(error);
    LocalFree(text);
    return reason;
}

struct FileHandle
{
    HANDLE handle;
    ~FileHandle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

bool isFolder(const wchar_t *name)
{
    const DWORD attributes = GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
}

// No folder is held on Windows (FolderHandle::Gains): every file is opened by its path.
FrameFileReader::Result FrameFileReader::read(const QString &path, const FolderHandle *)
{
    m_size = 0;
    m_identity.reset();
    // The extended form, so that a frame below a path of more than 260 characters opens too.
    const QString extended = extendedPath(path);
    const auto name = reinterpret_cast<const wchar_t *>(extended.utf16());
    // Shared for everything, so that a file being written or renamed by another program
    // can still be read; what changes meanwhile shows in its identity.
    const FileHandle file{CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return {Status::Missing, {}};
        // A folder does not open as a file; to the existence test it is no frame file.
        if (error == ERROR_ACCESS_DENIED && isFolder(name))
            return {Status::Missing, {}};
        return {Status::Failed, systemReason(error)};
    }
    // Pipes and devices have no end to read to.
    if (GetFileType(file.handle) != FILE_TYPE_DISK)
        return {Status::Failed, notRegular()};
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.handle, &info))
        return {Status::Failed, systemReason(GetLastError())};
    // Taken before the first byte is read: a change while reading shows as a new version.
    m_identity = fileIdentityOf(info);
    const qint64 size = m_identity->size;
    if (size > MaxFileSize)
        return {Status::Failed, tooLarge(size)};

    const size_t opened = size_t(size);
    if (m_bytes.size() < opened + 1)
        m_bytes.resize(opened + 1);
    while (true) {
        const DWORD wanted = DWORD(std::min<size_t>(toRead(opened), 1u << 30));
        DWORD n = 0;
        if (!ReadFile(file.handle, m_bytes.data() + m_size, wanted, &n, nullptr))
            return {Status::Failed, systemReason(GetLastError())};
        if (n == 0)
            break;
        m_size += n;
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
