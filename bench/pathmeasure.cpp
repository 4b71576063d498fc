/*
 * Measures ways of turning numbered JPEG files into a displayed picture and hands most figures
 * over by name through reportResult. measure() wraps one frame's work with wall time, processor
 * time and page faults, which a PathRecord collects and summarises. measureFramePaths alternates
 * our path with a bare libjpeg decode and then compares pictures; the straightforward path and the
 * DCT scales have functions of their own. floorCost differs in returning its result to the caller.
 */
#include "pathmeasure.h"

#include "benchstats.h"
#include "childresults.h"
#include "floordecoder.h"
#include "framedecoder.h"
#include "frameloader.h"
#include "framestretcher.h"
#include "frameview.h"
#include "picturequality.h"
#include "processprobe.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// The heading that framebench.cpp prints repeats 649 x 531 as plain text, so the two must change
// together.
const QSize DisplaySize(649, 531);

QString framePath(const QString &folder, int number)
{
    return folder + QStringLiteral("/picture%1.jpg").arg(number);
}

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::exit(1);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

// A view without a copy: the QByteArray must outlive its use. In a call such as
// imageSize(bytesOf(readFile(path))) the temporary lives until the call has returned.
std::span<const unsigned char> bytesOf(const QByteArray &data)
{
    return {reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())};
}

// Per-frame timings and page faults of one path.
struct PathRecord
{
    std::vector<double> ms;
    std::vector<double> cpu;
    std::vector<double> faults;

    void report(const QString &path) const
    {
        const Spread time = spreadOf(ms);
        const Spread touched = spreadOf(faults);
        // Faults are reported as a mean, since a median can hide a burst: 100 faults in one frame
        // out of ten give 10 per frame, with a median of 0.
        double total = 0;
        for (const double f : faults)
            total += f;
        reportResult(path + QStringLiteral("_median"), time.median);
        reportResult(path + QStringLiteral("_p95"), time.p95);
        reportResult(path + QStringLiteral("_cpu_median"), spreadOf(cpu).median);
        reportResult(path + QStringLiteral("_faults"), faults.empty() ? 0 : total / double(faults.size()));
        reportResult(path + QStringLiteral("_faults_max"), touched.max);
    }
};

// Times `run` by the clock and by processor time, and counts the pages it touches
// for the first time.
template<typename Run>
void measure(PathRecord &record, bool counted, Run run)
{
    // The wall clock is read innermost, so the other two probes fall outside its span. Uncounted
    // runs do the full work too and only leave no entry, which is what makes them a warm-up.
    const long faultsBefore = minorFaults();
    const double cpuStart = cpuMs();
    const double start = nowMs();
    run();
    const double ms = nowMs() - start;
    const double cpu = cpuMs() - cpuStart;
    const long faults = minorFaults() - faultsBefore;
    if (counted) {
        record.ms.push_back(ms);
        record.cpu.push_back(cpu);
        record.faults.push_back(double(faults));
    }
}

}

// Reads picture1.jpg up to the number warmUp + measured, so that many must exist. The loader, the
// stretcher and the images live across frames, so what they set up once falls into the warm-up and
// not into each counted frame.
void measureFramePaths(const QString &folder, int warmUp, int measured)
{
    FrameView view;
    view.resize(DisplaySize);
    FrameLoader loader;
    FrameStretcher displayStretcher;
    QImage decoded;
    QImage shown(DisplaySize, QImage::Format_RGB32);
    // The window's backing store: the display paints into it on every frame.
    QImage screen(DisplaySize, QImage::Format_RGB32);

    FloorDecoder floor;
    // Taken from the first frame and used for all, which relies on a folder holding frames of one
    // size. The cover size is the one the loader is given as well.
    const int eighths = dctScaleEighths(FloorDecoder::imageSize(bytesOf(readFile(framePath(folder, 1)))), view.coverSize());
    QByteArray jpeg;
    // Room for twice the first file, so later files up to that size fit without a new allocation.
    jpeg.reserve(QFileInfo(framePath(folder, 1)).size() * 2);

    PathRecord ours, libjpeg;
    std::vector<double> stretchMs;
    for (int i = 0; i < warmUp + measured; ++i) {
        const QString path = framePath(folder, 1 + i);
        const bool counted = i >= warmUp;
        measure(ours, counted, [&] {
            const FrameLoader::Result result = loader.load(path, view.coverSize(), decoded);
            if (result.status != FrameLoader::Status::Loaded)
                fail(path + QStringLiteral(": not loaded: ") + result.error);
            const double loaded = nowMs();
            displayStretcher.stretch(decoded, shown);
            view.showFrame(shown);
            view.render(&screen, QPoint(), QRegion(), QWidget::RenderFlags());
            if (counted)
                stretchMs.push_back(nowMs() - loaded);
        });

        // Read before the measurement starts, so the floor holds decoding alone, whereas our path
        // above includes reading the file.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail(path + QStringLiteral(": ") + file.errorString());
        jpeg.resize(file.size());
        file.read(jpeg.data(), jpeg.size());
        measure(libjpeg, counted, [&] { floor.decode(bytesOf(jpeg), eighths); });
    }
    ours.report(QStringLiteral("ours"));
    reportResult(QStringLiteral("stretch_median"), spreadOf(stretchMs).median);
    libjpeg.report(QStringLiteral("floor"));
    reportResult(QStringLiteral("eighths"), eighths);
    reportResult(QStringLiteral("decoded_width"), decoded.width());
    reportResult(QStringLiteral("decoded_height"), decoded.height());

    // What the display shows against a full-size decode stretched by the display's
    // filter, and against the same decode stretched bilinearly alone.
    FrameDecoder fullDecoder;
    FrameStretcher stretcher;
    QImage full;
    QImage throughFilter(DisplaySize, QImage::Format_RGB32);
    QImage bilinearOnly(DisplaySize, QImage::Format_RGB32);
    double worst = std::numeric_limits<double>::infinity();
    double worstBilinear = std::numeric_limits<double>::infinity();
    // Spreads about ten samples over the run: 100 measured frames give picture1, picture11 and so
    // on up to picture91. Below 10 the division gives 0, and max keeps the step at 1 so that the
    // loop ends.
    for (int i = 0; i < measured; i += std::max(1, measured / 10)) {
        const QString path = framePath(folder, 1 + i);
        if (loader.load(path, view.coverSize(), decoded).status != FrameLoader::Status::Loaded)
            fail(path + QStringLiteral(": not loaded"));
        displayStretcher.stretch(decoded, shown);
        view.showFrame(shown);
        // decode returns an error text on failure and nothing on success, so a true condition
        // means it failed.
        if (fullDecoder.decode(bytesOf(readFile(path)), QSize(), full))
            fail(path + QStringLiteral(": no full-size decode"));
        stretcher.stretch(full, throughFilter);
        QPainter painter(&bilinearOnly);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(bilinearOnly.rect(), full);
        painter.end();
        worst = std::min(worst, psnr(view.picture(), throughFilter));
        worstBilinear = std::min(worstBilinear, psnr(view.picture(), bilinearOnly));
    }
    reportResult(QStringLiteral("psnr"), worst);
    reportResult(QStringLiteral("psnr_bilinear_only"), worstBilinear);
}

void measureStraightforward(const QString &folder, int warmUp, int measured)
{
    // Index 1 goes only into fresh, whatever warmUp is, so fresh holds one value and its median is
    // that value.
    PathRecord straightforward, fresh;
    for (int i = 0; i < warmUp + measured; ++i) {
        const QString path = framePath(folder, 1 + i);
        // The second frame is the first without one-time costs (the image plugin loads
        // on the first), and it still gets its images in memory the system hands out new.
        measure(i == 1 ? fresh : straightforward, i >= warmUp || i == 1, [&] {
            if (!QFileInfo::exists(path))
                return;
            QImageReader reader(path);
            const QImage full = reader.read();
            const QImage shown = full.scaled(DisplaySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // A failed read gives a null image, and scaling that gives a null image again, so one
            // check covers both.
            if (shown.isNull())
                fail(path + QStringLiteral(": ") + reader.errorString());
        });
    }
    straightforward.report(QStringLiteral("straightforward"));
    fresh.report(QStringLiteral("fresh"));
}

void measureScales(const QString &folder, int repeats)
{
    // Read once, so that the repeats time decoding from memory and no file access.
    const QByteArray jpeg = readFile(framePath(folder, 1));
    FloorDecoder floor;
    for (int eighths = 1; eighths <= 8; ++eighths) {
        std::vector<double> ms;
        for (int i = 0; i < repeats; ++i) {
            const double start = nowMs();
            floor.decode(bytesOf(jpeg), eighths);
            ms.push_back(nowMs() - start);
        }
        reportResult(QStringLiteral("scale%1").arg(eighths), spreadOf(ms).median);
    }
}

// frames must be at least 1, because the scale comes from the first file. The files are all loaded
// up front, which keeps reading out of the timed rounds.
FloorCost floorCost(const QString &folder, int frames, QSize cover)
{
    std::vector<QByteArray> jpegs;
    for (int i = 0; i < frames; ++i)
        jpegs.push_back(readFile(framePath(folder, 1 + i)));
    FloorCost cost;
    cost.eighths = dctScaleEighths(FloorDecoder::imageSize(bytesOf(jpegs.front())), cover);
    FloorDecoder floor;
    // Rounds over all the frames, one unmeasured, then at least three and two seconds in all:
    // the median round stands for the floor, so that a burst of other work on the machine
    // during one round does not move it.
    constexpr int MeasuredRounds = 3;
    constexpr double MeasuredMs = 2000;
    std::vector<double> perFrame;
    double spent = 0;
    // Round 0 is the unmeasured one. Rounds of 300 ms go on until seven are measured, at 2100 ms;
    // rounds of 1000 ms stop after the required three. spent adds up processor time, not time by
    // the clock.
    for (int round = 0; round <= MeasuredRounds || spent < MeasuredMs; ++round) {
        const double start = cpuMs();
        for (const QByteArray &jpeg : jpegs)
            floor.decode(bytesOf(jpeg), cost.eighths);
        const double ms = cpuMs() - start;
        if (round > 0) {
            perFrame.push_back(ms / double(jpegs.size()));
            spent += ms;
        }
    }
    cost.cpuMs = spreadOf(perFrame).median;
    return cost;
}
