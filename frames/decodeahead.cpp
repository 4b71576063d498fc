#include "decodeahead.h"

#include "fileidentity.h"

#include <algorithm>

namespace {
// Pictures kept for reuse beyond those the jobs hold: the one on show and the one before.
constexpr size_t SparePictures = 2;
}

DecodeAhead::DecodeAhead(int workers, bool ahead)
    : m_workers(std::max(workers, 1))
    , m_ahead(ahead)
{
    m_threads.start(m_workers, [shared = m_shared] { work(shared); });
}

DecodeAhead::~DecodeAhead()
{
    stop();
}

WorkerThreads::Stopped DecodeAhead::stop()
{
    // A worker finishes the frame it is on first, unless the file system keeps it.
    return m_threads.stop(m_shared->mutex, m_shared->workArrived, [this] {
        m_shared->stopping = true;
        m_shared->fetches.clear();
    });
}

void DecodeAhead::want(const std::vector<QString> &paths, QSize cover)
{
    if (!m_ahead)
        return;
    Shared &shared = *m_shared;
    bool added = false;
    {
        const std::lock_guard lock(shared.mutex);
        std::list<Job> wanted;
        for (const QString &path : paths) {
            const auto job = shared.wantedJob(path, cover);
            if (job != shared.jobs.end()) {
                // Moving list elements keeps a worker's hold on its job valid.
                wanted.splice(wanted.end(), shared.jobs, job);
                continue;
            }
            Job &fresh = wanted.emplace_back();
            fresh.path = path;
            fresh.cover = cover;
            fresh.frame.picture = shared.takeSpare();
            added = true;
        }
        for (auto job = shared.jobs.begin(); job != shared.jobs.end();) {
            if (job->state == Job::State::Working) {
                job->dropped = true;
                ++job;
                continue;
            }
            shared.keep(std::move(job->frame.picture));
            job = shared.jobs.erase(job);
        }
        wanted.splice(wanted.end(), shared.jobs);
        shared.jobs.swap(wanted);
    }
    if (added)
        shared.workArrived.notify_all();
}

void DecodeAhead::fetch(const QString &path, QSize cover, Delivery deliver)
{
    Shared &shared = *m_shared;
    bool allBusy;
    {
        const std::lock_guard lock(shared.mutex);
        const auto job = shared.wantedJob(path, cover);
        if (job != shared.jobs.end() && job->state == Job::State::Working) {
            // The worker on it hands it over when it is done.
            job->fetched = std::move(deliver);
            return;
        }
        Fetch &fetch = shared.fetches.emplace_back();
        fetch.path = path;
        fetch.cover = cover;
        fetch.deliver = std::move(deliver);
        if (job != shared.jobs.end()) {
            fetch.preparedAhead = job->state == Job::State::Done;
            fetch.frame = std::move(job->frame);
            shared.jobs.erase(job);
        } else {
            fetch.frame.picture = shared.takeSpare();
        }
        allBusy = shared.idle < int(shared.fetches.size());
    }
    if (allBusy && m_threads.count() < MostWorkers)
        m_threads.start(1, [shared = m_shared] { work(shared); });
    shared.workArrived.notify_all();
}

void DecodeAhead::giveBack(QImage picture)
{
    if (!picture.isDetached())
        return;
    const std::lock_guard lock(m_shared->mutex);
    m_shared->keep(std::move(picture));
}

std::vector<QString> DecodeAhead::pending()
{
    const std::lock_guard lock(m_shared->mutex);
    std::vector<QString> paths;
    for (const Job &job : m_shared->jobs) {
        if (!job.dropped)
            paths.push_back(job.path);
    }
    return paths;
}

void DecodeAhead::waitUntilReady()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->jobDone.wait(lock, [&] {
        return std::all_of(m_shared->jobs.begin(), m_shared->jobs.end(), [](const Job &j) { return j.state == Job::State::Done; });
    });
}

void DecodeAhead::Shared::keep(QImage picture)
{
    if (!picture.isNull() && spare.size() < SparePictures)
        spare.push_back(std::move(picture));
}

QImage DecodeAhead::Shared::takeSpare()
{
    if (spare.empty())
        return {};
    QImage picture = std::move(spare.back());
    spare.pop_back();
    return picture;
}

std::list<DecodeAhead::Job>::iterator DecodeAhead::Shared::wantedJob(const QString &path, QSize cover)
{
    return std::find_if(jobs.begin(), jobs.end(), [&](const Job &j) { return !j.dropped && j.path == path && j.cover == cover; });
}

std::list<DecodeAhead::Job>::iterator DecodeAhead::Shared::firstWaiting()
{
    return std::find_if(jobs.begin(), jobs.end(), [](const Job &j) { return j.state == Job::State::Waiting; });
}

void DecodeAhead::finishFetch(Shared &shared, std::unique_lock<std::mutex> &lock, FramePreparer &preparer, Fetch fetch)
{
    lock.unlock();
    // The existence test of the frame asked for is made now, however long ago it was read.
    const bool served = fetch.preparedAhead && fetch.frame.file && fetch.frame.file == fileIdentityAt(fetch.path);
    if (!served)
        preparer.prepare(fetch.path, fetch.cover, fetch.frame);
    lock.lock();
    // Handed over under the lock: once the owner has said stop, nothing reaches it.
    if (!shared.stopping)
        fetch.deliver(std::move(fetch.frame), served);
}

void DecodeAhead::work(const std::shared_ptr<Shared> &shared)
{
    FramePreparer preparer;
    std::unique_lock lock(shared->mutex);
    while (true) {
        ++shared->idle;
        shared->workArrived.wait(lock, [&] { return shared->stopping || !shared->fetches.empty() || shared->firstWaiting() != shared->jobs.end(); });
        --shared->idle;
        if (shared->stopping)
            return;
        // A frame asked for now comes before those wanted later.
        if (!shared->fetches.empty()) {
            Fetch fetch = std::move(shared->fetches.front());
            shared->fetches.pop_front();
            finishFetch(*shared, lock, preparer, std::move(fetch));
            continue;
        }
        const auto job = shared->firstWaiting();
        job->state = Job::State::Working;
        const QString path = job->path;
        const QSize cover = job->cover;
        PreparedFrame frame = std::move(job->frame);
        lock.unlock();
        preparer.prepare(path, cover, frame);
        lock.lock();
        if (job->fetched) {
            Fetch fetch{path, cover, std::move(frame), true, std::move(job->fetched)};
            shared->jobs.erase(job);
            finishFetch(*shared, lock, preparer, std::move(fetch));
        } else if (job->dropped) {
            shared->keep(std::move(frame.picture));
            shared->jobs.erase(job);
        } else {
            job->frame = std::move(frame);
            job->state = Job::State::Done;
        }
        shared->jobDone.notify_all();
    }
}
