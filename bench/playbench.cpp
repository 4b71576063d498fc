// Plays clips of several kinds for real: the main window in a real X window (its own
// Xvfb, the xcb platform, no accessibility bus), 500 frames per play through TimerPlay,
// once with decode-ahead and once without, each in a process of its own. Prints per
// kind the processor time per frame beside libjpeg-turbo's decode alone at the same
// scale, the time of the 500 frames against 19.96 s, the page faults per frame and the
// resident memory, with the targets each is held to. Run it on a quiet machine.
//
//   tavrel_playbench [--quick] [--keep <folder>] [--only <kind>]
//
// --quick plays 768x576 and 3840x2160 progressive only, each once; --keep writes the
// frames into <folder> and leaves them there; --only plays the kinds whose name
// contains <kind>.

#include "benchsetup.h"
#include "childresults.h"
#include "framekinds.h"
#include "player.h"
#include "playmeasure.h"
#include "processprobe.h"
#include "xvfbdisplay.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

namespace {

constexpr int PlayFrames = 500;
constexpr int Distinct = 50;
// 499 ticks from the press to the last frame: 19.96 s.
constexpr double IdealPlaySeconds = (PlayFrames - 1) * std::chrono::duration<double>(PlayInterval).count();
constexpr int RepeatedPlays = 3;

// The targets the plays are held to.
constexpr double FloorFactor = 1.15;
constexpr double DisplayPathMs = 1.5;
constexpr double InTimeBelowFloorMs = 35;
constexpr double InTimeTolerance = 0.005;
constexpr double SlowKindRatio = 0.6;
constexpr double RealTimeTolerance = 0.01;
constexpr double SlowKindPeakMiB = 150;

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

struct Settings
{
    bool quick = false;
    QString keep;
    QString only;
};

std::optional<Settings> parse(const QStringList &arguments)
{
    Settings settings;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--quick"))
            settings.quick = true;
        else if (arguments[i] == QLatin1String("--keep") && i + 1 < arguments.size())
            settings.keep = arguments[++i];
        else if (arguments[i] == QLatin1String("--only") && i + 1 < arguments.size())
            settings.only = arguments[++i];
        else
            return std::nullopt;
    }
    return settings;
}

bool slowKind(const FrameKind &kind)
{
    return kind.progressive && kind.size.width() >= 3840;
}

struct KindResults
{
    QHash<QString, double> ahead;
    QHash<QString, double> alone;
};

void printRow(const FrameKind &kind, const char *mode, const QHash<QString, double> &results, int play)
{
    const QString prefix = QStringLiteral("play%1_").arg(play);
    const auto value = [&](const char *key) { return results.value(prefix + QLatin1String(key)); };
    const double floor = results.value(QStringLiteral("floor_ms"));
    const double cpu = value("cpu_ms");
    const double total = value("total_s");
    const QString name = play == 1 ? kind.name : QStringLiteral("  (play %1)").arg(play);
    std::printf("%-22s %-5s | %7.2f %7.2f %4.0f/8 %7.2f %6s | %8.3f %+7.2f%% %5.0f %5.1f%% | %7.2f %8.1f %8.1f\n", qPrintable(name), mode, cpu,
                floor, results.value(QStringLiteral("eighths")), cpu - floor, verdict(cpu <= FloorFactor * floor + DisplayPathMs),
                total, 100.0 * (total - IdealPlaySeconds) / IdealPlaySeconds, value("frames"), value("served_pct"), value("faults"), value("peak_mib"),
                value("resident_after_mib"));
    std::fflush(stdout);
}

int runBenchmark(const QStringList &arguments)
{
    const std::optional<Settings> settings = parse(arguments);
    if (!settings) {
        std::fprintf(stderr, "usage: tavrel_playbench [--quick] [--keep <folder>] [--only <kind>]\n");
        return 2;
    }
    std::vector<FrameKind> kinds;
    for (const FrameKind &kind : playKinds()) {
        if (settings->quick && kind.size.width() != 768 && !slowKind(kind))
            continue;
        if (!settings->only.isEmpty() && !kind.name.contains(settings->only))
            continue;
        kinds.push_back(kind);
    }

    const FramesRoot frames(settings->keep);
    if (!frames.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString root = frames.path();

    std::printf("tavrel_playbench %s\n", qPrintable(arguments.mid(1).join(QLatin1Char(' '))));
    std::printf("%s\n", qPrintable(machineLine()));
    std::printf("TFormMain in a real X window (Xvfb, xcb, no accessibility bus), display 649 x 531; %d distinct frames per kind\n"
                "(moving scene, JPEG quality 90) cycled over %d names; one process per kind and mode\n\n",
                Distinct, PlayFrames);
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
    server.passToChildren();

    QHash<QString, KindResults> results;
    for (const FrameKind &kind : kinds) {
        const int plays = slowKind(kind) && !settings->quick ? RepeatedPlays : 1;
        const auto play = [&](bool ahead) {
            std::fprintf(stderr, "playing %s, decode-ahead %s\n", qPrintable(kind.name), ahead ? "on" : "off");
            return runChild({QStringLiteral("--child"), playerFolder(root, kind), ahead ? QStringLiteral("1") : QStringLiteral("0"),
                             QString::number(ahead ? plays : 1), QString::number(Distinct)});
        };
        // Back to back, so that whatever else the machine does disturbs both alike.
        KindResults kindResults;
        kindResults.ahead = play(true);
        kindResults.alone = play(false);
        results.insert(kind.name, kindResults);
    }

    std::printf("%-22s %-5s | %-38s | %-29s | %-7s %-17s\n", "", "", "processor time, ms per frame", "500 frames",
                "faults", "resident MiB");
    std::printf("%-22s %-5s | %7s %7s %6s %7s %6s | %8s %8s %5s %6s | %7s %8s %8s\n", "kind", "ahead", "ours", "floor", "scale",
                "- floor", "target", "s", "vs 19.96", "shown", "ready", "/frame", "peak", "after");
    for (const FrameKind &kind : kinds) {
        const KindResults &r = results.value(kind.name);
        const int plays = slowKind(kind) && !settings->quick ? RepeatedPlays : 1;
        for (int play = 1; play <= plays; ++play)
            printRow(kind, "on", r.ahead, play);
        printRow(kind, "off", r.alone, 1);
    }
    std::printf("ours: processor time of the player's process, all threads, from the press to the end of the play, per frame\n"
                "shown; floor: libjpeg-turbo alone at the same DCT scale (scale) on the same frames from memory, in the\n"
                "same process right after; target: ours <= %.2f x floor + %.1f ms; s: from the press to the last frame on show;\n"
                "ready: the ticks that found their frame prepared ahead\n\n",
                FloorFactor, DisplayPathMs);

    std::printf("targets of the plays:\n");
    for (const FrameKind &kind : kinds) {
        const KindResults &r = results.value(kind.name);
        const double floor = r.alone.value(QStringLiteral("floor_ms"));
        const double on = r.ahead.value(QStringLiteral("play1_total_s"));
        const double off = r.alone.value(QStringLiteral("play1_total_s"));
        if (slowKind(kind)) {
            // No play is faster than its ticks: once the cores keep up, real time is the target.
            const bool realTime = std::abs(on - IdealPlaySeconds) <= RealTimeTolerance * IdealPlaySeconds;
            std::printf("%-22s 500 frames with decode-ahead %.2f s, without %.2f s: %.2f of it (target <= %.2f on %d cores,\n"
                        "%-22s or within %.0f %% of %.2f s where the cores keep up): %s\n",
                        qPrintable(kind.name), on, off, on / off, SlowKindRatio, QThread::idealThreadCount(), "",
                        100 * RealTimeTolerance, IdealPlaySeconds,
                        on <= SlowKindRatio * off ? "met" : realTime ? "met, in real time" : "MISSED");
            double peak = 0, firstAfter = 0, lastAfter = 0;
            const int plays = settings->quick ? 1 : RepeatedPlays;
            for (int play = 1; play <= plays; ++play) {
                const QString prefix = QStringLiteral("play%1_").arg(play);
                peak = std::max(peak, r.ahead.value(prefix + QStringLiteral("peak_mib")));
                lastAfter = r.ahead.value(prefix + QStringLiteral("resident_after_mib"));
                if (play == 1)
                    firstAfter = lastAfter;
            }
            std::printf("%-22s peak resident %.1f MiB over %d play(s) (target <= %.0f): %s; resident after play 1 %.1f MiB, "
                        "after play %d %.1f MiB\n",
                        "", peak, plays, SlowKindPeakMiB, verdict(peak <= SlowKindPeakMiB), firstAfter, plays, lastAfter);
        }
        if (floor < InTimeBelowFloorMs) {
            std::printf("%-22s floor %.1f ms < %.0f ms: 500 frames in %.3f s with decode-ahead, within %.1f %% of %.2f s: %s\n",
                        qPrintable(kind.name), floor, InTimeBelowFloorMs, on, 100 * InTimeTolerance, IdealPlaySeconds,
                        verdict(std::abs(on - IdealPlaySeconds) <= InTimeTolerance * IdealPlaySeconds));
        }
    }
    std::printf("\nload average at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}

// --child <player folder> <decode-ahead 1|0> <plays> <distinct frames>
int measure(const QStringList &arguments)
{
    if (arguments.size() != 4)
        return 2;
    measurePlays(arguments[0], arguments[1] == QLatin1String("1"), arguments[2].toInt(), arguments[3].toInt());
    return 0;
}

}

int main(int argc, char *argv[])
{
    return benchmarkMain(argc, argv, runBenchmark, measure);
}
