/*
 * Checks the way from JPEG data to a picture ready for the display: the reduced size chosen for
 * decoding, the pixel format delivered, the reuse of the picture's memory, and what the loader
 * reports for a file that is good, absent or no JPEG. The frames are drawn from a number, so that
 * TestFrames::shows can tell which one a picture holds. Decoding reports success as an empty
 * optional, loading as a status with an error text. The class has no data members, so the tests
 * hand nothing to one another through it.
 */
#include "framedecoder.h"
#include "framememory.h"
#include "frameloader.h"
#include "testframes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

class tst_FrameDecoder : public QObject
{
    Q_OBJECT

private slots:
    void scaleCoversTheDisplay_data();
    void scaleCoversTheDisplay();
    void decodesToTheDisplayFormat_data();
    void decodesToTheDisplayFormat();
    void reusesThePictureMemory();
    void loaderTellsMissingFromFailed();
    void frameMemoryIsKept();
};

// The scale counts eighths of the image's size. For 1920x1080 over 649x531 the height decides: 3/8
// gives only 405 rows, while 4/8 gives 960x540 and covers both ways.
void tst_FrameDecoder::scaleCoversTheDisplay_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("cover");
    QTest::addColumn<int>("eighths");
    QTest::newRow("1080p on the display: half") << QSize(1920, 1080) << QSize(649, 531) << 4;
    QTest::newRow("2160p on the display: a quarter") << QSize(3840, 2160) << QSize(649, 531) << 2;
    // 6/8 would give 960x540 here, and 3/8 in the next row 720x405. Both cover, yet a larger scale
    // is expected: the smallest one that covers is not always the answer.
    QTest::newRow("720p: 6/8 would cover, full size decodes faster") << QSize(1280, 720) << QSize(649, 531) << 8;
    QTest::newRow("3/8 would cover, half decodes faster") << QSize(1920, 1080) << QSize(649, 400) << 4;
    QTest::newRow("smaller than the display: full size") << QSize(640, 480) << QSize(649, 531) << 8;
    QTest::newRow("HiDPI display at 2x") << QSize(3840, 2160) << QSize(1298, 1062) << 4;
    // A default QSize is invalid, -1 by -1. Taken as a real size it would be covered by any scale,
    // even 1/8.
    QTest::newRow("no display size: full size") << QSize(1920, 1080) << QSize() << 8;
    // An eighth of 5193x4249 is 649.125x531.125, so 1/8 covers with a fraction of a pixel to spare
    // each way.
    QTest::newRow("rounding up still covers") << QSize(5193, 4249) << QSize(649, 531) << 1;
}

void tst_FrameDecoder::scaleCoversTheDisplay()
{
    QFETCH(QSize, image);
    QFETCH(QSize, cover);
    QFETCH(int, eighths);
    QCOMPARE(dctScaleEighths(image, cover), eighths);
}

void tst_FrameDecoder::decodesToTheDisplayFormat_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("size");
    const QImage colour = TestFrames::pictureOf(7, {1920, 1080});
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    QTest::newRow("baseline colour") << colour << false << QImage::Format_RGB32 << QSize(960, 540);
    QTest::newRow("progressive colour") << colour << true << QImage::Format_RGB32 << QSize(960, 540);
    QTest::newRow("grey stays grey") << grey << false << QImage::Format_Grayscale8 << QSize(960, 540);
    QTest::newRow("small frame at full size") << TestFrames::pictureOf(7, {64, 48}) << false << QImage::Format_RGB32 << QSize(64, 48);
}

void tst_FrameDecoder::decodesToTheDisplayFormat()
{
    QFETCH(QImage, source);
    QFETCH(bool, progressive);
    JpegOptions options;
    options.progressive = progressive;
    FrameDecoder decoder;
    QImage picture;
    QCOMPARE(TestFrames::decode(decoder, encodeJpeg(source, options), {649, 531}, picture), std::nullopt);
    // QTEST compares with the named column of the current row, so the expected format and size
    // need no QFETCH.
    QTEST(picture.format(), "format");
    QTEST(picture.size(), "size");
    if (picture.format() == QImage::Format_Grayscale8) {
        // Half size puts the picture's pixel (10, 10) near (20, 20) in the source, so this relies
        // on the source having one shade from its corner to there. The margin of 3 allows for
        // JPEG's loss.
        const int expected = qGray(source.pixel(0, 0));
        QVERIFY(std::abs(picture.pixelColor(10, 10).red() - expected) <= 3);
    } else {
        QVERIFY(TestFrames::shows(picture, 7));
    }
}

void tst_FrameDecoder::reusesThePictureMemory()
{
    FrameDecoder decoder;
    QImage picture;
    QCOMPARE(TestFrames::decode(decoder, encodeJpeg(TestFrames::pictureOf(1, {800, 600})), {649, 531}, picture), std::nullopt);
    // constBits() gives the address without detaching; bits() could copy the pixels of a shared
    // image and so move them.
    const uchar *memory = picture.constBits();
    // The size must stay the same for the memory to fit again. The check of the content below
    // shows that the second frame was really written into it.
    QCOMPARE(TestFrames::decode(decoder, encodeJpeg(TestFrames::pictureOf(2, {800, 600})), {649, 531}, picture), std::nullopt);
    QCOMPARE(picture.constBits(), memory);
    QVERIFY(TestFrames::shows(picture, 2));
}

void tst_FrameDecoder::loaderTellsMissingFromFailed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(TestFrames::writeFrames(dir.path(), 0, 0));
    QVERIFY(TestFrames::writeFrameBytes(dir.path(), 5, "this is no picture\n"));
    FrameLoader loader;
    QImage picture;

    QCOMPARE(loader.load(dir.filePath("picture0.jpg"), {649, 531}, picture).status, FrameLoader::Status::Loaded);
    QVERIFY(TestFrames::shows(picture, 0));

    const FrameLoader::Result missing = loader.load(dir.filePath("picture1.jpg"), {649, 531}, picture);
    QCOMPARE(missing.status, FrameLoader::Status::Missing);
    QVERIFY(missing.error.isEmpty());

    const FrameLoader::Result failed = loader.load(dir.filePath("picture5.jpg"), {649, 531}, picture);
    QCOMPARE(failed.status, FrameLoader::Status::Failed);
    // 0x74 0x68 are the letters "th" that the file's text begins with.
    QCOMPARE(failed.error, QDir::toNativeSeparators(dir.filePath("picture5.jpg")) + ": Not a JPEG file: starts with 0x74 0x68");
}

// A block the size of a large frame's work memory comes from the heap, which keeps it
// for the next frame, not from a mapping of its own that goes back to the system.
void tst_FrameDecoder::frameMemoryIsKept()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    keepFrameMemory();
    // hblks counts the blocks malloc has mapped singly from the system; a block with a mapping of
    // its own would raise it by one.
    const size_t mappedBefore = mallinfo2().hblks;
    void *block = std::malloc(24 * 1024 * 1024);
    QVERIFY(block);
    // Counted while the block is still allocated, since freeing a mapped block would bring the
    // count down again. The comparison waits until after the free because a failing QCOMPARE
    // leaves the function at once.
    const size_t mappedDuring = mallinfo2().hblks;
    std::free(block);
    QCOMPARE(mappedDuring, mappedBefore);
#else
    QSKIP("glibc's own allocator only");
#endif
}

QTEST_GUILESS_MAIN(tst_FrameDecoder)
#include "tst_framedecoder.moc"
