#include "fileworker.h"

FileWorker::FileWorker()
{
    m_thread.start(1, [shared = m_shared] { work(shared); });
}

FileWorker::~FileWorker()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->tasks.clear();
    }
    m_shared->arrived.notify_all();
    m_thread.finish(WorkerThreads::Patience);
}

void FileWorker::post(Task task)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->tasks.push_back(std::move(task));
    }
    m_shared->arrived.notify_one();
}

void FileWorker::work(const std::shared_ptr<Shared> &shared)
{
    std::unique_lock lock(shared->mutex);
    while (true) {
        shared->arrived.wait(lock, [&] { return shared->stopping || !shared->tasks.empty(); });
        if (shared->stopping)
            return;
        Task task = std::move(shared->tasks.front());
        shared->tasks.pop_front();
        lock.unlock();
        const std::function<void()> handOver = task();
        lock.lock();
        // Handed over under the lock: once the owner has said stop, nothing reaches the
        // objects it is taking down.
        if (!shared->stopping)
            handOver();
    }
}
