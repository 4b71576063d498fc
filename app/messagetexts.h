#pragma once

#include <QString>

inline constexpr auto ApplicationTitle = "Tavrel";
inline constexpr auto ApplicationVersion = "2006.0.0.1";

QString closeQuestionText();
QString aboutText();

// The failure's message for the error box, with a full stop unless it already
// ends in a character whose code is at or below that of the full stop.
QString errorBoxText(const QString &message);
