#pragma once

#include <QString>

// The font families that the window's layout names.
inline QString windowFamily()
{
    return QStringLiteral("MS Sans Serif");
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
