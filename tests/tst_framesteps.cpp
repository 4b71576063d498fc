/*
 * Checks the frame steps as pure functions of the player's state: each returns the frame to go to,
 * or nothing when its guard forbids the step. One table drives them all, with the step itself as a
 * column, so a row reads as step, current frame, first frame, record count and expected target.
 * The two steps without a guard return a plain number and are wrapped to fit that table. No player
 * or timer is involved.
 */
#include "framenaming.h"
#include "framesteps.h"
#include "playerstate.h"

#include <QTest>

#include <functional>
#include <limits>

using Step = std::function<std::optional<qint32>(const PlayerState &)>;
// Lets the function type travel through a test data column, which stores its values as meta types.
Q_DECLARE_METATYPE(Step)

class tst_FrameSteps : public QObject
{
    Q_OBJECT

private slots:
    void guards_data();
    void guards();
    void lastAndFirst();
};

void tst_FrameSteps::guards_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<qint32>("current");
    QTest::addColumn<qint32>("first");
    QTest::addColumn<qint32>("recordCount");
    QTest::addColumn<std::optional<qint32>>("target");

    const Step previous = FrameSteps::previous;
    const Step next = FrameSteps::next;
    const Step back20 = FrameSteps::back20;
    const Step forward20 = FrameSteps::forward20;
    const Step tick = FrameSteps::playTick;
    // An empty optional means that the step does nothing; it differs from a target of 0, which is
    // a valid frame.
    const std::optional<qint32> none;
    const qint32 max = std::numeric_limits<qint32>::max();

    QTest::newRow("previous from -19") << previous << -19 << 0 << 0 << std::optional<qint32>(-20);
    QTest::newRow("previous stops at -20") << previous << -20 << 0 << 0 << none;
    QTest::newRow("previous beyond the last frame") << previous << 599 << 0 << 0 << std::optional<qint32>(598);
    QTest::newRow("next from 548") << next << 548 << 0 << 0 << std::optional<qint32>(549);
    QTest::newRow("next stops at 549") << next << 549 << 0 << 0 << none;
    QTest::newRow("next does nothing beyond 549") << next << 599 << 0 << 0 << none;
    QTest::newRow("20 s back needs more than 499") << back20 << 499 << 0 << 0 << none;
    // The jump is 499 frames: 500 - 499 = 1. From 499 the target would be 0, which the guard
    // already refuses.
    QTest::newRow("20 s back from 500") << back20 << 500 << 0 << 0 << std::optional<qint32>(1);
    QTest::newRow("20 s back from 549") << back20 << 549 << 0 << 0 << std::optional<qint32>(50);
    QTest::newRow("20 s back beyond the last frame") << back20 << 599 << 0 << 0 << std::optional<qint32>(100);
    QTest::newRow("20 s forward without frames") << forward20 << 0 << 0 << 0 << none;
    // The target must be below the record count: 50 + 499 = 549 is, with 550 recorded, but 51 +
    // 499 = 550 is not.
    QTest::newRow("20 s forward to the last recorded frame") << forward20 << 50 << 0 << 550 << std::optional<qint32>(549);
    QTest::newRow("20 s forward past the recording") << forward20 << 51 << 0 << 550 << none;
    QTest::newRow("20 s forward from a negative frame") << forward20 << -20 << 0 << 480 << std::optional<qint32>(479);
    QTest::newRow("tick at the first frame") << tick << 37 << 37 << 0 << std::optional<qint32>(38);
    // The play position is current - first + 1: 535 - 37 + 1 = 499 may still advance, while 536
    // gives 500 and stops.
    QTest::newRow("tick reaches play position 500") << tick << 535 << 37 << 0 << std::optional<qint32>(536);
    QTest::newRow("tick stops at the end of the clip") << tick << 536 << 37 << 0 << none;
    QTest::newRow("tick stops beyond the end") << tick << 549 << 37 << 0 << none;
    // The end depends on the position, not on the frame number: 549 - 100 + 1 = 450, so play goes
    // on past 549.
    QTest::newRow("tick plays beyond 549") << tick << 549 << 100 << 0 << std::optional<qint32>(550);
    QTest::newRow("tick from before the first frame") << tick << 1 << 40 << 0 << std::optional<qint32>(2);
    // First and last have no guard: first goes wherever the first frame was set, also below 0.
    const Step first = [](const PlayerState &state) { return std::optional<qint32>(FrameSteps::first(state)); };
    const Step last = [](const PlayerState &state) { return std::optional<qint32>(FrameSteps::last(state)); };
    QTest::newRow("first to a negative first frame") << first << 100 << -7 << 0 << std::optional<qint32>(-7);
    QTest::newRow("first to the lowest frame") << first << 0 << -20 << 0 << std::optional<qint32>(-20);
    QTest::newRow("first to a first frame beyond the last") << first << 0 << 600 << 0 << std::optional<qint32>(600);
    QTest::newRow("last from below the lowest frame") << last << -20 << -7 << 0 << std::optional<qint32>(549);
    // The position is only 11 here, far from 500, but the next frame would not fit in a qint32, so
    // the tick must stop.
    QTest::newRow("tick never overflows") << tick << max << max - 10 << 0 << none;
}

void tst_FrameSteps::guards()
{
    QFETCH(Step, step);
    QFETCH(qint32, current);
    QFETCH(qint32, first);
    QFETCH(qint32, recordCount);
    PlayerState state;
    // Set explicitly because the 20 s steps take their distance from the state.
    state.JumpFrames = DefaultJumpFrames;
    state.CurrentFrame = current;
    state.FirstFrame = first;
    state.RecordCount = recordCount;
    QTEST(step(state), "target");
}

void tst_FrameSteps::lastAndFirst()
{
    PlayerState state;
    state.JumpFrames = DefaultJumpFrames;
    state.CurrentFrame = -20;
    state.FirstFrame = 37;
    // Last ignores both the current frame, here the lowest, and the first frame.
    QCOMPARE(FrameSteps::last(state), 549);
    QCOMPARE(FrameSteps::first(state), 37);
}

QTEST_APPLESS_MAIN(tst_FrameSteps)
#include "tst_framesteps.moc"
