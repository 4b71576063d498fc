#include "player.h"
#include "playerprobe.h"
#include "testframes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using Command = void (Player::*)();
Q_DECLARE_METATYPE(Command)

// The player on its own: commands, guards, the play timer, opening a video and what
// it says to the window, in which order.
class tst_Player : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsInTemp();
    void failedGuardSaysNothing_data();
    void failedGuardSaysNothing();
    void lastFrameFromAnywhere();
    void setAndPlayStopsAt536();
    void playAfterLastFrameStopsAtOnce();
    void playTwiceKeepsTheRhythm();
    void stepWhilePlayingMovesThePlayOn();
    void openVideoWhileFirstFrameIsSet();
    void openVideoLeavesTheTimerAlone();
    void gapKeepsTheLastPicture();
    void failedFrameEndsTheStepAfterTheCounters();
    void failedFrameZeroKeepsThePlayText();
    void playGoesOnAfterAFailedTick();
    void recordCountMovesTwentySecondsForward();
    void jumpRightAfterOpeningUsesTheNewCount_data();
    void jumpRightAfterOpeningUsesTheNewCount();
    void folderDialogPaths();
    void idlePlayerJoinsItsWorkers_data();
    void idlePlayerJoinsItsWorkers();

private:
    QString clip() const { return m_dir->filePath(QStringLiteral("clip")); }
    void openClip(int first, int last);
    void goTo(int frame);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PlayerProbe> m_probe;
};

void tst_Player::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_probe = std::make_unique<PlayerProbe>(m_dir->path());
}

void tst_Player::cleanup()
{
    m_probe.reset();
    m_dir.reset();
}

void tst_Player::openClip(int first, int last)
{
    QVERIFY(TestFrames::writeFrames(clip(), first, last));
    m_probe->open(QStringLiteral("clip"));
}

// Steps with next or previous from wherever the player is to `frame`.
void tst_Player::goTo(int frame)
{
    while (m_probe->state().CurrentFrame < frame)
        m_probe->player().next();
    while (m_probe->state().CurrentFrame > frame)
        m_probe->player().previous();
    QCOMPARE(m_probe->state().CurrentFrame, frame);
    QVERIFY(m_probe->settle());
}

void tst_Player::startsInTemp()
{
    const PlayerState &state = m_probe->state();
    const QString appPath = QDir::toNativeSeparators(m_dir->path()) + QDir::separator();
    QCOMPARE(state.AppPath, appPath);
    QCOMPARE(state.VideoPath, appPath + "temp" + QDir::separator());
    QCOMPARE(state.PictureExt, QStringLiteral(".jpg"));
    QCOMPARE(state.JumpFrames, 499);
    QVERIFY(!m_probe->player().isPlaying());

    // Before any video the commands already step through "temp".
    QVERIFY(TestFrames::writeFrames(m_dir->filePath("temp"), 0, 3));
    m_probe->player().next();
    m_probe->player().next();
    QVERIFY(m_probe->settle());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 2"));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 3"));
    QVERIFY(TestFrames::shows(m_probe->picture, 2));
    QCOMPARE(m_probe->controlsEnabled, 0);

    m_probe->player().ResetPlayer();
    QCOMPARE(state.CurrentFrame, 2);
}

void tst_Player::failedGuardSaysNothing_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<Command>("command");
    QTest::newRow("previous at -20") << -20 << &Player::previous;
    QTest::newRow("next at 549") << 549 << &Player::next;
    QTest::newRow("20 s back at 499") << 499 << &Player::back20;
    QTest::newRow("20 s forward in a short clip") << 10 << &Player::forward20;
}

void tst_Player::failedGuardSaysNothing()
{
    QFETCH(int, frame);
    QFETCH(Command, command);
    openClip(0, 0);
    goTo(frame);
    m_probe->said.clear();
    (m_probe->player().*command)();
    QCOMPARE(m_probe->state().CurrentFrame, frame);
    QCOMPARE(m_probe->said, QStringList());
}

void tst_Player::lastFrameFromAnywhere()
{
    openClip(0, 0);
    goTo(40);
    m_probe->player().setFirst();
    m_probe->player().last();
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 549"));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 510"));
    m_probe->player().first();
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 40"));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 1"));
}

void tst_Player::setAndPlayStopsAt536()
{
    openClip(530, 536);
    goTo(37);
    m_probe->said.clear();
    m_probe->player().setFirst();
    // Set neither reloads the picture nor touches "Show:".
    QCOMPARE(m_probe->said, QStringList{"play"});
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 1"));
    QCOMPARE(m_probe->state().FirstFrame, 37);

    m_probe->player().play();
    QVERIFY(m_probe->player().isPlaying());
    m_probe->timer()->stop(); // the ticks are driven by hand from here
    for (int tick = 1; tick <= 499; ++tick)
        QVERIFY(m_probe->tick());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 536"));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 500"));
    QVERIFY(TestFrames::shows(m_probe->picture, 536));

    m_probe->timer()->start();
    m_probe->said.clear();
    m_probe->player().TimerPlayTimer();
    QVERIFY(!m_probe->player().isPlaying());
    QCOMPARE(m_probe->state().CurrentFrame, 536);
    QCOMPARE(m_probe->said, QStringList());
}

void tst_Player::playAfterLastFrameStopsAtOnce()
{
    openClip(0, 0);
    goTo(37);
    m_probe->player().setFirst();
    m_probe->player().last();
    m_probe->player().play();
    m_probe->said.clear();
    m_probe->player().TimerPlayTimer();
    QVERIFY(!m_probe->player().isPlaying());
    QCOMPARE(m_probe->said, QStringList());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 549"));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 513"));
}

void tst_Player::playTwiceKeepsTheRhythm()
{
    QTimer *timer = m_probe->timer();
    QCOMPARE(timer->intervalAsDuration(), PlayInterval);
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    m_probe->player().play();
    // Once part of the interval has gone, a second play must not start a fresh 40 ms.
    // No event is processed between the two checks, so no tick can come between them.
    QTRY_VERIFY(timer->remainingTime() <= 20);
    m_probe->player().play();
    QVERIFY(timer->isActive());
    QVERIFY(timer->remainingTime() <= 20);
    m_probe->player().pause();
    QVERIFY(!m_probe->player().isPlaying());
}

void tst_Player::stepWhilePlayingMovesThePlayOn()
{
    openClip(0, 20);
    m_probe->player().play();
    m_probe->timer()->stop(); // the ticks are driven by hand from here
    m_probe->player().next();
    m_probe->player().next();
    QVERIFY(m_probe->tick());
    QCOMPARE(m_probe->state().CurrentFrame, 3);
    QVERIFY(m_probe->player().isPlaying());
    QVERIFY(TestFrames::shows(m_probe->picture, 3));
}

void tst_Player::openVideoWhileFirstFrameIsSet()
{
    openClip(0, 0);
    goTo(40);
    m_probe->player().setFirst();
    m_probe->said.clear();
    m_probe->open(QStringLiteral("clip"));
    QCOMPARE(m_probe->said, QStringList({"show", "controls", "record", "frame", "play"}));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 1"));
    // "Show:" names the frame on show, whatever frame the old clip was at.
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 0"));
    QCOMPARE(m_probe->state().FirstFrame, 40);
    QCOMPARE(m_probe->state().CurrentFrame, 0);
    m_probe->player().next();
    QCOMPARE(m_probe->playText, QStringLiteral("Play: -38"));
}

void tst_Player::openVideoLeavesTheTimerAlone()
{
    openClip(0, 3);
    m_probe->player().play();
    m_probe->open(QStringLiteral("clip"));
    QVERIFY(m_probe->player().isPlaying());
    m_probe->player().pause();
    m_probe->open(QStringLiteral("clip"));
    QVERIFY(!m_probe->player().isPlaying());
}

void tst_Player::gapKeepsTheLastPicture()
{
    openClip(0, 10);
    goTo(10);
    QVERIFY(TestFrames::shows(m_probe->picture, 10));
    const int shown = m_probe->framesShown;
    m_probe->player().next();
    QVERIFY(m_probe->settle());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 11"));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 12"));
    QCOMPARE(m_probe->framesShown, shown);
    QVERIFY(m_probe->errors.isEmpty());

    // A folder without any frame opens all the same.
    QVERIFY(QDir().mkpath(m_dir->filePath("empty")));
    m_probe->said.clear();
    m_probe->open(QStringLiteral("empty"));
    QCOMPARE(m_probe->said, QStringList({"show", "controls", "record", "play"}));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 1"));
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 0"));
}

void tst_Player::failedFrameEndsTheStepAfterTheCounters()
{
    openClip(0, 6);
    QVERIFY(TestFrames::writeFrameBytes(clip(), 5, "picture five is text\n"));
    goTo(4);
    m_probe->said.clear();
    m_probe->player().next();
    QVERIFY(m_probe->settle());
    QCOMPARE(m_probe->said, QStringList({"show", "play", "failed"}));
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 5"));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 6"));
    QCOMPARE(m_probe->errors, QStringList{QDir::toNativeSeparators(clip() + "/picture5.jpg") + ": Not a JPEG file: starts with 0x70 0x69"});
    QVERIFY(TestFrames::shows(m_probe->picture, 4));
    QCOMPARE(m_probe->state().CurrentFrame, 5);

    m_probe->player().next();
    QVERIFY(m_probe->settle());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 6"));
    QVERIFY(TestFrames::shows(m_probe->picture, 6));
}

void tst_Player::failedFrameZeroKeepsThePlayText()
{
    openClip(1, 3);
    QVERIFY(TestFrames::writeFrameBytes(clip(), 0, "not a picture"));
    goTo(2);
    m_probe->said.clear();
    m_probe->open(QStringLiteral("clip"));
    // The failure ends the opening where it stands: the label keeps its text, while
    // "Show:" already names frame 0, as a step names its frame before loading it.
    QCOMPARE(m_probe->said, QStringList({"show", "controls", "record", "failed"}));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 3"));
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 0"));
    QCOMPARE(m_probe->state().CurrentFrame, 0);
    QVERIFY(TestFrames::shows(m_probe->picture, 2));
}

void tst_Player::playGoesOnAfterAFailedTick()
{
    openClip(0, 4);
    QVERIFY(TestFrames::writeFrameBytes(clip(), 2, "bad"));
    m_probe->player().play();
    m_probe->timer()->stop(); // the ticks are driven by hand from here
    for (int tick = 0; tick < 3; ++tick)
        QVERIFY(m_probe->tick());
    QCOMPARE(m_probe->errors.size(), 1);
    QVERIFY(m_probe->player().isPlaying());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 3"));
    QVERIFY(TestFrames::shows(m_probe->picture, 3));
}

void tst_Player::recordCountMovesTwentySecondsForward()
{
    // Nothing is opened yet: "temp" has no count, so 20 s forward never moves.
    QVERIFY(TestFrames::writeFrames(m_dir->filePath("temp"), 499, 500));
    m_probe->player().forward20();
    QCOMPARE(m_probe->state().CurrentFrame, 0);

    QVERIFY(TestFrames::writeFrames(clip(), 0, 0));
    QVERIFY(TestFrames::writeFrames(clip(), 549, 549));
    m_probe->open(QStringLiteral("clip"));
    QCOMPARE(m_probe->recordText, QStringLiteral("Record: 550"));
    goTo(50);
    m_probe->player().forward20();
    QVERIFY(m_probe->settle());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 549"));
    QVERIFY(TestFrames::shows(m_probe->picture, 549));
    m_probe->player().back20();
    m_probe->player().next();
    m_probe->player().forward20();
    QCOMPARE(m_probe->state().CurrentFrame, 51);
}

void tst_Player::folderDialogPaths()
{
    const QString appPath = m_probe->state().AppPath;
    m_probe->player().lookInLibrary();
    QCOMPARE(m_probe->state().VideoPath, appPath + "save" + QDir::separator());
    m_probe->player().lookInTemp();
    QCOMPARE(m_probe->state().VideoPath, appPath + "temp" + QDir::separator());
    QCOMPARE(m_probe->said, QStringList());
}

void tst_Player::jumpRightAfterOpeningUsesTheNewCount_data()
{
    QTest::addColumn<int>("lastBefore");
    QTest::addColumn<int>("lastOpened");
    QTest::addColumn<int>("expected");
    QTest::newRow("from a long clip to a short one") << 549 << 20 << 0;
    QTest::newRow("from a short clip to a long one") << 20 << 549 << 499;
}

// 20 s forward pressed right after a clip is opened, before its frames have been counted,
// goes by the count of that clip, not of the one before.
void tst_Player::jumpRightAfterOpeningUsesTheNewCount()
{
    QFETCH(int, lastBefore);
    QFETCH(int, lastOpened);
    QFETCH(int, expected);
    QVERIFY(TestFrames::writeFrames(m_dir->filePath("before"), 0, 0));
    QVERIFY(TestFrames::writeFrames(m_dir->filePath("before"), lastBefore, lastBefore));
    QVERIFY(TestFrames::writeFrames(clip(), 0, 0));
    QVERIFY(TestFrames::writeFrames(clip(), lastOpened, lastOpened));
    m_probe->open(QStringLiteral("before"));
    QCOMPARE(m_probe->state().RecordCount, lastBefore + 1);

    // The count comes from a worker, through the event loop: it cannot be in before the press.
    m_probe->player().OpenVideo(clip() + QDir::separator());
    m_probe->player().forward20();
    QVERIFY(m_probe->settle());
    QCOMPARE(m_probe->state().RecordCount, lastOpened + 1);
    QCOMPARE(m_probe->state().CurrentFrame, expected);
    QCOMPARE(m_probe->showText, QStringLiteral("Show: %1").arg(expected));
}

void tst_Player::idlePlayerJoinsItsWorkers_data()
{
    QTest::addColumn<bool>("used");
    QTest::newRow("never asked anything") << false;
    QTest::newRow("after a clip, steps and a play") << true;
}

// A player whose workers have nothing to do waits for each of them to end and joins it:
// threads are let go only when one is stuck in the file system.
void tst_Player::idlePlayerJoinsItsWorkers()
{
    QFETCH(bool, used);
    if (used) {
        openClip(0, 30);
        goTo(3);
        m_probe->player().play();
        m_probe->timer()->stop(); // the ticks are given by hand
        for (int tick = 0; tick < 5; ++tick)
            QVERIFY(m_probe->tick());
        m_probe->player().pause();
        QVERIFY(m_probe->settle());
        m_probe->insight().waitForFramesAhead();
    }
    std::optional<WorkerThreads::Stopped> stopped;
    m_probe->insight().onWorkersStopped([&stopped](WorkerThreads::Stopped told) { stopped = told; });
    m_probe.reset();
    QVERIFY(stopped);
    QVERIFY(stopped->joined > 0);
    QCOMPARE(stopped->letGo, 0);
    // Each thread said it had ended: the stop did not wait out its patience.
    QVERIFY(!stopped->outwaited);
}

QTEST_MAIN(tst_Player)
#include "tst_player.moc"
