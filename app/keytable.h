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

// The command of a numeric-keypad key, by where the key is, whatever Num Lock, Shift,
// Ctrl or Alt do. nativeKey is the key's X keysym on xcb and Wayland: Qt on Wayland
// does not mark keypad keys with Qt::KeypadModifier, so the keysym tells them apart
// from the digit row and the arrow keys. Other platforms pass whatever their native
// key is; only the keypad keysym range counts.
std::optional<KeypadCommand> commandForKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeKey);
