#pragma once

#include <QImage>
#include <QSize>

#include <functional>

// Where a picture that a frame is prepared into takes its memory: a picture of the size
// asked for in Format_RGB32, or a null picture when there is no memory for it. Called on
// worker threads. Without one, pictures live on the heap; a display that puts pictures on
// screen straight from their memory gives one whose memory the display server can read.
using PictureMemory = std::function<QImage(QSize size)>;
