#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Which file a path led to and which version of it: a frame read ahead of its tick is
// shown only if the path still leads to the same file, unchanged since it was read.
struct FileIdentity
{
    quint64 volume = 0;    // the device (POSIX) or the volume's serial number (Windows)
    quint64 file = 0;      // the inode (POSIX) or the file index (Windows) on that volume
    qint64 size = 0;
    qint64 modifiedNs = 0; // the time of the last write, in nanoseconds; only ever compared

    bool operator==(const FileIdentity &) const = default;
};

// The file a path leads to now, or nothing when there is none or it is a folder:
// the existence test that comes before every load.
std::optional<FileIdentity> fileIdentityAt(const QString &path);

#ifdef Q_OS_WIN
struct _BY_HANDLE_FILE_INFORMATION;
// The identity of a file GetFileInformationByHandle() described.
FileIdentity fileIdentityOf(const _BY_HANDLE_FILE_INFORMATION &info);
#else
struct statx;
// The identity of a file statx() described.
FileIdentity fileIdentityOf(const struct statx &st);
// The existence test of `name` in the folder open as the descriptor `folder` (or AT_FDCWD),
// as statx() with `flags` finds it.
std::optional<FileIdentity> fileIdentityAt(int folder, const char *name, int flags);
#endif
