#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Each measurement runs in a process of its own, so that one path's memory habits
// (the allocator settings above all) cannot help or hurt another's. The child writes
// its figures as "RESULT <key> <value>" lines, which the parent collects.

void reportResult(const QString &key, double value);

// Runs this program again with `arguments`; the figures it reported, or an empty
// table (with the reason on stderr) when it failed.
QHash<QString, double> runChild(const QStringList &arguments);
