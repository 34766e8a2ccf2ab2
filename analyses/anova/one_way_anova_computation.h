// one_way_anova_computation.h: the one-way analysis of variance table of k independent groups
// and the Levene and Bartlett tests of their variances.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::anova {

// One group's cells; a cell equal to MissingValue is no value and is skipped.
using GroupCells = std::vector<double>;

struct OneWayAnovaResult {
    std::vector<int32_t> groupSizes;  // n_i, the values present
    std::vector<double> groupMeans;   // MissingValue for a group without values
    double betweenSS = 0, withinSS = 0, totalSS = 0;
    double betweenMS = 0;
    double errorMeanSquare = 0;
    int32_t betweenDf = 0, errorDf = 0, totalDf = 0;
    double F = 0, P = 0;
    int32_t fault = 0;
};
// A group without values, or no degrees of freedom left for the error: the figures that
// depend on them are MissingValue.
inline constexpr int32_t kOneWayEmptyGroup = 1;
inline constexpr int32_t kOneWayNoErrorDf = 2;

OneWayAnovaResult ComputeOneWayAnova(const std::vector<GroupCells>& groups);

struct HomogeneityResult {
    // Levene's test on the absolute deviations from the group medians.
    double leveneF = 0;
    int32_t df1 = 0, df2 = 0;
    double leveneP = 0;
    // Bartlett's test, k - 1 degrees of freedom; InfinityCode with P 0 when a group has no
    // spread and another has, MissingValue when none has.
    double bartlett = 0;
    double bartlettP = 0;
    int32_t fault = 0;
    // The first group with fewer than two values (from 0) and how many it holds.
    int32_t shortGroup = -1, shortCount = 0;
};
// A group with fewer than two values: nothing is computed.
inline constexpr int32_t kHomogeneityShortGroup = 1;

HomogeneityResult ComputeHomogeneityOfVariance(const std::vector<GroupCells>& groups);

}  // namespace korvane::analyses::anova
