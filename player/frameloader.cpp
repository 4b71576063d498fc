/*
 * Loads one frame file in three stages, existence test, read and decode, and keeps a missing file
 * apart from a failed one.
 */
#include "frameloader.h"

#include <QDir>

FrameLoader::FrameLoader(DecodeLimits limits)
    : m_decoder(limits)
{
}

FrameLoader::Result FrameLoader::load(const QString &path, QSize cover, QImage &picture)
{
    if (!frameFileExists(path))
        return {Status::Missing, {}};

    const auto failed = [&path](const QString &reason) {
        return Result{Status::Failed, QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason};
    };

    // The file can vanish between the test above and this read, so Missing is possible here too.
    const FrameFileReader::Result file = m_reader.read(path);
    if (file.status == FrameFileReader::Status::Missing)
        return {Status::Missing, {}};
    if (file.status == FrameFileReader::Status::Failed)
        return failed(file.error);

    if (const std::optional<QString> error = m_decoder.decode({m_reader.bytes().data(), m_reader.size()}, cover, picture))
        return failed(*error);
    return {Status::Loaded, {}};
}
