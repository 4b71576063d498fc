/*
 * Turns each foldersRead signal into tree rows, finding the parent's row by its number in m_items.
 * A folder's own row must be recorded before its subfolders arrive; the loader sees to that by
 * asking for their listings only after announcing the folder.
 */
#include "librarytreefiller.h"

#include "libraryloader.h"
#include "librarytree.h"

#include <QTreeWidget>

LibraryTreeFiller::LibraryTreeFiller(LibraryLoader *loader, QTreeWidget *view)
    : QObject(view)
    , m_view(view)
{
    connect(loader, &LibraryLoader::foldersRead, this, &LibraryTreeFiller::addRows);
}

void LibraryTreeFiller::addRows(quint64 parent, const QList<LibraryRow> &rows)
{
    QTreeWidgetItem *below = nullptr;
    if (parent == 0) {
        // A new read starts from the top: the rows of an earlier one are gone with the view's.
        m_items.clear();
    } else {
        below = m_items.value(parent);
        if (!below)
            return;
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const LibraryRow &row : rows) {
        QTreeWidgetItem *item = libraryItem(row.name, below ? BelowGlyph : TopGlyph);
        items.append(item);
        m_items.insert(row.id, item);
    }
    if (below)
        below->addChildren(items);
    else
        m_view->addTopLevelItems(items);
    // Expansion has to follow the insertion, because setExpanded does nothing on an item that has
    // no view.
    for (QTreeWidgetItem *item : std::as_const(items))
        item->setExpanded(true);
}
