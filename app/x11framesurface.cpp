#include "x11framesurface.h"

#include "sharedpictures.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

xcb_connection_t *applicationConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply>
ReplyPointer<Reply> owned(Reply *reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

// The first screen's root visual: the one Qt gives its windows that have no alpha.
bool pixelsAsQtKeepsThem(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool fourBytes = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format)) {
        if (format.data->depth == 24)
            fourBytes = format.data->bits_per_pixel == 32;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    if (!fourBytes || !screen || screen->root_depth != 24)
        return false;
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == screen->root_visual)
                return visual.data->red_mask == 0xff0000 && visual.data->green_mask == 0xff00 && visual.data->blue_mask == 0xff;
        }
    }
    return false;
}

}

bool X11FrameSurface::serverMapsMemoryFiles()
{
    xcb_connection_t *connection = applicationConnection();
    if (!connection || !pixelsAsQtKeepsThem(connection))
        return false;
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present)
        return false;
    const auto version = owned(xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    if (!version || (version->major_version == 1 && version->minor_version < 2))
        return false;
    // A server on another machine says yes to the version, and no to the memory file.
    const int fd = memfd_create("tavrel-probe", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    if (ftruncate(fd, 4096) != 0) {
        close(fd);
        return false;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    const auto error = owned(xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, fd, 1)));
    if (error)
        return false;
    xcb_shm_detach(connection, segment);
    xcb_flush(connection);
    return true;
}

X11FrameSurface::X11FrameSurface(QWidget *window, std::shared_ptr<SharedPictures> pictures)
    : m_widget(window)
    , m_pictures(std::move(pictures))
    , m_connection(applicationConnection())
{
}

X11FrameSurface::~X11FrameSurface()
{
    detachClosed();
    for (const auto &[serial, segment] : m_segments)
        xcb_shm_detach(m_connection, segment);
    if (m_gc)
        xcb_free_gc(m_connection, m_gc);
    xcb_flush(m_connection);
}

void X11FrameSurface::detachClosed()
{
    for (const quint64 serial : m_pictures->takeClosed()) {
        const auto found = m_segments.find(serial);
        if (found == m_segments.end())
            continue;
        xcb_shm_detach(m_connection, found->second);
        m_segments.erase(found);
    }
}

void X11FrameSurface::windowCreated()
{
    const auto window = xcb_window_t(m_widget->internalWinId());
    // Qt gives each window of its own a process and a name, so that tools list it as one of
    // the program's windows (xdotool, a task switcher asking a process for its windows); the
    // display's is a part of the main window.
    for (const char *name : {"_NET_WM_PID", "_NET_WM_NAME", "WM_NAME"}) {
        const auto atom = owned(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, uint16_t(std::strlen(name)), name), nullptr));
        if (atom && atom->atom != XCB_ATOM_NONE)
            xcb_delete_property(m_connection, window, atom->atom);
    }
    prepareWindow(window);
}

bool X11FrameSurface::prepareWindow(xcb_window_t window)
{
    if (window == m_xWindow)
        return m_depth != 0;
    m_xWindow = window;
    // Once per window: the depth that the pictures are put in.
    const auto geometry = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    m_depth = geometry && geometry->depth == 24 ? 24 : 0;
    if (m_gc)
        xcb_free_gc(m_connection, m_gc);
    m_gc = xcb_generate_id(m_connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return m_depth != 0;
}

xcb_shm_seg_t X11FrameSurface::segmentOf(const QImage &picture)
{
    const std::optional<SharedPictures::Block> block = m_pictures->blockOf(picture);
    if (!block)
        return 0;
    const auto found = m_segments.find(block->serial);
    if (found != m_segments.end())
        return found->second;
    const int fd = dup(block->fd);
    if (fd < 0)
        return 0;
    // xcb closes the descriptor once it has been sent; the server keeps its own mapping.
    const xcb_shm_seg_t segment = xcb_generate_id(m_connection);
    xcb_shm_attach_fd(m_connection, segment, fd, 1);
    m_segments.emplace(block->serial, segment);
    return segment;
}

void X11FrameSurface::present(const QImage &picture)
{
    detachClosed();
    const auto window = xcb_window_t(m_widget->internalWinId());
    if (!window || picture.isNull() || !prepareWindow(window))
        return;
    // A picture of the heap's (black, or scaled to a display that changed its size) is
    // copied into shared memory first; frames never are.
    QImage shown = m_pictures->shared(picture);
    const xcb_shm_seg_t segment = segmentOf(shown);
    if (!segment)
        return;
    const auto width = uint16_t(shown.width()), height = uint16_t(shown.height());
    xcb_shm_put_image(m_connection, window, m_gc, width, height, 0, 0, width, height, 0, 0, m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP,
                      0, segment, 0);
    xcb_flush(m_connection);
    m_previous = std::exchange(m_shown, std::move(shown));
}
