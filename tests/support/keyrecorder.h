#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// One key press as Qt delivered it.
struct RecordedKey {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint32 keysym = 0; // QKeyEvent::nativeVirtualKey()
    quint32 scanCode = 0;

    QString describe() const;
};

// Records the key presses for one widget, at one of two stages of their delivery.
class KeyRecorder : public QObject
{
public:
    enum class Stage {
        Sent,    // aimed at the widget, before any other filter of the application
        Reached, // got to the widget itself, after every filter of the application
    };

    // Recording at Stage::Sent must start after the filters it is to come before.
    KeyRecorder(QWidget *widget, Stage stage = Stage::Reached);

    const QList<RecordedKey> &presses() const { return m_presses; }
    void clear() { m_presses.clear(); }

    // At Stage::Sent: presses for which this says true are recorded and then dropped.
    void setSwallow(std::function<bool(const RecordedKey &)> swallow) { m_swallow = std::move(swallow); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    QList<RecordedKey> m_presses;
    std::function<bool(const RecordedKey &)> m_swallow;
};
