#pragma once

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
