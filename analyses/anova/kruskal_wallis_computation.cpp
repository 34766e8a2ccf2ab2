// kruskal_wallis_computation.cpp: the Kruskal-Wallis table and its comparisons.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: H = 12 sum(R_g^2 / n_g) / (N (N + 1)) - 3 (N + 1) with its chi-square P on
//           k - 1 df, divided by 1 - sum(t^3 - t)/(N^3 - N) when there are ties; every pair
//           by the Dwass-Steel-Critchlow-Fligner statistic against the studentized range for
//           k means, and by the Conover-Iman t on the mean ranks, whose variance S^2 is
//           that of the tied ranks with the tie-corrected statistic.
// Method:   Kruskal and Wallis, JASA 47 (1952) 583-621; Critchlow and Fligner, Commun.
//           Statist. Theory Meth. 20 (1991) 127-139; Conover, Practical Nonparametric
//           Statistics, 3rd ed., Wiley 1999, 5.2.
// Special cases: fewer than two groups, an empty group or all values equal leave H and its P
//           MissingValue with the status saying why; a pair whose values are all equal, or
//           N = k, gives MissingValue figures for that line.
#include "analyses/anova/kruskal_wallis_computation.h"

#include <algorithm>
#include <cmath>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::anova {

namespace {

constexpr double kInfiniteDf = 1000000;

std::vector<double> Present(const GroupCells& g) {
    std::vector<double> v;
    for (double x : g)
        if (x != kMissing) v.push_back(x);
    return v;
}

void Rank(const std::vector<double>& values, std::vector<double>& ranks, int32_t kind,
          double& tieSum) {
    ranks.assign(values.size(), 0.0);
    const auto n = int32_t(values.size());
    tieSum = 0;
    if (n > 0) numeric::lib::RANK(values.data(), ranks.data(), &n, &kind, &tieSum);
}

struct PairRanks {
    double firstSum = 0, secondSum = 0;  // the rank sums of each sample
    double ties = 0;                     // sum of t^3 - t over the tie groups
};

// For every pair a < b (entry a * k + b), the mid-ranks of the two samples taken together, as
// RANK gives them for the pair's pooled values, from the joint ranks of all k samples (group
// 0's values first): a joint tie group of rank m spans the ranks floor(m) .. up, disjoint
// from every other, so its floor orders the groups in one counting pass; walked in that
// order each pair's sums add up value by value, as a merge of the pair's sorted samples
// would add them. A value of group g moves the k - 1 pairs with g.
std::vector<PairRanks> AllPairRanks(const std::vector<double>& ranks,
                                    const std::vector<int32_t>& sizes) {
    const auto k = sizes.size();
    const size_t N = ranks.size();
    std::vector<PairRanks> pairs(k * k);
    // Tie group m (its ranks' floor, 1 .. N) at begin[m] .. begin[m + 1] - 1 of label.
    std::vector<int32_t> begin(N + 2, 0);
    for (double m : ranks) ++begin[size_t(m) + 1];
    for (size_t i = 1; i <= N + 1; ++i) begin[i] += begin[i - 1];
    std::vector<int32_t> label(N), fill(begin.begin(), begin.end() - 1);
    {
        size_t at = 0;
        for (size_t g = 0; g < k; ++g)
            for (int32_t i = 0; i < sizes[g]; ++i)
                label[size_t(fill[size_t(ranks[at++])]++)] = int32_t(g);
    }
    std::vector<double> below(k, 0), count(k, 0);
    std::vector<size_t> touched;
    for (size_t m = 1; m <= N; ++m) {
        const auto from = size_t(begin[m]), to = size_t(begin[m + 1]);
        if (from == to) continue;
        touched.clear();
        for (size_t i = from; i < to; ++i) {
            const auto g = size_t(label[i]);
            if (count[g] == 0) touched.push_back(g);
            count[g] += 1;
        }
        for (const size_t g : touched)
            for (size_t h = 0; h < k; ++h) {
                // A pair of two touched groups is added once, from its lower group.
                if (h == g || (count[h] != 0 && h < g)) continue;
                const size_t a = std::min(g, h), b = std::max(g, h);
                const double cx = count[a], cy = count[b], t = cx + cy;
                const double mid = below[a] + below[b] + (t + 1) / 2;
                PairRanks& p = pairs[a * k + b];
                p.firstSum += cx * mid;
                p.secondSum += cy * mid;
                p.ties += t * t * t - t;
            }
        for (const size_t g : touched) {
            below[g] += count[g];
            count[g] = 0;
        }
    }
    return pairs;
}

// The cells of all the groups, missing ones included: room for the pooled values at once.
size_t CellCount(const std::vector<GroupCells>& groups) {
    size_t n = 0;
    for (const GroupCells& g : groups) n += g.size();
    return n;
}

}  // namespace

KruskalWallisResult ComputeKruskalWallis(const std::vector<GroupCells>& groups) {
    KruskalWallisResult r;
    r.H = r.P = kMissing;
    std::vector<double> pooled;
    pooled.reserve(CellCount(groups));
    for (const GroupCells& g : groups) {
        const std::vector<double> v = Present(g);
        r.groupSizes.push_back(int32_t(v.size()));
        pooled.insert(pooled.end(), v.begin(), v.end());
    }
    r.rankedCount = int32_t(pooled.size());
    const auto N = double(r.rankedCount);
    r.ranks.assign(pooled.size(), 0.0);
    if (groups.size() < 2) {
        r.status = kRankedTooFewGroups;
        return r;
    }
    for (int32_t n : r.groupSizes)
        if (n < 1) {
            r.status = kRankedEmptyGroup;
            return r;
        }
    bool allEqual = true;
    for (double x : pooled) allEqual = allEqual && x == pooled[0];
    if (allEqual) {
        r.status = kRankedAllEqual;
        return r;
    }
    Rank(pooled, r.ranks, 1, r.tieSum);
    double S = 0;
    size_t at = 0;
    for (int32_t n : r.groupSizes) {
        double R = 0;
        for (int32_t i = 0; i < n; ++i) R += r.ranks[at++];
        S += R * R / n;
    }
    r.H = 12 * S / (N * (N + 1)) - 3 * (N + 1);
    const auto df = double(groups.size() - 1);
    r.P = Finite(numeric::ChiSquareTailP(r.H, df));
    double standing = r.P;
    if (r.tieSum != 0) {
        const double C = 1 - 12 * r.tieSum / (N * N * N - N);
        r.correctedH = Divide(r.H, C);
        r.correctedP =
            r.correctedH == kMissing ? kMissing : Finite(numeric::ChiSquareTailP(r.correctedH, df));
        standing = r.correctedP;
    }
    r.significant = standing != kMissing && standing <= 0.05;
    return r;
}

KruskalWallisComparisons CompareKruskalWallisGroups(const std::vector<GroupCells>& groups,
                                                    const std::vector<QString>& titles,
                                                    const KruskalWallisResult& table,
                                                    double alpha) {
    KruskalWallisComparisons c;
    const auto k = int32_t(groups.size());
    auto title = [&](int32_t i) {
        return size_t(i) < titles.size() ? titles[size_t(i)] : QString();
    };
    if (alpha == 0 || !std::isfinite(alpha)) alpha = 0.05;
    double p = 1 - alpha;
    double samples = k;
    double infinite = kInfiniteDf;
    c.q = k >= 2 ? Finite(numeric::lib::QUANTSR(&p, &samples, &infinite)) : kMissing;
    // The joint ranks of the table when it was ranked; else those of the groups as given.
    std::vector<int32_t> sizes;
    std::vector<double> pooled;
    pooled.reserve(CellCount(groups));
    for (const GroupCells& g : groups) {
        const std::vector<double> v = Present(g);
        sizes.push_back(int32_t(v.size()));
        pooled.insert(pooled.end(), v.begin(), v.end());
    }
    std::vector<double> ownRanks;
    const bool ranked = table.status == kRankedOk && table.groupSizes == sizes &&
                        table.ranks.size() == pooled.size();
    if (!ranked) {
        double tieSum = 0;
        Rank(pooled, ownRanks, 1, tieSum);
    }
    const std::vector<PairRanks> ranks = AllPairRanks(ranked ? table.ranks : ownRanks, sizes);
    for (int32_t a = 0; a < k - 1; ++a)
        for (int32_t b = a + 1; b < k; ++b) {
            const PairRanks& pr = ranks[size_t(a) * size_t(k) + size_t(b)];
            // W* from the rank sum of the later group, whatever the sizes, so that its sign
            // reads the same way in every pair: positive where the later group ranks higher.
            const double W = pr.secondSum, T3 = pr.ties;
            const auto n = double(sizes[size_t(a)]), m = double(sizes[size_t(b)]);
            const double V = m * n / 24 * (m + n + 1 - Divide(T3, (m + n) * (m + n - 1)));
            const double z = Divide(W - m * (m + n + 1) / 2, Root(V));
            RankComparison line;
            line.compare = title(a) + QStringLiteral(" vs. ") + title(b);
            line.statistic = z == kMissing ? kMissing : std::fabs(z);
            line.critical = c.q;
            line.significant =
                line.statistic != kMissing && c.q != kMissing && line.statistic > c.q;
            double absZ = line.statistic;
            const double cdf = absZ == kMissing
                                   ? kMissing
                                   : Finite(numeric::lib::PROBSR(&absZ, &samples, &infinite));
            line.P = cdf == kMissing ? kMissing : 1 - cdf;
            // The sign of W* is shown: the line reads |W*|.
            line.statistic = z;
            c.pairs.push_back(line);
        }
    // Conover-Iman on the joint ranks of the table.
    if (1 - alpha < alpha) alpha = 1 - alpha;
    c.df = table.rankedCount - k;
    double tail = alpha / 2;
    double df = c.df;
    c.t = c.df >= 1 ? Finite(numeric::lib::TFROMP(&tail, &df)) : kMissing;
    std::vector<double> R;
    size_t at = 0;
    for (int32_t n : table.groupSizes) {
        double sum = 0;
        for (int32_t i = 0; i < n && at < table.ranks.size(); ++i) sum += table.ranks[at++];
        R.push_back(sum);
    }
    const auto N = double(table.rankedCount);
    // The variance of the ranks as they stand, tied ones included, and H corrected for the
    // ties: without ties they are N (N + 1) / 12 and H itself.
    double squares = 0;
    for (double x : table.ranks) squares += x * x;
    const double S2 = Divide(squares - N * (N + 1) * (N + 1) / 4, N - 1);
    const double T = table.tieSum != 0 ? table.correctedH : table.H;
    const double V = T == kMissing || S2 == kMissing ? kMissing : Divide((N - 1 - T) * S2, N - k);
    for (int32_t i = 0; i < k - 1; ++i)
        for (int32_t j = i + 1; j < k; ++j) {
            const int32_t ni = table.groupSizes[size_t(i)], nj = table.groupSizes[size_t(j)];
            RankComparison line;
            line.compare = title(i) + QStringLiteral(" and ") + title(j);
            const double mi = Divide(R[size_t(i)], ni), mj = Divide(R[size_t(j)], nj);
            line.statistic = mi == kMissing || mj == kMissing ? kMissing : std::fabs(mi - mj);
            const double se = V == kMissing || ni < 1 || nj < 1 ? kMissing
                              : Root(V) == kMissing             ? kMissing
                                                    : Root(V) * std::sqrt(1.0 / ni + 1.0 / nj);
            line.critical = c.t == kMissing || se == kMissing ? kMissing : c.t * se;
            line.significant = line.statistic != kMissing && line.critical != kMissing &&
                               line.statistic > line.critical;
            line.P = TwoSidedT(Divide(line.statistic, se), c.df);
            c.meanRanks.push_back(line);
        }
    return c;
}

}  // namespace korvane::analyses::anova
