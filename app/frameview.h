#pragma once

#include <QImage>
#include <QWidget>

// The display: shows one picture over its whole area, aspect ratio not kept. Frames come
// already stretched to the display's size in device pixels, so painting is a plain copy.
class FrameView : public QWidget
{
    Q_OBJECT

public:
    explicit FrameView(QWidget *parent = nullptr);

    // A picture of the display's own size, painted black.
    void clearToBlack();

    // Puts a frame, stretched to coverSize(), on show in place of the picture before it.
    // The picture is kept as it is, not copied.
    void showFrame(const QImage &picture);

    // What the display shows: the last frame shown, at the display's size.
    const QImage &picture() const { return m_shown; }

    // The size a decoded frame should cover to give every device pixel of the display.
    QSize coverSize() const;

signals:
    // The display was resized or moved to a screen of another pixel ratio.
    void coverSizeChanged(QSize size);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_shown;
    QSize m_cover;
};
