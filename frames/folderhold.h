#pragma once

#include "folderhandle.h"

#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <memory>
#include <mutex>

// Holds the folder of the clip in use open (FolderHandle) while its frames are asked for,
// so that their tests and reads ask a file server far away about the frame file alone, not
// about every folder on its path as well.
//
// The owner says which folder to hold, and when to let go of it; the worker threads that
// find frames open it themselves, so that a folder on a server that stopped answering keeps
// waiting only those that need that folder. The first worker to need the folder opens it
// and the others wait for that opening. After every few frames asked for, the folder is
// opened anew (lookAgain), and the newest opening is the one used: a clip folder renamed or
// replaced is followed within a few frames, and a play does not pay for an opening at every
// frame.
//
// Each change of what is held (another folder, or the folder let go of) begins a new
// generation: an opening begun in an older one is dropped when it comes back, however late,
// and the finders that waited for it find their files by their paths. The openings of a
// generation are numbered, so that an older one never replaces a newer one.
class FolderHold
{
public:
    // Where a frame's folder was found: the folder held (none where the frame is found by
    // its path), and the opening it came from, for lookAgain().
    struct Found
    {
        std::shared_ptr<const FolderHandle> folder;
        quint64 generation = 0;
        quint64 opening = 0;
    };

    // From the owner's thread. The folder whose frames are found from the folder held,
    // ending with the separator; empty for none. The folder held before is let go of at
    // once: closing it never waits on a file server.
    void hold(const QString &folder);
    // Lets go of the folder held, which is opened again when a frame in it is next asked for.
    void letGo();
    // Ends every wait in find(), which finds nothing from now on.
    void tellToStop();

    // From any thread. The held folder that `path` lies in, opened here when it is not held
    // yet (or waited for, when another thread is opening it); no folder when `path` lies
    // elsewhere or its folder could not be opened: then the file is found by its path.
    Found find(const QString &path);
    // After the frame found as `found` has been asked for, tested and handed over: opens the
    // folder anew once LookAgainEvery frames have been found in the opening held; not when
    // an opening has begun since.
    void lookAgain(const Found &found);

    // Frames asked for between two openings of the folder.
    static constexpr int LookAgainEvery = 4;

private:
    // Begins a new generation with nothing held, and unlocks.
    void startOver(std::unique_lock<std::mutex> &lock);
    // Opens m_wanted as the next opening of this generation, and holds it if it is still
    // wanted and no later opening has come back first. Called and returns with the lock held.
    void open(std::unique_lock<std::mutex> &lock);

    std::mutex m_mutex;
    std::condition_variable m_firstOpened; // a generation's first opening has come back
    QString m_wanted;
    quint64 m_generation = 0;
    quint64 m_begun = 0;      // openings begun in this generation
    quint64 m_heldOpening = 0; // the opening held; 0 until the first has come back
    int m_foundSinceOpening = 0; // frames asked for since the latest opening began
    std::shared_ptr<const FolderHandle> m_held; // none also where the opening failed
    bool m_stopping = false;
};
