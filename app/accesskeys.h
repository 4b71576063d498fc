#pragma once

#include <QStringList>

// Gives each caption an access letter of its own, as the platform would: the first of
// its characters (a digit or a letter A to Z) that no sibling has taken yet.
QStringList withAccessKeys(const QStringList &captions);
