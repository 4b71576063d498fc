/*
 * Drives the real main window through mouse clicks, keypad key events and the running play timer,
 * then checks the frame counter, the two labels and the displayed picture. Frames come either from
 * a clip that openClip writes and opens, or from "temp", where the window looks before anything is
 * opened. Key presses are also sent to a focused control, a nested group box and modal dialogs, to
 * pin down which of them move the player.
 */
#include "frameview.h"
#include "mainform.h"
#include "modalanswer.h"
#include "player.h"
#include "shownwindow.h"
#include "testframes.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using Opener = std::function<void(TFormMain *)>;
// Lets a test table hold a callable. The rows wrap their lambdas in Opener because QFETCH needs
// the stored type to match the column's type exactly.
Q_DECLARE_METATYPE(Opener)

// The step and play commands through the real window: buttons, keypad keys and ticks.
class tst_PlayerCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this pair around every test function and every data row, so frame position,
    // first frame and play state never carry over from one row to the next.
    void init();
    void cleanup();

    void keysWorkBeforeAnyVideo();
    void keysIgnoreShiftCtrlAlt_data();
    void keysIgnoreShiftCtrlAlt();
    void keyReachesTheFocusedControlToo();
    void buttonsAndKeysRunTheSameCommands_data();
    void buttonsAndKeysRunTheSameCommands();
    void playStopsByItself();
    void textFrameReachesTheErrorBox();
    void keysAimedAtOtherWindowsDoNotStep_data();
    void keysAimedAtOtherWindowsDoNotStep();

private:
    void openClip(int first, int last);

    ShownWindow m_window;
    // Set only by openClip; tests that work in "temp" leave it alone.
    QString m_clip;
};

void tst_PlayerCommands::init()
{
    QVERIFY(m_window.open());
}

void tst_PlayerCommands::cleanup()
{
    m_window.close();
}

// A failed QVERIFY returns from this helper only: the clip is then not opened, but the calling
// test still runs on. The folder is handed over with native separators and a trailing one.
void tst_PlayerCommands::openClip(int first, int last)
{
    m_clip = m_window.filePath(QStringLiteral("clip"));
    QVERIFY(TestFrames::writeFrames(m_clip, first, last));
    m_window->player()->OpenVideo(QDir::toNativeSeparators(m_clip) + QDir::separator());
}

void tst_PlayerCommands::keysWorkBeforeAnyVideo()
{
    QVERIFY(TestFrames::writeFrames(m_window.filePath("temp"), 0, 3));
    // The button is still disabled here, yet the keys below step all the same: they do not depend
    // on the enabled state of the buttons.
    QVERIFY(!m_window->findChild<QToolButton *>("bRight")->isEnabled());
    m_window.press(Qt::Key_6);
    m_window.press(Qt::Key_6);
    QCOMPARE(m_window->state().CurrentFrame, 2);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 2"));
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 3"));
    QVERIFY(TestFrames::shows(m_window.display(), 2));
    m_window.press(Qt::Key_4);
    QVERIFY(TestFrames::shows(m_window.display(), 1));
}

void tst_PlayerCommands::keysIgnoreShiftCtrlAlt_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt") << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("all three") << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

void tst_PlayerCommands::keysIgnoreShiftCtrlAlt()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    m_window.press(Qt::Key_6, modifiers);
    QCOMPARE(m_window->state().CurrentFrame, 1);
    // The digit row is not the keypad.
    QTest::keyClick(m_window.get(), Qt::Key_6, modifiers);
    QCOMPARE(m_window->state().CurrentFrame, 1);
}

void tst_PlayerCommands::keyReachesTheFocusedControlToo()
{
    auto *tree = m_window->findChild<QTreeWidget *>("TreeView1");
    // The tree takes ownership of both items. Starting on "1st" gives the keyboard search
    // somewhere to move to.
    tree->addTopLevelItems({new QTreeWidgetItem({"1st"}), new QTreeWidgetItem({"6th"})});
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(tree, Qt::Key_6, Qt::KeypadModifier);
    QCOMPARE(m_window->state().CurrentFrame, 1);
    // The tree got the key as well: its keyboard search moved to the item starting with "6".
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
    // A key that is passed on from control to parent still counts once.
    QTest::keyClick(m_window->findChild<QWidget *>("GroupBox2"), Qt::Key_6, Qt::KeypadModifier);
    QCOMPARE(m_window->state().CurrentFrame, 2);
}

void tst_PlayerCommands::buttonsAndKeysRunTheSameCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("frame");
    // Each command from frame 10, first frame set at 3.
    QTest::newRow("previous") << "bLeft" << Qt::Key_4 << 9;
    QTest::newRow("previous in the play group") << "bpLeft" << Qt::Key_4 << 9;
    QTest::newRow("next") << "bRight" << Qt::Key_6 << 11;
    QTest::newRow("next in the play group") << "bpRight" << Qt::Key_6 << 11;
    QTest::newRow("first frame") << "bfirst" << Qt::Key_1 << 3;
    QTest::newRow("last frame") << "blast" << Qt::Key_3 << 549;
    // At frame 10 neither jump has room: 499 frames back would fall below zero, and the clip has
    // only 21 frames. The expected frame is therefore the starting one.
    QTest::newRow("20 s back does nothing at 10") << "bMinus20" << Qt::Key_2 << 10;
    QTest::newRow("20 s forward does nothing in a short clip") << "bPlus20" << Qt::Key_8 << 10;
}

void tst_PlayerCommands::buttonsAndKeysRunTheSameCommands()
{
    QFETCH(QString, button);
    QFETCH(Qt::Key, key);
    QFETCH(int, frame);
    openClip(0, 20);
    // Both passes share one window, so each must rebuild the same start from wherever the last one
    // ended. Last goes to 549 whatever the first frame is, 546 steps back reach 3, key 5 makes
    // that the first frame, and 7 steps forward give 10.
    for (bool byKey : {false, true}) {
        m_window->blastClick();
        for (int i = 0; i < 549 - 3; ++i)
            m_window->bLeftClick();
        m_window.press(Qt::Key_5);
        for (int i = 0; i < 7; ++i)
            m_window->bRightClick();
        QCOMPARE(m_window->state().CurrentFrame, 10);
        if (byKey)
            m_window.press(key);
        else
            QTest::mouseClick(m_window->findChild<QToolButton *>(button), Qt::LeftButton);
        QCOMPARE(m_window->state().CurrentFrame, frame);
        QCOMPARE(m_window.showText(), QStringLiteral("Show: %1").arg(frame));
        // The play label counts from the first frame, starting at one: next leads to frame 11,
        // hence 11 - 3 + 1 = 9.
        QCOMPARE(m_window.playText(), QStringLiteral("Play: %1").arg(frame - 3 + 1));
    }
}

// The first frame stays 0, so a play ends at 499. Starting from 496 leaves three ticks that move,
// 497 to 499, and the one after them stops the timer. The clip has a picture for frame 0 only, so
// the play also has to run on over missing files.
void tst_PlayerCommands::playStopsByItself()
{
    openClip(0, 0);
    auto *timer = m_window->findChild<QTimer *>("TimerPlay");
    // Close to the end of the clip, so that the real timer has only a few ticks to run.
    for (int i = 0; i < 496; ++i)
        m_window->bRightClick();
    m_window->bfirstClick();
    m_window->blastClick();
    for (int i = 0; i < 53; ++i)
        m_window->bLeftClick();
    QCOMPARE(m_window->state().CurrentFrame, 496);
    QTest::mouseClick(m_window->findChild<QToolButton *>("bPlay"), Qt::LeftButton);
    // Waiting this way keeps the event loop running, which the timer needs in order to tick. The
    // five seconds are only an upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 5000);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 499"));
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 500"));
}

void tst_PlayerCommands::textFrameReachesTheErrorBox()
{
    openClip(0, 6);
    // Has to follow openClip, which writes a proper picture 5 that this text replaces.
    QVERIFY(TestFrames::writeFrameBytes(m_clip, 5, "picture five is text\n"));
    for (int i = 0; i < 4; ++i)
        m_window.press(Qt::Key_6);
    m_window.press(Qt::Key_6);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 5"));
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 6"));
    QVERIFY(TestFrames::shows(m_window.display(), 4));

    // The key press has already returned while the box is still up, so the test can inspect it
    // directly instead of answering it from a callback.
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Tavrel"));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    // 0x70 and 0x69 are "p" and "i", the first two bytes of the text written above.
    QCOMPARE(box->text(), QDir::toNativeSeparators(m_clip + "/picture5.jpg") + ": Not a JPEG file: starts with 0x70 0x69.");
    // A keypad key aimed at the box is the box's, not the player's.
    QTest::keyClick(box, Qt::Key_6, Qt::KeypadModifier);
    QCOMPARE(m_window->state().CurrentFrame, 5);
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    m_window.press(Qt::Key_6);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 6"));
    QVERIFY(TestFrames::shows(m_window.display(), 6));
}

void tst_PlayerCommands::keysAimedAtOtherWindowsDoNotStep_data()
{
    QTest::addColumn<Opener>("open");
    QTest::newRow("close question") << Opener([](TFormMain *window) { window->close(); });
    QTest::newRow("about box") << Opener([](TFormMain *window) { window->N1Click(); });
#ifndef Q_OS_WIN
    // On Windows the folder dialog is the shell's, whose keys never pass through Qt.
    QTest::newRow("folder dialog") << Opener([](TFormMain *window) { window->Load1Click(); });
#endif
}

void tst_PlayerCommands::keysAimedAtOtherWindowsDoNotStep()
{
    QFETCH(Opener, open);
    QVERIFY(TestFrames::writeFrames(m_window.filePath("temp"), 0, 3));
    // These starting values would fail the checks at the end, so the test cannot pass unless the
    // callback has run.
    QString answered;
    qint32 frameWhileOpen = -1;
    bool playingWhileOpen = true;
    // Set up before the window is asked for its dialog, since a dialog with its own event loop
    // would keep that call from returning.
    const AnswerNextModal answer([&](QWidget *box) {
        answered = QString::fromLatin1(box->metaObject()->className());
        // A box without a focused child gets the keys itself.
        QWidget *target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, Qt::Key_6, Qt::KeypadModifier);
        QTest::keyClick(target, Qt::Key_0, Qt::KeypadModifier);
        // Both values are taken while the box is still open; Escape then dismisses it.
        frameWhileOpen = m_window->state().CurrentFrame;
        playingWhileOpen = m_window->player()->isPlaying();
        QTest::keyClick(target, Qt::Key_Escape);
    });
    open(m_window.get());
    // File > Load opens its dialog once the folder to preselect has been looked for.
    QTRY_VERIFY(!answered.isEmpty());
    QCOMPARE(frameWhileOpen, 0);
    QVERIFY(!playingWhileOpen);
    // Escape must also have cancelled the close question, leaving the main window open.
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 0"));
}

QTEST_MAIN(tst_PlayerCommands)
#include "tst_playercommands.moc"
