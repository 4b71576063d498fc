#pragma once

#include "folderhold.h"
#include "framepreparer.h"
#include "picturememory.h"
#include "workerthreads.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Worker threads that read, decode and stretch frame files, so that the player's thread
// never waits on a file: neither for the frames the player will ask for next (prepared
// ahead, when it says which it wants) nor for the frame it asks for now (fetched). The
// workers share nothing with the player but the jobs, handed over under one lock; all
// other calls come from the player's thread.
//
// Reading and decoding are apart: many files are read at once (ReadsInFlight), as a file
// server far away answers many requests side by side while each takes its round trips, but
// only as many frames are decoded at once as there are decoders (one per core), and only
// the decoders hold the memory that decoding takes. A thread that has read its file waits
// for a free decoder; a frame asked for now goes before those wanted ahead.
//
// The folder of the clip in use is held open (FolderHold), and the frames in it are tested
// and read from there.
class DecodeAhead
{
public:
    // The frame fetched, and whether it had been prepared ahead; called on a worker thread.
    using Delivery = std::function<void(PreparedFrame frame, bool servedAhead)>;

    // `workers` decoders, at least one; with `ahead` false nothing is prepared ahead and
    // every frame is prepared when it is fetched, on as many threads as decoders. Frames
    // are prepared into pictures from `memory`.
    explicit DecodeAhead(int workers, bool ahead = true, PictureMemory memory = {});
    // Does not wait for a worker that is stuck in the file system; what it delivers
    // afterwards is dropped.
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead &) = delete;
    DecodeAhead &operator=(const DecodeAhead &) = delete;

    // The decoders: frames decoded at once.
    int workers() const { return m_workers; }
    // The threads it was made with, which frames wanted ahead keep busy; those started for
    // frames asked for while all were busy come on top.
    int threads() const { return m_baseThreads; }

    // Files read at once while frames are prepared ahead: enough to cover a file server's
    // round trips at 25 frames a second.
    static constexpr int ReadsInFlight = 12;
    bool preparesAhead() const { return m_ahead; }

    // The frame files wanted next for a display of `cover` device pixels, in the order
    // they will be asked for; jobs for any others are dropped.
    void want(const std::vector<QString> &paths, QSize cover);

    // The frame at `path` as the file is now: the existence test is made on a worker now,
    // also while the frame is still being read ahead, and the frame prepared ahead is
    // delivered only if the path still leads to the very file that was read, unchanged
    // since; else it is prepared again. The job is gone afterwards. `deliver` is called
    // once, on a worker thread.
    void fetch(const QString &path, QSize cover, Delivery deliver);

    // The folder whose frames are tested and read from the folder held open while they are
    // asked for (ending with the separator), or none (empty).
    void hold(const QString &folder);

    // A picture that is done with, for a later frame to be prepared in; kept only while
    // nobody else holds it.
    void giveBack(QImage picture);

    // The files of the jobs still wanted, in the order they will be asked for.
    std::vector<QString> pending();

    // Returns once no worker has a job to start or to finish: everything wanted is ready,
    // and every worker waits for more.
    void waitUntilReady();

    // Ends the workers as the destructor does, and says whether they were joined or let
    // go; nothing is delivered after it.
    WorkerThreads::Stopped stop();

private:
    struct Job
    {
        enum class State { Waiting, Working, Done };
        QString path;
        QSize cover;
        State state = State::Waiting;
        bool dropped = false; // no longer wanted while a worker was on it
        PreparedFrame frame;
        Delivery fetched;     // set once the player has asked for the frame
        // The test made when the frame was asked for, once it has been made.
        std::optional<std::optional<FileIdentity>> tested;
    };
    // A frame asked for now: prepared ahead already (checked again before it goes) or not.
    struct Fetch
    {
        QString path;
        QSize cover;
        PreparedFrame frame;
        bool preparedAhead = false;
        Delivery deliver;
        // The job still reading the frame when it was asked for: the test alone is made
        // here, and whichever of the two ends last hands the frame over.
        std::optional<std::list<Job>::iterator> reading;
    };
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable workArrived;
        std::condition_variable jobDone;
        std::deque<Fetch> fetches;
        std::list<Job> jobs; // in the order the frames will be asked for; dropped ones at the end
        std::vector<QImage> spare;
        std::vector<std::unique_ptr<FramePreparer>> decoders; // those free
        std::condition_variable decoderFree;
        int fetchesWaitingForDecoder = 0;
        int workers = 0; // started
        int idle = 0;    // workers waiting for something to do
        bool stopping = false;
        FolderHold folders;

        void keep(QImage picture);                                       // with the lock held
        std::list<Job>::iterator wantedJob(const QString &path, QSize cover); // with the lock held
        std::list<Job>::iterator firstWaiting();                         // with the lock held
        QImage takeSpare();                                              // with the lock held
    };

    void startWorkers(int count);
    static void work(const std::shared_ptr<Shared> &shared);
    // Tests the frame asked for, then hands it over, or leaves that to the worker still
    // reading it. Called and returns with the lock held.
    static void startFetch(Shared &shared, std::unique_lock<std::mutex> &lock, FrameFileReader &reader, Fetch fetch);
    // Hands over the frame asked for, prepared again unless the file `tested` at the time
    // it was asked for is the one read. Called with the lock held.
    static void finishFetch(Shared &shared, std::unique_lock<std::mutex> &lock, FrameFileReader &reader, Fetch fetch,
                            const std::optional<FileIdentity> &tested);
    // The existence test of the file at `path`, and reading it: from its folder where that
    // is held.
    static std::optional<FileIdentity> test(Shared &shared, const QString &path);
    static FrameFileReader::Result read(Shared &shared, FrameFileReader &reader, const QString &path);
    // Decodes what `reader` read into `frame` with a free decoder, waiting for one; false
    // when the owner said stop meanwhile. Called and returns with the lock held.
    static bool decode(Shared &shared, std::unique_lock<std::mutex> &lock, bool fetched, const QString &path, QSize cover,
                       const FrameFileReader &reader, const FrameFileReader::Result &read, PreparedFrame &frame);

    // A worker more for a frame asked for while every worker is busy, up to this many in
    // all: the workers may all wait on a file server that stopped answering, and a frame of
    // another clip must not wait with them.
    static constexpr int MostWorkers = ReadsInFlight + 12;

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    // The thread that lets go of the folder held once it is not in use (FolderHold::work),
    // where folders are held at all.
    static constexpr int FolderThreads = FolderHandle::Gains ? 1 : 0;
    int m_workers;
    int m_baseThreads;
    bool m_ahead;
    WorkerThreads m_threads{"tavrel-frames"};
};
