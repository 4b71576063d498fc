#pragma once

#include <QObject>

class QAbstractItemView;

// Reports every left click anywhere in an item view: on an item, on an expand button
// and on empty space alike, unlike the view's own clicked(), which needs an item.
// A press beside the items leaves the selection as it is, so that such a click
// still has the selected item to act on.
class TreeClickWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TreeClickWatcher(QAbstractItemView *view);

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_view;
};
