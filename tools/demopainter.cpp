/*
 * Draws what stays the same within a clip once, in the constructor, and what changes with the
 * frame number on a copy of that picture in paint. Painting changes no member, so frames can be
 * asked for in any order. The parts are drawn one over another, the ball first, so the number
 * stays on top of it.
 */
#include "demopainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The dial and the time code both count with this, so they stay in step.
constexpr int FramesPerSecond = 25;

QFont pixelFont(int pixels, bool bold)
{
    QFont font;
    // Drawn with DejaVu Sans; the packages bring Liberation Sans only, and without a second
    // family named here fontconfig may pick a monospaced face of it.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Positions before the first or after the last frame of the clip stay at the ends.
double fractionOf(qint32 frame, qint32 first, qint32 last)
{
    // A clip of a single frame has no span to divide by. Otherwise the result is the share of the
    // way: frame 30 of 0 to 60 gives 0.5.
    if (last <= first)
        return 0.0;
    return std::clamp(double(frame - first) / double(last - first), 0.0, 1.0);
}

}

DemoPainter::DemoPainter(QSize size, DemoLook look, qint32 first, qint32 last)
    : m_look(std::move(look))
    , m_first(first)
    , m_last(last)
    , m_background(size, QImage::Format_RGB32)
{
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, m_look.top);
    gradient.setColorAt(1, m_look.bottom);
    painter.fillRect(m_background.rect(), gradient);

    painter.setPen(QColor(255, 255, 255, 28));
    for (int x = 40; x < size.width(); x += 40)
        painter.drawLine(x, 0, x, size.height());
    for (int y = 40; y < size.height(); y += 40)
        painter.drawLine(0, y, size.width(), y);

    painter.setPen(Qt::white);
    painter.setFont(pixelFont(22, true));
    painter.drawText(QRect(16, 10, size.width() - 32, 30), Qt::AlignLeft | Qt::AlignVCenter, m_look.title);
    painter.setFont(pixelFont(15, false));
    painter.drawText(QRect(16, 40, size.width() - 32, 22), Qt::AlignLeft | Qt::AlignVCenter, m_look.note);
}

QImage DemoPainter::paint(qint32 frame) const
{
    QImage picture = m_background.copy();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBall(painter, frame);
    paintDial(painter, frame);
    paintNumber(painter, frame);
    paintTimeBar(painter, frame);
    return picture;
}

void DemoPainter::paintBall(QPainter &painter, qint32 frame) const
{
    // A Lissajous figure that closes after 200 frames (8 seconds).
    const double angle = 2 * std::numbers::pi * frame / 200.0;
    const QSizeF size = m_background.size();
    // At 640 x 480 the centre moves between 64 and 576 across and between about 86 and 374 down.
    // With its radius of 20 the ball stays below the captions, which end at 62, and above the bar,
    // which starts at 402.
    const QPointF centre(size.width() / 2 + size.width() * 0.40 * std::sin(2 * angle),
                         size.height() * 0.48 + size.height() * 0.30 * std::sin(3 * angle + std::numbers::pi / 4));
    painter.setPen(QPen(QColor(0, 0, 0, 140), 3));
    painter.setBrush(m_look.accent);
    painter.drawEllipse(centre, 20, 20);
}

void DemoPainter::paintDial(QPainter &painter, qint32 frame) const
{
    const QPointF centre(m_background.width() - 48, 48);
    const double radius = 30;
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawEllipse(centre, radius, radius);
    // In C++ the remainder of a negative number is not positive, so 25 is added before a second
    // remainder: frame -1 gives -1, then 24. Frame 30 gives 5.
    const int tick = ((frame % FramesPerSecond) + FramesPerSecond) % FramesPerSecond;
    const double angle = 2 * std::numbers::pi * tick / FramesPerSecond;
    painter.setPen(QPen(m_look.accent, 4, Qt::SolidLine, Qt::RoundCap));
    // y grows downwards, so tick 0 points up and the hand turns clockwise; tick 5 stands at 72
    // degrees.
    painter.drawLine(centre, centre + QPointF(std::sin(angle), -std::cos(angle)) * (radius - 6));
}

void DemoPainter::paintNumber(QPainter &painter, qint32 frame) const
{
    const QFont font = pixelFont(m_background.height() * 3 / 10, true);
    QPainterPath digits;
    digits.addText(0, 0, font, QString::number(frame));
    const QRectF box = digits.boundingRect();
    // The text was laid out from a baseline at 0, 0. Moving the centre of its measured outline
    // centres one digit as well as four, 24 pixels above the middle at a height of 480.
    digits.translate(m_background.rect().center() - box.center() - QPointF(0, m_background.height() / 20.0));
    // A dark outline keeps the digits readable over the ball and any background.
    painter.strokePath(digits, QPen(QColor(0, 0, 0, 200), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Half of the 8-pixel outline falls inside the digits; filling afterwards covers that half and
    // keeps their full width white.
    painter.fillPath(digits, Qt::white);
}

void DemoPainter::paintTimeBar(QPainter &painter, qint32 frame) const
{
    const int width = m_background.width();
    const int height = m_background.height();
    const QRectF track(24, height - 78, width - 48, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    painter.drawRoundedRect(track, 7, 7);
    QRectF done = track;
    // At least as wide as it is high, so that both rounded ends fit even at the first frame.
    // Halfway through a clip, a track of 592 pixels gives 296.
    done.setWidth(std::max(track.height(), track.width() * fractionOf(frame, m_first, m_last)));
    painter.setBrush(m_look.accent);
    painter.drawRoundedRect(done, 7, 7);

    const QString time = QString::number(double(frame) / FramesPerSecond, 'f', 2);
    painter.setPen(Qt::white);
    painter.setFont(pixelFont(24, true));
    painter.drawText(QRect(24, height - 56, width - 48, 40), Qt::AlignCenter,
                     QStringLiteral("frame %1   t = %2 s").arg(frame).arg(time));
}
