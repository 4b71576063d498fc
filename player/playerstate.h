#pragma once

#include <QString>
#include <QtGlobal>

// The one record of the player: which folder is the current video, which
// frame is on show and which frame starts the clip that play runs through.
struct PlayerState
{
    QString AppPath;      // folder of the executable, ends with the separator
    QString VideoPath;    // folder of the current video, ends with the separator
    QString PictureExt;   // extension of every frame file, dot included
    qint32 CurrentFrame = 0;
    qint32 FirstFrame = 0;
    qint32 JumpFrames = 0;  // frames per 20-second jump and per played clip beyond its first frame
    qint32 RecordCount = 0; // one more than the highest frame >= 0 found in the opened folder
};
