// nested_anova_computation.h: the fully nested two-level analysis of variance: groups, the
// subgroups within each group, and replicate observations within each subgroup.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "analyses/anova/one_way_anova_computation.h"

namespace korvane::analyses::anova {

// groups[g][s]: the cells of subgroup s of group g; MissingValue cells are no value.
using NestedGroups = std::vector<std::vector<GroupCells>>;

struct NestedAnovaResult {
    int32_t N = 0;
    std::vector<int32_t> groupSizes;
    std::vector<double> groupMeans;
    std::vector<double> subgroupMeans;  // every group's subgroups in order
    double grandMean = 0;
    double groupsSS = 0, subgroupsSS = 0, residualSS = 0, totalSS = 0;
    int32_t groupsDf = 0, subgroupsDf = 0, residualDf = 0, totalDf = 0;
    double groupsMS = 0, subgroupsMS = 0, residualMS = 0;
    double f1 = 0, p1 = 0;  // groups against the residual
    double f2 = 0, p2 = 0;  // groups against the subgroups within groups
    double f3 = 0, p3 = 0;  // subgroups against the residual
    int32_t status = 0;     // 0, or -1 when the design gives no table
};

NestedAnovaResult ComputeNestedAnova(const NestedGroups& groups);

}  // namespace korvane::analyses::anova
