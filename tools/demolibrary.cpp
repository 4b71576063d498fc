/*
 * Writes a fixed table of clips as folders of painted JPEG frames, then a folder with a readme and
 * no frames. A table entry drives the files on disk, the captions painted into the frames and the
 * lines of the report and the readme, so a change to the table reaches them together. Failures
 * travel up as an optional message; the first one ends the run and leaves in place what was
 * written so far.
 */
#include "demolibrary.h"

#include "demopainter.h"
#include "framenaming.h"
#include "jpegwriter.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int Quality = 85;

// Both ends are included: 0 to 120 is 121 frames.
struct FrameRange
{
    qint32 first;
    qint32 last;
};

struct DemoClip
{
    QString folder; // relative to the library's folder, with '/'
    // Must not be empty and must ascend: writeClip takes the clip's first frame from the front
    // range and its last from the back one.
    QList<FrameRange> frames;
    std::optional<qint32> textFrame; // holds text where a picture should be
    QColor top;
    QColor bottom;
    QColor accent;
};

QList<DemoClip> demoClips()
{
    // The second clip has 121 + 350 = 471 files and lacks frames 121 to 199; the third has 61
    // files, with the text in frame 5.
    return {
        {QStringLiteral("save/2006/run3"), {{LowestFrame, 549}}, std::nullopt,
         QColor(0x10, 0x2a, 0x5c), QColor(0x1d, 0x7a, 0x8c), QColor(0xff, 0xd2, 0x3f)},
        {QStringLiteral("save/2006/run4-gap"), {{0, 120}, {200, 549}}, std::nullopt,
         QColor(0x5c, 0x12, 0x1e), QColor(0xc8, 0x6a, 0x1a), QColor(0x4f, 0xe3, 0xf0)},
        {QStringLiteral("save/2007/broken"), {{0, 60}}, 5,
         QColor(0x13, 0x40, 0x1c), QColor(0x7a, 0x8a, 0x22), QColor(0xff, 0x5c, 0xe1)},
        {QStringLiteral("temp"), {{0, 30}}, std::nullopt,
         QColor(0x2b, 0x2b, 0x33), QColor(0x6b, 0x6f, 0x80), QColor(0xf4, 0xf4, 0xf4)},
    };
}

QString rangesText(const QList<FrameRange> &ranges)
{
    QStringList parts;
    for (const FrameRange &range : ranges)
        parts << QStringLiteral("%1 to %2").arg(range.first).arg(range.last);
    return parts.join(QStringLiteral(" and "));
}

// For the third clip this gives "frames 0 to 60; frame 5 is text, not a JPEG picture".
QString contentText(const DemoClip &clip)
{
    QString text = QStringLiteral("frames ") + rangesText(clip.frames);
    if (clip.textFrame)
        text += QStringLiteral("; frame %1 is text, not a JPEG picture").arg(*clip.textFrame);
    if (clip.folder == QLatin1String("temp"))
        text += QStringLiteral("; shown before a clip is opened");
    return text;
}

// save/2006/run3 becomes "2006 / run3"; temp has no save/ to cut off and stays as it is.
QString clipTitle(const DemoClip &clip)
{
    const QString folder = clip.folder.startsWith(QLatin1String("save/")) ? clip.folder.mid(5) : clip.folder;
    return folder.split(QLatin1Char('/')).join(QStringLiteral(" / "));
}

std::optional<QString> writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // Opening for writing empties a file left from an earlier run; comparing the count catches a
    // short write.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return std::nullopt;
}

// Adds to *written, so the caller sets it to 0 first; the text frame counts as a file too.
std::optional<QString> writeClip(const QString &root, const DemoClip &clip, QSize frameSize, int *written)
{
    const QString folder = root + QLatin1Char('/') + clip.folder;
    if (!QDir().mkpath(folder))
        return QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder));

    const qint32 first = clip.frames.front().first;
    const qint32 last = clip.frames.back().last;
    // The painter gets the whole span, gaps included: in the clip with the gap, frame 200 fills
    // 200/549 of the time bar, about 36 percent.
    const DemoPainter painter(frameSize, {clip.top, clip.bottom, clip.accent, clipTitle(clip), contentText(clip)}, first, last);
    JpegOptions options;
    options.quality = Quality;
    for (const FrameRange &range : clip.frames) {
        for (qint32 frame = range.first; frame <= range.last; ++frame) {
            // The player's own naming, so that the demo's files are exactly the ones it looks for.
            const QString path = FramePath(folder + QLatin1Char('/'), frame);
            // An empty optional equals no number, so a clip without a text frame takes the JPEG
            // branch throughout.
            if (frame == clip.textFrame) {
                const QByteArray text = QStringLiteral("This file stands where frame %1 belongs, but it holds text, not a JPEG picture.\n").arg(frame).toUtf8();
                if (std::optional<QString> error = writeText(path, text))
                    return error;
            } else if (!writeJpeg(path, painter.paint(frame), options)) {
                return QStringLiteral("Could not write %1").arg(QDir::toNativeSeparators(path));
            }
            ++*written;
        }
    }
    return std::nullopt;
}

QByteArray readmeText(const QList<DemoClip> &clips, QSize frameSize)
{
    QString text = QStringLiteral(
        "This folder holds no frames, so clicking it in the tree opens nothing; "
        "neither does clicking 2006 or 2007, which hold only clip folders.\n\n"
        "The demo clips, each a folder of frames picture<N>.jpg of %1 x %2 pixels:\n").arg(frameSize.width()).arg(frameSize.height());
    for (const DemoClip &clip : clips)
        text += QStringLiteral("  %1  %2\n").arg(clip.folder.leftJustified(20), contentText(clip));
    return text.toUtf8();
}

}

std::optional<QString> layDemoLibrary(const QString &folder, const std::function<void(const QString &)> &report, QSize frameSize)
{
    const QList<DemoClip> clips = demoClips();
    for (const DemoClip &clip : clips) {
        int written = 0;
        if (std::optional<QString> error = writeClip(folder, clip, frameSize, &written))
            return error;
        // Comes after the clip is complete, so a clip that fails gets no line.
        report(QStringLiteral("%1  %2 files, %3").arg((clip.folder + QLatin1Char('/')).leftJustified(20)).arg(written).arg(contentText(clip)));
    }

    const QString notes = QStringLiteral("save/notes");
    if (!QDir().mkpath(folder + QLatin1Char('/') + notes))
        return QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + notes));
    // Kept relative to the library's folder, because the report shows it in this form.
    const QString readme = notes + QStringLiteral("/readme.txt");
    if (std::optional<QString> error = writeText(folder + QLatin1Char('/') + readme, readmeText(clips, frameSize)))
        return error;
    report(readme);
    return std::nullopt;
}
