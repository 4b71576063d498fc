#pragma once

#include <QLoggingCategory>

// What the window shows and asks as it happens: where it was placed on its screen, the
// counters, each error box's text, the keypad commands, the tree's current row, the folder
// dialog's opening and the answer to the close question. Silent unless the logging rule
// "tavrel.window.info=true" asks for it: a record for tests that drive the real program
// from outside, where no accessibility tree can be read (under Wine).
Q_DECLARE_LOGGING_CATEGORY(lcWindow)
