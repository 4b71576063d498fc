#pragma once

#include <QString>

// The main window's caption: the application's title and what it is.
QString windowTitleText();
QString closeQuestionText();
QString aboutText();

// The status bar's word on a file or folder the program has waited for too long; empty
// when nothing is waited for.
QString waitingText(const QString &path);

// The failure's message for the error box, with a full stop unless it already
// ends in a character whose code is at or below that of the full stop.
QString errorBoxText(const QString &message);

// The same text with an invisible break opportunity (a zero-width space) after every
// character of each run longer than MaxUnbrokenRun that has no space or path separator
// to wrap at, so that a box wraps a long folder name instead of cutting it off.
inline constexpr int MaxUnbrokenRun = 32;
QString wrappableText(const QString &text);
