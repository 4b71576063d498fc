#include "playtick.h"

#include "framesteps.h"
#include "playerstate.h"
#include "tickflight.h"

#include <algorithm>

namespace {
// Beyond one per decoder or reader: a worker that finishes early goes on with the next.
constexpr int FramesAheadBeyondWorkers = 2;
}

PlayTick PlayTick::decide(const PlayerState &state, const TickFlight &flight)
{
    PlayTick tick;
    // A server that does not answer at all does not get more and more ticks piled on it.
    if (flight.full())
        return tick;
    tick.overlapped = !flight.empty();
    // The play goes on from the last frame asked for: the one on show, on a local disk.
    PlayerState from = state;
    from.CurrentFrame = flight.lastAsked().value_or(state.CurrentFrame);
    if (const std::optional<qint32> frame = FrameSteps::playTick(from)) {
        tick.action = Action::Ask;
        tick.frame = *frame;
    } else if (flight.empty()) {
        // The play ends with the tick after its last frame is on show.
        tick.action = Action::End;
    }
    return tick;
}

int framesAheadOfPlay(int decoders, int readers, bool far)
{
    const int near = decoders + FramesAheadBeyondWorkers;
    return far ? std::max(near, readers + FramesAheadBeyondWorkers) : near;
}
