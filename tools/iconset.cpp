#include "iconset.h"

#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Each pixel of the smaller picture is the average of the design's area under it, every
// design pixel weighted by how much of it that area covers. Lengths are counted in
// 1/size of a design pixel, so that the weights are whole numbers and the result exact.
QImage shrunk(const QImage &design, int size)
{
    const QImage source = design.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    auto overlap = [](int from, int to, int pixel, int length) {
        return std::max(0, std::min(to, (pixel + 1) * length) - std::max(from, pixel * length));
    };
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y) {
        const int top = y * height;
        const int bottom = top + height;
        for (int x = 0; x < size; ++x) {
            const int left = x * width;
            const int right = left + width;
            std::array<qint64, 4> sums{};
            for (int sy = top / size; sy * size < bottom; ++sy) {
                for (int sx = left / size; sx * size < right; ++sx) {
                    const qint64 weight = qint64(overlap(left, right, sx, size)) * overlap(top, bottom, sy, size);
                    const QRgb pixel = source.pixel(sx, sy);
                    sums[0] += weight * qRed(pixel);
                    sums[1] += weight * qGreen(pixel);
                    sums[2] += weight * qBlue(pixel);
                    sums[3] += weight * qAlpha(pixel);
                }
            }
            const qint64 area = qint64(width) * height;
            auto average = [&](qint64 sum) { return int((sum + area / 2) / area); };
            picture.setPixel(x, y, qRgba(average(sums[0]), average(sums[1]), average(sums[2]), average(sums[3])));
        }
    }
    return picture.convertToFormat(QImage::Format_ARGB32);
}

}

QImage iconPicture(const QImage &design, int size)
{
    const QImage picture = design.convertToFormat(QImage::Format_ARGB32);
    if (size < picture.width())
        return shrunk(picture, size);
    return picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QByteArray iconSvg(const QImage &design)
{
    const QImage picture = design.convertToFormat(QImage::Format_ARGB32);
    const int width = picture.width();
    const int height = picture.height();
    std::vector<bool> drawn(std::size_t(width) * height);
    auto free = [&](int x, int y, QRgb colour) {
        return !drawn[std::size_t(y) * width + x] && picture.pixel(x, y) == colour;
    };

    // Each pixel not yet drawn starts a rectangle as wide as its run of one colour and as
    // tall as the rows below repeat that run; colours keep the order in which they appear.
    QList<QRgb> colours;
    QHash<QRgb, QByteArray> outlines;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb colour = picture.pixel(x, y);
            if (drawn[std::size_t(y) * width + x] || qAlpha(colour) == 0)
                continue;
            int right = x + 1;
            while (right < width && free(right, y, colour))
                ++right;
            int bottom = y + 1;
            auto rowRepeats = [&](int row) {
                for (int column = x; column < right; ++column) {
                    if (!free(column, row, colour))
                        return false;
                }
                return true;
            };
            while (bottom < height && rowRepeats(bottom))
                ++bottom;
            for (int row = y; row < bottom; ++row) {
                for (int column = x; column < right; ++column)
                    drawn[std::size_t(row) * width + column] = true;
            }
            if (!outlines.contains(colour))
                colours.append(colour);
            outlines[colour] += QStringLiteral("M%1 %2h%3v%4h-%3z").arg(x).arg(y).arg(right - x).arg(bottom - y).toLatin1();
        }
    }

    QByteArray svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                    "viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n")
                         .arg(width)
                         .arg(height)
                         .toLatin1();
    for (const QRgb colour : colours) {
        svg += "  <path fill=\"" + QColor(colour).name().toLatin1() + '"';
        if (qAlpha(colour) != 255)
            svg += " fill-opacity=\"" + QByteArray::number(qAlpha(colour) / 255.0, 'g', 3) + '"';
        svg += " d=\"" + outlines.value(colour) + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

QByteArray iconFile(const QList<QImage> &pictures)
{
    QList<QByteArray> pngs;
    for (const QImage &picture : pictures) {
        Q_ASSERT(picture.width() <= 256 && picture.height() <= 256);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
        pngs.append(png);
    }

    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(pictures.size());
    quint32 offset = 6 + 16 * pictures.size();
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        // A side of 256 is written as 0: the field holds one byte.
        out << quint8(pictures[i].width() & 0xff) << quint8(pictures[i].height() & 0xff) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(pngs[i].size()) << offset;
        offset += pngs[i].size();
    }
    for (const QByteArray &png : pngs)
        out.writeRawData(png.constData(), png.size());
    return file;
}
