#pragma once

#include "framepreparer.h"
#include "picturememory.h"

#include <QSize>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// The decoders that the frame workers share, one per core: a frame file read by a worker is
// decoded and stretched on a free decoder, so that only as many frames are decoded at once as
// there are decoders, and only the decoders hold the memory that decoding takes. A frame
// asked for now is decoded before those wanted ahead.
class DecoderPool
{
public:
    // Frames are prepared into pictures from `memory`, or on the heap without one.
    explicit DecoderPool(int decoders, PictureMemory memory = {});

    int size() const { return m_size; }

    // Decodes and stretches what `reader` read from `path` (with the result `read`) into
    // `frame`, for a display of `cover` device pixels, on a free decoder; waits for one
    // first. `now`: the frame has been asked for. False when told to stop meanwhile.
    bool decode(bool now, const QString &path, QSize cover, const FrameFileReader &reader, const FrameFileReader::Result &read,
                PreparedFrame &frame);
    // Ends every wait for a decoder; nothing is decoded from now on.
    void stop();

    // Whether a frame (asked for `now` or wanted ahead) may take a decoder, with `free`
    // decoders free and `nowWaiting` frames asked for waiting for one.
    static bool mayStart(bool now, int free, int nowWaiting) { return free > 0 && (now || nowWaiting == 0); }

private:
    // Wakes one frame that may now take a free decoder, if there is one: each decoder freed
    // wakes one thread, not every thread that waits. Called with the lock held.
    void wakeNext();

    const int m_size;
    std::mutex m_mutex;
    std::condition_variable m_nowTurn;   // for frames asked for
    std::condition_variable m_aheadTurn; // for frames wanted ahead
    std::vector<std::unique_ptr<FramePreparer>> m_free;
    int m_nowWaiting = 0;
    bool m_stopping = false;
};
