#pragma once

#include "fileidentity.h"
#include "frameloader.h"
#include "framestretcher.h"
#include "picturememory.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// A frame file made ready to go on show: read, decoded and stretched over the display,
// or the reason it cannot be shown. Worker threads prepare frames ahead of their tick
// with it, and a tick that finds none ready prepares its own the same way.
struct PreparedFrame
{
    FrameLoader::Status status = FrameLoader::Status::Missing;
    QString error;                     // when Failed: the text for the error box
    std::optional<FileIdentity> file;  // the file that was read, when one was opened
    QImage picture;                    // when Loaded: the whole display, in Format_RGB32
};

// Prepares one frame after another, keeping its work memory (file bytes, decoded
// picture, filter rows) from one frame to the next. One per thread.
class FramePreparer
{
public:
    // New pictures come from `memory`, or from the heap without one.
    explicit FramePreparer(DecodeLimits limits = {}, PictureMemory memory = {});

    // Prepares the frame file at `path` for a display of `cover` device pixels into
    // `frame`, reusing the memory of frame.picture when it is of that size and not shared.
    void prepare(const QString &path, QSize cover, PreparedFrame &frame);
    // The same for a file `reader` has read already, with the result `read`: decodes and
    // stretches, and touches no file.
    void prepareRead(const QString &path, QSize cover, const FrameFileReader &reader, const FrameFileReader::Result &read,
                     PreparedFrame &frame);

private:
    void finish(const QString &path, QSize cover, const FrameLoader::Result &result, PreparedFrame &frame);

    FrameLoader m_loader;
    PictureMemory m_memory;
    QImage m_decoded;
    FrameStretcher m_stretcher;
};
