#pragma once

#include <vector>

// Order statistics of a set of timings.
struct Spread
{
    double median = 0;
    double p95 = 0;
    double p99 = 0;
    double max = 0;
};

Spread spreadOf(std::vector<double> values);
