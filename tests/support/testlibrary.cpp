/*
 * Builds folder trees, empty files and links on disk for library tests, and reads a tree widget
 * back as slash-separated paths. Those paths have the same form as the ones the folder makers
 * take, so what was created and what is displayed can be compared as string lists. Two recursive
 * helpers do the walking: one gathers every path, the other follows a single path down.
 */
#include "testlibrary.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace TestLibrary {

namespace {

void collect(const QTreeWidgetItem *item, const QString &above, QStringList &paths)
{
    const QString path = above.isEmpty() ? item->text(0) : above + QLatin1Char('/') + item->text(0);
    // A parent is added before its children, so the list follows the tree from top to bottom.
    paths.append(path);
    for (int child = 0; child < item->childCount(); ++child)
        collect(item->child(child), path, paths);
}

QTreeWidgetItem *find(QTreeWidgetItem *item, const QStringList &names, int depth)
{
    // depth stays a valid index: the search goes deeper only when this name matched and was not
    // the last.
    if (item->text(0) != names[depth])
        return nullptr;
    if (depth == names.size() - 1)
        return item;
    for (int child = 0; child < item->childCount(); ++child) {
        // A branch that matches but leads nowhere does not end the search; a sibling with the same
        // text is tried next.
        if (QTreeWidgetItem *found = find(item->child(child), names, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

bool makeFolders(const QString &root, const QStringList &paths)
{
    for (const QString &path : paths) {
        // mkpath also makes missing parents and accepts a folder that already exists, so the paths
        // may overlap.
        if (!QDir(root).mkpath(path))
            return false;
    }
    return true;
}

QStringList campaignFolders(int years, int campaigns, int runs)
{
    QStringList paths;
    paths.reserve(years * campaigns * runs);
    for (int year = 2016; year < 2016 + years; ++year) {
        for (int campaign = 1; campaign <= campaigns; ++campaign) {
            const QString campaignName = QStringLiteral("%1-c%2").arg(year).arg(campaign, 2, 10, QLatin1Char('0'));
            // Year 2016, campaign 3 and run 7 give 2016/2016-c03/2016-c03-r007. The zero padding
            // makes sorting by text agree with numeric order up to 99 campaigns and 999 runs.
            for (int run = 1; run <= runs; ++run)
                paths.append(QStringLiteral("%1/%2/%2-r%3").arg(year).arg(campaignName).arg(run, 3, 10, QLatin1Char('0')));
        }
    }
    return paths;
}

bool makeFiles(const QString &root, const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile file(root + QLatin1Char('/') + path);
        // Opening for writing is enough to create an empty file, and it empties an existing one.
        // The parent folder must already be there.
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

bool makeLink(const QString &root, const QString &link, const QString &target)
{
#ifdef Q_OS_UNIX
    // QFile::link makes the target absolute; a relative target keeps the link true when moved.
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root + QLatin1Char('/') + link).constData()) == 0;
#else
    // The target is resolved against root here, while a symbolic link resolves it from the link's
    // own folder; a relative target means the same in both only for a link directly in root.
    return QFile::link(QDir(root).absoluteFilePath(target), root + QLatin1Char('/') + link);
#endif
}

QStringList itemPaths(const QTreeWidget &view)
{
    QStringList paths;
    for (int top = 0; top < view.topLevelItemCount(); ++top)
        collect(view.topLevelItem(top), QString(), paths);
    return paths;
}

QTreeWidgetItem *findItem(const QTreeWidget &view, const QString &path)
{
    // An empty path splits into one empty name, so it can match only a top-level item without
    // text.
    const QStringList names = path.split(QLatin1Char('/'));
    for (int top = 0; top < view.topLevelItemCount(); ++top) {
        if (QTreeWidgetItem *found = find(view.topLevelItem(top), names, 0))
            return found;
    }
    return nullptr;
}

int itemCount(const QTreeWidget &view)
{
    return int(itemPaths(view).size());
}

bool platformTakesName(const QString &name)
{
#ifdef Q_OS_WIN
    // A forward slash is not refused, while control characters below 32 and the backslash are.
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 32 || QStringView(u"<>:\"|?*\\").contains(c); });
#else
    Q_UNUSED(name);
    return true;
#endif
}

}
