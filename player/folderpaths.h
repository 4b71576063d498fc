#pragma once

#include <QString>

// The folders the player works with, as texts that end with the path separator and
// are joined by plain concatenation, as every path of the player is formed.

// The folder with a path separator at its end, added only where it is missing.
QString withSeparator(const QString &folder);

// AppPath + "save" + separator: the library of clip folders.
QString libraryFolder(const QString &appPath);

// Whether `folder` holds frame 0, which a folder of the tree needs to be opened. Touches the
// file system: for the workers.
bool holdsFrameZero(const QString &folder);

// AppPath + "temp" + separator: the folder the player works on before a clip is opened.
QString tempFolder(const QString &appPath);
