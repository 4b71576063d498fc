#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Which file a path led to and which version of it: a frame read ahead of its tick is
// shown only if the path still leads to the same file, unchanged since it was read.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // nanoseconds since the epoch

    bool operator==(const FileIdentity &) const = default;
};

// The file a path leads to now, or nothing when there is none or it is a folder:
// the existence test that comes before every load.
std::optional<FileIdentity> fileIdentityAt(const QString &path);

#ifdef Q_OS_UNIX
struct stat;
// The identity of a file stat() or fstat() described.
FileIdentity fileIdentityOf(const struct stat &st);
#endif
