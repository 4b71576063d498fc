/*
 * Compares the pictures made for the display with references got in a simpler way: a full-size
 * decode, Qt's own smooth scaling, or a fresh stretcher. Scenes are drawn in code and, where the
 * test needs a file, written as JPEG into a temporary folder. PSNR is the measure where rounding
 * may differ, exact pixels where nothing may. The last two tests reuse one stretcher and one
 * preparer on purpose, because what an earlier frame leaves behind is what they look for.
 */
#include "framedecoder.h"
#include "frameloader.h"
#include "framepreparer.h"
#include "framestretcher.h"
#include "jpegwriter.h"
#include "movingscene.h"
#include "picturequality.h"
#include "testframes.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The picture fills this area without keeping its proportions: from 960 x 540 it shrinks to about
// 68 % across (649 / 960) but only 98 % down (531 / 540).
const QSize DisplaySize(649, 531);
// In dB, higher is closer. By the usual formula with a peak of 255, 38 dB is a root mean square
// error of about 3.2 levels per channel.
constexpr double MinimumPsnr = 38.0;

// The reference for the reduced decode: the same JPEG decoded without a target size, then put
// through the same stretcher, so that a difference can come only from the decoding scale. A null
// image reports a failed decode.
QImage fullSizeOnTheDisplay(const QByteArray &jpeg)
{
    FrameDecoder decoder;
    QImage full;
    // The result is true when decoding failed. The bytes are passed as a view, so the array must
    // stay alive during the call.
    if (decoder.decode({reinterpret_cast<const unsigned char *>(jpeg.constData()), size_t(jpeg.size())}, QSize(), full))
        return {};
    QImage shown(DisplaySize, QImage::Format_RGB32);
    FrameStretcher().stretch(full, shown);
    return shown;
}

// Grey means equal red, green and blue in every pixel; one tinted pixel is enough to fail. An
// RGB32 picture can be grey in this sense.
bool isGrey(const QImage &picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel))
                return false;
        }
    }
    return true;
}

}

// The display decodes frames at a reduced DCT scale; what it shows must not differ
// visibly from a full-size decode stretched by the same filter.
class tst_FrameQuality : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void displayMatchesFullSizeDecode_data();
    void displayMatchesFullSizeDecode();
    void filterMatchesQtSmoothTransform_data();
    void filterMatchesQtSmoothTransform();
    void tinyPicturesAndDisplays_data();
    void tinyPicturesAndDisplays();
    void oneStretcherForEveryFrame_data();
    void oneStretcherForEveryFrame();
    void preparingFramesKeepsTheirMemory();

private:
    // Deleted with its files when the test object goes.
    QTemporaryDir m_dir;
    // Kept across the data rows, so the loader is handed the image of the row before, sometimes in
    // another format. The size and format checks would show a leftover.
    QImage m_decoded;
};

void tst_FrameQuality::initTestCase()
{
    // A failure here keeps the other tests from running, as they would have nowhere to write.
    QVERIFY(m_dir.isValid());
}

void tst_FrameQuality::displayMatchesFullSizeDecode_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<QSize>("decoded");
    // Half is the strongest halving that still covers the display: 1080 / 2 = 540 rows for 531,
    // while a quarter would leave 270. For 2160 rows the same reasoning gives a quarter, again
    // 540.
    QTest::newRow("1080p baseline, decoded at half") << QSize(1920, 1080) << false << false << QSize(960, 540);
    QTest::newRow("1080p progressive, decoded at half") << QSize(1920, 1080) << true << false << QSize(960, 540);
    QTest::newRow("1080p grey, decoded at half") << QSize(1920, 1080) << false << true << QSize(960, 540);
    QTest::newRow("2160p baseline, decoded at a quarter") << QSize(3840, 2160) << false << false << QSize(960, 540);
}

void tst_FrameQuality::displayMatchesFullSizeDecode()
{
    QFETCH(QSize, size);
    QFETCH(bool, progressive);
    QFETCH(bool, grey);
    QFETCH(QSize, decoded);

    QImage frame = MovingScene(size).frame(40);
    if (grey)
        frame.convertTo(QImage::Format_Grayscale8);
    JpegOptions options;
    options.progressive = progressive;
    const QByteArray jpeg = encodeJpeg(frame, options);
    QVERIFY(!jpeg.isEmpty());
    const QString path = m_dir.filePath(QStringLiteral("picture40.jpg"));
    // Every row writes the same name; opening for writing only empties the file first, so no bytes
    // of a longer JPEG remain.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(jpeg), jpeg.size());
    // Must come before loading: the file is read again through its path, and buffered bytes would
    // be missing.
    file.close();

    FrameLoader loader;
    const FrameLoader::Result result = loader.load(path, DisplaySize, m_decoded);
    QCOMPARE(result.status, FrameLoader::Status::Loaded);
    QCOMPARE(m_decoded.size(), decoded);
    // Grey files stay at one byte per pixel after decoding; they become RGB32 only when stretched.
    QCOMPARE(m_decoded.format(), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);

    PreparedFrame shown;
    // Runs the whole way from file to display picture on its own, apart from the loader above,
    // which was only asked for the decoded size and format.
    FramePreparer().prepare(path, DisplaySize, shown);
    QCOMPARE(shown.status, FrameLoader::Status::Loaded);
    QCOMPARE(shown.picture.size(), DisplaySize);

    const QImage reference = fullSizeOnTheDisplay(jpeg);
    QVERIFY(!reference.isNull());
    const double fidelity = psnr(shown.picture, reference);
    if (fidelity < MinimumPsnr)
        QFAIL(qPrintable(QStringLiteral("PSNR %1 dB, below %2 dB").arg(fidelity, 0, 'f', 1).arg(MinimumPsnr)));
    // PSNR alone could pass a faint tint, so grey is checked separately.
    if (grey)
        QVERIFY(isGrey(shown.picture));
}

void tst_FrameQuality::filterMatchesQtSmoothTransform_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<bool>("grey");
    QTest::newRow("colour, down from a half-size 1080p decode") << QSize(960, 540) << false;
    QTest::newRow("grey, down from a half-size 1080p decode") << QSize(960, 540) << true;
    QTest::newRow("colour, up from 640x480") << QSize(640, 480) << false;
    QTest::newRow("grey, up from 640x480") << QSize(640, 480) << true;
    QTest::newRow("colour, odd sizes") << QSize(1001, 777) << false;
    QTest::newRow("colour, one pixel wide") << QSize(1, 400) << false;
    QTest::newRow("grey, one pixel high") << QSize(700, 1) << true;
}

// The display's filter is bilinear like Qt's smooth transform, only faster: on the same
// picture the two must agree to rounding, in the middle and at the edges.
void tst_FrameQuality::filterMatchesQtSmoothTransform()
{
    QFETCH(QSize, from);
    QFETCH(bool, grey);
    QImage picture = MovingScene(from).frame(3);
    if (grey)
        picture.convertTo(QImage::Format_Grayscale8);
    QImage ours(DisplaySize, QImage::Format_RGB32);
    FrameStretcher().stretch(picture, ours);

    QImage qts(DisplaySize, QImage::Format_RGB32);
    QPainter painter(&qts);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(qts.rect(), picture);
    painter.end();

    const double agreement = psnr(ours, qts);
    // The limit is tighter than MinimumPsnr, since both sides start from the same pixels: 45 dB is
    // a root mean square error of about 1.4 levels.
    QVERIFY2(agreement >= 45, qPrintable(QStringLiteral("PSNR against Qt %1 dB").arg(agreement, 0, 'f', 1)));
    if (grey)
        QVERIFY(isGrey(ours));
}

void tst_FrameQuality::tinyPicturesAndDisplays_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("onto");
    QTest::addColumn<bool>("grey");
    const QSize sizes[] = {{1, 1}, {1, 5}, {2, 1}, {3, 3}, {5, 2}, {9, 1}};
    // Pairs every size with every size, itself included, in colour and grey: 6 x 6 x 2 = 72 rows.
    // Single rows and columns matter because a bilinear filter has no second neighbour there.
    for (const QSize from : sizes) {
        for (const QSize onto : sizes) {
            for (const bool grey : {false, true})
                QTest::addRow("%dx%d onto %dx%d%s", from.width(), from.height(), onto.width(), onto.height(), grey ? ", grey" : "")
                    << from << onto << grey;
        }
    }
}

// A picture of one colour stays that colour, however few pixels either side has.
void tst_FrameQuality::tinyPicturesAndDisplays()
{
    QFETCH(QSize, from);
    QFETCH(QSize, onto);
    QFETCH(bool, grey);
    QImage picture = TestFrames::pictureOf(4, from);
    if (grey)
        picture.convertTo(QImage::Format_Grayscale8);
    // Read after the grey conversion, which may change the colour, and in RGB32, the format of the
    // stretched result.
    const QRgb colour = picture.convertToFormat(QImage::Format_RGB32).pixel(0, 0);
    QImage shown(onto, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; filling it gives those the stretcher might miss a known
    // value.
    shown.fill(Qt::black);
    FrameStretcher().stretch(picture, shown);
    for (int y = 0; y < onto.height(); ++y) {
        for (int x = 0; x < onto.width(); ++x)
            QCOMPARE(shown.pixel(x, y), colour);
    }
}

void tst_FrameQuality::oneStretcherForEveryFrame_data()
{
    QTest::addColumn<QSize>("before");
    QTest::addColumn<bool>("greyBefore");
    QTest::addColumn<QSize>("from");
    QTest::addColumn<bool>("grey");
    QTest::newRow("colour after colour of the same size") << QSize(960, 540) << false << QSize(960, 540) << false;
    QTest::newRow("grey after grey of the same size") << QSize(960, 540) << true << QSize(960, 540) << true;
    QTest::newRow("colour after grey") << QSize(960, 540) << true << QSize(960, 540) << false;
    QTest::newRow("smaller after larger") << QSize(1280, 720) << false << QSize(640, 480) << false;
    QTest::newRow("larger after smaller") << QSize(640, 480) << false << QSize(1001, 777) << false;
}

// A stretcher keeps its work memory from one frame to the next: what it did for the frame
// before must not show in the next, which comes out exactly as from a fresh stretcher.
void tst_FrameQuality::oneStretcherForEveryFrame()
{
    QFETCH(QSize, before);
    QFETCH(bool, greyBefore);
    QFETCH(QSize, from);
    QFETCH(bool, grey);
    QImage first = MovingScene(before).frame(1);
    if (greyBefore)
        first.convertTo(QImage::Format_Grayscale8);
    QImage picture = MovingScene(from).frame(3);
    if (grey)
        picture.convertTo(QImage::Format_Grayscale8);

    FrameStretcher reused;
    QImage shown(DisplaySize, QImage::Format_RGB32);
    // The first result is overwritten at once; the call only leaves its traces in the stretcher's
    // work memory.
    reused.stretch(first, shown);
    reused.stretch(picture, shown);
    QImage fresh(DisplaySize, QImage::Format_RGB32);
    FrameStretcher().stretch(picture, fresh);
    // Differences are counted, each adding 1, so that a failure tells how many pixels are wrong
    // instead of stopping at the first.
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y) {
        for (int x = 0; x < fresh.width(); ++x)
            differing += shown.pixel(x, y) != fresh.pixel(x, y);
    }
    QCOMPARE(differing, 0);
}

// Frames are prepared in the same memory one after another, but never in a picture
// that is still held elsewhere, as the one on show is.
void tst_FrameQuality::preparingFramesKeepsTheirMemory()
{
    FramePreparer preparer;
    const MovingScene scene(QSize(1280, 720));
    // Lives outside the loop so that its picture can be reused by the next prepare call.
    PreparedFrame frame;
    const uchar *memory = nullptr;
    for (int number = 0; number < 3; ++number) {
        const QString path = m_dir.filePath(QStringLiteral("picture%1.jpg").arg(number));
        QVERIFY(writeJpeg(path, scene.frame(number)));
        preparer.prepare(path, DisplaySize, frame);
        QCOMPARE(frame.status, FrameLoader::Status::Loaded);
        // constBits does not detach, so looking at the address does not itself cause a copy. The
        // first round sets the address that the later ones must keep.
        if (number == 0)
            memory = frame.picture.constBits();
        QCOMPARE(frame.picture.constBits(), memory);
    }

    // Shares the pixels with frame.picture, as the window does with the picture on show. The deep
    // copy below records what they were before the next prepare.
    const QImage onShow = frame.picture;
    const QImage before = onShow.copy();
    const QString path = m_dir.filePath(QStringLiteral("picture9.jpg"));
    QVERIFY(writeJpeg(path, TestFrames::pictureOf(9, {1280, 720})));
    preparer.prepare(path, DisplaySize, frame);
    // Three things must hold: the new frame went into other memory, the held picture is unchanged,
    // and the new frame really shows number 9.
    QVERIFY(frame.picture.constBits() != onShow.constBits());
    QCOMPARE(onShow, before);
    QVERIFY(TestFrames::shows(frame.picture, 9));
}

QTEST_MAIN(tst_FrameQuality)
#include "tst_framequality.moc"
