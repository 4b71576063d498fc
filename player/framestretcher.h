#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// The display's filter: stretches a picture over the whole of another, width and
// height independently. Bilinear, which is exact enough while the picture is less
// than twice the target's size, as a frame decoded to the covering DCT scale is;
// a larger picture is first halved with a 2 x 2 box until it is not, so that no
// source pixel is skipped. Work memory is kept from one frame to the next.
class FrameStretcher
{
public:
    // `target` keeps its size, format (Format_RGB32) and memory; `source` is RGB32 or
    // Grayscale8. Drawing happens in device pixels, whatever the target's pixel ratio.
    void stretch(const QImage &source, QImage &target);

private:
    void stretchGrey(const QImage &source, QImage &target);

    std::vector<uint32_t> m_columns; // source column << 8 | weight of the next column
    std::vector<uint16_t> m_row;
};
