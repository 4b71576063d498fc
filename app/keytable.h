#pragma once

#include "playercommand.h"

#include <Qt>

#include <QtGlobal>

#include <optional>

// What a keypad key sent: its digit or decimal sign (Num Lock on), or the cursor or
// editing key printed below it (Num Lock off, or Shift with Num Lock on).
enum class KeypadForm {
    Character,
    Cursor,
};

struct KeypadCommand {
    PlayerCommand command;
    KeypadForm form;

    friend bool operator==(const KeypadCommand &, const KeypadCommand &) = default;
};

// What a key event's native key is: an X keysym (xcb, Wayland) or a Windows virtual-key
// code.
enum class NativeKeys {
    XKeysyms,
    WindowsVirtualKeys,
};

#ifdef Q_OS_WIN
inline constexpr NativeKeys ThisPlatformsNativeKeys = NativeKeys::WindowsVirtualKeys;
#else
inline constexpr NativeKeys ThisPlatformsNativeKeys = NativeKeys::XKeysyms;
#endif

// The command of a numeric-keypad key, by where the key is, whatever Num Lock, Shift,
// Ctrl or Alt do. A key is a keypad key when Qt marks it with Qt::KeypadModifier or its
// native key says so: Qt on Wayland does not mark keypad keys, but their keysyms are the
// keypad's own; on Windows the keypad's digits and decimal point have virtual-key codes of
// their own (VK_NUMPAD0 ...), and so has keypad 5 with Num Lock off (VK_CLEAR). Synthetic
// events carry no native key (0).
std::optional<KeypadCommand> commandForKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeKey, NativeKeys native);

// What the library tree does with the keys that open and close its rows. The keypad's "+",
// "-" and "*" open the selected row, close it and open every row below it, as Windows'
// tree view does, whatever Num Lock does; the same characters of the main rows are typed
// into the tree's search like any other name's.
enum class TreeKey {
    Expand,
    Collapse,
    ExpandAll,
    Typed,
};

// The tree's use of a key, by where the key is; nothing for every key that is no "+", "-" or "*".
std::optional<TreeKey> treeKeyForKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeKey, NativeKeys native);
