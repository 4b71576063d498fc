/*
 * Makes numbered JPEG frames whose plain fill colour is computed from the frame number, and
 * recognises a frame later by computing that colour again and comparing it with the centre pixel.
 * Writing and checking share colourOf(), so neither needs a stored table. The remaining helpers
 * decode bytes, write arbitrary frame files and handle modal boxes.
 */
#include "testframes.h"

#include "framedecoder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

namespace TestFrames {

QColor colourOf(int frame)
{
    // Hue steps of 37 degrees repeat only after 360 frames; the value tells the rounds apart.
    const int step = ((frame % 360) + 360) % 360;
    // Frame 725 has step 5 and round 2, giving hue 185 and value 135. Frame -1 has step 359 and
    // round -1, giving hue 323 and value 195; the second modulo above keeps the step from going
    // negative.
    const int round = ((frame - step) / 360) % 3;
    return QColor::fromHsv((step * 37) % 360, 255, 255 - 60 * std::abs(round));
}

QImage pictureOf(int frame, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colourOf(frame));
    return picture;
}

bool writeFrames(const QString &folder, int first, int last, QSize size, const JpegOptions &options)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int frame = first; frame <= last; ++frame) {
        // The first failure ends the run and leaves the frames written so far in the folder.
        if (!writeJpeg(folder + QStringLiteral("/picture%1.jpg").arg(frame), pictureOf(frame, size), options))
            return false;
    }
    return true;
}

std::optional<QString> decode(FrameDecoder &decoder, const QByteArray &bytes, QSize cover, QImage &picture)
{
    return decoder.decode({reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size())}, cover, picture);
}

QList<int> range(int first, int last)
{
    // Stays empty when last is below first.
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.append(n);
    return numbers;
}

bool writeFrameBytes(const QString &folder, int frame, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/picture%1.jpg").arg(frame));
    // A folder that could not be made shows up here, as a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool shows(const QImage &picture, int frame)
{
    // A null picture has no centre pixel to read.
    if (picture.isNull())
        return false;
    const QColor seen = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    const QColor want = colourOf(frame);
    const int tolerance = 12;
    return std::abs(seen.red() - want.red()) <= tolerance && std::abs(seen.green() - want.green()) <= tolerance
        && std::abs(seen.blue() - want.blue()) <= tolerance;
}

QWidget *openModalBox()
{
    return QApplication::activeModalWidget();
}

void closeModalBoxes()
{
    // Looked up afresh each time round, so stacked boxes are closed one after another, as is one
    // that opens while the events are processed.
    while (QWidget *box = QApplication::activeModalWidget()) {
        box->close();
        QApplication::processEvents();
    }
}

}
