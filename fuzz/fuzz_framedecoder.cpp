#include "framedecoder.h"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>

// Feeds each input to the decoder as the display would: one decoder and one picture
// for the whole run, so that every frame meets the picture the frames before it left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static FrameDecoder decoder;
    static QImage picture;
    // Odd lengths decode scaled down, even ones at full size: both output paths get fuzzed.
    const QSize cover = size % 2 ? QSize(40, 30) : QSize();
    const std::optional<QString> error = decoder.decode({data, size}, cover, picture);
    if (!error && picture.isNull())
        __builtin_trap();
    return 0;
}
