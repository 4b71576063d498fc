#include "stallwatch.h"

#include "processprobe.h"

#include <algorithm>

StallWatch::StallWatch(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &StallWatch::tick);
}

void StallWatch::start()
{
    m_longest = 0;
    m_last = nowMs();
    m_timer.start();
}

void StallWatch::stop()
{
    tick();
    m_timer.stop();
}

void StallWatch::tick()
{
    const double now = nowMs();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
}
