/*
 * Makes a display-sized picture in two steps: the loader decodes into m_decoded, then finish()
 * stretches that into the caller's frame. The two entry points differ only in who read the file.
 */
#include "framepreparer.h"

#include <utility>

FramePreparer::FramePreparer(DecodeLimits limits, PictureMemory memory)
    : m_loader(limits)
    , m_memory(std::move(memory))
{
}

void FramePreparer::prepare(const QString &path, QSize cover, PreparedFrame &frame)
{
    finish(path, cover, m_loader.load(path, cover, m_decoded), frame);
}

void FramePreparer::prepareRead(const QString &path, QSize cover, const FrameFileReader &reader,
                                const FrameFileReader::Result &read, PreparedFrame &frame)
{
    finish(path, cover, m_loader.decodeRead(path, cover, reader, read, m_decoded), frame);
}

void FramePreparer::finish(const QString &path, QSize cover, const FrameLoader::Result &result, PreparedFrame &frame)
{
    frame.status = result.status;
    frame.error = result.error;
    frame.file = result.file;
    // frame.picture keeps its old content here, so check the status before using it.
    if (result.status != FrameLoader::Status::Loaded)
        return;
    // A display not laid out yet has no size: the frame is shown as decoded.
    const QSize size = cover.isEmpty() ? m_decoded.size() : cover;
    // Writing to a shared picture would make Qt copy it first, so a new one replaces it.
    if (frame.picture.size() != size || frame.picture.format() != QImage::Format_RGB32 || !frame.picture.isDetached())
        frame.picture = m_memory ? m_memory(size) : QImage(size, QImage::Format_RGB32);
    // stretch() returns silently on a null target, which would leave the frame marked Loaded
    // without a picture.
    if (frame.picture.isNull()) {
        frame.status = FrameLoader::Status::Failed;
        frame.error = FrameLoader::failureText(
            path, QStringLiteral("Not enough memory for a picture of %1 x %2 pixels").arg(size.width()).arg(size.height()));
        return;
    }
    m_stretcher.stretch(m_decoded, frame.picture);
}
