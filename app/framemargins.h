#pragma once

#include <QMargins>

class QWidget;

// The frame that the user sees around a top-level window's client area, in the window's
// own pixels; none before the window is made.
QMargins shownFrameMargins(const QWidget *window);
