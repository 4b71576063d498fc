#pragma once

#include "framesurface.h"

#include <QImage>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <memory>
#include <unordered_map>

class SharedPictures;
class QWidget;

// The display's window on an X server: each picture is put from the memory file it was
// prepared in (MIT-SHM 1.2), which the server maps once for all the frames that reuse it.
// Nothing waits for the server: it reads a picture while it handles the request that puts
// it, and a picture is held until the next one has been put, a tick later.
class X11FrameSurface : public FrameSurface
{
public:
    // Whether the X server of the application maps memory files handed to it, and shows the
    // pictures' pixels as they are (a 24-bit visual of 32-bit pixels in this byte order).
    static bool serverMapsMemoryFiles();

    X11FrameSurface(QWidget *window, std::shared_ptr<SharedPictures> pictures);
    ~X11FrameSurface() override;

    void windowCreated() override;
    void present(const QImage &picture) override;

private:
    // The server's segment for the memory of `picture`, attached the first time; 0 when the
    // picture is not a shared one.
    xcb_shm_seg_t segmentOf(const QImage &picture);
    void detachClosed();
    bool prepareWindow(xcb_window_t window);

    QWidget *m_widget;
    std::shared_ptr<SharedPictures> m_pictures;
    xcb_connection_t *m_connection;
    std::unordered_map<quint64, xcb_shm_seg_t> m_segments; // by block serial
    xcb_window_t m_xWindow = 0;
    xcb_gcontext_t m_gc = 0;
    uint8_t m_depth = 0;
    QImage m_shown;    // put last
    QImage m_previous; // put before it: the server may still be reading it
};
