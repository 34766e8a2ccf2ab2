// friedman_computation.h: the Friedman test of k treatments measured once in every block, in
// Conover's form (T1 and T2, T2 against F), and Conover's comparisons of the rank sums.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/anova/kruskal_wallis_computation.h"
#include "analyses/anova/one_way_anova_computation.h"

namespace korvane::analyses::anova {

struct FriedmanResult {
    std::vector<double> rankSums;  // R_j, treatment j's within-block ranks summed
    int32_t blocks = 0;            // b, the complete rows
    double A2 = 0;                 // the sum of the squared ranks
    double B2 = 0;                 // sum R_j^2 / b
    double T1 = 0, T2 = 0;         // T2 is InfinityCode when every block ranks alike
    double P = 0;
    bool significant = false;
};

// Treatments as columns, blocks as rows; a row with a missing cell is left out whole.
FriedmanResult ComputeFriedmanTest(const std::vector<GroupCells>& treatments);

struct FriedmanComparisons {
    int32_t df = 0;
    double t = 0;
    std::vector<RankComparison> pairs;  // statistic: the signed rank-sum difference
};

FriedmanComparisons CompareFriedmanTreatments(const FriedmanResult& table,
                                              const std::vector<QString>& titles, double alpha);

}  // namespace korvane::analyses::anova
