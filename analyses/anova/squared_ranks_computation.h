// squared_ranks_computation.h: Conover's squared-ranks test that two or more independent
// samples have equal variances, with its pairwise comparisons.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/anova/one_way_anova_computation.h"

namespace korvane::analyses::anova {

struct SquaredRanksPair {
    QString compare;  // "a and b"
    bool different = false;
    double difference = 0, critical = 0, P = 0;
};

struct SquaredRanksResult {
    bool twoSamples = true;
    // Two samples: the normal statistic of the first sample's squared-rank sum.
    double z = 0, pTwoSided = 0, pOneSided = 0;
    // Three or more: the chi-square statistic on k - 1 df and, when the level is above its P,
    // the comparisons.
    double T = 0, P = 0;
    int32_t df = 0;
    bool compared = false;
    int32_t pairDf = 0;
    double t = 0;
    std::vector<SquaredRanksPair> pairs;
};

// alpha: the significance level typed; the comparisons follow when it is above P.
SquaredRanksResult ComputeSquaredRanksTest(const std::vector<GroupCells>& groups,
                                           const std::vector<QString>& titles, double alpha);

}  // namespace korvane::analyses::anova
