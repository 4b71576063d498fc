/*
 * Maps keypad keys to player commands.
 */
#include "keytable.h"

std::optional<PlayerCommand> commandForKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The digits of the main row have the same key codes, so only this modifier tells them apart.
    // Other modifiers held with it are ignored.
    if (!modifiers.testFlag(Qt::KeypadModifier))
        return std::nullopt;
    switch (key) {
    case Qt::Key_4: return PlayerCommand::Previous;
    case Qt::Key_6: return PlayerCommand::Next;
    case Qt::Key_5: return PlayerCommand::SetFirst;
    case Qt::Key_2: return PlayerCommand::Back20;
    case Qt::Key_8: return PlayerCommand::Forward20;
    case Qt::Key_1: return PlayerCommand::First;
    case Qt::Key_3: return PlayerCommand::Last;
    case Qt::Key_0: return PlayerCommand::Play;
    // The keypad's decimal key gives a comma in layouts that write decimals that way.
    case Qt::Key_Period:
    case Qt::Key_Comma: return PlayerCommand::Pause;
    // With Num Lock off the keypad gives codes such as Key_Left, which end here.
    default: return std::nullopt;
    }
}
