// Plays clips of several kinds for real, as a user would: the tavrel program built beside
// this benchmark, and a baseline (a tavrel executable of another build) in turn, each in an
// X window of its own Xvfb (the xcb platform, no accessibility bus), 500 frames per play
// pressed on the keypad, measured from outside. Prints per kind and run the processor time
// per frame against the decode floor (libjpeg-turbo alone at the same DCT scale), the
// difference and the ratio, the time of the 500 frames against 19.96 s, the wake-ups
// (voluntary context switches) and page faults per frame, the peak resident memory and the
// X server's processor time per frame; then the means, the wake-ups by thread and the
// targets. Run it on a quiet machine, or on cores of its own (taskset).
//
//   tavrel_playbench [--baseline <tavrel executable>] [--runs <n>] [--only <kind>] [--keep <folder>]
//
// --runs: plays per kind and program (3), the two programs alternating, the first of each
// pair alternating too; --only plays the kinds whose name contains <kind> (default:
// 768x576, 1920x1080, 3840x2160 and 3840x2160 progressive); --keep writes the frames into
// <folder> and leaves them there, to be used again.

#include "benchsetup.h"
#include "childresults.h"
#include "framekinds.h"
#include "pathmeasure.h"
#include "processprobe.h"
#include "programplay.h"
#include "tjbenchfloor.h"
#include "xvfbdisplay.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace {

// The names cycle through the Distinct pictures, so with 50 of them each picture comes round ten
// times in a play of 500.
constexpr int PlayFrames = 500;
constexpr int Distinct = 50;
// The first frame is already on show when play is pressed, so 500 frames need 499 ticks. PlayTicks
// and TickMs in programplay.cpp count the same way and have to change together with this.
constexpr double IdealPlaySeconds = 19.96; // 499 ticks of 40 ms
// The display's size in device pixels on a screen of 96 dpi: what the frames are decoded for.
constexpr QSize Cover{649, 531};
constexpr int TjbenchFiles = 5;

// The targets the plays of this build are held to.
constexpr double SmallKindOverFloorMs = 1.0;
constexpr double LargeKindFloorFactor = 1.10;
// A share of IdealPlaySeconds: 0.005 of 19.96 s is about 0.1 s, so a play may take from 19.86 to
// 20.06 s.
constexpr double InTimeTolerance = 0.005;
constexpr double SlowKindSeconds = 20.3;
constexpr double SlowKindPeakMiB = 150;

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

struct Settings
{
    QString baseline;
    int runs = 3;
    QString keep;
    QString only;
};

// Reads the options in pairs, the ++i stepping over the value just taken. An unknown word, or an
// option that comes last without its value, gives nullopt and so the usage text. A number of runs
// that is zero, negative or no number at all becomes 1, since toInt() returns 0 for text it cannot
// read.
std::optional<Settings> parse(const QStringList &arguments)
{
    Settings settings;
    for (int i = 1; i < arguments.size(); ++i) {
        const bool hasValue = i + 1 < arguments.size();
        if (arguments[i] == QLatin1String("--baseline") && hasValue)
            settings.baseline = QFileInfo(arguments[++i]).absoluteFilePath();
        else if (arguments[i] == QLatin1String("--runs") && hasValue)
            settings.runs = std::max(1, arguments[++i].toInt());
        else if (arguments[i] == QLatin1String("--keep") && hasValue)
            settings.keep = arguments[++i];
        else if (arguments[i] == QLatin1String("--only") && hasValue)
            settings.only = arguments[++i];
        else
            return std::nullopt;
    }
    return settings;
}

// The kinds held to a time and a memory limit of their own instead of a distance from the floor.
// The width test keeps smaller progressive pictures out, so they are judged like the large or
// small kinds.
bool slowKind(const FrameKind &kind)
{
    return kind.progressive && kind.size.width() >= 3840;
}

bool smallKind(const FrameKind &kind)
{
    return kind.size.width() < 1920;
}

// Without a name, leaves out the grey kinds and those progressive kinds that slowKind() does not
// accept. With a name, the match is case-sensitive and these exclusions do not apply, so a grey
// kind can be played by asking for it. A name that matches nothing gives an empty list.
std::vector<FrameKind> kindsToPlay(const QString &only)
{
    std::vector<FrameKind> kinds;
    for (const FrameKind &kind : playKinds()) {
        const bool wanted = only.isEmpty() ? !kind.grey && (!kind.progressive || slowKind(kind)) : kind.name.contains(only);
        if (wanted)
            kinds.push_back(kind);
    }
    return kinds;
}

// The label is half of the key under which runBenchmark() files the plays, and the later
// comparison looks up "this" and "baseline" literally, so a label changed where the list is built
// must change there too.
struct Program
{
    QString label;
    QString path;
};

struct Floor
{
    double cpuMs = 0;
    int eighths = 8;
    std::optional<double> tjbench;
};

// The kind's floor, measured in a process of its own as the plays are.
Floor floorOf(const QString &root, const FrameKind &kind)
{
    // The child process runs measure() below, and its results come back under the names reported
    // there. A name that is missing reads as 0, or as 8 for the scale.
    const QHash<QString, double> measured =
        runChild({QStringLiteral("--child"), framesFolder(root, kind), QString::number(Distinct)});
    Floor floor{measured.value(QStringLiteral("floor_ms")), int(measured.value(QStringLiteral("eighths"), 8)), std::nullopt};
    QStringList files;
    for (int i = 1; i <= TjbenchFiles; ++i)
        files.append(framesFolder(root, kind) + QStringLiteral("/picture%1.jpg").arg(i));
    // Has to follow the child's answer, because tjbench is run at the scale found there: at
    // another scale the two figures would not describe the same work.
    floor.tjbench = tjbenchMs(files, floor.eighths);
    return floor;
}

// Adds up the plays and divides by their number, except for the peak memory, which stays the
// highest of them. Threads are matched by name, and one absent from a play counts as zero there: 3
// wake-ups per frame in one of three plays give a mean of 1.
ProgramPlay meanOf(const std::vector<ProgramPlay> &plays)
{
    ProgramPlay mean;
    for (const ProgramPlay &play : plays) {
        mean.frames += play.frames;
        mean.cpuMs += play.cpuMs;
        mean.serverMs += play.serverMs;
        mean.seconds += play.seconds;
        mean.switches += play.switches;
        mean.faults += play.faults;
        mean.peakMiB = std::max(mean.peakMiB, play.peakMiB);
        for (auto thread = play.switchesByThread.cbegin(); thread != play.switchesByThread.cend(); ++thread)
            mean.switchesByThread[thread.key()] += thread.value();
    }
    // At least 1, so an empty list, left by plays that failed, does not divide by zero.
    const double count = std::max<double>(1, double(plays.size()));
    mean.frames = int(mean.frames / count);
    mean.cpuMs /= count;
    mean.serverMs /= count;
    mean.seconds /= count;
    mean.switches /= count;
    mean.faults /= count;
    for (double &switches : mean.switchesByThread)
        switches /= count;
    return mean;
}

// The widths and the order of the values follow the two heading lines in runBenchmark(). The
// deviation is relative to the ideal time: 20.06 s against 19.96 s prints as +0.50%.
void printRow(const QString &name, const QString &label, const ProgramPlay &play, const Floor &floor)
{
    std::printf("%-22s %-13s | %7.2f %7.2f %7.2f %6.2f | %8.3f %+7.2f%% | %7.2f %7.2f | %6.1f | %6.2f\n", qPrintable(name), qPrintable(label),
                play.cpuMs, floor.cpuMs, play.cpuMs - floor.cpuMs, play.cpuMs / floor.cpuMs, play.seconds,
                100.0 * (play.seconds - IdealPlaySeconds) / IdealPlaySeconds, play.switches, play.faults, play.peakMiB, play.serverMs);
}

QString byThread(const ProgramPlay &play)
{
    std::vector<std::pair<QString, double>> threads;
    for (auto thread = play.switchesByThread.cbegin(); thread != play.switchesByThread.cend(); ++thread)
        threads.emplace_back(thread.key(), thread.value());
    std::sort(threads.begin(), threads.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList parts;
    for (const auto &[name, switches] : threads) {
        // Anything smaller would be printed as 0.00.
        if (switches >= 0.005)
            parts.append(QStringLiteral("%1 %2").arg(name).arg(switches, 0, 'f', 2));
    }
    return parts.join(QStringLiteral(", "));
}

// Picks the targets by kind: small ones by milliseconds over the floor, large ones by a ratio to
// it, slow ones by time and memory. With a floor of 8 ms, a large kind's mean of 8.6 ms is 7.5 %
// over and met, as the limit is 8.8 ms. The list must hold at least one play, since the slowest
// one is dereferenced; runBenchmark() skips empty lists.
void printTargets(const FrameKind &kind, const ProgramPlay &mean, const std::vector<ProgramPlay> &plays, const Floor &floor)
{
    const double over = mean.cpuMs - floor.cpuMs;
    if (smallKind(kind))
        std::printf("%-22s %.2f ms over the floor (target <= %.1f ms): %s\n", qPrintable(kind.name), over, SmallKindOverFloorMs,
                    verdict(over <= SmallKindOverFloorMs));
    else if (!slowKind(kind))
        std::printf("%-22s %.1f %% over the floor (target <= %.0f %%): %s\n", qPrintable(kind.name), 100 * (mean.cpuMs / floor.cpuMs - 1),
                    100 * (LargeKindFloorFactor - 1), verdict(mean.cpuMs <= LargeKindFloorFactor * floor.cpuMs));
    if (slowKind(kind)) {
        const double slowest = std::max_element(plays.begin(), plays.end(), [](const auto &a, const auto &b) { return a.seconds < b.seconds; })->seconds;
        std::printf("%-22s 500 frames in %.2f s at the slowest (target <= %.1f s): %s; peak resident %.1f MiB (target <= %.0f): %s\n",
                    qPrintable(kind.name), slowest, SlowKindSeconds, verdict(slowest <= SlowKindSeconds), mean.peakMiB, SlowKindPeakMiB,
                    verdict(mean.peakMiB <= SlowKindPeakMiB));
        return;
    }
    // Each play is tested by itself, because in a mean one that ran too fast could hide one that
    // ran too slow.
    const bool inTime = std::all_of(plays.begin(), plays.end(),
                                    [](const ProgramPlay &p) { return std::abs(p.seconds - IdealPlaySeconds) <= InTimeTolerance * IdealPlaySeconds; });
    std::printf("%-22s every play within %.1f %% of %.2f s: %s\n", "", 100 * InTimeTolerance, IdealPlaySeconds, verdict(inTime));
}

// Returns 2 for wrong arguments and 1 when the frames, the display or Num Lock cannot be prepared.
// Progress and errors go to stderr, so stdout holds the report alone. After the preparation a
// failed play does not end the run, and a missed target is printed without changing the exit
// status.
int runBenchmark(const QStringList &arguments)
{
    const std::optional<Settings> settings = parse(arguments);
    if (!settings) {
        std::fprintf(stderr, "usage: tavrel_playbench [--baseline <tavrel executable>] [--runs <n>] [--only <kind>] [--keep <folder>]\n");
        return 2;
    }
    std::vector<Program> programs{{QStringLiteral("this"), QStringLiteral(TAVREL_PROGRAM)}};
    if (!settings->baseline.isEmpty()) {
        if (!QFileInfo(settings->baseline).isExecutable()) {
            std::fprintf(stderr, "no program at %s\n", qPrintable(settings->baseline));
            return 2;
        }
        programs.push_back({QStringLiteral("baseline"), settings->baseline});
    }
    const std::vector<FrameKind> kinds = kindsToPlay(settings->only);

    const FramesRoot frames(settings->keep);
    if (!frames.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString root = frames.path();

    std::printf("tavrel_playbench %s\n", qPrintable(arguments.mid(1).join(QLatin1Char(' '))));
    std::printf("%s\n", qPrintable(machineLine()));
    for (const Program &program : programs)
        std::printf("%-8s %s\n", qPrintable(program.label), qPrintable(program.path));
    std::printf("the program in a real X window (Xvfb, xcb, no accessibility bus), display 649 x 531; %d distinct frames per kind\n"
                "(moving scene, JPEG quality 90) cycled over %d names; one process per play, played on the keypad\n\n",
                Distinct, PlayFrames);
    // Into a file or a pipe stdout is buffered in full, and the heading would not show before the
    // long work is over.
    std::fflush(stdout);

    const double writeStart = nowMs();
    if (!writeFrameSequences(root, kinds, Distinct, PlayFrames)) {
        std::fprintf(stderr, "could not write the frames into %s\n", qPrintable(root));
        return 1;
    }
    std::fprintf(stderr, "frames written in %.1f s into %s\n", (nowMs() - writeStart) / 1000.0, qPrintable(root));

    XvfbDisplay server;
    if (const std::optional<QString> error = server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(*error));
        return 1;
    }
    // Has to come before numLockOn(), whose xset and xdotool are children too and need to find
    // this server.
    server.passToChildren();
    // With Num Lock off the keypad keys stand for Insert and End, and the presses in playProgram()
    // would not be the digits 0 and 1.
    if (!numLockOn()) {
        std::fprintf(stderr, "could not turn Num Lock on (xset and xdotool are needed)\n");
        return 1;
    }

    std::map<QString, Floor> floors;
    std::map<std::pair<QString, QString>, std::vector<ProgramPlay>> plays; // by kind and program
    for (const FrameKind &kind : kinds) {
        floors[kind.name] = floorOf(root, kind);
        for (int run = 0; run < settings->runs; ++run) {
            // Back to back, so that whatever else the machine does disturbs both alike.
            for (size_t i = 0; i < programs.size(); ++i) {
                // Rotates the order by the run: with two programs, run 0 plays this build and then
                // the baseline, run 1 the baseline first.
                const Program &program = programs[(i + size_t(run)) % programs.size()];
                std::fprintf(stderr, "playing %s with %s, run %d\n", qPrintable(kind.name), qPrintable(program.label), run + 1);
                const ProgramPlays played = playProgram(program.path, playerFolder(root, kind), 1, server.processId());
                // A play that failed leaves nothing in the list, so the program has fewer rows and
                // its mean rests on the plays that succeeded.
                if (!played.error.isEmpty())
                    std::fprintf(stderr, "%s\n", qPrintable(played.error));
                auto &all = plays[{kind.name, program.label}];
                all.insert(all.end(), played.plays.begin(), played.plays.end());
            }
        }
    }

    std::printf("%-22s %-13s | %-30s | %-17s | %-15s | %-6s | %s\n", "", "", "processor time, ms per frame", "500 frames",
                "per frame", "MiB", "X server");
    std::printf("%-22s %-13s | %7s %7s %7s %6s | %8s %8s | %7s %7s | %6s | %6s\n", "kind", "program", "player", "floor", "- floor",
                "x", "s", "vs 19.96", "wake-ups", "faults", "peak", "ms");
    for (const FrameKind &kind : kinds) {
        const Floor &floor = floors[kind.name];
        for (const Program &program : programs) {
            const std::vector<ProgramPlay> &all = plays[{kind.name, program.label}];
            for (size_t run = 0; run < all.size(); ++run)
                printRow(run == 0 ? kind.name : QString(), QStringLiteral("%1 %2").arg(program.label).arg(run + 1), all[run], floor);
        }
        for (const Program &program : programs)
            printRow(QString(), program.label + QStringLiteral(" mean"), meanOf(plays[{kind.name, program.label}]), floor);
        // The text qPrintable() points to is a temporary that lasts until printf returns, so the
        // pointer must not be kept in a variable beforehand.
        std::printf("%-22s %-13s   floor: libjpeg-turbo alone at %d/8 scale; tjbench at that scale %s\n", "", "", floor.eighths,
                    floor.tjbench ? qPrintable(QStringLiteral("%1 ms").arg(*floor.tjbench, 0, 'f', 2)) : "not run");
    }
    std::printf("player: processor time of the program's process, all threads, from the press of play to the end of the play,\n"
                "per frame shown; floor: libjpeg-turbo alone decoding the same frames from memory at the DCT scale that covers\n"
                "the display, processor time, median of the rounds over all %d frames (tjbench: libjpeg-turbo's own benchmark\n"
                "on the first %d, by the clock); s: from the first tick's frame to the last, plus one tick; wake-ups: voluntary\n"
                "context switches of all threads; X server: the server's processor time meanwhile, per frame\n\n",
                Distinct, TjbenchFiles);

    std::printf("wake-ups per frame by thread (means):\n");
    for (const FrameKind &kind : kinds) {
        for (const Program &program : programs)
            std::printf("%-22s %-10s %s\n", qPrintable(kind.name), qPrintable(program.label),
                        qPrintable(byThread(meanOf(plays[{kind.name, program.label}]))));
    }

    if (programs.size() > 1) {
        std::printf("\nthis against the baseline (means):\n");
        for (const FrameKind &kind : kinds) {
            // Differences are ours minus the baseline's, so a negative one is a gain: 9 ms against
            // 10 ms prints as -1.00 ms and 0.900 of it.
            const ProgramPlay ours = meanOf(plays[{kind.name, QStringLiteral("this")}]);
            const ProgramPlay base = meanOf(plays[{kind.name, QStringLiteral("baseline")}]);
            std::printf("%-22s %+.2f ms per frame (%.3f of it), %+.2f wake-ups, %+.2f faults, %+.2f ms of the X server\n",
                        qPrintable(kind.name), ours.cpuMs - base.cpuMs, ours.cpuMs / base.cpuMs, ours.switches - base.switches,
                        ours.faults - base.faults, ours.serverMs - base.serverMs);
        }
    }

    std::printf("\ntargets of this build's plays:\n");
    for (const FrameKind &kind : kinds) {
        const std::vector<ProgramPlay> &all = plays[{kind.name, QStringLiteral("this")}];
        if (!all.empty())
            printTargets(kind, meanOf(all), all, floors[kind.name]);
    }
    std::printf("\nload average at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}

// --child <frames folder> <distinct frames>: the decode floor of the frames.
int measure(const QStringList &arguments)
{
    if (arguments.size() != 2)
        return 2;
    // Cover decides the DCT scale, which is why it has to match the display size the program
    // decodes for in its window.
    const FloorCost floor = floorCost(arguments[0], arguments[1].toInt(), Cover);
    reportResult(QStringLiteral("floor_ms"), floor.cpuMs);
    reportResult(QStringLiteral("eighths"), floor.eighths);
    return 0;
}

}

int main(int argc, char *argv[])
{
    return benchmarkMain(argc, argv, runBenchmark, measure);
}
