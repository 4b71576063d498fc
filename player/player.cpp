#include "player.h"

#include "decodeahead.h"
#include "fileworker.h"
#include "folderpaths.h"
#include "framenaming.h"
#include "framesteps.h"
#include "idletimer.h"
#include "playtick.h"
#include "waitwatch.h"

#include <QDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
// One worker per core; more than this would only hold more frames' memory, as a frame
// that takes eight ticks to decode is far beyond any clip.
constexpr int MostWorkers = 8;
}

int Player::workersForThisMachine()
{
    return std::clamp(QThread::idealThreadCount(), 1, MostWorkers);
}

Player::Player(QObject *parent, PictureMemory memory)
    : QObject(parent)
    , m_memory(std::move(memory))
    , m_ahead(std::make_unique<DecodeAhead>(workersForThisMachine(), true, m_memory))
    , m_files(std::make_unique<FileWorker>())
    , m_waits(new WaitWatch(this))
    , m_folderUse(new IdleTimer(FolderLetGoAfter, this))
    , TimerPlay(new QTimer(this))
{
    TimerPlay->setObjectName(QStringLiteral("TimerPlay"));
    TimerPlay->setInterval(PlayInterval);
    // A coarse timer may drift by 5 %; a clip of 500 frames should take 20 s, not 21.
    TimerPlay->setTimerType(Qt::PreciseTimer);
    connect(TimerPlay, &QTimer::timeout, this, &Player::TimerPlayTimer);
    connect(m_waits, &WaitWatch::waitingFor, this, &Player::waitingFor);
    connect(m_folderUse, &IdleTimer::idle, this, [this] { m_ahead->letGoOfFolder(); });
}

Player::~Player()
{
    // The workers go first: nothing they deliver may reach a player being taken down.
    WorkerThreads::Stopped stopped = m_ahead->stop();
    stopped += m_files->stop();
    if (m_workersStopped)
        m_workersStopped(stopped);
    m_ahead.reset();
    m_files.reset();
}

void Player::setCoverSize(QSize size)
{
    m_cover = size;
    prepareAhead();
}

void Player::setPlaying(bool playing)
{
    m_playing = playing;
    dropTicks();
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
    dropTicks();
    prepareAhead();
}

void Player::ShowCurrentFrame()
{
    emit showTextChanged(showText(m_state));
    emit playTextChanged(playText(m_state));
    m_lastMove = nextLoad();
    askForFrame(m_lastMove, Load::Step, FramePath(m_state, m_state.CurrentFrame));
}

void Player::OpenVideo(const QString &folder)
{
    m_state.VideoPath = folder;
    m_state.PictureExt = QLatin1String(FrameExt);
    m_state.CurrentFrame = 0;
    m_heading = Heading::Forward;
    dropTicks();
    // Until the new clip's frames are counted, a jump forward waits for the count.
    m_counting = true;
    // A clip elsewhere may be read faster: the frames ahead start from the fewest again.
    m_farAway = false;
    m_jumpsWaiting = 0;
    ++m_clicks; // a tree click still waiting for its answer is overtaken
    // The counter names the frame on show: a new clip starts at frame 0.
    emit showTextChanged(showText(m_state));
    emit controlsEnabled();
    // The frame is asked for once the folder is counted, but it shows the position of now.
    const quint64 open = ++m_opens;
    const quint64 load = m_lastMove = nextLoad();
    const quint64 call = m_waits->begin(folder);
    m_files->run(
        [folder] { return recordCountFromFileNames(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)); },
        [this, call, open, load](qint32 count) {
            listingArrived(open, load, count);
            m_waits->end(call);
        });
}

void Player::listingArrived(quint64 open, quint64 load, qint32 recordCount)
{
    // A newer clip has been opened since: its own listing counts.
    if (open != m_opens)
        return;
    m_state.RecordCount = recordCount;
    m_counting = false;
    emit recordTextChanged(recordText(m_state));
    askForFrame(load, Load::Open, FramePath(m_state, 0));
    for (int jumps = std::exchange(m_jumpsWaiting, 0); jumps > 0; --jumps)
        forward20();
}

void Player::openVideoWithFrameZero(const QString &folder)
{
    const quint64 call = m_waits->begin(FramePath(folder, 0));
    // The folder clicked last is the one opened, whichever answer comes first.
    const quint64 click = ++m_clicks;
    m_files->run(
        [folder] { return holdsFrameZero(folder); },
        [this, call, click, folder](bool there) {
            if (there && click == m_clicks)
                OpenVideo(folder);
            m_waits->end(call);
        });
}

void Player::lookInLibrary()
{
    m_state.VideoPath = libraryFolder(m_state.AppPath);
    dropTicks();
    prepareAhead();
}

void Player::lookInTemp()
{
    m_state.VideoPath = tempFolder(m_state.AppPath);
    dropTicks();
    prepareAhead();
}

quint64 Player::nextLoad()
{
    return ++m_loads;
}

void Player::askForFrame(quint64 load, Load kind, const QString &path)
{
    const quint64 call = m_waits->begin(path);
    m_folderUse->used();
    m_ahead->fetch(path, m_cover, [this, call, load, kind](PreparedFrame frame, bool servedAhead) {
        frameArrived(load, kind, std::move(frame), servedAhead);
        m_waits->end(call);
    });
    // The workers go on while the frame is shown, or its box is open.
    prepareAhead();
}

bool Player::showFrame(quint64 load, PreparedFrame &frame)
{
    switch (frame.status) {
    case FrameLoader::Status::Loaded:
        if (load > m_lastShown) {
            m_lastShown = load;
            QImage replaced = std::exchange(m_onShow, std::move(frame.picture));
            emit frameReady(m_onShow);
            m_ahead->giveBack(std::move(replaced));
        }
        break;
    case FrameLoader::Status::Missing:
        break;
    case FrameLoader::Status::Failed:
        emit failed(frame.error);
        break;
    }
    m_ahead->giveBack(std::move(frame.picture));
    return frame.status != FrameLoader::Status::Failed;
}

void Player::frameArrived(quint64 load, Load kind, PreparedFrame frame, bool servedAhead)
{
    switch (kind) {
    case Load::Step:
        showFrame(load, frame);
        return;
    case Load::Open:
        // A failed frame 0 ends the opening where it stands; a step since has its own counters.
        if (showFrame(load, frame) && load == m_lastMove)
            emit playTextChanged(QStringLiteral("Play: 1"));
        return;
    case Load::Tick:
        break;
    }
    // A tick that a step, a pause or another clip has overtaken never happened.
    if (std::optional<PreparedFrame> dropped = m_flight.answered(load, std::move(frame), servedAhead)) {
        m_ahead->giveBack(std::move(dropped->picture));
        return;
    }
    while (std::optional<TickFlight::Tick> tick = m_flight.nextToShow())
        showTick(*tick);
}

int Player::framesAheadOfPlay() const
{
    return ::framesAheadOfPlay(m_ahead->decoders(), m_ahead->threads(), m_farAway);
}

void Player::showTick(TickFlight::Tick &tick)
{
    // A tick keeps the heading that stepping left: the play goes on forward regardless.
    m_state.CurrentFrame = tick.frame;
    m_lastMove = tick.load;
    ++m_ticks;
    if (tick.servedAhead)
        ++m_ticksServedAhead;
    emit showTextChanged(showText(m_state));
    emit playTextChanged(playText(m_state));
    showFrame(tick.load, *tick.answer);
    prepareAhead();
}

void Player::dropTicks()
{
    m_flight.drop([this](QImage picture) { m_ahead->giveBack(std::move(picture)); });
}

std::vector<QString> Player::framesAhead() const
{
    std::vector<QString> paths;
    if (m_playing) {
        const int count = framesAheadOfPlay();
        const qint64 end = qint64(m_state.FirstFrame) + m_state.JumpFrames;
        // The frames of the ticks that wait for them have been asked for already.
        const qint32 from = m_flight.lastAsked().value_or(m_state.CurrentFrame);
        for (qint64 frame = qint64(from) + 1; frame <= end && int(paths.size()) < count; ++frame)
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
    // The frames of the clip in use are found from its folder, held while they are asked for.
    m_ahead->hold(m_state.VideoPath);
    m_ahead->want(framesAhead(), m_cover);
}

void Player::moveTo(std::optional<qint32> frame, Heading heading)
{
    if (!frame)
        return;
    m_heading = heading;
    dropTicks();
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
    if (m_counting) {
        ++m_jumpsWaiting;
        return;
    }
    moveTo(FrameSteps::forward20(m_state));
}

void Player::setFirst()
{
    m_state.FirstFrame = m_state.CurrentFrame;
    // The end of the play has moved: the next tick decides again.
    dropTicks();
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
    const PlayTick tick = PlayTick::decide(m_state, m_flight);
    m_farAway = m_farAway || tick.overlapped;
    switch (tick.action) {
    case PlayTick::Action::Wait:
        return;
    case PlayTick::Action::End:
        setPlaying(false);
        return;
    case PlayTick::Action::Ask:
        break;
    }
    // The frame is checked and shown on its answer: counters and picture move together.
    const quint64 load = nextLoad();
    m_flight.asked(load, tick.frame);
    askForFrame(load, Load::Tick, FramePath(m_state, tick.frame));
}
