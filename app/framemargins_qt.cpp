/*
 * Hands on the frame margins that Qt reports for the native window.
 */
#include "framemargins.h"

#include <QWidget>
#include <QWindow>

QMargins shownFrameMargins(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}
