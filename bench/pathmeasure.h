#pragma once

#include <QSize>
#include <QString>

// The measurements of single frames, each run in a child process of its own over
// the frames picture1.jpg, picture2.jpg, ... of `folder`. The first `warmUp` frames
// are not counted: they find the memory that later frames reuse.

// Our frame path (existence test, read, decode, stretch and paint into a display-sized
// picture, as the window does) beside libjpeg-turbo's decode alone at the same scale,
// frame by frame; then the PSNR of what the display shows against full-size decodes.
void measureFramePaths(const QString &folder, int warmUp, int measured);

// The straightforward path: Qt's image reader at full size, then a smooth scale into
// a new image. Runs with the allocator's own settings, as a program without ours would.
// Reports the second frame apart: its images still come from fresh memory.
void measureStraightforward(const QString &folder, int warmUp, int measured);

// libjpeg-turbo's decode of one frame at each DCT scale from 1/8 to 8/8.
void measureScales(const QString &folder, int repeats);

// libjpeg-turbo's decode alone of the frames picture1.jpg to picture<frames>.jpg, read
// into memory first, at the DCT scale that covers `cover`, as tjbench measures it: the
// processor time per frame in milliseconds, the median of several rounds over all frames.
struct FloorCost
{
    double cpuMs = 0;
    int eighths = 8;
};
FloorCost floorCost(const QString &folder, int frames, QSize cover);
