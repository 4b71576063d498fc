#include "framemargins.h"

#include <QWidget>
#include <QWindow>

#include <windows.h>
#include <dwmapi.h>

#include <cmath>

QMargins shownFrameMargins(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle)
        return {};
    // Qt leaves out the sizing borders, which Windows 10 and later keep invisible; until the
    // window is shown that is all there is to go by. A window on the screen is asked: the
    // desktop's compositor tells what it draws of it, and where there is none (Windows
    // without composition, Wine) the whole window is drawn, sizing borders and all.
    const QMargins fromQt = handle->frameMargins();
    const HWND hwnd = reinterpret_cast<HWND>(handle->winId());
    RECT shown;
    RECT client;
    POINT origin{0, 0};
    if (!IsWindowVisible(hwnd) || !GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin))
        return fromQt;
    if (FAILED(DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &shown, sizeof shown)) && !GetWindowRect(hwnd, &shown))
        return fromQt;
    const qreal scale = handle->devicePixelRatio();
    const auto logical = [scale](LONG pixels) { return int(std::ceil(pixels / scale)); };
    return QMargins(logical(origin.x - shown.left), logical(origin.y - shown.top), logical(shown.right - origin.x - client.right),
                    logical(shown.bottom - origin.y - client.bottom));
}
