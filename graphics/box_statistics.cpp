// box_statistics.cpp: box centres, edges and fences.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/box_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/plot_kernels.h"
#include "numeric/numlib_routines.h"
#include "numeric/shifted_sums.h"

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

// The values at the given ranks (from 0, in any order) of values in any order lying in [least,
// greatest], read without moving them. The values are counted into buckets of equal width over
// that range: the bucket number never falls as the value grows, so a value in a lower bucket is
// less than every value in a higher one, and the value of a rank is a rank among its bucket's
// values alone, selected in a copy of those few. A range no bucket width can divide (one
// overflowing a double) is selected in a copy of them all.
void SelectRanks(std::span<const double> v, double least, double greatest,
                 std::span<const size_t> ranks, std::span<double> out) {
    const size_t n = v.size();
    if (!(greatest > least)) {
        std::fill(out.begin(), out.end(), least);
        return;
    }
    const double range = greatest - least;
    // About eight values a bucket; the counts stay within the processor's second-level cache.
    const size_t buckets = std::clamp<size_t>(n / 8, 1, size_t(1) << 16);
    const double scale = double(buckets) / range;
    if (!std::isfinite(range) || !std::isfinite(scale) || n >= UINT32_MAX) {
        std::vector<double> copy(v.begin(), v.end());
        for (size_t k = 0; k < ranks.size(); ++k) {
            std::nth_element(copy.begin(), copy.begin() + std::ptrdiff_t(ranks[k]), copy.end());
            out[k] = copy[ranks[k]];
        }
        return;
    }
    // Through a signed conversion, which the processor makes in one step: x - least is never
    // negative.
    const auto bucketOf = [least, scale, last = int64_t(buckets) - 1](double x) {
        return size_t(std::min(int64_t((x - least) * scale), last));
    };
    // start[b]: the rank of the first value of bucket b.
    std::vector<uint32_t> start(buckets + 1, 0);
    for (const double x : v) ++start[bucketOf(x) + 1];
    for (size_t b = 1; b <= buckets; ++b) start[b] += start[b - 1];
    constexpr int8_t kUnwanted = -1;
    std::vector<int8_t> slotOf(buckets, kUnwanted);
    std::vector<size_t> bucketOfRank(ranks.size());
    std::vector<std::vector<double>> gathered;
    for (size_t k = 0; k < ranks.size(); ++k) {
        const size_t b =
            size_t(std::upper_bound(start.begin(), start.end(), ranks[k]) - start.begin()) - 1;
        bucketOfRank[k] = b;
        if (slotOf[b] == kUnwanted) {
            slotOf[b] = int8_t(gathered.size());
            gathered.emplace_back().reserve(start[b + 1] - start[b]);
        }
    }
    for (const double x : v)
        if (const int8_t slot = slotOf[bucketOf(x)]; slot != kUnwanted)
            gathered[size_t(slot)].push_back(x);
    for (size_t k = 0; k < ranks.size(); ++k) {
        const size_t b = bucketOfRank[k];
        std::vector<double>& in = gathered[size_t(slotOf[b])];
        const auto at = in.begin() + std::ptrdiff_t(ranks[k] - start[b]);
        std::nth_element(in.begin(), at, in.end());
        out[k] = *at;
    }
}

// The quartiles as PositionQuantile reads them from the sorted values: each the order
// statistic at its position and, between positions, the next one.
void Quartiles(std::span<const double> v, double least, double greatest, double& lower,
               double& centre, double& upper) {
    const size_t n = v.size();
    const QuantilePosition at[3] = {PositionOf(n, 0.25), PositionOf(n, 0.5), PositionOf(n, 0.75)};
    size_t ranks[6];
    size_t count = 0;
    for (const QuantilePosition& q : at) {
        ranks[count++] = q.index;
        if (q.frac != 0) ranks[count++] = q.index + 1;
    }
    double values[6];
    if (std::is_sorted(v.begin(), v.end())) {
        for (size_t k = 0; k < count; ++k) values[k] = v[ranks[k]];
    } else {
        SelectRanks(v, least, greatest, std::span(ranks, count), std::span(values, count));
    }
    double figures[3];
    size_t k = 0;
    for (int i = 0; i < 3; ++i) {
        const double value = values[k++];
        figures[i] = at[i].frac != 0 ? Interpolate(value, values[k++], at[i].frac) : value;
    }
    lower = figures[0];
    centre = figures[1];
    upper = figures[2];
}

}  // namespace

BoxStatistics ComputeBoxStatistics(const std::vector<double>& values, BoxKind kind,
                                   double tailProbability) {
    return ComputeBoxStatistics(std::span<const double>(values), kind, tailProbability);
}

BoxStatistics ComputeBoxStatistics(std::span<const double> values, BoxKind kind,
                                   double tailProbability) {
    if (values.empty()) return {};
    const auto [lo, hi] = LeastAndGreatest(values);
    return ComputeBoxStatistics(values, lo, hi, kind, tailProbability);
}

BoxStatistics ComputeBoxStatistics(std::span<const double> values, double least, double greatest,
                                   BoxKind kind, double tailProbability) {
    BoxStatistics b;
    const size_t n = values.size();
    if (n == 0) return b;
    if (kind == BoxKind::Quartiles) {
        Quartiles(values, least, greatest, b.lower, b.centre, b.upper);
        const double iqr = std::fabs(b.upper - b.lower);
        b.lowerFence = b.lower - 1.5 * iqr;
        b.upperFence = b.upper + 1.5 * iqr;
        return b;
    }
    // The mean and the sum of squares about the first value (numeric/shifted_sums.h), which
    // keep their digits beside a common offset.
    const auto all = [&values](auto&& f) {
        for (double v : values) f(v);
    };
    const double shift = values[0];
    const double centred = numeric::ShiftedMean(all, shift);
    const double mean = shift + centred;
    b.centre = b.lower = b.upper = b.lowerFence = b.upperFence = mean;
    const double ss = numeric::ShiftedSquares(all, shift, centred);
    if (!std::isfinite(ss) || ss > 1E+300) return b;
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
