/*
 * Checks the conversion between frame numbers and picture file names, and the two counter texts
 * made from the player's state. Each data function fills a table that the test function of the
 * same name fetches row by row, so column names and types must agree on both sides. FramePath is
 * compared with fixed names, then undone by frameNumberFromFileName, and recordCountFromFileNames
 * is held to the same naming rule. No test opens a picture or a window.
 */
#include "framenaming.h"
#include "playerstate.h"

#include <QTest>

#include <limits>

class tst_FrameNaming : public QObject
{
    Q_OBJECT

private slots:
    void framePath_data();
    void framePath();
    void fileNameRoundTrip();
    void foreignNames_data();
    void foreignNames();
    void recordCount_data();
    void recordCount();
    void counterTexts_data();
    void counterTexts();
};

void tst_FrameNaming::framePath_data()
{
    QTest::addColumn<qint32>("frame");
    QTest::addColumn<QString>("name");
    QTest::newRow("zero") << 0 << "picture0.jpg";
    // Frames below 0 are valid: the number goes into the name with its minus sign and without
    // padding.
    QTest::newRow("negative") << -7 << "picture-7.jpg";
    QTest::newRow("lowest step") << -20 << "picture-20.jpg";
    QTest::newRow("last") << 549 << "picture549.jpg";
    QTest::newRow("beyond last") << 1036 << "picture1036.jpg";
    QTest::newRow("int max") << std::numeric_limits<qint32>::max() << "picture2147483647.jpg";
    QTest::newRow("int min") << std::numeric_limits<qint32>::min() << "picture-2147483648.jpg";
}

void tst_FrameNaming::framePath()
{
    QFETCH(qint32, frame);
    QFETCH(QString, name);
    PlayerState state;
    // The folder already ends in a slash, and the expected path has just that one: folder,
    // "picture", number and extension simply follow each other.
    state.VideoPath = QStringLiteral("/clips/save/run1/");
    state.PictureExt = QStringLiteral(".jpg");
    QCOMPARE(FramePath(state, frame), QStringLiteral("/clips/save/run1/") + name);
}

void tst_FrameNaming::fileNameRoundTrip()
{
    PlayerState state;
    state.PictureExt = QStringLiteral(".jpg");
    // The list covers both signs, the change from one digit to two and both ends of the 32-bit
    // range, where parsing digits first and negating later would overflow for the minimum.
    for (qint32 frame : {-20, -1, 0, 1, 9, 10, 549, 100000, std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min()})
        QCOMPARE(frameNumberFromFileName(FramePath(state, frame)), std::optional<qint32>(frame));
}

void tst_FrameNaming::foreignNames_data()
{
    QTest::addColumn<QString>("name");
    // Only the spelling FramePath itself writes is accepted. Otherwise picture07.jpg and
    // picture+7.jpg would both stand for frame 7 beside picture7.jpg.
    QTest::newRow("leading zero") << "picture07.jpg";
    QTest::newRow("plus sign") << "picture+7.jpg";
    QTest::newRow("minus zero") << "picture-0.jpg";
    QTest::newRow("no number") << "picture.jpg";
    QTest::newRow("upper-case extension") << "picture7.JPG";
    QTest::newRow("other prefix") << "Picture7.jpg";
    QTest::newRow("other extension") << "picture7.jpeg";
    QTest::newRow("letters") << "picture7a.jpg";
    QTest::newRow("space") << "picture 7.jpg";
    // One more than the largest qint32, 2147483647: it must be refused, not wrapped round to a
    // negative frame.
    QTest::newRow("beyond 32 bits") << "picture2147483648.jpg";
}

void tst_FrameNaming::foreignNames()
{
    QFETCH(QString, name);
    QCOMPARE(frameNumberFromFileName(name), std::nullopt);
}

void tst_FrameNaming::recordCount_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<qint32>("count");
    QTest::newRow("empty folder") << QStringList() << 0;
    QTest::newRow("only negative frames") << QStringList{"picture-3.jpg", "picture-20.jpg"} << 0;
    QTest::newRow("frame 0 alone") << QStringList{"picture0.jpg"} << 1;
    // The count is the highest frame plus one, 549 + 1 = 550, although only three files exist;
    // gaps are counted too.
    QTest::newRow("highest counts, not the number of files") << QStringList{"picture0.jpg", "picture549.jpg", "picture12.jpg"} << 550;
    // Only picture3.jpg is valid, so 3 + 1 = 4. The leading zero rules out 0999, and .png is the
    // wrong extension.
    QTest::newRow("foreign names ignored") << QStringList{"picture3.jpg", "picture0999.jpg", "notes.txt", "picture9.png"} << 4;
}

void tst_FrameNaming::recordCount()
{
    QFETCH(QStringList, names);
    QFETCH(qint32, count);
    QCOMPARE(recordCountFromFileNames(names), count);
}

void tst_FrameNaming::counterTexts_data()
{
    QTest::addColumn<qint32>("current");
    QTest::addColumn<qint32>("first");
    QTest::addColumn<QString>("show");
    QTest::addColumn<QString>("play");
    QTest::newRow("start") << 0 << 0 << "Show: 0" << "Play: 1";
    // The play position counts from 1 at the first frame: 536 - 37 + 1 = 500.
    QTest::newRow("after set at 37, at the end of play") << 536 << 37 << "Show: 536" << "Play: 500";
    QTest::newRow("before the first frame") << 1 << 40 << "Show: 1" << "Play: -38";
    QTest::newRow("one before the first frame") << 39 << 40 << "Show: 39" << "Play: 0";
    // The difference plus one is 2147483647 + 2147483648 + 1 = 4294967296, which needs 64-bit
    // arithmetic.
    QTest::newRow("no overflow at the extremes") << std::numeric_limits<qint32>::max() << std::numeric_limits<qint32>::min()
                                                 << "Show: 2147483647" << "Play: 4294967296";
}

void tst_FrameNaming::counterTexts()
{
    QFETCH(qint32, current);
    QFETCH(qint32, first);
    PlayerState state;
    state.CurrentFrame = current;
    state.FirstFrame = first;
    QTEST(showText(state), "show");
    QTEST(playText(state), "play");
}

QTEST_APPLESS_MAIN(tst_FrameNaming)
#include "tst_framenaming.moc"
