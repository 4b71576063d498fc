#pragma once

#include <QString>

// Real plays through the main window: constructs TFormMain on `playerFolder`, whose
// "temp" folder holds the frames, shows it, presses play and runs the event loop
// until TimerPlay stops; `plays` times over, back to the first frame in between.
// Reports per play the time to the last frame, the tick intervals and the peak
// resident memory during the play; then the decode floor of these frames, measured
// under the same conditions as the plays.
void measurePlays(const QString &playerFolder, int plays);
