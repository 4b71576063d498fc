#include "decodeahead.h"
#include "playerprobe.h"
#include "slowmount.h"
#include "stuckserver.h"
#include "testframes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// A play from a file server whose answers take longer than the 40 ms between two ticks
// (tavrel-slowfs at a delay per call; a tick's existence test alone is a few calls): each
// tick asks for its frame at its own time, while earlier ones still wait, and the frames go
// on show in tick order, each as its file was at its own tick. The ticks are given by hand,
// several before any answer can have come, so that they surely overlap.
namespace {

constexpr int LastFrame = 30;
// Each call on the server answers this late: a tick's test takes several of them.
constexpr int DelayMs = 30;
// A colour no frame of the clip has, for a file written anew.
constexpr int NewContent = 100;

} // namespace

class tst_OverlappingTicks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void framesInTickOrderAsTheyWereAtTheirTicks();
    void pauseDropsTheTicksInFlight();
    void frameBeingReadIsTestedAtOnce();
    void readsAheadSideBySideOnceTicksOverlap();
    void playEndsOnceItsLastFramesAreShown();

private:
    QString sourceFrame(int frame) const { return m_served.filePath(QStringLiteral("clip/picture%1.jpg").arg(frame)); }
    // Opens the clip from the server, starts a play whose ticks are given by hand, and
    // waits until the frames wanted ahead have been read.
    void startPlay();
    // `count` ticks, one right after the other: none can have its answer before the next.
    void ticks(int count);

    QTemporaryDir m_served;
    std::unique_ptr<SlowMount> m_mount;
    std::unique_ptr<StuckTestRescue> m_rescue;
    std::unique_ptr<PlayerProbe> m_probe;
    QList<int> m_shownFrames;
    QStringList m_shownTexts;
};

void tst_OverlappingTicks::init()
{
    QVERIFY(m_served.isValid());
    QDir(m_served.filePath(QStringLiteral("clip"))).removeRecursively();
    QVERIFY(TestFrames::writeFrames(m_served.filePath(QStringLiteral("clip")), 0, LastFrame));
    m_mount = std::make_unique<SlowMount>(m_served.path(), DelayMs);
    QVERIFY2(m_mount->isMounted(), qPrintable(m_mount->error()));
    m_rescue = std::make_unique<StuckTestRescue>(*m_mount, std::chrono::seconds(60));
    m_probe = std::make_unique<PlayerProbe>(m_mount->mountPoint());
    m_shownFrames.clear();
    m_shownTexts.clear();
    connect(&m_probe->player(), &Player::frameReady, this, [this](const QImage &picture) {
        QList<int> candidates = TestFrames::range(0, LastFrame);
        candidates.append(NewContent);
        for (int frame : candidates) {
            if (TestFrames::shows(picture, frame)) {
                m_shownFrames.append(frame);
                return;
            }
        }
        m_shownFrames.append(-1);
    });
    connect(&m_probe->player(), &Player::showTextChanged, this, [this](const QString &text) { m_shownTexts.append(text); });
}

void tst_OverlappingTicks::cleanup()
{
    m_probe.reset();
    m_rescue.reset();
    m_mount.reset();
}

void tst_OverlappingTicks::startPlay()
{
    m_probe->open(QStringLiteral("clip"));
    QVERIFY(TestFrames::shows(m_probe->picture, 0));
    m_probe->player().play();
    m_probe->timer()->stop();
    m_probe->insight().waitForFramesAhead();
    m_shownFrames.clear();
    m_shownTexts.clear();
}

void tst_OverlappingTicks::ticks(int count)
{
    for (int tick = 0; tick < count; ++tick)
        m_probe->player().TimerPlayTimer();
}

// Six ticks in flight at once; before they fall due, frame 3 is removed and frame 5 written
// anew, after both were read ahead.
void tst_OverlappingTicks::framesInTickOrderAsTheyWereAtTheirTicks()
{
    startPlay();
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid() && TestFrames::writeFrames(elsewhere.path(), NewContent, NewContent));
    QVERIFY(QFile::remove(sourceFrame(3)));
    QVERIFY(QFile::remove(sourceFrame(5)));
    QVERIFY(QFile::rename(elsewhere.filePath(QStringLiteral("picture%1.jpg").arg(NewContent)), sourceFrame(5)));

    ticks(6);
    // Nothing can have come back yet: the answers arrive through the event loop.
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 0"));
    QVERIFY(m_probe->settle());

    QCOMPARE(m_shownTexts, QStringList({"Show: 1", "Show: 2", "Show: 3", "Show: 4", "Show: 5", "Show: 6"}));
    // Frame 3 is missing: the picture of frame 2 stays, and nothing new goes on show for it.
    QCOMPARE(m_shownFrames, QList<int>({1, 2, 4, NewContent, 6}));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 7"));
    QVERIFY(m_probe->errors.isEmpty());

    // And on from there, frame after frame.
    ticks(6);
    QVERIFY(m_probe->settle());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 12"));
    QCOMPARE(m_shownFrames.mid(5), TestFrames::range(7, 12));
}

// A pause while ticks wait for their frames drops them: the counters stay at the frame on
// show, and nothing more goes on show when the answers come.
void tst_OverlappingTicks::pauseDropsTheTicksInFlight()
{
    startPlay();
    ticks(2);
    QVERIFY(m_probe->settle());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 2"));

    ticks(4);
    m_probe->player().pause();
    QVERIFY(!m_probe->player().isPlaying());
    QVERIFY(m_probe->settle());
    QCOMPARE(m_shownTexts, QStringList({"Show: 1", "Show: 2"}));
    QCOMPARE(m_shownFrames, QList<int>({1, 2}));
    QCOMPARE(m_probe->state().CurrentFrame, 2);
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 3"));

    // Play again goes on from the frame on show.
    m_probe->player().play();
    m_probe->timer()->stop();
    ticks(3);
    QVERIFY(m_probe->settle());
    QCOMPARE(m_shownFrames, QList<int>({1, 2, 3, 4, 5}));
}

// A frame asked for while it is still being read ahead is tested at once, beside the read,
// not once the read is done: the server has both calls at the same time. The frame read is
// the one handed over.
void tst_OverlappingTicks::frameBeingReadIsTestedAtOnce()
{
    const QString path = m_mount->mountPoint() + QStringLiteral("/clip/picture3.jpg");
    const QSize cover(64, 48);
    DecodeAhead ahead(1);
    // The player's own workers are done with the server first.
    m_probe->insight().waitForFramesAhead();
    QVERIFY(m_mount->stop());
    ahead.want({path}, cover);
    QTRY_COMPARE(m_mount->heldCalls(), 1);

    std::optional<std::pair<PreparedFrame, bool>> answer;
    ahead.fetch(path, cover, [&](PreparedFrame frame, bool servedAhead) { answer.emplace(std::move(frame), servedAhead); });
    QTRY_COMPARE(m_mount->heldCalls(), 2);
    QVERIFY(m_mount->release());
    QTRY_VERIFY(answer);
    auto &[frame, servedAhead] = *answer;
    QVERIFY(servedAhead);
    QCOMPARE(frame.status, FrameLoader::Status::Loaded);
    QVERIFY(TestFrames::shows(frame.picture, 3));
}

// Once a tick falls due while the one before still waits, the play keeps as many frames in
// the making as files are read at once, and each new frame wanted wakes a reader of its own:
// with the server stopped right then, the two ticks' tests and a read ahead on every other
// thread (and on any thread started for a tick meanwhile) wait on it side by side.
void tst_OverlappingTicks::readsAheadSideBySideOnceTicksOverlap()
{
    // Two decoders, as on a machine of two cores: a play near by keeps four frames ahead.
    m_probe->insight().setDecoders(2);
    startPlay();
    QCOMPARE(m_probe->insight().pendingFrames().size(), size_t(4));
    QVERIFY(m_mount->stop());
    ticks(2);
    QTRY_VERIFY2(m_mount->heldCalls() >= DecodeAhead::ReadsInFlight, qPrintable(QString::number(m_mount->heldCalls())));
    QVERIFY(m_mount->release());
    QVERIFY(m_probe->settle());
    QCOMPARE(m_shownFrames, QList<int>({1, 2}));
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 2"));

    // A tick that finds nothing waiting keeps as many in the making: the server is far all the same.
    ticks(1);
    QCOMPARE(m_probe->insight().pendingFrames().size(), size_t(DecodeAhead::ReadsInFlight + 2));
    QVERIFY(m_probe->settle());
}

// The play's last frames still on their way when the tick after the last one falls due: the
// play goes on until they are on show, and ends with the tick after that.
void tst_OverlappingTicks::playEndsOnceItsLastFramesAreShown()
{
    // The play from frame 52 ends at 551: from the last frame, 549, two ticks to go.
    m_probe->open(QStringLiteral("clip"));
    for (int frame = 0; frame < 52; ++frame)
        m_probe->player().next();
    m_probe->player().setFirst();
    m_probe->player().last();
    QVERIFY(m_probe->settle());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 549"));
    m_probe->player().play();
    m_probe->timer()->stop();

    ticks(4);
    QVERIFY(m_probe->settle());
    QCOMPARE(m_shownTexts.mid(m_shownTexts.size() - 2), QStringList({"Show: 550", "Show: 551"}));
    QCOMPARE(m_probe->playText, QStringLiteral("Play: 500"));
    QVERIFY(m_probe->player().isPlaying());
    ticks(1);
    QVERIFY(!m_probe->player().isPlaying());
    QCOMPARE(m_probe->showText, QStringLiteral("Show: 551"));
}

QTEST_MAIN(tst_OverlappingTicks)
#include "tst_overlappingticks.moc"
