#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// The application icon at the sizes desktops ask for, all drawn from its one design, a
// picture of whole pixels: shrunk by averaging, grown by repeating pixels, so that no
// size shows anything the design does not.
QImage iconPicture(const QImage &design, int size);

// The design as a scalable picture: an SVG of its pixels, one path per colour.
QByteArray iconSvg(const QImage &design);

// A Windows icon file holding the pictures, each stored as PNG; none may be above 256 pixels.
QByteArray iconFile(const QList<QImage> &pictures);
