/*
 * Counts the running threads in a block they share ownership of, so that a thread can still report
 * its end after the WorkerThreads object is gone. A stop tells the work to end, wakes the waiters
 * and then waits on that count. At zero the threads are joined; otherwise all of them are
 * detached.
 */
#include "workerthreads.h"

#include <pthread.h>

WorkerThreads::WorkerThreads(const char *name)
    : m_name(name)
{
}

WorkerThreads::~WorkerThreads()
{
    finish(Patience);
}

void WorkerThreads::start(int count, const std::function<void()> &work)
{
    for (int i = 0; i < count; ++i) {
        {
            // Counted before the thread exists, so that a stop straight after start cannot find
            // zero and join a thread still at work.
            const std::lock_guard lock(m_running->mutex);
            ++m_running->threads;
        }
        m_threads.emplace_back([running = m_running, work, name = m_name] {
            pthread_setname_np(pthread_self(), name);
            work();
            const std::lock_guard lock(running->mutex);
            --running->threads;
            running->ended.notify_all();
        });
    }
}

WorkerThreads::Stopped WorkerThreads::stop(std::mutex &mutex, std::condition_variable &wake,
                                           const std::function<void()> &tell)
{
    {
        // With the mutex held, a waiter cannot check its condition, miss the word and then sleep
        // through the notify.
        const std::lock_guard lock(mutex);
        tell();
    }
    wake.notify_all();
    return finish(Patience);
}

WorkerThreads::Stopped WorkerThreads::finish(std::chrono::milliseconds patience)
{
    Stopped stopped;
    if (m_threads.empty())
        return stopped;
    bool allEnded;
    {
        // Woken by the word of the threads that end, not by the clock: a stop that ends by
        // the clock says so.
        const auto deadline = std::chrono::steady_clock::now() + patience;
        std::unique_lock lock(m_running->mutex);
        while (m_running->threads > 0 && !stopped.outwaited)
            stopped.outwaited = m_running->ended.wait_until(lock, deadline) == std::cv_status::timeout;
        allEnded = m_running->threads == 0;
    }
    for (std::thread &thread : m_threads) {
        if (allEnded) {
            thread.join();
            ++stopped.joined;
        } else {
            thread.detach();
            ++stopped.letGo;
        }
    }
    m_threads.clear();
    return stopped;
}
