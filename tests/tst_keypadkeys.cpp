/*
 * Sends hand-built key events to the tree in the real window and checks what each one does: move a
 * frame, start or stop play, act on the tree, or several of these. The window, the tree and its
 * selection are set up anew for each data row, so frames count from 0. Rows differ by platform
 * because the native code and the keypad mark together tell a keypad key from its twin. With Num
 * Lock on, a command key also reaches the tree; with it off, the key is kept from the tree.
 */
#include "keyrecorder.h"
#include "keytable.h"
#include "mainform.h"
#include "shownwindow.h"

#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// Keypad keys through the real window as each display server delivers them: with
// or without Qt's keypad mark, in both Num Lock states, beside the keys that look
// the same but sit elsewhere on the keyboard. The native keys are X keysyms on Linux
// and Windows virtual-key codes on Windows, where Qt marks every keypad key.
class tst_KeypadKeys : public QObject
{
    Q_OBJECT

private slots:
    // Run by Qt Test before and after each test function, and for each of its data rows.
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void numLockOffKeepsTheTreeSelection_data();
    void numLockOffKeepsTheTreeSelection();
    void numLockOnReachesTheTreeSearch();
    void treeKeys_data();
    void treeKeys();

private:
    void send(int key, Qt::KeyboardModifiers modifiers, quint32 keysym, const QString &text = {});
    // Looked up by object name at each call, so no pointer to a closed window is kept between
    // rows.
    QTreeWidget *tree() const { return m_window->findChild<QTreeWidget *>(QStringLiteral("TreeView1")); }
    QTimer *timer() const { return m_window->findChild<QTimer *>(QStringLiteral("TimerPlay")); }

    ShownWindow m_window;
};

namespace {
// Short names keep the tables below readable.
constexpr Qt::KeyboardModifiers Keypad = Qt::KeypadModifier;
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
}

// Gives the tree three rows with the middle one current, so that a key moving up and a key moving
// down would both show. Their captions start with different digits, which makes the keyboard
// search testable too.
void tst_KeypadKeys::init()
{
    QVERIFY(m_window.open());
    tree()->addTopLevelItems({new QTreeWidgetItem({"1st"}), new QTreeWidgetItem({"2nd"}), new QTreeWidgetItem({"6th"})});
    // Comes after adding the rows, as the item has to be in the tree before it can be current.
    tree()->setCurrentItem(tree()->topLevelItem(1));
    // A window manager may hand the focus over a little after the window is shown.
    QTRY_COMPARE(QApplication::focusWidget(), tree());
}

void tst_KeypadKeys::cleanup()
{
    m_window.close();
}

// A key press as the platform plugin builds it, sent to the focused tree.
void tst_KeypadKeys::send(int key, Qt::KeyboardModifiers modifiers, quint32 keysym, const QString &text)
{
    // The native code goes in as the virtual key; scan code and native modifiers are 0. sendEvent
    // delivers at once, so the effects can be checked right after send returns.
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

    // Marks rows whose frame is not checked. With keys that start or stop play, the number may
    // depend on timer ticks; INT_MIN is never expected as a frame.
    const int any = INT_MIN;
    if (ThisPlatformsNativeKeys == NativeKeys::WindowsVirtualKeys) {
        // With Num Lock on the key does two things: it steps from frame 0 to 1 and still reaches
        // the tree as a typed digit.
        QTest::newRow("keypad 6, Num Lock on") << int(Qt::Key_6) << Keypad << 0x66u << "6" << false << 1 << false << true;
        // With Num Lock off the same key arrives as an arrow. The command runs, but the tree must
        // not get it, or its selection or open rows could change.
        QTest::newRow("keypad 6, Num Lock off") << int(Qt::Key_Right) << Keypad << 0x27u << "" << false << 1 << false << false;
        QTest::newRow("keypad 4, Num Lock on") << int(Qt::Key_4) << Keypad << 0x64u << "4" << false << -1 << false << true;
        QTest::newRow("keypad 4, Num Lock off") << int(Qt::Key_Left) << Keypad << 0x25u << "" << false << -1 << false << false;
        // Keypad 0 starts the timer and the decimal key stops it, so the decimal rows begin with
        // play running.
        QTest::newRow("keypad 0, Num Lock on") << int(Qt::Key_0) << Keypad << 0x60u << "0" << false << any << true << true;
        QTest::newRow("keypad 0, Num Lock off") << int(Qt::Key_Insert) << Keypad << 0x2du << "" << false << any << true << false;
        QTest::newRow("decimal, Num Lock on") << int(Qt::Key_Period) << Keypad << 0x6eu << "." << true << any << false << true;
        // The character depends on the keyboard layout, while the native code stays 0x6e; the key
        // has to stop play either way.
        QTest::newRow("decimal writing a comma") << int(Qt::Key_Comma) << Keypad << 0x6eu << "," << true << any << false << true;
        QTest::newRow("decimal, Num Lock off") << int(Qt::Key_Delete) << Keypad << 0x2eu << "" << true << any << false << false;
        // Keypad keys without a command are left to the tree even with Num Lock off.
        QTest::newRow("keypad 7, Num Lock off: no command, tree's Home") << int(Qt::Key_Home) << Keypad << 0x24u << "" << false << 0 << false << true;
        // From here on, the lookalikes from the rest of the keyboard: same Qt key, no keypad mark,
        // no command. Frame 0 and an idle timer prove that nothing ran.
        QTest::newRow("digit row 6") << int(Qt::Key_6) << None << 0x36u << "6" << false << 0 << false << true;
        QTest::newRow("digit row 0") << int(Qt::Key_0) << None << 0x30u << "0" << false << 0 << false << true;
        QTest::newRow("arrow right") << int(Qt::Key_Right) << None << 0x27u << "" << false << 0 << false << true;
        QTest::newRow("arrow left") << int(Qt::Key_Left) << None << 0x25u << "" << false << 0 << false << true;
        return;
    }
    QTest::newRow("keypad 6, Num Lock on, xcb") << int(Qt::Key_6) << Keypad << 0xffb6u << "6" << false << 1 << false << true;
    // Without Qt's mark this differs from the digit row only by its native code, 0xffb6 against
    // 0x36.
    QTest::newRow("keypad 6, Num Lock on, Wayland") << int(Qt::Key_6) << None << 0xffb6u << "6" << false << 1 << false << true;
    QTest::newRow("keypad 6, Num Lock off, xcb") << int(Qt::Key_Right) << Keypad << 0xff98u << "" << false << 1 << false << false;
    QTest::newRow("keypad 6, Num Lock off, Wayland") << int(Qt::Key_Right) << None << 0xff98u << "" << false << 1 << false << false;
    QTest::newRow("keypad 4, Num Lock on, Wayland") << int(Qt::Key_4) << None << 0xffb4u << "4" << false << -1 << false << true;
    QTest::newRow("keypad 4, Num Lock off, Wayland") << int(Qt::Key_Left) << None << 0xff96u << "" << false << -1 << false << false;
    QTest::newRow("keypad 0, Num Lock on, Wayland") << int(Qt::Key_0) << None << 0xffb0u << "0" << false << any << true << true;
    QTest::newRow("keypad 0, Num Lock off, xcb") << int(Qt::Key_Insert) << Keypad << 0xff9eu << "" << false << any << true << false;
    QTest::newRow("keypad 0, Num Lock off, Wayland") << int(Qt::Key_Insert) << None << 0xff9eu << "" << false << any << true << false;
    QTest::newRow("decimal, Num Lock on, Wayland") << int(Qt::Key_Period) << None << 0xffaeu << "." << true << any << false << true;
    // The separator has a keysym of its own, 0xffac instead of 0xffae, and must stop play as well.
    QTest::newRow("decimal as separator, Wayland") << int(Qt::Key_Comma) << None << 0xffacu << "," << true << any << false << true;
    QTest::newRow("decimal, Num Lock off, Wayland") << int(Qt::Key_Delete) << None << 0xff9fu << "" << true << any << false << false;
    QTest::newRow("keypad 7, Num Lock off: no command, tree's Home") << int(Qt::Key_Home) << None << 0xff95u << "" << false << 0 << false << true;
    QTest::newRow("digit row 6") << int(Qt::Key_6) << None << 0x36u << "6" << false << 0 << false << true;
    QTest::newRow("digit row 0") << int(Qt::Key_0) << None << 0x30u << "0" << false << 0 << false << true;
    // Same Qt key and modifiers as keypad 6 on Wayland with Num Lock off; only 0xff53 instead of
    // 0xff98 keeps it from stepping a frame.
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
    // Starts play through the window's own handler, before the recorder exists and the key is
    // sent.
    if (playing)
        m_window->bPlayClick();
    // Must be in place before send, or it would miss the press.
    KeyRecorder reached(tree());

    send(key, modifiers, keysym, text);
    // The state and the label are checked together, so a step that changes the frame without
    // refreshing the text fails.
    if (frame != INT_MIN) {
        QCOMPARE(m_window->state().CurrentFrame, frame);
        QCOMPARE(m_window.showText(), QStringLiteral("Show: %1").arg(frame));
    }
    QCOMPARE(timer()->isActive(), playingAfter);
    // Exactly one press or none: a key passed on twice would fail as well.
    QCOMPARE(reached.presses().size(), treeGetsIt ? 1 : 0);
}

void tst_KeypadKeys::numLockOffKeepsTheTreeSelection_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<quint32>("native");      // the keypad key's
    QTest::addColumn<quint32>("cursorBlock"); // the same key's in the cursor block beside it
    QTest::addColumn<int>("frame");
    if (ThisPlatformsNativeKeys == NativeKeys::WindowsVirtualKeys) {
        // The keypad and the cursor block share their codes; only Qt's mark tells them apart.
        QTest::newRow("keypad 8 as Up") << int(Qt::Key_Up) << 0x26u << 0x26u << 0;
        QTest::newRow("keypad 2 as Down") << int(Qt::Key_Down) << 0x28u << 0x28u << 0;
        QTest::newRow("keypad 1 as End") << int(Qt::Key_End) << 0x23u << 0x23u << 0;
        // Keypad 3 runs a command, going to the last frame, 549; the other three keys leave the
        // frame at 0.
        QTest::newRow("keypad 3 as Page Down") << int(Qt::Key_PageDown) << 0x22u << 0x22u << 549;
        return;
    }
    // XK_Home is XK_KP_Home less 0x45.
    QTest::newRow("keypad 8 as Up") << int(Qt::Key_Up) << 0xff97u << 0xff52u << 0;
    // By the distance given above, 0xff99 - 0x45 = 0xff54; the other pairs follow the same rule.
    QTest::newRow("keypad 2 as Down") << int(Qt::Key_Down) << 0xff99u << 0xff54u << 0;
    QTest::newRow("keypad 1 as End") << int(Qt::Key_End) << 0xff9cu << 0xff57u << 0;
    QTest::newRow("keypad 3 as Page Down") << int(Qt::Key_PageDown) << 0xff9bu << 0xff56u << 549;
}

void tst_KeypadKeys::numLockOffKeepsTheTreeSelection()
{
    QFETCH(int, key);
    QFETCH(quint32, native);
    QFETCH(quint32, cursorBlock);
    QFETCH(int, frame);
    // The middle row, set in init, so Up, Down, End and Page Down would each move away from it if
    // they got through.
    QTreeWidgetItem *selected = tree()->currentItem();
    // Marked by Qt, or (Wayland) known by the keysym alone.
    QList<Qt::KeyboardModifiers> forms{Keypad};
    // Only X keysyms differ between keypad and cursor block. With Windows codes an unmarked key is
    // the cursor block's, so that form would be a different key.
    if (ThisPlatformsNativeKeys == NativeKeys::XKeysyms)
        forms << None;
    for (Qt::KeyboardModifiers modifiers : forms) {
        send(key, modifiers, native);
        QCOMPARE(tree()->currentItem(), selected);
        // Current item and selection are separate in Qt, so both are checked.
        QCOMPARE(tree()->selectedItems(), QList<QTreeWidgetItem *>{selected});
        // Holds after the second form too, because going to the last frame twice still gives 549.
        QCOMPARE(m_window->state().CurrentFrame, frame);
    }
    // The same key of the cursor block beside the keypad still moves the selection, and
    // runs nothing.
    send(key, None, cursorBlock);
    // The control case: without it the checks above would also pass if the tree ignored these keys
    // altogether.
    QVERIFY(tree()->currentItem() != selected);
    // Still the frame left by the loop, 549 for Page Down, so this can't show a repeated jump to
    // the last frame, only a step away from it.
    QCOMPARE(m_window->state().CurrentFrame, frame);
}

void tst_KeypadKeys::numLockOnReachesTheTreeSearch()
{
    // Keypad 6 (on Wayland without Qt's mark): the command runs, and the tree's keyboard
    // search finds "6th".
    if (ThisPlatformsNativeKeys == NativeKeys::WindowsVirtualKeys)
        send(Qt::Key_6, Keypad, 0x66, QStringLiteral("6"));
    else
        send(Qt::Key_6, None, 0xffb6, QStringLiteral("6"));
    QCOMPARE(m_window->state().CurrentFrame, 1);
    // Index 2 is "6th"; the selection was on "2nd", so only the typed digit can have moved it.
    QCOMPARE(tree()->currentItem(), tree()->topLevelItem(2));
}

namespace {

// The items below `item`, and itself, whose rows are open, by caption (a row without rows
// below it counts as closed).
QStringList expandedBelow(const QTreeWidgetItem *item)
{
    QStringList open;
    // Goes by each item's own flag: an open row below a closed one is still listed, although it
    // can't be seen. The tests need this to tell closing one row from closing a whole branch.
    if (item->isExpanded() && item->childCount() > 0)
        open.append(item->text(0));
    // A parent comes before its children and these stay in order, so the result can be compared
    // with a fixed list.
    for (int child = 0; child < item->childCount(); ++child)
        open += expandedBelow(item->child(child));
    return open;
}

} // namespace

void tst_KeypadKeys::treeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("native");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("openBefore"); // below "2021", with it the current row
    QTest::addColumn<QStringList>("openAfter");
    QTest::addColumn<QString>("currentAfter");

    const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
    const QStringList all{"2021", "2021-c01", "2021-c02"};
    // What remains when only the year is closed: its two children keep their open state
    // underneath.
    const QStringList inner{"2021-c01", "2021-c02"};
    // The keypad's operators, the same characters of the main rows, by platform.
    struct Keys
    {
        // For each platform, the modifiers and native codes of the three keypad operators, then
        // those of the same characters on the main keys.
        Qt::KeyboardModifiers keypad;
        quint32 plus, minus, asterisk;
        Qt::KeyboardModifiers main;
        quint32 mainPlus, mainMinus, mainAsterisk;
    };
    // Windows needs one set of codes; X keysyms need two, which differ only in whether the keypad
    // keys carry Qt's mark.
    const bool windows = ThisPlatformsNativeKeys == NativeKeys::WindowsVirtualKeys;
    // xcb marks keypad keys, Wayland does not: their keysyms tell.
    const QList<std::pair<const char *, Keys>> platforms = windows
        ? QList<std::pair<const char *, Keys>>{{"Windows", {Keypad, 0x6b, 0x6d, 0x6a, None, 0xbb, 0xbd, 0x38}}}
        : QList<std::pair<const char *, Keys>>{{"xcb", {Keypad, 0xffab, 0xffad, 0xffaa, None, 0x2b, 0x2d, 0x2a}},
                                               {"Wayland", {None, 0xffab, 0xffad, 0xffaa, None, 0x2b, 0x2d, 0x2a}}};
    for (const auto &[platform, k] : platforms) {
        // Closes the current row alone: from all three open to the two inner ones, with the
        // current row unchanged.
        QTest::addRow("keypad minus closes the row, %s", platform)
            << int(Qt::Key_Minus) << k.keypad << k.minus << "-" << all << inner << "2021";
        QTest::addRow("keypad plus opens it, %s", platform)
            << int(Qt::Key_Plus) << k.keypad << k.plus << "+" << inner << all << "2021";
        // Starts with everything closed and must open the year and both children, not just the
        // first level.
        QTest::addRow("keypad asterisk opens all below, %s", platform)
            << int(Qt::Key_Asterisk) << k.keypad << k.asterisk << "*" << QStringList{} << all << "2021";
        // One child is already open inside the closed year; the result must still be all three, so
        // what is open already must not cut the opening short.
        QTest::addRow("keypad asterisk below a closed row, %s", platform)
            << int(Qt::Key_Asterisk) << k.keypad << k.asterisk << "*" << QStringList{"2021-c02"} << all << "2021";
        // Typed: the search finds the name that starts with it, and no row opens or closes.
        QTest::addRow("main minus is typed, %s", platform)
            << int(Qt::Key_Minus) << k.main << k.mainMinus << "-" << all << all << "-draft";
        // Shift is added because the main key needs it for this character in the layout assumed
        // here; it must not be taken for a shortcut modifier like Ctrl.
        QTest::addRow("main plus is typed, %s", platform)
            << int(Qt::Key_Plus) << (k.main | Shift) << k.mainPlus << "+" << inner << inner << "+extra";
        // No caption starts with an asterisk, so the search finds nothing and the current row
        // stays, and above all nothing opens.
        QTest::addRow("main asterisk is typed, %s", platform)
            << int(Qt::Key_Asterisk) << (k.main | Shift) << k.mainAsterisk << "*" << QStringList{} << QStringList{} << "2021";
        // With Ctrl the key is neither typed nor a tree command, although the event still carries
        // the text "-".
        QTest::addRow("Ctrl with main minus: neither, %s", platform)
            << int(Qt::Key_Minus) << (k.main | Qt::ControlModifier) << k.mainMinus << "-" << all << all << "2021";
    }
}

void tst_KeypadKeys::treeKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, native);
    QFETCH(QString, text);
    QFETCH(QStringList, openBefore);
    QFETCH(QStringList, openAfter);
    QFETCH(QString, currentAfter);

    // Deletes the rows from init, the current one included, so no pointer to them may be used
    // after this.
    tree()->clear();
    // Builds three levels, since a row counts as open only if it has rows below it. The rows
    // starting with + and - are there for the typed characters to find.
    auto *year = new QTreeWidgetItem({"2021"});
    auto *first = new QTreeWidgetItem(year, {"2021-c01"});
    new QTreeWidgetItem(first, {"2021-c01-r001"});
    auto *second = new QTreeWidgetItem(year, {"2021-c02"});
    new QTreeWidgetItem(second, {"2021-c02-r001"});
    tree()->addTopLevelItems({new QTreeWidgetItem({"+extra"}), new QTreeWidgetItem({"-draft"}), year});
    // Must follow addTopLevelItems: the open state belongs to the tree, and setExpanded has no
    // effect on an item that is in none.
    for (QTreeWidgetItem *item : {year, first, second})
        item->setExpanded(openBefore.contains(item->text(0)));
    // Sets the starting point for the keypad operators, which act on the current row, and for the
    // search.
    tree()->setCurrentItem(year);

    send(key, modifiers, native, text);
    QCOMPARE(expandedBelow(year), openAfter);
    // Guards the next line, which would otherwise read through a null pointer.
    QVERIFY(tree()->currentItem());
    QCOMPARE(tree()->currentItem()->text(0), currentAfter);
    // The selection must have followed the current row, also after a search, with no second row
    // left selected.
    QCOMPARE(tree()->selectedItems(), QList<QTreeWidgetItem *>{tree()->currentItem()});
    // No command key among them.
    QCOMPARE(m_window->state().CurrentFrame, 0);
    // Together with the frame still at 0, this shows that the operators neither step nor start
    // play.
    QVERIFY(!timer()->isActive());
}

QTEST_MAIN(tst_KeypadKeys)
#include "tst_keypadkeys.moc"
