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
    // The longest gap between ticks (or from start() to the first tick), in milliseconds,
    // and the processor time the thread had in it: a gap it spent on a core is its own work,
    // one it did not was spent waiting, or kept from a core by other programs.
    double longestMs() const { return m_longest; }
    double longestOnCoreMs() const { return m_longestOnCore; }

private:
    void tick();

    QTimer m_timer;
    double m_last = 0;
    double m_lastOnCore = 0;
    double m_longest = 0;
    double m_longestOnCore = 0;
};
