#include "librarytree.h"

#include "libraryfolders.h"

#include <QDir>
#include <QList>
#include <QStringList>
#include <QTreeWidget>

namespace {

// Builds the items of a whole subtree apart from the view, so that the view takes each
// level in one insertion instead of one per folder.
QList<QTreeWidgetItem *> libraryItems(const QList<LibraryFolder> &folders, LibraryGlyph glyph)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(folders.size());
    for (const LibraryFolder &folder : folders) {
        QTreeWidgetItem *item = libraryItem(folder.name, glyph);
        item->addChildren(libraryItems(folder.below, BelowGlyph));
        items.append(item);
    }
    return items;
}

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
    fillLibraryTree(view, readLibraryFolders(folder));
}

void Unterverzeichnisstruktur_Einlesen(QTreeWidget *view, const QString &folder, QTreeWidgetItem *parent)
{
    const UpdatesSuspended suspended(view);
    const QList<QTreeWidgetItem *> items = libraryItems(readLibraryFolders(folder), BelowGlyph);
    parent->addChildren(items);
    expandAll(items);
}

void fillLibraryTree(QTreeWidget *view, const QList<LibraryFolder> &folders)
{
    const UpdatesSuspended suspended(view);
    const QList<QTreeWidgetItem *> items = libraryItems(folders, TopGlyph);
    view->addTopLevelItems(items);
    expandAll(items);
}

QTreeWidgetItem *libraryItem(const QString &name, LibraryGlyph glyph)
{
    // Owned by whichever item or view it is added to.
    auto *item = new QTreeWidgetItem(QStringList{name});
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    item->setData(0, ImageIndexRole, glyph);
    return item;
}

QString SelectedPath(const QTreeWidgetItem *item)
{
    if (const QTreeWidgetItem *parent = item->parent())
        return SelectedPath(parent) + QDir::separator() + item->text(0);
    return item->text(0);
}
