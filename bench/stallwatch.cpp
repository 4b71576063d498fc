/*
 * Each tick measures the gap since the one before on two clocks, elapsed time and the thread's
 * processor time, and keeps both for the longest.
 */
#include "stallwatch.h"

#include "processprobe.h"

#include <ctime>

namespace {
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}
}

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
    m_longestOnCore = 0;
    m_last = nowMs();
    m_lastOnCore = threadCpuMs();
    m_timer.start();
}

void StallWatch::stop()
{
    // Counts the gap still open, or a stall running right up to the stop would be missed.
    tick();
    m_timer.stop();
}

void StallWatch::tick()
{
    const double now = nowMs();
    const double onCore = threadCpuMs();
    if (now - m_last > m_longest) {
        m_longest = now - m_last;
        m_longestOnCore = onCore - m_lastOnCore;
    }
    m_last = now;
    m_lastOnCore = onCore;
}
