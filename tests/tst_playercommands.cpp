#include "frameview.h"
#include "mainform.h"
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

// The step and play commands through the real window: buttons, keypad keys and ticks.
class tst_PlayerCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysWorkBeforeAnyVideo();
    void keysIgnoreShiftCtrlAlt_data();
    void keysIgnoreShiftCtrlAlt();
    void keyReachesTheFocusedControlToo();
    void buttonsAndKeysRunTheSameCommands_data();
    void buttonsAndKeysRunTheSameCommands();
    void guardsAtTheirBounds();
    void lastFrameFromAnywhere();
    void setAndPlayStopsAt536();
    void playAfterLastFrameStopsAtOnce();
    void playStopsByItself();
    void playTwiceKeepsTheRhythm();
    void openVideoWhileFirstFrameIsSet();
    void gapKeepsTheLastPicture();
    void textFrameReachesTheErrorBox();
    void recordCountMovesTwentySecondsForward();

private:
    void openClip(int first, int last);
    void setFirstFrameAt(int frame);

    ShownWindow m_window;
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

void tst_PlayerCommands::openClip(int first, int last)
{
    m_clip = m_window.filePath(QStringLiteral("clip"));
    QVERIFY(TestFrames::writeFrames(m_clip, first, last));
    m_window->OpenVideo(QDir::toNativeSeparators(m_clip) + QDir::separator());
}

// Steps forward from frame 0 with keypad 6, then sets the first frame with keypad 5.
void tst_PlayerCommands::setFirstFrameAt(int frame)
{
    for (int i = 0; i < frame; ++i)
        m_window.press(Qt::Key_6);
    m_window.press(Qt::Key_5);
}

void tst_PlayerCommands::keysWorkBeforeAnyVideo()
{
    QVERIFY(TestFrames::writeFrames(m_window.filePath("temp"), 0, 3));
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
    QTest::newRow("20 s back does nothing at 10") << "bMinus20" << Qt::Key_2 << 10;
    QTest::newRow("20 s forward does nothing in a short clip") << "bPlus20" << Qt::Key_8 << 10;
}

void tst_PlayerCommands::buttonsAndKeysRunTheSameCommands()
{
    QFETCH(QString, button);
    QFETCH(Qt::Key, key);
    QFETCH(int, frame);
    openClip(0, 20);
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
        QCOMPARE(m_window.playText(), QStringLiteral("Play: %1").arg(frame - 3 + 1));
    }
}

void tst_PlayerCommands::guardsAtTheirBounds()
{
    openClip(0, 0);
    for (int i = 0; i < 20; ++i)
        m_window.press(Qt::Key_4);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: -20"));
    m_window->findChild<QLabel *>("LPlay")->setText(QStringLiteral("untouched"));
    m_window.press(Qt::Key_4);
    QCOMPARE(m_window->state().CurrentFrame, -20);
    QCOMPARE(m_window.playText(), QStringLiteral("untouched"));

    m_window.press(Qt::Key_3);
    m_window.press(Qt::Key_6);
    QCOMPARE(m_window->state().CurrentFrame, 549);
    m_window.press(Qt::Key_2);
    QCOMPARE(m_window->state().CurrentFrame, 50);
    m_window.press(Qt::Key_8);
    QCOMPARE(m_window->state().CurrentFrame, 50);

    m_window.press(Qt::Key_3);
    for (int i = 0; i < 50; ++i)
        m_window.press(Qt::Key_4);
    QCOMPARE(m_window->state().CurrentFrame, 499);
    m_window.press(Qt::Key_2);
    QCOMPARE(m_window->state().CurrentFrame, 499);
    m_window.press(Qt::Key_6);
    m_window.press(Qt::Key_2);
    QCOMPARE(m_window->state().CurrentFrame, 1);
}

void tst_PlayerCommands::lastFrameFromAnywhere()
{
    openClip(0, 0);
    setFirstFrameAt(40);
    m_window.press(Qt::Key_3);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 549"));
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 510"));
}

void tst_PlayerCommands::setAndPlayStopsAt536()
{
    openClip(530, 536);
    auto *timer = m_window->findChild<QTimer *>("TimerPlay");
    setFirstFrameAt(37);
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 1"));
    QCOMPARE(m_window->state().FirstFrame, 37);

    m_window.press(Qt::Key_0);
    QVERIFY(timer->isActive());
    timer->stop(); // the ticks are driven by hand from here
    for (int tick = 1; tick <= 499; ++tick)
        m_window->TimerPlayTimer();
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 536"));
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 500"));
    QVERIFY(TestFrames::shows(m_window.display(), 536));

    timer->start();
    m_window->TimerPlayTimer();
    QVERIFY(!timer->isActive());
    QCOMPARE(m_window->state().CurrentFrame, 536);
}

void tst_PlayerCommands::playAfterLastFrameStopsAtOnce()
{
    openClip(0, 0);
    setFirstFrameAt(37);
    m_window.press(Qt::Key_3);
    m_window.press(Qt::Key_0);
    m_window->TimerPlayTimer();
    QVERIFY(!m_window->findChild<QTimer *>("TimerPlay")->isActive());
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 549"));
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 513"));
}

void tst_PlayerCommands::playStopsByItself()
{
    openClip(0, 0);
    auto *timer = m_window->findChild<QTimer *>("TimerPlay");
    QCOMPARE(timer->interval(), 40);
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    // Close to the end of the clip, so that the real timer has only a few ticks to run.
    for (int i = 0; i < 496; ++i)
        m_window->bRightClick();
    m_window->bfirstClick();
    m_window->blastClick();
    for (int i = 0; i < 53; ++i)
        m_window->bLeftClick();
    QCOMPARE(m_window->state().CurrentFrame, 496);
    QTest::mouseClick(m_window->findChild<QToolButton *>("bPlay"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 5000);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 499"));
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 500"));
}

void tst_PlayerCommands::playTwiceKeepsTheRhythm()
{
    auto *timer = m_window->findChild<QTimer *>("TimerPlay");
    m_window.press(Qt::Key_0);
    const int id = timer->timerId();
    m_window.press(Qt::Key_0);
    // Starting again would have given the timer a new id and a fresh 40 ms.
    QCOMPARE(timer->timerId(), id);
    m_window.press(Qt::Key_Period);
    QVERIFY(!timer->isActive());
    m_window.press(Qt::Key_0);
    m_window.press(Qt::Key_Comma);
    QVERIFY(!timer->isActive());
}

void tst_PlayerCommands::openVideoWhileFirstFrameIsSet()
{
    openClip(0, 0);
    setFirstFrameAt(40);
    m_window->OpenVideo(QDir::toNativeSeparators(m_clip) + QDir::separator());
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 1"));
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 40"));
    QCOMPARE(m_window->state().FirstFrame, 40);
    m_window.press(Qt::Key_6);
    QCOMPARE(m_window.playText(), QStringLiteral("Play: -38"));
}

void tst_PlayerCommands::gapKeepsTheLastPicture()
{
    openClip(0, 10);
    for (int i = 0; i < 10; ++i)
        m_window.press(Qt::Key_6);
    QVERIFY(TestFrames::shows(m_window.display(), 10));
    m_window.press(Qt::Key_6);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 11"));
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 12"));
    QVERIFY(TestFrames::shows(m_window.display(), 10));
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_PlayerCommands::textFrameReachesTheErrorBox()
{
    openClip(0, 6);
    QVERIFY(TestFrames::writeFrameBytes(m_clip, 5, "picture five is text\n"));
    for (int i = 0; i < 4; ++i)
        m_window.press(Qt::Key_6);
    m_window.press(Qt::Key_6);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 5"));
    QCOMPARE(m_window.playText(), QStringLiteral("Play: 6"));
    QVERIFY(TestFrames::shows(m_window.display(), 4));

    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Tavrel"));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->text(), QDir::toNativeSeparators(m_clip + "/picture5.jpg") + ": Not a JPEG file: starts with 0x70 0x69.");
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    m_window.press(Qt::Key_6);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 6"));
    QVERIFY(TestFrames::shows(m_window.display(), 6));
}

void tst_PlayerCommands::recordCountMovesTwentySecondsForward()
{
    auto *record = m_window->findChild<QLabel *>("RecordPanel");
    QVERIFY(TestFrames::writeFrames(m_window.filePath("temp"), 499, 500));
    m_window.press(Qt::Key_8);
    QCOMPARE(m_window->state().CurrentFrame, 0);

    openClip(0, 0);
    QVERIFY(TestFrames::writeFrames(m_clip, 549, 549));
    m_window->OpenVideo(QDir::toNativeSeparators(m_clip) + QDir::separator());
    QCOMPARE(record->text(), QStringLiteral("Record: 550"));
    for (int i = 0; i < 50; ++i)
        m_window.press(Qt::Key_6);
    m_window.press(Qt::Key_8);
    QCOMPARE(m_window.showText(), QStringLiteral("Show: 549"));
    QVERIFY(TestFrames::shows(m_window.display(), 549));
    m_window.press(Qt::Key_2);
    m_window.press(Qt::Key_6);
    m_window.press(Qt::Key_8);
    QCOMPARE(m_window->state().CurrentFrame, 51);
}

QTEST_MAIN(tst_PlayerCommands)
#include "tst_playercommands.moc"
