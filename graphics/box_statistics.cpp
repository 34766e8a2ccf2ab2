// box_statistics.cpp: box centres, edges and fences.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/box_statistics.h"

#include <algorithm>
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

namespace {

// Where PositionQuantile reads: the order statistic at index (from 0) and the weight of the
// next one.
struct QuantilePosition {
    size_t index = 0;
    double frac = 0;
};

QuantilePosition PositionOf(size_t n, double p) {
    double pos = p * double(n + 1);
    if (pos < 1) pos = 1;
    if (pos > double(n)) pos = double(n);
    const size_t k = size_t(pos);
    return {k - 1, pos - double(k)};
}

double Interpolate(double at, double next, double frac) {
    return frac == 0 ? at : at + frac * (next - at);
}

// The quartiles of values in any order by selection: the median over the whole copy, then the
// lower quartile among the values below it and the upper among those above. The order
// statistic after a selected one is the least of those beyond it.
void QuartilesBySelection(std::vector<double> v, double& lower, double& centre, double& upper) {
    const size_t n = v.size();
    const QuantilePosition m = PositionOf(n, 0.5), l = PositionOf(n, 0.25), u = PositionOf(n, 0.75);
    const auto at = [&v](size_t i) { return v.begin() + std::ptrdiff_t(i); };
    std::nth_element(v.begin(), at(m.index), v.end());
    const double mid = v[m.index];
    const double afterMid = m.index + 1 < n ? *std::min_element(at(m.index + 1), v.end()) : mid;
    centre = Interpolate(mid, afterMid, m.frac);
    if (l.index == m.index) {
        lower = Interpolate(mid, afterMid, l.frac);
    } else {
        std::nth_element(v.begin(), at(l.index), at(m.index));
        const double next =
            l.index + 1 < m.index ? *std::min_element(at(l.index + 1), at(m.index)) : mid;
        lower = Interpolate(v[l.index], next, l.frac);
    }
    if (u.index == m.index) {
        upper = Interpolate(mid, afterMid, u.frac);
    } else {
        std::nth_element(at(m.index + 1), at(u.index), v.end());
        const double next =
            u.index + 1 < n ? *std::min_element(at(u.index + 1), v.end()) : v[u.index];
        upper = Interpolate(v[u.index], next, u.frac);
    }
}

}  // namespace

BoxStatistics ComputeBoxStatistics(const std::vector<double>& values, BoxKind kind,
                                   double tailProbability) {
    BoxStatistics b;
    const size_t n = values.size();
    if (n == 0) return b;
    if (kind == BoxKind::Quartiles) {
        if (std::is_sorted(values.begin(), values.end())) {
            b.centre = PositionQuantile(values, 0.5);
            b.lower = PositionQuantile(values, 0.25);
            b.upper = PositionQuantile(values, 0.75);
        } else {
            QuartilesBySelection(values, b.lower, b.centre, b.upper);
        }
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
