/*
 * Times all open waits with one single-shot timer that looks at the oldest. begin() starts it when
 * it is at rest, look() starts it again after each check, and end() stops it with the last wait.
 */
#include "waitwatch.h"

#include <QDir>
#include <QTimer>

namespace {
// How often a wait that has been reported is looked at again: the path waited for may change.
constexpr std::chrono::milliseconds LookAgain{250};
}

WaitWatch::WaitWatch(QObject *parent)
    : QObject(parent)
    , m_look(new QTimer(this))
{
    m_look->setSingleShot(true);
    connect(m_look, &QTimer::timeout, this, &WaitWatch::look);
}

quint64 WaitWatch::begin(const QString &path)
{
    const quint64 call = ++m_calls;
    Wait &wait = m_waiting[call];
    wait.path = QDir::toNativeSeparators(path);
    wait.since.start();
    if (!m_look->isActive())
        m_look->start(Patience);
    return call;
}

void WaitWatch::end(quint64 call)
{
    m_waiting.erase(call);
    if (!m_waiting.empty())
        return;
    m_look->stop();
    if (!m_said.isEmpty()) {
        m_said.clear();
        emit waitingFor(m_said);
    }
    emit allAnswered();
}

void WaitWatch::look()
{
    if (m_waiting.empty())
        return;
    const Wait &oldest = m_waiting.begin()->second;
    const std::chrono::milliseconds waited{oldest.since.elapsed()};
    // The wait reported before may have ended, leaving a younger one as the oldest. If that has
    // waited 400 ms, the report is withdrawn and the next look comes in 600 ms.
    if (waited < Patience) {
        if (!m_said.isEmpty()) {
            m_said.clear();
            emit waitingFor(m_said);
        }
        m_look->start(Patience - waited);
        return;
    }
    if (oldest.path != m_said) {
        m_said = oldest.path;
        emit waitingFor(m_said);
    }
    m_look->start(LookAgain);
}
