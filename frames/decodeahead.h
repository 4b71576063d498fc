#pragma once

#include "answerbox.h"
#include "decoderpool.h"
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

// Reads, decodes and stretches frame files on worker threads, so that the player's thread
// never waits on a file: the frames it will ask for next (prepared ahead, when it says which
// it wants) and the frame it asks for now (fetched), whose answer comes back on its thread.
// The workers share nothing with the player but the jobs, handed over under one lock; all
// other calls come from the player's thread. See README.md in this folder for the way of a
// frame.
//
// Many files are read at once (ReadsInFlight), as a file server far away answers many
// requests side by side while each takes its round trips, but only as many frames are
// decoded at once as there are decoders (DecoderPool). The folder of the clip in use is held
// open (FolderHold), and the frames in it are tested and read from there.
class DecodeAhead
{
public:
    // The frame fetched, and whether it had been prepared ahead; called on the thread that
    // made the decode-ahead.
    using Answer = std::function<void(PreparedFrame frame, bool servedAhead)>;

    // `decoders` decoders, at least one; with `ahead` false nothing is prepared ahead and
    // every frame is prepared when it is fetched, on as many threads as decoders. Frames
    // are prepared into pictures from `memory`.
    explicit DecodeAhead(int decoders, bool ahead = true, PictureMemory memory = {});
    // Does not wait for a worker that is stuck in the file system; what it answers
    // afterwards is dropped.
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead &) = delete;
    DecodeAhead &operator=(const DecodeAhead &) = delete;

    int decoders() const { return m_decoders; }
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
    // answered only if the path still leads to the very file that was read, unchanged
    // since; else it is prepared again. The job is gone afterwards. `answer` is called once.
    void fetch(const QString &path, QSize cover, Answer answer);

    // The folder whose frames are tested and read from the folder held open while they are
    // asked for (ending with the separator), or none (empty).
    void hold(const QString &folder);
    // Lets go of the folder held until a frame in it is asked for again.
    void letGoOfFolder();

    // A picture that is done with, for a later frame to be prepared in; kept only while
    // nobody else holds it.
    void giveBack(QImage picture);

    // The files of the jobs still wanted, in the order they will be asked for.
    std::vector<QString> pending();

    // Returns once no worker has a job to start or to finish: everything wanted is ready,
    // and every worker waits for more.
    void waitUntilReady();

    // Ends the workers as the destructor does, and says whether they were joined or let
    // go; nothing is answered after it.
    WorkerThreads::Stopped stop();

    // Whether another file may be read ahead while `undecoded` files read ahead wait for one
    // of `decoders` or are being decoded: a few more than the decoders can take, so that a
    // decoder that is done finds the next file read, but no more, as a file read and not
    // decoded holds its memory for nothing. Files still being read, which on a server far away
    // take their round trips, are not counted.
    static bool readAheadMayStart(int undecoded, int decoders) { return undecoded < decoders + 2; }

    // Whether a frame prepared ahead may be answered for the tick that tested its file: only
    // when the file that was read is the one the path leads to at the test, unchanged since.
    static bool serves(const PreparedFrame &prepared, const std::optional<FileIdentity> &tested)
    {
        return prepared.file && prepared.file == tested;
    }

private:
    struct Job
    {
        enum class State { Waiting, Working, Done };
        QString path;
        QSize cover;
        State state = State::Waiting;
        bool dropped = false; // no longer wanted while a worker was on it
        PreparedFrame frame;
        Answer fetched;       // set once the player has asked for the frame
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
        Answer answer;
        // The job still reading the frame when it was asked for: the test alone is made
        // here, and whichever of the two ends last hands the frame over.
        std::optional<std::list<Job>::iterator> reading;
    };
    struct Shared
    {
        Shared(int decoders, PictureMemory memory) : decoders(decoders, std::move(memory)) {}

        std::mutex mutex;
        std::condition_variable workArrived;
        std::condition_variable jobDone;
        std::deque<Fetch> fetches;
        std::list<Job> jobs; // in the order the frames will be asked for; dropped ones at the end
        std::vector<QImage> spare;
        std::vector<std::vector<unsigned char>> fileMemory; // for the files read next
        int workers = 0; // started
        int idle = 0;    // workers waiting for something to do
        int undecoded = 0; // files read ahead that wait for a decoder or are being decoded
        bool stopping = false;
        DecoderPool decoders;
        FolderHold folders;
        std::shared_ptr<AnswerBox::Mail> answers;

        void keep(QImage picture);                                            // with the lock held
        std::list<Job>::iterator wantedJob(const QString &path, QSize cover); // with the lock held
        std::list<Job>::iterator firstWaiting();                              // with the lock held
        QImage takeSpare();                                                   // with the lock held
    };

    void startWorkers(int count);
    static void work(const std::shared_ptr<Shared> &shared);
    // Tests the frame asked for, then hands it over, or leaves that to the worker still
    // reading it. Called and returns with the lock held.
    static void startFetch(Shared &shared, std::unique_lock<std::mutex> &lock, FrameFileReader &reader, Fetch fetch);
    // Hands over the frame asked for, prepared again unless the file `tested` at the time
    // it was asked for is the one read. Called and returns with the lock held.
    static void finishFetch(Shared &shared, std::unique_lock<std::mutex> &lock, FrameFileReader &reader, Fetch fetch,
                            const std::optional<FileIdentity> &tested);
    // Reads the file at `path` with `reader`: from its folder where that is held, into memory
    // that an earlier file was read into. Called and returns with the lock held.
    static FrameFileReader::Result read(Shared &shared, std::unique_lock<std::mutex> &lock, FrameFileReader &reader,
                                        const QString &path);
    // Once what `reader` read has been decoded: its memory is for the file read next.
    static void doneWith(Shared &shared, FrameFileReader &reader);

    // A worker more for a frame asked for while every worker is busy, up to this many in
    // all: the workers may all wait on a file server that stopped answering, and a frame of
    // another clip must not wait with them.
    static constexpr int MostWorkers = ReadsInFlight + 12;

    AnswerBox m_answers;
    const int m_decoders;
    std::shared_ptr<Shared> m_shared;
    int m_baseThreads;
    bool m_ahead;
    WorkerThreads m_threads{"tavrel-frames"};
};
