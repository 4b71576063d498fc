#include "player.h"

#include "decodeahead.h"
#include "fileidentity.h"
#include "folderpaths.h"
#include "framenaming.h"
#include "framesteps.h"

#include <QDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
// Frames a play keeps ready or in the making beyond the one on show: one per worker,
// and two more so that a worker that finishes early goes on with the next.
constexpr int FramesAheadBeyondWorkers = 2;
// One worker per core; more than this would only hold more frames' memory, as a frame
// that takes eight ticks to decode is far beyond any clip.
constexpr int MostWorkers = 8;
}

int Player::workersForThisMachine()
{
    return std::clamp(QThread::idealThreadCount(), 1, MostWorkers);
}

Player::Player(QObject *parent)
    : QObject(parent)
    , m_ahead(std::make_unique<DecodeAhead>(workersForThisMachine()))
    , TimerPlay(new QTimer(this))
{
    TimerPlay->setObjectName(QStringLiteral("TimerPlay"));
    TimerPlay->setInterval(PlayInterval);
    // A coarse timer may drift by 5 %; a clip of 500 frames should take 20 s, not 21.
    TimerPlay->setTimerType(Qt::PreciseTimer);
    connect(TimerPlay, &QTimer::timeout, this, &Player::TimerPlayTimer);
}

Player::~Player() = default;

void Player::setCoverSize(QSize size)
{
    m_cover = size;
    prepareAhead();
}

void Player::setPlaying(bool playing)
{
    m_playing = playing;
    if (playing)
        TimerPlay->start();
    else
        TimerPlay->stop();
    prepareAhead();
}

void Player::InitAppPath(const QString &appPath)
{
    m_state.AppPath = withSeparator(QDir::toNativeSeparators(appPath));
}

void Player::ResetPlayer()
{
    m_state.VideoPath = tempFolder(m_state.AppPath);
    m_state.PictureExt = QLatin1String(FrameExt);
    m_state.JumpFrames = DefaultJumpFrames;
    prepareAhead();
}

void Player::ShowCurrentFrame()
{
    emit showTextChanged(showText(m_state));
    emit playTextChanged(playText(m_state));
    loadFrame(FramePath(m_state, m_state.CurrentFrame));
}

void Player::OpenVideo(const QString &folder)
{
    m_state.VideoPath = folder;
    m_state.PictureExt = QLatin1String(FrameExt);
    m_state.CurrentFrame = 0;
    m_heading = Heading::Forward;
    m_state.RecordCount = recordCountFromFileNames(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System));
    emit recordTextChanged(recordText(m_state));
    // The counter names the frame on show: a new clip starts at frame 0.
    emit showTextChanged(showText(m_state));
    emit controlsEnabled();
    if (!loadFrame(FramePath(m_state, 0)))
        return;
    emit playTextChanged(QStringLiteral("Play: 1"));
}

void Player::lookInLibrary()
{
    m_state.VideoPath = libraryFolder(m_state.AppPath);
    prepareAhead();
}

void Player::lookInTemp()
{
    m_state.VideoPath = tempFolder(m_state.AppPath);
    prepareAhead();
}

PreparedFrame Player::frameAt(const QString &path)
{
    std::optional<PreparedFrame> ahead = m_ahead->take(path, m_cover);
    // The existence test is made now, however long ago the frame was prepared.
    m_servedAhead = ahead && ahead->file && ahead->file == fileIdentityAt(path);
    if (m_servedAhead)
        return std::move(*ahead);
    PreparedFrame frame;
    if (ahead)
        frame.picture = std::move(ahead->picture);
    else
        frame.picture = m_ahead->spare();
    // Makes the existence test itself, as every load does.
    m_preparer.prepare(path, m_cover, frame);
    return frame;
}

bool Player::loadFrame(const QString &path)
{
    PreparedFrame frame = frameAt(path);
    // The workers go on while the frame is shown, or its box is open.
    prepareAhead();
    switch (frame.status) {
    case FrameLoader::Status::Loaded: {
        QImage replaced = std::exchange(m_onShow, std::move(frame.picture));
        emit frameReady(m_onShow);
        m_ahead->giveBack(std::move(replaced));
        return true;
    }
    case FrameLoader::Status::Missing:
        m_ahead->giveBack(std::move(frame.picture));
        return true;
    case FrameLoader::Status::Failed:
        m_ahead->giveBack(std::move(frame.picture));
        emit failed(frame.error);
        return false;
    }
    return false;
}

std::vector<QString> Player::framesAhead() const
{
    std::vector<QString> paths;
    if (m_playing) {
        const int count = m_ahead->workers() + FramesAheadBeyondWorkers;
        const qint64 end = qint64(m_state.FirstFrame) + m_state.JumpFrames;
        for (qint64 frame = qint64(m_state.CurrentFrame) + 1; frame <= end && int(paths.size()) < count; ++frame)
            paths.push_back(FramePath(m_state, qint32(frame)));
        return paths;
    }
    const std::optional<qint32> step = m_heading == Heading::Forward ? FrameSteps::next(m_state) : FrameSteps::previous(m_state);
    if (step)
        paths.push_back(FramePath(m_state, *step));
    return paths;
}

void Player::prepareAhead()
{
    if (m_ahead->workers() > 0)
        m_ahead->want(framesAhead(), m_cover);
}

void Player::moveTo(std::optional<qint32> frame, Heading heading)
{
    if (!frame)
        return;
    m_heading = heading;
    m_state.CurrentFrame = *frame;
    ShowCurrentFrame();
}

void Player::previous()
{
    moveTo(FrameSteps::previous(m_state), Heading::Backward);
}

void Player::next()
{
    moveTo(FrameSteps::next(m_state), Heading::Forward);
}

void Player::back20()
{
    moveTo(FrameSteps::back20(m_state));
}

void Player::forward20()
{
    moveTo(FrameSteps::forward20(m_state));
}

void Player::setFirst()
{
    m_state.FirstFrame = m_state.CurrentFrame;
    prepareAhead();
    emit playTextChanged(playText(m_state));
}

void Player::first()
{
    moveTo(FrameSteps::first(m_state));
}

void Player::last()
{
    // From the last frame the only step there is goes back.
    moveTo(FrameSteps::last(m_state), Heading::Backward);
}

void Player::play()
{
    // Starting a running timer again would shift its rhythm.
    if (!m_playing)
        setPlaying(true);
}

void Player::pause()
{
    setPlaying(false);
}

void Player::TimerPlayTimer()
{
    const std::optional<qint32> frame = FrameSteps::playTick(m_state);
    if (!frame) {
        setPlaying(false);
        return;
    }
    // A tick keeps the heading that stepping left: the play goes on forward regardless.
    ++m_ticks;
    m_state.CurrentFrame = *frame;
    ShowCurrentFrame();
    if (m_servedAhead)
        ++m_ticksServedAhead;
}
