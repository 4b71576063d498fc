/*
 * Tests the layout of a demo library of numbered JPEG frames, both through layDemoLibrary directly
 * and through the tool started as a process. initTestCase lays one library of small frames in a
 * temporary folder, and the tests of layout, numbering and pictures then read it from disk and
 * decode frames from it. The two tests that start the tool work in temporary folders of their own.
 * Qt Test runs the slots in the order they are declared, and the last one changes the shared
 * library, so it has to stay behind those that compare exact listings.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "demolibrary.h"
#include "framedecoder.h"
#include "framenaming.h"

namespace {

struct Run
{
    // Stays -1 when the tool gave no exit code, which matches none of the codes 0, 1 and 2 the
    // tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// The tool must find a platform on its own, as it does when started from a build script.
Run runMakeDemo(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A platform chosen for the test run would otherwise be inherited by the tool, and the test
    // would pass without the tool finding one itself.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAVREL_MAKEDEMO), arguments);
    // A tool that fails to start, runs past 120 seconds or crashes ends up here, and the default
    // Run makes the caller's exit code check fail.
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Gives paths relative to root, so that they can be compared with fixed lists. QDirIterator
// promises no order, hence the sort, which puts a folder before what it holds: save/2006, then
// save/2006/run3.
QStringList entriesBelow(const QString &root, QDir::Filters filters)
{
    QStringList entries;
    QDirIterator it(root, filters | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Goes by file names alone, so a frame file with unreadable content still counts. A folder that
// doesn't exist gives an empty list, as does one without frames.
QList<qint32> framesIn(const QString &folder)
{
    QList<qint32> frames;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        if (const std::optional<qint32> frame = frameNumberFromFileName(name))
            frames << *frame;
    }
    // entryList sorts by name, where picture10 comes before picture2; the tests compare with
    // numeric ranges.
    std::sort(frames.begin(), frames.end());
    return frames;
}

// Both ends are included: range(0, 30) holds 31 frames. A last below first gives an empty list.
QList<qint32> range(qint32 first, qint32 last)
{
    QList<qint32> frames;
    for (qint32 frame = first; frame <= last; ++frame)
        frames << frame;
    return frames;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the decoder's error text, or nullopt once picture is filled. The decoder gets a pointer
// into bytes, which therefore has to outlive the call; a file that can't be opened reaches it as
// zero bytes.
std::optional<QString> decodeFile(const QString &path, QImage &picture)
{
    const QByteArray bytes = readAll(path);
    FrameDecoder decoder;
    return decoder.decode({reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size())}, QSize(), picture);
}

// Share of pixels that differ clearly in at least one channel, beyond JPEG noise.
double changedShare(const QImage &a, const QImage &b)
{
    // b is read at the coordinates of a, so both pictures must have the same size; picturesDiffer
    // checks that first.
    qint64 changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The limit itself doesn't count: red 100 against 140 is unchanged, 100 against 141 is
            // changed.
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 || std::abs(qBlue(p) - qBlue(q)) > 40)
                ++changed;
        }
    }
    return double(changed) / (qint64(a.width()) * a.height());
}

}

class TestMakeDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toolLaysTheLibrary();
    void layout();
    void frameNumbers_data();
    void frameNumbers();
    void frameFiles_data();
    void frameFiles();
    void picturesDiffer_data();
    void picturesDiffer();
    void needsExactlyOneFolder_data();
    void needsExactlyOneFolder();
    void layingAgainKeepsOtherFiles();

private:
    QTemporaryDir m_dir;
    QString m_app;
    QStringList m_reported;
};

// Small frames: the library's layout, numbering and pictures are what is tested here;
// toolLaysTheLibrary runs the tool itself once, at its real frame size.
const QSize SmallFrames(64, 48);

// When a check fails here, Qt Test runs none of the test functions, so they can rely on the
// library being complete.
void TestMakeDemo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A folder that does not exist yet, as in a fresh build tree.
    m_app = m_dir.filePath(QStringLiteral("app"));
    const auto error = layDemoLibrary(m_app, [this](const QString &line) { m_reported << line; }, SmallFrames);
    QVERIFY2(!error, qPrintable(error.value_or(QString())));
    QVERIFY2(m_reported.join('\n').contains(QStringLiteral("save/2006/run3/")), qPrintable(m_reported.join('\n')));
    QVERIFY(m_reported.join('\n').contains(QStringLiteral("temp/")));
}

// The program as a user starts it: into the player's folder with the empty save/ and temp/
// that the packages hold, then refusing to lay the library a second time over the first
// without --force.
void TestMakeDemo::toolLaysTheLibrary()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("tavrel"));
    QVERIFY(QDir().mkpath(app + QStringLiteral("/save")) && QDir().mkpath(app + QStringLiteral("/temp")));
    const Run run = runMakeDemo({app});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("save/2006/run3/")), qPrintable(run.out));
    QCOMPARE(framesIn(app + QStringLiteral("/save/2006/run3")), range(LowestFrame, 549));
    QImage decoded;
    QCOMPARE(decodeFile(app + QStringLiteral("/save/2006/run3/picture0.jpg"), decoded), std::nullopt);
    QCOMPARE(decoded.size(), DemoFrameSize);

    // The deleted frame is a marker: had the refused run written the library again, the file would
    // be back.
    const QString removed = app + QStringLiteral("/temp/picture0.jpg");
    QVERIFY(QFile::remove(removed));
    const Run refused = runMakeDemo({app});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("--force")), qPrintable(refused.err));
    QVERIFY(!QFileInfo::exists(removed));
}

void TestMakeDemo::layout()
{
    // Nothing may be left beside the library folder, such as a temporary file from laying it.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("app")});
    const QStringList folders = {
        QStringLiteral("save"), QStringLiteral("save/2006"), QStringLiteral("save/2006/run3"),
        QStringLiteral("save/2006/run4-gap"), QStringLiteral("save/2007"), QStringLiteral("save/2007/broken"),
        QStringLiteral("save/notes"), QStringLiteral("temp"),
    };
    QCOMPARE(entriesBelow(m_app, QDir::Dirs), folders);

    // Frame 5 of the broken clip holds text but bears a frame's name, so the readme is the one
    // file expected here.
    QStringList notFrames;
    for (const QString &file : entriesBelow(m_app, QDir::Files)) {
        if (!frameNumberFromFileName(QFileInfo(file).fileName()))
            notFrames << file;
    }
    QCOMPARE(notFrames, QStringList{QStringLiteral("save/notes/readme.txt")});
}

void TestMakeDemo::frameNumbers_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QList<qint32>>("frames");

    QTest::newRow("run3 from the lowest frame to the last") << "save/2006/run3" << range(LowestFrame, 549);
    // 121 frames before the gap and 350 after it, 471 in all.
    QTest::newRow("run4-gap misses 121 to 199") << "save/2006/run4-gap" << range(0, 120) + range(200, 549);
    QTest::newRow("broken, frame 5 included") << "save/2007/broken" << range(0, 60);
    QTest::newRow("temp") << "temp" << range(0, 30);
    QTest::newRow("2006 holds only clips") << "save/2006" << QList<qint32>();
    QTest::newRow("2007 holds only a clip") << "save/2007" << QList<qint32>();
    QTest::newRow("notes holds only text") << "save/notes" << QList<qint32>();
}

void TestMakeDemo::frameNumbers()
{
    QFETCH(QString, folder);
    QFETCH(QList<qint32>, frames);
    QCOMPARE(framesIn(m_app + QLatin1Char('/') + folder), frames);
}

void TestMakeDemo::frameFiles_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<qint32>("frame");
    QTest::addColumn<bool>("picture");

    QTest::newRow("run3 lowest") << "save/2006/run3" << LowestFrame << true;
    QTest::newRow("run3 last") << "save/2006/run3" << 549 << true;
    QTest::newRow("run4-gap before the gap") << "save/2006/run4-gap" << 120 << true;
    QTest::newRow("run4-gap after the gap") << "save/2006/run4-gap" << 200 << true;
    QTest::newRow("broken 4") << "save/2007/broken" << 4 << true;
    QTest::newRow("broken 5 is text") << "save/2007/broken" << 5 << false;
    QTest::newRow("broken 6") << "save/2007/broken" << 6 << true;
    QTest::newRow("temp 0") << "temp" << 0 << true;
}

void TestMakeDemo::frameFiles()
{
    QFETCH(QString, folder);
    QFETCH(qint32, frame);
    QFETCH(bool, picture);

    // The first call fills %1 and %2 together, the second fills the remaining %3: frame 549 of
    // run3 becomes save/2006/run3/picture549.jpg below m_app.
    const QString path = QStringLiteral("%1/%2/picture%3.jpg").arg(m_app, folder).arg(frame);
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    QImage decoded;
    const std::optional<QString> error = decodeFile(path, decoded);
    if (picture) {
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QCOMPARE(decoded.size(), SmallFrames);
        QCOMPARE(decoded.format(), QImage::Format_RGB32);
    } else {
        QVERIFY(error);
        QVERIFY(!error->isEmpty());
        // Shows that decoding failed on the text laid there, since a missing or empty file would
        // also give an error.
        QVERIFY(readAll(path).startsWith("This file"));
    }
}

void TestMakeDemo::picturesDiffer_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("next frame") << "save/2006/run3/picture0.jpg" << "save/2006/run3/picture1.jpg";
    // At 40 ms a frame, 25 frames make one second.
    QTest::newRow("a second later") << "save/2006/run3/picture0.jpg" << "save/2006/run3/picture25.jpg";
    QTest::newRow("same frame of another clip") << "save/2006/run3/picture0.jpg" << "save/2006/run4-gap/picture0.jpg";
    QTest::newRow("temp and a clip") << "temp/picture0.jpg" << "save/2007/broken/picture0.jpg";
}

void TestMakeDemo::picturesDiffer()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    QImage a, b;
    QVERIFY(!decodeFile(m_app + QLatin1Char('/') + first, a));
    QVERIFY(!decodeFile(m_app + QLatin1Char('/') + second, b));
    QCOMPARE(a.size(), b.size());
    // Small frames have 64 x 48 = 3072 pixels, so at least 31 of them must differ clearly.
    QVERIFY2(changedShare(a, b) > 0.01, qPrintable(QString::number(changedShare(a, b))));
}

void TestMakeDemo::needsExactlyOneFolder_data()
{
    QTest::addColumn<QStringList>("folders");

    QTest::newRow("none") << QStringList();
    QTest::newRow("two") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
}

void TestMakeDemo::needsExactlyOneFolder()
{
    QFETCH(QStringList, folders);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList arguments;
    // The folders are only named, not created, so the check at the end shows that the refused call
    // made neither of them.
    for (const QString &folder : folders)
        arguments << dir.filePath(folder);
    const Run run = runMakeDemo(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains(QStringLiteral("one folder")));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestMakeDemo::layingAgainKeepsOtherFiles()
{
    // One file of the demo is taken away and a foreign one added: the first must come back, the
    // second must survive. The call succeeds on a library already there, so the refusal without
    // --force is the tool's own.
    const QString removed = m_app + QStringLiteral("/save/2006/run3/picture0.jpg");
    const QString mine = m_app + QStringLiteral("/save/mine.txt");
    QVERIFY(QFile::remove(removed));
    QFile own(mine);
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.close();

    // What --force does: the demo's own files are written again, other files stay.
    QCOMPARE(layDemoLibrary(m_app, [](const QString &) {}, SmallFrames), std::nullopt);
    QVERIFY(QFileInfo::exists(removed));
    QVERIFY(QFileInfo::exists(mine));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here as well.
QTEST_MAIN(TestMakeDemo)
#include "tst_makedemo.moc"
