#include "framenaming.h"
#include "playerstate.h"
#include "playtick.h"
#include "tickflight.h"

#include <QTest>

#include <optional>

// The decisions of a play, apart from its threads and files: what a tick of the timer does
// with the ticks still waiting for their frames, how many frames a play keeps in the making,
// and in which order the waiting ticks go on show.
Q_DECLARE_METATYPE(PlayTick::Action)

namespace {

// Ticks that asked for the frames from `from` on, one after the other, none answered yet.
TickFlight waitingFor(qint32 from, int ticks)
{
    TickFlight flight;
    for (int tick = 0; tick < ticks; ++tick)
        flight.asked(quint64(tick + 1), from + tick);
    return flight;
}

PreparedFrame answer(qint32 frame)
{
    PreparedFrame prepared;
    prepared.status = FrameLoader::Status::Loaded;
    prepared.error = QString::number(frame);
    return prepared;
}

}

class tst_PlayDecisions : public QObject
{
    Q_OBJECT

private slots:
    void tick_data();
    void tick();
    void framesAhead_data();
    void framesAhead();
    void ticksShownInTheirOrder();
    void answersNobodyWaitsForAreHandedBack();
};

void tst_PlayDecisions::tick_data()
{
    QTest::addColumn<qint32>("current");
    QTest::addColumn<int>("waiting");  // ticks in flight, for the frames after `current`
    QTest::addColumn<PlayTick::Action>("action");
    QTest::addColumn<qint32>("frame");
    QTest::addColumn<bool>("overlapped");

    using A = PlayTick::Action;
    // The play: first frame 37, last 536.
    QTest::newRow("on a local disk: the next frame") << 37 << 0 << A::Ask << 38 << false;
    QTest::newRow("one waits: the frame after it, and the files are far") << 37 << 1 << A::Ask << 39 << true;
    QTest::newRow("seven wait: one more") << 37 << 7 << A::Ask << 45 << true;
    QTest::newRow("eight wait: no more piled on") << 37 << 8 << A::Wait << 0 << false;
    QTest::newRow("the last frame on show: the end") << 536 << 0 << A::End << 0 << false;
    QTest::newRow("the last frame asked for: wait for it") << 535 << 1 << A::Wait << 0 << true;
    QTest::newRow("the last frames asked for: wait for them") << 530 << 6 << A::Wait << 0 << true;
    QTest::newRow("one frame short of the end") << 534 << 1 << A::Ask << 536 << true;
}

void tst_PlayDecisions::tick()
{
    QFETCH(qint32, current);
    QFETCH(int, waiting);
    QFETCH(PlayTick::Action, action);
    QFETCH(qint32, frame);
    QFETCH(bool, overlapped);
    PlayerState state;
    state.FirstFrame = 37;
    state.JumpFrames = DefaultJumpFrames;
    state.CurrentFrame = current;
    const PlayTick tick = PlayTick::decide(state, waitingFor(current + 1, waiting));
    QCOMPARE(tick.action, action);
    if (action == PlayTick::Action::Ask)
        QCOMPARE(tick.frame, frame);
    if (waiting < TickFlight::MostInFlight)
        QCOMPARE(tick.overlapped, overlapped);
}

void tst_PlayDecisions::framesAhead_data()
{
    QTest::addColumn<int>("decoders");
    QTest::addColumn<int>("readers");
    QTest::addColumn<bool>("far");
    QTest::addColumn<int>("frames");
    QTest::newRow("2 cores, near: one per decoder and two") << 2 << 12 << false << 4;
    QTest::newRow("2 cores, far: one per file read at once and two") << 2 << 12 << true << 14;
    QTest::newRow("8 cores, near") << 8 << 12 << false << 10;
    QTest::newRow("8 cores, far") << 8 << 12 << true << 14;
    QTest::newRow("more decoders than readers, far") << 16 << 12 << true << 18;
    QTest::newRow("no reading ahead") << 1 << 1 << true << 3;
}

void tst_PlayDecisions::framesAhead()
{
    QFETCH(int, decoders);
    QFETCH(int, readers);
    QFETCH(bool, far);
    QFETCH(int, frames);
    QCOMPARE(framesAheadOfPlay(decoders, readers, far), frames);
}

// Answers come in any order; the ticks go on show in the order they fell due, each once its
// own answer and those of every tick before it have come.
void tst_PlayDecisions::ticksShownInTheirOrder()
{
    TickFlight flight = waitingFor(10, 4);
    QCOMPARE(flight.lastAsked(), std::optional<qint32>(13));
    QVERIFY(!flight.answered(3, answer(12), true));
    QVERIFY(!flight.nextToShow());
    QVERIFY(!flight.answered(1, answer(10), false));
    std::optional<TickFlight::Tick> shown = flight.nextToShow();
    QVERIFY(shown && shown->frame == 10 && !shown->servedAhead && shown->answer->error == QLatin1String("10"));
    QVERIFY(!flight.nextToShow());
    QVERIFY(!flight.answered(2, answer(11), true));
    for (qint32 frame : {11, 12}) {
        shown = flight.nextToShow();
        QVERIFY(shown && shown->frame == frame && shown->servedAhead);
    }
    QVERIFY(!flight.nextToShow());
    QVERIFY(!flight.empty());
    QVERIFY(!flight.answered(4, answer(13), false));
    QCOMPARE(flight.nextToShow()->frame, 13);
    QVERIFY(flight.empty());
    QCOMPARE(flight.lastAsked(), std::nullopt);
}

// An answer for a tick that was dropped, or that came twice, is handed back: its picture
// can be used again.
void tst_PlayDecisions::answersNobodyWaitsForAreHandedBack()
{
    TickFlight flight = waitingFor(10, 3);
    QVERIFY(!flight.answered(2, answer(11), false));
    QVERIFY(flight.answered(2, answer(11), false));
    QVERIFY(flight.answered(7, answer(99), false));
    int handedBack = 0;
    flight.drop([&](QImage) { ++handedBack; });
    QCOMPARE(handedBack, 1);
    QVERIFY(flight.empty() && !flight.full());
    QVERIFY(flight.answered(1, answer(10), false));
}

QTEST_APPLESS_MAIN(tst_PlayDecisions)
#include "tst_playdecisions.moc"
