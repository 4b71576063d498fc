#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// A picture of the application icon, or why there is none.
struct IconPicture
{
    QImage picture;
    QString error;
};

// The application icon at `size` x `size` pixels. The design is drawn twice: as the pixel
// picture `design` (the executable's own icon), which is the icon at its own size, and as
// the vector drawing `drawing` (SVG), which every other size is rendered from by librsvg, as
// the desktops that draw SVG icons do.
IconPicture iconPicture(const QImage &design, const QString &drawing, int size);

// The vector drawing at `size` x `size` pixels, rendered by librsvg's rsvg-convert.
IconPicture renderedDrawing(const QString &drawing, int size);

// A Windows icon file holding the pictures, each stored as PNG; none may be above 256 pixels.
QByteArray iconFile(const QList<QImage> &pictures);
