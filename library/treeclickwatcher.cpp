#include "treeclickwatcher.h"

#include <QAbstractItemView>
#include <QMouseEvent>

TreeClickWatcher::TreeClickWatcher(QAbstractItemView *view)
    : QObject(view)
{
    view->viewport()->installEventFilter(this);
}

bool TreeClickWatcher::eventFilter(QObject *, QEvent *event)
{
    // The view of a single selection selects on the press, so by the release the
    // selection the click made is in place.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        emit clicked();
    return false;
}
