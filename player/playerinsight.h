#pragma once

#include <QString>

#include <vector>

class Player;

// What tests and benchmarks see and set inside a Player beyond what the window uses:
// whether frames are prepared ahead, what the workers have in hand, and how many ticks
// found their frame ready.
class PlayerInsight
{
public:
    explicit PlayerInsight(Player &player);

    // Frames prepared ahead on as many worker threads as the machine has cores (the
    // player's default), or each frame loaded at its tick only.
    void setDecodeAhead(bool on);
    bool decodesAhead() const;

    // Returns once every frame wanted ahead is prepared.
    void waitForFramesAhead();

    // The frame files the workers are to prepare, are preparing or have ready for the
    // player, in the order it will ask for them.
    std::vector<QString> pendingFrames() const;

    // Ticks that moved to a frame since the player was made, and those of them that found
    // their frame prepared ahead and used it.
    int ticks() const;
    int ticksServedAhead() const;

private:
    Player &m_player;
};
