#pragma once

#include <QSize>
#include <QString>

#include <vector>

// One kind of clip the benchmark measures: a frame size and a JPEG flavour.
struct FrameKind
{
    QString name;
    QSize size;
    bool progressive = false;
    bool grey = false;
};

// The kinds measured frame by frame: baseline from VGA to 2160p, progressive 1080p
// and 2160p, grey 1080p.
const std::vector<FrameKind> &frameKinds();

// The kinds played in a real window: a PAL camera's 768x576, baseline 1080p and 2160p,
// progressive 1080p and 2160p, grey 1080p.
const std::vector<FrameKind> &playKinds();

// Where the frames of `kind` lie below `root`: the "temp" folder of a player folder.
QString playerFolder(const QString &root, const FrameKind &kind);
QString framesFolder(const QString &root, const FrameKind &kind);

// Writes `distinct` frames of a moving scene, JPEG quality 90, for each kind into its
// frames folder, and fills the names up to `total` with hard links to them in turn
// (copies where links are refused), so a play of `total` frames finds every file.
// Kinds of one size share the scene. Returns false on the first failure.
bool writeFrameSequences(const QString &root, const std::vector<FrameKind> &kinds, int distinct, int total);
