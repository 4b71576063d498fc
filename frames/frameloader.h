#pragma once

#include "framedecoder.h"
#include "framefile.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Turns one frame file into a decoded picture: existence test, read and decode. Missing is no error; any
// other failure comes back as the text for the error box, naming the file.
class FrameLoader
{
public:
    enum class Status { Loaded, Missing, Failed };
    struct Result
    {
        Status status;
        QString error;
        std::optional<FileIdentity> file; // the file that was read, when one was opened
    };

    explicit FrameLoader(DecodeLimits limits = {});

    Result load(const QString &path, QSize cover, QImage &picture);
    // Decodes what `reader` read from `path` (with the result `read`), without reading.
    Result decodeRead(const QString &path, QSize cover, const FrameFileReader &reader, const FrameFileReader::Result &read,
                      QImage &picture);

    // The error box's text for a frame file that failed for `reason`.
    static QString failureText(const QString &path, const QString &reason);

private:
    FrameFileReader m_reader;
    FrameDecoder m_decoder;
};
