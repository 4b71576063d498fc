#pragma once

#include <QString>

// The font families that the window's layout names. On Windows "MS Sans Serif" is a
// bitmap font with a few fixed sizes, so that at 150 % or 200 % text comes out too small or
// too large for its boxes; Windows's own dialogs draw it as "Microsoft Sans Serif", its
// scalable twin with the same widths, and so does the window there.
inline QString windowFamily()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Microsoft Sans Serif");
#else
    return QStringLiteral("MS Sans Serif");
#endif
}

inline QString playLabelFamily()
{
    return QStringLiteral("Arial");
}

// The face drawn for both families where they are missing, as on most systems that
// are not Windows: Liberation Sans has Arial's metrics, and of the free faces it comes
// closest to MS Sans Serif's widths as well.
inline QString layoutFace()
{
    return QStringLiteral("Liberation Sans");
}

// Makes Qt draw layoutFace() for the layout's families wherever they are not installed
// (nothing on Windows, which has them). Each family keeps its name in the layout; a
// system that has it still shows it.
void preferLayoutFaces();
