/*
 * Works out the target frame of each command from the state without changing it; making the move
 * is left to the caller.
 */
#include "framesteps.h"

#include "framenaming.h"
#include "playerstate.h"

#include <limits>

namespace FrameSteps {

namespace {
constexpr qint64 HighestFrame = std::numeric_limits<qint32>::max();
constexpr qint64 LastFrameMargin = 50;
}

std::optional<qint32> previous(const PlayerState &state)
{
    if (state.CurrentFrame <= LowestFrame)
        return std::nullopt;
    return qint32(qint64(state.CurrentFrame) - 1);
}

std::optional<qint32> next(const PlayerState &state)
{
    // With JumpFrames 499 the limit is 549: frame 548 still steps to 549, the frame last() goes
    // to.
    if (state.CurrentFrame >= qint64(state.JumpFrames) + LastFrameMargin)
        return std::nullopt;
    return qint32(qint64(state.CurrentFrame) + 1);
}

std::optional<qint32> back20(const PlayerState &state)
{
    // With JumpFrames 499, frame 499 stays put while frame 500 goes to 1.
    if (state.CurrentFrame <= state.JumpFrames)
        return std::nullopt;
    return qint32(qint64(state.CurrentFrame) - state.JumpFrames);
}

std::optional<qint32> forward20(const PlayerState &state)
{
    // With RecordCount 1000 and JumpFrames 499, frame 500 goes to 999 and frame 501 stays put.
    if (qint64(state.CurrentFrame) >= qint64(state.RecordCount) - state.JumpFrames)
        return std::nullopt;
    return qint32(qint64(state.CurrentFrame) + state.JumpFrames);
}

qint32 first(const PlayerState &state)
{
    return state.FirstFrame;
}

qint32 last(const PlayerState &state)
{
    // Clamped before the cast, as JumpFrames + 50 may not fit in 32 bits.
    return qint32(qBound<qint64>(std::numeric_limits<qint32>::min(), qint64(state.JumpFrames) + LastFrameMargin, HighestFrame));
}

std::optional<qint32> playTick(const PlayerState &state)
{
    // The end is inclusive: FirstFrame 0 and JumpFrames 499 play 500 frames. The second test keeps
    // the step below from overflowing.
    if (state.CurrentFrame >= qint64(state.FirstFrame) + state.JumpFrames || state.CurrentFrame >= HighestFrame)
        return std::nullopt;
    return qint32(qint64(state.CurrentFrame) + 1);
}

}
