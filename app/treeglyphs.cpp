#include "treeglyphs.h"

#include <QStringList>

#include <iterator>

namespace {
// In the order of the glyph numbers: selected, below the top level, top level.
const char *const GlyphNames[] = {"selected", "below", "top"};
}

QStringList glyphFiles(int glyph)
{
    const QString name = QLatin1String(GlyphNames[glyph]);
    return {QStringLiteral(":/resources/glyph-%1.xpm").arg(name), QStringLiteral(":/resources/glyph-%1-32.xpm").arg(name)};
}

QList<QIcon> smallGlyphs()
{
    QList<QIcon> glyphs;
    for (int glyph = 0; glyph < int(std::size(GlyphNames)); ++glyph) {
        QIcon icon;
        for (const QString &file : glyphFiles(glyph))
            icon.addFile(file);
        glyphs.append(icon);
    }
    return glyphs;
}
