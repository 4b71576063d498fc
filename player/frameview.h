#pragma once

#include "framestretcher.h"

#include <QImage>
#include <QWidget>

// The display: shows one picture stretched over its whole area, aspect ratio not kept.
// Frames are decoded into a back picture and stretched from there into the picture
// on show, so a frame that fails half-way never disturbs what is on show, painting
// is a plain copy, and no memory is new per frame while the frame size stays.
class FrameView : public QWidget
{
    Q_OBJECT

public:
    explicit FrameView(QWidget *parent = nullptr);

    // A picture of the display's own size, painted black.
    void clearToBlack();

    // Where the next frame is decoded; showBackPicture() puts it on show.
    QImage &backPicture() { return m_back; }
    void showBackPicture();

    // What the display shows: the last frame shown, stretched to the display's size.
    const QImage &picture() const { return m_shown; }

    // The size a decoded frame should cover to give every device pixel of the display.
    QSize coverSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_back;
    QImage m_shown;
    FrameStretcher m_stretcher;
};
