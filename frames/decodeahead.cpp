#include "decodeahead.h"

#include <algorithm>

namespace {
// Pictures kept for reuse beyond those the jobs hold: the one on show and the one before.
constexpr size_t SparePictures = 2;
}

DecodeAhead::DecodeAhead(int workers)
{
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back(&DecodeAhead::work, this);
}

DecodeAhead::~DecodeAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_workArrived.notify_all();
    // A worker finishes the frame it is on first.
    for (std::thread &thread : m_threads)
        thread.join();
}

void DecodeAhead::want(const std::vector<QString> &paths, QSize cover)
{
    if (m_threads.empty())
        return;
    bool added = false;
    {
        const std::lock_guard lock(m_mutex);
        std::list<Job> wanted;
        for (const QString &path : paths) {
            const auto job = wantedJob(path, cover);
            if (job != m_jobs.end()) {
                // Moving list elements keeps a worker's hold on its job valid.
                wanted.splice(wanted.end(), m_jobs, job);
                continue;
            }
            Job &fresh = wanted.emplace_back();
            fresh.path = path;
            fresh.cover = cover;
            if (!m_spare.empty()) {
                fresh.frame.picture = std::move(m_spare.back());
                m_spare.pop_back();
            }
            added = true;
        }
        for (auto job = m_jobs.begin(); job != m_jobs.end();) {
            if (job->state == Job::State::Working) {
                job->dropped = true;
                ++job;
                continue;
            }
            keep(std::move(job->frame.picture));
            job = m_jobs.erase(job);
        }
        wanted.splice(wanted.end(), m_jobs);
        m_jobs.swap(wanted);
    }
    if (added)
        m_workArrived.notify_all();
}

std::optional<PreparedFrame> DecodeAhead::take(const QString &path, QSize cover)
{
    if (m_threads.empty())
        return std::nullopt;
    std::unique_lock lock(m_mutex);
    const auto job = wantedJob(path, cover);
    if (job == m_jobs.end())
        return std::nullopt;
    // A job not started yet is the first a worker starts next: waiting for it keeps the
    // decoding, and the memory it takes, on the workers.
    m_jobDone.wait(lock, [&] { return job->state == Job::State::Done; });
    PreparedFrame frame = std::move(job->frame);
    m_jobs.erase(job);
    return frame;
}

void DecodeAhead::giveBack(QImage picture)
{
    if (!picture.isDetached())
        return;
    const std::lock_guard lock(m_mutex);
    keep(std::move(picture));
}

QImage DecodeAhead::spare()
{
    const std::lock_guard lock(m_mutex);
    if (m_spare.empty())
        return {};
    QImage picture = std::move(m_spare.back());
    m_spare.pop_back();
    return picture;
}

std::vector<QString> DecodeAhead::pending()
{
    const std::lock_guard lock(m_mutex);
    std::vector<QString> paths;
    for (const Job &job : m_jobs) {
        if (!job.dropped)
            paths.push_back(job.path);
    }
    return paths;
}

void DecodeAhead::waitUntilReady()
{
    std::unique_lock lock(m_mutex);
    m_jobDone.wait(lock, [&] {
        return std::all_of(m_jobs.begin(), m_jobs.end(), [](const Job &j) { return j.state == Job::State::Done; });
    });
}

void DecodeAhead::keep(QImage picture)
{
    if (!picture.isNull() && m_spare.size() < SparePictures)
        m_spare.push_back(std::move(picture));
}

std::list<DecodeAhead::Job>::iterator DecodeAhead::wantedJob(const QString &path, QSize cover)
{
    return std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job &j) { return !j.dropped && j.path == path && j.cover == cover; });
}

std::list<DecodeAhead::Job>::iterator DecodeAhead::firstWaiting()
{
    return std::find_if(m_jobs.begin(), m_jobs.end(), [](const Job &j) { return j.state == Job::State::Waiting; });
}

void DecodeAhead::work()
{
    FramePreparer preparer;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_workArrived.wait(lock, [&] { return m_stopping || firstWaiting() != m_jobs.end(); });
        if (m_stopping)
            return;
        const auto job = firstWaiting();
        job->state = Job::State::Working;
        const QString path = job->path;
        const QSize cover = job->cover;
        PreparedFrame frame = std::move(job->frame);
        lock.unlock();
        preparer.prepare(path, cover, frame);
        lock.lock();
        if (job->dropped) {
            keep(std::move(frame.picture));
            m_jobs.erase(job);
        } else {
            job->frame = std::move(frame);
            job->state = Job::State::Done;
        }
        m_jobDone.notify_all();
    }
}
