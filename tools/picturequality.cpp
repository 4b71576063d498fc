/*
 * Scores how close two pictures are by averaging their squared channel differences and putting the
 * result on a logarithmic scale.
 */
#include "picturequality.h"

#include <cmath>
#include <limits>

double psnr(const QImage &picture, const QImage &reference)
{
    if (picture.size() != reference.size())
        return 0;
    const QImage a = picture.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int r = qRed(p[x]) - qRed(q[x]), g = qGreen(p[x]) - qGreen(q[x]), bl = qBlue(p[x]) - qBlue(q[x]);
            squares += r * r + g * g + bl * bl;
        }
    }
    // Leaves before the division by a zero mean; two empty pictures also end here.
    if (squares == 0)
        return std::numeric_limits<double>::infinity();
    const double meanSquare = squares / (3.0 * a.width() * a.height());
    // If every channel is off by 5, the mean square is 25 and the result about 34.2 dB.
    return 10 * std::log10(255.0 * 255.0 / meanSquare);
}
