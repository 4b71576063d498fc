#pragma once

#include "fileidentity.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class FolderHandle;

// The existence test that comes before every load: something is there and it is not a folder.
bool frameFileExists(const QString &path);

// Reads a frame file whole into memory that is reused from one frame to the next.
class FrameFileReader
{
public:
    enum class Status { Read, Missing, Failed };
    struct Result
    {
        Status status;
        QString error; // the system's reason when Failed
    };

    // Only regular files are read, so a pipe or device named like a frame cannot block us.
    // A file that is gone by the time it is opened counts as missing, like one never there.
    // With `in`, the folder held open that `path` lies in, the file is found from there.
    Result read(const QString &path, const FolderHandle *in = nullptr);

    const std::vector<unsigned char> &bytes() const { return m_bytes; }
    size_t size() const { return m_size; }

    // The memory the bytes are read into, for a reader that reads the next file: a worker
    // that is done with a frame hands it on, so that only the files being read or waiting
    // for a decoder hold memory, not every thread that ever read one.
    std::vector<unsigned char> takeMemory() { m_size = 0; return std::exchange(m_bytes, {}); }
    void useMemory(std::vector<unsigned char> memory) { m_bytes = std::move(memory); m_size = 0; }
    // The file the last read opened, as it was when it was opened; nothing when none was.
    const std::optional<FileIdentity> &identity() const { return m_identity; }

    // Larger than any frame of a clip; keeps a stray huge file from filling memory.
    static constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;

private:
    // How much to ask for next of a file that was `opened` bytes long when it was opened:
    // up to that size, and no further, as the file was then. Reading on to learn that the
    // end has come would cost a file server that caches nothing one round trip more for
    // every frame. A file that said it was empty (some file systems know no sizes) is read
    // to its end.
    size_t toRead(size_t opened) const { return m_size < opened ? opened - m_size : m_bytes.size() - m_size; }

    static QString notRegular();
    static QString tooLarge(qint64 size);

    std::vector<unsigned char> m_bytes;
    size_t m_size = 0;
    std::optional<FileIdentity> m_identity;
};
