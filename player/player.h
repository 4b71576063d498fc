#pragma once

#include "framepreparer.h"
#include "picturememory.h"
#include "playerstate.h"
#include "tickflight.h"
#include "workerthreads.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DecodeAhead;
class FileWorker;
class IdleTimer;
class PlayerInsight;
class QTimer;
class WaitWatch;

// One frame every 40 ms: 500 frames make 20 seconds at 25 frames per second.
inline constexpr std::chrono::milliseconds PlayInterval{40};
// How long the clip's folder stays held open after the last frame asked for in it.
inline constexpr std::chrono::milliseconds FolderLetGoAfter{5000};

// The player: the current video, the frame on show, the first frame of the clip to
// play, and the timer that plays it. It works out what changes and says so through
// its signals; the window decides how to show it. A failed frame ends the operation
// that loaded it where it stands: what was said before the failure stays said, and
// nothing after it happens.
//
// Its own thread never touches the file system, so that a slow or stopped file server
// never stops the window: worker threads read, decode and stretch every frame, and list
// and test folders, and their answers arrive as events. A step shows its counters at once
// and its picture when it has been read; a newer picture is never replaced by an older
// one. A tick waits for its frame without blocking: it moves, counters and picture
// together, once the frame is there. A tick that falls due while earlier ones wait (a server
// farther away than a tick) asks for its own frame at its own time, and the frames are shown
// in tick order (TickFlight); beyond a few ticks in flight, those that fall due are not
// queued up, so a slow file makes the play slower, never shorter, and never skips a frame.
//
// While it plays, the workers prepare the next frames of the play ahead of their ticks;
// while it steps, the next frame in the direction of the last step (forward after a jump
// or a new clip, back from the last frame). What is shown stays as if each frame were
// loaded at its own tick: the existence test is made at the tick, and a prepared frame is
// used only when the path still leads to the very file that was read, unchanged since. The
// clip's folder is held open while its frames are asked for, so that a file server far away
// is asked about the frame file alone (FolderHold), and let go of once none has been asked
// for in a while.
class Player : public QObject
{
    Q_OBJECT

public:
    // Frames are prepared into pictures from `memory`, or on the heap without one.
    explicit Player(QObject *parent = nullptr, PictureMemory memory = {});
    ~Player() override;

    const PlayerState &state() const { return m_state; }
    // Between play and pause, or the tick that ends the play.
    bool isPlaying() const { return m_playing; }

    // The size a frame is prepared for: the display's size in device pixels.
    void setCoverSize(QSize size);

    // AppPath: the folder that holds "save" and "temp", with its separator.
    void InitAppPath(const QString &appPath);
    // Back to the folder "temp"; frame numbers and the timer stay as they are.
    void ResetPlayer();
    // Shows the counters of CurrentFrame, then its picture if its file is there.
    void ShowCurrentFrame();
    // Makes `folder` (ending with the separator) the current video, at frame 0.
    void OpenVideo(const QString &folder);
    // OpenVideo, once a worker has found frame 0 in `folder`; nothing when it is not there.
    void openVideoWithFrameZero(const QString &folder);

    // While the folder dialog is open, play looks in the library; after a cancel, in "temp".
    void lookInLibrary();
    void lookInTemp();

    // The nine commands; each does nothing when its guard fails.
    void previous();
    void next();
    void back20();
    void forward20();
    void setFirst();
    void first();
    void last();
    void play();
    void pause();

    // The tick of TimerPlay: one frame on, or the end of the play.
    void TimerPlayTimer();

signals:
    void showTextChanged(const QString &text);
    void playTextChanged(const QString &text);
    void recordTextChanged(const QString &text);
    // A video is open: the step and play controls are usable from now on.
    void controlsEnabled();
    // A frame to put on show, stretched over the whole display (the cover size). The
    // picture may be kept, but never written to: its memory is reused once it is let go.
    void frameReady(const QImage &picture);
    // A frame that could not be loaded: the text for the error box.
    void failed(const QString &message);
    // The frame file or folder the player has waited for longer than a second, in the
    // platform's form; empty once the answer has come.
    void waitingFor(const QString &path);

private:
    friend class PlayerInsight;

    static int workersForThisMachine();

    // Where the next step will likely go from here: the frame prepared ahead while stepping.
    enum class Heading { Forward, Backward };

    // What a frame asked of the workers was for, and so what its answer does.
    enum class Load { Step, Open, Tick };

    void setPlaying(bool playing);
    // Goes to `frame`, if there is one to go to; a step says which way it went, a jump
    // heads forward again, as a new clip does.
    void moveTo(std::optional<qint32> frame, Heading heading = Heading::Forward);
    // A number for the next load; loads numbered later show newer positions.
    quint64 nextLoad();
    // Asks the workers for the frame at `path` as it is now; its answer comes to frameArrived.
    void askForFrame(quint64 load, Load kind, const QString &path);
    void frameArrived(quint64 load, Load kind, PreparedFrame frame, bool servedAhead);
    // Puts a loaded frame on show unless a newer one is; false when it failed.
    bool showFrame(quint64 load, PreparedFrame &frame);
    void listingArrived(quint64 open, quint64 load, qint32 recordCount);
    // Moves to the frame of a tick whose answer has come, counters and picture together.
    void showTick(TickFlight::Tick &tick);
    // Forgets the ticks that wait for their frames: they never happened.
    void dropTicks();
    // Tells the workers which frames come next from here.
    void prepareAhead();
    std::vector<QString> framesAhead() const;
    // How many frames a play keeps ready or in the making beyond the one on show.
    int framesAheadOfPlay() const;

    PlayerState m_state;
    PictureMemory m_memory;
    std::unique_ptr<DecodeAhead> m_ahead;
    std::unique_ptr<FileWorker> m_files; // listing and testing folders
    QImage m_onShow;          // given back for reuse once the next frame replaces it
    QSize m_cover;
    bool m_playing = false;
    Heading m_heading = Heading::Forward;
    quint64 m_loads = 0;      // loads numbered so far
    quint64 m_lastMove = 0;   // the load of the newest position: OpenVideo's or a step's
    quint64 m_lastShown = 0;  // the load whose picture is on show
    quint64 m_opens = 0;      // OpenVideo calls so far: a listing for an older one is dropped
    quint64 m_clicks = 0;     // folders asked to be opened once frame 0 is found there
    bool m_counting = false;  // the frames of the clip opened last are being counted
    int m_jumpsWaiting = 0;   // jumps forward asked for meanwhile
    bool m_farAway = false;   // ticks have overlapped since the clip was opened
    TickFlight m_flight;
    // Told, as the player goes, what became of its worker threads.
    std::function<void(WorkerThreads::Stopped)> m_workersStopped;
    // Ticks that moved to a frame, and those of them that found it prepared ahead.
    int m_ticks = 0;
    int m_ticksServedAhead = 0;
    WaitWatch *m_waits;
    IdleTimer *m_folderUse;   // lets go of the clip's folder once no frame is asked for
    QTimer *TimerPlay;
};
