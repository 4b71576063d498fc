#pragma once

#include <QObject>

class QAbstractItemView;

// Reports every left click anywhere in an item view: on an item, on an expand button
// and on empty space alike, unlike the view's own clicked(), which needs an item.
class TreeClickWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TreeClickWatcher(QAbstractItemView *view);

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
