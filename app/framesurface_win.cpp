#include "framesurface.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

namespace {

// GDI copies each picture from the program's memory into the window: the one copy there is,
// where Qt's own painting makes two (into its buffer, then into the window).
class GdiFrameSurface : public FrameSurface
{
public:
    explicit GdiFrameSurface(QWidget *display)
        : m_display(display)
    {
    }

    void present(const QImage &picture) override
    {
        const auto window = reinterpret_cast<HWND>(m_display->internalWinId());
        if (!window || picture.isNull())
            return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = picture.width();
        info.bmiHeader.biHeight = -picture.height(); // rows from the top, as a QImage has them
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        if (HDC context = GetDC(window)) {
            SetDIBitsToDevice(context, 0, 0, DWORD(picture.width()), DWORD(picture.height()), 0, 0, 0, UINT(picture.height()),
                              picture.constBits(), &info, DIB_RGB_COLORS);
            ReleaseDC(window, context);
        }
    }

private:
    QWidget *m_display;
};

}

void FrameSurface::beforeApplication()
{
}

std::shared_ptr<SharedPictures> FrameSurface::sharedPictures()
{
    return nullptr;
}

PictureMemory FrameSurface::memoryOf(const std::shared_ptr<SharedPictures> &)
{
    return {};
}

bool FrameSurface::available(const std::shared_ptr<SharedPictures> &)
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

std::unique_ptr<FrameSurface> FrameSurface::create(QWidget *window, const std::shared_ptr<SharedPictures> &pictures)
{
    if (!available(pictures))
        return nullptr;
    return std::make_unique<GdiFrameSurface>(window);
}
