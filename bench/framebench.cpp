// Times the frame path of the player against libjpeg-turbo alone and against the
// straightforward Qt path, frame by frame and offscreen, on frame sequences it writes
// itself; the DCT scales and the fidelity of the display's filter with them. Plays in a
// real window are tavrel_playbench's. A plain timing program: run it on a quiet machine.
//
//   tavrel_framebench [--quick] [--keep <folder>]
//
// --quick measures fewer frames; --keep writes the frames into <folder> and leaves them there.

#include "benchsetup.h"
#include "benchstats.h"
#include "childresults.h"
#include "framekinds.h"
#include "framememory.h"
#include "pathmeasure.h"
#include "processprobe.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <cstring>


namespace {

// Each kind gets this many names on disk, picture0.jpg to picture499.jpg. The measuring loops
// begin at picture1.jpg and take one name per frame, so warm-up plus measured frames must stay
// below this number: 5 + 100 reaches picture105.jpg.
constexpr int PlayFrames = 500;

// The defaults are the full run; --quick lowers distinct, measured, straightforwardMeasured and
// scaleRepeats but leaves warmUp at 5. The straightforward path does not use warmUp, since
// runBenchmark hands it a fixed 2.
struct Settings
{
    bool quick = false;
    QString keep;
    int distinct = 50;
    int warmUp = 5;
    int measured = 100;
    int straightforwardMeasured = 40;
    int scaleRepeats = 15;
};

void printHeader(const Settings &settings, const QStringList &arguments)
{
    std::printf("tavrel_framebench %s\n", qPrintable(arguments.mid(1).join(QLatin1Char(' '))));
    std::printf("%s\n", qPrintable(machineLine()));
    std::printf("display 649 x 531; %d distinct frames per kind (moving scene, JPEG quality 90), cycled over %d names\n",
                settings.distinct, PlayFrames);
    std::printf("frame paths: median and p95 ms over %d frames after %d warm-up (straightforward: %d frames); "
                "faults = minor page faults per frame\n\n",
                settings.measured, settings.warmUp, settings.straightforwardMeasured);
}

// QHash::value returns 0 for an unknown key, so a divisor that was not reported prints as "-"
// instead of being divided by. 3.0 against 2.0 gives "1.50".
QString ratio(double a, double b)
{
    return b > 0 ? QString::number(a / b, 'f', 2) : QStringLiteral("-");
}

QString db(double value)
{
    return std::isinf(value) ? QStringLiteral("exact") : QString::number(value, 'f', 1);
}

// arg(double) writes whole numbers without decimals, so a width of 960, a height of 540 and 4
// eighths become "960x540 (4/8)".
QString decodedAt(const QHash<QString, double> &paths)
{
    return QStringLiteral("%1x%2 (%3/8)")
        .arg(paths.value(QStringLiteral("decoded_width")))
        .arg(paths.value(QStringLiteral("decoded_height")))
        .arg(paths.value(QStringLiteral("eighths")));
}

// Median, p95 and faults of one path.
QString timings(const QHash<QString, double> &results, const QString &path)
{
    // Three fields of width 7 and two spaces make 23 characters, the width both headings reserve
    // for this block. The keys are those PathRecord::report builds from the same path name.
    return QStringLiteral("%1 %2 %3")
        .arg(results.value(path + QStringLiteral("_median")), 7, 'f', 2)
        .arg(results.value(path + QStringLiteral("_p95")), 7, 'f', 2)
        .arg(results.value(path + QStringLiteral("_faults")), 7, 'f', 1);
}

void printPathsHeading()
{
    std::printf("%-22s %-17s | %-23s %8s | %-23s | %6s\n", "", "", "our frame path", "of which", "floor: libjpeg alone", "ours /");
    std::printf("%-22s %-17s | %7s %7s %7s %8s | %7s %7s %7s | %6s\n", "kind", "decoded at", "median", "p95", "faults",
                "stretch", "median", "p95", "faults", "floor");
}

void printPaths(const FrameKind &kind, const QHash<QString, double> &paths)
{
    // The last column divides the two medians: 1.00 would mean that reading, stretching and
    // painting add nothing to the bare decode.
    std::printf("%-22s %-17s | %s %8.2f | %s | %6s\n", qPrintable(kind.name), qPrintable(decodedAt(paths)),
                qPrintable(timings(paths, QStringLiteral("ours"))), paths.value(QStringLiteral("stretch_median")),
                qPrintable(timings(paths, QStringLiteral("floor"))),
                qPrintable(ratio(paths.value(QStringLiteral("ours_median")), paths.value(QStringLiteral("floor_median")))));
    std::fflush(stdout);
}

void printComparisonHeading()
{
    std::printf("%-22s | %-23s | %-15s | %-13s | %-13s\n", "", "straightforward", "its 2nd frame", "ours /", "PSNR dB vs full");
    std::printf("%-22s | %7s %7s %7s | %7s %7s | %6s %6s | %6s %6s\n", "kind", "median", "p95", "faults", "ms", "faults",
                "strtfw", "2nd", "filter", "bilin");
}

// Both ratios have our median on top, so a value below 1 means our path is the faster one. The
// second-frame figures come from a single sample, so there is no p95 to show for them.
void printComparison(const FrameKind &kind, const QHash<QString, double> &paths, const QHash<QString, double> &plain)
{
    const double ours = paths.value(QStringLiteral("ours_median"));
    std::printf("%-22s | %s | %7.2f %7.0f | %6s %6s | %6s %6s\n", qPrintable(kind.name),
                qPrintable(timings(plain, QStringLiteral("straightforward"))), plain.value(QStringLiteral("fresh_median")),
                plain.value(QStringLiteral("fresh_faults")),
                qPrintable(ratio(ours, plain.value(QStringLiteral("straightforward_median")))),
                qPrintable(ratio(ours, plain.value(QStringLiteral("fresh_median")))),
                qPrintable(db(paths.value(QStringLiteral("psnr")))), qPrintable(db(paths.value(QStringLiteral("psnr_bilinear_only")))));
    std::fflush(stdout);
}

// Runs one measurement inside a child process. The arguments are --child, mode, folder and then
// the numbers: warm-up and measured counts for the two path modes, repeats for scales. The names
// under which the measuring functions report are the keys the parent looks up, so both sides must
// change together. An unknown mode ends with 2.
int runChildMode(const QStringList &arguments)
{
    const QString mode = arguments.value(2);
    const QString folder = arguments.value(3);
    if (mode == QLatin1String("paths"))
        measureFramePaths(folder, arguments.value(4).toInt(), arguments.value(5).toInt());
    else if (mode == QLatin1String("straightforward"))
        measureStraightforward(folder, arguments.value(4).toInt(), arguments.value(5).toInt());
    else if (mode == QLatin1String("scales"))
        measureScales(folder, arguments.value(4).toInt());
    else
        return 2;
    return 0;
}

// Runs the parent's side: write the frames first, start one child per measurement, and print the
// tables from what the children report. Returns 2 for a wrong command line and 1 when the folder
// or the frames cannot be made.
int runBenchmark(const QStringList &arguments)
{
    Settings settings;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--quick")) {
            settings.quick = true;
        } else if (arguments[i] == QLatin1String("--keep") && i + 1 < arguments.size()) {
            // Takes the following argument as the folder and steps past it; a --keep with nothing
            // after it ends in the usage line instead.
            settings.keep = arguments[++i];
        } else {
            std::fprintf(stderr, "usage: tavrel_framebench [--quick] [--keep <folder>]\n");
            return 2;
        }
    }
    // Applied after the loop, so --quick works on either side of --keep.
    if (settings.quick) {
        settings.distinct = 10;
        settings.measured = 30;
        settings.straightforwardMeasured = 10;
        settings.scaleRepeats = 5;
    }

    // The children read their frames below this folder, so the object has to live until the last
    // of them has ended.
    const FramesRoot frames(settings.keep);
    if (!frames.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString root = frames.path();

    printHeader(settings, arguments);
    const std::vector<FrameKind> &kinds = frameKinds();
    const double writeStart = nowMs();
    if (!writeFrameSequences(root, kinds, settings.distinct, PlayFrames)) {
        std::fprintf(stderr, "could not write the frames into %s\n", qPrintable(root));
        return 1;
    }
    std::printf("frames written in %.1f s into %s\n\n", (nowMs() - writeStart) / 1000.0, qPrintable(root));

    std::printf("libjpeg-turbo decode of one baseline frame at each DCT scale, median ms of %d:\n", settings.scaleRepeats);
    std::printf("%-22s", "kind");
    for (int eighths = 1; eighths <= 8; ++eighths)
        std::printf(" %6d/8", eighths);
    std::printf("\n");
    for (const FrameKind &kind : kinds) {
        // Leaves the baseline colour kinds from 1280 to 1920 wide, which of frameKinds() are
        // 1280x720 and 1920x1080.
        if (kind.progressive || kind.grey || kind.size.width() < 1280 || kind.size.width() > 1920)
            continue;
        const QHash<QString, double> scales =
            runChild({QStringLiteral("--child"), QStringLiteral("scales"), framesFolder(root, kind), QString::number(settings.scaleRepeats)});
        std::printf("%-22s", qPrintable(kind.name));
        for (int eighths = 1; eighths <= 8; ++eighths)
            std::printf(" %8.2f", scales.value(QStringLiteral("scale%1").arg(eighths)));
        std::printf("\n");
    }

    // Each kind's paths and its straightforward path are measured back to back, so that
    // whatever else the machine does disturbs both alike.
    QHash<QString, QHash<QString, double>> paths;
    QHash<QString, QHash<QString, double>> plain;
    for (const FrameKind &kind : kinds) {
        // Progress goes to stderr, so a redirected stdout holds only the report.
        std::fprintf(stderr, "measuring %s\n", qPrintable(kind.name));
        paths.insert(kind.name, runChild({QStringLiteral("--child"), QStringLiteral("paths"), framesFolder(root, kind),
                                          QString::number(settings.warmUp), QString::number(settings.measured)}));
        // With a warm-up of 2, the first frame is dropped, the second goes into the fresh record
        // and counting starts at the third. 40 measured frames therefore take 42 files.
        plain.insert(kind.name, runChild({QStringLiteral("--child"), QStringLiteral("straightforward"), framesFolder(root, kind),
                                          QStringLiteral("2"), QString::number(settings.straightforwardMeasured)}));
    }

    std::printf("\nper frame, ms:\n");
    printPathsHeading();
    // A kind without results still gets its row, with zeros for the times and "-" for the ratios,
    // because the lookups fall back to empty hashes.
    for (const FrameKind &kind : kinds)
        printPaths(kind, paths.value(kind.name));
    std::printf("stretch: the stretch into the display and its paint, part of our frame path\n");

    std::printf("\nagainst the straightforward path (Qt's image reader at full size, smooth scale into a new image), ms:\n");
    printComparisonHeading();
    for (const FrameKind &kind : kinds)
        printComparison(kind, paths.value(kind.name), plain.value(kind.name));
    // min(10, measured) matches the sampling in measureFramePaths for the counts used here: 100
    // frames in steps of 10 and 30 in steps of 3 both give ten comparisons.
    std::printf("its 2nd frame: the straightforward path while its images still come from fresh memory; glibc's own\n"
                "mmap threshold rises with the first frees, and from the 3rd frame on the memory is reused at every size\n"
                "but 640x480 (see its faults). PSNR: what the display shows against a full-size decode stretched by the\n"
                "display's filter (\"filter\") and by plain bilinear alone (\"bilin\"), the lowest of %d frames\n",
                std::min(10, settings.measured));

    std::printf("\nthe same by processor time of the process (all threads), median ms per frame, less exposed to\n"
                "other programs on the machine than the clock:\n");
    std::printf("%-22s %8s %8s %8s | %6s %6s\n", "kind", "ours", "floor", "strtfw", "ours /", "ours /");
    std::printf("%-22s %8s %8s %8s | %6s %6s\n", "", "", "", "", "floor", "strtfw");
    for (const FrameKind &kind : kinds) {
        const double ours = paths.value(kind.name).value(QStringLiteral("ours_cpu_median"));
        const double floor = paths.value(kind.name).value(QStringLiteral("floor_cpu_median"));
        const double straightforward = plain.value(kind.name).value(QStringLiteral("straightforward_cpu_median"));
        std::printf("%-22s %8.2f %8.2f %8.2f | %6s %6s\n", qPrintable(kind.name), ours, floor, straightforward,
                    qPrintable(ratio(ours, floor)), qPrintable(ratio(ours, straightforward)));
    }

    std::printf("\nload average at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}

}

int main(int argc, char *argv[])
{
    // Looks at argv itself because the allocator has to be set up before QApplication allocates.
    // --child without a mode is not taken as a child and ends in runBenchmark's usage line.
    const bool child = argc > 2 && std::strcmp(argv[1], "--child") == 0;
    const bool allocatorAsIs = child && std::strcmp(argv[2], "straightforward") == 0;
    // The player sets this up before anything else; the straightforward path runs without it.
    if (child && !allocatorAsIs)
        keepFrameMemory();
    // QApplication picks its platform plugin while it is constructed, so the variable must be set
    // before; a platform the user has chosen stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    return child ? runChildMode(arguments) : runBenchmark(arguments);
}
