#pragma once

#include <QImage>
#include <QWidget>

// The display: shows one picture stretched over its whole area, aspect ratio not kept.
// Frames are decoded into a back picture and swapped in, so a frame that fails
// half-way never disturbs the picture on show, and no memory is new per frame.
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

    const QImage &picture() const { return m_front; }

    // The size a decoded frame should cover to give every device pixel of the display.
    QSize coverSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_front;
    QImage m_back;
};
