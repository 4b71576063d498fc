#include "badframes.h"
#include "framedecoder.h"
#include "jpegwriter.h"
#include "processprobe.h"

#include <QElapsedTimer>
#include <QImage>

#include <cstdio>

// What hostile frame files cost the decoder: time and peak memory of each, beside an
// ordinary progressive 8K frame as the baseline. Run: build/bench/tavrel_hostilebench
namespace {

struct Outcome
{
    double milliseconds;
    double peakMegabytes; // resident memory the decode added at its peak
    QString result;
};

Outcome decodeOnce(const QByteArray &jpeg, DecodeLimits limits = {})
{
    FrameDecoder decoder(limits);
    QImage picture;
    resetPeakResident();
    const double before = residentMiB();
    QElapsedTimer timer;
    timer.start();
    const std::optional<QString> error =
        decoder.decode({reinterpret_cast<const unsigned char *>(jpeg.constData()), size_t(jpeg.size())}, {}, picture);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return {ms, peakResidentMiB() - before, error.value_or(QStringLiteral("decoded %1 x %2").arg(picture.width()).arg(picture.height()))};
}

// The best of a few runs, so that a busy machine does not make a case look slow.
Outcome decode(const QByteArray &jpeg, DecodeLimits limits = {})
{
    Outcome best = decodeOnce(jpeg, limits);
    for (int run = 1; run < 3; ++run) {
        const Outcome next = decodeOnce(jpeg, limits);
        if (next.milliseconds < best.milliseconds)
            best = next;
    }
    return best;
}

// The file cut after its first `scans` scans, ended as a complete file.
QByteArray firstScans(const QByteArray &jpeg, int scans)
{
    qsizetype at = 0;
    for (int scan = 0; scan <= scans && at >= 0; ++scan)
        at = jpeg.indexOf("\xff\xda", at + 1);
    return at < 0 ? jpeg : jpeg.left(at) + "\xff\xd9";
}

void print(const char *name, qsizetype bytes, const Outcome &outcome, double baseline)
{
    std::printf("%-46s %9lld B %9.1f ms %6.2fx %6.0f MB  %s\n", name, static_cast<long long>(bytes), outcome.milliseconds,
                outcome.milliseconds / baseline, outcome.peakMegabytes, qPrintable(outcome.result));
}

}

int main()
{
    // A flat picture: the scans of a hostile file carry almost no data, so the file is
    // small while the decoder still walks every block of the picture in every scan.
    QImage flat(7680, 4320, QImage::Format_RGB32);
    flat.fill(qRgb(90, 140, 200));
    JpegOptions progressive;
    progressive.progressive = true;
    JpegOptions scanPerBit;
    scanPerBit.scans = JpegOptions::Scans::PerBit;
    const QByteArray ordinary = encodeJpeg(flat, progressive);
    const QByteArray manyScans = encodeJpeg(flat, scanPerBit);

    JpegOptions cmykProgressive;
    cmykProgressive.colour = JpegOptions::Colour::Cmyk;
    cmykProgressive.sampling = JpegOptions::Sampling::S444;
    cmykProgressive.progressive = true;
    JpegOptions progressive444 = progressive;
    progressive444.sampling = JpegOptions::Sampling::S444;
    const QImage small = BadFrames::texturedPicture({64, 48});

    const Outcome base = decode(ordinary);
    std::printf("%-46s %11s %12s %7s %9s  %s\n", "case", "file", "time", "ratio", "added", "result");
    print("8K progressive, 10 scans (baseline)", ordinary.size(), base, base.milliseconds);
    print("8K progressive, 2112 scans", manyScans.size(), decode(manyScans), base.milliseconds);
    DecodeLimits unlimited;
    unlimited.maxScans = 1 << 30;
    print("8K progressive, 2112 scans, no scan limit", manyScans.size(), decode(manyScans, unlimited), base.milliseconds);
    const QByteArray huge = BadFrames::withDeclaredSize(encodeJpeg(small), 60000, 60000);
    print("tiny file declaring 60000 x 60000", huge.size(), decode(huge), base.milliseconds);
    const QByteArray fullSize = BadFrames::withDeclaredSize(encodeJpeg(small, progressive444), 16000, 2500);
    print("tiny progressive 4:4:4 declaring 16000 x 2500", fullSize.size(), decode(fullSize), base.milliseconds);
    const QByteArray cmyk = BadFrames::withDeclaredSize(encodeJpeg(small, cmykProgressive), 7000, 5700);
    print("tiny progressive CMYK declaring 7000 x 5700", cmyk.size(), decode(cmyk), base.milliseconds);
    // The worst that the limits let through: the largest frame with the most scans, in
    // arithmetic coding, which codes a block with nothing in it in a fraction of a bit.
    JpegOptions arithmeticScans = scanPerBit;
    arithmeticScans.arithmetic = true;
    arithmeticScans.sampling = JpegOptions::Sampling::S444;
    QImage largest(7680, 5200, QImage::Format_RGB32);
    largest.fill(qRgb(90, 140, 200));
    const QByteArray hundredScans = firstScans(encodeJpeg(largest, arithmeticScans), 100);
    print("40 MP 4:4:4 arithmetic, 100 scans", hundredScans.size(), decode(hundredScans), base.milliseconds);
    QByteArray cut = encodeJpeg(BadFrames::texturedPicture({7680, 4320}), progressive444);
    cut.truncate(cut.size() * 9 / 10);
    print("8K progressive 4:4:4 cut off in its last scan", cut.size(), decode(cut), base.milliseconds);
    return 0;
}
