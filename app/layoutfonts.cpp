#include "layoutfonts.h"

#include <QFont>

void preferLayoutFaces()
{
#ifdef Q_OS_WIN
    // Windows has both families itself.
    return;
#endif
    // Without this, fontconfig picks its default sans face for "MS Sans Serif"
    // (often DejaVu Sans, wide enough to overrun the group-box captions).
    for (const QString &family : {windowFamily(), playLabelFamily()})
        QFont::insertSubstitution(family, layoutFace()); // once, however often it is called
}
