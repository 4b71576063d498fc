#pragma once

#include "frameloader.h"
#include "playerstate.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <chrono>
#include <optional>

class QTimer;

// One frame every 40 ms: 500 frames make 20 seconds at 25 frames per second.
inline constexpr std::chrono::milliseconds PlayInterval{40};

// The player: the current video, the frame on show, the first frame of the clip to
// play, and the timer that plays it. It works out what changes and says so through
// its signals; the window decides how to show it. A failed frame ends the operation
// that loaded it where it stands: what was said before the failure stays said, and
// nothing after it happens.
class Player : public QObject
{
    Q_OBJECT

public:
    explicit Player(QObject *parent = nullptr);
    ~Player() override;

    const PlayerState &state() const { return m_state; }
    bool isPlaying() const;

    // The size a decoded frame should cover: the display's size in device pixels.
    void setCoverSize(QSize size) { m_cover = size; }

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
    // A frame decoded whole; `picture` is valid only during the call.
    void frameDecoded(const QImage &picture);
    // A frame that could not be loaded: the text for the error box.
    void failed(const QString &message);

private:
    void moveTo(std::optional<qint32> frame);
    // False when the frame's file is there but could not be loaded.
    bool loadFrame(const QString &path);

    PlayerState m_state;
    FrameLoader m_loader;
    QImage m_decoded; // reused from frame to frame while the decoded size stays
    QSize m_cover;
    QTimer *TimerPlay;
};
