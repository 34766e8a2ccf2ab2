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
    // Means and sums of squares about a value of the data, the means in two passes, so that a
    // common offset costs no digits.
    double shift = 0;
    bool shifted = false;
    for (const auto& group : groups)
        for (const GroupCells& cells : group)
            for (double x : cells)
                if (!shifted && x != kMissing) {
                    shift = x;
                    shifted = true;
                }
    int32_t S = 0;
    std::vector<std::vector<int32_t>> sizes(groups.size());
    std::vector<double> subgroupCentred, groupCentred;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].empty()) return r;
        int32_t groupN = 0;
        for (const GroupCells& cells : groups[g]) {
            int64_t n = 0;
            const double mean = numeric::ShiftedMean(PresentCells(cells), shift, &n);
            if (n < 1) return r;
            ++S;
            sizes[g].push_back(int32_t(n));
            subgroupCentred.push_back(mean);
            r.subgroupMeans.push_back(shift + mean);
            groupN += int32_t(n);
        }
        const auto groupCells = [&cells = groups[g]](auto&& f) {
            for (const GroupCells& c : cells)
                for (double x : c)
                    if (x != kMissing) f(x);
        };
        groupCentred.push_back(numeric::ShiftedMean(groupCells, shift));
        r.groupSizes.push_back(groupN);
        r.groupMeans.push_back(shift + groupCentred.back());
        r.N += groupN;
    }
    const auto all = [&groups](auto&& f) {
        for (const auto& group : groups)
            for (const GroupCells& cells : group)
                for (double x : cells)
                    if (x != kMissing) f(x);
    };
    const double grand = numeric::ShiftedMean(all, shift);
    r.grandMean = shift + grand;
    r.totalSS = numeric::ShiftedSquares(all, shift, grand);
    if (!(r.totalSS > 0)) return r;
    size_t s = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        const double d = groupCentred[g] - grand;
        r.groupsSS += r.groupSizes[g] * d * d;
        for (int32_t n : sizes[g]) {
            const double e = subgroupCentred[s++] - groupCentred[g];
            r.subgroupsSS += n * e * e;
        }
    }
    // The residual is summed about each subgroup's mean, not left as a difference of sums
    // whose rounding keeps it off 0 when every subgroup is constant; a constant subgroup
    // adds exactly 0.
    s = 0;
    for (const auto& group : groups)
        for (const GroupCells& cells : group)
            r.residualSS +=
                numeric::ShiftedSquares(PresentCells(cells), shift, subgroupCentred[s++]);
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
