#pragma once

#include <QString>

// The window on a library, as a user meets it, run in a child process on the display it
// was given: TFormMain started on `appPath` (which holds "save", a library of `folders`
// folders at every level, and "temp"), shown; the first clip of the tree (its first row
// `clipDepth` levels down) opened as soon as its row is on show, while the tree is still
// read; then, with the tree filled, that clip opened again, `steps` presses of
// keypad 6 in quick succession, and a play of `playFrames` frames from its frame 0 (a play
// runs over 500 frames; a shorter one is paused when its last frame is on show).
// Reports, in seconds from `startedMs` (the parent's nowMs() just before it started this
// process): the window exposed, the tree filled; the time from the click on the clip to its
// first frame on show while the tree was read; and the longest time the GUI thread did
// not answer (the longest gap between ticks of a 1 ms timer on it) while the tree was read,
// during the steps and during the play; how long after the last press the last step's
// picture was on show; the play's time from the press to its last frame, the frames shown,
// and the share of ticks that found their frame prepared ahead.
void measureFileServer(const QString &appPath, double startedMs, int folders, int clipDepth, int steps, int playFrames);
