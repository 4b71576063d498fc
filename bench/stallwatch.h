#pragma once

#include <QObject>
#include <QTimer>

// How long the GUI thread is kept from its event loop: a 1 ms timer on the thread that
// makes it, and the longest gap between two of its ticks since start().
class StallWatch : public QObject
{
public:
    explicit StallWatch(QObject *parent = nullptr);

    void start();
    void stop();
    // The longest gap between ticks (or from start() to the first tick), in milliseconds.
    double longestMs() const { return m_longest; }

private:
    void tick();

    QTimer m_timer;
    double m_last = 0;
    double m_longest = 0;
};
