// Meets the program as a user whose library lies on a team's file server: the main window
// in a real X window (its own Xvfb, the xcb platform, no accessibility bus) on a library of
// 400 clip folders, once on the local disk and once each on tavrel-slowfs, a FUSE file
// server, at 0, 2, 10 and 25 ms per operation; then on a library of 10,000 clips in years
// of campaigns of runs, on the local disk and at 10 ms per operation; each in a process of
// its own, one after the other in one run. Prints per library and file system the time
// from the start of the process to the window on screen and to the tree filled; the longest
// time the window did not answer while the tree was read, during 20 quick steps of keypad
// 6 and during a play of 500 frames; the play's time; and each beside the local disk's.
//
//   tavrel_fileserverbench [--quick] [--keep <folder>]
//
// --quick: 40 and 1,000 clips of 100 frames, a play of 100; --keep writes the libraries
// into <folder> and leaves them, or takes those an earlier run left there.

#include "benchsetup.h"
#include "childresults.h"
#include "cliplibrary.h"
#include "fileservermeasure.h"
#include "framekinds.h"
#include "player.h"
#include "processprobe.h"
#include "slowmount.h"
#include "xvfbdisplay.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int Steps = 20;
constexpr int Distinct = 50;

// The targets the window is held to: on screen at once and answering throughout; at 10 ms
// per operation the first rows soon after the window and the whole library in seconds; at
// 10 and at 25 ms per operation a play nearly as long as on the local disk, hardly a tick late.
constexpr int TargetDelayMs = 10;
constexpr int FarDelayMs = 25;
constexpr double WindowOnScreenSeconds = 1.5;
constexpr double FirstRowsAfterWindowSeconds = 0.5;
constexpr double WholeLibrarySeconds = 6;
constexpr double AnswersWithinMs = 100;
constexpr double InTimeTolerance = 0.005;
constexpr double FarPlaySeconds = 20.3;
constexpr int MostLateTicks = 5;

struct Settings
{
    bool quick = false;
    QString keep;
    int frames() const { return quick ? 100 : 500; }
    ClipLibrary library() const { return {quick ? 40 : 400, frames()}; }
    ClipLibrary largeLibrary() const { return {quick ? 1000 : 10000, frames()}; }
};

std::optional<Settings> parse(const QStringList &arguments)
{
    Settings settings;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--quick"))
            settings.quick = true;
        else if (arguments[i] == QLatin1String("--keep") && i + 1 < arguments.size())
            settings.keep = arguments[++i];
        else
            return std::nullopt;
    }
    return settings;
}

// A file system the window runs on, with the library it reads: the local disk, or the
// FUSE server at a delay.
struct FileSystem
{
    QString name;
    std::optional<int> delayMs;
    ClipLibrary library;
};

QHash<QString, double> measure(const QString &appPath, const ClipLibrary &library)
{
    return runChild({QStringLiteral("--child"), appPath, QString::number(nowMs(), 'f', 3), QString::number(library.folders()),
                     QString::number(library.clipDepth()), QString::number(Steps), QString::number(library.frames)});
}

struct Column
{
    const char *key;
    const char *format;
};

// The figures in the order of the table's columns.
const std::vector<Column> &columns()
{
    static const std::vector<Column> all{{"exposed_s", "%7.2f"},      {"first_rows_s", "%7.2f"},  {"tree_s", "%7.2f"},
                                         {"open_while_reading_s", "%7.2f"},
                                         {"tree_stall_ms", "%7.0f"},  {"steps_stall_ms", "%7.0f"}, {"play_stall_ms", "%7.0f"},
                                         {"steps_behind_s", "%7.2f"}, {"play_s", "%8.2f"},         {"play_frames", "%6.0f"},
                                         {"late_ticks", "%5.0f"},     {"play_ready_pct", "%5.1f%%"}};
    return all;
}

// Where the table's groups of columns begin, and how wide each column is.
bool groupStarts(size_t column)
{
    return column == 3 || column == 4 || column == 7 || column == 8;
}

int widthOf(size_t column)
{
    return column == 8 ? 8 : column >= 9 ? 6 : 7;
}

void printHeader()
{
    std::printf("%6s %-16s | %-23s | %-7s | %-23s | %-7s | %-29s\n", "", "", "from start, s", "clip, s", "longest stall, ms", "steps",
                "play");
    std::printf("%6s %-16s | %7s %7s %7s | %7s | %7s %7s %7s | %7s | %8s %6s %6s %6s\n", "clips", "file system", "window", "rows",
                "tree", "opened", "tree", "steps", "play", "behind", "s", "frames", "late", "ready");
}

void printName(const FileSystem &fileSystem)
{
    std::printf("%6d %-16s |", fileSystem.library.clips, qPrintable(fileSystem.name));
}

void printRow(const FileSystem &fileSystem, const QHash<QString, double> &results)
{
    printName(fileSystem);
    for (size_t c = 0; c < columns().size(); ++c) {
        if (groupStarts(c))
            std::printf(" |");
        std::printf(" ");
        std::printf(columns()[c].format, results.value(QLatin1String(columns()[c].key)));
    }
    std::printf("\n");
    std::fflush(stdout);
}

void printRatios(const FileSystem &fileSystem, const QHash<QString, double> &results, const QHash<QString, double> &local)
{
    printName(fileSystem);
    for (size_t c = 0; c < columns().size(); ++c) {
        if (groupStarts(c))
            std::printf(" |");
        const QString key = QLatin1String(columns()[c].key);
        const double base = local.value(key);
        const int width = widthOf(c);
        if (base > 0)
            std::printf(" %*.*f", width, 2, results.value(key) / base);
        else
            std::printf(" %*s", width, "-");
    }
    std::printf("\n");
}

int runBenchmark(const QStringList &arguments)
{
    const std::optional<Settings> settings = parse(arguments);
    if (!settings) {
        std::fprintf(stderr, "usage: tavrel_fileserverbench [--quick] [--keep <folder>]\n");
        return 2;
    }
    const FramesRoot root(settings->keep);
    if (!root.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::printf("tavrel_fileserverbench %s\n", qPrintable(arguments.mid(1).join(QLatin1Char(' '))));
    std::printf("%s\n", qPrintable(machineLine()));
    const ClipLibrary library = settings->library();
    const ClipLibrary large = settings->largeLibrary();
    std::printf("TFormMain in a real X window (Xvfb, xcb, no accessibility bus) on a library of %d clip folders of %d frames\n"
                "and on one of %d in years of campaigns of runs (%d folders), hard links to %d distinct 768x576 frames\n"
                "(JPEG quality 90), on the local disk and on tavrel-slowfs (FUSE) at a delay per operation; one process\n"
                "per file system\n\n",
                library.clips, library.frames, large.clips, large.folders(), Distinct);
    std::fflush(stdout);

    const double writeStart = nowMs();
    const FrameKind &kind = playKinds().front();
    if (!writeFrameSequences(root.path(), {kind}, Distinct, Distinct)) {
        std::fprintf(stderr, "could not write the frames into %s\n", qPrintable(root.path()));
        return 1;
    }
    QHash<int, QString> folders;
    for (const ClipLibrary &written : {library, large}) {
        const std::optional<QString> folder = writeClipLibrary(root.path(), written, framesFolder(root.path(), kind), Distinct);
        if (!folder) {
            std::fprintf(stderr, "could not write the library of %d clips into %s\n", written.clips, qPrintable(root.path()));
            return 1;
        }
        folders.insert(written.clips, *folder);
    }
    std::fprintf(stderr, "libraries written in %.1f s into %s\n", (nowMs() - writeStart) / 1000.0, qPrintable(root.path()));

    XvfbDisplay server;
    if (const std::optional<QString> error = server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(*error));
        return 1;
    }
    server.passToChildren();

    const std::vector<FileSystem> fileSystems{
        {QStringLiteral("local disk"), std::nullopt, library},
        {QStringLiteral("FUSE, 0 ms/op"), 0, library},
        {QStringLiteral("FUSE, 2 ms/op"), 2, library},
        {QStringLiteral("FUSE, 10 ms/op"), TargetDelayMs, library},
        {QStringLiteral("FUSE, 25 ms/op"), FarDelayMs, library},
        {QStringLiteral("local disk"), std::nullopt, large},
        {QStringLiteral("FUSE, 10 ms/op"), TargetDelayMs, large},
    };
    std::vector<QHash<QString, double>> results;
    for (const FileSystem &fileSystem : fileSystems) {
        std::fprintf(stderr, "measuring %d clips on %s\n", fileSystem.library.clips, qPrintable(fileSystem.name));
        const QString &folder = folders.value(fileSystem.library.clips);
        if (!fileSystem.delayMs) {
            results.push_back(measure(folder, fileSystem.library));
            continue;
        }
        // Mounted for this measurement only; the mount goes with it, also when the
        // measurement fails, and the server unmounts by itself should this process die.
        const SlowMount mount(folder, *fileSystem.delayMs);
        if (!mount.isMounted()) {
            std::fprintf(stderr, "%s\n", qPrintable(mount.error()));
            results.emplace_back();
            continue;
        }
        results.push_back(measure(mount.mountPoint(), fileSystem.library));
    }
    // The local disk's figures for the library a row was measured on.
    const auto localFor = [&](const ClipLibrary &measured) -> const QHash<QString, double> & {
        for (size_t f = 0; f < fileSystems.size(); ++f) {
            if (!fileSystems[f].delayMs && fileSystems[f].library.clips == measured.clips)
                return results[f];
        }
        return results.front();
    };

    printHeader();
    for (size_t f = 0; f < fileSystems.size(); ++f)
        printRow(fileSystems[f], results[f]);
    std::printf("\nthe GUI thread's processor time within each longest stall, ms (a stall the thread did not\n"
                "spend on a core was a wait, or other programs had the cores):\n");
    std::printf("%6s %-16s | %7s %7s %7s\n", "", "", "tree", "steps", "play");
    for (size_t f = 0; f < fileSystems.size(); ++f) {
        printName(fileSystems[f]);
        for (const char *key : {"tree_stall_cpu_ms", "steps_stall_cpu_ms", "play_stall_cpu_ms"})
            std::printf(" %7.1f", results[f].value(QLatin1String(key)));
        std::printf("\n");
    }
    std::printf("\nthe first table as a multiple of the local disk's with the same library:\n");
    for (size_t f = 0; f < fileSystems.size(); ++f) {
        if (fileSystems[f].delayMs)
            printRatios(fileSystems[f], results[f], localFor(fileSystems[f].library));
    }
    std::printf("from start: from the start of the process to the window exposed on the X server, to the first rows of\n"
                "the tree on show and to the whole library read; clip, opened: from the click on the first clip, as soon as\n"
                "its row was on show, to its first frame on show, while the tree was read;\n"
                "longest stall: the longest gap between the ticks of a 1 ms timer on the GUI thread while the tree was\n"
                "read, during %d presses of keypad 6 one every 30 ms, and during the play; behind: from the last press to\n"
                "the last step's picture on show; play: from the press of play to the last frame on show (%d frames:\n"
                "%.2f s of ticks), the frames shown, the frames shown more than 80 ms after their tick was due, and the\n"
                "ticks that found their frame prepared ahead\n\n",
                Steps, settings->frames(), (settings->frames() - 1) * std::chrono::duration<double>(PlayInterval).count());

    std::printf("folders of the tree read per second:\n");
    for (size_t f = 0; f < fileSystems.size(); ++f) {
        const double tree = results[f].value(QStringLiteral("tree_s"));
        printName(fileSystems[f]);
        std::printf(" %d folders in %.2f s: %.0f a second\n", fileSystems[f].library.folders(), tree,
                    tree > 0 ? fileSystems[f].library.folders() / tree : 0.0);
    }
    std::printf("\n");

    std::printf("targets:\n");
    const auto at = [&](int delayMs) -> const QHash<QString, double> & {
        for (size_t f = 0; f < fileSystems.size(); ++f) {
            if (fileSystems[f].delayMs == delayMs && fileSystems[f].library.clips == library.clips)
                return results[f];
        }
        return results.front();
    };
    const QHash<QString, double> &target = at(TargetDelayMs);
    const double exposed = target.value(QStringLiteral("exposed_s"));
    const double firstRows = target.value(QStringLiteral("first_rows_s")) - exposed;
    const double wholeLibrary = target.value(QStringLiteral("tree_s"));
    std::printf("window on screen within %.1f s at %d ms/op with %d clips: %.2f s: %s\n", WindowOnScreenSeconds, TargetDelayMs,
                library.clips, exposed, exposed > 0 && exposed <= WindowOnScreenSeconds ? "met" : "MISSED");
    std::printf("first rows within %.1f s of the window at %d ms/op: %.2f s: %s\n", FirstRowsAfterWindowSeconds, TargetDelayMs,
                firstRows, exposed > 0 && firstRows <= FirstRowsAfterWindowSeconds ? "met" : "MISSED");
    std::printf("whole library within %.0f s at %d ms/op: %.2f s: %s\n", WholeLibrarySeconds, TargetDelayMs, wholeLibrary,
                wholeLibrary > 0 && wholeLibrary <= WholeLibrarySeconds ? "met" : "MISSED");
    for (const int delayMs : {TargetDelayMs, FarDelayMs}) {
        const double play = at(delayMs).value(QStringLiteral("play_s"));
        const int late = int(at(delayMs).value(QStringLiteral("late_ticks")));
        std::printf("%d frames at %d ms/op within %.1f s, at most %d ticks late: %.2f s, %d late: %s\n", settings->frames(),
                    delayMs, FarPlaySeconds, MostLateTicks, play, late,
                    play > 0 && play <= FarPlaySeconds && late <= MostLateTicks ? "met" : "MISSED");
    }
    for (size_t f = 0; f < fileSystems.size(); ++f) {
        double longest = 0;
        for (const char *key : {"tree_stall_ms", "steps_stall_ms", "play_stall_ms"})
            longest = std::max(longest, results[f].value(QLatin1String(key)));
        printName(fileSystems[f]);
        std::printf(" window answers within %.0f ms throughout: longest stall %.0f ms: %s\n", AnswersWithinMs, longest,
                    !results[f].isEmpty() && longest <= AnswersWithinMs ? "met" : "MISSED");
    }
    const double ideal = (settings->frames() - 1) * std::chrono::duration<double>(PlayInterval).count();
    const double local = results.front().value(QStringLiteral("play_s"));
    std::printf("local disk       %d frames in %.3f s, within %.1f %% of %.2f s: %s\n", settings->frames(), local,
                100 * InTimeTolerance, ideal, std::abs(local - ideal) <= InTimeTolerance * ideal ? "met" : "MISSED");
    std::printf("\nload average at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}

// --child <folder> <started ms> <folders> <clip depth> <steps> <play frames>
int measure(const QStringList &arguments)
{
    if (arguments.size() != 6)
        return 2;
    measureFileServer(arguments[0], arguments[1].toDouble(), arguments[2].toInt(), arguments[3].toInt(), arguments[4].toInt(),
                      arguments[5].toInt());
    return 0;
}

}

int main(int argc, char *argv[])
{
    return benchmarkMain(argc, argv, runBenchmark, measure);
}
