#include "folderhold.h"

FolderHold::FolderHold(std::chrono::milliseconds letGoAfter)
    : m_letGoAfter(letGoAfter)
{
}

void FolderHold::hold(const QString &folder)
{
    if (!FolderHandle::Gains)
        return;
    {
        const std::lock_guard lock(m_mutex);
        if (folder == m_wanted)
            return;
        m_wanted = folder;
        ++m_wantedSince;
        m_held.reset();
        m_opened = false;
        m_opening = 0;
        m_openedAt = m_latestBegun = {};
    }
    m_changed.notify_all();
}

std::shared_ptr<const FolderHandle> FolderHold::find(const QString &path)
{
    std::unique_lock lock(m_mutex);
    const QString folder = m_wanted;
    if (folder.isEmpty() || !FolderHandle::liesIn(path, folder))
        return nullptr;
    m_lastUsed = Clock::now();
    const quint64 wanted = m_wantedSince;
    if (!m_opened && m_opening == 0)
        open(lock, folder);
    m_changed.wait(lock, [&] { return m_stopping || m_wantedSince != wanted || m_opened; });
    if (m_stopping || !m_held || !m_held->holds(path))
        return nullptr;
    return m_held;
}

void FolderHold::lookAgain(const QString &path, std::chrono::steady_clock::time_point tested)
{
    std::unique_lock lock(m_mutex);
    const QString folder = m_wanted;
    if (m_stopping || folder.isEmpty() || !FolderHandle::liesIn(path, folder) || m_latestBegun >= tested)
        return;
    open(lock, folder);
}

void FolderHold::open(std::unique_lock<std::mutex> &lock, const QString &folder)
{
    const Clock::time_point begun = m_latestBegun = Clock::now();
    const quint64 wanted = m_wantedSince;
    ++m_opening;
    // The folder held is an opening of the same folder: what it knows spares the server a
    // question at every frame.
    const std::shared_ptr<const FolderHandle> before = m_held;
    lock.unlock();
    std::shared_ptr<const FolderHandle> opened = FolderHandle::open(folder, before.get());
    lock.lock();
    // A folder no longer wanted is let go of again, as is an opening older than the one held.
    if (wanted != m_wantedSince)
        return;
    --m_opening;
    if (begun >= m_openedAt) {
        // Only a first opening is waited for, by finders and by the thread that lets go: a
        // folder opened anew in place of the one held, after every frame of a play, wakes
        // nobody, so that the play's workers keep the cores.
        const bool waitedFor = !m_opened || !m_held;
        m_held = std::move(opened);
        m_opened = true;
        m_openedAt = begun;
        if (waitedFor)
            m_changed.notify_all();
    }
}

void FolderHold::work()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_held) {
            m_changed.wait(lock);
            continue;
        }
        const Clock::time_point letGo = m_lastUsed + m_letGoAfter;
        if (Clock::now() < letGo) {
            m_changed.wait_until(lock, letGo);
            continue;
        }
        m_held.reset();
        m_opened = false;
        m_openedAt = {};
    }
}

void FolderHold::tellToStop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
}
