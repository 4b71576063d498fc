#include "decodeahead.h"

#include "fileidentity.h"

#include <algorithm>

namespace {
// Pictures kept for reuse beyond those the jobs hold: the one on show and the one before,
// and one for each file read at once, so that the frames wanted ahead are prepared in
// memory that has been used before rather than in fresh pages.
constexpr size_t SparePictures = 2 + DecodeAhead::ReadsInFlight;
}

DecodeAhead::DecodeAhead(int decoders, bool ahead, PictureMemory memory)
    : m_decoders(std::max(decoders, 1))
    , m_shared(std::make_shared<Shared>(m_decoders, std::move(memory)))
    , m_baseThreads(ahead ? std::max(m_decoders, ReadsInFlight) : m_decoders)
    , m_ahead(ahead)
{
    m_shared->answers = m_answers.mail();
    startWorkers(m_baseThreads);
}

DecodeAhead::~DecodeAhead()
{
    stop();
}

WorkerThreads::Stopped DecodeAhead::stop()
{
    m_answers.close();
    // A worker finishes the frame it is on first, unless the file system keeps it. Those
    // waiting for a decoder or a folder are woken too.
    const std::shared_ptr<Shared> shared = m_shared;
    shared->decoders.stop();
    shared->folders.tellToStop();
    return m_threads.stop(shared->mutex, shared->workArrived, [&shared] {
        shared->stopping = true;
        shared->fetches.clear();
    });
}

void DecodeAhead::want(const std::vector<QString> &paths, QSize cover)
{
    if (!m_ahead)
        return;
    Shared &shared = *m_shared;
    int added = 0;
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
            ++added;
        }
        for (auto job = shared.jobs.begin(); job != shared.jobs.end();) {
            // A frame asked for stays until it has been handed over.
            if (job->state == Job::State::Working || job->fetched) {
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
    // One thread woken for each new job: waking all of them for one frame would cost every
    // tick a dozen switches for nothing.
    for (int job = 0; job < added; ++job)
        shared.workArrived.notify_one();
}

void DecodeAhead::fetch(const QString &path, QSize cover, Answer answer)
{
    Shared &shared = *m_shared;
    bool allBusy;
    {
        const std::lock_guard lock(shared.mutex);
        const auto job = shared.wantedJob(path, cover);
        Fetch &fetch = shared.fetches.emplace_back();
        fetch.path = path;
        fetch.cover = cover;
        fetch.answer = std::move(answer);
        if (job != shared.jobs.end() && job->state == Job::State::Working) {
            // The frame is tested now, not once its read is done.
            job->fetched = std::move(fetch.answer);
            fetch.reading = job;
        } else if (job != shared.jobs.end()) {
            fetch.preparedAhead = job->state == Job::State::Done;
            fetch.frame = std::move(job->frame);
            shared.jobs.erase(job);
        } else {
            fetch.frame.picture = shared.takeSpare();
        }
        allBusy = shared.idle < int(shared.fetches.size());
    }
    if (allBusy && m_threads.count() < MostWorkers)
        startWorkers(1);
    shared.workArrived.notify_one();
}

void DecodeAhead::startWorkers(int count)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->workers += count;
    }
    m_threads.start(count, [shared = m_shared] { work(shared); });
}

void DecodeAhead::hold(const QString &folder)
{
    m_shared->folders.hold(folder);
}

void DecodeAhead::letGoOfFolder()
{
    m_shared->folders.letGo();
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
    Shared &shared = *m_shared;
    std::unique_lock lock(shared.mutex);
    // Every worker back for more, too: one may still be looking for a folder again.
    shared.jobDone.wait(lock, [&] {
        return shared.fetches.empty() && shared.idle == shared.workers
            && std::all_of(shared.jobs.begin(), shared.jobs.end(), [](const Job &j) { return j.state == Job::State::Done; });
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
    return std::find_if(jobs.begin(), jobs.end(),
                        [&](const Job &j) { return !j.dropped && !j.fetched && j.path == path && j.cover == cover; });
}

std::list<DecodeAhead::Job>::iterator DecodeAhead::Shared::firstWaiting()
{
    return std::find_if(jobs.begin(), jobs.end(), [](const Job &j) { return j.state == Job::State::Waiting; });
}

FrameFileReader::Result DecodeAhead::read(Shared &shared, std::unique_lock<std::mutex> &lock, FrameFileReader &reader,
                                          const QString &path)
{
    if (!shared.fileMemory.empty()) {
        reader.useMemory(std::move(shared.fileMemory.back()));
        shared.fileMemory.pop_back();
    }
    lock.unlock();
    const FrameFileReader::Result result = reader.read(path, shared.folders.find(path).folder.get());
    lock.lock();
    return result;
}

void DecodeAhead::doneWith(Shared &shared, FrameFileReader &reader)
{
    // Memory only: a frame found missing was never read.
    if (std::vector<unsigned char> memory = reader.takeMemory(); memory.capacity() > 0)
        shared.fileMemory.push_back(std::move(memory));
}

void DecodeAhead::startFetch(Shared &shared, std::unique_lock<std::mutex> &lock, FrameFileReader &reader, Fetch fetch)
{
    lock.unlock();
    // The existence test of the frame asked for is made now, however long ago it was read.
    const FolderHold::Found found = shared.folders.find(fetch.path);
    const std::optional<FileIdentity> tested = found.folder ? found.folder->identityOf(fetch.path) : fileIdentityAt(fetch.path);
    lock.lock();
    if (shared.stopping)
        return;
    if (fetch.reading && (*fetch.reading)->state != Job::State::Done) {
        (*fetch.reading)->tested = tested; // the worker reading it hands it over
    } else {
        if (fetch.reading) {
            const auto job = *fetch.reading;
            fetch.frame = std::move(job->frame);
            fetch.preparedAhead = true;
            fetch.answer = std::move(job->fetched);
            shared.jobs.erase(job);
        }
        finishFetch(shared, lock, reader, std::move(fetch), tested);
    }
    // Once the frame has gone, its folder is looked for again, for the frames after it.
    lock.unlock();
    shared.folders.lookAgain(found);
    lock.lock();
}

void DecodeAhead::finishFetch(Shared &shared, std::unique_lock<std::mutex> &lock, FrameFileReader &reader, Fetch fetch,
                              const std::optional<FileIdentity> &tested)
{
    const bool served = fetch.preparedAhead && serves(fetch.frame, tested);
    if (!served) {
        const FrameFileReader::Result result = tested ? read(shared, lock, reader, fetch.path) : FrameFileReader::Result{FrameFileReader::Status::Missing, {}};
        lock.unlock();
        const bool decoded = shared.decoders.decode(true, fetch.path, fetch.cover, reader, result, fetch.frame);
        lock.lock();
        doneWith(shared, reader);
        if (!decoded)
            return;
    }
    shared.answers->post([answer = std::move(fetch.answer), frame = std::move(fetch.frame), served]() mutable {
        answer(std::move(frame), served);
    });
}

void DecodeAhead::work(const std::shared_ptr<Shared> &shared)
{
    FrameFileReader reader;
    std::unique_lock lock(shared->mutex);
    while (true) {
        ++shared->idle;
        shared->jobDone.notify_all();
        shared->workArrived.wait(lock, [&] {
            return shared->stopping || !shared->fetches.empty()
                || (shared->firstWaiting() != shared->jobs.end() && readAheadMayStart(shared->undecoded, shared->decoders.size()));
        });
        --shared->idle;
        if (shared->stopping)
            return;
        // A frame asked for now comes before those wanted later.
        if (!shared->fetches.empty()) {
            Fetch fetch = std::move(shared->fetches.front());
            shared->fetches.pop_front();
            startFetch(*shared, lock, reader, std::move(fetch));
            continue;
        }
        const auto job = shared->firstWaiting();
        job->state = Job::State::Working;
        const QString path = job->path;
        const QSize cover = job->cover;
        PreparedFrame frame = std::move(job->frame);
        // Read ahead without an existence test of its own: a file that is not there reads as
        // missing, and the tick that asks for the frame makes its own.
        const FrameFileReader::Result result = read(*shared, lock, reader, path);
        // Asked for while it was read: it goes before the frames wanted ahead.
        const bool now = bool(job->fetched);
        ++shared->undecoded;
        lock.unlock();
        const bool decoded = shared->decoders.decode(now, path, cover, reader, result, frame);
        lock.lock();
        doneWith(*shared, reader);
        // Room for one more file read ahead.
        if (readAheadMayStart(--shared->undecoded, shared->decoders.size()) && shared->firstWaiting() != shared->jobs.end())
            shared->workArrived.notify_one();
        if (!decoded)
            return;
        if (job->fetched && job->tested) {
            Fetch fetch{path, cover, std::move(frame), true, std::move(job->fetched), std::nullopt};
            const std::optional<FileIdentity> tested = *job->tested;
            shared->jobs.erase(job);
            finishFetch(*shared, lock, reader, std::move(fetch), tested);
        } else if (job->fetched) {
            // Its test is still on its way: the worker making it hands the frame over.
            job->frame = std::move(frame);
            job->state = Job::State::Done;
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
