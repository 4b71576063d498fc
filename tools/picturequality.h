#pragma once

#include <QImage>

// Peak signal-to-noise ratio in dB of `picture` against `reference`, over the red,
// green and blue channels; infinity when they are equal, 0 when their sizes differ.
double psnr(const QImage &picture, const QImage &reference);
