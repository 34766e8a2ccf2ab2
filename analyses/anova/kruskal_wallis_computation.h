// kruskal_wallis_computation.h: the Kruskal-Wallis test of k independent samples and its two
// sets of all-pairs comparisons (Dwass-Steel-Critchlow-Fligner, Conover-Iman).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/anova/one_way_anova_computation.h"

namespace korvane::analyses::anova {

// The ranking status.
inline constexpr int32_t kRankedOk = 0;
inline constexpr int32_t kRankedTooFewGroups = 1;
inline constexpr int32_t kRankedEmptyGroup = 2;
inline constexpr int32_t kRankedAllEqual = 4;

struct KruskalWallisResult {
    std::vector<int32_t> groupSizes;  // n_i, the values present
    std::vector<double> ranks;        // the joint ranks, group 0's values first, row order
    int32_t rankedCount = 0;          // N
    double H = 0;                     // before the tie correction; MissingValue unless ranked
    double P = 0;
    double tieSum = 0;                      // sum of (t^3 - t)/12 over the tie groups
    double correctedH = 0, correctedP = 0;  // with ties only
    bool significant = false;  // the P that stands (corrected with ties) is 0.05 or below
    int32_t status = kRankedOk;
};

KruskalWallisResult ComputeKruskalWallis(const std::vector<GroupCells>& groups);

// One line of a pair block.
struct RankComparison {
    QString compare;  // "a vs. b" or "a and b"
    bool significant = false;
    double statistic = 0;  // |W*| or the mean-rank difference
    double critical = 0;
    double P = 0;
};

struct KruskalWallisComparisons {
    double q = 0;  // the studentized range point for k means, infinite df
    std::vector<RankComparison> pairs;
    int32_t df = 0;
    double t = 0;
    std::vector<RankComparison> meanRanks;
};

// alpha: the significance level typed (0 or no number counts 0.05).
KruskalWallisComparisons CompareKruskalWallisGroups(const std::vector<GroupCells>& groups,
                                                    const std::vector<QString>& titles,
                                                    const KruskalWallisResult& table, double alpha);

}  // namespace korvane::analyses::anova
