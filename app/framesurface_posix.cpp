#include "framesurface.h"

#include "sharedpictures.h"
#include "waylandframesurface.h"
#include "x11framesurface.h"

#include <QGuiApplication>

namespace {
enum class Server { X11, Wayland, Other };

Server applicationServer()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return Server::X11;
    if (platform.startsWith(QLatin1String("wayland")))
        return Server::Wayland;
    return Server::Other;
}
}

void FrameSurface::beforeApplication()
{
    // With the frames on a surface of their own, Qt's buffer of a window holds its controls
    // alone, whose updates (the counters, at every tick) are small. Kept in memory shared with
    // the X server, that buffer costs a round trip before each paint over what was flushed
    // last, as the server may still be reading it: two threads woken at every tick, where
    // through the socket the few kilobytes go without waiting.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

std::shared_ptr<SharedPictures> FrameSurface::sharedPictures()
{
    switch (applicationServer()) {
    case Server::X11:
        return X11FrameSurface::serverMapsMemoryFiles() ? SharedPictures::create() : nullptr;
    case Server::Wayland:
        return WaylandFrameSurface::compositorMapsMemoryFiles() ? SharedPictures::create() : nullptr;
    case Server::Other:
        break;
    }
    return nullptr;
}

PictureMemory FrameSurface::memoryOf(const std::shared_ptr<SharedPictures> &pictures)
{
    return pictures ? pictures->memory() : PictureMemory();
}

bool FrameSurface::available(const std::shared_ptr<SharedPictures> &pictures)
{
    // There are shared pictures only where a surface reads them.
    return pictures != nullptr;
}

std::unique_ptr<FrameSurface> FrameSurface::create(QWidget *window, const std::shared_ptr<SharedPictures> &pictures)
{
    if (!pictures)
        return nullptr;
    switch (applicationServer()) {
    case Server::X11:
        return std::make_unique<X11FrameSurface>(window, pictures);
    case Server::Wayland:
        return std::make_unique<WaylandFrameSurface>(window, pictures);
    case Server::Other:
        break;
    }
    return nullptr;
}
