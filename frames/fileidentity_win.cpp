#include "fileidentity.h"

#include "extendedpath.h"

#include <windows.h>

namespace {
quint64 joined(DWORD high, DWORD low)
{
    return (quint64(high) << 32) | low;
}

// FILETIME counts 100 ns steps.
qint64 nanoseconds(const FILETIME &time)
{
    return qint64(joined(time.dwHighDateTime, time.dwLowDateTime)) * 100;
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
}

FileIdentity fileIdentityOf(const BY_HANDLE_FILE_INFORMATION &info)
{
    return FileIdentity{info.dwVolumeSerialNumber, joined(info.nFileIndexHigh, info.nFileIndexLow),
                        qint64(joined(info.nFileSizeHigh, info.nFileSizeLow)), nanoseconds(info.ftLastWriteTime)};
}

std::optional<FileIdentity> fileIdentityAt(const QString &path)
{
    const QString extended = extendedPath(path);
    const auto name = reinterpret_cast<const wchar_t *>(extended.utf16());
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(name, GetFileExInfoStandard, &data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // Only the attributes are asked for, and every kind of sharing allowed, so that a file
    // another program has open is still seen.
    const FileHandle file{CreateFileW(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr)};
    BY_HANDLE_FILE_INFORMATION info;
    if (file.handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file.handle, &info))
        return fileIdentityOf(info);
    // A file that may not even be looked into is there all the same: reading it fails
    // with the system's reason, which the error box shows.
    return FileIdentity{0, 0, qint64(joined(data.nFileSizeHigh, data.nFileSizeLow)), nanoseconds(data.ftLastWriteTime)};
}
