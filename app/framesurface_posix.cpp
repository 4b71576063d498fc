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
