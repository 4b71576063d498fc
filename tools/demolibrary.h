#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// Lays the demo library into `folder`, the folder of the player's executable:
// clips below "save" (one with negative frames, one with a gap in its numbering,
// one with a frame that is not a picture, folders without frames) and the frames
// of "temp" that the player steps through before a clip is opened. Writes nothing
// outside `folder`; overwrites its own files and leaves any other file alone.
// `report` receives one line for each folder or file written. Returns why it
// stopped, if it could not write something. Tests lay the same library with small frames.
inline constexpr QSize DemoFrameSize(640, 480);
std::optional<QString> layDemoLibrary(const QString &folder, const std::function<void(const QString &)> &report,
                                      QSize frameSize = DemoFrameSize);
