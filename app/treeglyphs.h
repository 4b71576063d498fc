#pragma once

#include <QIcon>
#include <QList>

// The image list Small: the tree's three glyphs, each drawn at 16 x 16 and at 32 x 32
// so that a screen at twice the density shows a drawing instead of doubled pixels.
// Indexed by the glyph numbers of the library tree.
QList<QIcon> smallGlyphs();

// The resource files of one glyph, 16 x 16 first.
QStringList glyphFiles(int glyph);
