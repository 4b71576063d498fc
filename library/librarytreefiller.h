#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class LibraryLoader;
class QTreeWidget;
class QTreeWidgetItem;
struct LibraryRow;

// Puts the library into the tree view as the loader reads it: each folder's folders as
// rows below its own, in the library's order, each expanded and with the glyph of its
// level, as soon as they are read. A row on show can be clicked while the folders below are
// still on their way.
class LibraryTreeFiller : public QObject
{
    Q_OBJECT

public:
    LibraryTreeFiller(LibraryLoader *loader, QTreeWidget *view);

private:
    void addRows(quint64 parent, const QList<LibraryRow> &rows);

    QTreeWidget *m_view;
    QHash<quint64, QTreeWidgetItem *> m_items; // the rows of the read going on, by number
};
