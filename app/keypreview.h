#pragma once

#include "keytable.h"

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

// Lets a window see every key press aimed at one of its widgets before that widget
// does, once per press. A keypad key runs its command; in its digit form it goes on
// to the focused widget as well, in its cursor form (Num Lock off) it stops here, so
// that it does not also move the focused widget's cursor or selection.
class KeyPreview : public QObject
{
    Q_OBJECT

public:
    explicit KeyPreview(QWidget *window);

signals:
    void commandKeyPressed(PlayerCommand command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    // A press that no widget accepts travels on to the parents: seen already then.
    const QEvent *m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
};
