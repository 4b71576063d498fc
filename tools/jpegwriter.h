#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Encodes pictures as JPEG with libjpeg, for the demo library, the tests, the
// benchmark and the fuzz seeds. The player itself never writes a file.
struct JpegOptions
{
    enum class Sampling { S444, S422, S440, S420, S411 };
    enum class Colour { Auto, Cmyk, Ycck }; // Auto: grey for a Grayscale8 picture, else YCbCr

    // Standard: one interleaved scan, or libjpeg's ten-scan script when progressive.
    // PerComponent: sequential, each component in a scan of its own.
    // PerBit: progressive with every bit of every coefficient of every component in a
    // scan of its own: a valid file of 704 scans per component, far more than any encoder writes.
    enum class Scans { Standard, PerComponent, PerBit };

    int quality = 90;
    bool progressive = false;
    bool arithmetic = false;
    int restartRows = 0;
    Scans scans = Scans::Standard;
    Sampling sampling = Sampling::S420;
    Colour colour = Colour::Auto;
};

// The JPEG file of `picture`, or an empty array when libjpeg refuses.
QByteArray encodeJpeg(const QImage &picture, const JpegOptions &options = {});

// Writes encodeJpeg(picture) to `path`; false when encoding or writing fails.
bool writeJpeg(const QString &path, const QImage &picture, const JpegOptions &options = {});
