// one_way_anova_computation.cpp: the one-way table and the homogeneity tests.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: the between, within and total sums of squares of k groups with the F ratio and
//           its upper-tail P; Levene's F (absolute deviations from the group medians) and
//           Bartlett's corrected chi-square for the equality of the group variances.
// Method:   two passes over the cells, the second about the grand mean (Armitage, Berry and
//           Matthews, Statistical Methods in Medical Research, 4th ed., 8.1); Levene as
//           modified by Brown and Forsythe, JASA 69 (1974) 364-367; Bartlett, Proc. R. Soc.
//           A 160 (1937) 268-282.
// Special cases: a group without values has a MissingValue mean; N = k leaves the error mean
//           square, F and P MissingValue; no spread within any group (error mean square 0)
//           under distinct group means gives F InfinityCode with P 0; a group of equal
//           values beside groups with spread gives Bartlett's statistic InfinityCode, P 0.
#include "analyses/anova/one_way_anova_computation.h"

#include <cmath>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/tail_areas.h"
#include "platform/sortlib/array_sort.h"

namespace korvane::analyses::anova {

OneWayAnovaResult ComputeOneWayAnova(const std::vector<GroupCells>& groups) {
    OneWayAnovaResult r;
    const int32_t k = int32_t(groups.size());
    r.groupSizes.assign(size_t(k), 0);
    r.groupMeans.assign(size_t(k), kMissing);
    int64_t N = 0;
    double grandTotal = 0;
    for (int32_t i = 0; i < k; ++i) {
        double sum = 0;
        int32_t n = 0;
        for (double x : groups[size_t(i)])
            if (x != kMissing) {
                sum += x;
                ++n;
            }
        r.groupSizes[size_t(i)] = n;
        r.groupMeans[size_t(i)] = Divide(sum, n);
        if (n == 0) r.fault = kOneWayEmptyGroup;
        N += n;
        grandTotal += sum;
    }
    const double grandMean = Divide(grandTotal, double(N));
    if (grandMean == kMissing) {
        r.fault = kOneWayEmptyGroup;
        r.betweenSS = r.withinSS = r.totalSS = r.betweenMS = kMissing;
        r.errorMeanSquare = r.F = r.P = kMissing;
        return r;
    }
    for (const GroupCells& g : groups)
        for (double x : g)
            if (x != kMissing) r.totalSS += (x - grandMean) * (x - grandMean);
    for (int32_t i = 0; i < k; ++i)
        if (r.groupSizes[size_t(i)] > 0) {
            const double d = r.groupMeans[size_t(i)] - grandMean;
            r.betweenSS += r.groupSizes[size_t(i)] * d * d;
        }
    // The within-groups sum is summed about each group's mean rather than left as total -
    // between, whose rounding can fall below 0; a group of equal values adds exactly 0.
    r.withinSS = 0;
    for (int32_t i = 0; i < k; ++i) {
        const GroupCells& g = groups[size_t(i)];
        const double mean = r.groupMeans[size_t(i)];
        if (mean == kMissing) continue;
        r.withinSS += SquaresAboutMean(g, mean);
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
    std::vector<double> medians(static_cast<size_t>(k));
    std::vector<double> work;
    for (int32_t i = 0; i < k; ++i) {
        work.assign(1, 0.0);
        for (double x : groups[size_t(i)])
            if (x != kMissing) work.push_back(x);
        const auto n = int32_t(work.size()) - 1;
        if (n < 2) {
            r.fault = kHomogeneityShortGroup;
            r.shortGroup = i;
            r.shortCount = n;
            return r;
        }
        medians[size_t(i)] = Median(work, n);
    }
    // Bartlett.
    double nu = 0, inverseSum = 0, pooledSum = 0, logSum = 0;
    bool logDefined = true;
    // Levene, on d = |x - median|.
    double devSquares = 0, grand = 0, betweenSum = 0;
    int64_t N = 0;
    for (int32_t i = 0; i < k; ++i) {
        double T = 0, Q = 0, D = 0;
        int32_t n = 0;
        for (double x : groups[size_t(i)]) {
            if (x == kMissing) continue;
            ++n;
            T += x;
            Q += x * x;
            const double d = std::fabs(x - medians[size_t(i)]);
            D += d;
            devSquares += d * d;
        }
        // The deviations about the mean, summed afresh: Q - T^2/n loses the digits of
        // values far from zero.
        const double mean = T / n;
        double ss = 0;
        for (double x : groups[size_t(i)])
            if (x != kMissing) ss += (x - mean) * (x - mean);
        const double s2 = ss / (n - 1);
        nu += n - 1;
        inverseSum += 1.0 / (n - 1);
        pooledSum += (n - 1) * s2;
        if (s2 > 0)
            logSum += (n - 1) * std::log(s2);
        else
            logDefined = false;
        grand += D;
        betweenSum += D * D / n;
        N += n;
    }
    r.df1 = k - 1;
    r.df2 = int32_t(N) - k;
    const double C0 = grand * grand / double(N);
    const double SSb = NonNegative(betweenSum - C0);
    const double SSw = NonNegative((devSquares - C0) - SSb);
    VarianceRatio(Divide(SSb, r.df1), r.df1, Divide(SSw, r.df2), r.df2, r.leveneF, r.leveneP);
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
