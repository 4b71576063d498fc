#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Each measurement runs in a process of its own, so that one path's memory habits
// (the allocator settings above all) cannot help or hurt another's. The child writes
// its figures as "RESULT <key> <value>" lines, which the parent collects.

void reportResult(const QString &key, double value);

// The main function of such a benchmark: with "--child" as the first argument, `measure` with
// the arguments after it, in a process set up as the player's; else `benchmark` with all the
// arguments, on the offscreen platform (its frames are painted before its X server is there).
int benchmarkMain(int argc, char *argv[], int (*benchmark)(const QStringList &), int (*measure)(const QStringList &));

// Runs this program again with `arguments`; the figures it reported, or an empty
// table (with the reason on stderr) when it failed.
QHash<QString, double> runChild(const QStringList &arguments);
