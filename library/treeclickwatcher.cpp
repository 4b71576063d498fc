#include "treeclickwatcher.h"

#include <QAbstractItemView>
#include <QMouseEvent>

TreeClickWatcher::TreeClickWatcher(QAbstractItemView *view)
    : QObject(view)
    , m_view(view)
{
    view->viewport()->installEventFilter(this);
}

bool TreeClickWatcher::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The view would clear its selection on a press that hits no item.
        return !m_view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid();
    case QEvent::MouseButtonRelease:
        // The view of a single selection selects on the press, so by the release the
        // selection the click made is in place.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            emit clicked();
        return false;
    default:
        return false;
    }
}
