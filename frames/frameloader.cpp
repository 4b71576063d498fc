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

    const auto failed = [&](const QString &reason) { return Result{Status::Failed, failureText(path, reason), m_reader.identity()}; };

    const FrameFileReader::Result file = m_reader.read(path);
    if (file.status == FrameFileReader::Status::Missing)
        return {Status::Missing, {}, {}};
    if (file.status == FrameFileReader::Status::Failed)
        return failed(file.error);

    if (const std::optional<QString> error = m_decoder.decode({m_reader.bytes().data(), m_reader.size()}, cover, picture))
        return failed(*error);
    return {Status::Loaded, {}, m_reader.identity()};
}

QString FrameLoader::failureText(const QString &path, const QString &reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}
