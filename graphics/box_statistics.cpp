// box_statistics.cpp: box centres, edges and fences.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/box_statistics.h"

#include <cmath>

#include "numeric/numlib_routines.h"

namespace korvane::graphics {

double PositionQuantile(const std::vector<double>& sorted, double p) {
    const size_t n = sorted.size();
    if (n == 0) return 0;
    double pos = p * double(n + 1);
    if (pos < 1) pos = 1;
    if (pos > double(n)) pos = double(n);
    const size_t k = size_t(pos);
    const double frac = pos - double(k);
    if (frac == 0) return sorted[k - 1];
    return sorted[k - 1] + frac * (sorted[k] - sorted[k - 1]);
}

BoxStatistics ComputeBoxStatistics(const std::vector<double>& values, BoxKind kind,
                                   double tailProbability) {
    BoxStatistics b;
    const size_t n = values.size();
    if (n == 0) return b;
    if (kind == BoxKind::Quartiles) {
        b.centre = PositionQuantile(values, 0.5);
        b.lower = PositionQuantile(values, 0.25);
        b.upper = PositionQuantile(values, 0.75);
        const double iqr = std::fabs(b.upper - b.lower);
        b.lowerFence = b.lower - 1.5 * iqr;
        b.upperFence = b.upper + 1.5 * iqr;
        return b;
    }
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / double(n);
    b.centre = b.lower = b.upper = b.lowerFence = b.upperFence = mean;
    double ss = 0;
    for (double v : values) {
        if (std::fabs(ss) > 1E+300) return b;
        ss += (v - mean) * (v - mean);
    }
    if (n < 2) return b;
    const double sd = std::sqrt(ss / double(n - 1));
    double half = sd;
    if (kind == BoxKind::ConfidenceInterval) {
        const double df = double(n - 1);
        half = numeric::lib::TFROMP(&tailProbability, &df) * sd / std::sqrt(double(n));
    }
    b.lower = mean - half;
    b.upper = mean + half;
    b.lowerFence = mean - 2 * sd;
    b.upperFence = mean + 2 * sd;
    return b;
}

}  // namespace korvane::graphics
