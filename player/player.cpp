#include "player.h"

#include "folderpaths.h"
#include "framenaming.h"
#include "framesteps.h"

#include <QDir>
#include <QTimer>

Player::Player(QObject *parent)
    : QObject(parent)
    , TimerPlay(new QTimer(this))
{
    TimerPlay->setObjectName(QStringLiteral("TimerPlay"));
    TimerPlay->setInterval(PlayInterval);
    // A coarse timer may drift by 5 %; a clip of 500 frames should take 20 s, not 21.
    TimerPlay->setTimerType(Qt::PreciseTimer);
    connect(TimerPlay, &QTimer::timeout, this, &Player::TimerPlayTimer);
}

Player::~Player() = default;

bool Player::isPlaying() const
{
    return TimerPlay->isActive();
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
    m_state.RecordCount = recordCountFromFileNames(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System));
    emit recordTextChanged(recordText(m_state));
    emit controlsEnabled();
    if (!loadFrame(FramePath(m_state, 0)))
        return;
    emit playTextChanged(QStringLiteral("Play: 1"));
}

void Player::lookInLibrary()
{
    m_state.VideoPath = libraryFolder(m_state.AppPath);
}

void Player::lookInTemp()
{
    m_state.VideoPath = tempFolder(m_state.AppPath);
}

bool Player::loadFrame(const QString &path)
{
    const FrameLoader::Result result = m_loader.load(path, m_cover, m_decoded);
    switch (result.status) {
    case FrameLoader::Status::Loaded:
        emit frameDecoded(m_decoded);
        return true;
    case FrameLoader::Status::Missing:
        return true;
    case FrameLoader::Status::Failed:
        emit failed(result.error);
        return false;
    }
    return false;
}

void Player::moveTo(std::optional<qint32> frame)
{
    if (!frame)
        return;
    m_state.CurrentFrame = *frame;
    ShowCurrentFrame();
}

void Player::previous()
{
    moveTo(FrameSteps::previous(m_state));
}

void Player::next()
{
    moveTo(FrameSteps::next(m_state));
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
    emit playTextChanged(playText(m_state));
}

void Player::first()
{
    moveTo(FrameSteps::first(m_state));
}

void Player::last()
{
    moveTo(FrameSteps::last(m_state));
}

void Player::play()
{
    // Starting a running timer again would shift its rhythm.
    if (!TimerPlay->isActive())
        TimerPlay->start();
}

void Player::pause()
{
    TimerPlay->stop();
}

void Player::TimerPlayTimer()
{
    const std::optional<qint32> frame = FrameSteps::playTick(m_state);
    if (!frame) {
        TimerPlay->stop();
        return;
    }
    moveTo(frame);
}
