#pragma once

#include <QString>

#include <optional>

// A library the window is started on: "save" with `clips` clip folders of `frames` frames,
// and an empty "temp". Up to 999 clips lie side by side (save/clip 000 ...); more are laid
// out as a team's years of runs, save/<year>/campaign NN/run NNN, 100 runs to a campaign
// and 10 campaigns to a year.
struct ClipLibrary
{
    int clips;
    int frames;

    bool inYears() const { return clips > 999; }
    // Every folder of its tree: the clips, and the campaigns and years above them.
    int folders() const;
    // Where a clip lies below "save", and how many folders down.
    QString clipPath(int clip) const;
    int clipDepth() const { return inYears() ? 3 : 1; }
};

// Writes `library` into a folder of its own below `root`, or takes the one an earlier run
// left there, and returns that folder. Every frame is a hard link to one of the `distinct`
// frames in `frames` (picture0.jpg ...): each 1,000 clips link to copies of their own, since
// a file takes at most 65,000 links on ext4.
std::optional<QString> writeClipLibrary(const QString &root, const ClipLibrary &library, const QString &frames, int distinct);
