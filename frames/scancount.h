#pragma once

#include <span>

// The number of scans in a JPEG stream, found by walking its markers without decoding
// anything: a file's scan count is known before libjpeg spends time on any scan.
// Stops counting once it has seen more than `stopAfter`.
int countScans(std::span<const unsigned char> data, int stopAfter);
