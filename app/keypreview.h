#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

// Lets a window see every key press aimed at one of its widgets before that widget
// does, once per press, without consuming it.
class KeyPreview : public QObject
{
    Q_OBJECT

public:
    explicit KeyPreview(QWidget *window);

signals:
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    // A press that no widget accepts travels on to the parents: seen already then.
    const QEvent *m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
};
