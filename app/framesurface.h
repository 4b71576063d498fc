#pragma once

#include "picturememory.h"

#include <QImage>

#include <memory>

class SharedPictures;
class QWidget;

// Puts the display's pictures on a native window of its own straight from their memory,
// where the platform lets a program do that, instead of copying each frame into the
// window's buffer for Qt to flush: X and Wayland read the pictures from memory files they
// share with the program (SharedPictures), Windows takes them from the program's memory in
// one copy. Elsewhere (the offscreen platform of the tests, an X server on another machine)
// there is none, and the display paints through Qt.
class FrameSurface
{
public:
    virtual ~FrameSurface() = default;

    // What the application's window buffers should be, set before the application is made.
    static void beforeApplication();

    // The pictures that the frames should be prepared in for this platform's surfaces; none
    // where any picture will do.
    static std::shared_ptr<SharedPictures> sharedPictures();
    static PictureMemory memoryOf(const std::shared_ptr<SharedPictures> &pictures);

    // Whether this platform has surfaces, with `pictures` as sharedPictures() gave them.
    static bool available(const std::shared_ptr<SharedPictures> &pictures);
    // The surface that puts pictures on `window`, a native window that Qt leaves to it,
    // where available().
    static std::unique_ptr<FrameSurface> create(QWidget *window, const std::shared_ptr<SharedPictures> &pictures);

    // The window has been created, or created anew, and not shown yet.
    virtual void windowCreated() {}
    // Puts `picture` (Format_RGB32, the window's size in device pixels) on the window.
    virtual void present(const QImage &picture) = 0;
};
