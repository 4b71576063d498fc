#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What the tests on a real display server share: the server the "session" script started
// for them, and the X tools that act on it as a user would.

// Whether the test runs on the platform the session script asked for (xcb or wayland).
bool onSessionServer();

// Runs `program` (xdotool, xwd) to its end: what it wrote, or nothing when it failed or
// took longer than ten seconds.
std::optional<QByteArray> runSessionTool(const QString &program, const QStringList &arguments);

// Runs xdotool with `arguments` on the display of the test, and gives what it printed;
// false when it failed or took more than ten seconds.
bool runTool(const QStringList &arguments, QString *output = nullptr);
