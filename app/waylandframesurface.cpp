/*
 * Shows pictures on a Wayland surface by attaching the memory files they lie in. present() first
 * takes in releases, which empty a Buffer's attached image and may make the pool close its block;
 * then it destroys the buffers of closed blocks, and last it attaches, damages and commits the new
 * picture. The objects made here work on a private event queue, so their events are handled only
 * when this code dispatches it. They have to be destroyed before that queue.
 */
#include "waylandframesurface.h"

#include "sharedpictures.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qpa/qplatformnativeinterface.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include <wayland-client.h>

namespace {

wl_display *applicationDisplay()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

wl_surface *surfaceOf(QWidget *widget)
{
    QWindow *window = widget->windowHandle();
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return window && native ? static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window)) : nullptr;
}

// The registry's globals, read on a queue apart from Qt's.
class Globals
{
public:
    Globals(wl_display *display, wl_event_queue *queue)
        : m_wrapper(static_cast<wl_proxy *>(wl_proxy_create_wrapper(display)))
    {
        // Objects made through a proxy inherit its queue. Setting it on a wrapper leaves the
        // display's own queue alone and has the registry on the given one from its creation, so
        // Qt's dispatching cannot take its events before the listener is there.
        wl_proxy_set_queue(m_wrapper, queue);
        m_registry = wl_display_get_registry(reinterpret_cast<wl_display *>(m_wrapper));
        wl_registry_add_listener(m_registry, &Listener, this);
        // The globals are announced before the roundtrip ends, so shmName() is settled once the
        // constructor returns.
        wl_display_roundtrip_queue(display, queue);
    }
    ~Globals()
    {
        if (m_registry)
            wl_registry_destroy(m_registry);
        wl_proxy_wrapper_destroy(m_wrapper);
    }
    Globals(const Globals &) = delete;
    Globals &operator=(const Globals &) = delete;

    // The wl_shm global's name, or 0.
    uint32_t shmName() const { return m_shmName; }
    wl_registry *registry() const { return m_registry; }

private:
    static void global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t)
    {
        if (std::strcmp(interface, wl_shm_interface.name) == 0)
            static_cast<Globals *>(data)->m_shmName = name;
    }
    static void globalRemove(void *, wl_registry *, uint32_t) {}
    static constexpr wl_registry_listener Listener{&Globals::global, &Globals::globalRemove};

    wl_proxy *m_wrapper;
    wl_registry *m_registry = nullptr;
    uint32_t m_shmName = 0;
};

}

bool WaylandFrameSurface::compositorMapsMemoryFiles()
{
    wl_display *display = applicationDisplay();
    if (!display)
        return false;
    wl_event_queue *queue = wl_display_create_queue(display);
    bool found;
    {
        const Globals globals(display, queue);
        found = globals.shmName() != 0;
    }
    wl_event_queue_destroy(queue);
    return found;
}

WaylandFrameSurface::WaylandFrameSurface(QWidget *window, std::shared_ptr<SharedPictures> pictures)
    : m_window(window)
    , m_pictures(std::move(pictures))
    , m_connection(applicationDisplay())
{
    if (!m_connection)
        return;
    m_queue = wl_display_create_queue(m_connection);
    m_displayOnQueue = static_cast<wl_proxy *>(wl_proxy_create_wrapper(m_connection));
    wl_proxy_set_queue(m_displayOnQueue, m_queue);
    const Globals globals(m_connection, m_queue);
    // The wl_shm inherits the registry's queue and passes it on to the pools and buffers made from
    // it. It outlives the registry, which is destroyed at the end of this constructor.
    if (globals.shmName())
        m_shm = static_cast<wl_shm *>(wl_registry_bind(globals.registry(), globals.shmName(), &wl_shm_interface, 1));
}

WaylandFrameSurface::~WaylandFrameSurface()
{
    if (!m_connection)
        return;
    for (const auto &[serial, buffer] : m_buffers)
        wl_buffer_destroy(buffer->buffer);
    if (m_shm)
        wl_shm_destroy(m_shm);
    wl_display_flush(m_connection);
    wl_proxy_wrapper_destroy(m_displayOnQueue);
    wl_event_queue_destroy(m_queue);
}

void WaylandFrameSurface::released(void *buffer, wl_buffer *)
{
    // This may drop the last copy of the picture, which returns its block to the pool. The Buffer
    // itself stays, for the next picture in the same block.
    static_cast<Buffer *>(buffer)->attached = QImage();
}

void WaylandFrameSurface::destroyClosed()
{
    // A block is closed only after its last picture is gone, so no buffer found here still has an
    // image attached.
    for (const quint64 serial : m_pictures->takeClosed()) {
        const auto found = m_buffers.find(serial);
        if (found == m_buffers.end())
            continue;
        wl_buffer_destroy(found->second->buffer);
        m_buffers.erase(found);
    }
}

WaylandFrameSurface::Buffer *WaylandFrameSurface::bufferOf(const QImage &picture)
{
    const std::optional<SharedPictures::Block> block = m_pictures->blockOf(picture);
    if (!block)
        return nullptr;
    auto &buffer = m_buffers[block->serial];
    if (!buffer) {
        buffer = std::make_unique<Buffer>();
        // The compositor maps the file through a descriptor of its own.
        wl_shm_pool *pool = wl_shm_create_pool(m_shm, block->fd, int32_t(block->bytes));
        buffer->buffer = wl_shm_pool_create_buffer(pool, 0, picture.width(), picture.height(), int32_t(picture.bytesPerLine()),
                                                   WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory in use after the pool object is gone.
        wl_shm_pool_destroy(pool);
        static constexpr wl_buffer_listener listener{&WaylandFrameSurface::released};
        // The listener gets a bare pointer to the Buffer. The map holds it through a unique_ptr,
        // so a rehash does not move it.
        wl_buffer_add_listener(buffer->buffer, &listener, buffer.get());
    }
    return buffer.get();
}

void WaylandFrameSurface::present(const QImage &picture)
{
    if (!m_shm || picture.isNull())
        return;
    // Buffers released since the last picture: their pictures go back to be reused.
    wl_display_dispatch_queue_pending(m_connection, m_queue);
    destroyClosed();
    wl_surface *surface = surfaceOf(m_window);
    if (!surface)
        return;
    // A picture of the heap's (black, or scaled to a display that changed its size) is
    // copied into shared memory first; frames never are.
    QImage shown = m_pictures->shared(picture);
    Buffer *buffer = bufferOf(shown);
    if (!buffer)
        return;
    if (!buffer->attached.isNull())
        return; // the compositor still holds it as it was: it is on show
    wl_surface_attach(surface, buffer->buffer, 0, 0);
    // The compositor clips the damage to the surface, so this covers all of it at any size.
    wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface);
    wl_display_flush(m_connection);
    // Held from here on, so that picture() cannot give this block out again while the compositor
    // may read it.
    buffer->attached = std::move(shown);
}
