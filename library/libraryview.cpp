#include "libraryview.h"

#include "libraryitemdelegate.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeWidget>

void setUpLibraryView(QTreeWidget *view, const QList<QIcon> &glyphs)
{
    // The Windows style draws the dotted lines and the boxed expand buttons of a
    // classic tree; most other styles draw arrows only.
    if (QStyle *lines = QStyleFactory::create(QStringLiteral("Windows"))) {
        lines->setParent(view);
        view->setStyle(lines);
    }
    // One column as wide as its widest item, so that deep folders scroll into view
    // instead of being cut off at the edge.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view->setRootIsDecorated(true);
    view->setItemsExpandable(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setIconSize(QSize(16, 16));
    // Every row holds one line of text and one glyph, so the view need not measure each.
    view->setUniformRowHeights(true);
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    view->setItemDelegate(new LibraryItemDelegate(glyphs, view));
}
