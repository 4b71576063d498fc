#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <optional>

class QTimer;

// Says when something has gone unused for a while: the player lets go of the clip's folder
// once no frame has been asked for in a few seconds, so that its file system can be
// unmounted. A use only notes the time; the timer is started again only when it falls due
// before the time is up.
class IdleTimer : public QObject
{
    Q_OBJECT

public:
    IdleTimer(std::chrono::milliseconds after, QObject *parent);

    void used();
    void setAfter(std::chrono::milliseconds after) { m_after = after; }

    // How much longer to wait, `since` the last use, for an idle time of `after`; nothing
    // once it has passed.
    static std::optional<std::chrono::milliseconds> waitOn(std::chrono::milliseconds since, std::chrono::milliseconds after);

signals:
    void idle();

private:
    void fallDue();

    std::chrono::milliseconds m_after;
    QElapsedTimer m_lastUse;
    QTimer *m_timer;
};
