/*
 * Queues calls for worker threads, which run them unlocked and post the answers back. The queue,
 * the idle count and the stop flag share one mutex.
 */
#include "fileworker.h"

#include <algorithm>

FileWorker::FileWorker(int mostThreads)
    : m_mostThreads(std::max(mostThreads, 1))
{
    // The thread holds the shared state itself, not this object, so it can outlive the worker.
    m_threads.start(1, [shared = m_shared, answers = m_answers.mail()] { work(*shared, *answers); });
}

FileWorker::~FileWorker()
{
    stop();
}

WorkerThreads::Stopped FileWorker::stop()
{
    m_answers.close();
    return m_threads.stop(m_shared->mutex, m_shared->arrived, [this] {
        m_shared->stopping = true;
        m_shared->tasks.clear();
    });
}

void FileWorker::post(Task task)
{
    bool allBusy;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->tasks.push_back(std::move(task));
        // A notified thread counts as idle until it wakes, so one idle thread with two queued
        // calls still means another is needed.
        allBusy = m_shared->idle < int(m_shared->tasks.size());
    }
    if (allBusy && m_threads.count() < m_mostThreads)
        m_threads.start(1, [shared = m_shared, answers = m_answers.mail()] { work(*shared, *answers); });
    m_shared->arrived.notify_one();
}

void FileWorker::work(Shared &shared, AnswerBox::Mail &answers)
{
    std::unique_lock lock(shared.mutex);
    while (true) {
        ++shared.idle;
        shared.arrived.wait(lock, [&] { return shared.stopping || !shared.tasks.empty(); });
        --shared.idle;
        if (shared.stopping)
            return;
        Task task = std::move(shared.tasks.front());
        shared.tasks.pop_front();
        lock.unlock();
        // Run without the lock, so that a slow call blocks neither posting nor other threads.
        answers.post(task());
        lock.lock();
    }
}
