#include "frameview.h"
#include "mainform.h"
#include "player.h"
#include "shownwindow.h"
#include "slowmount.h"
#include "stuckserver.h"
#include "testframes.h"
#include "testlibrary.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

// The real window on a library that lives on a file server that answers late, or not at all
// until it is let go (tavrel-slowfs): the window answers all the while, says what it waits
// for, and shows what it would have shown from the local disk once the answers come.
// Nothing here touches the mount itself: a call of the test's own thread on a held mount
// would hold the test.
namespace {

// The frames of the clip: 0 to LastFrame.
constexpr int LastFrame = 40;
const QString Clip = QStringLiteral("2006/run3");
const QStringList LibraryItems{"2006", "2006/run3", "2006/run4", "2007"};

// The frame a picture shows, -1 if none of the clip's.
int frameIn(const QImage &picture)
{
    for (int frame = 0; frame <= LastFrame; ++frame) {
        if (TestFrames::shows(picture, frame))
            return frame;
    }
    return -1;
}

// The frame number of a "Show:" text.
int numberOf(const QString &showText)
{
    return showText.section(QLatin1Char(' '), 1).toInt();
}

// Everything the window shows from the moment this is made: the "Show:" texts and the
// frames put on the display, in order. A play is paused as its tick reaches `pauseAt`.
class Shown : public QObject
{
public:
    explicit Shown(TFormMain *window, int pauseAt = LastFrame)
    {
        Player *player = window->player();
        connect(player, &Player::showTextChanged, this, [this, player, pauseAt](const QString &text) {
            texts.append(text);
            if (numberOf(text) >= pauseAt)
                player->pause();
        });
        connect(player, &Player::frameReady, this, [this](const QImage &picture) { frames.append(frameIn(picture)); });
    }

    QStringList texts;
    QList<int> frames;
};

// The frame numbers of "Show:" texts.
QList<int> numbersOf(const QStringList &texts)
{
    QList<int> numbers;
    for (const QString &text : texts)
        numbers.append(numberOf(text));
    return numbers;
}

} // namespace

class tst_FileServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowAnswersWhileTreeIsRead();
    void stepsWhileStopped();
    void playWhileStopped();
    void playSameAsLocal_data();
    void playSameAsLocal();
    void closeWhileStoppedEndsProcess_data();
    void closeWhileStoppedEndsProcess();

private:
    TFormMain *showWindow(const QString &appFolder);
    void openClip();
    void openClipOnServer();
    void key(Qt::Key key) const { QTest::keyClick(m_window.get(), key, Qt::KeypadModifier); }
    template<typename T> T *child(const char *name) const { return m_window->findChild<T *>(QLatin1String(name)); }
    QTreeWidget *tree() const { return child<QTreeWidget>("TreeView1"); }
    QLabel *waitPanel() const { return child<QLabel>("WaitPanel"); }
    QString showText() const { return child<QLabel>("ShowPanel")->text(); }
    QString playText() const { return child<QLabel>("LPlay")->text(); }
    int frameOnShow() const;

    QTemporaryDir m_source; // the app folder as the server has it
    std::unique_ptr<SlowMount> m_mount;
    std::unique_ptr<StuckTestRescue> m_rescue;
    std::unique_ptr<TFormMain> m_window;
};

void tst_FileServer::initTestCase()
{
    QVERIFY(m_source.isValid());
    const QString save = m_source.filePath(QStringLiteral("save"));
    QVERIFY(TestFrames::writeFrames(save + QLatin1Char('/') + Clip, 0, LastFrame));
    QVERIFY(TestLibrary::makeFolders(save, {"2006/run4", "2007"}));
}

void tst_FileServer::cleanup()
{
    // Before the mount goes: a window whose workers still wait lets them go on closing.
    TestFrames::closeModalBoxes();
    m_window.reset();
    m_rescue.reset();
    m_mount.reset();
}

TFormMain *tst_FileServer::showWindow(const QString &appFolder)
{
    m_window = std::make_unique<TFormMain>(appFolder);
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get()) ? m_window.get() : nullptr;
}

int tst_FileServer::frameOnShow() const
{
    return frameIn(child<FrameView>("Image1")->picture());
}

// Opens the clip by a click on its item, as the user does.
void tst_FileServer::openClip()
{
    QTreeWidgetItem *item = TestLibrary::findItem(*tree(), Clip);
    QVERIFY(item);
    const QRect row = tree()->visualItemRect(item);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 20, row.center().y()));
    QTRY_VERIFY(m_window->state().VideoPath.endsWith(QDir::toNativeSeparators(Clip + QLatin1Char('/'))));
    QVERIFY(ShownWindow::settled(m_window.get()));
    QCOMPARE(frameOnShow(), 0);
    QCOMPARE(playText(), "Play: 1");
}

// The window on the library served by m_mount, with the clip open.
void tst_FileServer::openClipOnServer()
{
    m_mount = std::make_unique<SlowMount>(m_source.path());
    QVERIFY2(m_mount->isMounted(), qPrintable(m_mount->error()));
    m_rescue = std::make_unique<StuckTestRescue>(*m_mount);
    QVERIFY(showWindow(m_mount->mountPoint()) && ShownWindow::settled(m_window.get()));
    openClip();
}

// The window is on screen and answers while the server holds the reading of the library;
// the tree fills in once it answers.
void tst_FileServer::windowAnswersWhileTreeIsRead()
{
    SlowMount mount(m_source.path());
    QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
    const StuckTestRescue rescue(mount);
    QVERIFY(mount.stop());
    QVERIFY(showWindow(mount.mountPoint()));
    QTRY_VERIFY(mount.heldCalls() >= 1);
    QVERIFY(guiThreadTicks());
    QCOMPARE(TestLibrary::itemCount(*tree()), 0);

    // A click on the empty tree opens nothing.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QVERIFY(guiThreadTicks());
    QVERIFY(!child<QToolButton>("bPlay")->isEnabled());
    QCOMPARE(m_window->state().VideoPath, QDir::toNativeSeparators(mount.mountPoint() + "/temp/"));

    const QString save = QDir::toNativeSeparators(mount.mountPoint() + "/save/");
    QTRY_COMPARE_WITH_TIMEOUT(waitPanel()->text(), "Waiting for " + save, 10000);
    QVERIFY(!waitPanel()->isHidden());

    QVERIFY(mount.release());
    QTRY_COMPARE(TestLibrary::itemPaths(*tree()), LibraryItems);
    for (const QString &path : LibraryItems) {
        const int glyph = path.contains(QLatin1Char('/')) ? 1 : 2;
        QCOMPARE(TestLibrary::findItem(*tree(), path)->data(0, Qt::UserRole).toInt(), glyph);
    }
    QTRY_VERIFY(waitPanel()->isHidden());
    QVERIFY(ShownWindow::settled(m_window.get()));
}

// Steps on a stopped server move the counters at once; the picture follows, newest last,
// when the server answers.
void tst_FileServer::stepsWhileStopped()
{
    openClipOnServer();
    if (QTest::currentTestFailed())
        return;
    SlowMount &mount = *m_mount;
    Shown shown(m_window.get());

    QVERIFY(mount.stop());
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_6);
    QCOMPARE(showText(), "Show: 3");
    QCOMPARE(playText(), "Play: 4");
    QTRY_VERIFY(mount.heldCalls() >= 1);
    QVERIFY(guiThreadTicks());
    QCOMPARE(frameOnShow(), 0);
    QVERIFY(shown.frames.isEmpty());
    const QString firstStep = QDir::toNativeSeparators(mount.mountPoint() + "/save/" + Clip + "/picture1.jpg");
    QTRY_COMPARE_WITH_TIMEOUT(waitPanel()->text(), "Waiting for " + firstStep, 10000);

    QVERIFY(mount.release());
    QTRY_COMPARE(frameOnShow(), 3);
    QVERIFY(ShownWindow::settled(m_window.get()));
    QVERIFY(!shown.frames.isEmpty());
    QCOMPARE(shown.frames.last(), 3);
    // Pictures of the steps between may have shown on their way, but never one older
    // than a picture before it.
    for (qsizetype i = 1; i < shown.frames.size(); ++i)
        QVERIFY2(shown.frames[i] > shown.frames[i - 1], qPrintable(QString::number(shown.frames[i])));
    QCOMPARE(showText(), "Show: 3");
    QVERIFY(waitPanel()->isHidden());
}

// A play on a stopped server stalls where it stands while the window answers to pause and
// play, and goes on from there, frame by frame, once the server does.
void tst_FileServer::playWhileStopped()
{
    openClipOnServer();
    if (QTest::currentTestFailed())
        return;
    SlowMount &mount = *m_mount;
    Shown shown(m_window.get());

    key(Qt::Key_0);
    QVERIFY(m_window->player()->isPlaying());
    QTRY_VERIFY(shown.texts.size() >= 5);
    QVERIFY(mount.stop());
    QTRY_VERIFY(mount.heldCalls() >= 1);
    // A tick answered just before the stop may still arrive; after that the play stands.
    QVERIFY(guiThreadTicks());
    const QString stalled = showText();
    const qsizetype framesBefore = shown.frames.size();
    QVERIFY(guiThreadTicks());
    QCOMPARE(showText(), stalled);
    QCOMPARE(shown.frames.size(), framesBefore);
    QTRY_VERIFY_WITH_TIMEOUT(waitPanel()->text().endsWith(".jpg"), 10000);

    key(Qt::Key_Period);
    QVERIFY(!m_window->player()->isPlaying());
    QVERIFY(guiThreadTicks());
    key(Qt::Key_0);
    QVERIFY(m_window->player()->isPlaying());
    QVERIFY(mount.release());
    const qsizetype resumed = shown.texts.size();
    QTRY_VERIFY(shown.texts.size() >= resumed + 3);

    // Stopped again and let go while it plays on: the ticks that fell due meanwhile are
    // neither queued nor skipped.
    QVERIFY(mount.stop());
    QTRY_VERIFY(mount.heldCalls() >= 1);
    QVERIFY(guiThreadTicks());
    QVERIFY(m_window->player()->isPlaying());
    QVERIFY(mount.release());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->player()->isPlaying(), 20000);
    QVERIFY(ShownWindow::settled(m_window.get()));

    QCOMPARE(numbersOf(shown.texts), TestFrames::range(1, LastFrame));
    QCOMPARE(shown.frames, TestFrames::range(1, LastFrame));
    QTRY_VERIFY(waitPanel()->isHidden());
}

// A play from the server at a delay shows the very frames, in the very order, that the
// same play shows from the local disk, whether the app folder is on the server or only its
// "save" is, through a link.
void tst_FileServer::playSameAsLocal_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("2 ms a call") << 2;
    // Slower than the play: ticks wait for frames that were not ready ahead.
    QTest::newRow("10 ms a call") << 10;
}

void tst_FileServer::playSameAsLocal()
{
    QFETCH(int, delayMs);
    SlowMount mount(m_source.path(), delayMs);
    QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
    const StuckTestRescue rescue(mount);
    // As the users' README puts a team's library in place: "save" a link to the mounted one.
    QTemporaryDir linked;
    QVERIFY(linked.isValid() && QDir(linked.path()).mkdir(QStringLiteral("temp")));
    QVERIFY(TestLibrary::makeLink(linked.path(), QStringLiteral("save"), mount.mountPoint() + QStringLiteral("/save")));
    QList<QStringList> trees;
    QList<QStringList> texts;
    QList<QList<int>> frames;
    for (const QString &appFolder : {m_source.path(), mount.mountPoint(), linked.path()}) {
        QVERIFY(showWindow(appFolder) && ShownWindow::settled(m_window.get()));
        trees.append(TestLibrary::itemPaths(*tree()));
        openClip();
        Shown shown(m_window.get());
        key(Qt::Key_0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->player()->isPlaying(), 20000);
        QVERIFY(ShownWindow::settled(m_window.get()));
        texts.append(shown.texts);
        frames.append(shown.frames);
        m_window.reset();
    }
    QCOMPARE(trees[0], LibraryItems);
    QCOMPARE(numbersOf(texts[0]), TestFrames::range(1, LastFrame));
    QCOMPARE(frames[0], TestFrames::range(1, LastFrame));
    for (qsizetype served = 1; served < texts.size(); ++served) {
        QCOMPARE(trees[served], trees[0]);
        QCOMPARE(texts[served], texts[0]);
        QCOMPARE(frames[served], frames[0]);
    }
}

void tst_FileServer::closeWhileStoppedEndsProcess_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("reading the library") << false;
    QTest::newRow("playing") << true;
}

// Closing the window ends the program even while its workers wait for the server: the
// program runs in a process of its own (tavrel-closeprobe), closed through the window with
// the close question answered. The program's own thread ends without waiting for them;
// the process itself ends once the kernel lets its last thread go: on a FUSE file system,
// not before the server has answered a call it has taken.
void tst_FileServer::closeWhileStoppedEndsProcess()
{
    QFETCH(bool, playing);
    SlowMount mount(m_source.path());
    QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
    const StuckTestRescue rescue(mount);
    if (!playing)
        QVERIFY(mount.stop());

    QProcess program;
    // On every way out, before the mount goes: a process with a thread in a held call
    // ends only once the server answers.
    auto end = qScopeGuard([&program, &mount] {
        mount.release();
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(TAVREL_CLOSEPROBE), {mount.mountPoint()});
    QByteArrayList said;
    // A program that has ended says nothing more: the wait stops then, without the line.
    const auto waitForLine = [&program, &said](const QByteArray &wanted, int timeoutMs = 20000) {
        bool found = false;
        const bool stopped = QTest::qWaitFor(
            [&] {
                while (program.canReadLine()) {
                    said.append(program.readLine().trimmed());
                    if (said.last() == wanted)
                        return found = true;
                }
                if (program.state() == QProcess::NotRunning)
                    return true;
                program.waitForReadyRead(50);
                return false;
            },
            timeoutMs);
        return stopped && found;
    };
    QVERIFY(waitForLine("shown"));
    if (playing) {
        program.write(("play " + mount.mountPoint() + "/save/" + Clip + "/\n").toUtf8());
        QVERIFY(waitForLine("Show: 5"));
        QVERIFY(mount.stop());
    }
    QTRY_VERIFY(mount.heldCalls() >= 1);

    program.write("close\n");
    // The bound is generous: how fast it closes is the benchmark's business.
    QVERIFY2(waitForLine("ended", 10000), "the program waited for its workers while the server held their calls");
    QVERIFY(said.contains("close: answered"));
    QVERIFY(mount.heldCalls() >= 1);

    // The workers let go get their answers only now, after their owners have gone: they
    // must drop them (AddressSanitizer sees any use of what the owners freed).
    QVERIFY(mount.release());
    QVERIFY2(waitForLine("workers gone"), qPrintable(said.join(", ")));
    // It may have ended while its last line was read: waitForFinished() is false then.
    QVERIFY(program.state() == QProcess::NotRunning || program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(tst_FileServer)
#include "tst_fileserver.moc"
