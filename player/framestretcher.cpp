#include "framestretcher.h"

#include <QPainter>

#include <algorithm>

namespace {

QImage halvedWhileTwiceAsLarge(QImage picture, QSize target)
{
    while (picture.width() >= 2 * target.width() || picture.height() >= 2 * target.height()) {
        const int width = picture.width() >= 2 * target.width() ? picture.width() / 2 : picture.width();
        const int height = picture.height() >= 2 * target.height() ? picture.height() / 2 : picture.height();
        picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

// Where target pixel `i` samples the source, in 16.16 fixed point, with pixel centres
// on both sides lined up as Qt's smooth transform does it; clamped to the edge pixels.
struct Sample
{
    int index;
    unsigned weight; // of index + 1, out of 256
};

Sample sampleAt(int i, qint64 step, int sourceLength)
{
    const qint64 position = step / 2 + i * step - 0x8000;
    if (position <= 0)
        return {0, 0};
    const int index = int(position >> 16);
    if (index >= sourceLength - 1)
        return {sourceLength - 1, 0};
    return {index, unsigned(position & 0xffff) >> 8};
}

}

void FrameStretcher::stretch(const QImage &source, QImage &target)
{
    if (source.isNull() || target.isNull())
        return;
    if (source.width() >= 2 * target.width() || source.height() >= 2 * target.height()) {
        stretch(halvedWhileTwiceAsLarge(source, target.size()), target);
        return;
    }
    if (source.format() == QImage::Format_Grayscale8) {
        stretchGrey(source, target);
        return;
    }
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), target.deviceIndependentSize()), source);
}

// Qt draws grey pictures through a general path that costs three times the colour
// one, so grey has its own: rows blended first, then columns, straight to RGB32.
void FrameStretcher::stretchGrey(const QImage &source, QImage &target)
{
    const int sourceWidth = source.width(), sourceHeight = source.height();
    const int width = target.width(), height = target.height();
    const qint64 stepX = (qint64(sourceWidth) << 16) / width;
    const qint64 stepY = (qint64(sourceHeight) << 16) / height;

    m_columns.resize(size_t(width));
    for (int x = 0; x < width; ++x) {
        const Sample s = sampleAt(x, stepX, sourceWidth);
        m_columns[size_t(x)] = uint32_t(s.index) << 8 | s.weight;
    }
    // One more entry, so that the last column may read its right neighbour.
    m_row.resize(size_t(sourceWidth) + 1);

    for (int y = 0; y < height; ++y) {
        const Sample s = sampleAt(y, stepY, sourceHeight);
        const uchar *above = source.constScanLine(s.index);
        const uchar *below = source.constScanLine(std::min(s.index + 1, sourceHeight - 1));
        const unsigned weightAbove = 256 - s.weight, weightBelow = s.weight;
        uint16_t *row = m_row.data();
        for (int x = 0; x < sourceWidth; ++x)
            row[x] = uint16_t(above[x] * weightAbove + below[x] * weightBelow);
        row[sourceWidth] = row[sourceWidth - 1];

        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        const uint32_t *columns = m_columns.data();
        for (int x = 0; x < width; ++x) {
            const unsigned index = columns[x] >> 8, weight = columns[x] & 0xff;
            const unsigned grey = (row[index] * (256 - weight) + row[index + 1] * weight + 0x8000) >> 16;
            out[x] = 0xff000000u | grey * 0x010101u;
        }
    }
}
