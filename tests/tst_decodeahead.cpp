#include "decodeahead.h"
#include "player.h"
#include "playerprobe.h"
#include "testframes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Frames prepared ahead on worker threads, seen through the player: whatever happens to
// a frame file between its preparation and its tick, the tick shows what loading the
// file at the tick would show, frame by frame, and nothing prepared for a position the
// player has left.
namespace {

enum class Mode { PlayTick, NextStep, PreviousStep };
enum class Initially { Good, Text, Missing };
enum class Change { None, SameIdentity, RewrittenSameSize, RewrittenSameSecond, Replaced, Removed, ReplacedByText, MadeGood };
// What the tick shows: frame 5's picture, frame 77's (the new content), or nothing new.
enum class Shows { Frame5, Frame77, Nothing };

constexpr int Target = 5;
constexpr int NewContent = 77;
const QByteArray TextBytes = "picture five is text\n";

// JPEG bytes of TestFrames::pictureOf(frame), padded with a comment segment after the
// start marker to exactly `length` bytes.
QByteArray paddedJpeg(int frame, int length)
{
    const QByteArray jpeg = encodeJpeg(TestFrames::pictureOf(frame));
    const int comment = length - int(jpeg.size());
    if (comment < 4)
        return {};
    QByteArray segment("\xff\xfe", 2);
    segment.append(char((comment - 2) >> 8)).append(char((comment - 2) & 0xff));
    segment.append(QByteArray(comment - 4, 'x'));
    return jpeg.left(2) + segment + jpeg.mid(2);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}

Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(Initially)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Shows)

class tst_DecodeAhead : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileChangedBeforeItsTick_data();
    void fileChangedBeforeItsTick();
    void clipFolderChangedWhileInUse_data();
    void clipFolderChangedWhileInUse();
    void nothingPreparedForAnOldPosition_data();
    void nothingPreparedForAnOldPosition();
    void playShowsTheSameWithAndWithoutWorkers();
    void oneBoxPerFailingTick();
    void playServesNearlyEveryTickAhead();
    void noJobForAnOldPosition_data();
    void noJobForAnOldPosition();
    void fetchHandsOutTheFrameAskedFor();
    void decoderTurns_data();
    void decoderTurns();
    void readsAheadWaitingForDecoders_data();
    void readsAheadWaitingForDecoders();
    void picturesHandedBackWhileTheTickTakesOne();

private:
    QString clip() const { return m_dir->filePath(QStringLiteral("clip")); }
    QString framePath(int frame) const { return clip() + QStringLiteral("/picture%1.jpg").arg(frame); }
    void goTo(int frame);
    // Plays with the timer running but its ticks given by hand: no event loop runs here.
    void startPlay();
    bool apply(Change change);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PlayerProbe> m_probe;
};

void tst_DecodeAhead::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_probe = std::make_unique<PlayerProbe>(m_dir->path());
    QVERIFY(m_probe->insight().decodesAhead());
}

void tst_DecodeAhead::cleanup()
{
    m_probe.reset();
    m_dir.reset();
}

void tst_DecodeAhead::goTo(int frame)
{
    while (m_probe->state().CurrentFrame < frame)
        m_probe->player().next();
    while (m_probe->state().CurrentFrame > frame)
        m_probe->player().previous();
    QVERIFY(m_probe->settle());
}

void tst_DecodeAhead::startPlay()
{
    m_probe->player().play();
    QVERIFY(m_probe->player().isPlaying());
    m_probe->timer()->stop(); // the ticks are given by hand from here
}

bool tst_DecodeAhead::apply(Change change)
{
    const QString path = framePath(Target);
    switch (change) {
    case Change::None:
        return true;
    case Change::SameIdentity:
    case Change::RewrittenSameSize:
    case Change::RewrittenSameSecond: {
#ifdef Q_OS_UNIX
        struct stat before;
        if (::stat(QFile::encodeName(path).constData(), &before) != 0)
            return false;
        if (!writeFile(path, paddedJpeg(NewContent, int(before.st_size))))
            return false;
        if (change == Change::RewrittenSameSize) {
            // A clock that ticks coarsely could give the rewrite the same time; one second on is a new time.
            const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
            return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
        }
        if (change == Change::RewrittenSameSecond) {
            // Half a second apart within the same whole second: only the fraction tells the two apart.
            const long half = 500'000'000;
            const long nanoseconds = before.st_mtim.tv_nsec < half ? before.st_mtim.tv_nsec + half : before.st_mtim.tv_nsec - half;
            const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec, nanoseconds}};
            return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
        }
        // Same device, inode, size and time: to the player it is the file it read.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
#elif defined(Q_OS_WIN)
        const auto name = reinterpret_cast<const wchar_t *>(path.utf16());
        const auto lastWrite = [&](FILETIME *time, bool set) {
            const HANDLE file = CreateFileW(name, set ? FILE_WRITE_ATTRIBUTES : FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                return false;
            const bool done = set ? SetFileTime(file, nullptr, nullptr, time) : GetFileTime(file, nullptr, nullptr, time);
            CloseHandle(file);
            return done;
        };
        FILETIME before;
        const qint64 size = QFileInfo(path).size();
        if (!lastWrite(&before, false) || !writeFile(path, paddedJpeg(NewContent, int(size))))
            return false;
        if (change == Change::RewrittenSameSize || change == Change::RewrittenSameSecond) {
            // One second on, or half a second apart within the same second (FILETIME counts 100 ns).
            const ULONGLONG second = 10'000'000, half = second / 2;
            ULARGE_INTEGER later{{before.dwLowDateTime, before.dwHighDateTime}};
            if (change == Change::RewrittenSameSize)
                later.QuadPart += second;
            else
                later.QuadPart = later.QuadPart % second < half ? later.QuadPart + half : later.QuadPart - half;
            FILETIME time{later.LowPart, later.HighPart};
            return lastWrite(&time, true);
        }
        // Same volume, file index, size and time: to the player it is the file it read.
        return lastWrite(&before, true);
#else
        return false;
#endif
    }
    case Change::Replaced: {
        const QString other = clip() + QStringLiteral("/new.jpg");
        return writeJpeg(other, TestFrames::pictureOf(NewContent)) && QFile::remove(path) && QFile::rename(other, path);
    }
    case Change::Removed:
        return QFile::remove(path);
    case Change::ReplacedByText:
        return QFile::remove(path) && TestFrames::writeFrameBytes(clip(), Target, TextBytes);
    case Change::MadeGood:
        QFile::remove(path);
        return writeJpeg(path, TestFrames::pictureOf(NewContent));
    }
    return false;
}

void tst_DecodeAhead::fileChangedBeforeItsTick_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Initially>("initially");
    QTest::addColumn<Change>("change");
    QTest::addColumn<Shows>("shows");
    QTest::addColumn<bool>("fails");
    struct Case
    {
        const char *name;
        Initially initially;
        Change change;
        Shows shows;
        bool fails;
    };
    const Case cases[] = {
        {"unchanged", Initially::Good, Change::None, Shows::Frame5, false},
        {"rewritten, identity kept: the prepared picture", Initially::Good, Change::SameIdentity, Shows::Frame5, false},
        {"rewritten in place, same size, new time", Initially::Good, Change::RewrittenSameSize, Shows::Frame77, false},
        {"rewritten in place, same size, within the same second", Initially::Good, Change::RewrittenSameSecond, Shows::Frame77, false},
        {"replaced by another file", Initially::Good, Change::Replaced, Shows::Frame77, false},
        {"removed: skipped", Initially::Good, Change::Removed, Shows::Nothing, false},
        {"replaced by text: its box", Initially::Good, Change::ReplacedByText, Shows::Nothing, true},
        {"text, unchanged: its box", Initially::Text, Change::None, Shows::Nothing, true},
        {"text, then a picture", Initially::Text, Change::MadeGood, Shows::Frame77, false},
        {"missing, then there", Initially::Missing, Change::MadeGood, Shows::Frame77, false},
    };
    const std::pair<Mode, const char *> modes[] = {
        {Mode::PlayTick, "tick"}, {Mode::NextStep, "next"}, {Mode::PreviousStep, "previous"}};
    for (const auto &[mode, modeName] : modes) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", modeName, c.name) << mode << c.initially << c.change << c.shows << c.fails;
        }
    }
}

void tst_DecodeAhead::fileChangedBeforeItsTick()
{
    QFETCH(Mode, mode);
    QFETCH(Initially, initially);
    QFETCH(Change, change);
    QFETCH(Shows, shows);
    QFETCH(bool, fails);

    QVERIFY(TestFrames::writeFrames(clip(), 0, 9));
    // Room for the new content to be written over it at the same size.
    if (initially == Initially::Good)
        QVERIFY(writeFile(framePath(Target), paddedJpeg(Target, 2000)));
    if (initially == Initially::Text)
        QVERIFY(TestFrames::writeFrameBytes(clip(), Target, TextBytes));
    if (initially == Initially::Missing)
        QVERIFY(QFile::remove(framePath(Target)));
    m_probe->open(QStringLiteral("clip"));

    // The frame before the target is on show, and the target prepared as the next one.
    const int before = mode == Mode::PreviousStep ? Target + 1 : Target - 1;
    if (mode == Mode::PreviousStep)
        goTo(Target + 2);
    goTo(before);
    if (mode == Mode::PlayTick)
        startPlay();
    m_probe->insight().waitForFramesAhead();
    QVERIFY(TestFrames::shows(m_probe->picture, before));

    QVERIFY(apply(change));
    m_probe->said.clear();
    m_probe->errors.clear();
    const int shown = m_probe->framesShown;
    switch (mode) {
    case Mode::PlayTick: m_probe->player().TimerPlayTimer(); break;
    case Mode::NextStep: m_probe->player().next(); break;
    case Mode::PreviousStep: m_probe->player().previous(); break;
    }
    QVERIFY(m_probe->settle());

    // The counters first, then the picture or the box, or nothing for a missing file.
    QStringList said{"show", "play"};
    if (fails)
        said << "failed";
    else if (shows != Shows::Nothing)
        said << "frame";
    QCOMPARE(m_probe->said, said);
    QCOMPARE(m_probe->showText, QStringLiteral("Show: %1").arg(Target));
    QCOMPARE(m_probe->state().CurrentFrame, Target);
    switch (shows) {
    case Shows::Frame5: QVERIFY(TestFrames::shows(m_probe->picture, Target)); break;
    case Shows::Frame77: QVERIFY(TestFrames::shows(m_probe->picture, NewContent)); break;
    case Shows::Nothing:
        QCOMPARE(m_probe->framesShown, shown);
        QVERIFY(TestFrames::shows(m_probe->picture, before));
        break;
    }
    if (fails) {
        QCOMPARE(m_probe->errors, QStringList{QDir::toNativeSeparators(framePath(Target)) + ": Not a JPEG file: starts with 0x70 0x69"});
    } else {
        QCOMPARE(m_probe->errors, QStringList());
    }
    QCOMPARE(m_probe->picture.size(), QSize(649, 531));
}

void tst_DecodeAhead::clipFolderChangedWhileInUse_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("replaced");
    const std::pair<Mode, const char *> modes[] = {{Mode::PlayTick, "tick"}, {Mode::NextStep, "next"}};
    for (const auto &[mode, modeName] : modes) {
        QTest::addRow("%s: renamed", modeName) << mode << false;
        QTest::addRow("%s: replaced by another clip", modeName) << mode << true;
    }
}

// The clip's folder is renamed, or replaced by another of the same name, while its frames are
// asked for and read ahead: within a few frames asked for after it, the frames are those its
// path leads to now (none, or the other clip's), however the folder was held before.
void tst_DecodeAhead::clipFolderChangedWhileInUse()
{
    QFETCH(Mode, mode);
    QFETCH(bool, replaced);
    QVERIFY(TestFrames::writeFrames(clip(), 0, 12));
    m_probe->open(QStringLiteral("clip"));
    goTo(2);
    if (mode == Mode::PlayTick)
        startPlay();
    m_probe->insight().waitForFramesAhead();

    QVERIFY(QDir().rename(clip(), m_dir->filePath(QStringLiteral("renamed"))));
    if (replaced) {
        QVERIFY(QDir().mkpath(clip()));
        for (int frame = 0; frame <= 12; ++frame)
            QVERIFY(writeJpeg(framePath(frame), TestFrames::pictureOf(NewContent)));
    }
    const auto move = [&] {
        if (mode == Mode::PlayTick)
            m_probe->player().TimerPlayTimer();
        else
            m_probe->player().next();
        QVERIFY(m_probe->settle());
        m_probe->insight().waitForFramesAhead();
    };
    // The frames asked for until the folder is opened anew, and the one after that, may
    // come from the folder as it was held.
    const int followedAt = 3 + FolderHold::LookAgainEvery + 1;
    for (int frame = 3; frame < followedAt; ++frame)
        move();
    const int shown = m_probe->framesShown;
    const QImage before = m_probe->picture;
    for (int frame = followedAt; frame <= followedAt + 1; ++frame) {
        move();
        QCOMPARE(m_probe->showText, QStringLiteral("Show: %1").arg(frame));
        if (replaced) {
            QVERIFY(TestFrames::shows(m_probe->picture, NewContent));
        } else {
            QCOMPARE(m_probe->framesShown, shown);
            QCOMPARE(m_probe->picture, before);
        }
    }
    QCOMPARE(m_probe->errors, QStringList());
}

using Intervention = std::function<void(PlayerProbe &, const QString &root)>;
Q_DECLARE_METATYPE(Intervention)

void tst_DecodeAhead::nothingPreparedForAnOldPosition_data()
{
    QTest::addColumn<Intervention>("intervene");
    QTest::addColumn<int>("frame");     // CurrentFrame after the next tick
    QTest::addColumn<int>("colour");    // the colour of the picture on show then, as TestFrames::colourOf
    QTest::addColumn<QSize>("size");    // and its size
    QTest::addColumn<bool>("playing");  // after the tick

    // A play from 0 with frames 1 to 4 prepared, at frame 0 of "clip" (colours 0 to 9).
    // "other" holds the same numbers in colours 100 on, "save" in 200 on, "temp" in 300 on.
    const QSize display(649, 531);
    QTest::newRow("nothing: frame 1") << Intervention([](PlayerProbe &, const QString &) {}) << 1 << 1 << display << true;
    QTest::newRow("a new clip plays on from its frame 0")
        << Intervention([](PlayerProbe &probe, const QString &) { probe.open(QStringLiteral("other")); }) << 1 << 101 << display << true;
    QTest::newRow("folder dialog open: the library")
        << Intervention([](PlayerProbe &probe, const QString &) { probe.player().lookInLibrary(); }) << 1 << 201 << display << true;
    QTest::newRow("folder dialog cancelled: temp")
        << Intervention([](PlayerProbe &probe, const QString &) { probe.player().lookInTemp(); }) << 1 << 301 << display << true;
    QTest::newRow("a frame missing in the library: nothing new")
        << Intervention([](PlayerProbe &probe, const QString &root) {
               QFile::remove(root + QStringLiteral("/save/picture1.jpg"));
               probe.player().lookInLibrary();
           })
        << 1 << 0 << display << true;
    QTest::newRow("stepped on while playing")
        << Intervention([](PlayerProbe &probe, const QString &) { probe.player().next(); probe.player().next(); }) << 3 << 3 << display << true;
    QTest::newRow("stepped back while playing")
        << Intervention([](PlayerProbe &probe, const QString &) {
               probe.player().next();
               probe.player().previous();
               probe.player().previous();
           })
        << 0 << 0 << display << true;
    QTest::newRow("first frame set at 7, then first")
        << Intervention([](PlayerProbe &probe, const QString &) {
               for (int i = 0; i < 7; ++i)
                   probe.player().next();
               probe.player().setFirst();
               probe.player().first();
           })
        << 8 << 8 << display << true;
    QTest::newRow("last frame: the play ends")
        << Intervention([](PlayerProbe &probe, const QString &) { probe.player().last(); }) << 549 << 0 << display << false;
    QTest::newRow("paused and played again")
        << Intervention([](PlayerProbe &probe, const QString &) {
               probe.player().pause();
               probe.player().play();
               probe.timer()->stop(); // the ticks are given by hand
           })
        << 1 << 1 << display << true;
    QTest::newRow("display resized")
        << Intervention([](PlayerProbe &probe, const QString &) { probe.player().setCoverSize({320, 200}); }) << 1 << 1 << QSize(320, 200) << true;
}

void tst_DecodeAhead::nothingPreparedForAnOldPosition()
{
    QFETCH(Intervention, intervene);
    const QString root = m_dir->path();
    const auto writeColoured = [](const QString &folder, int offset) {
        if (!QDir().mkpath(folder))
            return false;
        for (int frame = -1; frame <= 9; ++frame) {
            if (!writeJpeg(folder + QStringLiteral("/picture%1.jpg").arg(frame), TestFrames::pictureOf(frame + offset)))
                return false;
        }
        return true;
    };
    QVERIFY(TestFrames::writeFrames(clip(), 0, 9));
    QVERIFY(writeColoured(root + QStringLiteral("/other"), 100));
    QVERIFY(writeColoured(root + QStringLiteral("/save"), 200));
    QVERIFY(writeColoured(root + QStringLiteral("/temp"), 300));
    m_probe->open(QStringLiteral("clip"));
    startPlay();
    m_probe->insight().waitForFramesAhead();

    intervene(*m_probe, root);
    QVERIFY(m_probe->settle());
    // Whatever the workers were given before, they have it ready now.
    m_probe->insight().waitForFramesAhead();
    QVERIFY(m_probe->tick());

    QTEST(m_probe->state().CurrentFrame, "frame");
    QFETCH(int, colour);
    QVERIFY2(TestFrames::shows(m_probe->picture, colour), qPrintable(QStringLiteral("not colour %1").arg(colour)));
    QTEST(m_probe->picture.size(), "size");
    QTEST(m_probe->player().isPlaying(), "playing");
    QCOMPARE(m_probe->errors, QStringList());
}

// A whole play of 500 frames over gaps, failing frames and a clip that ends early says
// the same, in the same order, frame by frame, with decode-ahead and without.
void tst_DecodeAhead::playShowsTheSameWithAndWithoutWorkers()
{
    QVERIFY(TestFrames::writeFrames(clip(), 0, 60));
    for (const int gap : {10, 11, 12, 40})
        QVERIFY(QFile::remove(framePath(gap)));
    for (const int bad : {20, 30, 31})
        QVERIFY(TestFrames::writeFrameBytes(clip(), bad, "bad"));

    QStringList seen[2];
    for (const bool ahead : {false, true}) {
        PlayerProbe probe(m_dir->path());
        probe.insight().setDecodeAhead(ahead);
        QCOMPARE(probe.insight().decodesAhead(), ahead);
        probe.open(QStringLiteral("clip"));
        probe.player().play();
        probe.timer()->stop(); // the ticks are given by hand from here
        QStringList &log = seen[ahead];
        while (probe.player().isPlaying()) {
            probe.said.clear();
            const int shown = probe.framesShown;
            const int failed = int(probe.errors.size());
            QVERIFY(probe.tick());
            QString picture = QStringLiteral("-");
            for (int frame = 0; frame <= 60 && probe.framesShown != shown; ++frame) {
                if (TestFrames::shows(probe.picture, frame))
                    picture = QString::number(frame);
            }
            log << probe.said.join(',') + ' ' + probe.showText + ' ' + probe.playText + ' ' + picture + ' '
                    + probe.errors.mid(failed).join('|');
        }
    }
    QCOMPARE(seen[0].size(), 500); // 499 ticks that move, the one that ends the play
    QCOMPARE(seen[1], seen[0]);
}

// Every failing frame of a play opens its box at its own tick, once.
void tst_DecodeAhead::oneBoxPerFailingTick()
{
    QVERIFY(TestFrames::writeFrames(clip(), 0, 12));
    for (const int bad : {3, 4, 9})
        QVERIFY(TestFrames::writeFrameBytes(clip(), bad, "bad"));
    m_probe->open(QStringLiteral("clip"));
    startPlay();
    for (int tick = 1; tick <= 12; ++tick) {
        m_probe->insight().waitForFramesAhead();
        const qsizetype before = m_probe->errors.size();
        QVERIFY(m_probe->tick());
        const bool bad = tick == 3 || tick == 4 || tick == 9;
        QCOMPARE(m_probe->errors.size(), before + (bad ? 1 : 0));
        if (bad)
            QVERIFY(m_probe->errors.last().startsWith(QDir::toNativeSeparators(framePath(tick)) + ": "));
        else
            QVERIFY(TestFrames::shows(m_probe->picture, tick));
    }
    QCOMPARE(m_probe->errors.size(), 3);
}

// With the workers on, a play of 500 good frames finds nearly every frame ready at its
// tick: only the first ticks may come before the workers. The ticks come back to back,
// so a tick whose frame is still being prepared waits for it rather than decoding again.
void tst_DecodeAhead::playServesNearlyEveryTickAhead()
{
    QVERIFY(TestFrames::writeFrames(clip(), 0, 499));
    m_probe->open(QStringLiteral("clip"));
    startPlay();
    PlayerInsight insight = m_probe->insight();
    QStringList notServed;
    int lastNotServed = 0;
    for (int tick = 1; m_probe->player().isPlaying(); ++tick) {
        const int served = insight.ticksServedAhead();
        QVERIFY(m_probe->tick());
        if (m_probe->player().isPlaying() && insight.ticksServedAhead() == served) {
            notServed << QString::number(tick);
            lastNotServed = tick;
        }
    }
    QCOMPARE(m_probe->errors, QStringList());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 499"));
    QCOMPARE(insight.ticks(), 499);
    const int firstFew = 2;
    QVERIFY2(lastNotServed <= firstFew, qPrintable(QStringLiteral("ticks not served ahead: ") + notServed.join(QLatin1Char(' '))));
    QCOMPARE(insight.ticksServedAhead(), 499 - int(notServed.size()));
}

void tst_DecodeAhead::noJobForAnOldPosition_data()
{
    QTest::addColumn<Intervention>("intervene");
    QTest::addColumn<QString>("folder"); // where every job must be now
    QTest::addColumn<QList<int>>("frames"); // the frames wanted, in order

    // Stepping forward to frame 5 of "clip", or playing from frame 0 of it.
    const auto stepTo5 = [](PlayerProbe &probe) {
        for (int i = 0; i < 5; ++i)
            probe.player().next();
    };
    const auto playing = [](PlayerProbe &probe) {
        probe.player().play();
        // Ticks of the timer while the answers are waited for would move the position on.
        probe.timer()->stop();
    };
    const QString clip = QStringLiteral("clip");
    const QString other = QStringLiteral("other");
    QTest::newRow("stepping: the next frame") << Intervention([=](PlayerProbe &probe, const QString &) { stepTo5(probe); })
                                              << clip << QList<int>{6};
    QTest::newRow("stepping back: the frame before")
        << Intervention([=](PlayerProbe &probe, const QString &) {
               stepTo5(probe);
               probe.player().previous();
           })
        << clip << QList<int>{3};
    QTest::newRow("stepping, then a new clip: its frame 1")
        << Intervention([=](PlayerProbe &probe, const QString &) {
               stepTo5(probe);
               probe.player().previous();
               probe.open(QStringLiteral("other"));
           })
        << other << QList<int>{1};
    QTest::newRow("stepping back, then first: forward from there")
        << Intervention([=](PlayerProbe &probe, const QString &) {
               stepTo5(probe);
               probe.player().setFirst();
               probe.player().previous();
               probe.player().previous();
               probe.player().first();
           })
        << clip << QList<int>{6};
    QTest::newRow("stepping back, then 20 s back: forward from there")
        << Intervention([=](PlayerProbe &probe, const QString &) {
               probe.player().last();
               probe.player().previous();
               probe.player().back20();
           })
        << clip << QList<int>{50};
    QTest::newRow("stepping, then last: back from there")
        << Intervention([=](PlayerProbe &probe, const QString &) {
               stepTo5(probe);
               probe.player().last();
           })
        << clip << QList<int>{548};
    QTest::newRow("playing: the next frames of the play") << Intervention([=](PlayerProbe &probe, const QString &) { playing(probe); })
                                                          << clip << QList<int>{};
    QTest::newRow("playing, then a new clip")
        << Intervention([=](PlayerProbe &probe, const QString &) {
               playing(probe);
               probe.open(QStringLiteral("other"));
           })
        << other << QList<int>{};
    QTest::newRow("playing, then last: the play ends at the next tick")
        << Intervention([=](PlayerProbe &probe, const QString &) {
               playing(probe);
               probe.player().last();
           })
        << clip << QList<int>{};
    QTest::newRow("playing, then paused at 0: the next frame")
        << Intervention([=](PlayerProbe &probe, const QString &) {
               playing(probe);
               probe.player().pause();
           })
        << clip << QList<int>{1};
}

// After a move the workers hold jobs for the new position only: nothing for the old one
// stays queued, in the making or ready.
void tst_DecodeAhead::noJobForAnOldPosition()
{
    QFETCH(Intervention, intervene);
    QFETCH(QString, folder);
    QFETCH(QList<int>, frames);
    QVERIFY(TestFrames::writeFrames(clip(), 0, 9));
    QVERIFY(TestFrames::writeFrames(m_dir->filePath(QStringLiteral("other")), 0, 9));
    m_probe->open(QStringLiteral("clip"));
    PlayerInsight insight = m_probe->insight();
    // Each move below leaves jobs behind for the workers to be dropped by the next.
    insight.waitForFramesAhead();

    intervene(*m_probe, m_dir->path());
    QVERIFY(m_probe->settle());

    const std::vector<QString> pending = insight.pendingFrames();
    QStringList wanted;
    for (const QString &path : pending)
        wanted << QDir::fromNativeSeparators(path);
    const QString folderPath = m_dir->filePath(folder) + QLatin1Char('/');
    if (m_probe->player().isPlaying() && m_probe->state().CurrentFrame < 549) {
        // A play wants the frames after the one on show, in order, one per worker and a few more.
        QVERIFY(!wanted.isEmpty());
        for (int i = 0; i < wanted.size(); ++i)
            QCOMPARE(wanted[i], folderPath + QStringLiteral("picture%1.jpg").arg(m_probe->state().CurrentFrame + 1 + i));
        return;
    }
    QStringList expected;
    for (int frame : frames)
        expected << folderPath + QStringLiteral("picture%1.jpg").arg(frame);
    QCOMPARE(wanted, expected);
}

// The workers hand out the frame the player asks for, whichever of the wanted ones it is,
// and keep the others; a frame not wanted, or wanted for another size, is prepared anew.
void tst_DecodeAhead::fetchHandsOutTheFrameAskedFor()
{
    QVERIFY(TestFrames::writeFrames(clip(), 0, 2));
    const QSize cover(64, 48);
    DecodeAhead ahead(2);
    ahead.want({framePath(0), framePath(1), framePath(2)}, cover);
    ahead.waitUntilReady();

    // The answer comes on this thread, from its event loop.
    const auto fetched = [&](int frame, QSize size) {
        std::optional<std::pair<PreparedFrame, bool>> answer;
        ahead.fetch(framePath(frame), size, [&](PreparedFrame prepared, bool servedAhead) { answer.emplace(std::move(prepared), servedAhead); });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }))
            answer.emplace(PreparedFrame{}, false);
        return std::move(*answer);
    };
    const auto [middle, middleAhead] = fetched(1, cover);
    QVERIFY(middleAhead);
    QCOMPARE(middle.status, FrameLoader::Status::Loaded);
    QCOMPARE(middle.file, fileIdentityAt(framePath(1)));
    QVERIFY(TestFrames::shows(middle.picture, 1));
    QCOMPARE(ahead.pending(), (std::vector<QString>{framePath(0), framePath(2)}));

    const auto [again, againAhead] = fetched(1, cover);
    QVERIFY(!againAhead);
    QVERIFY(TestFrames::shows(again.picture, 1));
    const auto [smaller, smallerAhead] = fetched(0, QSize(32, 24));
    QVERIFY(!smallerAhead);
    QCOMPARE(smaller.picture.size(), QSize(32, 24));
    QCOMPARE(ahead.pending(), (std::vector<QString>{framePath(0), framePath(2)}));

    const auto [last, lastAhead] = fetched(2, cover);
    QVERIFY(lastAhead && TestFrames::shows(last.picture, 2));
    QCOMPARE(ahead.pending(), std::vector<QString>{framePath(0)});
}

void tst_DecodeAhead::decoderTurns_data()
{
    QTest::addColumn<bool>("now");
    QTest::addColumn<int>("free");
    QTest::addColumn<int>("nowWaiting");
    QTest::addColumn<bool>("starts");
    QTest::newRow("asked for, a decoder free") << true << 1 << 1 << true;
    QTest::newRow("asked for, others asked for wait too") << true << 2 << 3 << true;
    QTest::newRow("asked for, none free") << true << 0 << 1 << false;
    QTest::newRow("wanted ahead, a decoder free") << false << 1 << 0 << true;
    QTest::newRow("wanted ahead, while one asked for waits") << false << 3 << 1 << false;
    QTest::newRow("wanted ahead, none free") << false << 0 << 0 << false;
}

// A frame asked for takes the next free decoder before any frame wanted ahead.
void tst_DecodeAhead::decoderTurns()
{
    QFETCH(bool, now);
    QFETCH(int, free);
    QFETCH(int, nowWaiting);
    QFETCH(bool, starts);
    QCOMPARE(DecoderPool::mayStart(now, free, nowWaiting), starts);
}

void tst_DecodeAhead::readsAheadWaitingForDecoders_data()
{
    QTest::addColumn<int>("undecoded");
    QTest::addColumn<int>("decoders");
    QTest::addColumn<bool>("starts");
    QTest::newRow("nothing waits") << 0 << 2 << true;
    QTest::newRow("as many as decoders") << 2 << 2 << true;
    QTest::newRow("one more") << 3 << 2 << true;
    QTest::newRow("two more: enough") << 4 << 2 << false;
    QTest::newRow("eight decoders, nine wait") << 9 << 8 << true;
    QTest::newRow("eight decoders, ten wait") << 10 << 8 << false;
}

// Files read ahead wait for a decoder a few at a time: a file read and not decoded holds its
// memory for nothing, and a decoder that is done finds the next file read all the same.
void tst_DecodeAhead::readsAheadWaitingForDecoders()
{
    QFETCH(int, undecoded);
    QFETCH(int, decoders);
    QFETCH(bool, starts);
    QCOMPARE(DecodeAhead::readAheadMayStart(undecoded, decoders), starts);
}

// A worker that finishes a job no longer wanted hands its picture back for reuse while
// the player takes a spare picture for a frame it prepares itself: the two meet only
// under the workers' lock. Played many times over, so that the ThreadSanitizer run sees
// them meet; the plain run checks that every jump still shows its frame.
void tst_DecodeAhead::picturesHandedBackWhileTheTickTakesOne()
{
    QVERIFY(TestFrames::writeFrames(clip(), 0, 2, QSize(640, 480)));
    m_probe->open(QStringLiteral("clip"));
    for (int round = 0; round < 150; ++round) {
        m_probe->player().next();  // frame 1 on show, frame 2 wanted ahead
        m_probe->player().last();  // frame 2 dropped; 549 is not there
        m_probe->player().first(); // frame 0, asked for with a spare picture
        QVERIFY(m_probe->settle());
        QVERIFY(TestFrames::shows(m_probe->picture, 0));
    }
    QCOMPARE(m_probe->errors, QStringList());
}

QTEST_MAIN(tst_DecodeAhead)
#include "tst_decodeahead.moc"
