/*
 * Detects idleness with one single-shot timer: a use restarts the elapsed clock but leaves a
 * running timer alone, and the expiry either waits out the remainder or emits idle().
 */
#include "idletimer.h"

#include <QTimer>

IdleTimer::IdleTimer(std::chrono::milliseconds after, QObject *parent)
    : QObject(parent)
    , m_after(after)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &IdleTimer::fallDue);
}

void IdleTimer::used()
{
    m_lastUse.start();
    if (!m_timer->isActive())
        m_timer->start(m_after);
}

std::optional<std::chrono::milliseconds> IdleTimer::waitOn(std::chrono::milliseconds since, std::chrono::milliseconds after)
{
    if (since >= after)
        return std::nullopt;
    return after - since;
}

void IdleTimer::fallDue()
{
    // With 5000 ms to wait and the last use 2000 ms ago, the timer runs for 3000 more.
    if (const std::optional<std::chrono::milliseconds> more = waitOn(std::chrono::milliseconds(m_lastUse.elapsed()), m_after)) {
        m_timer->start(*more);
        return;
    }
    emit idle();
}
