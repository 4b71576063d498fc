/*
 * Chains existence test, read and decode into one result. load() uses its own reader and then
 * joins decodeRead(), where callers whose file is already read enter directly.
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
        return {Status::Missing, {}, {}};
    const FrameFileReader::Result read = m_reader.read(path);
    return decodeRead(path, cover, m_reader, read, picture);
}

FrameLoader::Result FrameLoader::decodeRead(const QString &path, QSize cover, const FrameFileReader &reader,
                                            const FrameFileReader::Result &read, QImage &picture)
{
    const auto failed = [&](const QString &reason) { return Result{Status::Failed, failureText(path, reason), reader.identity()}; };

    // A folder opened on POSIX has an identity, but it is dropped here as for a file never there.
    if (read.status == FrameFileReader::Status::Missing)
        return {Status::Missing, {}, {}};
    if (read.status == FrameFileReader::Status::Failed)
        return failed(read.error);

    // Pass size(), not the vector's length: the buffer is longer than the file and may still hold
    // an earlier one's tail.
    if (const std::optional<QString> error = m_decoder.decode({reader.bytes().data(), reader.size()}, cover, picture))
        return failed(*error);
    return {Status::Loaded, {}, reader.identity()};
}

QString FrameLoader::failureText(const QString &path, const QString &reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}
