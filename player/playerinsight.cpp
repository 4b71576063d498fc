/*
 * Gives tests a way into a Player's own members. Calls go straight to the player's decode-ahead,
 * folder hold, wait watch and counters; only the reference is kept here, so the player must
 * outlive this object. Both ways of changing the decoding end in one step that swaps in a new
 * DecodeAhead and then has the player prepare again.
 */
#include "playerinsight.h"

#include "decodeahead.h"
#include "idletimer.h"
#include "player.h"
#include "waitwatch.h"

#include <QEventLoop>
#include <QTimer>

PlayerInsight::PlayerInsight(Player &player)
    : m_player(player)
{
}

void PlayerInsight::setDecodeAhead(bool on)
{
    if (on != decodesAhead())
        replaceDecodeAhead(on ? Player::workersForThisMachine() : 1, on);
}

void PlayerInsight::setDecoders(int decoders)
{
    replaceDecodeAhead(decoders, true);
}

void PlayerInsight::replaceDecodeAhead(int decoders, bool ahead)
{
    // The new DecodeAhead is built before the old one is replaced, so both exist for a moment.
    m_player.m_ahead = std::make_unique<DecodeAhead>(decoders, ahead, m_player.m_memory);
    m_player.prepareAhead();
}

void PlayerInsight::letGoOfFolderAfter(std::chrono::milliseconds after)
{
    m_player.m_folderUse->setAfter(after);
}

bool PlayerInsight::decodesAhead() const
{
    return m_player.m_ahead->preparesAhead();
}

int PlayerInsight::frameWorkers() const
{
    return m_player.m_ahead->threads();
}

void PlayerInsight::waitForFramesAhead()
{
    m_player.m_ahead->waitUntilReady();
}

std::vector<QString> PlayerInsight::pendingFrames() const
{
    return m_player.m_ahead->pending();
}

int PlayerInsight::ticks() const
{
    return m_player.m_ticks;
}

int PlayerInsight::ticksServedAhead() const
{
    return m_player.m_ticksServedAhead;
}

void PlayerInsight::onWorkersStopped(std::function<void(WorkerThreads::Stopped)> told)
{
    m_player.m_workersStopped = std::move(told);
}

bool PlayerInsight::answered() const
{
    return m_player.m_waits->idle();
}

bool PlayerInsight::waitForAnswers(int timeoutMs)
{
    // Without this check an idle player would sit out the whole timeout, as allAnswered comes only
    // when a wait ends.
    if (answered())
        return true;
    QEventLoop loop;
    QObject::connect(m_player.m_waits, &WaitWatch::allAnswered, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return answered();
}
