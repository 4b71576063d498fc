/*
 * Implements the folder handle where none is ever held: opening gives null, so callers must expect
 * that, and the existence test uses the whole path.
 */
#include "folderhandle.h"

// Never made: see Gains.
FolderHandle::FolderHandle(const QString &folder, int descriptor, int statFlags)
    : m_folder(folder)
    , m_descriptor(descriptor)
    , m_statFlags(statFlags)
{
}

FolderHandle::~FolderHandle() = default;

std::unique_ptr<FolderHandle> FolderHandle::open(const QString &, const FolderHandle *)
{
    return nullptr;
}

std::optional<FileIdentity> FolderHandle::identityOf(const QString &path) const
{
    return fileIdentityAt(path);
}
