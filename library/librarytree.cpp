#include "librarytree.h"

#include "foldernameorder.h"
#include "folderpaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTreeWidget>

namespace {

struct FolderEntry
{
    QString name;
    bool link;
};

// The folders inside `folder` in the order the search returns them. Without QDir::Hidden
// and QDir::System the search skips hidden entries and broken links.
QList<FolderEntry> folderEntries(const QString &folder)
{
    QList<FolderEntry> entries;
    QDirIterator search(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (search.hasNext()) {
        const QFileInfo entry = search.nextFileInfo();
        const QString name = entry.fileName();
        if (!name.startsWith(QLatin1Char('.')))
            entries.append({name, entry.isSymLink() || entry.isJunction()});
    }
    return entries;
}

// A real path below a real path; only the root itself ends with a slash.
QString inside(const QString &realFolder, const QString &name)
{
    return realFolder.endsWith(QLatin1Char('/')) ? realFolder + name : realFolder + QLatin1Char('/') + name;
}

// Builds the items of a whole subtree apart from the view, so that the view takes each
// level in one insertion instead of one per folder.
class LibraryReader
{
public:
    explicit LibraryReader(const QString &folder)
        : m_reading{QFileInfo(folder).canonicalFilePath()}
    {
    }

    QList<QTreeWidgetItem *> readLevel(const QString &folder, LibraryGlyph glyph)
    {
        const QList<FolderEntry> entries = folderEntries(folder);
        QStringList names;
        names.reserve(entries.size());
        for (const FolderEntry &entry : entries)
            names.append(entry.name);

        QList<QTreeWidgetItem *> items;
        for (qsizetype position : m_order.order(names)) {
            const FolderEntry &entry = entries[position];
            auto *item = new QTreeWidgetItem(QStringList{entry.name});
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
            item->setData(0, ImageIndexRole, glyph);
            const QString path = folder + entry.name;
            // Only a link can lead to a folder whose real path does not follow from its parent's.
            const QString realPath = entry.link ? QFileInfo(path).canonicalFilePath() : inside(m_reading.last(), entry.name);
            if (!m_reading.contains(realPath)) {
                m_reading.append(realPath);
                item->addChildren(readLevel(withSeparator(path), BelowGlyph));
                m_reading.removeLast();
            }
            items.append(item);
        }
        return items;
    }

private:
    FolderNameOrder m_order;
    QStringList m_reading; // real paths of the folders on the way down to the one being read
};

void expandSubtree(QTreeWidgetItem *item)
{
    // Right after an insertion the view lays itself out later anyway, so each
    // expansion is only noted, not laid out one by one.
    item->setExpanded(true);
    for (int child = 0; child < item->childCount(); ++child)
        expandSubtree(item->child(child));
}

void expandAll(const QList<QTreeWidgetItem *> &items)
{
    for (QTreeWidgetItem *item : items)
        expandSubtree(item);
}

class UpdatesSuspended
{
public:
    explicit UpdatesSuspended(QWidget *widget)
        : m_widget(widget)
        , m_wasEnabled(widget->updatesEnabled())
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~UpdatesSuspended() { m_widget->setUpdatesEnabled(m_wasEnabled); }
    UpdatesSuspended(const UpdatesSuspended &) = delete;
    UpdatesSuspended &operator=(const UpdatesSuspended &) = delete;

private:
    QWidget *m_widget;
    bool m_wasEnabled;
};

} // namespace

void Verzeichnisstruktur_Einlesen(QTreeWidget *view, const QString &folder, QTreeWidgetItem *)
{
    const UpdatesSuspended suspended(view);
    const QString from = withSeparator(folder);
    const QList<QTreeWidgetItem *> items = LibraryReader(from).readLevel(from, TopGlyph);
    view->addTopLevelItems(items);
    expandAll(items);
}

void Unterverzeichnisstruktur_Einlesen(QTreeWidget *view, const QString &folder, QTreeWidgetItem *parent)
{
    const UpdatesSuspended suspended(view);
    const QString from = withSeparator(folder);
    const QList<QTreeWidgetItem *> items = LibraryReader(from).readLevel(from, BelowGlyph);
    parent->addChildren(items);
    expandAll(items);
}

QString SelectedPath(const QTreeWidgetItem *item)
{
    if (const QTreeWidgetItem *parent = item->parent())
        return SelectedPath(parent) + QDir::separator() + item->text(0);
    return item->text(0);
}
