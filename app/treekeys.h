#pragma once

#include <QObject>

class QTreeView;

// Gives the library tree the keys of Windows' tree view where Qt's differs: the "+", "-"
// and "*" of the main rows are typed into the tree's search, as a name's other characters
// are, and only the keypad's open and close rows. Qt's view opens and closes rows on either,
// so a name with a "-" could not be typed.
class TreeKeys : public QObject
{
    Q_OBJECT

public:
    explicit TreeKeys(QTreeView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeView *m_view;
};
