#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

struct PlayerState;

inline constexpr qint32 LowestFrame = -20;
inline constexpr qint32 DefaultJumpFrames = 499;
inline constexpr auto FramePrefix = "picture";
inline constexpr auto FrameExt = ".jpg";

// VideoPath + "picture" + N + PictureExt; N in plain decimal, "-" when negative.
QString FramePath(const PlayerState &state, qint32 frame);

// The same for a folder (ending with the separator) that is not the current video.
QString FramePath(const QString &videoPath, qint32 frame);

// The frame a file name stands for, if FramePath would produce exactly that name.
std::optional<qint32> frameNumberFromFileName(const QString &fileName);

// One more than the highest frame number >= 0 among the names, 0 when there is none.
qint32 recordCountFromFileNames(const QStringList &fileNames);

// CurrentFrame - FirstFrame + 1; wide enough that no frame numbers can overflow it.
qint64 playPosition(const PlayerState &state);

QString recordText(const PlayerState &state);
QString showText(const PlayerState &state);
QString playText(const PlayerState &state);
