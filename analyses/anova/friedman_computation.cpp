// friedman_computation.cpp: the Friedman table and its comparisons.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: within-block mid-ranks; A2 = sum of squared ranks, B2 = sum R_j^2 / b,
//           C1 = b k (k + 1)^2 / 4, T1 = (k - 1)(sum R_j^2 - b C1) / (A2 - C1) and
//           T2 = (b - 1)(B2 - C1) / (A2 - B2) on F(k - 1, (b - 1)(k - 1)); the rank-sum
//           differences against t sqrt(2 b (A2 - B2) / df).
// Method:   Conover, Practical Nonparametric Statistics, 3rd ed., Wiley 1999, 5.8.
// Special cases: blocks that all rank the treatments alike (A2 = B2) make T2 infinite, with
//           P 0; fewer than two complete blocks, or every block tied throughout, leave the
//           statistics MissingValue.
#include "analyses/anova/friedman_computation.h"

#include <algorithm>
#include <cmath>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"
#include "report/report_numbers.h"

namespace korvane::analyses::anova {

FriedmanResult ComputeFriedmanTest(const std::vector<GroupCells>& treatments) {
    FriedmanResult f;
    const auto k = int32_t(treatments.size());
    f.rankSums.assign(size_t(k), 0.0);
    f.T1 = f.T2 = f.P = kMissing;
    size_t rows = 0;
    for (const GroupCells& c : treatments) rows = std::max(rows, c.size());
    std::vector<double> block(static_cast<size_t>(k)), ranks(static_cast<size_t>(k));
    int32_t kind = 0;
    for (size_t r = 0; r < rows; ++r) {
        bool complete = true;
        for (const GroupCells& c : treatments)
            complete = complete && r < c.size() && c[r] != kMissing;
        if (!complete || k < 1) continue;
        ++f.blocks;
        for (int32_t j = 0; j < k; ++j) block[size_t(j)] = treatments[size_t(j)][r];
        double tieSum = 0;
        numeric::lib::RANK(block.data(), ranks.data(), &k, &kind, &tieSum);
        for (int32_t j = 0; j < k; ++j) {
            f.rankSums[size_t(j)] += ranks[size_t(j)];
            f.A2 += ranks[size_t(j)] * ranks[size_t(j)];
        }
    }
    if (f.blocks <= 1 || k < 2) return f;
    const double b = f.blocks;
    double sumR2 = 0;
    for (double R : f.rankSums) sumR2 += R * R;
    f.B2 = sumR2 / b;
    const double C1 = b * k * (k + 1.0) * (k + 1.0) / 4;
    f.T1 = Divide((k - 1) * (sumR2 - b * C1), f.A2 - C1);
    const double df2 = (b - 1) * (k - 1);
    // Exact ranks make A2 = B2 exactly when every block ranks alike.
    if (f.A2 == f.B2 && f.B2 > C1) {
        f.T2 = report::InfinityCode;
        f.P = 0;
    } else {
        f.T2 = Divide((b - 1) * (f.B2 - C1), f.A2 - f.B2);
        f.P = f.T2 == kMissing ? kMissing : Finite(numeric::FTailP(f.T2, k - 1, df2));
    }
    f.significant = f.P != kMissing && f.P <= 0.05;
    return f;
}

FriedmanComparisons CompareFriedmanTreatments(const FriedmanResult& table,
                                              const std::vector<QString>& titles, double alpha) {
    FriedmanComparisons c;
    const auto k = int32_t(table.rankSums.size());
    auto title = [&](int32_t i) {
        return size_t(i) < titles.size() ? titles[size_t(i)] : QString();
    };
    c.df = (table.blocks - 1) * (k - 1);
    if (alpha == 0 || !std::isfinite(alpha)) alpha = 0.05;
    if (1 - alpha < alpha) alpha = 1 - alpha;
    double tail = alpha / 2, df = c.df;
    c.t = c.df >= 1 ? Finite(numeric::lib::TFROMP(&tail, &df)) : kMissing;
    const double se = c.df >= 1
                          ? std::sqrt(std::fabs(2 * table.blocks * (table.A2 - table.B2) / c.df))
                          : kMissing;
    const double critical = c.t == kMissing || se == kMissing ? kMissing : c.t * se;
    for (int32_t i = 0; i < k - 1; ++i)
        for (int32_t j = i + 1; j < k; ++j) {
            RankComparison line;
            line.compare = title(i) + QStringLiteral(" vs. ") + title(j);
            const double d = table.rankSums[size_t(i)] - table.rankSums[size_t(j)];
            line.statistic = d;
            line.critical = critical;
            line.significant = critical != kMissing && std::fabs(d) > critical;
            const double ts = Divide(std::fabs(d), se);
            line.P = ts == kMissing ? kMissing : TwoSidedTail(ts, c.df);
            c.pairs.push_back(line);
        }
    return c;
}

}  // namespace korvane::analyses::anova
