// nested_anova_computation.cpp: the nested analysis of variance.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: between groups sum n_g (mean_g - grand)^2, between subgroups within groups
//           sum n_s (mean_s - mean_g)^2, the residual within subgroups, on G - 1, S - G and
//           N - S df; the groups tested against the residual and against the subgroups, the
//           subgroups against the residual.
// Method:   Armitage, Berry and Matthews, Statistical Methods in Medical Research, 4th ed.,
//           9.6 (hierarchical designs); Sokal and Rohlf, Biometry, 3rd ed., 10.
// Special cases: fewer than two groups, a subgroup without values, no variation or a residual
//           sum of squares not above 0 give status -1 and no table.
#include "analyses/anova/nested_anova_computation.h"

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::anova {

NestedAnovaResult ComputeNestedAnova(const NestedGroups& groups) {
    NestedAnovaResult r;
    r.status = -1;
    const auto G = int32_t(groups.size());
    if (G < 2) return r;
    double grand = 0;
    int32_t S = 0;
    std::vector<std::vector<int32_t>> sizes(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        double groupSum = 0;
        int32_t groupN = 0;
        if (groups[g].empty()) return r;
        for (const GroupCells& cells : groups[g]) {
            double sum = 0;
            int32_t n = 0;
            for (double x : cells)
                if (x != kMissing) {
                    sum += x;
                    ++n;
                }
            if (n < 1) return r;
            ++S;
            sizes[g].push_back(n);
            r.subgroupMeans.push_back(sum / n);
            groupSum += sum;
            groupN += n;
        }
        r.groupSizes.push_back(groupN);
        r.groupMeans.push_back(groupSum / groupN);
        grand += groupSum;
        r.N += groupN;
    }
    r.grandMean = grand / r.N;
    for (const auto& group : groups)
        for (const GroupCells& cells : group)
            for (double x : cells)
                if (x != kMissing) r.totalSS += (x - r.grandMean) * (x - r.grandMean);
    if (!(r.totalSS > 0)) return r;
    size_t s = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        const double d = r.groupMeans[g] - r.grandMean;
        r.groupsSS += r.groupSizes[g] * d * d;
        for (int32_t n : sizes[g]) {
            const double e = r.subgroupMeans[s++] - r.groupMeans[g];
            r.subgroupsSS += n * e * e;
        }
    }
    // The residual is summed about each subgroup's mean, not left as a difference of sums
    // whose rounding keeps it off 0 when every subgroup is constant; a constant subgroup
    // adds exactly 0.
    s = 0;
    for (const auto& group : groups)
        for (const GroupCells& cells : group)
            r.residualSS += SquaresAboutMean(cells, r.subgroupMeans[s++]);
    r.groupsDf = G - 1;
    r.subgroupsDf = S - G;
    r.residualDf = r.N - S;
    r.totalDf = r.N - 1;
    if (!(r.residualSS > 0)) return r;
    r.groupsMS = Divide(r.groupsSS, r.groupsDf);
    r.subgroupsMS = Divide(r.subgroupsSS, r.subgroupsDf);
    r.residualMS = Divide(r.residualSS, r.residualDf);
    VarianceRatio(r.groupsMS, r.groupsDf, r.residualMS, r.residualDf, r.f1, r.p1);
    VarianceRatio(r.groupsMS, r.groupsDf, r.subgroupsMS, r.subgroupsDf, r.f2, r.p2);
    VarianceRatio(r.subgroupsMS, r.subgroupsDf, r.residualMS, r.residualDf, r.f3, r.p3);
    r.status = 0;
    return r;
}

}  // namespace korvane::analyses::anova
