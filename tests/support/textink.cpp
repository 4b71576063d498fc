/*
 * Measures text by its ink. Each pixel counts by how much darker it is than the shot's commonest
 * colour, summed once over the shot and once over the same text painted whole off screen, and the
 * first sum is divided by the second.
 */
#include "textink.h"

#include <QHash>
#include <QPainter>
#include <QWidget>

namespace {

QRgb commonestColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb commonest = 0;
    // Below every real count, so the first colour is taken; an image without pixels gives 0.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    }
    return commonest;
}

// Lighter pixels add 0 rather than a negative amount: on a ground of 255 a grey of 55 adds 200.
double darkness(const QImage &image, QRgb background)
{
    const int ground = qGray(background);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += std::max(0, ground - qGray(image.pixel(x, y)));
    return sum;
}

}

double shownShareOfText(const QImage &shot, const QWidget *widget, const QString &text)
{
    const QRgb background = commonestColour(shot);
    const QFontMetrics metrics(widget->font());
    const qreal scale = shot.devicePixelRatio();
    // Leaves two text heights on either side and one above and below.
    const QSize room(metrics.horizontalAdvance(text) + 4 * metrics.height(), 3 * metrics.height());
    QImage whole((QSizeF(room) * scale).toSize(), QImage::Format_RGB32);
    whole.setDevicePixelRatio(scale);
    whole.fill(background);
    QPainter painter(&whole);
    painter.setFont(widget->font());
    painter.setPen(widget->palette().color(widget->foregroundRole()));
    painter.drawText(QPoint(2 * metrics.height(), metrics.height() + metrics.ascent()), text);
    painter.end();
    const double drawn = darkness(whole, background);
    // Text that leaves no ink gives 0 instead of a division by zero.
    return drawn > 0 ? darkness(shot, background) / drawn : 0;
}

QImage shotOf(const QWidget *widget, QRect area)
{
    QWidget *window = widget->window();
    // The window draws itself into the pixmap as on the screen, parents' clips and all.
    return window->grab(QRect(widget->mapTo(window, area.topLeft()), area.size())).toImage();
}
