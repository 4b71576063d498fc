#include "folderlisting.h"

#include "framenaming.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
struct Listing
{
    DIR *dir;
    ~Listing()
    {
        if (dir)
            ::closedir(dir);
    }
};

bool isFolder(int at, const char *name, int flags)
{
    struct stat st;
    return ::fstatat(at, name, &st, flags) == 0 && S_ISDIR(st.st_mode);
}

bool isLink(int at, const char *name)
{
    struct stat st;
    return ::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}
}

QList<FolderEntry> folderEntries(const QString &folder)
{
    QList<FolderEntry> entries;
    const Listing listing{::opendir(QFile::encodeName(folder).constData())};
    if (!listing.dir)
        return entries;
    const int at = ::dirfd(listing.dir);
    while (const dirent *entry = ::readdir(listing.dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.')
            continue;
        bool link = false;
        bool folder = false;
        switch (entry->d_type) {
        case DT_DIR:
            folder = true;
            break;
        case DT_LNK:
            // A link counts where it leads; a broken one leads nowhere.
            link = true;
            folder = isFolder(at, name, 0);
            break;
        case DT_UNKNOWN:
            // Some file systems leave the kind to a stat of the entry (sshfs, for a listing
            // it serves from its cache). A clip's frames are files by their very names: a
            // listing of hundreds of them costs no stat each.
            if (frameNumberFromFileName(QFile::decodeName(name)))
                break;
            link = isLink(at, name);
            folder = isFolder(at, name, 0);
            break;
        default:
            break;
        }
        if (folder)
            entries.append({QFile::decodeName(name), link});
    }
    return entries;
}
