#pragma once

#include <QIcon>
#include <QList>

class QTreeWidget;

// Gives the tree view of the library its look: lines, expand buttons and root lines,
// the glyphs from `glyphs`, hot tracking, the selection hidden without the focus and
// captions that can be edited in place.
void setUpLibraryView(QTreeWidget *view, const QList<QIcon> &glyphs);
