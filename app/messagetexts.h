#pragma once

#include <QString>

// The main window's caption: the application's title and what it is.
QString windowTitleText();
QString closeQuestionText();
QString aboutText();

// The failure's message for the error box, with a full stop unless it already
// ends in a character whose code is at or below that of the full stop.
QString errorBoxText(const QString &message);
