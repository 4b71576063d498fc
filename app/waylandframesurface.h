#pragma once

#include "framesurface.h"

#include <QImage>

#include <memory>
#include <unordered_map>

class SharedPictures;
class QWidget;
struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_proxy;
struct wl_registry;
struct wl_shm;

// The display's window on a Wayland compositor (a subsurface of the main window's): each
// picture is attached as the buffer of the memory file it was prepared in, which the
// compositor maps once for all the frames that reuse it. A picture is held until the
// compositor releases its buffer; the releases come on a queue of the surface's own,
// looked at when the next picture goes, so they wake nobody.
class WaylandFrameSurface : public FrameSurface
{
public:
    // Whether the application's compositor takes buffers in shared memory.
    static bool compositorMapsMemoryFiles();

    WaylandFrameSurface(QWidget *window, std::shared_ptr<SharedPictures> pictures);
    ~WaylandFrameSurface() override;

    void present(const QImage &picture) override;

private:
    struct Buffer
    {
        wl_buffer *buffer = nullptr;
        QImage attached; // held from its attach to its release
    };

    // The compositor's buffer for the memory of `picture`, made the first time.
    Buffer *bufferOf(const QImage &picture);
    void destroyClosed();
    static void released(void *buffer, wl_buffer *);

    QWidget *m_window;
    std::shared_ptr<SharedPictures> m_pictures;
    wl_display *m_connection = nullptr;
    wl_event_queue *m_queue = nullptr;
    wl_proxy *m_displayOnQueue = nullptr;
    wl_registry *m_registry = nullptr;
    wl_shm *m_shm = nullptr;
    std::unordered_map<quint64, std::unique_ptr<Buffer>> m_buffers; // by block serial
};
