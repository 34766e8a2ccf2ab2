// squared_ranks_computation.cpp: the squared-ranks test of equal variances.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: the ranks of |x - mean of its sample| over all samples; for two samples
//           z = (T - n_0 S) / s_T with T the first sample's sum of squared ranks; for k >= 3
//           T = (sum S_g^2 / n_g - N S^2) / D^2 on k - 1 df, and Conover's t comparisons of
//           the mean squared ranks of every pair.
// Method:   Conover, Practical Nonparametric Statistics, 3rd ed., Wiley 1999, 5.3.
// Special cases: an empty sample or deviations that are all tied give MissingValue figures.
#include "analyses/anova/squared_ranks_computation.h"

#include <cmath>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::anova {

SquaredRanksResult ComputeSquaredRanksTest(const std::vector<GroupCells>& groups,
                                           const std::vector<QString>& titles, double alpha) {
    SquaredRanksResult r;
    const auto k = int32_t(groups.size());
    r.twoSamples = k <= 2;
    std::vector<int32_t> sizes;
    std::vector<double> deviations;
    for (const GroupCells& g : groups) {
        // The mean about the group's first value (numeric/shifted_sums.h): a mean of the raw
        // sum keeps its rounding, which beside a common offset turns deviations of equal size
        // into unequal ones and breaks their ties.
        const double shift = numeric::FirstPresent(g, kMissing);
        int64_t n = 0;
        const double mean = numeric::ShiftedMean(PresentCells(g), shift, &n);
        sizes.push_back(int32_t(n));
        for (double x : g)
            if (x != kMissing) deviations.push_back(std::fabs((x - shift) - mean));
    }
    const auto Nn = int32_t(deviations.size());
    const auto N = double(Nn);
    std::vector<double> ranks(deviations.size(), 0.0);
    int32_t kind = 1;
    double tieSum = 0;
    if (Nn > 0) numeric::lib::RANK(deviations.data(), ranks.data(), &Nn, &kind, &tieSum);
    std::vector<double> S(size_t(k), 0.0);
    double sumR2 = 0, sumR4 = 0, sumS2n = 0;
    size_t at = 0;
    for (int32_t g = 0; g < k; ++g) {
        for (int32_t i = 0; i < sizes[size_t(g)]; ++i) {
            const double rk = ranks[at++];
            S[size_t(g)] += rk * rk;
            sumR4 += rk * rk * rk * rk;
        }
        sumR2 += S[size_t(g)];
        sumS2n += Divide(S[size_t(g)] * S[size_t(g)], sizes[size_t(g)]);
    }
    const double mean = Divide(sumR2, N);
    if (r.twoSamples) {
        if (k < 2 || mean == kMissing) {
            r.z = r.pTwoSided = r.pOneSided = kMissing;
            return r;
        }
        const double n0 = sizes[0], n1 = sizes[1];
        const double sT = Root(n0 * n1 / (N * (N - 1)) * sumR4 - n0 * n1 / (N - 1) * mean * mean);
        r.z = Divide(S[0] - n0 * mean, sT);
        if (r.z == kMissing) {
            r.pTwoSided = r.pOneSided = kMissing;
            return r;
        }
        const double p = numeric::NormalTailP(std::fabs(r.z));
        r.pOneSided = p;
        r.pTwoSided = 2 * p;
        return r;
    }
    const double D2 = mean == kMissing ? kMissing : Divide(sumR4 - N * mean * mean, N - 1);
    r.T = D2 == kMissing ? kMissing : Divide(sumS2n - N * mean * mean, D2);
    r.df = k - 1;
    r.P = r.T == kMissing ? kMissing : Finite(numeric::ChiSquareTailP(r.T, r.df));
    r.compared = r.P != kMissing && alpha > r.P;
    if (!r.compared) return r;
    if (alpha == 0 || !std::isfinite(alpha)) alpha = 0.05;
    if (1 - alpha < alpha) alpha = 1 - alpha;
    r.pairDf = Nn - k;
    double tail = alpha / 2, df = r.pairDf;
    r.t = r.pairDf >= 1 ? Finite(numeric::lib::TFROMP(&tail, &df)) : kMissing;
    const double spread = Root(Divide(D2 * (N - 1 - r.T), N - k));
    for (int32_t i = 0; i < k - 1; ++i)
        for (int32_t j = i + 1; j < k; ++j) {
            SquaredRanksPair p;
            p.compare = (size_t(i) < titles.size() ? titles[size_t(i)] : QString()) +
                        QStringLiteral(" and ") +
                        (size_t(j) < titles.size() ? titles[size_t(j)] : QString());
            const double mi = Divide(S[size_t(i)], sizes[size_t(i)]);
            const double mj = Divide(S[size_t(j)], sizes[size_t(j)]);
            p.difference = mi == kMissing || mj == kMissing ? kMissing : std::fabs(mi - mj);
            const double se =
                spread == kMissing || p.difference == kMissing
                    ? kMissing
                    : spread * std::sqrt(1.0 / sizes[size_t(i)] + 1.0 / sizes[size_t(j)]);
            p.critical = se == kMissing || r.t == kMissing ? kMissing : r.t * se;
            p.different = p.critical != kMissing && p.difference > p.critical;
            const double ts = Divide(p.difference, se);
            p.P = ts == kMissing ? kMissing : TwoSidedTail(ts, r.pairDf);
            r.pairs.push_back(p);
        }
    return r;
}

}  // namespace korvane::analyses::anova
