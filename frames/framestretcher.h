#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// The display's filter: stretches a picture over the whole of another, width and
// height independently. Bilinear, with pixel centres where Qt's smooth transform puts
// them; that is exact enough while the picture is less than twice the target's size,
// as a frame decoded to the covering DCT scale is. A larger picture is first halved
// with a 2 x 2 box until it is not, so that no source pixel is skipped.
// Work memory is kept from one frame to the next.
class FrameStretcher
{
public:
    // Writes all of `target`, which keeps its size, format (Format_RGB32) and memory.
    // `source` is a colour or a grey picture; grey stays grey (red = green = blue).
    // Works in device pixels, whatever the pixel ratio of either picture.
    void stretch(const QImage &source, QImage &target);

private:
    void stretchColumnsFirst(const QImage &source, QImage &target, int bytesPerPixel);
    const uchar *stretchedRow(const QImage &source, int y, bool grey);

    // Per target column: where its left source pixel starts in a row, in bytes, and the
    // weights (out of 256) of that pixel and the next, one per byte of a pixel each.
    std::vector<int> m_offsets;
    std::vector<int16_t> m_weights;
    // The last two source rows stretched to the target's width, and which rows they are.
    std::vector<uchar> m_rows[2];
    int m_rowOf[2] = {-1, -1};
};
