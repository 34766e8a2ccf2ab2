// histogram_counts.cpp: bin counts of ascending values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/histogram_counts.h"

#include <algorithm>
#include <cmath>

namespace korvane::graphics {

namespace {

// Counts values in any order into h's bins (mid-points set), each by the bin its position
// suggests, moved to the bin whose edges (as the sorted count computes them) hold it.
void CountUnsorted(std::span<const double> values, double firstLower, double interval,
                   HistogramCounts& h) {
    const int32_t k = int32_t(h.counts.size());
    std::vector<double> upper(static_cast<size_t>(k));
    for (int32_t i = 0; i < k; ++i) upper[size_t(i)] = h.midPoints[size_t(i)] + interval / 2;
    const double last = upper.back();
    const double perInterval = 1 / interval;
    for (const double v : values) {
        if (v < firstLower) {
            ++h.below;
            continue;
        }
        if (v > last) {
            ++h.above;
            continue;
        }
        // Not below the first lower edge: the conversion rounds down, as floor would; the
        // steps below make any guess the bin.
        const double guess = (v - firstLower) * perInterval;
        int32_t j = guess >= 0 && guess < k ? int32_t(guess) : guess >= 0 ? k - 1 : 0;
        while (j > 0 && v <= upper[size_t(j - 1)]) --j;
        while (v > upper[size_t(j)]) ++j;
        ++h.counts[size_t(j)];
    }
    for (const int64_t c : h.counts) h.largest = std::max(h.largest, c);
}

}  // namespace

HistogramCounts CountHistogramBins(const std::vector<double>& values, int32_t bins, double firstMid,
                                   double interval) {
    return CountHistogramBins(std::span<const double>(values), bins, firstMid, interval);
}

HistogramCounts CountHistogramBins(std::span<const double> sorted, int32_t bins, double firstMid,
                                   double interval) {
    HistogramCounts h;
    const int32_t k = std::max(bins, 0);
    h.counts.assign(size_t(k), 0);
    h.midPoints.resize(size_t(k));
    for (int32_t i = 0; i < k; ++i) h.midPoints[size_t(i)] = interval * i + firstMid;
    if (k == 0) {
        for (double v : sorted) (v <= firstMid ? h.below : h.above) += 1;
        return h;
    }
    const double firstLower = firstMid - interval / 2;
    if (!std::is_sorted(sorted.begin(), sorted.end())) {
        CountUnsorted(sorted, firstLower, interval, h);
        return h;
    }
    // The first bin is closed below as well: only values under its lower edge lie in no bin.
    auto at = std::lower_bound(sorted.begin(), sorted.end(), firstLower);
    h.below = at - sorted.begin();
    for (int32_t i = 0; i < k; ++i) {
        const double upperEdge = h.midPoints[size_t(i)] + interval / 2;
        const auto end = std::upper_bound(at, sorted.end(), upperEdge);
        h.counts[size_t(i)] = end - at;
        h.largest = std::max(h.largest, h.counts[size_t(i)]);
        at = end;
    }
    h.above = sorted.end() - at;
    return h;
}

}  // namespace korvane::graphics

namespace korvane::graphics {

std::vector<double> NormalCurveHeights(double mean, double sd, int64_t n, double firstMid,
                                       double interval, int32_t lastIndex,
                                       int32_t stepsPerInterval) {
    std::vector<double> out;
    if (lastIndex < 1 || stepsPerInterval < 1 || !(sd > 0)) return out;
    const double scale = interval * double(n) / (sd * std::sqrt(2 * 3.14159265358979));
    const int32_t total = lastIndex * stepsPerInterval;
    const double dx = interval / stepsPerInterval;
    auto height = [&](double x) {
        const double z = (x - mean) / sd;
        return scale * std::exp(-0.5 * z * z);
    };
    out.push_back(height(firstMid));
    double x = firstMid;
    for (int32_t j = 1; j <= total; ++j) {
        x += dx;  // accumulated, as the curve is drawn
        out.push_back(height(x));
    }
    return out;
}

}  // namespace korvane::graphics
