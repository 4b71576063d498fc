// Meets the program as a user whose library lies on a team's file server: the main window
// in a real X window (its own Xvfb, the xcb platform, no accessibility bus) on a library of
// 400 clip folders, once on the local disk and once each on tavrel-slowfs, a FUSE file
// server, at 0, 2, 10 and 25 ms per operation, each in a process of its own, one after the
// other in one run. Prints per file system the time from the start of the process to the
// window on screen and to the tree filled; the longest time the window did not answer
// while the tree was read, during 20 quick steps of keypad 6 and during a play of 500
// frames; the play's time; and each beside the local disk's.
//
//   tavrel_fileserverbench [--quick] [--keep <folder>]
//
// --quick: 40 clips of 100 frames, a play of 100; --keep writes the library into <folder>
// and leaves it.

#include "benchsetup.h"
#include "childresults.h"
#include "fileservermeasure.h"
#include "framekinds.h"
#include "player.h"
#include "processprobe.h"
#include "slowmount.h"
#include "xvfbdisplay.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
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
    int clips() const { return quick ? 40 : 400; }
    int frames() const { return quick ? 100 : 500; }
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

// A file system the window runs on: the local disk, or the FUSE server at a delay.
struct FileSystem
{
    QString name;
    std::optional<int> delayMs;
};

std::filesystem::path pathOf(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// <root>/library/save/clip NNN/picture0.jpg ...: hard links to the distinct frames of a
// 768x576 camera, so that 200,000 names take the room of 50 files; and an empty "temp".
std::optional<QString> writeLibrary(const QString &root, const Settings &settings)
{
    const FrameKind &kind = playKinds().front();
    if (!writeFrameSequences(root, {kind}, Distinct, Distinct))
        return std::nullopt;
    const QString library = root + QStringLiteral("/library");
    if (!QDir().mkpath(library + QStringLiteral("/temp")))
        return std::nullopt;
    for (int clip = 0; clip < settings.clips(); ++clip) {
        const QString folder = library + QStringLiteral("/save/clip %1").arg(clip, 3, 10, QLatin1Char('0'));
        if (!QDir().mkpath(folder))
            return std::nullopt;
        for (int number = 0; number < settings.frames(); ++number) {
            const QString name = QStringLiteral("/picture%1.jpg").arg(number);
            std::error_code error;
            if (std::filesystem::exists(pathOf(folder + name), error))
                continue;
            std::filesystem::create_hard_link(pathOf(framesFolder(root, kind) + QStringLiteral("/picture%1.jpg").arg(number % Distinct)),
                                              pathOf(folder + name), error);
            if (error)
                return std::nullopt;
        }
    }
    return library;
}

QHash<QString, double> measure(const QString &appPath, const Settings &settings)
{
    return runChild({QStringLiteral("--child"), appPath, QString::number(nowMs(), 'f', 3), QString::number(settings.clips()),
                     QString::number(Steps), QString::number(settings.frames())});
}

struct Column
{
    const char *key;
    const char *format;
};

// The figures in the order of the table's columns.
const std::vector<Column> &columns()
{
    static const std::vector<Column> all{{"exposed_s", "%7.2f"},      {"first_rows_s", "%7.2f"},   {"tree_s", "%7.2f"},
                                         {"tree_stall_ms", "%7.0f"},  {"steps_stall_ms", "%7.0f"}, {"play_stall_ms", "%7.0f"},
                                         {"steps_behind_s", "%7.2f"}, {"play_s", "%8.2f"},         {"play_frames", "%6.0f"},
                                         {"late_ticks", "%5.0f"},     {"play_ready_pct", "%5.1f%%"}};
    return all;
}

// Where the table's groups of columns begin, and how wide each column is.
bool groupStarts(size_t column)
{
    return column == 3 || column == 6 || column == 7;
}

int widthOf(size_t column)
{
    return column == 7 ? 8 : column >= 8 ? 6 : 7;
}

void printHeader()
{
    std::printf("%-16s | %-23s | %-23s | %-7s | %-29s\n", "", "from start, s", "longest stall, ms", "steps", "play");
    std::printf("%-16s | %7s %7s %7s | %7s %7s %7s | %7s | %8s %6s %6s %6s\n", "file system", "window", "rows", "tree", "tree", "steps",
                "play", "behind", "s", "frames", "late", "ready");
}

void printRow(const QString &name, const QHash<QString, double> &results)
{
    std::printf("%-16s |", qPrintable(name));
    for (size_t c = 0; c < columns().size(); ++c) {
        if (groupStarts(c))
            std::printf(" |");
        std::printf(" ");
        std::printf(columns()[c].format, results.value(QLatin1String(columns()[c].key)));
    }
    std::printf("\n");
    std::fflush(stdout);
}

void printRatios(const QString &name, const QHash<QString, double> &results, const QHash<QString, double> &local)
{
    std::printf("%-16s |", qPrintable(name));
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
    std::printf("TFormMain in a real X window (Xvfb, xcb, no accessibility bus) on a library of %d clip folders of %d frames\n"
                "(hard links to %d distinct 768x576 frames, JPEG quality 90), on the local disk and on tavrel-slowfs (FUSE)\n"
                "at a delay per operation; one process per file system\n\n",
                settings->clips(), settings->frames(), Distinct);
    std::fflush(stdout);

    const double writeStart = nowMs();
    const std::optional<QString> library = writeLibrary(root.path(), *settings);
    if (!library) {
        std::fprintf(stderr, "could not write the library into %s\n", qPrintable(root.path()));
        return 1;
    }
    std::fprintf(stderr, "library written in %.1f s into %s\n", (nowMs() - writeStart) / 1000.0, qPrintable(*library));

    XvfbDisplay server;
    if (const std::optional<QString> error = server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(*error));
        return 1;
    }
    server.passToChildren();

    const std::vector<FileSystem> fileSystems{
        {QStringLiteral("local disk"), std::nullopt},
        {QStringLiteral("FUSE, 0 ms/op"), 0},
        {QStringLiteral("FUSE, 2 ms/op"), 2},
        {QStringLiteral("FUSE, 10 ms/op"), TargetDelayMs},
        {QStringLiteral("FUSE, 25 ms/op"), FarDelayMs},
    };
    std::vector<QHash<QString, double>> results;
    for (const FileSystem &fileSystem : fileSystems) {
        std::fprintf(stderr, "measuring on %s\n", qPrintable(fileSystem.name));
        if (!fileSystem.delayMs) {
            results.push_back(measure(*library, *settings));
            continue;
        }
        // Mounted for this measurement only; the mount goes with it, also when the
        // measurement fails, and the server unmounts by itself should this process die.
        const SlowMount mount(*library, *fileSystem.delayMs);
        if (!mount.isMounted()) {
            std::fprintf(stderr, "%s\n", qPrintable(mount.error()));
            results.emplace_back();
            continue;
        }
        results.push_back(measure(mount.mountPoint(), *settings));
    }

    printHeader();
    for (size_t f = 0; f < fileSystems.size(); ++f)
        printRow(fileSystems[f].name, results[f]);
    std::printf("\nthe GUI thread's processor time within each longest stall, ms (a stall the thread did not\n"
                "spend on a core was a wait, or other programs had the cores):\n");
    std::printf("%-16s | %7s %7s %7s\n", "", "tree", "steps", "play");
    for (size_t f = 0; f < fileSystems.size(); ++f) {
        std::printf("%-16s |", qPrintable(fileSystems[f].name));
        for (const char *key : {"tree_stall_cpu_ms", "steps_stall_cpu_ms", "play_stall_cpu_ms"})
            std::printf(" %7.1f", results[f].value(QLatin1String(key)));
        std::printf("\n");
    }
    std::printf("\nthe first table as a multiple of the local disk's:\n");
    for (size_t f = 1; f < fileSystems.size(); ++f)
        printRatios(fileSystems[f].name, results[f], results.front());
    std::printf("from start: from the start of the process to the window exposed on the X server, to the first rows of\n"
                "the tree on show and to the whole library read;\n"
                "longest stall: the longest gap between the ticks of a 1 ms timer on the GUI thread while the tree was\n"
                "read, during %d presses of keypad 6 one every 30 ms, and during the play; behind: from the last press to\n"
                "the last step's picture on show; play: from the press of play to the last frame on show (%d frames:\n"
                "%.2f s of ticks), the frames shown, the frames shown more than 80 ms after their tick was due, and the\n"
                "ticks that found their frame prepared ahead\n\n",
                Steps, settings->frames(), (settings->frames() - 1) * std::chrono::duration<double>(PlayInterval).count());

    std::printf("targets:\n");
    const auto at = [&](int delayMs) -> const QHash<QString, double> & {
        for (size_t f = 0; f < fileSystems.size(); ++f) {
            if (fileSystems[f].delayMs == delayMs)
                return results[f];
        }
        return results.front();
    };
    const QHash<QString, double> &target = at(TargetDelayMs);
    const double exposed = target.value(QStringLiteral("exposed_s"));
    const double firstRows = target.value(QStringLiteral("first_rows_s")) - exposed;
    const double wholeLibrary = target.value(QStringLiteral("tree_s"));
    std::printf("window on screen within %.1f s at %d ms/op with %d clips: %.2f s: %s\n", WindowOnScreenSeconds, TargetDelayMs,
                settings->clips(), exposed, exposed > 0 && exposed <= WindowOnScreenSeconds ? "met" : "MISSED");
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
        std::printf("%-16s window answers within %.0f ms throughout: longest stall %.0f ms: %s\n", qPrintable(fileSystems[f].name),
                    AnswersWithinMs, longest, !results[f].isEmpty() && longest <= AnswersWithinMs ? "met" : "MISSED");
    }
    const double ideal = (settings->frames() - 1) * std::chrono::duration<double>(PlayInterval).count();
    const double local = results.front().value(QStringLiteral("play_s"));
    std::printf("local disk       %d frames in %.3f s, within %.1f %% of %.2f s: %s\n", settings->frames(), local,
                100 * InTimeTolerance, ideal, std::abs(local - ideal) <= InTimeTolerance * ideal ? "met" : "MISSED");
    std::printf("\nload average at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}

// --child <folder> <started ms> <clips> <steps> <play frames>
int measure(const QStringList &arguments)
{
    if (arguments.size() != 5)
        return 2;
    measureFileServer(arguments[0], arguments[1].toDouble(), arguments[2].toInt(), arguments[3].toInt(), arguments[4].toInt());
    return 0;
}

}

int main(int argc, char *argv[])
{
    return benchmarkMain(argc, argv, runBenchmark, measure);
}
