/*
 * Sorts the timings once and reads the median, two percentiles and the maximum from them; no
 * timings give all zeros.
 */
#include "benchstats.h"

#include <algorithm>
#include <cmath>

namespace {
// Nearest-rank percentile of sorted values.
double percentile(const std::vector<double> &sorted, double p)
{
    // For 50 values, p95 has rank ceil(47.5) = 48, which is index 47.
    const size_t rank = size_t(std::ceil(p / 100.0 * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}
}

Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, percentile(values, 95), percentile(values, 99), values.back()};
}
