/*
 * Translates between frame numbers and file names in both directions and builds the counter texts
 * from the player's state.
 */
#include "framenaming.h"

#include "playerstate.h"

#include <limits>

QString FramePath(const PlayerState &state, qint32 frame)
{
    return state.VideoPath + QLatin1String(FramePrefix) + QString::number(frame) + state.PictureExt;
}

QString FramePath(const QString &videoPath, qint32 frame)
{
    return videoPath + QLatin1String(FramePrefix) + QString::number(frame) + QLatin1String(FrameExt);
}

std::optional<qint32> frameNumberFromFileName(const QString &fileName)
{
    const QLatin1String prefix(FramePrefix);
    const QLatin1String ext(FrameExt);
    if (!fileName.startsWith(prefix) || !fileName.endsWith(ext))
        return std::nullopt;
    // For "picture-7.jpg" the length is 13 - 7 - 4 = 2, which leaves "-7".
    const QStringView digits = QStringView(fileName).mid(prefix.size(), fileName.size() - prefix.size() - ext.size());
    bool ok = false;
    // toInt clears ok for an empty text and for a number beyond 32 bits, so "picture.jpg" gives
    // nothing.
    const int number = digits.toInt(&ok);
    // Only the spelling FramePath gives ("picture7.jpg", not "picture07.jpg" or "picture+7.jpg").
    if (!ok || digits != QString::number(number))
        return std::nullopt;
    return number;
}

qint32 recordCountFromFileNames(const QStringList &fileNames)
{
    qint32 count = 0;
    for (const QString &name : fileNames) {
        const std::optional<qint32> frame = frameNumberFromFileName(name);
        // Gaps do not matter: frames 0 and 9 alone give 10. Negative frames are skipped, and the
        // highest qint32 is kept as it is because one more would overflow.
        if (frame && *frame >= 0 && *frame >= count)
            count = *frame == std::numeric_limits<qint32>::max() ? *frame : *frame + 1;
    }
    return count;
}

qint64 playPosition(const PlayerState &state)
{
    // Counts from 1: frame 120 of a clip that starts at 100 gives 21. Before FirstFrame the result
    // is zero or negative.
    return qint64(state.CurrentFrame) - state.FirstFrame + 1;
}

QString recordText(const PlayerState &state)
{
    return QStringLiteral("Record: ") + QString::number(state.RecordCount);
}

QString showText(const PlayerState &state)
{
    return QStringLiteral("Show: ") + QString::number(state.CurrentFrame);
}

QString playText(const PlayerState &state)
{
    return QStringLiteral("Play: ") + QString::number(playPosition(state));
}
