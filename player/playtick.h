#pragma once

#include <QtGlobal>

struct PlayerState;
class TickFlight;

// What a tick of the play timer does, decided from the player's state and the ticks that
// still wait for their frames: ask for the next frame, wait (the flight is full, or the
// last frame has been asked for and not shown yet), or end the play.
struct PlayTick
{
    enum class Action { Ask, Wait, End };
    Action action = Action::Wait;
    qint32 frame = 0; // the frame to ask for, with Ask
    // The tick fell due while an earlier one still waited for its frame: the files are far
    // away, and a play keeps more frames in the making.
    bool overlapped = false;

    static PlayTick decide(const PlayerState &state, const TickFlight &flight);
};

// How many frames a play keeps ready or in the making beyond the one on show: one per
// decoder and two more, so that a decoder that finishes early goes on with the next; once
// ticks have overlapped (`far`), one for each file read at once (`readers`) and two more.
int framesAheadOfPlay(int decoders, int readers, bool far);
