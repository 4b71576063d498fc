#include "folderlisting.h"

#include "extendedpath.h"

#include <windows.h>

QList<FolderEntry> folderEntries(const QString &folder)
{
    QList<FolderEntry> entries;
    QString pattern = extendedPath(folder);
    if (!pattern.endsWith(QLatin1Char('\\')))
        pattern += QLatin1Char('\\');
    pattern += QLatin1Char('*');
    // The basic find data leaves out the short names, and a large fetch asks a file server
    // for many entries a round trip.
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(reinterpret_cast<const wchar_t *>(pattern.utf16()), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const DWORD attributes = found.dwFileAttributes;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            continue;
        const QString name = QString::fromWCharArray(found.cFileName);
        if (!name.startsWith(QLatin1Char('.')))
            entries.append({name, (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}
