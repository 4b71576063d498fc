#include "keyrecorder.h"
#include "mainform.h"
#include "shownwindow.h"

#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// Keypad keys through the real window as each display server delivers them: with
// or without Qt's keypad mark, in both Num Lock states, beside the keys that look
// the same but sit elsewhere on the keyboard.
class tst_KeypadKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void numLockOffKeepsTheTreeSelection_data();
    void numLockOffKeepsTheTreeSelection();
    void numLockOnReachesTheTreeSearch();

private:
    void send(int key, Qt::KeyboardModifiers modifiers, quint32 keysym, const QString &text = {});
    QTreeWidget *tree() const { return m_window->findChild<QTreeWidget *>(QStringLiteral("TreeView1")); }
    QTimer *timer() const { return m_window->findChild<QTimer *>(QStringLiteral("TimerPlay")); }

    ShownWindow m_window;
};

namespace {
constexpr Qt::KeyboardModifiers Keypad = Qt::KeypadModifier;
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
}

void tst_KeypadKeys::init()
{
    QVERIFY(m_window.open());
    tree()->addTopLevelItems({new QTreeWidgetItem({"1st"}), new QTreeWidgetItem({"2nd"}), new QTreeWidgetItem({"6th"})});
    tree()->setCurrentItem(tree()->topLevelItem(1));
    QCOMPARE(QApplication::focusWidget(), tree());
}

void tst_KeypadKeys::cleanup()
{
    m_window.close();
}

// A key press as the platform plugin builds it, sent to the focused tree.
void tst_KeypadKeys::send(int key, Qt::KeyboardModifiers modifiers, quint32 keysym, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, 0, keysym, 0, text);
    QApplication::sendEvent(tree(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, 0, keysym, 0, text);
    QApplication::sendEvent(tree(), &release);
}

void tst_KeypadKeys::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("playing");      // the timer runs before the key
    QTest::addColumn<int>("frame");         // CurrentFrame after it, for the steps
    QTest::addColumn<bool>("playingAfter");
    QTest::addColumn<bool>("treeGetsIt");

    const int any = INT_MIN;
    QTest::newRow("keypad 6, Num Lock on, xcb") << int(Qt::Key_6) << Keypad << 0xffb6u << "6" << false << 1 << false << true;
    QTest::newRow("keypad 6, Num Lock on, Wayland") << int(Qt::Key_6) << None << 0xffb6u << "6" << false << 1 << false << true;
    QTest::newRow("keypad 6, Num Lock off, xcb") << int(Qt::Key_Right) << Keypad << 0xff98u << "" << false << 1 << false << false;
    QTest::newRow("keypad 6, Num Lock off, Wayland") << int(Qt::Key_Right) << None << 0xff98u << "" << false << 1 << false << false;
    QTest::newRow("keypad 4, Num Lock on, Wayland") << int(Qt::Key_4) << None << 0xffb4u << "4" << false << -1 << false << true;
    QTest::newRow("keypad 4, Num Lock off, Wayland") << int(Qt::Key_Left) << None << 0xff96u << "" << false << -1 << false << false;
    QTest::newRow("keypad 0, Num Lock on, Wayland") << int(Qt::Key_0) << None << 0xffb0u << "0" << false << any << true << true;
    QTest::newRow("keypad 0, Num Lock off, xcb") << int(Qt::Key_Insert) << Keypad << 0xff9eu << "" << false << any << true << false;
    QTest::newRow("keypad 0, Num Lock off, Wayland") << int(Qt::Key_Insert) << None << 0xff9eu << "" << false << any << true << false;
    QTest::newRow("decimal, Num Lock on, Wayland") << int(Qt::Key_Period) << None << 0xffaeu << "." << true << any << false << true;
    QTest::newRow("decimal as separator, Wayland") << int(Qt::Key_Comma) << None << 0xffacu << "," << true << any << false << true;
    QTest::newRow("decimal, Num Lock off, Wayland") << int(Qt::Key_Delete) << None << 0xff9fu << "" << true << any << false << false;
    QTest::newRow("keypad 7, Num Lock off: no command, tree's Home") << int(Qt::Key_Home) << None << 0xff95u << "" << false << 0 << false << true;
    QTest::newRow("digit row 6") << int(Qt::Key_6) << None << 0x36u << "6" << false << 0 << false << true;
    QTest::newRow("digit row 0") << int(Qt::Key_0) << None << 0x30u << "0" << false << 0 << false << true;
    QTest::newRow("arrow right") << int(Qt::Key_Right) << None << 0xff53u << "" << false << 0 << false << true;
    QTest::newRow("arrow left") << int(Qt::Key_Left) << None << 0xff51u << "" << false << 0 << false << true;
}

void tst_KeypadKeys::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, keysym);
    QFETCH(QString, text);
    QFETCH(bool, playing);
    QFETCH(int, frame);
    QFETCH(bool, playingAfter);
    QFETCH(bool, treeGetsIt);
    if (playing)
        m_window->bPlayClick();
    KeyRecorder reached(tree());

    send(key, modifiers, keysym, text);
    if (frame != INT_MIN) {
        QCOMPARE(m_window->state().CurrentFrame, frame);
        QCOMPARE(m_window.showText(), QStringLiteral("Show: %1").arg(frame));
    }
    QCOMPARE(timer()->isActive(), playingAfter);
    QCOMPARE(reached.presses().size(), treeGetsIt ? 1 : 0);
}

void tst_KeypadKeys::numLockOffKeepsTheTreeSelection_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<int>("frame");
    QTest::newRow("keypad 8 as Up") << int(Qt::Key_Up) << 0xff97u << 0;
    QTest::newRow("keypad 2 as Down") << int(Qt::Key_Down) << 0xff99u << 0;
    QTest::newRow("keypad 1 as End") << int(Qt::Key_End) << 0xff9cu << 0;
    QTest::newRow("keypad 3 as Page Down") << int(Qt::Key_PageDown) << 0xff9bu << 549;
}

void tst_KeypadKeys::numLockOffKeepsTheTreeSelection()
{
    QFETCH(int, key);
    QFETCH(quint32, keysym);
    QFETCH(int, frame);
    QTreeWidgetItem *selected = tree()->currentItem();
    for (Qt::KeyboardModifiers modifiers : {Keypad, None}) {
        send(key, modifiers, keysym);
        QCOMPARE(tree()->currentItem(), selected);
        QCOMPARE(tree()->selectedItems(), QList<QTreeWidgetItem *>{selected});
        QCOMPARE(m_window->state().CurrentFrame, frame);
    }
    // The same key of the cursor block beside the keypad (XK_Home is XK_KP_Home less
    // 0x45) still moves the selection, and runs nothing.
    send(key, None, keysym - 0x45);
    QVERIFY(tree()->currentItem() != selected);
    QCOMPARE(m_window->state().CurrentFrame, frame);
}

void tst_KeypadKeys::numLockOnReachesTheTreeSearch()
{
    // Wayland's keypad 6: the command runs, and the tree's keyboard search finds "6th".
    send(Qt::Key_6, None, 0xffb6, QStringLiteral("6"));
    QCOMPARE(m_window->state().CurrentFrame, 1);
    QCOMPARE(tree()->currentItem(), tree()->topLevelItem(2));
}

QTEST_MAIN(tst_KeypadKeys)
#include "tst_keypadkeys.moc"
