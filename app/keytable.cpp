#include "keytable.h"

namespace {

// XK_KP_Space to XK_KP_Equal: every keysym that only the numeric keypad sends.
constexpr quint32 FirstKeypadKeysym = 0xff80;
constexpr quint32 LastKeypadKeysym = 0xffbd;
// VK_NUMPAD0 to VK_DIVIDE: the keypad's digits, operators and decimal point; VK_CLEAR:
// keypad 5 with Num Lock off. Its other keys share their codes with the cursor block and
// differ only by the extended-key flag, which Qt turns into Qt::KeypadModifier.
constexpr quint32 FirstKeypadVirtualKey = 0x60;
constexpr quint32 LastKeypadVirtualKey = 0x6f;
constexpr quint32 ClearVirtualKey = 0x0c;

bool isKeypadKey(Qt::KeyboardModifiers modifiers, quint32 nativeKey, NativeKeys native)
{
    if (modifiers.testFlag(Qt::KeypadModifier))
        return true;
    switch (native) {
    case NativeKeys::XKeysyms: return nativeKey >= FirstKeypadKeysym && nativeKey <= LastKeypadKeysym;
    case NativeKeys::WindowsVirtualKeys:
        return (nativeKey >= FirstKeypadVirtualKey && nativeKey <= LastKeypadVirtualKey) || nativeKey == ClearVirtualKey;
    }
    return false;
}

} // namespace

std::optional<KeypadCommand> commandForKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeKey, NativeKeys native)
{
    if (!isKeypadKey(modifiers, nativeKey, native))
        return std::nullopt;
    using enum PlayerCommand;
    using enum KeypadForm;
    switch (key) {
    case Qt::Key_4: return KeypadCommand{Previous, Character};
    case Qt::Key_Left: return KeypadCommand{Previous, Cursor};
    case Qt::Key_6: return KeypadCommand{Next, Character};
    case Qt::Key_Right: return KeypadCommand{Next, Cursor};
    case Qt::Key_5: return KeypadCommand{SetFirst, Character};
    case Qt::Key_Clear: return KeypadCommand{SetFirst, Cursor}; // the key's Begin keysym
    case Qt::Key_2: return KeypadCommand{Back20, Character};
    case Qt::Key_Down: return KeypadCommand{Back20, Cursor};
    case Qt::Key_8: return KeypadCommand{Forward20, Character};
    case Qt::Key_Up: return KeypadCommand{Forward20, Cursor};
    case Qt::Key_1: return KeypadCommand{First, Character};
    case Qt::Key_End: return KeypadCommand{First, Cursor};
    case Qt::Key_3: return KeypadCommand{Last, Character};
    case Qt::Key_PageDown: return KeypadCommand{Last, Cursor};
    case Qt::Key_0: return KeypadCommand{Play, Character};
    case Qt::Key_Insert: return KeypadCommand{Play, Cursor};
    // The decimal key writes a comma in layouts that write decimals that way, and
    // some layouts give it the separator keysym, which Qt also calls a comma.
    case Qt::Key_Period:
    case Qt::Key_Comma: return KeypadCommand{Pause, Character};
    case Qt::Key_Delete: return KeypadCommand{Pause, Cursor};
    default: return std::nullopt;
    }
}

std::optional<TreeKey> treeKeyForKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeKey, NativeKeys native)
{
    std::optional<TreeKey> keypad;
    switch (key) {
    case Qt::Key_Plus: keypad = TreeKey::Expand; break;
    case Qt::Key_Minus: keypad = TreeKey::Collapse; break;
    case Qt::Key_Asterisk: keypad = TreeKey::ExpandAll; break;
    default: return std::nullopt;
    }
    return isKeypadKey(modifiers, nativeKey, native) ? keypad : TreeKey::Typed;
}
