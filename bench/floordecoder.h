#pragma once

#include <QSize>

#include <span>
#include <vector>

// libjpeg-turbo alone, as little around it as a decode needs: the floor any frame
// path stands on. Decodes into a buffer reused from one frame to the next, in the
// output format the player uses (BGRA bytes for colour, grey for grey).
class FloorDecoder
{
public:
    static QSize imageSize(std::span<const unsigned char> jpeg);
    void decode(std::span<const unsigned char> jpeg, int eighths);

private:
    std::vector<unsigned char> m_pixels;
};
