/*
 * Plays the frames through the real main window inside this process and measures each play from
 * the press to the last frame. An event filter on TimerPlay notes when a tick begins, and a slot
 * on the same timer's timeout, connected after the window's own, notes when it is done and ends
 * the event loop once the timer has stopped. Counters are read before the press and again after
 * the loop, and their differences go out as named results. The decode floor follows the last play.
 */
#include "playmeasure.h"

#include "benchstats.h"
#include "childresults.h"
#include "frameview.h"
#include "mainform.h"
#include "pathmeasure.h"
#include "player.h"
#include "playerinsight.h"
#include "processprobe.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Notes when each tick of the play timer begins, before the window handles it.
class TickWatch : public QObject
{
public:
    std::vector<double> starts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            starts.push_back(nowMs());
        // Passes the base class's false on, so the timer still receives the event and the play is
        // merely watched.
        return QObject::eventFilter(watched, event);
    }
};

}

void measurePlays(const QString &playerFolder, bool decodeAhead, int plays, int distinct)
{
    TFormMain window(playerFolder);
    PlayerInsight insight(*window.player());
    insight.setDecodeAhead(decodeAhead);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was never exposed\n");
        std::exit(1);
    }
    auto *timer = window.findChild<QTimer *>(QStringLiteral("TimerPlay"));
    if (!timer) {
        std::fprintf(stderr, "no TimerPlay in the window\n");
        std::exit(1);
    }
    TickWatch watch;
    timer->installEventFilter(&watch);

    QEventLoop loop;
    double lastFrameShown = 0;
    // Connected after the window's own handler, so it runs when the tick is done.
    QObject::connect(timer, &QTimer::timeout, &loop, [&] {
        // The tick that finds the timer stopped ended the play, so it leaves lastFrameShown at the
        // tick before it.
        if (timer->isActive())
            lastFrameShown = nowMs();
        else
            loop.quit();
    });

    for (int play = 1; play <= plays; ++play) {
        window.bfirstClick();
        // Whatever the first frame left to paint is painted before the play starts.
        QTest::qWait(200);
        watch.starts.clear();
        // The reset comes before the other counters are read, so that its own cost stays out of
        // them.
        const bool peakReset = resetPeakResident();
        const long faultsBefore = minorFaults();
        const double cpuBefore = cpuMs();
        const int ticksBefore = insight.ticks();
        const int servedBefore = insight.ticksServedAhead();
        const double pressed = nowMs();
        window.bPlayClick();
        loop.exec();
        const double cpu = cpuMs() - cpuBefore;
        const long faults = minorFaults() - faultsBefore;
        // The frame on show before the press is not counted: a play from 1 to 500 gives 499.
        const int frames = window.state().CurrentFrame - window.state().FirstFrame;
        const int ticks = insight.ticks() - ticksBefore;
        const int served = insight.ticksServedAhead() - servedBefore;

        std::vector<double> intervals;
        // The first interval runs from the press: pressed at 1000 ms with ticks at 1040 and 1081
        // gives 40 and 41 ms.
        double previous = pressed;
        for (const double start : watch.starts) {
            intervals.push_back(start - previous);
            previous = start;
        }
        const Spread tick = spreadOf(intervals);
        const QString prefix = QStringLiteral("play%1_").arg(play);
        reportResult(prefix + QStringLiteral("total_s"), (lastFrameShown - pressed) / 1000.0);
        reportResult(prefix + QStringLiteral("frames"), frames);
        reportResult(prefix + QStringLiteral("cpu_ms"), cpu / frames);
        reportResult(prefix + QStringLiteral("faults"), double(faults) / frames);
        reportResult(prefix + QStringLiteral("tick_p99"), tick.p99);
        reportResult(prefix + QStringLiteral("tick_max"), tick.max);
        reportResult(prefix + QStringLiteral("peak_mib"), peakResidentMiB());
        reportResult(prefix + QStringLiteral("peak_reset"), peakReset ? 1 : 0);
        reportResult(prefix + QStringLiteral("resident_after_mib"), residentMiB());
        reportResult(prefix + QStringLiteral("served_pct"), ticks > 0 ? 100.0 * served / ticks : 0);
    }
    const auto *display = window.findChild<FrameView *>(QStringLiteral("Image1"));
    // Decoding here adds its own memory and processor time, so it waits until the plays are
    // reported.
    const FloorCost floor = floorCost(playerFolder + QStringLiteral("/temp"), distinct, display->coverSize());
    reportResult(QStringLiteral("floor_ms"), floor.cpuMs);
    reportResult(QStringLiteral("eighths"), floor.eighths);
}
