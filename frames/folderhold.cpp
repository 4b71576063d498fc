#include "folderhold.h"

#include <utility>

void FolderHold::hold(const QString &folder)
{
    if (!FolderHandle::Gains)
        return;
    std::unique_lock lock(m_mutex);
    if (folder == m_wanted)
        return;
    m_wanted = folder;
    startOver(lock);
}

void FolderHold::letGo()
{
    std::unique_lock lock(m_mutex);
    // An opening still on its way is let go of when it comes back.
    if (m_begun != 0)
        startOver(lock);
}

void FolderHold::startOver(std::unique_lock<std::mutex> &lock)
{
    ++m_generation;
    m_begun = m_heldOpening = 0;
    const std::shared_ptr<const FolderHandle> before = std::exchange(m_held, nullptr);
    lock.unlock();
    // Finders waiting for an opening of the generation before find their files by their paths.
    m_firstOpened.notify_all();
}

void FolderHold::tellToStop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_firstOpened.notify_all();
}

FolderHold::Found FolderHold::find(const QString &path)
{
    std::unique_lock lock(m_mutex);
    if (m_stopping || m_wanted.isEmpty() || !FolderHandle::liesIn(path, m_wanted))
        return {};
    const quint64 generation = m_generation;
    if (m_begun == 0)
        open(lock);
    m_firstOpened.wait(lock, [&] { return m_stopping || m_generation != generation || m_heldOpening != 0; });
    if (m_stopping || m_generation != generation)
        return {};
    Found found{nullptr, generation, m_begun};
    if (m_held && m_held->holds(path))
        found.folder = m_held;
    return found;
}

void FolderHold::lookAgain(const Found &found)
{
    std::unique_lock lock(m_mutex);
    if (m_stopping || found.generation != m_generation || found.opening != m_begun)
        return;
    if (++m_foundSinceOpening < LookAgainEvery)
        return;
    open(lock);
}

void FolderHold::open(std::unique_lock<std::mutex> &lock)
{
    const quint64 generation = m_generation;
    const quint64 opening = ++m_begun;
    m_foundSinceOpening = 0;
    const QString folder = m_wanted;
    // The folder held is an opening of the same folder: what it knows spares the server a
    // question at every frame.
    const std::shared_ptr<const FolderHandle> before = m_held;
    lock.unlock();
    std::shared_ptr<const FolderHandle> opened = FolderHandle::open(folder, before.get());
    lock.lock();
    if (generation != m_generation || opening < m_heldOpening)
        return;
    // Only a first opening is waited for: a folder opened anew in place of the one held,
    // after every frame of a play, wakes nobody, so that the play's workers keep the cores.
    const bool first = m_heldOpening == 0;
    m_held = std::move(opened);
    m_heldOpening = opening;
    if (first)
        m_firstOpened.notify_all();
}
