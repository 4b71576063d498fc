#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class QPainter;

// Colours and captions that tell one demo clip from another at a glance.
struct DemoLook
{
    QColor top;
    QColor bottom;
    QColor accent;
    QString title;
    QString note;
};

// Paints the frames of one demo clip: the frame number in large digits, a ball on a
// closed path, a dial that turns once a second at 25 frames per second, and a bar
// that runs from the clip's first to its last frame under the time code.
class DemoPainter
{
public:
    DemoPainter(QSize size, DemoLook look, qint32 first, qint32 last);

    QImage paint(qint32 frame) const;

private:
    void paintBall(QPainter &painter, qint32 frame) const;
    void paintDial(QPainter &painter, qint32 frame) const;
    void paintNumber(QPainter &painter, qint32 frame) const;
    void paintTimeBar(QPainter &painter, qint32 frame) const;

    DemoLook m_look;
    qint32 m_first;
    qint32 m_last;
    // Gradient, grid and captions stay the same in every frame, so they are painted once.
    QImage m_background;
};
