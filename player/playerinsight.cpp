#include "playerinsight.h"

#include "decodeahead.h"
#include "player.h"

PlayerInsight::PlayerInsight(Player &player)
    : m_player(player)
{
}

void PlayerInsight::setDecodeAhead(bool on)
{
    if (on == decodesAhead())
        return;
    m_player.m_ahead = std::make_unique<DecodeAhead>(on ? Player::workersForThisMachine() : 0);
    m_player.prepareAhead();
}

bool PlayerInsight::decodesAhead() const
{
    return m_player.m_ahead->workers() > 0;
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
