#pragma once

#include <QtGlobal>

#include <optional>

struct PlayerState;

// Where each step command takes CurrentFrame, or nothing when its guard fails.
// Guards are worked out in 64 bits so that no frame number can overflow them.
namespace FrameSteps {
std::optional<qint32> previous(const PlayerState &state);   // "<": not below -20
std::optional<qint32> next(const PlayerState &state);       // ">": not above JumpFrames + 50
std::optional<qint32> back20(const PlayerState &state);     // "<<": only from beyond JumpFrames
std::optional<qint32> forward20(const PlayerState &state);  // ">>": only while the target lies below RecordCount
qint32 first(const PlayerState &state);                     // the first frame of the clip
qint32 last(const PlayerState &state);                      // JumpFrames + 50
std::optional<qint32> playTick(const PlayerState &state);   // nothing: the play has reached its end
}
