/*
 * Encodes small pictures as JPEG with chosen options, decodes them and checks the result's size,
 * pixel format and colours. The data-driven test makes a new decoder for each row, so a row stands
 * alone. The other test sends a list of differing frames through one decoder and one picture, so
 * anything left over from one frame would show in the next. Both judge colours by sampling
 * matching relative points in the result and its source, within a tolerance, since JPEG is lossy.
 */
#include "framedecoder.h"
#include "testframes.h"

#include <QTest>

// Valid frames of the less common kinds: each must decode in its true colours.
class tst_UnusualFrames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test by the _data suffix and runs the test once for each row.
    void decodesInTrueColours_data();
    void decodesInTrueColours();
    void sizeChangesFromFrameToFrame();
};

namespace {
// Four quadrants of four frame colours; their edges fall on the borders of every
// sampling's blocks, so the centres keep their colours through JPEG.
QImage quadrants(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Numbers the quadrants 0 and 1 on top, 2 and 3 below. In a 64 x 64 picture the pixel
            // (40, 10) gives 1 + 0, so it gets colourOf(2).
            const int quadrant = (x >= size.width() / 2 ? 1 : 0) + (y >= size.height() / 2 ? 2 : 0);
            picture.setPixelColor(x, y, TestFrames::colourOf(quadrant + 1));
        }
    }
    return picture;
}

bool near(QColor seen, QColor want)
{
    // Per channel, out of 255: 200 against 216 passes, 200 against 217 fails.
    const int tolerance = 16;
    return std::abs(seen.red() - want.red()) <= tolerance && std::abs(seen.green() - want.green()) <= tolerance
        && std::abs(seen.blue() - want.blue()) <= tolerance;
}

// Compares the decoded picture with its source at the centre of each quadrant.
bool sameColours(const QImage &decoded, const QImage &source)
{
    // Fractions let pictures of different sizes be compared: 0.75 is column 48 of a 64-wide result
    // and column 192 of its 256-wide source. On a side of one pixel each fraction truncates to 0,
    // which stays in range. The first element spells out std::pair so that the list's type can be
    // deduced.
    for (const auto &[fx, fy] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
        const QColor seen = decoded.pixelColor(int(decoded.width() * fx), int(decoded.height() * fy));
        const QColor want = source.pixelColor(int(source.width() * fx), int(source.height() * fy));
        if (!near(seen, want)) {
            qWarning() << "at" << fx << fy << "seen" << seen << "want" << want;
            return false;
        }
    }
    return true;
}

// Builds options inside one expression, as the rows need. The callable must take its argument by
// reference, or its changes are lost with the copy.
JpegOptions with(auto change)
{
    JpegOptions options;
    change(options);
    return options;
}
}

void tst_UnusualFrames::decodesInTrueColours_data()
{
    using Sampling = JpegOptions::Sampling;
    using Colour = JpegOptions::Colour;
    QTest::addColumn<QImage>("source");
    QTest::addColumn<JpegOptions>("options");
    QTest::addColumn<QSize>("cover");
    QTest::addColumn<QSize>("size");

    const QImage square = quadrants({64, 64});
    // Larger than the sources used with it, which are nevertheless expected at their own size:
    // nothing is scaled up.
    const QSize display(649, 531);
    QTest::newRow("CMYK, Adobe inverted") << square << with([](auto &o) { o.colour = Colour::Cmyk; }) << display << QSize(64, 64);
    QTest::newRow("YCCK, Adobe inverted") << square << with([](auto &o) { o.colour = Colour::Ycck; }) << display << QSize(64, 64);
    QTest::newRow("CMYK progressive") << square << with([](auto &o) { o.colour = Colour::Cmyk; o.progressive = true; }) << display << QSize(64, 64);
    // A quarter of 256 is 64, which still covers 60; an eighth, 32, would not.
    QTest::newRow("YCCK scaled to a quarter") << quadrants({256, 256}) << with([](auto &o) { o.colour = Colour::Ycck; }) << QSize(60, 60) << QSize(64, 64);
    QTest::newRow("arithmetic coded") << square << with([](auto &o) { o.arithmetic = true; }) << display << QSize(64, 64);
    QTest::newRow("arithmetic progressive") << square << with([](auto &o) { o.arithmetic = true; o.progressive = true; }) << display << QSize(64, 64);
    QTest::newRow("sampling 4:4:4") << square << with([](auto &o) { o.sampling = Sampling::S444; }) << display << QSize(64, 64);
    QTest::newRow("sampling 4:2:2") << square << with([](auto &o) { o.sampling = Sampling::S422; }) << display << QSize(64, 64);
    QTest::newRow("sampling 4:4:0") << square << with([](auto &o) { o.sampling = Sampling::S440; }) << display << QSize(64, 64);
    QTest::newRow("sampling 4:2:0") << square << with([](auto &o) { o.sampling = Sampling::S420; }) << display << QSize(64, 64);
    QTest::newRow("sampling 4:1:1") << square << with([](auto &o) { o.sampling = Sampling::S411; }) << display << QSize(64, 64);
    QTest::newRow("restart marker every row") << square << with([](auto &o) { o.restartRows = 1; }) << display << QSize(64, 64);
    QTest::newRow("restart markers, progressive") << square << with([](auto &o) { o.restartRows = 1; o.progressive = true; }) << display << QSize(64, 64);
    QTest::newRow("restart markers, arithmetic") << square << with([](auto &o) { o.restartRows = 1; o.arithmetic = true; }) << display << QSize(64, 64);
    QTest::newRow("1 x 1") << TestFrames::pictureOf(5, {1, 1}) << JpegOptions() << display << QSize(1, 1);
    // 161 is 20 x 8 + 1 and also 10 x 16 + 1, so the last block holds a single column of real
    // pixels whether blocks are 8 or 16 wide.
    QTest::newRow("161 x 1") << TestFrames::pictureOf(6, {161, 1}) << JpegOptions() << display << QSize(161, 1);
    QTest::newRow("1 x 161 CMYK") << TestFrames::pictureOf(7, {1, 161}) << with([](auto &o) { o.colour = Colour::Cmyk; }) << display << QSize(1, 161);
}

void tst_UnusualFrames::decodesInTrueColours()
{
    QFETCH(QImage, source);
    QFETCH(JpegOptions, options);
    QFETCH(QSize, cover);
    QFETCH(QSize, size);

    const QByteArray jpeg = encodeJpeg(source, options);
    // Stops here when encoding failed, so that it isn't reported as a decoding error.
    QVERIFY(!jpeg.isEmpty());
    FrameDecoder decoder;
    QImage picture;
    // An empty optional means success; a value in it fails the test.
    QCOMPARE(TestFrames::decode(decoder, jpeg, cover, picture), std::nullopt);
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    QVERIFY(sameColours(picture, source));
}

void tst_UnusualFrames::sizeChangesFromFrameToFrame()
{
    struct Step
    {
        QImage source;
        JpegOptions options;
        QImage::Format format;
    };
    // One channel instead of colour, and expected back as Grayscale8, so the picture's format has
    // to change between steps as well as its size.
    const QImage grey = quadrants({64, 48}).convertToFormat(QImage::Format_Grayscale8);
    // The order matters: the frames shrink to one pixel, widen to 161, turn grey and then back to
    // colour, and end at the first size with another colour coding.
    const QList<Step> steps = {
        {quadrants({64, 64}), {}, QImage::Format_RGB32},
        {TestFrames::pictureOf(5, {1, 1}), {}, QImage::Format_RGB32},
        {TestFrames::pictureOf(6, {161, 1}), with([](auto &o) { o.colour = JpegOptions::Colour::Cmyk; }), QImage::Format_RGB32},
        {grey, {}, QImage::Format_Grayscale8},
        {quadrants({80, 16}), with([](auto &o) { o.progressive = true; }), QImage::Format_RGB32},
        {quadrants({64, 64}), with([](auto &o) { o.colour = JpegOptions::Colour::Ycck; }), QImage::Format_RGB32},
    };

    // One decoder and one picture, as the display uses them from frame to frame.
    FrameDecoder decoder;
    QImage picture;
    for (const Step &step : steps) {
        QCOMPARE(TestFrames::decode(decoder, encodeJpeg(step.source, step.options), {649, 531}, picture), std::nullopt);
        QCOMPARE(picture.size(), step.source.size());
        QCOMPARE(picture.format(), step.format);
        // Grey results are widened to RGB32 only for the comparison, after the format check has
        // seen the original.
        QVERIFY(sameColours(picture.convertToFormat(QImage::Format_RGB32), step.source));
    }
}

QTEST_GUILESS_MAIN(tst_UnusualFrames)
#include "tst_unusualframes.moc"
