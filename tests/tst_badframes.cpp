/*
 * Checks that frame files which cannot be shown are turned down with the exact reason, and that
 * odd but usable ones still load. The tests work at several levels: the scan counter on raw bytes,
 * the decoder on JPEG data in memory, the file reader, and the loader that takes a path. Many take
 * their rows from a matching _data slot. At the decoder an empty optional means success and a text
 * is the reason for failure. All files lie in one temporary folder, so each test keeps to its own
 * file numbers or subfolder.
 */
#include "badframes.h"
#include "framedecoder.h"
#include "frameloader.h"
#include "permissions.h"
#include "scancount.h"
#include "testframes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <thread>


// Frame files that must fail, decoded and loaded without a window.
class tst_BadFrames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots. A slot ending in _data fills a table, and the slot
    // it is named after then runs once for each row.
    void initTestCase();
    void refusedWithTheLibraryReason_data();
    void refusedWithTheLibraryReason();
    void headerWarningsShowThePicture_data();
    void headerWarningsShowThePicture();
    void workingMemoryIsCapped();
    void scansCountedBeforeDecoding_data();
    void scansCountedBeforeDecoding();
    void scanLimitIsTheLastScanAllowed_data();
    void scanLimitIsTheLastScanAllowed();
    void notAPlainFile_data();
    void notAPlainFile();
    void fileGoneBeforeTheRead();
    void fileSwappedWhileLoading();

private:
    QTemporaryDir m_dir;
};

namespace {
// The loader's errors name the file with the platform's separators, so the expected texts must be
// built the same way.
QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
}

void tst_BadFrames::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, none of which can work without the
    // folder.
    QVERIFY(m_dir.isValid());
}

void tst_BadFrames::refusedWithTheLibraryReason_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    for (const BadFrames::Case &bad : BadFrames::undecodable())
        QTest::newRow(qPrintable(bad.name)) << bad.bytes << bad.reason;
}

void tst_BadFrames::refusedWithTheLibraryReason()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    // The decoder and its picture come from a CMYK frame, so a failure must leave
    // the reused row buffer and picture fit for the frames after it.
    FrameDecoder decoder;
    QImage picture;
    JpegOptions cmyk;
    cmyk.colour = JpegOptions::Colour::Cmyk;
    QCOMPARE(TestFrames::decode(decoder, encodeJpeg(TestFrames::pictureOf(1), cmyk), {649, 531}, picture), std::nullopt);

    // The same decoder and picture go through a good, a bad and a good frame. The last one shows
    // picture 2, not 1, so pixels left over from the first decode cannot pass for it.
    QCOMPARE(TestFrames::decode(decoder, bytes, {649, 531}, picture), reason);
    QCOMPARE(TestFrames::decode(decoder, encodeJpeg(TestFrames::pictureOf(2)), {649, 531}, picture), std::nullopt);
    QVERIFY(TestFrames::shows(picture, 2));

    // The same bytes now go through a file: the loader must report the decoder's reason unchanged,
    // with only the path and a colon before it.
    QVERIFY(TestFrames::writeFrameBytes(m_dir.path(), 9, bytes));
    const QString path = m_dir.filePath(QStringLiteral("picture9.jpg"));
    FrameLoader loader;
    const FrameLoader::Result result = loader.load(path, {649, 531}, picture);
    QCOMPARE(result.status, FrameLoader::Status::Failed);
    QCOMPARE(result.error, nativePath(path) + QStringLiteral(": ") + reason);
}

void tst_BadFrames::headerWarningsShowThePicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    for (const BadFrames::Case &warned : BadFrames::headerWarnings(encodeJpeg(TestFrames::pictureOf(3))))
        QTest::newRow(qPrintable(warned.name)) << warned.bytes;
}

// Warnings about the headers say nothing about the picture: it decodes whole and is
// shown. Damaged picture data is refused all the same (refusedWithTheLibraryReason).
void tst_BadFrames::headerWarningsShowThePicture()
{
    QFETCH(QByteArray, bytes);
    FrameDecoder decoder;
    QImage picture;
    QCOMPARE(TestFrames::decode(decoder, bytes, {649, 531}, picture), std::nullopt);
    QVERIFY(TestFrames::shows(picture, 3));

    QVERIFY(TestFrames::writeFrameBytes(m_dir.path(), 8, bytes));
    FrameLoader loader;
    // A fresh image, so the picture decoded above cannot stand in for one the loader did not
    // deliver.
    QImage loaded;
    const FrameLoader::Result result = loader.load(m_dir.filePath(QStringLiteral("picture8.jpg")), {649, 531}, loaded);
    // The error is compared before the status, so that a failing row prints the reason and not
    // just a wrong status.
    QCOMPARE(result.error, QString());
    QCOMPARE(result.status, FrameLoader::Status::Loaded);
    QVERIFY(TestFrames::shows(loaded, 3));
}

void tst_BadFrames::workingMemoryIsCapped()
{
    // A progressive 1024 x 768 frame keeps 2.25 MB of coefficients; a baseline one streams.
    DecodeLimits limits;
    // The cap is 2097152 bytes. The 2.25 MB of coefficients are 2359296 bytes, so the progressive
    // frame goes over it by its coefficients alone.
    limits.maxMemory = 2 * 1024 * 1024;
    FrameDecoder decoder(limits);
    QImage picture;
    JpegOptions progressive;
    progressive.progressive = true;
    const QImage source = TestFrames::pictureOf(3, {1024, 768});
    QCOMPARE(TestFrames::decode(decoder, encodeJpeg(source, progressive), {}, picture),
             QStringLiteral("Picture of 1024 x 768 pixels needs more working memory than a frame may use (2 MB)"));
    // The same pixels, decoder and cap, only without progressive coding: the refusal depends on
    // how the file is coded, not on its size in pixels, and does not carry over to the next frame.
    QCOMPARE(TestFrames::decode(decoder, encodeJpeg(source), {}, picture), std::nullopt);
    QVERIFY(TestFrames::shows(picture, 3));
}

void tst_BadFrames::scansCountedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<int>("scans");
    const QImage picture = BadFrames::texturedPicture({64, 48});
    // Each call starts from default options, so a row differs from the baseline only in what its
    // lambda sets.
    const auto jpeg = [&picture](auto change) {
        JpegOptions options;
        change(options);
        return encodeJpeg(picture, options);
    };
    const QByteArray baseline = encodeJpeg(picture);
    // The columns are the file, the count after which to stop, and the count expected. A stop at
    // 100 lies well above the 1, 3 or 10 scans of the ordinary files, so those are counted to
    // their end.
    QTest::newRow("baseline") << baseline << 100 << 1;
    QTest::newRow("progressive") << jpeg([](auto &o) { o.progressive = true; }) << 100 << 10;
    // Restart markers stand inside a scan's data and must not be taken for new scans: the count
    // stays at 10.
    QTest::newRow("progressive with restarts") << jpeg([](auto &o) { o.progressive = true; o.restartRows = 1; }) << 100 << 10;
    QTest::newRow("arithmetic progressive") << jpeg([](auto &o) { o.progressive = true; o.arithmetic = true; }) << 100 << 10;
    QTest::newRow("a scan per component") << jpeg([](auto &o) { o.scans = JpegOptions::Scans::PerComponent; }) << 100 << 3;
    // Counting ends at the first scan past the limit, so 100 gives 101. That is enough to tell
    // that there are too many without going through all 2112.
    QTest::newRow("2112 scans: stops past the limit") << jpeg([](auto &o) { o.scans = JpegOptions::Scans::PerBit; }) << 100 << 101;
    QTest::newRow("2112 scans counted") << jpeg([](auto &o) { o.scans = JpegOptions::Scans::PerBit; }) << 5000 << 2112;
    // A comment segment: marker ff fe, then the length 10, which counts its own two bytes and the
    // eight after them. Those eight are four times ff da, the marker that starts a scan.
    const QByteArray comment = QByteArray::fromHex("fffe000affdaffdaffdaffda");
    // The segment goes in right after the two-byte start marker. A plain search for ff da would
    // find 5 scans here; stepping over segments by their length finds the 1 real one.
    QTest::newRow("scan markers inside a comment") << baseline.left(2) + comment + baseline.mid(2) << 100 << 1;
    // The file ends before the scan header is complete, yet the scan counts, and the counter must
    // not read past the end.
    QTest::newRow("cut off in a segment length") << baseline.left(BadFrames::markerOffset(baseline, 0xda) + 3) << 100 << 1;
    QTest::newRow("empty") << QByteArray() << 100 << 0;
}

void tst_BadFrames::scansCountedBeforeDecoding()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(int, stopAfter);
    // QTEST compares with the row's "scans" column by itself, which is why that column is not
    // fetched above.
    QTEST(countScans({reinterpret_cast<const unsigned char *>(jpeg.constData()), size_t(jpeg.size())}, stopAfter), "scans");
}

void tst_BadFrames::scanLimitIsTheLastScanAllowed_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<int>("maxScans");
    QTest::addColumn<QString>("reason");
    const QImage picture = TestFrames::pictureOf(6, {64, 48});
    JpegOptions progressive;
    progressive.progressive = true;
    const QByteArray tenScans = encodeJpeg(picture, progressive);
    // The text names the limit and not the number of scans found: ten scans with nine allowed give
    // "more than 9 scans".
    const QString refused = QStringLiteral("JPEG image has more than %1 scans");
    // An empty reason stands for a file that must decode.
    QTest::newRow("ten scans, ten allowed") << tenScans << 10 << QString();
    QTest::newRow("ten scans, nine allowed") << tenScans << 9 << refused.arg(9);
    QTest::newRow("baseline, one allowed") << encodeJpeg(picture) << 1 << QString();
}

// The limit is the most scans a file may have: a file with exactly that many decodes, both
// past the count made before decoding and past libjpeg's own count while it decodes.
void tst_BadFrames::scanLimitIsTheLastScanAllowed()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(int, maxScans);
    QFETCH(QString, reason);
    DecodeLimits limits;
    limits.maxScans = maxScans;
    FrameDecoder decoder(limits);
    QImage picture;
    // Success is an empty optional, not an empty text, so the empty reason is translated first.
    // Naming the optional type in the second branch gives both branches a common type.
    QCOMPARE(TestFrames::decode(decoder, jpeg, {}, picture), reason.isEmpty() ? std::nullopt : std::optional<QString>(reason));
    if (reason.isEmpty())
        QVERIFY(TestFrames::shows(picture, 6));
}

void tst_BadFrames::notAPlainFile_data()
{
    QTest::addColumn<BadFrames::NotPlain>("kind");
    QTest::addColumn<FrameLoader::Status>("status");
    QTest::addColumn<QString>("reason");
    // A folder in the place of a frame counts as no frame at all, without an error text. The other
    // kinds are there but cannot be read as a frame, so they fail with a reason.
    QTest::newRow("folder: missing") << BadFrames::NotPlain::Folder << FrameLoader::Status::Missing << QString();
    QTest::newRow("named pipe") << BadFrames::NotPlain::NamedPipe << FrameLoader::Status::Failed << "Not a regular file";
    QTest::newRow("device") << BadFrames::NotPlain::Device << FrameLoader::Status::Failed << "Not a regular file";
    QTest::newRow("no read permission") << BadFrames::NotPlain::Unreadable << FrameLoader::Status::Failed << "Permission denied";
}

void tst_BadFrames::notAPlainFile()
{
    QFETCH(BadFrames::NotPlain, kind);
    QFETCH(FrameLoader::Status, status);
    QFETCH(QString, reason);

    // The kind's number in the folder name gives each row a folder of its own, so what one row
    // leaves behind is not in the way of the next.
    const QString path = m_dir.filePath(QStringLiteral("odd%1/picture0.jpg").arg(int(kind)));
    // Only the parent folder is made here; the path itself must stay free for makeNotPlain.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (!BadFrames::canMakeNotPlain(kind))
        QSKIP("Named pipes and devices in a folder, and permission bits, are POSIX's");
    QVERIFY(BadFrames::makeNotPlain(kind, path));
    // Root may read a file whatever its permission bits say, so the unreadable row has a meaning
    // only while this object reports itself active. It stays in scope until after the load.
    const FilePermissionsEnforced permissions;
    if (kind == BadFrames::NotPlain::Unreadable && !permissions.active())
        QSKIP("Running as root without the right to drop root's file access: every file is readable");

    FrameLoader loader;
    QImage picture;
    const FrameLoader::Result result = loader.load(path, {649, 531}, picture);
    QCOMPARE(result.status, status);
    QCOMPARE(result.error, reason.isEmpty() ? QString() : nativePath(path) + QStringLiteral(": ") + reason);
}

void tst_BadFrames::fileGoneBeforeTheRead()
{
    // What the reader meets when a frame file vanishes, or becomes a folder, after the
    // existence test: both count as missing, as if the file had never been there.
    FrameFileReader reader;
    QCOMPARE(reader.read(m_dir.filePath(QStringLiteral("gone.jpg"))).status, FrameFileReader::Status::Missing);
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("folder.jpg"))));
    QCOMPARE(reader.read(m_dir.filePath(QStringLiteral("folder.jpg"))).status, FrameFileReader::Status::Missing);
    // First and last number are the same, so this writes picture4.jpg alone.
    QVERIFY(TestFrames::writeFrames(m_dir.path(), 4, 4));
    // The reader that has just met two missing files must still read a good one, and to its full
    // size.
    QCOMPARE(reader.read(m_dir.filePath(QStringLiteral("picture4.jpg"))).status, FrameFileReader::Status::Read);
    QCOMPARE(reader.size(), size_t(QFileInfo(m_dir.filePath(QStringLiteral("picture4.jpg"))).size()));
}

// Races the loader against a thread that keeps swapping the file. Each load must end in one of the
// two whole pictures or in a missing file; an error or a mixture of both pictures fails the test.
void tst_BadFrames::fileSwappedWhileLoading()
{
    const QString folder = m_dir.filePath(QStringLiteral("swapped"));
    // Writes pictures 1 and 2 as the sources. There is no picture0.jpg yet, so the first loads may
    // well find it missing.
    QVERIFY(TestFrames::writeFrames(folder, 1, 2));
    const std::filesystem::path target = folder.toStdWString() + L"/picture0.jpg";
    // Staging lies in the target's folder, so the rename stays within one file system and puts the
    // finished copy in place in one step instead of writing into the target.
    const std::filesystem::path staging = folder.toStdWString() + L"/staging.jpg";
    const std::filesystem::path sources[] = {folder.toStdWString() + L"/picture1.jpg", folder.toStdWString() + L"/picture2.jpg"};

    // Another process replaces the frame file whole and deletes it, over and over.
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        namespace fs = std::filesystem;
        // The overloads that take an error code do not throw for file system errors; an exception
        // leaving the thread's function would end the whole program.
        std::error_code ignored;
        // Even rounds bring picture 1, odd rounds picture 2, and every third round deletes what it
        // brought. Rounds 0 to 5 thus leave: nothing, 2, 1, nothing, 1, 2.
        for (int round = 0; round < 3000; ++round) {
            fs::copy_file(sources[round % 2], staging, fs::copy_options::overwrite_existing, ignored);
            fs::rename(staging, target, ignored);
            if (round % 3 == 0)
                fs::remove(target, ignored);
        }
        done = true;
    });

    FrameLoader loader;
    QImage picture;
    int loaded = 0;
    int missing = 0;
    QString failure;
    // Failures are kept in a string instead of being checked in the loop, because QVERIFY and
    // QCOMPARE return from the function at once, with the thread still running.
    while (!done && failure.isEmpty()) {
        const FrameLoader::Result result = loader.load(QString::fromStdWString(target.wstring()), {649, 531}, picture);
        // A status of Loaded is not enough: a picture that is neither 1 nor 2 ends up below as
        // "wrong picture".
        if (result.status == FrameLoader::Status::Loaded && (TestFrames::shows(picture, 1) || TestFrames::shows(picture, 2)))
            ++loaded;
        else if (result.status == FrameLoader::Status::Missing)
            ++missing;
        else
            failure = result.status == FrameLoader::Status::Failed ? result.error : QStringLiteral("wrong picture");
    }
    // Must come before the checks: destroying a thread that has not been joined ends the program.
    swapper.join();
    QCOMPARE(failure, QString());
    // Shows that the loop ran at all. Timing decides how the loads divide between the two
    // outcomes, so neither is required by itself.
    QVERIFY(loaded + missing > 0);
}

// Starts a QCoreApplication only, so the tests run without a display; QImage does not need one.
QTEST_GUILESS_MAIN(tst_BadFrames)
#include "tst_badframes.moc"
