#pragma once

#include "workerthreads.h"

#include <QString>

#include <chrono>
#include <functional>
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
    // player's default), or each frame loaded on a worker at its tick only. Set while
    // nothing is asked of the workers.
    void setDecodeAhead(bool on);
    bool decodesAhead() const;
    // The frame threads the player was made with, which frames wanted ahead keep busy.
    int frameWorkers() const;
    // Frames prepared ahead on `decoders` decoders, whatever the machine has.
    void setDecoders(int decoders);
    // How long the clip's folder stays held after the last frame asked for in it.
    void letGoOfFolderAfter(std::chrono::milliseconds after);

    // Returns once every frame wanted ahead is prepared.
    void waitForFramesAhead();

    // Runs the event loop until every frame and folder the player asked of its workers has
    // been answered and the answer acted on, or `timeout` has passed; false then.
    bool waitForAnswers(int timeoutMs = 10000);
    bool answered() const;

    // The frame files the workers are to prepare, are preparing or have ready for the
    // player, in the order it will ask for them.
    std::vector<QString> pendingFrames() const;

    // Ticks that moved to a frame since the player was made, and those of them that found
    // their frame prepared ahead and used it.
    int ticks() const;
    int ticksServedAhead() const;

    // What the player's destructor did with its worker threads: joined them, or let go of
    // those stuck in the file system.
    void onWorkersStopped(std::function<void(WorkerThreads::Stopped)> told);

private:
    void replaceDecodeAhead(int decoders, bool ahead);

    Player &m_player;
};
