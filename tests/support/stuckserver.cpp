/*
 * Keeps tests on a stalled file server from hanging and lets them observe threads: a watchdog
 * thread kills the server after a time limit, a timer shows that the event loop still turns, and
 * /proc is read to count workers by name.
 */
#include "stuckserver.h"

#include "slowmount.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stop_token>

#include <signal.h>
#include <unistd.h>
#include <sys/types.h>

// The process id is read here, on the constructing thread, so the watchdog never touches the mount
// object. Leaving the scope destroys the jthread, which requests the stop and joins.
StuckTestRescue::StuckTestRescue(const SlowMount &mount, std::chrono::seconds limit)
    : m_watch([server = pid_t(mount.serverProcessId()), limit](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any ended;
        std::unique_lock lock(mutex);
        // The predicate is always false, so the wait ends by stop or timeout and the stop token
        // tells which. An id of 0 must not reach kill(), where it means the whole process group.
        if (ended.wait_for(lock, stop, limit, [] { return false; }) || stop.stop_requested() || server <= 0)
            return;
        std::fprintf(stderr, "The test is still on the file server after its time: the server is killed\n");
        kill(server, SIGKILL);
    })
{
}

bool guiThreadTicks(int count)
{
    int ticks = 0;
    QTimer beat;
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
    beat.start();
    return QTest::qWaitFor([&ticks, count] { return ticks >= count; }, 10000);
}

int workerThreadsRunning()
{
    int running = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // On Linux the main thread's id equals the process id.
        if (task.toLongLong() == getpid())
            continue;
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread may end after the listing; its file then fails to open and it is not counted.
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("tavrel-"))
            ++running;
    }
    return running;
}
