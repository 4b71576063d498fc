#include "libraryview.h"

#include "libraryitemdelegate.h"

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
