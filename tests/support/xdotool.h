#pragma once

#include <QString>
#include <QStringList>

// Runs xdotool with `arguments` on the display of the test, and gives what it printed;
// false when it failed or took more than 10 seconds.
bool runTool(const QStringList &arguments, QString *output = nullptr);
