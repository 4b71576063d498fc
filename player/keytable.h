#pragma once

#include <Qt>

#include <optional>

// The step and play commands, each reachable through a button and a keypad key.
enum class PlayerCommand {
    Previous,
    Next,
    SetFirst,
    Back20,
    Forward20,
    First,
    Last,
    Play,
    Pause,
};

// The command of a numeric-keypad key (Num Lock on), whatever Shift, Ctrl or Alt do.
std::optional<PlayerCommand> commandForKey(int key, Qt::KeyboardModifiers modifiers);
