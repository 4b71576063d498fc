/*
 * Writes a set of small JPEG files into the folder named on the command line, creating it if
 * needed. A table pairs each file name with a picture and with the options that set its encoding
 * apart from the defaults. The pictures are computed from a fixed start value, so each run draws
 * the same ones. The first file that cannot be written ends the run with 1, and the table's later
 * entries are not tried.
 */
#include "jpegwriter.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

namespace {
// Gradients and a little noise: enough detail that every scan has data to code.
QImage seedPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 noise = 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps at 32 bits, and the top four bits give a grain of 0 to 15.
            // The first pixel gets 1664525 + 1013904223 = 1015568748, whose grain is 3: red 3,
            // green 3, blue 0.
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28);
            // Sums past 255 wrap: at x = 31 of 32 the ramp is 247, and a grain of 15 makes 262,
            // stored as 6.
            picture.setPixel(x, y, qRgb((x * 255 / width + grain) & 0xff, (y * 255 / height + grain) & 0xff, ((x + y) * 4) & 0xff));
        }
    }
    return picture;
}
}

// Writes the fuzz seed corpus: one small file of every kind of frame the decoder knows.
int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path()))
        return 1;

    using Colour = JpegOptions::Colour;
    using Sampling = JpegOptions::Sampling;
    const QImage colour = seedPicture(32, 24);
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    struct Seed
    {
        const char *name;
        QImage picture;
        JpegOptions options;
    };
    // Starts from the defaults, so an entry states just what it changes.
    const auto options = [](auto change) {
        JpegOptions o;
        change(o);
        return o;
    };
    // The one-row picture is 161 = 20 * 8 + 1 pixels wide, so its width does not fill whole
    // 8-pixel blocks.
    const Seed seeds[] = {
        {"baseline", colour, {}},
        {"progressive", colour, options([](auto &o) { o.progressive = true; })},
        {"grey", grey, {}},
        {"grey-progressive", grey, options([](auto &o) { o.progressive = true; })},
        {"cmyk", colour, options([](auto &o) { o.colour = Colour::Cmyk; })},
        {"ycck-progressive", colour, options([](auto &o) { o.colour = Colour::Ycck; o.progressive = true; })},
        {"arithmetic", colour, options([](auto &o) { o.arithmetic = true; })},
        {"arithmetic-progressive", colour, options([](auto &o) { o.arithmetic = true; o.progressive = true; })},
        {"restarts", colour, options([](auto &o) { o.restartRows = 1; })},
        {"restarts-progressive", colour, options([](auto &o) { o.restartRows = 1; o.progressive = true; })},
        {"sampling-444", colour, options([](auto &o) { o.sampling = Sampling::S444; })},
        {"sampling-422", colour, options([](auto &o) { o.sampling = Sampling::S422; })},
        {"sampling-440", colour, options([](auto &o) { o.sampling = Sampling::S440; })},
        {"sampling-411", colour, options([](auto &o) { o.sampling = Sampling::S411; })},
        {"one-pixel", seedPicture(1, 1), {}},
        {"one-row", seedPicture(161, 1), {}},
        {"scan-per-bit", seedPicture(8, 8).convertToFormat(QImage::Format_Grayscale8), options([](auto &o) { o.scans = JpegOptions::Scans::PerBit; })},
    };
    for (const Seed &seed : seeds) {
        const QString path = folder.filePath(QString::fromLatin1(seed.name) + QStringLiteral(".jpg"));
        if (!writeJpeg(path, seed.picture, seed.options)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
