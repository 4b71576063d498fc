#pragma once

#include "fileidentity.h"

#include <QString>

#include <memory>
#include <optional>

// A folder held open, so that the files in it are found from it rather than from the top
// of their path. A file server that caches nothing (a FUSE mount, NFS with noac) is asked
// about every folder on a path each time the path is used; in a folder held open it is
// asked about the file alone.
//
// Windows asks a file server for a whole path in one request, so nothing is gained there:
// no folder is held, and every file is found by its path.
class FolderHandle
{
public:
#ifdef Q_OS_WIN
    static constexpr bool Gains = false;
#else
    static constexpr bool Gains = true;
#endif

    // The folder at `folder` (ending with the separator), or nothing where it is not a
    // folder that can be opened. With `before`, an earlier opening of the same folder, the
    // kind of its file system is taken from that one rather than asked of the server again.
    static std::unique_ptr<FolderHandle> open(const QString &folder, const FolderHandle *before = nullptr);
    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    // Whether `path` names a file directly in `folder` (ending with the separator).
    static bool liesIn(const QString &path, const QString &folder);
    bool holds(const QString &path) const { return liesIn(path, m_folder); }

    // The existence test of the file at `path`, which lies in this folder: as
    // fileIdentityAt, with the attributes that finding the file brought.
    std::optional<FileIdentity> identityOf(const QString &path) const;
#ifndef Q_OS_WIN
    // Opens the file at `path`, which lies in this folder, as open(2) does.
    int openFile(const QString &path, int flags) const;
    // How statx(2) is to take the attributes of a file found here, or opened from here:
    // from the finding itself where that brings them afresh, else from the server.
    int statFlags() const { return m_statFlags; }
    // Those flags for a folder on a file system of the kind `kind` (statfs(2)'s f_type).
    static int statFlagsFor(qint64 kind);
#endif

private:
    FolderHandle(const QString &folder, int descriptor, int statFlags);

    QString m_folder;
    int m_descriptor;
    int m_statFlags;
};
