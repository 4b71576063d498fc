/*
 * Builds a tree of clip folders on disk whose frames are hard links to a small set of pictures, so
 * a large library takes little space. The path scheme and the folder count both follow from the
 * clip's index, switching together to the nested layout above 999 clips. Writing goes clip by clip
 * and ends with a marker file, which lets a later run take the finished tree as it is.
 */
#include "cliplibrary.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace {

constexpr int RunsPerCampaign = 100;
constexpr int CampaignsPerYear = 10;
constexpr int ClipsPerYear = RunsPerCampaign * CampaignsPerYear;
constexpr int FirstYear = 2015;

std::filesystem::path pathOf(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

int roundUp(int count, int per)
{
    return (count + per - 1) / per;
}

// The distinct frames the clips from `clip` on link to: `frames` itself for the first
// 1,000 clips, a copy of it for each 1,000 after.
std::optional<QString> framesFor(const QString &root, const QString &frames, int distinct, int clip)
{
    const int group = clip / ClipsPerYear;
    if (group == 0)
        return frames;
    const QString copy = root + QStringLiteral("/frames.%1").arg(group);
    if (!QDir().mkpath(copy))
        return std::nullopt;
    for (int number = 0; number < distinct; ++number) {
        const QString name = QStringLiteral("/picture%1.jpg").arg(number);
        std::error_code error;
        if (!std::filesystem::exists(pathOf(copy + name), error) &&
            !std::filesystem::copy_file(pathOf(frames + name), pathOf(copy + name), error))
            return std::nullopt;
    }
    return copy;
}

}

int ClipLibrary::folders() const
{
    if (!inYears())
        return clips;
    // 10,000 clips give 10,000 + 100 + 10 = 10,110 folders; rounding up counts a last campaign or
    // year that is only partly filled.
    return clips + roundUp(clips, RunsPerCampaign) + roundUp(clips, ClipsPerYear);
}

QString ClipLibrary::clipPath(int clip) const
{
    if (!inYears())
        return QStringLiteral("clip %1").arg(clip, 3, 10, QLatin1Char('0'));
    // Clip 1234 becomes 2016/campaign 02/run 034: the campaign number starts again at 0 each year,
    // the run number in each campaign.
    return QStringLiteral("%1/campaign %2/run %3")
        .arg(FirstYear + clip / ClipsPerYear)
        .arg(clip / RunsPerCampaign % CampaignsPerYear, 2, 10, QLatin1Char('0'))
        .arg(clip % RunsPerCampaign, 3, 10, QLatin1Char('0'));
}

std::optional<QString> writeClipLibrary(const QString &root, const ClipLibrary &library, const QString &frames, int distinct)
{
    const QString folder = root + QStringLiteral("/library-%1x%2").arg(library.clips).arg(library.frames);
    const QString written = folder + QStringLiteral(".done");
    if (QFile::exists(written))
        return folder;
    // Without the marker, whatever lies here is from an unfinished run. It has to go, as creating
    // a hard link fails where the name already exists.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder + QStringLiteral("/temp")))
        return std::nullopt;
    std::optional<QString> from;
    for (int clip = 0; clip < library.clips; ++clip) {
        // Clip 0 passes this test, so `from` is set before its first use and then changes every
        // 1,000 clips.
        if (clip % ClipsPerYear == 0 && !(from = framesFor(root, frames, distinct, clip)))
            return std::nullopt;
        const QString clipFolder = folder + QStringLiteral("/save/") + library.clipPath(clip);
        if (!QDir().mkpath(clipFolder))
            return std::nullopt;
        for (int number = 0; number < library.frames; ++number) {
            std::error_code error;
            // Frames repeat the pictures in turn: with 50 distinct ones, frame 50 links to
            // picture0 again.
            std::filesystem::create_hard_link(pathOf(*from + QStringLiteral("/picture%1.jpg").arg(number % distinct)),
                                              pathOf(clipFolder + QStringLiteral("/picture%1.jpg").arg(number)), error);
            if (error)
                return std::nullopt;
        }
    }
    // Created last, so that a failure above leaves no marker.
    QFile mark(written);
    if (!mark.open(QIODevice::WriteOnly))
        return std::nullopt;
    return folder;
}
