#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// libjpeg-turbo's own benchmark, tjbench (Debian's libjpeg-turbo-progs), decoding each of
// `files` again and again at `eighths`/8 of its size into 32-bit pixels: the milliseconds per
// frame its frame rate gives, the mean over the files; none when tjbench is missing or says
// nothing. Its time is the clock's on one thread: on a busy machine it grows with the load,
// where processor time does not.
std::optional<double> tjbenchMs(const QStringList &files, int eighths);
