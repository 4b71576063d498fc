#include "fileservermeasure.h"

#include "childresults.h"
#include "libraryloader.h"
#include "mainform.h"
#include "player.h"
#include "playerinsight.h"
#include "processprobe.h"
#include "stallwatch.h"

#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

// Keypad 6 held down repeats about this often.
constexpr int StepSpacingMs = 30;
// A slow server may take minutes over a library; a stuck one is a failed measurement.
constexpr int AnswerMs = 600'000;
// A frame shown later than this after its tick was due counts as late: two ticks' time.
constexpr double LateTickMs = 80;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Notes when the window is first exposed on the screen.
class ExposeWatch : public QObject
{
public:
    double exposedMs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && exposedMs == 0 && static_cast<QWindow *>(watched)->isExposed())
            exposedMs = nowMs();
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until `done` holds, looking every millisecond; never sleeps, so the
// stall watch sees only the program's own waits.
template<typename Done>
void runUntil(Done done, const char *what)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(AnswerMs, &loop, [&] { loop.exit(1); });
    look.start();
    if (loop.exec() != 0)
        fail(what);
}

// Every row of the tree, at every level.
int rowCount(QTreeWidget &tree)
{
    int rows = 0;
    for (QTreeWidgetItemIterator row(&tree); *row; ++row)
        ++rows;
    return rows;
}

// The first row at `depth` (1: the top level), following the first row of each level; none
// while that level is still to come.
QTreeWidgetItem *firstRowAt(QTreeWidget &tree, int depth)
{
    QTreeWidgetItem *item = tree.topLevelItem(0);
    for (int level = 1; item && level < depth; ++level)
        item = item->child(0);
    return item;
}

double seconds(double fromMs, double toMs)
{
    return (toMs - fromMs) / 1000.0;
}

}

void measureFileServer(const QString &appPath, double startedMs, int folders, int clipDepth, int steps, int playFrames)
{
    TFormMain window(appPath);
    PlayerInsight insight(*window.player());
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    auto *timer = window.findChild<QTimer *>(QStringLiteral("TimerPlay"));
    if (!tree || !timer)
        fail("no TreeView1 or TimerPlay in the window");
    StallWatch stalls;

    double firstRows = 0;
    double treeFilled = 0;
    // Connected after the window's own handlers, so they run once the rows are in the tree.
    QObject::connect(window.library(), &LibraryLoader::foldersRead, &window, [&] {
        if (firstRows == 0)
            firstRows = nowMs();
    });
    QObject::connect(window.library(), &LibraryLoader::treeRead, &window, [&] {
        if (treeFilled == 0)
            treeFilled = nowMs();
    });
    ExposeWatch expose;
    window.show();
    window.windowHandle()->installEventFilter(&expose);
    stalls.start();
    runUntil([&] { return expose.exposedMs != 0; }, "the window was never exposed");
    reportResult(QStringLiteral("exposed_s"), seconds(startedMs, expose.exposedMs));
    // The first clip opened as soon as its row is on show, while the rest of the tree is
    // read: a user who knows where to look need not wait for the whole library.
    runUntil([&] { return firstRowAt(*tree, clipDepth) != nullptr; }, "the first clip's row never came");
    tree->setCurrentItem(firstRowAt(*tree, clipDepth));
    const double clicked = nowMs();
    window.TreeView1Click();
    runUntil([&] { return window.state().RecordCount > 0 && insight.answered(); }, "the first clip did not open while the tree was read");
    reportResult(QStringLiteral("open_while_reading_s"), seconds(clicked, nowMs()));
    reportResult(QStringLiteral("opened_before_tree"), treeFilled == 0 ? 1 : 0);
    runUntil([&] { return treeFilled != 0; }, "the tree was never read");
    stalls.stop();
    reportResult(QStringLiteral("first_rows_s"), seconds(startedMs, firstRows));
    reportResult(QStringLiteral("tree_s"), seconds(startedMs, treeFilled));
    reportResult(QStringLiteral("tree_stall_ms"), stalls.longestMs());
    reportResult(QStringLiteral("tree_stall_cpu_ms"), stalls.longestOnCoreMs());
    reportResult(QStringLiteral("tree_folders"), rowCount(*tree));
    if (rowCount(*tree) != folders)
        fail("the tree does not hold every folder");

    tree->setCurrentItem(firstRowAt(*tree, clipDepth));
    window.TreeView1Click();
    runUntil([&] { return window.state().RecordCount > 0 && insight.answered(); }, "the first clip did not open");

    int pressed = 0;
    double lastPress = 0;
    QTimer presses;
    presses.setInterval(StepSpacingMs);
    QObject::connect(&presses, &QTimer::timeout, &window, [&] {
        QTest::keyClick(&window, Qt::Key_6, Qt::KeypadModifier);
        lastPress = nowMs();
        if (++pressed == steps)
            presses.stop();
    });
    stalls.start();
    presses.start();
    runUntil([&] { return pressed == steps && insight.answered(); }, "the steps were not answered");
    const double stepsDone = nowMs();
    stalls.stop();
    reportResult(QStringLiteral("steps_stall_ms"), stalls.longestMs());
    reportResult(QStringLiteral("steps_stall_cpu_ms"), stalls.longestOnCoreMs());
    reportResult(QStringLiteral("steps_behind_s"), seconds(lastPress, stepsDone));
    reportResult(QStringLiteral("steps_frame"), window.state().CurrentFrame);

    window.bfirstClick();
    runUntil([&] { return window.state().CurrentFrame == 0 && insight.answered(); }, "the first frame was not shown");
    double lastFrameShown = 0;
    double playPressed = 0;
    int lateTicks = 0;
    // A play runs over 500 frames whatever the clip holds; a shorter one is paused at its end.
    QObject::connect(window.player(), &Player::frameReady, &window, [&] {
        if (!timer->isActive())
            return;
        lastFrameShown = nowMs();
        // The tick that shows the play's frame n is due n intervals after the press.
        const int tick = window.state().CurrentFrame - window.state().FirstFrame;
        if (lastFrameShown - playPressed - tick * double(PlayInterval.count()) > LateTickMs)
            ++lateTicks;
        if (window.state().CurrentFrame - window.state().FirstFrame + 1 >= playFrames)
            window.bPauseClick();
    });
    const int ticksBefore = insight.ticks();
    const int readyBefore = insight.ticksServedAhead();
    stalls.start();
    playPressed = nowMs();
    window.bPlayClick();
    runUntil([&] { return !window.player()->isPlaying() && insight.answered(); }, "the play did not end");
    stalls.stop();
    const int ticks = insight.ticks() - ticksBefore;
    reportResult(QStringLiteral("play_s"), seconds(playPressed, lastFrameShown));
    reportResult(QStringLiteral("play_stall_ms"), stalls.longestMs());
    reportResult(QStringLiteral("play_stall_cpu_ms"), stalls.longestOnCoreMs());
    reportResult(QStringLiteral("play_frames"), window.state().CurrentFrame - window.state().FirstFrame + 1);
    reportResult(QStringLiteral("late_ticks"), lateTicks);
    reportResult(QStringLiteral("play_ready_pct"), ticks > 0 ? 100.0 * (insight.ticksServedAhead() - readyBefore) / ticks : 0);
}
