#pragma once

#include "folderhandle.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// The folder of the clip in use, held open (FolderHandle) so that the tests of the frames
// asked for and the frames read ahead ask a file server far away about the frame file
// alone, not about every folder on its path as well.
//
// A frame is found in the folder as its path led when it was last looked for: the folder
// is looked for again after every frame asked for, once that frame has been tested and
// handed over, and let go of once no frame in it has been asked for or read in a while. So
// a clip folder renamed or replaced is followed from the frame after the next one asked for
// (once that opening has come back), and a folder left alone is not kept open: its file
// system can be unmounted.
//
// The threads that find files open the folder themselves, so that a folder on a server
// that stopped answering keeps waiting only those that need that folder. The owner runs
// work() on a thread of its own, which lets go of the folder; it never waits on a file
// system. Every call may come from any thread.
class FolderHold
{
public:
    // How long a folder is held after the last frame asked for or read in it.
    static constexpr std::chrono::milliseconds LetGoAfter{5000};

    explicit FolderHold(std::chrono::milliseconds letGoAfter = LetGoAfter);

    // The folder whose frames are found from the folder held, ending with the separator;
    // empty for none. The folder held before is let go of at once: closing it never waits
    // on a file server.
    void hold(const QString &folder);

    // The held folder that `path` lies in, opened here when it is not held yet (or waited
    // for, when another thread is opening it); nothing when `path` lies elsewhere or its
    // folder could not be opened: then the file is found by its path.
    std::shared_ptr<const FolderHandle> find(const QString &path);
    // Opens the folder that `path` lies in anew, after the frame at `path` has been asked
    // for, tested (at `tested`) and handed over; not when an opening has begun since.
    void lookAgain(const QString &path, std::chrono::steady_clock::time_point tested);

    // Lets go of the folder once it has not been used for a while, until told to stop.
    void work();
    // Ends work() and every wait in find(), which returns nothing from now on.
    void tellToStop();

private:
    using Clock = std::chrono::steady_clock;

    // Opens `folder` and makes it the one held if it is still wanted and no opening begun
    // later has come back first. Called and returns with the lock held.
    void open(std::unique_lock<std::mutex> &lock, const QString &folder);

    const std::chrono::milliseconds m_letGoAfter;
    std::mutex m_mutex;
    std::condition_variable m_changed; // an opening has come back, or there is something to let go of
    QString m_wanted;                  // the folder to hold
    quint64 m_wantedSince = 0;         // counts the changes of m_wanted
    std::shared_ptr<const FolderHandle> m_held;
    bool m_opened = false;             // m_held is an opening of m_wanted, or it could not be opened
    Clock::time_point m_openedAt;      // when the opening held began
    Clock::time_point m_latestBegun;   // when the latest opening of m_wanted began
    int m_opening = 0;                 // openings of m_wanted under way
    Clock::time_point m_lastUsed;      // when a frame in it was last asked for or read
    bool m_stopping = false;
};
