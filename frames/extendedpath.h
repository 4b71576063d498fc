#pragma once

#include <QString>

// A path as the Windows file calls get it: an absolute path in the extended form
// ("\\?\C:\..." or "\\?\UNC\server\share\..."), which Windows opens beyond MAX_PATH
// (260 characters) without a manifest or a registry setting, and which it takes as it
// stands: separators are backslashes and "." and ".." are resolved first. A relative
// path, or one in the extended or device form already, is left as it is.
QString extendedPath(const QString &path);
