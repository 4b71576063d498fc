#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <span>
#include <vector>

// What a frame file may ask of the decoder before it is refused.
struct DecodeLimits
{
    // A frame of a clip, not a poster: 8K UHD (7680 x 4320, 33 MP) fits with room to spare.
    int maxSide = 16384;
    qint64 maxPixels = 40'000'000;
    // libjpeg's working memory; a progressive 8K frame holds about 100 MB of coefficients.
    long maxMemory = 256L * 1024 * 1024;
    // libjpeg-turbo's own fuzzers stop at 100 scans; real encoders write about ten.
    int maxScans = 100;
};

// The smallest of the fast DCT scales (1/8, 1/4, 1/2, in eighths of full size) whose
// output still covers `cover` in both directions; 8 (full size) when none does, or
// cover is empty.
int dctScaleEighths(QSize image, QSize cover);

// Decodes JPEG data with libjpeg straight into the pixel format the display draws:
// 32-bit RGB for colour (CMYK and YCCK included), 8-bit grey for grey pictures.
class FrameDecoder
{
public:
    explicit FrameDecoder(DecodeLimits limits = {});

    // Decodes at dctScaleEighths(size, cover) into `picture`, reusing its memory when it
    // already has the decoded size and format. On failure returns libjpeg's message, or
    // ours for a refused size or scan count; `picture` then holds no usable frame.
    std::optional<QString> decode(std::span<const unsigned char> data, QSize cover, QImage &picture);

private:
    DecodeLimits m_limits;
    std::vector<unsigned char> m_cmykRow;
};
