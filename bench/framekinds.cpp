/*
 * Defines the clip kinds that the benchmarks measure and writes their JPEG frames to disk. The
 * folder functions turn a kind into a path, and writing and measuring must both go through
 * framesFolder to meet at the same files. writeFrameSequences draws each picture once per frame
 * size, encodes it for the kinds of that size, and only then fills the remaining names, because
 * those link back to the files just written.
 */
#include "framekinds.h"

#include "jpegwriter.h"
#include "movingscene.h"

#include <QDir>

#include <filesystem>
#include <system_error>

namespace {
// The kinds both benchmarks measure, after the small ones each begins with.
std::vector<FrameKind> withLargeKinds(std::vector<FrameKind> kinds)
{
    kinds.insert(kinds.end(), {
        {QStringLiteral("1920x1080"), {1920, 1080}},
        {QStringLiteral("3840x2160"), {3840, 2160}},
        {QStringLiteral("1920x1080 progressive"), {1920, 1080}, true},
        {QStringLiteral("3840x2160 progressive"), {3840, 2160}, true},
        {QStringLiteral("1920x1080 grey"), {1920, 1080}, false, true},
    });
    return kinds;
}
}

const std::vector<FrameKind> &frameKinds()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<FrameKind> kinds =
        withLargeKinds({{QStringLiteral("640x480"), {640, 480}}, {QStringLiteral("1280x720"), {1280, 720}}});
    return kinds;
}

const std::vector<FrameKind> &playKinds()
{
    static const std::vector<FrameKind> kinds = withLargeKinds({{QStringLiteral("768x576"), {768, 576}}});
    return kinds;
}

QString playerFolder(const QString &root, const FrameKind &kind)
{
    // A copy, because replace() changes the string in place. "1920x1080 progressive" becomes the
    // folder 1920x1080-progressive.
    QString name = kind.name;
    return root + QLatin1Char('/') + name.replace(QLatin1Char(' '), QLatin1Char('-'));
}

QString framesFolder(const QString &root, const FrameKind &kind)
{
    return playerFolder(root, kind) + QStringLiteral("/temp");
}

namespace {
std::filesystem::path framePath(const QString &folder, int number)
{
    return std::filesystem::path((folder + QStringLiteral("/picture%1.jpg").arg(number)).toStdString());
}
}

bool writeFrameSequences(const QString &root, const std::vector<FrameKind> &kinds, int distinct, int total)
{
    std::vector<bool> written(kinds.size(), false);
    for (size_t first = 0; first < kinds.size(); ++first) {
        if (written[first])
            continue;
        // Handles the kinds of one size together at the first of them: 1920x1080 covers the
        // baseline, progressive and grey kinds.
        const MovingScene scene(kinds[first].size);
        std::vector<size_t> sameSize;
        for (size_t k = first; k < kinds.size(); ++k) {
            if (kinds[k].size == kinds[first].size) {
                sameSize.push_back(k);
                written[k] = true;
                if (!QDir().mkpath(framesFolder(root, kinds[k])))
                    return false;
            }
        }
        for (int number = 0; number < distinct; ++number) {
            const QImage colour = scene.frame(number);
            for (const size_t k : sameSize) {
                JpegOptions options;
                options.quality = 90;
                options.progressive = kinds[k].progressive;
                const QImage picture = kinds[k].grey ? colour.convertToFormat(QImage::Format_Grayscale8) : colour;
                if (!writeJpeg(framesFolder(root, kinds[k]) + QStringLiteral("/picture%1.jpg").arg(number), picture, options))
                    return false;
            }
        }
        for (const size_t k : sameSize) {
            const QString folder = framesFolder(root, kinds[k]);
            // The names wrap round the distinct frames: with 50 of 500, picture50.jpg links to
            // picture0.jpg and picture499.jpg to picture49.jpg. distinct must be at least 1 for
            // the remainder to exist.
            for (int number = distinct; number < total; ++number) {
                std::error_code error;
                // A folder kept from an earlier run gets its links anew.
                std::filesystem::remove(framePath(folder, number), error);
                std::filesystem::create_hard_link(framePath(folder, number % distinct), framePath(folder, number), error);
                // error now holds the outcome of the link, not of the removal before it.
                if (error && !std::filesystem::copy_file(framePath(folder, number % distinct), framePath(folder, number), error))
                    return false;
            }
        }
    }
    return true;
}
