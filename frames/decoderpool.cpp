/*
 * Lends a fixed set of decoders to worker threads. A caller takes one under the lock, decodes
 * without it, then returns it; each change to the free list passes a wake-up on.
 */
#include "decoderpool.h"

#include <algorithm>

DecoderPool::DecoderPool(int decoders, PictureMemory memory)
    : m_size(std::max(decoders, 1))
{
    for (int decoder = 0; decoder < m_size; ++decoder)
        m_free.push_back(std::make_unique<FramePreparer>(DecodeLimits{}, memory));
}

bool DecoderPool::decode(bool now, const QString &path, QSize cover, const FrameFileReader &reader,
                         const FrameFileReader::Result &read, PreparedFrame &frame)
{
    std::unique_ptr<FramePreparer> decoder;
    {
        std::unique_lock lock(m_mutex);
        if (now)
            ++m_nowWaiting;
        (now ? m_nowTurn : m_aheadTurn).wait(lock, [&] { return m_stopping || mayStart(now, int(m_free.size()), m_nowWaiting); });
        if (now)
            --m_nowWaiting;
        if (m_stopping)
            return false;
        decoder = std::move(m_free.back());
        m_free.pop_back();
        // With two decoders free, the last frame asked for takes one; this wakes a frame wanted
        // ahead for the other.
        wakeNext();
    }
    decoder->prepareRead(path, cover, reader, read, frame);
    const std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(decoder));
    wakeNext();
    return true;
}

void DecoderPool::wakeNext()
{
    if (m_free.empty())
        return;
    // While a frame is asked for, a thread waiting ahead would only sleep again and waste the
    // wake-up.
    if (m_nowWaiting > 0)
        m_nowTurn.notify_one();
    else
        m_aheadTurn.notify_one();
}

void DecoderPool::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_nowTurn.notify_all();
    m_aheadTurn.notify_all();
}
