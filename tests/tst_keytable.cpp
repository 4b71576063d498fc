#include "keytable.h"

#include <QTest>

using Found = std::optional<KeypadCommand>;
Q_DECLARE_METATYPE(Found)
using TreeUse = std::optional<TreeKey>;
Q_DECLARE_METATYPE(TreeUse)

// The key table, row by row, with the key, modifiers and keysym that the keypad and
// its neighbours actually send (measured under Xvfb and under weston).
class tst_KeyTable : public QObject
{
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void windowsKeys_data();
    void windowsKeys();
    void shiftCtrlAltAreIgnored_data();
    void shiftCtrlAltAreIgnored();
    void treeKeys_data();
    void treeKeys();
};

namespace {
constexpr Qt::KeyboardModifiers Keypad = Qt::KeypadModifier;
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

Found found(PlayerCommand command, KeypadForm form)
{
    return KeypadCommand{command, form};
}

// Each keypad key with Num Lock on and off: Qt's key, and the native key of X (keysym) and
// of Windows (virtual-key code: VK_NUMPAD4 ... with it on, the cursor block's codes with it
// off, VK_CLEAR for 5).
struct KeypadKey
{
    const char *name;
    int numLockOn;
    quint32 onKeysym;
    quint32 onVirtualKey;
    int numLockOff;
    quint32 offKeysym;
    quint32 offVirtualKey;
    PlayerCommand command;
};

const KeypadKey KeypadKeys[] = {
    {"keypad 4", Qt::Key_4, 0xffb4, 0x64, Qt::Key_Left, 0xff96, 0x25, PlayerCommand::Previous},
    {"keypad 6", Qt::Key_6, 0xffb6, 0x66, Qt::Key_Right, 0xff98, 0x27, PlayerCommand::Next},
    {"keypad 5", Qt::Key_5, 0xffb5, 0x65, Qt::Key_Clear, 0xff9d, 0x0c, PlayerCommand::SetFirst},
    {"keypad 2", Qt::Key_2, 0xffb2, 0x62, Qt::Key_Down, 0xff99, 0x28, PlayerCommand::Back20},
    {"keypad 8", Qt::Key_8, 0xffb8, 0x68, Qt::Key_Up, 0xff97, 0x26, PlayerCommand::Forward20},
    {"keypad 1", Qt::Key_1, 0xffb1, 0x61, Qt::Key_End, 0xff9c, 0x23, PlayerCommand::First},
    {"keypad 3", Qt::Key_3, 0xffb3, 0x63, Qt::Key_PageDown, 0xff9b, 0x22, PlayerCommand::Last},
    {"keypad 0", Qt::Key_0, 0xffb0, 0x60, Qt::Key_Insert, 0xff9e, 0x2d, PlayerCommand::Play},
    {"keypad decimal", Qt::Key_Period, 0xffae, 0x6e, Qt::Key_Delete, 0xff9f, 0x2e, PlayerCommand::Pause},
};
}

// Readable failures: "command 1, form 0" or "none".
char *toString(const Found &found)
{
    if (!found)
        return qstrdup("none");
    return qstrdup(QByteArray("command ") + QByteArray::number(int(found->command)) + ", form " + QByteArray::number(int(found->form)));
}

char *toString(const TreeUse &use)
{
    return qstrdup(use ? QByteArray("tree key ") + QByteArray::number(int(*use)) : QByteArray("none"));
}

void tst_KeyTable::commands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<Found>("command");

    using enum PlayerCommand;
    using enum KeypadForm;
    for (const KeypadKey &k : KeypadKeys) {
        // xcb marks keypad keys; Qt 6.4 on Wayland does not, its keysym does.
        QTest::addRow("%s, Num Lock on, xcb", k.name) << k.numLockOn << Keypad << k.onKeysym << found(k.command, Character);
        QTest::addRow("%s, Num Lock on, Wayland", k.name) << k.numLockOn << None << k.onKeysym << found(k.command, Character);
        QTest::addRow("%s, Num Lock off, xcb", k.name) << k.numLockOff << Keypad << k.offKeysym << found(k.command, Cursor);
        QTest::addRow("%s, Num Lock off, Wayland", k.name) << k.numLockOff << None << k.offKeysym << found(k.command, Cursor);
        // Synthetic events and other platforms carry no keysym.
        QTest::addRow("%s, no keysym", k.name) << k.numLockOn << Keypad << 0u << found(k.command, Character);
    }

    QTest::newRow("decimal key writing a comma") << int(Qt::Key_Comma) << Keypad << 0xffaeu << found(Pause, Character);
    QTest::newRow("separator keysym, Wayland") << int(Qt::Key_Comma) << None << 0xffacu << found(Pause, Character);
    QTest::newRow("Windows virtual key of keypad 6") << int(Qt::Key_6) << Keypad << 0x66u << found(Next, Character);

    const Found none;
    QTest::newRow("keypad 7 has no command") << int(Qt::Key_7) << None << 0xffb7u << none;
    QTest::newRow("keypad 7 as Home") << int(Qt::Key_Home) << Keypad << 0xff95u << none;
    QTest::newRow("keypad 9 as Page Up") << int(Qt::Key_PageUp) << None << 0xff9au << none;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Keypad << 0xff8du << none;
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << None << 0xffabu << none;

    QTest::newRow("digit row 6") << int(Qt::Key_6) << None << 0x36u << none;
    QTest::newRow("digit row 4 without keysym") << int(Qt::Key_4) << None << 0u << none;
    QTest::newRow("digit row 0") << int(Qt::Key_0) << None << 0x30u << none;
    QTest::newRow("full stop") << int(Qt::Key_Period) << None << 0x2eu << none;
    QTest::newRow("comma") << int(Qt::Key_Comma) << None << 0x2cu << none;
    QTest::newRow("arrow left") << int(Qt::Key_Left) << None << 0xff51u << none;
    QTest::newRow("arrow right") << int(Qt::Key_Right) << None << 0xff53u << none;
    QTest::newRow("arrow down") << int(Qt::Key_Down) << None << 0xff54u << none;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << None << 0xff63u << none;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << None << 0xffffu << none;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << None << 0xff56u << none;
    QTest::newRow("Num Lock itself") << int(Qt::Key_NumLock) << None << 0xff7fu << none;
    // A key the table knows, with a keysym just outside the keypad range on either side:
    // only the keysym can make these keypad keys, and it does not.
    QTest::newRow("4 with the keysym just below the keypad range") << int(Qt::Key_4) << None << 0xff7fu << none;
    QTest::newRow("4 with the keysym just above the keypad range") << int(Qt::Key_4) << None << 0xffbeu << none;
}

void tst_KeyTable::commands()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, keysym);
    QTEST(commandForKey(key, modifiers, keysym, NativeKeys::XKeysyms), "command");
}

// What the Windows platform sends for the keypad and its neighbours (measured under Wine):
// the key, Qt::KeypadModifier for every key of the keypad, and the virtual-key code.
void tst_KeyTable::windowsKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("virtualKey");
    QTest::addColumn<Found>("command");

    using enum PlayerCommand;
    using enum KeypadForm;
    for (const KeypadKey &k : KeypadKeys) {
        QTest::addRow("%s, Num Lock on", k.name) << k.numLockOn << Keypad << k.onVirtualKey << found(k.command, Character);
        QTest::addRow("%s, Num Lock off", k.name) << k.numLockOff << Keypad << k.offVirtualKey << found(k.command, Cursor);
    }
    // The keypad's own codes make a keypad key even where Qt did not mark one.
    QTest::newRow("VK_NUMPAD6 unmarked") << int(Qt::Key_6) << None << 0x66u << found(Next, Character);
    QTest::newRow("VK_DECIMAL writing a comma, unmarked") << int(Qt::Key_Comma) << None << 0x6eu << found(Pause, Character);
    QTest::newRow("VK_CLEAR unmarked") << int(Qt::Key_Clear) << None << 0x0cu << found(SetFirst, Cursor);

    const Found none;
    QTest::newRow("keypad 7") << int(Qt::Key_7) << Keypad << 0x67u << none;
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << Keypad << 0x6bu << none;
    QTest::newRow("digit row 6") << int(Qt::Key_6) << None << 0x36u << none;
    QTest::newRow("arrow right, extended") << int(Qt::Key_Right) << None << 0x27u << none;
    QTest::newRow("Insert, extended") << int(Qt::Key_Insert) << None << 0x2du << none;
    QTest::newRow("full stop") << int(Qt::Key_Period) << None << 0xbeu << none;
    // Codes just outside the keypad's range, with keys the table knows.
    QTest::newRow("4 with the code below VK_NUMPAD0") << int(Qt::Key_4) << None << 0x5fu << none;
    QTest::newRow("4 with the code above VK_DIVIDE") << int(Qt::Key_4) << None << 0x70u << none;
    // An X keypad keysym means nothing as a Windows code.
    QTest::newRow("X keysym of keypad 4") << int(Qt::Key_4) << None << 0xffb4u << none;
}

void tst_KeyTable::windowsKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, virtualKey);
    QTEST(commandForKey(key, modifiers, virtualKey, NativeKeys::WindowsVirtualKeys), "command");
    // A Windows code read as an X keysym is no keypad key (0x64 is the keysym of "d").
    if (!modifiers.testFlag(Qt::KeypadModifier) && virtualKey <= 0xff)
        QCOMPARE(commandForKey(key, modifiers, virtualKey, NativeKeys::XKeysyms), Found());
}

void tst_KeyTable::shiftCtrlAltAreIgnored_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("extra");
    QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt") << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("all three") << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

void tst_KeyTable::shiftCtrlAltAreIgnored()
{
    QFETCH(Qt::KeyboardModifiers, extra);
    const Found next = found(PlayerCommand::Next, KeypadForm::Character);
    QCOMPARE(commandForKey(Qt::Key_6, Keypad | extra, 0xffb6, NativeKeys::XKeysyms), next);
    QCOMPARE(commandForKey(Qt::Key_6, extra, 0xffb6, NativeKeys::XKeysyms), next);
    // Shift with Num Lock on turns keypad 6 into its cursor key.
    QCOMPARE(commandForKey(Qt::Key_Right, extra, 0xff98, NativeKeys::XKeysyms), found(PlayerCommand::Next, KeypadForm::Cursor));
    QCOMPARE(commandForKey(Qt::Key_6, extra, 0x36, NativeKeys::XKeysyms), Found());
}

// The keys that Qt's tree view takes to open and close rows, from the keypad and from the
// main rows, as X (xcb, Wayland) and Windows send them.
void tst_KeyTable::treeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("native");
    QTest::addColumn<NativeKeys>("platform");
    QTest::addColumn<TreeUse>("use");

    using enum TreeKey;
    const auto X = NativeKeys::XKeysyms;
    const auto Windows = NativeKeys::WindowsVirtualKeys;
    const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
    // The keypad's operators send the same keysyms and codes whatever Num Lock does.
    QTest::newRow("keypad plus, xcb") << int(Qt::Key_Plus) << Keypad << 0xffabu << X << TreeUse(Expand);
    QTest::newRow("keypad plus, Wayland") << int(Qt::Key_Plus) << None << 0xffabu << X << TreeUse(Expand);
    QTest::newRow("keypad minus, xcb") << int(Qt::Key_Minus) << Keypad << 0xffadu << X << TreeUse(Collapse);
    QTest::newRow("keypad minus, Wayland") << int(Qt::Key_Minus) << None << 0xffadu << X << TreeUse(Collapse);
    QTest::newRow("keypad asterisk, xcb") << int(Qt::Key_Asterisk) << Keypad << 0xffaau << X << TreeUse(ExpandAll);
    QTest::newRow("keypad asterisk, Wayland") << int(Qt::Key_Asterisk) << None << 0xffaau << X << TreeUse(ExpandAll);
    QTest::newRow("keypad minus, no keysym") << int(Qt::Key_Minus) << Keypad << 0u << X << TreeUse(Collapse);
    QTest::newRow("main minus") << int(Qt::Key_Minus) << None << 0x2du << X << TreeUse(Typed);
    QTest::newRow("main plus, with Shift") << int(Qt::Key_Plus) << Shift << 0x2bu << X << TreeUse(Typed);
    QTest::newRow("main asterisk, with Shift") << int(Qt::Key_Asterisk) << Shift << 0x2au << X << TreeUse(Typed);
    QTest::newRow("main minus, no keysym") << int(Qt::Key_Minus) << None << 0u << X << TreeUse(Typed);

    QTest::newRow("VK_ADD") << int(Qt::Key_Plus) << Keypad << 0x6bu << Windows << TreeUse(Expand);
    QTest::newRow("VK_SUBTRACT") << int(Qt::Key_Minus) << Keypad << 0x6du << Windows << TreeUse(Collapse);
    QTest::newRow("VK_SUBTRACT unmarked") << int(Qt::Key_Minus) << None << 0x6du << Windows << TreeUse(Collapse);
    QTest::newRow("VK_MULTIPLY") << int(Qt::Key_Asterisk) << Keypad << 0x6au << Windows << TreeUse(ExpandAll);
    QTest::newRow("VK_OEM_MINUS") << int(Qt::Key_Minus) << None << 0xbdu << Windows << TreeUse(Typed);
    QTest::newRow("VK_OEM_PLUS with Shift") << int(Qt::Key_Plus) << Shift << 0xbbu << Windows << TreeUse(Typed);
    QTest::newRow("8 with Shift") << int(Qt::Key_Asterisk) << Shift << 0x38u << Windows << TreeUse(Typed);
    // The X keysym of the keypad's minus means nothing as a Windows code.
    QTest::newRow("X keysym of keypad minus on Windows") << int(Qt::Key_Minus) << None << 0xffadu << Windows << TreeUse(Typed);

    // Every other key is the view's own, the keypad's digits and the letters among them.
    QTest::newRow("keypad 6") << int(Qt::Key_6) << Keypad << 0xffb6u << X << TreeUse();
    QTest::newRow("keypad slash") << int(Qt::Key_Slash) << Keypad << 0xffafu << X << TreeUse();
    QTest::newRow("letter") << int(Qt::Key_C) << None << 0x63u << X << TreeUse();
    QTest::newRow("underscore") << int(Qt::Key_Underscore) << Shift << 0x5fu << X << TreeUse();
    QTest::newRow("arrow left") << int(Qt::Key_Left) << None << 0xff51u << X << TreeUse();
    QTest::newRow("VK_DIVIDE") << int(Qt::Key_Slash) << Keypad << 0x6fu << Windows << TreeUse();
}

void tst_KeyTable::treeKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, native);
    QFETCH(NativeKeys, platform);
    QTEST(treeKeyForKey(key, modifiers, native, platform), "use");
    // The tree's keys are no command keys.
    if (treeKeyForKey(key, modifiers, native, platform))
        QCOMPARE(commandForKey(key, modifiers, native, platform), Found());
}

QTEST_APPLESS_MAIN(tst_KeyTable)
#include "tst_keytable.moc"
