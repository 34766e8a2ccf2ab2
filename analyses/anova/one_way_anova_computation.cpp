// one_way_anova_computation.cpp: the one-way table and the homogeneity tests.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: the between, within and total sums of squares of k groups with the F ratio and
//           its upper-tail P; Levene's F (absolute deviations from the group medians) and
//           Bartlett's corrected chi-square for the equality of the group variances.
// Method:   the cells less a value of the data, means by the corrected two-pass formula and
//           sums of squares as squared deviations (Chan, Golub and LeVeque, Am. Stat. 37
//           (1983) 242-247; Armitage, Berry and Matthews, Statistical Methods in Medical
//           Research, 4th ed., 8.1); Levene as
//           modified by Brown and Forsythe, JASA 69 (1974) 364-367; Bartlett, Proc. R. Soc.
//           A 160 (1937) 268-282.
// Special cases: a group without values has a MissingValue mean; N = k leaves the error mean
//           square, F and P MissingValue; no spread within any group (error mean square 0)
//           under distinct group means gives F InfinityCode with P 0; a group of equal
//           values beside groups with spread gives Bartlett's statistic InfinityCode, P 0.
#include "analyses/anova/one_way_anova_computation.h"

#include <algorithm>
#include <cmath>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"
#include "platform/sortlib/array_sort.h"

namespace korvane::analyses::anova {

OneWayAnovaResult ComputeOneWayAnova(const std::vector<GroupCells>& groups) {
    OneWayAnovaResult r;
    const int32_t k = int32_t(groups.size());
    r.groupSizes.assign(size_t(k), 0);
    r.groupMeans.assign(size_t(k), kMissing);
    // Every figure is taken about a value of the data, the means in two passes and the sums
    // of squares as squared deviations, so that a common offset costs no digits.
    double shift = 0;
    for (const GroupCells& g : groups)
        if (std::any_of(g.begin(), g.end(), [](double x) { return x != kMissing; })) {
            shift = numeric::FirstPresent(g, kMissing);
            break;
        }
    const auto all = [&groups](auto&& f) {
        for (const GroupCells& g : groups)
            for (double x : g)
                if (x != kMissing) f(x);
    };
    std::vector<double> centred(size_t(k), 0.0);  // group means less the shift
    for (int32_t i = 0; i < k; ++i) {
        int64_t n = 0;
        centred[size_t(i)] = numeric::ShiftedMean(PresentCells(groups[size_t(i)]), shift, &n);
        r.groupSizes[size_t(i)] = int32_t(n);
        if (n == 0)
            r.fault = kOneWayEmptyGroup;
        else
            r.groupMeans[size_t(i)] = Finite(shift + centred[size_t(i)]);
    }
    int64_t N = 0;
    const double grand = numeric::ShiftedMean(all, shift, &N);
    if (N == 0 || Finite(grand) == kMissing) {
        r.fault = kOneWayEmptyGroup;
        r.betweenSS = r.withinSS = r.totalSS = r.betweenMS = kMissing;
        r.errorMeanSquare = r.F = r.P = kMissing;
        return r;
    }
    r.totalSS = numeric::ShiftedSquares(all, shift, grand);
    for (int32_t i = 0; i < k; ++i)
        if (r.groupSizes[size_t(i)] > 0) {
            const double d = centred[size_t(i)] - grand;
            r.betweenSS += r.groupSizes[size_t(i)] * d * d;
            // Summed about each group's mean rather than left as total - between, whose
            // rounding can fall below 0; a group of equal values adds exactly 0.
            r.withinSS +=
                numeric::ShiftedSquares(PresentCells(groups[size_t(i)]), shift, centred[size_t(i)]);
        }
    r.betweenDf = k - 1;
    r.errorDf = int32_t(N) - k;
    r.totalDf = int32_t(N) - 1;
    r.betweenMS = Divide(r.betweenSS, r.betweenDf);
    r.errorMeanSquare = Divide(r.withinSS, r.errorDf);
    if (r.errorDf <= 0 && r.fault == 0) r.fault = kOneWayNoErrorDf;
    VarianceRatio(r.betweenMS, r.betweenDf, r.errorMeanSquare, r.errorDf, r.F, r.P);
    return r;
}

namespace {

// The median of rows 1..n of a 1-based work array, sorted in place.
double Median(std::vector<double>& work, int32_t n) {
    platform::sortlib::DxSortArray(work, 1, n);
    const double h = (n + 1) * 0.5;
    const auto lo = int32_t(std::floor(h));
    if (h == lo) return work[size_t(lo)];
    return work[size_t(lo)] + (h - lo) * (work[size_t(lo) + 1] - work[size_t(lo)]);
}

}  // namespace

HomogeneityResult ComputeHomogeneityOfVariance(const std::vector<GroupCells>& groups) {
    HomogeneityResult r;
    const int32_t k = int32_t(groups.size());
    std::vector<double> work;
    // Levene's statistic is the one-way F of the absolute deviations from the group medians,
    // with that table's sums of squares.
    std::vector<GroupCells> deviations(static_cast<size_t>(k));
    for (int32_t i = 0; i < k; ++i) {
        // The median and the deviations about a value of the group, which values near it
        // differ from exactly: a median halfway between two values far from 0 is rounded.
        const double shift = numeric::FirstPresent(groups[size_t(i)], kMissing);
        work.assign(1, 0.0);
        for (double x : groups[size_t(i)])
            if (x != kMissing) work.push_back(x - shift);
        const auto n = int32_t(work.size()) - 1;
        if (n < 2) {
            r.fault = kHomogeneityShortGroup;
            r.shortGroup = i;
            r.shortCount = n;
            return r;
        }
        const double median = Median(work, n);
        for (double x : groups[size_t(i)])
            if (x != kMissing) deviations[size_t(i)].push_back(std::fabs((x - shift) - median));
    }
    const OneWayAnovaResult levene = ComputeOneWayAnova(deviations);
    r.df1 = levene.betweenDf;
    r.df2 = levene.errorDf;
    r.leveneF = levene.F;
    r.leveneP = levene.P;
    // Bartlett, on each group's variance about its own two-pass mean.
    double nu = 0, inverseSum = 0, pooledSum = 0, logSum = 0;
    bool logDefined = true;
    for (int32_t i = 0; i < k; ++i) {
        const auto cells = PresentCells(groups[size_t(i)]);
        const double shift = numeric::FirstPresent(groups[size_t(i)], kMissing);
        int64_t n = 0;
        const double mean = numeric::ShiftedMean(cells, shift, &n);
        const double ss = numeric::ShiftedSquares(cells, shift, mean);
        const double s2 = ss / double(n - 1);
        nu += double(n - 1);
        inverseSum += 1.0 / double(n - 1);
        pooledSum += ss;
        if (s2 > 0)
            logSum += double(n - 1) * std::log(s2);
        else
            logDefined = false;
    }
    const double pooled = pooledSum / nu;
    if (logDefined && pooled > 0 && k > 1) {
        const double M = nu * std::log(pooled) - logSum;
        const double C = 1 + (inverseSum - 1 / nu) / (3.0 * (k - 1));
        r.bartlett = Finite(M / C);
        r.bartlettP = Finite(numeric::ChiSquareTailP(r.bartlett, k - 1));
    } else if (!logDefined && pooled > 0 && k > 1) {
        // A group without spread beside one with some: ln 0 makes M unbounded, and the
        // equality of the variances is rejected whatever the level.
        r.bartlett = report::InfinityCode;
        r.bartlettP = 0;
    } else {
        r.bartlett = r.bartlettP = kMissing;
    }
    return r;
}

}  // namespace korvane::analyses::anova
