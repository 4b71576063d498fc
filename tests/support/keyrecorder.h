#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

// One key press as Qt delivered it.
struct RecordedKey {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint32 keysym = 0; // QKeyEvent::nativeVirtualKey()
    quint32 scanCode = 0;

    QString describe() const;
};

// Records the key presses that reach one widget, after every application-wide
// filter (the window's key preview among them) has had its say.
class KeyRecorder : public QObject
{
public:
    explicit KeyRecorder(QWidget *widget);

    const QList<RecordedKey> &presses() const { return m_presses; }
    void clear() { m_presses.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<RecordedKey> m_presses;
};
