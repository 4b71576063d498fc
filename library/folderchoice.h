#pragma once

#include <QString>

#include <optional>

class QWidget;

// The folder choice of File > Load, by the platform's own means: the shell's folder
// browser on Windows, FolderDialog elsewhere. Either way it shows "Select Directory" above
// a tree of folders, offers file-system folders only, keeps the program's other windows
// disabled while it is open and writes no settings. `preselect` is selected when it is a
// folder. The chosen folder with native separators, or nothing when it was cancelled.
std::optional<QString> chooseFolderFor(QWidget *owner, const QString &preselect);
