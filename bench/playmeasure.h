#pragma once

#include <QString>

// Real plays through the main window, run in a child process on the display it was
// given: constructs TFormMain on `playerFolder`, whose "temp" folder holds the frames,
// shows it, presses play and runs the event loop until TimerPlay stops; `plays` times
// over, back to the first frame in between, with decode-ahead on or off.
// Reports per play the processor time of the whole process (all threads) per frame,
// the time from the press to the last frame, the minor page faults per frame, the
// peak resident memory during the play, the resident memory after it and the share of
// ticks that found their frame prepared ahead; then the
// decode floor: libjpeg-turbo alone on the first `distinct` frames at the DCT scale
// the display asks for, measured in the same process right after the plays.
void measurePlays(const QString &playerFolder, bool decodeAhead, int plays, int distinct);
