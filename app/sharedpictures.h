#pragma once

#include "picturememory.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// Pictures in memory files that the display server maps for itself (X's MIT-SHM, Wayland's
// wl_shm), so that a frame goes on screen from the memory it was prepared in, without a copy
// into the window's buffer. The workers prepare frames into them; the memory of a picture
// that nobody holds any more is kept for the next picture of the same size, with what the
// server knows of it, for as long as pictures of that size are asked for.
class SharedPictures : public std::enable_shared_from_this<SharedPictures>
{
public:
    // A picture's memory file, as a surface hands it over to the display server.
    struct Block
    {
        quint64 serial; // never given twice, unlike descriptors and addresses
        int fd;         // open while the block lives
        QSize size;     // of the pictures in it: Format_RGB32, without padding
        qsizetype bytes;
    };

    static std::shared_ptr<SharedPictures> create();
    ~SharedPictures();
    SharedPictures(const SharedPictures &) = delete;
    SharedPictures &operator=(const SharedPictures &) = delete;

    // A picture of `size` in Format_RGB32 in a memory file; null when the system gives none.
    // Any thread.
    QImage picture(QSize size);
    // picture() for the player's workers.
    PictureMemory memory();
    // `picture` (Format_RGB32) itself if it is one of these, else a copy of it in one; null
    // when the system gives no memory for it.
    QImage shared(const QImage &picture);

    // The memory file `picture` lives in, when it is one of these pictures.
    std::optional<Block> blockOf(const QImage &picture) const;
    // The serial numbers of the blocks closed since the last call: the server's mapping of
    // them can go too.
    std::vector<quint64> takeClosed();

private:
    struct Memory
    {
        Block block;
        uchar *bits;
    };
    struct Holder;

    SharedPictures() = default;
    static void letGo(void *holder);
    void keepOrClose(const Memory &memory);
    void close(const Memory &memory); // with the lock held

    mutable std::mutex m_mutex;
    QSize m_size;                // the size asked for last: other sizes are not kept
    std::vector<Memory> m_spare; // of m_size, nobody's
    std::unordered_map<const uchar *, Block> m_held;
    std::vector<quint64> m_closed;
    quint64 m_serials = 0;
};
