/*
 * Hands out images whose pixels lie in memory files and recycles those files. A block comes from
 * the spare list or a new mapping, is entered in the held table, and travels with its QImage in a
 * Holder; the image's cleanup function brings it back to be kept or closed. The mutex guards the
 * lists, the current size and the serial counter, since the last copy of an image may go on
 * another thread.
 */
#include "sharedpictures.h"

#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

// The cleanup argument of an image. Its owner pointer keeps the pool alive for as long as a
// picture is out.
struct SharedPictures::Holder
{
    std::shared_ptr<SharedPictures> owner;
    Memory memory;
};

std::shared_ptr<SharedPictures> SharedPictures::create()
{
    return std::shared_ptr<SharedPictures>(new SharedPictures);
}

SharedPictures::~SharedPictures()
{
    // Every picture holds its owner: what is left is spare.
    for (const Memory &memory : m_spare)
        close(memory);
}

QImage SharedPictures::picture(QSize size)
{
    if (size.isEmpty())
        return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    // Widened before multiplying, so that large sizes do not overflow int: 1920 x 1080 gives 7680
    // bytes a line and 8294400 in all.
    const qsizetype bytes = bytesPerLine * size.height();
    std::optional<Memory> memory;
    {
        const std::lock_guard lock(m_mutex);
        // Only spare blocks are closed here. Those of the old size that are still held are closed
        // by keepOrClose() when they come back.
        if (size != m_size) {
            for (const Memory &old : m_spare)
                close(old);
            m_spare.clear();
            m_size = size;
        }
        if (!m_spare.empty()) {
            memory = m_spare.back();
            m_spare.pop_back();
        }
    }
    if (!memory) {
        const int fd = memfd_create("tavrel-frame", MFD_CLOEXEC);
        if (fd < 0)
            return {};
        void *bits = ftruncate(fd, bytes) == 0 ? mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        if (bits == MAP_FAILED) {
            ::close(fd);
            return {};
        }
        const std::lock_guard lock(m_mutex);
        memory = Memory{Block{++m_serials, fd, size, bytes}, static_cast<uchar *>(bits)};
    }
    {
        const std::lock_guard lock(m_mutex);
        m_held.emplace(memory->bits, memory->block);
    }
    auto holder = std::make_unique<Holder>(Holder{shared_from_this(), *memory});
    return QImage(memory->bits, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32, &SharedPictures::letGo, holder.release());
}

PictureMemory SharedPictures::memory()
{
    return [pictures = shared_from_this()](QSize size) { return pictures->picture(size); };
}

QImage SharedPictures::shared(const QImage &picture)
{
    if (blockOf(picture))
        return picture;
    QImage copy = this->picture(picture.size());
    if (copy.isNull())
        return copy;
    // Line by line, as the source's lines may be padded. The copy has no other holder, so
    // scanLine() writes into the memory file and does not detach to the heap.
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(copy.scanLine(y), picture.constScanLine(y), size_t(picture.width()) * 4);
    return copy;
}

void SharedPictures::letGo(void *holder)
{
    // The last copy of a picture is gone, on whatever thread held it.
    const std::unique_ptr<Holder> held(static_cast<Holder *>(holder));
    // keepOrClose() gives up the lock before the holder drops its owner, which may destroy the
    // pool and its mutex.
    held->owner->keepOrClose(held->memory);
}

void SharedPictures::keepOrClose(const Memory &memory)
{
    const std::lock_guard lock(m_mutex);
    m_held.erase(memory.bits);
    // Kept as the heap keeps the memory of frames (keepFrameMemory): a block closed would be
    // made again for a later frame, its pages touched anew by the workers and by the server.
    if (memory.block.size == m_size)
        m_spare.push_back(memory);
    else
        close(memory);
}

void SharedPictures::close(const Memory &memory)
{
    munmap(memory.bits, size_t(memory.block.bytes));
    ::close(memory.block.fd);
    m_closed.push_back(memory.block.serial);
}

std::optional<SharedPictures::Block> SharedPictures::blockOf(const QImage &picture) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_held.find(picture.constBits());
    if (found == m_held.end())
        return std::nullopt;
    return found->second;
}

std::vector<quint64> SharedPictures::takeClosed()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_closed, {});
}
