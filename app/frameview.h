#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class FrameSurface;
class SharedPictures;

// The display: shows one picture over its whole area, aspect ratio not kept. Frames come
// already stretched to the display's size in device pixels. Where the platform allows, the
// display is a native window of its own that its FrameSurface puts the frames on from their
// own memory; elsewhere it paints them through Qt, a plain copy into the window's buffer.
class FrameView : public QWidget
{
    Q_OBJECT

public:
    // `pictures`: what the frames are prepared in, as FrameSurface::sharedPictures() gave them.
    explicit FrameView(const std::shared_ptr<SharedPictures> &pictures = {}, QWidget *parent = nullptr);
    ~FrameView() override;

    // A picture of the display's own size, painted black.
    void clearToBlack();

    // Puts a frame, stretched to coverSize(), on show in place of the picture before it.
    // The picture is kept as it is, not copied.
    void showFrame(const QImage &picture);

    // What the display shows: the last frame shown, at the display's size.
    const QImage &picture() const { return m_shown; }

    // The size a decoded frame should cover to give every device pixel of the display.
    QSize coverSize() const;

    // Whether the frames go on screen through a surface of the display's own.
    bool hasSurface() const { return m_surface != nullptr; }

signals:
    // The display was resized or moved to a screen of another pixel ratio.
    void coverSizeChanged(QSize size);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The picture on show over the whole display in device pixels: the frame itself, or
    // scaled to a display whose size changed since it was prepared.
    QImage fitted();
    // What of it goes on the surface's window: all of it, or the part that the widgets
    // around the display leave on show.
    QImage onSurface();
    // Puts the picture on the surface now, or has it painted.
    void present();
    // The part of the display inside every widget it lies in. A native window is clipped by
    // none of them: where the window has shrunk on a small screen, the surface's window
    // would cover the status bar below the display.
    QRect shownPart() const;
    // Gives the surface's window the part on show.
    void placeSurface();
    // Has the widgets around the display say when they are resized or moved.
    void watchAround();

    // The native window that the surface puts the frames on, covering the display: the
    // display's only child, as Qt makes the siblings of a native widget native too.
    QWidget *m_window = nullptr;
    std::unique_ptr<FrameSurface> m_surface;
    QImage m_shown;
    QImage m_fitted; // m_shown scaled, while the display's size differs from the frame's
    QSize m_cover;
};
