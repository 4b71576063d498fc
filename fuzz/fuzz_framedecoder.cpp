#include "framedecoder.h"
#include "framestretcher.h"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>

// Feeds each input to the decoder as the display would: one decoder, one picture and one
// filter for the whole run, so that every frame meets the memory the frames before it
// left. What decodes is stretched over a display whose size the input's length picks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static FrameDecoder decoder;
    static QImage picture;
    static FrameStretcher stretcher;
    static QImage display;
    // Odd lengths decode scaled down, even ones at full size: both output paths get fuzzed.
    const QSize cover = size % 2 ? QSize(40, 30) : QSize();
    const std::optional<QString> error = decoder.decode({data, size}, cover, picture);
    if (error)
        return 0;
    if (picture.isNull())
        __builtin_trap();
    // Up and down, one pixel wide and high included.
    const QSize shown(1 + int(size % 97), 1 + int(size / 97 % 89));
    if (display.size() != shown)
        display = QImage(shown, QImage::Format_RGB32);
    stretcher.stretch(picture, display);
    return 0;
}
