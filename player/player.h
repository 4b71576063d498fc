#pragma once

#include "framepreparer.h"
#include "playerstate.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class DecodeAhead;
class PlayerInsight;
class QTimer;

// One frame every 40 ms: 500 frames make 20 seconds at 25 frames per second.
inline constexpr std::chrono::milliseconds PlayInterval{40};

// The player: the current video, the frame on show, the first frame of the clip to
// play, and the timer that plays it. It works out what changes and says so through
// its signals; the window decides how to show it. A failed frame ends the operation
// that loaded it where it stands: what was said before the failure stays said, and
// nothing after it happens.
//
// While it plays, worker threads read, decode and stretch the next frames of the play
// ahead of their ticks; while it steps, the next frame in the direction of the last
// step (forward after a jump or a new clip, back from the last frame). What is shown stays as if each frame were loaded at its own tick: the counters
// come first, the existence test is made at the tick, and a prepared frame is used only
// when the path still leads to the very file that was read, unchanged since.
class Player : public QObject
{
    Q_OBJECT

public:
    explicit Player(QObject *parent = nullptr);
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

private:
    friend class PlayerInsight;

    static int workersForThisMachine();

    // Where the next step will likely go from here: the frame prepared ahead while stepping.
    enum class Heading { Forward, Backward };

    void setPlaying(bool playing);
    // Goes to `frame`, if there is one to go to; a step says which way it went, a jump
    // heads forward again, as a new clip does.
    void moveTo(std::optional<qint32> frame, Heading heading = Heading::Forward);
    // Shows the frame at `path` if its file is there; false when it could not be loaded.
    bool loadFrame(const QString &path);
    // The frame at `path` as it is now: the one prepared ahead if it is still that
    // file, else prepared here (Missing when the file is not there).
    PreparedFrame frameAt(const QString &path);
    // Tells the workers which frames come next from here.
    void prepareAhead();
    std::vector<QString> framesAhead() const;

    PlayerState m_state;
    FramePreparer m_preparer; // for frames that were not prepared ahead
    std::unique_ptr<DecodeAhead> m_ahead;
    QImage m_onShow;          // given back for reuse once the next frame replaces it
    QSize m_cover;
    bool m_playing = false;
    Heading m_heading = Heading::Forward;
    // Ticks that moved to a frame, and those of them that found it prepared ahead.
    int m_ticks = 0;
    int m_ticksServedAhead = 0;
    bool m_servedAhead = false; // the last frame loaded had been prepared ahead
    QTimer *TimerPlay;
};
